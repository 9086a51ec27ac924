/*
 * Builds the rows the agent and station inspectors display, as plain texts taken from model
 * objects. It also builds each character's jump count to a target, skipping characters marked
 * ignored. DistanceRows collects the characters first, gets every distance from one JumpsTo call,
 * then pairs each answer back with its character by position.
 */
#include "search/uAgentProps.h"

#include <QCoreApplication>

#include "search/uSearchCriteria.h"
#include "search/uSearchDistances.h"

namespace agentprops {

std::vector<TPropRow> AgentPropertyRows(const TAgent& agent)
{
    return { { QCoreApplication::translate("search", "姓名"), agent.Name },
        { QCoreApplication::translate("search", "势力"), agent.FactionName() },
        { QCoreApplication::translate("search", "公司"), agent.CorporationName() },
        { QCoreApplication::translate("search", "部门"), agent.DivisionName() },
        { QCoreApplication::translate("search", "等级"), QString::number(agent.Level) },
        { QCoreApplication::translate("search", "质量"), QString::number(agent.Quality) },
        { QCoreApplication::translate("search", "星系"),
            agent.System ? agent.System->Name : QStringLiteral("unknown") },
        { QCoreApplication::translate("search", "空间站"), agent.StationName() } };
}

std::vector<TPropRow> StationPropertyRows(const TStation& station)
{
    return { { QCoreApplication::translate("search", "名称"), station.Name },
        { QCoreApplication::translate("search", "公司"), station.CorporationName() } };
}

QStringList StationServiceNames(const TGalaxy& galaxy, const TStation& station)
{
    QStringList names;
    // A station without an operation offers no services, so the list comes back empty.
    if (!station.Operation)
        return names;
    for (const auto& e : galaxy.Services)
        if (station.Operation->HasService(e.Object->ID))
            names << e.Object->Name;
    return names;
}

QStringList StationAgentRowTexts(const TAgent& agent)
{
    return { agent.Name, QString::number(agent.Level), QString::number(agent.Quality) };
}

std::vector<TDistanceRow> DistanceRows(TGalaxy& galaxy, const TSystem* target)
{
    std::vector<int> indexes;
    std::vector<TSystem*> from;
    // indexes and from stay parallel: position k in both, and in the jumps JumpsTo returns, is the
    // same character.
    for (int i = 0; i < galaxy.Characters.Count(); ++i)
        if (!galaxy.Characters.Object(i)->Ignored) {
            indexes.push_back(i);
            from.push_back(galaxy.Characters.Object(i)->System);
        }
    const std::vector<qint32> jumps = searchdistances::JumpsTo(galaxy, target, from);
    std::vector<TDistanceRow> rows;
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        QString cell;
        // A character with no current system gets "-" whatever JumpsTo answered for it; only a
        // NoJumps answer becomes "-1".
        if (!from[k])
            cell = QStringLiteral("-");
        else
            cell = jumps[k] == searchdistances::NoJumps ? QStringLiteral("-1") : QString::number(jumps[k]);
        rows.push_back({ galaxy.Characters.Object(indexes[k])->Name,
            searchcriteria::ReportedSystemName(galaxy, indexes[k]), cell });
    }
    return rows;
}

} // namespace agentprops
