// The version check (response reading, outcomes, messages and log lines, the start-up sequence)
// against a server on the loopback address, and the web page links.
#include "base/uIniFile.h"
#include "loopbackhttp.h"
#include "model/uGalaxy.h"
#include "online/HTTPthread.h"
#include "online/uOnline.h"

#include <QTest>

using testsupport::TLoopbackHttp;

namespace {

const QString Own = QStringLiteral("1.0.0.0");
// The path routed on the loopback server; server.Requests records each request as this path plus
// its query.
const QString Script = QStringLiteral("/qor/version_map.php");

// The services with every dialog and the browser replaced by recorders.
struct Harness {
    // The services start with empty settings and Own as their version; the constructor then fills
    // in VersionURL.
    TOnlineServices services { {}, Own };
    // Collects, in order, WriteLog texts, ShowMessage texts and Ask prompts.
    QStringList log, messages, questions;
    QList<QUrl> opened;
    // answerYes is what Ask returns. whileAsking, if set, runs inside Ask before the answer is
    // returned, so a test can act while a question is still open.
    bool answerYes = true;
    std::function<void()> whileAsking;

    // The default empty address leaves the version check unconfigured, which notConfigured and
    // pages rely on.
    explicit Harness(const QString& versionUrl = {})
    {
        services.Settings.VersionURL = versionUrl;
        services.WriteLog = [this](const QString& text) { log << text; };
        services.ShowMessage = [this](const QString& text) { messages << text; };
        services.Ask = [this](const QString& text) {
            questions << text;
            if (whileAsking)
                whileAsking();
            return answerYes;
        };
        // Records the address instead of opening a browser and reports success.
        services.Opener = [this](const QUrl& url) {
            opened << url;
            return true;
        };
    }
    // Runs a check and waits for its completion to be handled.
    void Check(bool atStartup)
    {
        int handled = 0;
        // The handler captures the local counter by reference, so the connection is dropped before
        // Check returns.
        const auto c = QObject::connect(&services, &TOnlineServices::UpdateChecked, [&] { ++handled; });
        QVERIFY(services.StartVersionCheck(atStartup));
        // Spins the event loop until the completion has been handled exactly once, or times out.
        QTRY_COMPARE(handled, 1);
        QObject::disconnect(c);
    }
};

TLoopbackHttp::Answer Body(const QByteArray& body)
{
    // The fields are status 200, the body, no redirect location, and false, so the server answers
    // at once; secondManualCheckRefused passes true for a request that is never answered.
    return { 200, body, {}, false };
}

} // namespace

class TestOnline : public QObject {
    Q_OBJECT
private slots:
    void responseValues();
    void evaluate_data();
    void evaluate();
    void addresses();
    void settingsSection();

    void upToDate_data();
    void upToDate();
    void newerVersionAsks();
    void unreachable_data();
    void unreachable();
    void malformedVersionIsNoAnswer();
    void redirectedScript();
    void nonWebLocationRefused();
    void secondManualCheckRefused();
    void completionsIgnoredWhileAsking();
    void startupVisitsThenChecks();
    void notConfigured();
    void pages();
};

void TestOnline::responseValues()
{
    // Mixed-case keys, blanks around "=" and CRLF endings. The value after the first "=" is kept
    // whole, including its own "=" and "&".
    const QString body
        = QStringLiteral("LatestVersion = 1.0.7.0\r\nlocation=https://a.example/get?x=1&y=2\r\n");
    // A lower-case key finds "LatestVersion", and the surrounding blanks are trimmed off the
    // value.
    QCOMPARE(ResponseValue(body, "latestversion"), QStringLiteral("1.0.7.0"));
    QCOMPARE(ResponseValue(body, "location"), QStringLiteral("https://a.example/get?x=1&y=2"));
    // A missing key and an empty body both give a null string.
    QCOMPARE(ResponseValue(body, "other"), QString());
    QCOMPARE(ResponseValue(QString(), "location"), QString());
}

void TestOnline::evaluate_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("latest");
    using O = TUpdateOutcome;
    QTest::newRow("equal") << 0 << "latestversion=1.0.6.0" << int(O::UpToDate) << "1.0.6.0";
    QTest::newRow("older") << 0 << "latestversion=1.0.5.9" << int(O::UpToDate) << "1.0.5.9";
    QTest::newRow("third part higher") << 0 << "latestversion=1.0.7.0" << int(O::Newer) << "1.0.7.0";
    // A part that is not a number makes the answer Unreachable, but Latest keeps the raw text.
    QTest::newRow("malformed") << 0 << "latestversion=1.0.x" << int(O::Unreachable) << "1.0.x";
    // A successful body without a latestversion line counts as no answer.
    QTest::newRow("no version") << 0 << "<html>hello</html>" << int(O::Unreachable) << "";
    QTest::newRow("failed") << 1315 << "" << int(O::Unreachable) << "";
    // 405 gives Refused, kept apart from every other failing status, and Latest stays empty.
    QTest::newRow("refused") << 405 << "create: not allowed" << int(O::Refused) << "";
    QTest::newRow("other failure") << -999 << "exec[3]" << int(O::Unreachable) << "";
}

void TestOnline::evaluate()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(int, outcome);
    QFETCH(QString, latest);
    const TUpdateResult result = EvaluateUpdateResponse(status, body, {}, QStringLiteral("1.0.6.0"));
    QCOMPARE(int(result.Outcome), outcome);
    QCOMPARE(result.Latest, latest);
    // Only a status-0 answer that could not be read must explain itself in Error.
    if (result.Outcome == TUpdateOutcome::Unreachable && status == 0)
        QVERIFY(!result.Error.isEmpty());
}

void TestOnline::addresses()
{
    // A manual check appends only the version.
    QCOMPARE(VersionRequestAddress("https://m.example/qor/version_map.php", "1.0.0.0", false),
        QStringLiteral("https://m.example/qor/version_map.php?version=1.0.0.0"));
    // A start-up check adds start=true after the version, and any existing query is kept in front.
    QCOMPARE(VersionRequestAddress("https://m.example/v.php?lang=zh", "1.0.0.0", true),
        QStringLiteral("https://m.example/v.php?lang=zh&version=1.0.0.0&start=true"));
    // The home address keeps scheme, host and port, drops path and query, and ends in "/".
    QCOMPARE(SiteHomeAddress("https://m.example:8443/qor/version_map.php?a=1"),
        QStringLiteral("https://m.example:8443/"));
    // Text that does not parse as an address gives an empty string.
    QCOMPARE(SiteHomeAddress("not an address"), QString());
    // With or without a trailing slash on the site, exactly one "/" comes before "corporations".
    // Corporations use "c_" and factions use "f_".
    QCOMPARE(CorporationPageAddress("https://op.example/", 1000035),
        QStringLiteral("https://op.example/corporations/c_1000035.asp"));
    QCOMPARE(FactionPageAddress("https://op.example", 500001),
        QStringLiteral("https://op.example/corporations/f_500001.asp"));
}

void TestOnline::settingsSection()
{
    // Without an [online] section, all four settings stay empty.
    const TOnlineSettings none = LoadOnlineSettings(TIniFile::FromText("[application]\r\nx=1\r\n"));
    QVERIFY(none.VersionURL.isEmpty() && none.SupportURL.isEmpty() && none.OperatorSite.isEmpty()
        && none.ImplantReportURL.isEmpty());
    // Each of the four keys is read verbatim from [online].
    const TOnlineSettings set = LoadOnlineSettings(TIniFile::FromText(
        "[online]\r\nVersionURL=https://m.example/v.php\r\nSupportURL=https://m.example/s\r\n"
        "OperatorSite=https://op.example\r\nImplantReportURL=https://m.example/r.php\r\n"));
    QCOMPARE(set.VersionURL, QStringLiteral("https://m.example/v.php"));
    QCOMPARE(set.SupportURL, QStringLiteral("https://m.example/s"));
    QCOMPARE(set.OperatorSite, QStringLiteral("https://op.example"));
    QCOMPARE(set.ImplantReportURL, QStringLiteral("https://m.example/r.php"));
}

void TestOnline::upToDate_data()
{
    QTest::addColumn<bool>("atStartup");
    QTest::addColumn<QByteArray>("body");
    // A location in an up-to-date answer is not offered or opened.
    QTest::newRow("manual, equal") << false
                                   << QByteArray("latestversion=1.0.0.0\r\nlocation=https://a/b\r\n");
    QTest::newRow("manual, older") << false << QByteArray("latestversion=0.9.0.0\n");
    QTest::newRow("start-up, equal") << true << QByteArray("latestversion=1.0.0.0\r\n");
}

void TestOnline::upToDate()
{
    QFETCH(bool, atStartup);
    QFETCH(QByteArray, body);
    TLoopbackHttp server;
    server.Route(Script, Body(body));
    Harness h(server.Url(Script));
    h.Check(atStartup);
    const QString latest = ResponseValue(QString::fromUtf8(body), "latestversion");
    // Exactly one request is sent, with start=true only for a start-up check.
    QCOMPARE(server.Requests,
        QStringList { Script + (atStartup ? "?version=1.0.0.0&start=true" : "?version=1.0.0.0") });
    // The log line is the same either way; only a manual check also shows the latest version to
    // the user.
    QCOMPARE(h.log, QStringList { "check for update: your version is up-to-date" });
    const QStringList expected = atStartup
        ? QStringList()
        : QStringList { QStringLiteral(
            "the latest available version is %1, your version of QOR Map is up to date")
                            .arg(latest) };
    QCOMPARE(h.messages, expected);
    QVERIFY(h.questions.isEmpty());
}

void TestOnline::newerVersionAsks()
{
    TLoopbackHttp server;
    // The location is padded with blanks; the opened address below shows they are trimmed.
    server.Route(Script, Body("latestversion=2.0.0.0\r\nlocation=  https://m.example/get/qormap-2.zip \r\n"));
    // The question is asked for both answers, and only a yes opens the download address.
    for (const bool yes : { true, false }) {
        Harness h(server.Url(Script));
        h.answerYes = yes;
        h.Check(false);
        QCOMPARE(h.log, QStringList { "check for update: version 2.0.0.0 is available" });
        QCOMPARE(h.questions,
            QStringList {
                "a newer version (2.0.0.0) of the QOR Map is available, do you want to download it?" });
        // Declining shows no message either.
        QVERIFY(h.messages.isEmpty());
        const QList<QUrl> expected
            = yes ? QList<QUrl> { QUrl("https://m.example/get/qormap-2.zip") } : QList<QUrl>();
        QCOMPARE(h.opened, expected);
    }
}

void TestOnline::unreachable_data()
{
    QTest::addColumn<bool>("atStartup");
    QTest::addColumn<bool>("dead");
    QTest::newRow("manual, nothing listens") << false << true;
    QTest::newRow("manual, not found") << false << false;
    QTest::newRow("start-up, nothing listens") << true << true;
}

void TestOnline::unreachable()
{
    QFETCH(bool, atStartup);
    QFETCH(bool, dead);
    // With no route, the server answers 404, which is the "not found" row. DeadUrl points where
    // nothing listens.
    TLoopbackHttp server; // no route: 404
    Harness h(dead ? TLoopbackHttp::DeadUrl(Script) : server.Url(Script));
    h.Check(atStartup);
    QVERIFY(!h.log.isEmpty());
    // Both kinds of failure give the same first log line; any further lines are not checked here.
    QCOMPARE(h.log.first(), QStringLiteral("[version update] unable to connect"));
    const QStringList expected
        = atStartup ? QStringList() : QStringList { "unable to connect to update URL" };
    QCOMPARE(h.messages, expected);
    QVERIFY(h.questions.isEmpty());
}

void TestOnline::malformedVersionIsNoAnswer()
{
    TLoopbackHttp server;
    server.Route(Script, Body("latestversion=1.0.beta\r\nlocation=https://m.example/x\r\n"));
    Harness h(server.Url(Script));
    h.Check(false);
    // A malformed version reaches the user as a connection failure; the detail is only in the
    // second log line.
    QCOMPARE(h.messages, QStringList { "unable to connect to update URL" });
    QCOMPARE(h.log,
        QStringList(
            { "[version update] unable to connect", "[version update] invalid version format: 1.0.beta" }));
    QVERIFY(h.questions.isEmpty());
}

void TestOnline::redirectedScript()
{
    TLoopbackHttp server;
    // A 301 whose location is another loopback path, with an empty body.
    server.Route(Script, { 301, {}, server.Url("/static/version.txt").toUtf8(), false });
    server.Route("/static/version.txt", Body("latestversion=1.0.7.0\r\nlocation=https://m.example/d\r\n"));
    Harness h(server.Url(Script));
    h.Check(false);
    // The last request went to the redirect target, and its body produced the question and the
    // opened address.
    QCOMPARE(server.Requests.last(), QStringLiteral("/static/version.txt"));
    QCOMPARE(h.questions.size(), 1);
    QCOMPARE(h.opened, QList<QUrl> { QUrl("https://m.example/d") });
}

void TestOnline::nonWebLocationRefused()
{
    TLoopbackHttp server;
    // The file: and javascript: schemes and an empty location. Each pass routes Script again on
    // the same server.
    for (const QByteArray location : { "file:///usr/bin/xterm", "javascript:alert(1)", "" }) {
        server.Route(Script, Body("latestversion=3.0.0.0\r\nlocation=" + location + "\r\n"));
        Harness h(server.Url(Script));
        h.Check(false);
        // Nothing is offered that would not be opened; the message says why.
        QVERIFY(h.questions.isEmpty());
        QVERIFY(h.opened.isEmpty());
        // The first line announces the version; the second says "no address" for an empty location
        // and "refused" otherwise.
        QCOMPARE(h.log.size(), 2);
        QVERIFY2(h.log[1].contains(location.isEmpty() ? "no address" : "refused"), qPrintable(h.log[1]));
        QCOMPARE(h.messages.size(), 1);
        // The user is still told the version, even though nothing can be opened.
        QVERIFY2(h.messages[0].startsWith("version 3.0.0.0 is available, but its download address cannot be opened"),
            qPrintable(h.messages[0]));
    }
}

void TestOnline::secondManualCheckRefused()
{
    TLoopbackHttp server;
    // The fourth field true means this route is never answered.
    server.Route(Script, { 200, {}, {}, true }); // the first check never ends
    Harness h(server.Url(Script));
    // Started directly, so the check made by Check below is the second one.
    QVERIFY(h.services.StartVersionCheck(false));
    // Waits until the first request has really reached the server, so the second check starts
    // while the first is still in flight.
    QTRY_COMPARE(server.Requests.size(), 1);
    // Check only passes if StartVersionCheck returns true and UpdateChecked arrives once, so the
    // refused second check does both without sending a request.
    h.Check(false);
    QCOMPARE(server.Requests.size(), 1);
    QCOMPARE(h.messages, QStringList { "an update check is already running" });
    // The refusal is the first log line; the first check has produced no line yet.
    QVERIFY(h.log.first().startsWith(QLatin1String("[version update] refused")));
}

void TestOnline::completionsIgnoredWhileAsking()
{
    TLoopbackHttp server;
    server.Route(Script, Body("latestversion=2.0.0.0\r\nlocation=https://m.example/d\r\n"));
    Harness h(server.Url(Script));
    // This runs inside Ask during the real completion: a second Manual completion with status
    // Failed is fed in while the question is open.
    h.whileAsking = [&h] {
        // Another completion arriving while the question is open.
        h.services.HandleUpdateResponse(
            UpdateRequest::Manual, {}, QStringLiteral("x"), {}, HttpStatus::Failed);
    };
    // The injected failure is dropped: no "unable to connect" line or message is added.
    h.Check(false);
    QCOMPARE(h.questions.size(), 1);
    QCOMPARE(h.log, QStringList { "check for update: version 2.0.0.0 is available" });
    QVERIFY(h.messages.isEmpty());
    // Only the version check's ids are handled.
    h.services.HandleUpdateResponse(UpdateRequest::HomePage, {}, {}, {}, HttpStatus::Failed);
    // A HomePage completion adds no log line either.
    QCOMPARE(h.log.size(), 1);
}

void TestOnline::startupVisitsThenChecks()
{
    TLoopbackHttp server;
    server.Route("/", Body("<html></html>"));
    server.Route(Script, Body("latestversion=1.0.0.0\r\n"));
    Harness h(server.Url(Script));
    // The delay, in milliseconds, between visiting the site home and sending the version request.
    h.services.StartupPauseMs = 300;
    int handled = 0;
    connect(&h.services, &TOnlineServices::UpdateChecked, [&] { ++handled; });
    // Visits the site home ("/") first, then sends the start-up check once the pause has passed.
    h.services.CheckForUpdateAtStartup();
    // The pause waits in the event loop: on return the version request has not been made yet.
    for (const TThreadItem& item : ThreadList().Items())
        QVERIFY(item.Key != QLatin1String("1314R0"));
    // Spins the event loop past the pause until the check is handled.
    QTRY_COMPARE(handled, 1);
    // The home page is requested before the script, and the script request carries start=true.
    QCOMPARE(server.Requests, QStringList({ "/", Script + "?version=1.0.0.0&start=true" }));
    QCOMPARE(h.log, QStringList { "check for update: your version is up-to-date" });
    // A start-up check that finds the version up to date shows nothing.
    QVERIFY(h.messages.isEmpty());
}

void TestOnline::notConfigured()
{
    Harness h;
    // No pause, and start-up is called twice.
    h.services.StartupPauseMs = 0;
    h.services.CheckForUpdateAtStartup();
    h.services.CheckForUpdateAtStartup();
    // Lets any work deferred through the event loop run before the checks below.
    QTest::qWait(20);
    // Both start-up calls together leave a single log line and no message.
    QCOMPARE(h.log, QStringList { "update check not configured" });
    QVERIFY(h.messages.isEmpty());
    // A manual check without an address returns false and tells the user, without adding to the
    // log.
    QVERIFY(!h.services.StartVersionCheck(false));
    QCOMPARE(h.messages, QStringList { "update check not configured" });
    QCOMPARE(h.log.size(), 1);
}

void TestOnline::pages()
{
    Harness h;
    // The page addresses use only the ID, so nothing else is filled in.
    TCorporation corporation;
    corporation.ID = 1000035;
    TFaction faction;
    faction.ID = 500001;

    // Not configured: said so, nothing opened.
    h.services.ShowSupportPage();
    // Corporation and faction pages both depend on OperatorSite, yet each reports its own message.
    h.services.ShowCorporationPage(&corporation);
    h.services.ShowFactionPage(&faction);
    QCOMPARE(h.messages,
        QStringList({ "support page not configured", "corporation pages not configured",
            "faction pages not configured" }));
    QVERIFY(h.opened.isEmpty());

    h.messages.clear();
    h.services.Settings.SupportURL = QStringLiteral("https://m.example/qor/support_map.php");
    h.services.Settings.OperatorSite = QStringLiteral("https://op.example");
    h.services.ShowSupportPage();
    h.services.ShowCorporationPage(&corporation);
    h.services.ShowFactionPage(&faction);
    // A null corporation or faction opens nothing and shows a message.
    h.services.ShowCorporationPage(nullptr);
    h.services.ShowFactionPage(nullptr);
    // Three addresses are opened in call order; the null calls added none.
    QCOMPARE(h.opened,
        QList<QUrl>({ QUrl("https://m.example/qor/support_map.php"),
            QUrl("https://op.example/corporations/c_1000035.asp"),
            QUrl("https://op.example/corporations/f_500001.asp") }));
    QCOMPARE(h.messages, QStringList({ "no corporation found", "no faction found" }));

    // A configured address that is no web address is refused and logged.
    h.messages.clear();
    // A file: address is refused: the opened count stays at 3, one message is shown, and the log
    // says "refused".
    h.services.Settings.SupportURL = QStringLiteral("file:///etc/hosts");
    h.services.ShowSupportPage();
    QCOMPARE(h.opened.size(), 3);
    QCOMPARE(h.messages.size(), 1);
    QVERIFY(h.log.last().contains(QLatin1String("refused")));
}

QTEST_GUILESS_MAIN(TestOnline)
#include "tst_online.moc"
