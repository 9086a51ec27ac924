#pragma once
// What the agent and station inspectors show: an agent's and a station's properties in order, a
// station's services and agents, and the distance from every tracked character.
#include "search/uSystemProps.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace agentprops {

using systemprops::TPropRow;

// "姓名", "势力", "公司", "部门", "等级", "质量", "星系", "空间站" ("unknown" for what is missing).
std::vector<TPropRow> AgentPropertyRows(const TAgent& agent);
// "名称", "公司".
std::vector<TPropRow> StationPropertyRows(const TStation& station);
// The services the station's operation offers, in the galaxy's order.
QStringList StationServiceNames(const TGalaxy& galaxy, const TStation& station);
// An agent row of the station inspector: name, level, quality.
QStringList StationAgentRowTexts(const TAgent& agent);

// One row of a distance list: the character, the system it last reported, and the jumps from its
// current system to the target: "-" without a current system, "-1" without a route, 0 in the
// target itself, else PathLength - 1.
struct TDistanceRow {
    QString Character;
    QString ReportedSystem;
    QString Jumps;
};
std::vector<TDistanceRow> DistanceRows(TGalaxy& galaxy, const TSystem* target);

} // namespace agentprops
