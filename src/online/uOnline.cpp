/*
 * Holds the network-free rules of the online services: reading the [online] settings, building the
 * version, site, corporation and faction addresses, and reading the version script's answer into a
 * TUpdateResult. ResponseValue parses the answer as "name=value" lines. EvaluateUpdateResponse
 * decides the outcome from the status first and from the named version second.
 */
#include "online/uOnline.h"

#include "base/uIniFile.h"
#include "model/uGalaxy.h"
#include "online/HTTPthread.h" // the status codes only

#include <QUrl>

#include <stdexcept>

TOnlineSettings LoadOnlineSettings(const TIniFile& ini)
{
    const auto read
        = [&ini](const char* key) { return ini.ReadString(OnlineSection, QLatin1String(key), {}); };
    // The values follow the member order of TOnlineSettings; a missing key reads as empty, which
    // switches that feature off.
    return { read("VersionURL"), read("SupportURL"), read("OperatorSite"), read("ImplantReportURL") };
}

QString VersionRequestAddress(const QString& versionUrl, const QString& ownVersion, bool atStartup)
{
    const QString base = versionUrl.trimmed();
    const QChar separator = base.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    QString address = base + separator + QLatin1String("version=")
        + QString::fromLatin1(QUrl::toPercentEncoding(ownVersion));
    if (atStartup)
        address += QLatin1String("&start=true");
    return address;
}

QString SiteHomeAddress(const QString& address)
{
    const QUrl url(address.trimmed());
    if (!url.isValid() || url.host().isEmpty())
        return {};
    // User info, path, query and fragment are removed while scheme, host and port stay, then "/"
    // is appended; an unparsable or host-less address gives empty, which CheckForUpdateAtStartup
    // takes as no home visit.
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
               .toString()
        + QLatin1Char('/');
}

namespace {

QString OperatorPage(const QString& operatorSite, const char* format, qint32 id)
{
    QString site = operatorSite.trimmed();
    // Trailing slashes are removed so the path's slash is never doubled: a site ending in "/" with
    // id 42 gives the site plus "/corporations/c_42.asp".
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site + QString::asprintf(format, id);
}

} // namespace

QString CorporationPageAddress(const QString& operatorSite, qint32 corporationID)
{
    return OperatorPage(operatorSite, "/corporations/c_%d.asp", corporationID);
}

QString FactionPageAddress(const QString& operatorSite, qint32 factionID)
{
    return OperatorPage(operatorSite, "/corporations/f_%d.asp", factionID);
}

QString ResponseValue(const QString& body, const QString& name)
{
    const QStringList lines = body.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // Lines without "=" are skipped. Trimming the value also drops the "\r" of CRLF answers,
        // so "LatestVersion = 2.1\r" yields "2.1".
        const qsizetype at = line.indexOf(QLatin1Char('='));
        if (at >= 0 && line.left(at).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(at + 1).trimmed();
    }
    return {};
}

TUpdateResult EvaluateUpdateResponse(
    int status, const QString& body, const QString& errorMessage, const QString& ownVersion)
{
    TUpdateResult result;
    // Refused is checked before the general failure, so it is not reported as unreachable.
    if (status == HttpStatus::Refused) {
        result.Outcome = TUpdateOutcome::Refused;
        return result;
    }
    if (status != HttpStatus::Ok) {
        // Outcome keeps its default, Unreachable, and the error text falls back to the body.
        result.Error = errorMessage.isEmpty() ? body : errorMessage;
        return result;
    }
    result.Latest = ResponseValue(body, QStringLiteral("latestversion"));
    result.Location = ResponseValue(body, QStringLiteral("location"));
    if (result.Latest.isEmpty()) {
        // An answer without a version (an error page, a wrong address) is no proof of being current.
        result.Error = QStringLiteral("the response names no latestversion");
        return result;
    }
    // An exception from IsNewerVersion becomes Unreachable, with its message as Error.
    try {
        result.Outcome
            = IsNewerVersion(result.Latest, ownVersion) ? TUpdateOutcome::Newer : TUpdateOutcome::UpToDate;
    } catch (const std::exception& e) {
        result.Outcome = TUpdateOutcome::Unreachable;
        result.Error = QString::fromUtf8(e.what());
    }
    return result;
}

QString OutcomeName(TUpdateOutcome outcome)
{
    switch (outcome) {
    case TUpdateOutcome::Newer:
        return QStringLiteral("newer");
    case TUpdateOutcome::UpToDate:
        return QStringLiteral("up-to-date");
    case TUpdateOutcome::Unreachable:
        return QStringLiteral("unable to connect");
    case TUpdateOutcome::Refused:
        return QStringLiteral("refused");
    case TUpdateOutcome::NotConfigured:
        return QStringLiteral("not configured");
    }
    // Reached only for a value outside the enumerators.
    return {};
}
