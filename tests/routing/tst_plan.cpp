// The planner's rules without its window: plan operations, the plan as a route and back, the
// route list's security text, the exclusion list and the saved routes' rows.
#include "planfixture.h"
#include "routing/uPlan.h"
#include "routing/uRoute.h"

#include <QTest>

namespace {

// Free-standing systems A, B, ... for the plan operations.
struct Systems {
    // Owning pointers keep each TSystem at a fixed address while the vector grows, so the raw
    // pointers handed to a plan stay valid as long as this object lives.
    std::vector<std::unique_ptr<TSystem>> list;
    explicit Systems(int count)
    {
        for (int i = 0; i < count; ++i) {
            list.push_back(std::make_unique<TSystem>(nullptr));
            // Names are single letters from 'A' upward: i = 2 gives "C". Past 26 systems the names
            // leave the alphabet.
            list.back()->Name = QString(QChar(u'A' + i));
            // IDs run consecutively from FirstSystemID, one per system.
            list.back()->ID = FirstSystemID + i;
        }
    }
    // The index is not checked: i must lie in [0, count).
    TSystem* operator[](int i) const { return list[std::size_t(i)].get(); }
};

// "A B* C": names, a star for a checked entry.
QString Describe(const TPlan& plan)
{
    QStringList parts;
    // Entries are read in plan order, so the string shows each entry's position as well as its
    // checked flag.
    for (const TPlanEntry& e : plan.Entries())
        parts << e.System->Name + (e.Fixed ? QStringLiteral("*") : QString());
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestPlan : public QObject {
    Q_OBJECT

private slots:
    void setStartAddWaypointSetEnd();
    void addWaypointToShortPlansAppends();
    void removeAndFixed();
    void move_data();
    void move();
    void routeTypes_data();
    void routeTypes();
    void buildPlanRoute();
    void planEntriesOfRoute();
    void securityText_data();
    void securityText();
    void exclusionTypes_data();
    void exclusionTypes();
    void exclusionListReadsThresholdsAndReasons();
    void savingAnExclusionInsertsThenUpdates();
    void deletingAnExclusion();
    void savedRouteRows();
};

// Setup gives six free-standing systems named A to F.
void TestPlan::setStartAddWaypointSetEnd()
{
    Systems s(6);
    // An empty plan takes waypoints at its end, so A and then B give "A B"; SetStart then puts C
    // in front, checked.
    TPlan plan;
    plan.AddWaypoint(s[0]);
    plan.AddWaypoint(s[1]);
    QCOMPARE(Describe(plan), QStringLiteral("A B"));
    plan.SetStart(s[2]);
    QCOMPARE(Describe(plan), QStringLiteral("C* A B"));
    // With three entries the waypoint goes in before the last one, so D lands between A and B.
    plan.AddWaypoint(s[3]);
    QCOMPARE(Describe(plan), QStringLiteral("C* A D B"));
    // A second destination: the old one keeps its mark but is a waypoint by position.
    plan.SetEnd(s[4]);
    // Each SetEnd appends a checked entry, so E and then F both follow B.
    plan.SetEnd(s[5]);
    QCOMPARE(Describe(plan), QStringLiteral("C* A D B E* F*"));
    // Systems() gives the pointers in the same order as the entries.
    QCOMPARE(plan.Systems(), (std::vector<TSystem*> { s[2], s[0], s[3], s[1], s[4], s[5] }));
}

void TestPlan::addWaypointToShortPlansAppends()
{
    Systems s(3);
    TPlan plan;
    // A plan of one entry takes the next waypoint at its end. From two entries on, a waypoint goes
    // in before the last, so C lands between A and B.
    plan.SetStart(s[0]);
    plan.AddWaypoint(s[1]);
    QCOMPARE(Describe(plan), QStringLiteral("A* B"));
    plan.AddWaypoint(s[2]);
    QCOMPARE(Describe(plan), QStringLiteral("A* C B"));
}

void TestPlan::removeAndFixed()
{
    Systems s(3);
    TPlan plan;
    plan.SetStart(s[0]);
    plan.SetEnd(s[1]);
    // Indices outside [0, Count()) are refused with false and change nothing.
    QVERIFY(!plan.Remove(2));
    QVERIFY(!plan.Remove(-1));
    QVERIFY(plan.Remove(1));
    QCOMPARE(Describe(plan), QStringLiteral("A*"));
    // SetFixed returns true for an index in range. Past the end it returns false and leaves the
    // plan as it was.
    QVERIFY(plan.SetFixed(0, false));
    QVERIFY(!plan.SetFixed(1, true));
    QCOMPARE(Describe(plan), QStringLiteral("A"));
    // Clear leaves a plan of zero entries.
    plan.Clear();
    QCOMPARE(plan.Count(), 0);
}

void TestPlan::move_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("expected");
    // Move takes the entry out and inserts it at the target index: from 0 to 3 turns "A* B C* D"
    // into "B C* D A*".
    QTest::newRow("down onto the last") << 0 << 3 << "B C* D A*";
    QTest::newRow("up onto the first") << 3 << 0 << "D A* B C*";
    QTest::newRow("one down") << 1 << 2 << "A* C* B D";
    QTest::newRow("onto itself") << 2 << 2 << "A* B C* D";
    // Target 4 lies past the last index of four entries, so the move is refused and the plan keeps
    // its order.
    QTest::newRow("below the last") << 1 << 4 << "A* B C* D";
    QTest::newRow("nothing dragged") << -1 << 2 << "A* B C* D";
}

void TestPlan::move()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, expected);
    Systems s(4);
    TPlan plan;
    // Setup trace: SetEnd A gives "A*", and B is appended to the one-entry plan. SetEnd C appends
    // "C*", and D goes in before the last, giving "A* B D C*".
    plan.SetEnd(s[0]);
    plan.AddWaypoint(s[1]);
    plan.SetEnd(s[2]);
    plan.AddWaypoint(s[3]);
    // Moving an entry onto its own index must leave the order unchanged.
    plan.Move(plan.Count() - 1, plan.Count() - 1);
    QCOMPARE(Describe(plan), QStringLiteral("A* B D C*"));
    // Moving index 2 to 3 takes D out and puts it back at the end. Every row then starts from "A*
    // B C* D".
    plan.Move(2, 3);
    QCOMPARE(Describe(plan), QStringLiteral("A* B C* D"));
    const bool moved = plan.Move(from, to);
    // Success depends only on both indices being in range, so a move onto itself still returns
    // true.
    QCOMPARE(moved, from >= 0 && to < 4);
    QCOMPARE(Describe(plan), expected);
}

void TestPlan::routeTypes_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("types");
    // The type comes from position alone: the first entry is 0, the last is 1 and any entry
    // between is 2. A single entry counts as the first.
    QTest::newRow("one") << 1 << QList<int> { 0 };
    QTest::newRow("two") << 2 << QList<int> { 0, 1 };
    QTest::newRow("four") << 4 << QList<int> { 0, 2, 2, 1 };
}

void TestPlan::routeTypes()
{
    QFETCH(int, count);
    QFETCH(QList<int>, types);
    QList<int> actual;
    for (int i = 0; i < count; ++i)
        actual << PlanRouteType(i, count);
    QCOMPARE(actual, types);
}

void TestPlan::buildPlanRoute()
{
    Systems s(3);
    TPlan plan;
    // SetStart A and SetEnd C come first, then B goes in before the last, so the plan is A B C.
    // The two SetFixed calls make it "A B* C*".
    plan.SetStart(s[0]);
    plan.SetEnd(s[2]);
    plan.AddWaypoint(s[1]);
    plan.SetFixed(0, false);
    plan.SetFixed(1, true);
    const std::unique_ptr<TRoute> route = BuildPlanRoute(plan);
    // A route built from a plan carries ID -1, EntityID 0 and no name.
    QCOMPARE(route->ID, -1);
    QCOMPARE(route->EntityID, 0);
    QVERIFY(route->Name.isEmpty());
    QCOMPARE(route->Count(), 3);
    const struct {
        const char* text;
        int type;
        bool fixed;
    } expected[] = { { "A", 0, false }, { "B", 2, true }, { "C", 1, true } };
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(route->Systems[std::size_t(i)].Text, QString::fromLatin1(expected[i].text));
        QCOMPARE(route->Entry(i)->System, s[i]);
        QCOMPARE(int(route->Entry(i)->RouteType), expected[i].type);
        QCOMPARE(route->Entry(i)->Fixed, expected[i].fixed);
    }

    TPlan one;
    // S[1] is added as an end, but as the only entry it takes type 0 by position.
    one.SetEnd(s[1]);
    QCOMPARE(int(BuildPlanRoute(one)->Entry(0)->RouteType), 0);
    // An empty plan gives a route of zero entries rather than a null pointer.
    QCOMPARE(BuildPlanRoute(TPlan())->Count(), 0);
}

void TestPlan::planEntriesOfRoute()
{
    Systems s(3);
    TRoute route;
    route.Add(s[2], 0, true);
    route.Add(s[0], 2, false);
    // This entry is added by text with a TRouteSystem made from nullptr and carries no system. It
    // is dropped, so three entries come back from four, in route order with their checked flags.
    route.Add(QStringLiteral("gone"), std::make_shared<TRouteSystem>(nullptr, 2));
    route.Add(s[1], 1, true);
    const std::vector<TPlanEntry> expected { { s[2], true }, { s[0], false }, { s[1], true } };
    QCOMPARE(PlanEntriesOf(route), expected);
}

void TestPlan::securityText_data()
{
    QTest::addColumn<double>("security");
    QTest::addColumn<QString>("text");
    // SecurityText rounds to one decimal and writes that decimal even for whole numbers: 1.0 gives
    // "1.0".
    QTest::newRow("one") << 1.0 << "1.0";
    // Halves round away from zero as written in decimal: 0.45 gives "0.5" and -0.35 gives "-0.4",
    // though neither is exact in binary.
    QTest::newRow("band edge") << 0.45 << "0.5";
    QTest::newRow("below edge") << 0.44 << "0.4";
    // A negative value that rounds to zero shows as "0.0", with no minus sign.
    QTest::newRow("tiny negative") << -0.04 << "0.0";
    QTest::newRow("negative half") << -0.35 << "-0.4";
    QTest::newRow("positive half") << 0.95 << "1.0";
    QTest::newRow("half of the low band") << 0.05 << "0.1";
    // Rounding can carry into a new digit: 9.95 gives "10.0".
    QTest::newRow("carry into the units") << 9.95 << "10.0";
    QTest::newRow("just below half") << 0.2499999 << "0.2";
    // Values whose shortest text would take an exponent.
    QTest::newRow("tiny positive") << 1e-7 << "0.0";
    // Output stays in fixed notation at both extremes, with every integer digit written out.
    QTest::newRow("huge") << 1e21 << "1000000000000000000000.0";
}

void TestPlan::securityText()
{
    QFETCH(double, security);
    QFETCH(QString, text);
    QCOMPARE(SecurityText(security), text);
}

void TestPlan::exclusionTypes_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QString>("text");
    // Only BlockedThreshold reads as "block". AvoidedThreshold and any other value, such as 5,
    // read as "avoid".
    QTest::newRow("blocked") << BlockedThreshold << "block";
    QTest::newRow("avoided") << AvoidedThreshold << "avoid";
    QTest::newRow("other") << 5 << "avoid";
}

void TestPlan::exclusionTypes()
{
    QFETCH(int, threshold);
    QFETCH(QString, text);
    QCOMPARE(ExclusionTypeText(threshold), text);
    // Converting text to a type and then to a threshold must give back the threshold that the text
    // names.
    QCOMPARE(ThresholdOf(ExclusionTypeOf(text)),
        text == QLatin1String("block") ? BlockedThreshold : AvoidedThreshold);
    // Text other than the two known words maps to Block.
    QCOMPARE(ExclusionTypeOf(QStringLiteral("anything")), TExclusionType::Block);
}

void TestPlan::exclusionListReadsThresholdsAndReasons()
{
    TinyUniverse u;
    QVERIFY2(u.ok(), qPrintable(u.error));
    // The fixture reports a failed query as the text "error". The table must start empty for the
    // counts below to hold.
    QVERIFY(u.query("delete from systemBlocks") != QLatin1String("error"));
    // Rows in another order than the system list; one for a system the map lacks.
    u.query("insert into systemBlocks (systemID, tresHold, description) values (30000010, 2147483647, "
            "'pirates')");
    // 10 is the avoid threshold and 2147483647 the block threshold, as the rows written by
    // SaveExclusion in the next test show.
    u.query("insert into systemBlocks (systemID, tresHold, description) values (30000002, 10, 'slow')");
    u.query("insert into systemBlocks (systemID, tresHold, description) values (30000014, 10, 'gone')");
    // A row with threshold 1 describes a normal system and does not appear in the list.
    u.query("insert into systemBlocks (systemID, tresHold, description) values (30000003, 1, 'normal')");
    u.sys("Lumen")->BlockThreshold = BlockedThreshold; // stale: the read starts from 1 again

    // The result is not in insertion order: Brisk's row went in after Hestra's but comes first.
    // The row for an ID the map lacks is skipped.
    const std::vector<TExclusion> list = ReadExclusions(u.g());
    QCOMPARE(int(list.size()), 2);
    QCOMPARE(list[0].System, u.sys("Brisk"));
    QCOMPARE(list[0].Type, QStringLiteral("avoid"));
    QCOMPARE(list[0].Reason, QStringLiteral("slow"));
    QCOMPARE(list[1].System, u.sys("Hestra"));
    QCOMPARE(list[1].Type, QStringLiteral("block"));
    QCOMPARE(list[1].Reason, QStringLiteral("pirates"));
    QCOMPARE(u.sys("Lumen")->BlockThreshold, 1);
    // Hestra takes its threshold from its row during the read.
    QCOMPARE(u.sys("Hestra")->BlockThreshold, BlockedThreshold);

    // A listed system presets its own type and reason.
    const TExclusionPreset hestra = ExclusionPreset(list, u.sys("Hestra"));
    QCOMPARE(hestra.Type, TExclusionType::Block);
    QCOMPARE(hestra.Reason, QStringLiteral("pirates"));
    // A system not in the list presets to Avoid with an empty reason.
    const TExclusionPreset aldera = ExclusionPreset(list, u.sys("Aldera"));
    QCOMPARE(aldera.Type, TExclusionType::Avoid);
    QVERIFY(aldera.Reason.isEmpty());
}

void TestPlan::savingAnExclusionInsertsThenUpdates()
{
    TinyUniverse u;
    QVERIFY2(u.ok(), qPrintable(u.error));
    u.query("delete from systemBlocks");
    TSystem* kell = u.sys("Kell");
    // Double quotes in the reason are stored as single quotes.
    SaveExclusion(u.g(), *kell, AvoidedThreshold, QStringLiteral("the \"old\" gate"));
    QCOMPARE(u.query("select systemID, tresHold, description from systemBlocks"),
        QStringLiteral("30000013,10,the 'old' gate"));
    // A second save for the same system updates its row rather than adding a second one. An empty
    // reason is stored as empty text.
    SaveExclusion(u.g(), *kell, BlockedThreshold, QString());
    QCOMPARE(u.query("select systemID, tresHold, description from systemBlocks"),
        QStringLiteral("30000013,2147483647,"));
    // The model follows at the next read.
    QCOMPARE(kell->BlockThreshold, 1);
    ReadExclusions(u.g());
    QCOMPARE(kell->BlockThreshold, BlockedThreshold);
}

void TestPlan::deletingAnExclusion()
{
    TinyUniverse u;
    QVERIFY2(u.ok(), qPrintable(u.error));
    u.query("delete from systemBlocks");
    SaveExclusion(u.g(), *u.sys("Kell"), AvoidedThreshold, QStringLiteral("a"));
    SaveExclusion(u.g(), *u.sys("Ivel"), AvoidedThreshold, QStringLiteral("b"));
    // Only the named system's row is removed, which leaves Ivel's row, 30000011.
    DeleteExclusion(u.g(), *u.sys("Kell"));
    DeleteExclusion(u.g(), *u.sys("Aldera")); // no row: nothing happens
    QCOMPARE(u.query("select systemID from systemBlocks"), QStringLiteral("30000011"));
}

void TestPlan::savedRouteRows()
{
    Systems s(3);
    TRoute route;
    route.Name = QStringLiteral("trip");
    route.Add(s[0], 0);
    route.Add(s[1], 2);
    route.Add(s[2], 1);
    // The description is the route's name, and start and end are the texts of its first and last
    // entries.
    TSavedRouteRow row = SavedRouteRow(route);
    QCOMPARE(row.Description, QStringLiteral("trip"));
    QCOMPARE(row.Start, QStringLiteral("A"));
    QCOMPARE(row.End, QStringLiteral("C"));

    TRoute single;
    single.Add(s[1], 0);
    row = SavedRouteRow(single);
    QCOMPARE(row.Start, QStringLiteral("B"));
    // A single-entry route has a start but no end, and the end shows as "none".
    QCOMPARE(row.End, QStringLiteral("none"));
    // An empty route shows "none" as its start as well.
    QCOMPARE(SavedRouteRow(TRoute()).Start, QStringLiteral("none"));
}

QTEST_GUILESS_MAIN(TestPlan)
#include "tst_plan.moc"
