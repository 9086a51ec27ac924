/*
 * Keeps the planner's ordered list of entries and turns it into the other forms the planner needs.
 * The editing methods change one vector of entries, where position alone decides start, waypoint
 * and destination. BuildPlanRoute and PlanEntriesOf convert the plan to a TRoute and back. The
 * rest turns the computed rows, the systems' block thresholds and saved routes into the planner's
 * list lines and texts.
 */
#include "routing/uPlan.h"

#include "model/uUserData.h"
#include "routing/uRoute.h"

// ---------------------------------------------------------------- the plan

std::vector<TSystem*> TPlan::Systems() const
{
    std::vector<TSystem*> systems;
    systems.reserve(m_entries.size());
    for (const TPlanEntry& e : m_entries)
        systems.push_back(e.System);
    return systems;
}

void TPlan::SetStart(TSystem* system)
{
    // The former first entry moves to second place and keeps its own check mark, so a plan can
    // hold several checked entries.
    m_entries.insert(m_entries.begin(), { system, true });
}

void TPlan::SetEnd(TSystem* system)
{
    m_entries.push_back({ system, true });
}

void TPlan::AddWaypoint(TSystem* system)
{
    // With two or more entries the destination stays last; with zero or one, the waypoint is
    // appended and becomes the last entry.
    if (m_entries.size() > 1)
        m_entries.insert(m_entries.end() - 1, { system, false });
    else
        m_entries.push_back({ system, false });
}

bool TPlan::Remove(int index)
{
    if (index < 0 || index >= Count())
        return false;
    m_entries.erase(m_entries.begin() + index);
    return true;
}

bool TPlan::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count())
        return false;
    // Copied before erase, since erasing would invalidate a reference; to then indexes the
    // shortened vector, e.g. A B C D with Move(0,3) gives B C D A.
    const TPlanEntry entry = m_entries[std::size_t(from)];
    m_entries.erase(m_entries.begin() + from);
    m_entries.insert(m_entries.begin() + to, entry);
    return true;
}

bool TPlan::SetFixed(int index, bool fixed)
{
    if (index < 0 || index >= Count())
        return false;
    m_entries[std::size_t(index)].Fixed = fixed;
    return true;
}

quint8 PlanRouteType(int index, int count)
{
    // Index 0 is tested first, so the single entry of a one-entry plan is the start, not the end.
    if (index == 0)
        return 0;
    return index == count - 1 ? 1 : 2;
}

std::unique_ptr<TRoute> BuildPlanRoute(const TPlan& plan)
{
    auto route = std::make_unique<TRoute>();
    for (int i = 0; i < plan.Count(); ++i)
        route->Add(plan.At(i).System, PlanRouteType(i, plan.Count()), plan.At(i).Fixed);
    return route;
}

std::vector<TPlanEntry> PlanEntriesOf(const TRoute& route)
{
    std::vector<TPlanEntry> entries;
    // Route lines without an entry (the systems between entries) and entries without a system give
    // no plan line.
    for (const TRoute::Line& line : route.Systems)
        if (line.Entry && line.Entry->System)
            entries.push_back({ line.Entry->System, line.Entry->Fixed });
    return entries;
}

QString RouteLineText(const std::vector<TSystem*>& rows)
{
    QStringList names;
    for (const TSystem* system : rows)
        names << system->Name;
    return names.join(QStringLiteral(" → "));
}

QString RouteTableText(const std::vector<TSystem*>& rows)
{
    QString text;
    for (const TSystem* system : rows)
        text += system->Name + QLatin1Char('\t') + SecurityText(system->Security) + QLatin1Char('\t')
            + (system->Region ? system->Region->Name : QStringLiteral("unknown")) + QLatin1Char('\n');
    return text;
}

// ---------------------------------------------------------------- exclusions

QString ExclusionTypeText(qint32 threshold)
{
    return threshold == BlockedThreshold ? QStringLiteral("block") : QStringLiteral("avoid");
}

TExclusionType ExclusionTypeOf(const QString& typeText)
{
    // Only the exact text "avoid" maps to Avoid; any other text, empty included, is Block.
    return typeText == QLatin1String("avoid") ? TExclusionType::Avoid : TExclusionType::Block;
}

qint32 ThresholdOf(TExclusionType type)
{
    return type == TExclusionType::Avoid ? AvoidedThreshold : BlockedThreshold;
}

std::vector<TExclusion> ReadExclusions(TGalaxy& galaxy)
{
    // Reloading first lets the list show exclusions saved or deleted since the last read.
    galaxy.LoadBlockThresholds();
    std::vector<TExclusion> list;
    for (const auto& e : galaxy.Systems) {
        TSystem* system = e.Object;
        // Systems at or below the normal threshold are not excluded and are left out.
        if (system->BlockThreshold <= NormalThreshold)
            continue;
        list.push_back({ system, ExclusionTypeText(system->BlockThreshold),
            userdata::BlockDescription(galaxy.CustomConnection, system->ID) });
    }
    return list;
}

TExclusionPreset ExclusionPreset(const std::vector<TExclusion>& list, const TSystem* system)
{
    // The first listed line for the system wins; an unlisted system gets the default avoid with no
    // reason.
    for (const TExclusion& e : list)
        if (e.System == system)
            return { ExclusionTypeOf(e.Type), e.Reason };
    return {};
}

void SaveExclusion(TGalaxy& galaxy, const TSystem& system, qint32 threshold, const QString& reason)
{
    userdata::SaveBlock(galaxy.CustomConnection, system.ID, threshold, reason);
}

void DeleteExclusion(TGalaxy& galaxy, const TSystem& system)
{
    userdata::DeleteBlock(galaxy.CustomConnection, system.ID);
}

// ---------------------------------------------------------------- saved routes

TSavedRouteRow SavedRouteRow(const TRoute& route)
{
    TSavedRouteRow row { route.Name, QStringLiteral("none"), QStringLiteral("none") };
    // When several entries share route type 0 or 1, the later one overwrites the name.
    for (const TRoute::Line& line : route.Systems) {
        if (!line.Entry || !line.Entry->System)
            continue;
        if (line.Entry->RouteType == 0)
            row.Start = line.Entry->System->Name;
        else if (line.Entry->RouteType == 1)
            row.End = line.Entry->System->Name;
    }
    return row;
}
