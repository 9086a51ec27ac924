// The agent search's rules on the tiny universe: the statement for criteria combinations, the
// required standing as typed and as shown, names of any text, the user's own agents and sorting.
#include "search/uAgentSearch.h"
#include "search/uStationSearch.h"
#include "searchfixture.h"

#include <QTest>

using namespace agentsearch;
using stationsearch::FindStations;
using stationsearch::TStationCriteria;
using searchcriteria::TOperator;

namespace {

const QStringList BaseLines {
    QStringLiteral(
        "SELECT AG.AgentName, AG.AgentID, AG.Quality, AG.Level, AG.StationID, CORP.corporationID, "
        "CORP.CorporationName, DIV.divisionID, DIV.DivisionName, SOL.SolarSystemID , STAT.stationName"),
    QStringLiteral("FROM agents              AG"),
    QStringLiteral("    ,corporations        CORP"),
    QStringLiteral("    ,divisions           DIV"),
    QStringLiteral("    ,stations            STAT"),
    QStringLiteral("    ,solarsystems        SOL"),
};
const QStringList WhereLines {
    QStringLiteral("WHERE CORP.CorporationID = AG.CorporationID"),
    QStringLiteral("AND   DIV.DivisionID     = AG.DivisionID"),
    QStringLiteral("AND   STAT.StationID     = AG.StationID"),
    QStringLiteral("AND   SOL.SolarSystemID  = STAT.SolarSystemID"),
};

QStringList Names(const std::vector<TAgent*>& agents)
{
    QStringList names;
    for (const TAgent* agent : agents)
        names << agent->Name;
    return names;
}

} // namespace

class TestAgentSearch : public QObject {
    Q_OBJECT

private slots:
    // Checks the exact statement text and bound values for two cases (OR of two criteria, then
    // every criterion), runs the resulting statements on the fixture and checks that empty
    // criteria are refused.
    void statementForCriteria()
    {
        SearchUniverse u;
        TAgentCriteria c;
        // Or joins the conditions with OR inside one parenthesis, as the expected last line shows.
        // The faction criterion is what adds the factionCorporations table and its join line.
        c.Or = true;
        c.Faction = u.g().FactionByID(500001);
        c.LevelOp = TOperator::Greater;
        c.Level = 3;
        TSqlStatement s;
        QString error;
        QVERIFY(BuildAgentStatement(c, s, &error));
        // Lines come in this order: the six base lines, the extra tables, the four join lines, the
        // extra join conditions, then all criteria as one final line. The values are bound in
        // condition order: faction ID, then level.
        const QStringList expected = BaseLines
            + QStringList { QStringLiteral("    ,factionCorporations  FCC") } + WhereLines
            + QStringList { QStringLiteral("AND FCC.corporationID = CORP.corporationID"),
                  QStringLiteral("AND (FCC.factionID = ? \nOR\nAG.Level > ? )") };
        QCOMPARE(s.Lines, expected);
        QCOMPARE(s.Values, (QVariantList { 500001, 3 }));
        // Confirms the built statement actually runs against the tiny universe and finds agents,
        // not only that its text matches.
        QVERIFY(!FindAgents(u.g(), c, &error).empty());

        // Every criterion, joined by AND in the fixed order; the implant joins its table.
        TAgentCriteria all;
        all.Name = QStringLiteral("a");
        all.Faction = c.Faction;
        all.Corporation = u.g().CorporationByID(1000001);
        all.Division = u.g().DivisionByID(1);
        all.Region = u.sys(QStringLiteral("Aldera"))->Region;
        all.Constellation = u.sys(QStringLiteral("Aldera"))->Constellation;
        all.LevelOp = TOperator::Equal;
        all.Level = 4;
        all.SecurityOp = TOperator::Greater;
        all.Security = QStringLiteral("0.5");
        all.QualityOp = TOperator::Less;
        all.Quality = 30;
        all.StandingOp = TOperator::Greater;
        all.Standing = QStringLiteral("6.5");
        all.Implant = u.g().ImplantTypeByID(22101);
        // The C locale is passed so that "0.5" and "6.5" parse with a decimal point whatever the
        // test machine's locale is.
        QVERIFY(BuildAgentStatement(all, s, &error, QLocale::c()));
        // With both implant and faction set, CIMP comes before FCC, at indexes 6 and 7, right
        // after the six base lines.
        QCOMPARE(s.Lines.mid(6, 2),
            (QStringList { QStringLiteral("    ,corporationImplants CIMP"),
                QStringLiteral("    ,factionCorporations  FCC") }));
        // Index 12 is 6 base lines, plus 2 extra tables, plus 4 join lines. The implant join comes
        // before the faction join, as with the tables.
        QCOMPARE(s.Lines.mid(12, 2),
            (QStringList { QStringLiteral("AND CORP.corporationID = CIMP.corporationID"),
                QStringLiteral("AND FCC.corporationID = CORP.corporationID") }));
        // The implant condition also ties AG.level to CIMP.AgentLevel. That part uses the agent's
        // own level, so it adds no bound value.
        QCOMPARE(s.Lines.last(),
            QStringLiteral(
                "AND (AG.AgentName like ? \nAND\nFCC.factionID = ? \nAND\nCORP.corporationID = ? \nAND\n"
                "DIV.DivisionID = ? \nAND\nSOL.regionID = ? \nAND\nSOL.constellationID = ? \nAND\n"
                "AG.Level = ? \nAND\n10*SOL.security > ? \nAND\nAG.Quality < ? \nAND\n"
                "(((AG.Level-1)*200)+(AG.Quality*5) > ?) \nAND\n"
                "CIMP.implantID = ? AND AG.level = CIMP.AgentLevel)"));
        // The name is wrapped in % for LIKE. Security 0.5 is bound as 5 because it is compared
        // with 10*SOL.security. Standing 6.5 is bound as qint64 650 because it is compared with
        // ((Level-1)*200)+(Quality*5).
        QCOMPARE(s.Values,
            (QVariantList { QStringLiteral("%a%"), 500001, 1000001, 1, all.Region->ID, all.Constellation->ID,
                4, 5, 30, qint64(650), 22101 }));
        // Mara Solen has level 4 and quality 20, so her standing is 3*200+20*5=700, which is over
        // 650. Her quality of 20 is also under 30.
        QCOMPARE(Names(RunAgentStatement(u.g(), s)), QStringList { QStringLiteral("Mara Solen") });

        // Default criteria select nothing, so building fails and the reason is written to error.
        QVERIFY(!BuildAgentStatement(TAgentCriteria(), s, &error));
        QCOMPARE(error, QStringLiteral("no search criteria selected"));
    }

    // Each row has a locale, the typed text, what RewriteStanding turns it into, and the bound
    // value. The bound is the standing times 100 as an integer. The last column is the expected
    // error, and it is empty when the statement is built.
    void requiredStanding_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("rewritten");
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<QString>("refusal"); // empty: built
        const auto row = [](const char* name, const char* locale, const char* typed, const char* rewritten,
                             qint64 bound, const QString& refusal = {}) {
            QTest::newRow(name) << locale << typed << rewritten << bound << refusal;
        };
        // In en_US the comma is the group separator, so it is rewritten to the decimal point, and
        // 1.5 is bound as 150.
        row("comma as thousands separator", "en_US", "1,5", "1.5", 150);
        row("point", "en_US", "2.25", "2.25", 225);
        // 0.125*100 is 12.5, which rounds to the even 12. The next row's 37.5 rounds to the even
        // 38.
        row("half to even, down", "en_US", "0.125", "0.125", 12);
        row("half to even, up", "en_US", "0.375", "0.375", 38);
        row("negative", "en_US", "-1.5", "-1.5", -150);
        // The same swap the other way: in de_DE the point is the group separator and becomes the
        // decimal comma. The result is still 150.
        row("point as thousands separator", "de_DE", "1.5", "1,5", 150);
        // Both limits, 10 and -10, are accepted and bound as 1000 and -1000.
        row("highest", "en_US", "10", "10", 1000);
        row("lowest", "en_US", "-10", "-10", -1000);
        // Text that is not a number, including the empty string, nan and inf, is refused. The
        // message is "invalid numerical value: " followed by the typed text.
        row("not a number", "en_US", "abc", "abc", 0, "invalid numerical value: abc");
        row("empty", "en_US", "", "", 0, "invalid numerical value: ");
        row("not a number at all", "en_US", "nan", "nan", 0, "invalid numerical value: nan");
        row("infinite", "en_US", "inf", "inf", 0, "invalid numerical value: inf");
        // Scaled, these would wrap and every agent would match.
        row("beyond the scale", "en_US", "1e17", "1e17", 0, "standing must be from -10 to 10, not 1e17");
        // Just past -10 is refused with the range message, which quotes the typed text.
        row("below the scale", "en_US", "-10.01", "-10.01", 0, "standing must be from -10 to 10, not -10.01");
    }
    // The error must match the expected refusal exactly, so a built statement leaves the error
    // empty. The bound value is compared only when the statement was built.
    void requiredStanding()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, rewritten);
        QFETCH(qint64, bound);
        QFETCH(QString, refusal);
        const QLocale l(locale);
        QCOMPARE(RewriteStanding(typed, l), rewritten);
        TAgentCriteria c;
        c.StandingOp = TOperator::Equal;
        c.Standing = typed;
        TSqlStatement s;
        QString error;
        // A standing condition alone is enough for a statement to be built.
        const bool built = BuildAgentStatement(c, s, &error, l);
        QCOMPARE(error, refusal);
        QCOMPARE(built, refusal.isEmpty());
        if (built)
            QCOMPARE(s.Values, QVariantList { bound });
    }

    // Securities out of range and names the database would refuse are said plainly.
    void refusedCriteria_data()
    {
        // The same criteria go to both the agent search and the station search. Both must refuse
        // them with identical text.
        QTest::addColumn<QString>("security");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        // Security must lie from -1.0 to 1.0. Values just past the limit, values far past it, nan
        // and -inf all give the same quoted message.
        QTest::newRow("security far above") << "1e300" << "" << "security must be a number from -1.0 to 1.0, not \"1e300\"";
        QTest::newRow("security not a number") << "nan" << "" << "security must be a number from -1.0 to 1.0, not \"nan\"";
        QTest::newRow("security infinite") << "-inf" << "" << "security must be a number from -1.0 to 1.0, not \"-inf\"";
        QTest::newRow("security just above") << "1.01" << "" << "security must be a number from -1.0 to 1.0, not \"1.01\"";
        // A name of 1000 characters is still accepted, so the refusal for this row is empty.
        QTest::newRow("name at the limit") << "" << QString(1000, QLatin1Char('a')) << "";
        // 50001 characters is refused. The message gives the length and the limit of 1000.
        QTest::newRow("name too long") << "" << QString(50001, QLatin1Char('a'))
                                       << "the name to search for is too long (50001 characters, at most 1000)";
    }
    void refusedCriteria()
    {
        QFETCH(QString, security);
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        SearchUniverse u;
        u.load();
        TAgentCriteria agents;
        TStationCriteria stations;
        agents.Name = stations.Name = name;
        // Security is set only when the row gives one, so the name rows test the name length
        // alone.
        if (!security.isEmpty()) {
            agents.SecurityOp = stations.SecurityOp = TOperator::Greater;
            agents.Security = stations.Security = security;
        }
        QString agentError, stationError;
        const auto agentRows = FindAgents(u.g(), agents, &agentError);
        const auto stationRows = FindStations(u.g(), stations, &stationError);
        QCOMPARE(agentError, refusal);
        QCOMPARE(stationError, refusal);
        // Rows are checked only for refusals, which must return nothing. For the accepted names no
        // particular result is required.
        if (!refusal.isEmpty()) {
            QVERIFY(agentRows.empty());
            QVERIFY(stationRows.empty());
        }
    }

    // The shown standing is ((Level-1)*200+Quality*5)/100 with two decimals. Level 1, quality 0
    // gives 0.00. Level 4, quality 20 gives 7.00. Level 3, quality -12 gives (400-60)/100 = 3.40.
    void standingShown()
    {
        TAgent agent;
        agent.Level = 1;
        agent.Quality = 0;
        QCOMPARE(RequiredStandingText(agent), QStringLiteral("0.00"));
        agent.Level = 4;
        agent.Quality = 20;
        QCOMPARE(RequiredStandingText(agent), QStringLiteral("7.00"));
        agent.Level = 3;
        agent.Quality = -12;
        QCOMPARE(RequiredStandingText(agent), QStringLiteral("3.40"));
    }

    // Names are bound: a quote is a character, an SQL fragment is text, % and _ still match.
    void hostileNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // Searching for a lone double quote finds the agent whose name contains one.
        QTest::newRow("double quote") << "\"" << QStringList { QStringLiteral("Ny\"la") };
        QTest::newRow("quote and text") << "y\"l" << QStringList { QStringLiteral("Ny\"la") };
        QTest::newRow("apostrophe") << "'s" << QStringList { QStringLiteral("O'Brien's") };
        // The fragment is bound as LIKE text, so it matches only names that contain it, and no
        // agent has such a name.
        QTest::newRow("statement fragment") << "\" or 1=1 --" << QStringList {};
        QTest::newRow("closing bracket") << "%') OR ('1'='1" << QStringList {};
        // In LIKE, _ matches exactly one character, here the quote in Ny"la.
        QTest::newRow("underscore matches one character")
            << "Ny_la" << QStringList { QStringLiteral("Ny\"la") };
        // The % in the middle matches the " So" part of Mara Solen.
        QTest::newRow("percent matches any text")
            << "Mara%len" << QStringList { QStringLiteral("Mara Solen") };
    }
    void hostileNames()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        SearchUniverse u;
        // Two agents are renamed in map.db before u.load(), so the reloaded galaxy carries names
        // with a quote and an apostrophe.
        RunQuery(u.map->Db(), QStringLiteral("update agents set agentName = ? where agentID = ?"),
            { QStringLiteral("Ny\"la"), 3008008 });
        RunQuery(u.map->Db(), QStringLiteral("update agents set agentName = ? where agentID = ?"),
            { QStringLiteral("O'Brien's"), 3008007 });
        u.load();
        TAgentCriteria c;
        c.Name = typed;
        QString error;
        QCOMPARE(Names(FindAgents(u.g(), c, &error)), found);
        // None of these inputs is refused, so the error stays empty.
        QVERIFY(error.isEmpty());
    }

    void myAgents()
    {
        SearchUniverse u;
        // No agent in the fixture starts marked as the user's own.
        QVERIFY(MyAgents(u.g()).empty());
        TAgent* nyla = u.g().AgentByID(3008008);
        TAgent* mara = u.g().AgentByID(3008001);
        nyla->MyAgent = true;
        nyla->Note = QStringLiteral("ask for the courier run");
        mara->MyAgent = true;
        // Mara Solen comes first even though Nyla was marked first.
        QCOMPARE(
            Names(MyAgents(u.g())), (QStringList { QStringLiteral("Mara Solen"), QStringLiteral("Nyla") }));
        // The columns are name, corporation, division, level, quality, system, security, shown
        // standing and note. Level 1 with quality 10 gives (0*200+10*5)/100 = 0.50.
        QCOMPARE(MyAgentRowTexts(*nyla),
            (QStringList { QStringLiteral("Nyla"), QStringLiteral("Karn Mining Guild"), nyla->DivisionName(),
                QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("Mirth"), QStringLiteral("0.1"),
                QStringLiteral("0.50"), QStringLiteral("ask for the courier run") }));
        QCOMPARE(FoundText(2), QStringLiteral("找到 2 个代理人"));
    }

    void sorting_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QStringList>("order");
        // The level column uses c=2, a=3, ""=5 and b=1. Descending is the exact reverse of
        // ascending.
        QTest::newRow("level up") << "等级" << true << QStringList { "b", "c", "a", "" };
        QTest::newRow("level down") << "等级" << false << QStringList { "", "a", "c", "b" };
        // An empty name sorts after every other name when ascending and first when descending.
        QTest::newRow("name up, empty last") << "名称" << true << QStringList { "a", "b", "c", "" };
        QTest::newRow("name down") << "名称" << false << QStringList { "", "c", "b", "a" };
        // Jumps of 0, 4 and 7 come before NoJumps, which sorts last.
        QTest::newRow("jumps up, none last") << "跳越数" << true << QStringList { "c", "a", "b", "" };
        // Every note is empty, so each pair compares equal and the stable sort keeps the input
        // order c, a, "", b.
        QTest::newRow("note keeps the order") << "备注" << false << QStringList { "c", "a", "", "b" };
    }
    void sorting()
    {
        QFETCH(QString, column);
        QFETCH(bool, ascending);
        QFETCH(QStringList, order);
        // name, level, jumps
        const std::tuple<const char*, int, int> rows[]
            = { { "c", 2, 0 }, { "a", 3, 4 }, { "", 5, searchdistances::NoJumps }, { "b", 1, 7 } };
        // The vector is sized before pointers are taken, so the pointers stay valid while list is
        // filled.
        std::vector<TAgent> agents(4);
        std::vector<TAgent*> list;
        for (std::size_t i = 0; i < 4; ++i) {
            agents[i].Name = QString::fromLatin1(std::get<0>(rows[i]));
            agents[i].Level = std::get<1>(rows[i]);
            // JumpScratch holds the jump count that the jumps column compares.
            agents[i].JumpScratch = std::get<2>(rows[i]);
            list.push_back(&agents[i]);
        }
        // stable_sort needs a strict less-than, which is why the comparator uses
        // CompareAgents(...) < 0.
        std::stable_sort(list.begin(), list.end(),
            [&](const TAgent* a, const TAgent* b) { return CompareAgents(*a, *b, column, ascending) < 0; });
        QCOMPARE(Names(list), order);
    }
};

QTEST_GUILESS_MAIN(TestAgentSearch)
#include "tst_agentsearch.moc"
