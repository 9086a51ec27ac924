#pragma once
// What the agent search finds: the statement built from its criteria, the agents of its result,
// the rows of its lists, the required standing, the user's own agents and the sort keys.
#include "search/uSearchCriteria.h"
#include "search/uSearchDistances.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace agentsearch {

using searchcriteria::TOperator;
using searchcriteria::TSqlStatement;

struct TAgentCriteria {
    QString Name; // contained in the agent's name; empty: any
    const TFaction* Faction = nullptr;
    const TCorporation* Corporation = nullptr;
    const TDivision* Division = nullptr;
    const TRegion* Region = nullptr;
    const TConstellation* Constellation = nullptr;
    TOperator LevelOp = TOperator::Any;
    qint32 Level = 1;
    TOperator QualityOp = TOperator::Any;
    qint32 Quality = 0;
    TOperator SecurityOp = TOperator::Any;
    QString Security = QStringLiteral("1.0"); // an item of SecurityItems
    TOperator StandingOp = TOperator::Any;
    QString Standing; // as typed
    const TImplantType* Implant = nullptr; // offered by the corporation at the agent's level
    bool Or = false; // criteria combine with OR instead of AND
};

// The standing as the edit box keeps it: the first thousands separator of the locale becomes its
// decimal separator.
QString RewriteStanding(const QString& text, const QLocale& locale = QLocale());
// "invalid numerical value: %s"
QString InvalidNumberText(const QString& text);
// Standings run from -10 to 10.
inline constexpr int MaxStanding = 10;

// Builds the statement; false with error set ("invalid numerical value: ...", "no search criteria
// selected") when there is nothing to run. Every value is bound; the criteria follow in a fixed order.
bool BuildAgentStatement(const TAgentCriteria& criteria, TSqlStatement& statement, QString* error,
    const QLocale& locale = QLocale());

// The agents of the statement's rows that the model knows, in database order; throws EDatabaseError.
std::vector<TAgent*> RunAgentStatement(const TGalaxy& galaxy, const TSqlStatement& statement);
// Builds and runs in one step; error set as BuildAgentStatement sets it, throws as RunAgentStatement.
std::vector<TAgent*> FindAgents(
    const TGalaxy& galaxy, const TAgentCriteria& criteria, QString* error, const QLocale& locale = QLocale());

// (level - 1) x 2 + quality x 0.05, and as shown: "0.00".
double RequiredStanding(const TAgent& agent);
QString RequiredStandingText(const TAgent& agent);

// The jumps of each agent's system to reference, stored in the agents' JumpScratch (NoJumps without
// a reference or a route).
std::vector<qint32> StoreJumps(TGalaxy& galaxy, const TSystem* reference, const std::vector<TAgent*>& agents,
    searchdistances::TDistanceStats* stats = nullptr);

// The result list's columns and a row: name, faction, corporation, division, level, quality, the
// jumps cell as given, system, security ("0.0"), required standing ("0.00").
const QStringList& ResultColumns();
QStringList ResultRowTexts(const TAgent& agent, const QString& jumpsCell);
// The user's own agents (MyAgent set), in list order, and their list's columns and rows: name,
// corporation, division, level, quality, system, security, required standing, note.
std::vector<TAgent*> MyAgents(const TGalaxy& galaxy);
const QStringList& MyAgentColumns();
QStringList MyAgentRowTexts(const TAgent& agent);
// "找到 %d 个代理人"
QString FoundText(int count);

// The sort key of a column by its caption: texts for names, numbers for level, quality, jumps
// (JumpScratch), security and standing; "备注" and unknown captions give one key for every agent.
QVariant SortKey(const TAgent& agent, const QString& column);
// The list order of two agents under the clicked column and direction.
int CompareAgents(const TAgent& a, const TAgent& b, const QString& column, bool ascending);

// The implant types some corporation offers, "无" first.
std::vector<searchcriteria::TListItem> ImplantItems(const TGalaxy& galaxy);

} // namespace agentsearch
