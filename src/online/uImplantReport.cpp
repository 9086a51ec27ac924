/*
 * Builds the query addresses of the three implant reports and groups the galaxy's implant offers
 * for the implant window. Each report function passes fixed name-value pairs to ReportAddress,
 * with numbers as plain decimals and typed text through ReportQueryValue. The type value 1, 2 or 3
 * tells the script which report it is.
 */
#include "online/uImplantReport.h"

#include "model/uGalaxy.h"

#include <QHash>
#include <QUrl>

QString ReportQueryValue(const QString& text)
{
    QString value = text;
    // Example: "a&b c" becomes "a+b c", then "a%2Bb%20c", since neither "+" nor the space is
    // unreserved.
    value.replace(QLatin1Char('&'), QLatin1Char('+'));
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

namespace {

// reportUrl with the query's pairs; the first joins with "?" unless the address has a query.
QString ReportAddress(const QString& reportUrl, const std::vector<std::pair<const char*, QString>>& pairs)
{
    QString address = reportUrl.trimmed();
    // A script address ending in "r.php" gets "?corp=5&type=1…", while one already holding
    // "?lang=en" gets "&corp=5…"; after the first pair every join is "&".
    QChar separator = address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    for (const auto& [name, value] : pairs) {
        address += separator + QLatin1String(name) + QLatin1Char('=') + value;
        separator = QLatin1Char('&');
    }
    return address;
}

QString Number(qint32 value)
{
    return QString::number(value);
}

} // namespace

QString KnownImplantReport(const QString& reportUrl, qint32 corporationID, qint32 level, qint32 implantTypeID,
    const QString& check, const QString& bonus)
{
    return ReportAddress(reportUrl,
        { { "corp", Number(corporationID) }, { "type", QStringLiteral("1") }, { "level", Number(level) },
            { "ID", Number(implantTypeID) }, { "check", ReportQueryValue(check) },
            { "bonus", ReportQueryValue(bonus) } });
}

QString UnlistedImplantReport(const QString& reportUrl, qint32 corporationID, qint32 level,
    const QString& check, const QString& name, const QString& bonus)
{
    return ReportAddress(reportUrl,
        { { "corp", Number(corporationID) }, { "type", QStringLiteral("2") }, { "level", Number(level) },
            { "check", ReportQueryValue(check) }, { "name", ReportQueryValue(name) },
            { "bonus", ReportQueryValue(bonus) } });
}

QString DoubtedImplantReport(
    const QString& reportUrl, qint32 corporationID, qint32 implantTypeID, const QString& check)
{
    return ReportAddress(reportUrl,
        { { "corp", Number(corporationID) }, { "type", QStringLiteral("3") }, { "ID", Number(implantTypeID) },
            { "check", ReportQueryValue(check) } });
}

TImplantTree BuildImplantTree(const TGalaxy& galaxy)
{
    TImplantTree tree;
    // Maps a corporation ID to its index in tree.Corporations; an index stays valid while the
    // vector grows, which a pointer into it would not.
    QHash<qint32, std::size_t> nodeOfID;
    for (int i = 0; i < galaxy.Corporations.Count(); ++i) {
        TCorporation* corporation = galaxy.Corporations[i];
        // With corporations ID 3, ID 3 again and "unknown" ID 9 in that order, only the first gets
        // a node, at index 0; an offer of ID 9 then lands in TopLevel.
        if (corporation->Name == QLatin1String("unknown") || nodeOfID.contains(corporation->ID))
            continue;
        nodeOfID.insert(corporation->ID, tree.Corporations.size());
        tree.Corporations.push_back({ corporation, {} });
    }
    for (int i = 0; i < galaxy.ImplantOffers.Count(); ++i) {
        TImplant* implant = galaxy.ImplantOffers[i];
        // An offer without a type or a corporation is left out of Rows and the tree alike.
        if (!implant->ImplantType || !implant->Corporation)
            continue;
        tree.Rows.push_back(implant);
        const auto node = nodeOfID.constFind(implant->Corporation->ID);
        if (node == nodeOfID.cend())
            tree.TopLevel.push_back(implant);
        else
            tree.Corporations[*node].Implants.push_back(implant);
    }
    return tree;
}
