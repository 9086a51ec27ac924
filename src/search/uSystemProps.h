#pragma once
// What the system inspector shows of one system: its properties in order (with the exclusion
// row), its jumps, stations and agents as list rows, and the page captions with their counts.
#include "model/uGalaxy.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace systemprops {

struct TPropRow {
    QString Name;
    QString Value;
};

// "星系", "星座", "星域", "安全等级", then "势力" when the system has a faction, then "排除" with
// "被排除星系" for a blocked system or "被避免星系" for an avoided one.
std::vector<TPropRow> SystemPropertyRows(const TGalaxy& galaxy, const TSystem& system);

// A jump row: the destination's name, security, region and its constellation's faction.
QStringList JumpRowTexts(const TJump& jump);
// A station row: name, corporation, office groups joined by ", ".
QStringList StationRowTexts(const TStation& station);
// An agent row: name, level, quality, corporation, division, station, faction.
QStringList AgentRowTexts(const TAgent& agent);
// The sort keys of an agent row: numbers for level and quality, the texts otherwise.
QVariantList AgentRowKeys(const TAgent& agent);

// "跳跃 (%d)" and the like: a page caption with its count.
QString CountCaption(const QString& caption, int count);

} // namespace systemprops
