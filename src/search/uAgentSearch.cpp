/*
 * Finds agents for the agent search and describes them for its lists. BuildAgentStatement turns
 * the criteria into one SQL query over the map database, RunAgentStatement maps the returned agent
 * IDs back to the galaxy's agent objects, and FindAgents chains the two. The remaining functions
 * give the result list and the personal-agent list their columns, row texts and sort keys, with
 * the required standing computed from level and quality. A criterion that cannot be parsed stops
 * the build before any query runs, and its message comes back through the optional error text.
 */
#include "search/uAgentSearch.h"

#include <QCoreApplication>

#include "base/functions.h"

#include <QSet>

#include <cmath>

namespace agentsearch {

using namespace searchcriteria;

namespace {

    // An agent without a system shows "unknown" as its system and an empty security cell.
    QString SystemName(const TAgent& agent)
    {
        return agent.System ? agent.System->Name : QStringLiteral("unknown");
    }

    QString SecurityOf(const TAgent& agent)
    {
        return agent.System ? SecurityText(agent.System->Security) : QString();
    }

} // namespace

// Only the first group separator is replaced by the locale's decimal point. With separator ',' and
// point '.', "1,5" becomes "1.5", so a standing typed with the wrong mark still parses. A locale
// without a separator leaves the text unchanged.
QString RewriteStanding(const QString& text, const QLocale& locale)
{
    const QString group = locale.groupSeparator();
    QString rewritten = text;
    const qsizetype at = group.isEmpty() ? -1 : rewritten.indexOf(group);
    if (at >= 0)
        rewritten.replace(at, group.size(), locale.decimalPoint());
    return rewritten;
}

QString InvalidNumberText(const QString& text)
{
    return QStringLiteral("invalid numerical value: %1").arg(text);
}

bool BuildAgentStatement(
    const TAgentCriteria& criteria, TSqlStatement& statement, QString* error, const QLocale& locale)
{
    // fail stores the message only when the caller asked for one and always returns false, so
    // every early exit is a single line.
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // The statement is reset first, so a reused object never carries lines from an earlier build.
    statement = TSqlStatement();
    statement.Lines << QStringLiteral(
        "SELECT AG.AgentName, AG.AgentID, AG.Quality, AG.Level, AG.StationID, CORP.corporationID, "
        "CORP.CorporationName, DIV.divisionID, DIV.DivisionName, SOL.SolarSystemID , STAT.stationName")
                    << QStringLiteral("FROM agents              AG")
                    << QStringLiteral("    ,corporations        CORP")
                    << QStringLiteral("    ,divisions           DIV")
                    << QStringLiteral("    ,stations            STAT")
                    << QStringLiteral("    ,solarsystems        SOL");
    // The implant and faction tables are joined only when those criteria are set, and their join
    // conditions are added the same way.
    if (criteria.Implant)
        statement.Lines << QStringLiteral("    ,corporationImplants CIMP");
    if (criteria.Faction)
        statement.Lines << QStringLiteral("    ,factionCorporations  FCC");
    statement.Lines << QStringLiteral("WHERE CORP.CorporationID = AG.CorporationID")
                    << QStringLiteral("AND   DIV.DivisionID     = AG.DivisionID")
                    << QStringLiteral("AND   STAT.StationID     = AG.StationID")
                    << QStringLiteral("AND   SOL.SolarSystemID  = STAT.SolarSystemID");
    if (criteria.Implant)
        statement.Lines << QStringLiteral("AND CORP.corporationID = CIMP.corporationID");
    if (criteria.Faction)
        statement.Lines << QStringLiteral("AND FCC.corporationID = CORP.corporationID");

    // The filters go into a list built with criteria.Or and are appended only at the end. The join
    // conditions above are added whatever that setting is.
    TCriteriaList list(criteria.Or);
    if (!criteria.Name.isEmpty())
        list.Add(QStringLiteral("AG.AgentName like ? "), { ContainsPattern(criteria.Name) });
    if (criteria.Faction)
        list.Add(QStringLiteral("FCC.factionID = ? "), { criteria.Faction->ID });
    if (criteria.Corporation)
        list.Add(QStringLiteral("CORP.corporationID = ? "), { criteria.Corporation->ID });
    if (criteria.Division)
        list.Add(QStringLiteral("DIV.DivisionID = ? "), { criteria.Division->ID });
    if (criteria.Region)
        list.Add(QStringLiteral("SOL.regionID = ? "), { criteria.Region->ID });
    if (criteria.Constellation)
        list.Add(QStringLiteral("SOL.constellationID = ? "), { criteria.Constellation->ID });
    if (criteria.LevelOp != TOperator::Any)
        list.Add(QStringLiteral("AG.Level %1 ? ").arg(OperatorSymbol(criteria.LevelOp)), { criteria.Level });
    // The name length is checked after the name filter is listed, but any problem still ends the
    // build before the statement receives its criteria.
    if (const QString problem = CriterionLengthProblem(criteria.Name); !problem.isEmpty())
        return fail(problem);
    if (criteria.SecurityOp != TOperator::Any) {
        if (const QString problem = SecurityProblem(criteria.Security, locale); !problem.isEmpty())
            return fail(problem);
        // Security is compared as ten times the system's security, against the value from
        // TenfoldSecurity, once SecurityProblem has accepted the text.
        list.Add(QStringLiteral("10*SOL.security %1 ? ").arg(OperatorSymbol(criteria.SecurityOp)),
            { TenfoldSecurity(criteria.Security, locale) });
    }
    if (criteria.QualityOp != TOperator::Any)
        list.Add(
            QStringLiteral("AG.Quality %1 ? ").arg(OperatorSymbol(criteria.QualityOp)), { criteria.Quality });
    // The query computes required standing as (Level-1)*200 + Quality*5, which is 100 times
    // RequiredStanding. For level 3, quality 10 that is 400 + 50 = 450, so a typed 4.5 becomes 450
    // and an equality test matches.
    if (criteria.StandingOp != TOperator::Any) {
        const QString text = RewriteStanding(criteria.Standing, locale);
        const double standing = ParseLocaleNumber(text, locale);
        if (standing == ParseLocaleNumberFailed)
            return fail(InvalidNumberText(text));
        // Beyond the scale the scaled number would wrap and match every agent.
        if (standing < -MaxStanding || standing > MaxStanding)
            return fail(QStringLiteral("standing must be from -%1 to %1, not %2").arg(MaxStanding).arg(text.left(40)));
        // Scaled by 100 so that the comparison is in integers; halves go to the even neighbour.
        list.Add(QStringLiteral("(((AG.Level-1)*200)+(AG.Quality*5) %1 ?) ")
                     .arg(OperatorSymbol(criteria.StandingOp)),
            { qint64(std::nearbyint(standing * 100)) });
    }
    // Besides the implant ID, the agent's level must equal that implant row's AgentLevel.
    if (criteria.Implant)
        list.Add(
            QStringLiteral("CIMP.implantID = ? AND AG.level = CIMP.AgentLevel"), { criteria.Implant->ID });
    // Joins alone are not a search: without any criterion the build fails with NoCriteriaText
    // instead of listing every agent.
    if (list.IsEmpty())
        return fail(NoCriteriaText);
    list.AppendTo(statement);
    return true;
}

std::vector<TAgent*> RunAgentStatement(const TGalaxy& galaxy, const TSqlStatement& statement)
{
    std::vector<TAgent*> agents;
    if (!galaxy.Agents)
        return agents;
    // A corporation offering several implants, or in several factions, repeats its agents' rows
    // when criteria combine with OR: each agent is listed once.
    QSet<const TAgent*> listed;
    const QHash<qint32, TAgent*> byID = IndexByID(*galaxy.Agents);
    // ReadIDs reads column 1 of each row, the AgentID in the SELECT. IDs with no agent in the
    // galaxy are skipped, and an agent's first row fixes its place in the result.
    for (const qint32 id : ReadIDs(galaxy.MapConnection, statement, 1)) {
        TAgent* agent = byID.value(id);
        if (agent && !listed.contains(agent)) {
            listed.insert(agent);
            agents.push_back(agent);
        }
    }
    return agents;
}

std::vector<TAgent*> FindAgents(
    const TGalaxy& galaxy, const TAgentCriteria& criteria, QString* error, const QLocale& locale)
{
    TSqlStatement statement;
    if (!BuildAgentStatement(criteria, statement, error, locale))
        return {};
    return RunAgentStatement(galaxy, statement);
}

// Same formula as the query: level 3, quality 10 gives 2*2 + 10*0.05 = 4.5, which
// RequiredStandingText shows with two decimals.
double RequiredStanding(const TAgent& agent)
{
    return (agent.Level - 1) * 2 + agent.Quality * 0.05;
}

QString RequiredStandingText(const TAgent& agent)
{
    return FormatDecimal(RequiredStanding(agent), 2);
}

std::vector<qint32> StoreJumps(TGalaxy& galaxy, const TSystem* reference, const std::vector<TAgent*>& agents,
    searchdistances::TDistanceStats* stats)
{
    return searchdistances::StoreJumpsOf(galaxy, reference, agents, stats);
}

const QStringList& ResultColumns()
{
    // QT_TRANSLATE_NOOP only marks the captions for translation; the list keeps the source texts
    // that SortKey compares against. Their order must match ResultRowTexts.
    static const QStringList columns { QStringLiteral(QT_TRANSLATE_NOOP("search", "名称")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "势力")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "公司")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "部门")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "等级")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "质量")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "跳越数")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "星系")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "安全等级")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "声望")) };
    return columns;
}

// Cells follow ResultColumns in order. The jumps cell comes ready-made from the caller.
QStringList ResultRowTexts(const TAgent& agent, const QString& jumpsCell)
{
    return { agent.Name, agent.FactionName(), agent.CorporationName(), agent.DivisionName(),
        QString::number(agent.Level), QString::number(agent.Quality), jumpsCell, SystemName(agent),
        SecurityOf(agent), RequiredStandingText(agent) };
}

std::vector<TAgent*> MyAgents(const TGalaxy& galaxy)
{
    std::vector<TAgent*> mine;
    // Returns the agents flagged MyAgent, in the galaxy's agent order; a galaxy without agents
    // gives an empty list.
    if (galaxy.Agents)
        for (const auto& e : *galaxy.Agents)
            if (e.Object->MyAgent)
                mine.push_back(e.Object);
    return mine;
}

const QStringList& MyAgentColumns()
{
    static const QStringList columns { QStringLiteral(QT_TRANSLATE_NOOP("search", "姓名")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "公司")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "部门")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "等级")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "质量")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "星系")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "安全等级")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "声望")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "备注")) };
    return columns;
}

QStringList MyAgentRowTexts(const TAgent& agent)
{
    return { agent.Name, agent.CorporationName(), agent.DivisionName(), QString::number(agent.Level),
        QString::number(agent.Quality), SystemName(agent), SecurityOf(agent), RequiredStandingText(agent),
        agent.Note };
}

QString FoundText(int count)
{
    return QCoreApplication::translate("search", "找到 %1 个代理人").arg(count);
}

// The key is chosen by the untranslated caption from ResultColumns or MyAgentColumns, and both
// name captions map to the agent's name. The jumps column reads JumpScratch, and a missing system
// sorts as an empty name or security 0.
QVariant SortKey(const TAgent& agent, const QString& column)
{
    if (column == QStringLiteral("名称") || column == QStringLiteral("姓名"))
        return agent.Name;
    if (column == QStringLiteral("势力"))
        return agent.FactionName();
    if (column == QStringLiteral("公司"))
        return agent.CorporationName();
    if (column == QStringLiteral("部门"))
        return agent.DivisionName();
    if (column == QStringLiteral("等级"))
        return agent.Level;
    if (column == QStringLiteral("质量"))
        return agent.Quality;
    if (column == QStringLiteral("跳越数"))
        return agent.JumpScratch;
    if (column == QStringLiteral("星系"))
        return agent.System ? agent.System->Name : QString();
    if (column == QStringLiteral("安全等级"))
        return agent.System ? agent.System->Security : 0.0;
    if (column == QStringLiteral("声望"))
        return RequiredStanding(agent);
    return 0; // "备注": every pair compares equal
}

int CompareAgents(const TAgent& a, const TAgent& b, const QString& column, bool ascending)
{
    // Both agents get their key for the same column, and CompareKeys orders the pair according to
    // ascending.
    return CompareKeys(SortKey(a, column), SortKey(b, column), ascending);
}

std::vector<TListItem> ImplantItems(const TGalaxy& galaxy)
{
    std::vector<TListItem> entries;
    // Only implant types with at least one offer are listed, and the entries then pass through
    // CriteriaItems.
    for (const auto& e : galaxy.ImplantTypes)
        if (e.Object->OfferCount > 0)
            entries.push_back({ e.Object->Name, e.Object });
    return CriteriaItems(std::move(entries));
}

} // namespace agentsearch
