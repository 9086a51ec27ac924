// The parts of the online services that use the network library. They live apart from the
// address and response rules, so a program that only needs those does not load the library.
#include "model/uGalaxy.h"
#include "online/HTTPthread.h"
#include "online/uOnline.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QUrl>

// Blocks the caller in a local event loop until the request's Finished signal. The callback writes
// result by reference, so result stays at its default, Unreachable, unless the callback ran.
// Without a version address no request is made and the outcome is NotConfigured.
TUpdateResult RunVersionCheck(const TOnlineSettings& settings, const QString& ownVersion)
{
    TUpdateResult result;
    if (settings.VersionURL.trimmed().isEmpty()) {
        result.Outcome = TUpdateOutcome::NotConfigured;
        return result;
    }
    QEventLoop loop;
    auto* request = new THTTPthread(
        VersionRequestAddress(settings.VersionURL, ownVersion, false), nullptr,
        [&](int, const QString& text, const QString& error, const QString&, int status) {
            result = EvaluateUpdateResponse(status, text, error, ownVersion);
        },
        UpdateRequest::Manual);
    // The QPointer turns null if the request is deleted during the loop, so the delete below never
    // touches a freed object.
    const QPointer<THTTPthread> pending(request);
    QObject::connect(request, &THTTPthread::Finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Its own deferred deletion may need an outer event loop that a tool does not have.
    delete pending.data();
    return result;
}

// ---------------------------------------------------------------------------------------------
// TOnlineServices

TOnlineServices::TOnlineServices(TOnlineSettings settings, QString ownVersion, QObject* parent)
    : QObject(parent)
    , Settings(std::move(settings))
    , OwnVersion(std::move(ownVersion))
{
}

// An empty WriteLog callback makes logging a no-op; Message treats ShowMessage the same way.
void TOnlineServices::Log(const QString& text)
{
    if (WriteLog)
        WriteLog(text);
}

void TOnlineServices::Message(const QString& text)
{
    if (ShowMessage)
        ShowMessage(text);
}

void TOnlineServices::CheckForUpdateAtStartup()
{
    // Not configured is logged once per object, however often start-up checks are asked for;
    // nothing is sent and no pause is started.
    if (Settings.VersionURL.trimmed().isEmpty()) {
        if (!m_notConfiguredLogged)
            Log(QStringLiteral("update check not configured"));
        m_notConfiguredLogged = true;
        return;
    }
    const QString home = SiteHomeAddress(Settings.VersionURL);
    // The home visit gets no callback, and HandleUpdateResponse ignores the HomePage id anyway;
    // the check follows after StartupPauseMs whether the visit has finished or not.
    if (!home.isEmpty())
        new THTTPthread(home, this, {}, UpdateRequest::HomePage, ThreadList(), THttpLimits { 0 });
    // Waits in the event loop, so the window stays alive during the pause.
    QTimer::singleShot(StartupPauseMs, this, [this] { StartVersionCheck(true); });
}

bool TOnlineServices::StartVersionCheck(bool atStartup)
{
    // A start-up check stays silent here, since CheckForUpdateAtStartup has already logged; a
    // manual check tells the user.
    if (Settings.VersionURL.trimmed().isEmpty()) {
        if (!atStartup)
            Message(QStringLiteral("update check not configured"));
        return false;
    }
    const QString address = VersionRequestAddress(Settings.VersionURL, OwnVersion, atStartup);
    // The completion goes to HandleUpdateResponse with Startup or Manual as its id, which decides
    // whether the user sees messages.
    new THTTPthread(
        address, this,
        [this](int id, const QString& text, const QString& error, const QString& url, int status) {
            HandleUpdateResponse(id, text, error, url, status);
        },
        atStartup ? UpdateRequest::Startup : UpdateRequest::Manual);
    return true;
}

void TOnlineServices::HandleUpdateResponse(
    int requestId, const QString& resultText, const QString& errorMessage, const QString& url, int status)
{
    Q_UNUSED(url);
    // Drops a response that arrives while the download question is open, and any request id other
    // than Manual and Startup; neither one reaches UpdateChecked.
    if (m_questionOpen || (requestId != UpdateRequest::Manual && requestId != UpdateRequest::Startup))
        return;
    // Only a manual check shows messages for refusal, failure, an unusable download address and up
    // to date; start-up outcomes go to the log alone, while a usable newer version asks in both
    // cases.
    const bool manual = requestId == UpdateRequest::Manual;
    const TUpdateResult result = EvaluateUpdateResponse(status, resultText, errorMessage, OwnVersion);
    switch (result.Outcome) {
    case TUpdateOutcome::Refused:
        Log(QStringLiteral("[version update] refused: a check is already running"));
        if (manual)
            Message(QStringLiteral("an update check is already running"));
        break;
    case TUpdateOutcome::Unreachable:
    case TUpdateOutcome::NotConfigured:
        Log(QStringLiteral("[version update] unable to connect"));
        if (!result.Error.isEmpty())
            Log(QStringLiteral("[version update] ") + result.Error);
        if (manual)
            Message(QStringLiteral("unable to connect to update URL"));
        break;
    case TUpdateOutcome::Newer: {
        Log(QStringLiteral("check for update: version %1 is available").arg(result.Latest));
        // Nothing is offered that would not be opened.
        if (const QString problem = WebAddressProblem(result.Location); !problem.isEmpty()) {
            const QString text = QStringLiteral("version %1 is available, but its download address cannot be opened: %2")
                                     .arg(EscapeControls(result.Latest), problem);
            Log(QStringLiteral("[version update] ") + text);
            if (manual)
                Message(text);
            break;
        }
        const QString question = QStringLiteral(
            "a newer version (%1) of the QOR Map is available, do you want to download it?%2")
                                     .arg(result.Latest, QString());
        // The flag stays set while Ask runs, so responses delivered meanwhile, for example through
        // a dialog's own event loop, are dropped; the catch clears it before rethrowing so that
        // later responses are not shut out for good.
        m_questionOpen = true;
        bool yes = false;
        try {
            // Without an Ask callback the answer counts as No and nothing opens.
            yes = Ask && Ask(question);
        } catch (...) {
            m_questionOpen = false;
            throw;
        }
        m_questionOpen = false;
        if (yes)
            OpenAddress(result.Location);
        break;
    }
    case TUpdateOutcome::UpToDate:
        Log(QStringLiteral("check for update: your version is up-to-date"));
        if (manual)
            Message(
                QStringLiteral("the latest available version is %1, your version of QOR Map is up to date")
                    .arg(result.Latest));
        break;
    }
    // Emitted for every response that passed the filter, including refusals and failures.
    emit UpdateChecked(requestId, result);
}

bool TOnlineServices::OpenAddress(const QString& address)
{
    // A refusal or failure from ShellOpen is only logged here; OpenPage decides whether the user
    // sees a message.
    const ShellOpenResult opened = ShellOpen(address, {}, Opener);
    if (!opened)
        Log(opened.error);
    return opened.ok;
}

void TOnlineServices::OpenPage(const QString& address, const QString& notConfigured)
{
    // An empty address means the feature is off, and the user is told so; no open is tried.
    if (address.isEmpty()) {
        Message(notConfigured);
        return;
    }
    if (!OpenAddress(address))
        Message(QStringLiteral("could not open %1").arg(address));
}

void TOnlineServices::ShowSupportPage()
{
    OpenPage(Settings.SupportURL.trimmed(), QStringLiteral("support page not configured"));
}

void TOnlineServices::ShowOperatorPage(
    bool found, const QString& noneText, const QString& address, const QString& notConfigured)
{
    // A missing corporation or faction is reported before missing settings; a blank OperatorSite
    // passes an empty address, so OpenPage reports it as not configured.
    if (!found)
        Message(noneText);
    else
        OpenPage(Settings.OperatorSite.trimmed().isEmpty() ? QString() : address, notConfigured);
}

void TOnlineServices::ShowCorporationPage(const TCorporation* corporation)
{
    // The pointer converts to found; the address is built only when there is an object to take the
    // ID from.
    ShowOperatorPage(corporation, QStringLiteral("no corporation found"),
        corporation ? CorporationPageAddress(Settings.OperatorSite, corporation->ID) : QString(),
        QStringLiteral("corporation pages not configured"));
}

void TOnlineServices::ShowFactionPage(const TFaction* faction)
{
    ShowOperatorPage(faction, QStringLiteral("no faction found"),
        faction ? FactionPageAddress(Settings.OperatorSite, faction->ID) : QString(),
        QStringLiteral("faction pages not configured"));
}

// The meta-object code beside its class, so programs that do not use the class leave it out.
#include "moc_uOnline.cpp"
