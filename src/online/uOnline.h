#pragma once
// The online services: the addresses of the [online] settings, the version check and its
// outcome, and the web pages (support, corporation, faction) opened in the user's browser.
#include "base/functions.h"

#include <QObject>
#include <QString>

#include <functional>

class TIniFile;
class TCorporation;
class TFaction;

// Section [online] of vudoza.cfg. An empty address switches its feature off.
struct TOnlineSettings {
    QString VersionURL; // the version script; the query is appended
    QString SupportURL; // the support page
    QString OperatorSite; // base of the corporation and faction pages
    QString ImplantReportURL; // the implant report script; the query is appended
};
inline const QString OnlineSection = QStringLiteral("online");
TOnlineSettings LoadOnlineSettings(const TIniFile& ini);

// Request ids of the version check.
namespace UpdateRequest {
inline constexpr int HomePage = 0; // the start-up visit before the check; its outcome is ignored
inline constexpr int Manual = 1313;
inline constexpr int Startup = 1314;
}

// The version script's address with "?version=" (or "&version=" when it has a query already) and
// the own version, "&start=true" at start-up.
QString VersionRequestAddress(const QString& versionUrl, const QString& ownVersion, bool atStartup);
// The root page of the address's site: scheme, host and port with path "/".
QString SiteHomeAddress(const QString& address);
// OperatorSite + "/corporations/c_%d.asp" and "/corporations/f_%d.asp".
QString CorporationPageAddress(const QString& operatorSite, qint32 corporationID);
QString FactionPageAddress(const QString& operatorSite, qint32 factionID);

// The value of the first "name=value" line of body whose name matches (letter case ignored);
// empty when there is none.
QString ResponseValue(const QString& body, const QString& name);

enum class TUpdateOutcome { Newer, UpToDate, Unreachable, Refused, NotConfigured };

struct TUpdateResult {
    TUpdateOutcome Outcome = TUpdateOutcome::Unreachable;
    QString Latest;
    QString Location; // trimmed
    QString Error; // why it was unreachable
};

// The outcome of a finished version request: only a response with a version tells up to date
// or newer; a refused or failed request, or a version that is not a dotted list of numbers,
// says so instead.
TUpdateResult EvaluateUpdateResponse(
    int status, const QString& body, const QString& errorMessage, const QString& ownVersion);

// "newer", "up-to-date", "unable to connect", "refused", "not configured"
QString OutcomeName(TUpdateOutcome outcome);

// The manual version check, waited for in a local event loop (for tools without windows).
TUpdateResult RunVersionCheck(const TOnlineSettings& settings, const QString& ownVersion);

// The version check and the page links as the main window offers them. The dialogs come in
// as callbacks, so the rules run without a window.
class TOnlineServices : public QObject {
    Q_OBJECT
public:
    TOnlineServices(TOnlineSettings settings, QString ownVersion, QObject* parent = nullptr);

    TOnlineSettings Settings;
    QString OwnVersion;
    // The pause between the start-up visit and the start-up check.
    int StartupPauseMs = 1000;

    std::function<void(const QString&)> WriteLog;
    std::function<void(const QString&)> ShowMessage;
    // Asks a Yes/No question; true for Yes.
    std::function<bool(const QString&)> Ask;
    UrlOpener Opener;

    // The visit of the site's home page, then after the pause (the event loop runs meanwhile)
    // StartVersionCheck(true). Without a version address it logs "update check not configured"
    // once and sends nothing.
    void CheckForUpdateAtStartup();
    // Starts the version request; false when none was sent (not configured).
    bool StartVersionCheck(bool atStartup);
    // The completion handler of every request started here.
    void HandleUpdateResponse(int requestId, const QString& resultText, const QString& errorMessage,
        const QString& url, int status);

    void ShowSupportPage();
    void ShowCorporationPage(const TCorporation* corporation);
    void ShowFactionPage(const TFaction* faction);

    // Opens a web address that a response or the settings gave; anything but http and https is
    // refused and logged. True when the browser got it.
    bool OpenAddress(const QString& address);

signals:
    // After a version check's completion has been handled, with its outcome.
    void UpdateChecked(int requestId, TUpdateResult result);

private:
    void Log(const QString& text);
    void Message(const QString& text);
    void OpenPage(const QString& address, const QString& notConfigured);
    void ShowOperatorPage(
        bool found, const QString& noneText, const QString& address, const QString& notConfigured);

    bool m_questionOpen = false;
    bool m_notConfiguredLogged = false;
};
