/*
 * Builds and runs the station search. BuildStationStatement writes a fixed SELECT that joins
 * stations, corporations and solar systems, then appends the chosen criteria as one clause.
 * RunStationStatement runs it on the map connection, drops rows whose operation lacks a ticked
 * service, and maps station IDs to model objects through a hash built once per run. FindStations
 * chains the two. The file also builds the result rows and the user's station list, which merges
 * stored notes with office groups. Its sort keys are chosen by the untranslated captions, which
 * must match the texts of ResultColumns and MyStationColumns.
 */
#include "search/uStationSearch.h"

#include <QCoreApplication>

#include "base/functions.h"
#include "base/uDatabase.h"
#include "model/uUserData.h"

#include <QHash>

namespace stationsearch {

using namespace searchcriteria;

namespace {

    // If either the system or the region is missing, the name is "unknown", so rows and sort keys
    // never follow a null link.
    QString RegionName(const TStation& station)
    {
        return station.System && station.System->Region ? station.System->Region->Name
                                                        : QStringLiteral("unknown");
    }

    QString SystemName(const TStation& station)
    {
        return station.System ? station.System->Name : QStringLiteral("unknown");
    }

} // namespace

bool BuildStationStatement(
    const TStationCriteria& criteria, TSqlStatement& statement, QString* error, const QLocale& locale)
{
    // Resetting drops earlier lines and values. On a false return the statement holds only the
    // fixed lines, without criteria.
    statement = TSqlStatement();
    // RunStationStatement reads column 0 (StationID) and column 2 (OperationID). Because the joins
    // are fixed WHERE lines, the criteria clause is appended after them.
    statement.Lines << QStringLiteral("SELECT STAT.StationID, STAT.StationName, STAT.OperationID, "
                                      "STAT.CorporationID, STAT.SolarSystemID, CORP.CorporationName")
                    << QStringLiteral("FROM stations                 STAT")
                    << QStringLiteral("    ,corporations             CORP")
                    << QStringLiteral("    ,solarsystems             SOL")
                    << QStringLiteral("WHERE CORP.corporationID = STAT.corporationID")
                    << QStringLiteral("AND   SOL.SolarSystemID  = STAT.SolarSystemID");
    TCriteriaList list(criteria.Or);
    // Criteria are added in a fixed order (name, corporation, region, constellation, security),
    // and their bound values follow that order.
    if (!criteria.Name.isEmpty())
        list.Add(QStringLiteral("STAT.stationName like ? "), { ContainsPattern(criteria.Name) });
    if (criteria.Corporation)
        list.Add(QStringLiteral("CORP.corporationID = ? "), { criteria.Corporation->ID });
    if (criteria.Region)
        list.Add(QStringLiteral("SOL.regionID = ? "), { criteria.Region->ID });
    if (criteria.Constellation)
        list.Add(QStringLiteral("SOL.constellationID = ? "), { criteria.Constellation->ID });
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // An empty name has 0 characters and passes. A name that is too long fails even when other
    // criteria were chosen.
    if (const QString problem = CriterionLengthProblem(criteria.Name); !problem.isEmpty())
        return fail(problem);
    // Security is parsed only when an operator is chosen, so bad text under "任意" is ignored. For
    // example, Greater with "0.5" adds "10*SOL.security > ? " bound to 5.
    if (criteria.SecurityOp != TOperator::Any) {
        if (const QString problem = SecurityProblem(criteria.Security, locale); !problem.isEmpty())
            return fail(problem);
        list.Add(QStringLiteral("10*SOL.security %1 ? ").arg(OperatorSymbol(criteria.SecurityOp)),
            { TenfoldSecurity(criteria.Security, locale) });
    }
    // Services alone are enough: no criteria clause is appended, every station row is selected,
    // and the service filter in RunStationStatement narrows them.
    if (list.IsEmpty() && criteria.Services.empty()) {
        if (error)
            *error = NoCriteriaText;
        return false;
    }
    list.AppendTo(statement);
    return true;
}

bool OffersServices(const TOperation* operation, const std::vector<const TFacility*>& services)
{
    // Stops at the first service that is missing. An empty list passes without looking at the
    // operation.
    for (const TFacility* service : services)
        if (!operation || !operation->HasService(service->ID))
            return false;
    return true;
}

std::vector<TStation*> RunStationStatement(
    const TGalaxy& galaxy, const TSqlStatement& statement, const std::vector<const TFacility*>& services)
{
    std::vector<TStation*> stations;
    // Without a station list the query never runs, so nothing is thrown.
    if (!galaxy.Stations)
        return stations;
    const QHash<qint32, TStation*> byID = IndexByID(*galaxy.Stations);
    QSqlQuery query = RunQuery(galaxy.MapConnection, statement.Text(), statement.Values);
    while (query.next()) {
        // The service filter is checked first, through OperationID. Rows whose StationID the model
        // does not know are dropped silently.
        if (!services.empty() && !OffersServices(galaxy.OperationByID(query.value(2).toInt()), services))
            continue;
        if (TStation* station = byID.value(query.value(0).toInt()))
            stations.push_back(station);
    }
    return stations;
}

std::vector<TStation*> FindStations(
    const TGalaxy& galaxy, const TStationCriteria& criteria, QString* error, const QLocale& locale)
{
    TSqlStatement statement;
    // An empty result does not show whether the build failed or nothing matched; only error tells
    // the two apart.
    if (!BuildStationStatement(criteria, statement, error, locale))
        return {};
    return RunStationStatement(galaxy, statement, criteria.Services);
}

std::vector<qint32> StoreJumps(TGalaxy& galaxy, const TSystem* reference,
    const std::vector<TStation*>& stations, searchdistances::TDistanceStats* stats)
{
    // Writes JumpScratch, which SortKey reads for the "跳跃数" column.
    return searchdistances::StoreJumpsOf(galaxy, reference, stations, stats);
}

const QStringList& ResultColumns()
{
    // These captions are also the strings that SortKey compares against, so the two must change
    // together.
    static const QStringList columns { QStringLiteral(QT_TRANSLATE_NOOP("search", "名称")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "星域")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "星系")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "跳跃数")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "公司")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "安全等级")) };
    return columns;
}

QStringList ResultRowTexts(const TStation& station, const QString& jumpsCell)
{
    // Without a system the security cell is empty rather than "unknown".
    return { station.Name, RegionName(station), SystemName(station), jumpsCell, station.CorporationName(),
        station.System ? SecurityText(station.System->Security) : QString() };
}

QString FoundText(int count)
{
    return QCoreApplication::translate("search", "找到 %1 个空间站").arg(count);
}

TMyStations MyStations(const TGalaxy& galaxy, const QSqlDatabase& customDb)
{
    TMyStations mine;
    // Without a station list the result has no rows, Count is 0 and the notes are not read.
    if (!galaxy.Stations)
        return mine;
    const QHash<qint32, TStation*> byID = IndexByID(*galaxy.Stations);
    QHash<const TStation*, std::size_t> rowOf;
    // Notes whose station the model does not know are skipped.
    for (const userdata::TStationNote& note : userdata::ListStationNotes(customDb)) {
        TStation* station = byID.value(note.StationID);
        // A station holds one row even if its note is stored twice.
        if (!station || rowOf.contains(station))
            continue;
        rowOf.insert(station, mine.Rows.size());
        mine.Rows.push_back({ station, QStringLiteral(" "), note.Note });
    }
    // For example, notes for A and B, with A and C in office groups, give the rows A, B, C in that
    // order and a Count of 2. A gets its groups in its existing row.
    for (const auto& e : galaxy.Systems)
        for (TStation* station : e.Object->Stations) {
            if (station->OfficeGroups.empty())
                continue;
            auto it = rowOf.constFind(station);
            if (it == rowOf.cend()) {
                // The station has no note, so its note cell is a single blank.
                it = rowOf.insert(station, mine.Rows.size());
                mine.Rows.push_back({ station, QStringLiteral(" "), QStringLiteral(" ") });
            }
            mine.Rows[*it].Groups = station->OfficeGroupNames();
            ++mine.Count;
        }
    return mine;
}

const QStringList& MyStationColumns()
{
    static const QStringList columns { QStringLiteral(QT_TRANSLATE_NOOP("search", "星系")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "名称")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "分组")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "备注")) };
    return columns;
}

QStringList MyStationRowTexts(const TMyStationRow& row)
{
    // The order matches MyStationColumns: system, name, groups, note.
    return { SystemName(*row.Station), row.Station->Name, row.Groups, row.Note };
}

QVariant SortKey(const TStation& station, const QString& column)
{
    if (column == QStringLiteral("名称"))
        return station.Name;
    if (column == QStringLiteral("星域"))
        return RegionName(station);
    if (column == QStringLiteral("星系"))
        return SystemName(station);
    // NoJumps is MaxInt, so stations without a route sort after every reachable one when
    // ascending.
    if (column == QStringLiteral("跳跃数"))
        return station.JumpScratch;
    if (column == QStringLiteral("公司"))
        return station.CorporationName();
    // A station without a system sorts as security 0.0.
    if (column == QStringLiteral("安全等级"))
        return station.System ? station.System->Security : 0.0;
    // Every station gets the same key, so the comparison gives no order.
    return 0;
}

int CompareStations(const TStation& a, const TStation& b, const QString& column, bool ascending)
{
    return CompareKeys(SortKey(a, column), SortKey(b, column), ascending);
}

std::vector<TListItem> ServiceItems(const TGalaxy& galaxy)
{
    std::vector<TListItem> items;
    // Unlike CriteriaItems, there is no "无" entry and no sorting.
    for (const auto& e : galaxy.Services)
        items.push_back({ e.Object->Name, e.Object });
    return items;
}

} // namespace stationsearch
