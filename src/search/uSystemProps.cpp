/*
 * Builds what the system inspector shows for one system: translated name/value property rows, plus
 * plain text columns for its jumps, stations and agents. Property rows always begin with the four
 * fixed rows, and a faction row and an exclusion row are appended only when they apply.
 * AgentRowKeys starts from AgentRowTexts and swaps two columns for numbers. A missing
 * constellation or region gives an empty cell instead of failing.
 */
#include "search/uSystemProps.h"

#include <QCoreApplication>

#include "base/functions.h"

namespace systemprops {

namespace {

    // The BlockThreshold value that marks a blocked system is the largest qint32, compared
    // exactly. Any other threshold above 1 means the system is avoided.
    constexpr qint32 Blocked = 2147483647;

    QString RegionName(const TSystem& system)
    {
        // A null region gives an empty string, so a system without one still gets its row.
        return system.Region ? system.Region->Name : QString();
    }

} // namespace

std::vector<TPropRow> SystemPropertyRows(const TGalaxy& galaxy, const TSystem& system)
{
    std::vector<TPropRow> rows {
        { QCoreApplication::translate("search", "星系"), system.Name },
        { QCoreApplication::translate("search", "星座"),
            system.Constellation ? system.Constellation->Name : QString() },
        { QCoreApplication::translate("search", "星域"), RegionName(system) },
        { QCoreApplication::translate("search", "安全等级"), SecurityText(system.Security) },
    };
    // A negative FactionID adds no row. An ID that the galaxy cannot resolve still adds a row,
    // showing "unknown".
    if (system.FactionID >= 0) {
        const TFaction* faction = galaxy.FactionByID(system.FactionID);
        rows.push_back({ QCoreApplication::translate("search", "势力"),
            faction ? faction->Name : QStringLiteral("unknown") });
    }
    // The Blocked test must come first because Blocked is also above 1. For example, 2147483647
    // gives the excluded text, 5 gives the avoided text, and 1 adds no row.
    if (system.BlockThreshold == Blocked)
        rows.push_back({ QCoreApplication::translate("search", "排除"),
            QCoreApplication::translate("search", "被排除星系") });
    else if (system.BlockThreshold > 1)
        rows.push_back({ QCoreApplication::translate("search", "排除"),
            QCoreApplication::translate("search", "被避免星系") });
    return rows;
}

QStringList JumpRowTexts(const TJump& jump)
{
    const TSystem* target = jump.Target;
    // A jump without a target still yields four columns, so its row is as wide as any other jump
    // row.
    if (!target)
        return { QString(), QString(), QString(), QString() };
    return { target->Name, SecurityText(target->Security), RegionName(*target),
        target->Constellation ? target->Constellation->FactionName : QString() };
}

QStringList StationRowTexts(const TStation& station)
{
    return { station.Name, station.CorporationName(), station.OfficeGroupNames() };
}

QStringList AgentRowTexts(const TAgent& agent)
{
    return { agent.Name, QString::number(agent.Level), QString::number(agent.Quality),
        agent.CorporationName(), agent.DivisionName(), agent.StationName(), agent.FactionName() };
}

QVariantList AgentRowKeys(const TAgent& agent)
{
    QVariantList keys;
    for (const QString& text : AgentRowTexts(agent))
        keys << text;
    // Indices 1 and 2 are level and quality in AgentRowTexts order, and they must stay in step
    // with it. As numbers, level 10 sorts after 9; as text it would sort before 2.
    keys[1] = agent.Level;
    keys[2] = agent.Quality;
    return keys;
}

QString CountCaption(const QString& caption, int count)
{
    // For example, caption "X" with count 3 gives "X (3)".
    return QStringLiteral("%1 (%2)").arg(caption).arg(count);
}

} // namespace systemprops
