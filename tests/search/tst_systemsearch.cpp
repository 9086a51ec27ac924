// The system search's matching rules, its row and status texts, finding a system by a typed
// name, and what the system inspector lists of a system.
#include "search/uSystemProps.h"
#include "search/uSystemSearch.h"
#include "testsupport.h"

#include <QTest>

using namespace systemsearch;

namespace {

// Five systems in two regions, three groups and a few notes:
//   Aldera (A, B; "Meet at DOCK"), Brisk (A; "quiet"), Cavell (A, B, C), Old Harbor,
//   北斗一 in 天穹星域 / 北斗座 ("补给 ok").
struct World {
    // Systems added through t.Add land in the test galaxy's own constellation and region. The
    // property rows below read these as One and Alpha.
    testsupport::TTestGalaxy t;
    // The extra region and constellation that hold only 北斗一.
    TRegion* sky = nullptr;
    TConstellation* dipper = nullptr;

    World()
    {
        sky = new TRegion;
        sky->ID = 10000002;
        sky->Name = QStringLiteral("天穹星域");
        t.galaxy.Regions.Add(sky->Name, sky);
        dipper = new TConstellation;
        dipper->ID = 20000002;
        dipper->Name = QStringLiteral("北斗座");
        dipper->Region = sky;
        t.galaxy.Constellations.Add(dipper->Name, dipper);
        for (const char* name : { "A", "B", "C" }) {
            auto* group = new Tgroup;
            // IDs come from the count before each Add, so A, B and C get 0, 1 and 2 and are keyed
            // by that number as text.
            group->ID = t.galaxy.Groups.Count();
            group->Name = QLatin1String(name);
            t.galaxy.Groups.Add(QString::number(group->ID), group);
        }
        TSystem* aldera = t.Add(30000001, QStringLiteral("Aldera"), 0, 0, 1.0);
        TSystem* brisk = t.Add(30000002, QStringLiteral("Brisk"), 1, 0, 0.9);
        TSystem* cavell = t.Add(30000003, QStringLiteral("Cavell"), 2, 0, 0.85);
        t.Add(30000004, QStringLiteral("Old Harbor"), 3, 0, 0.55);
        // The security of -0.04 is what rowsAndStatus shows as "0.0".
        TSystem* star = t.galaxy.AddSystem(
            30000005, QStringLiteral("北斗一"), 4, 0, 0, sky->ID, dipper->ID, -0.04, -1, 1.0);
        aldera->Groups = { group("A"), group("B") };
        brisk->Groups = { group("A") };
        cavell->Groups = { group("A"), group("B"), group("C") };
        aldera->Note = QStringLiteral("Meet at DOCK");
        brisk->Note = QStringLiteral("quiet");
        star->Note = QStringLiteral("补给 ok");
    }
    // A linear search by exact name that returns nullptr when no group has that name.
    Tgroup* group(const QString& name) const
    {
        for (const auto& e : t.galaxy.Groups)
            if (e.Object->Name == name)
                return e.Object;
        return nullptr;
    }
    // System names in the order SearchSystems returns them.
    QStringList search(const TSystemCriteria& criteria) const
    {
        QStringList names;
        for (const TSystem* system : SearchSystems(t.galaxy, criteria))
            names << system->Name;
        return names;
    }
};

} // namespace

class TestSystemSearch : public QObject {
    Q_OBJECT

private slots:
    void matching_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("texts"); // system, constellation, region, note
        // matching copies this one flag into both AnyGroup and AllNotes, and each page reads only
        // its own field.
        QTest::addColumn<bool>("any"); // rbAnyGroup / rbAllNotes
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<bool>("all"); // "且"
        QTest::addColumn<QStringList>("expected");
        // Fills the system, constellation and region boxes and leaves the note box empty.
        const auto names = [](const QString& s, const QString& c, const QString& r) {
            return QStringList { s, c, r, {} };
        };
        const auto note = [](const QString& n) { return QStringList { {}, {}, {}, n }; };
        const QStringList none;
        const int sys = int(TSearchPage::System), grp = int(TSearchPage::Group),
                  nts = int(TSearchPage::Notes);
        // Boxes with one character are ignored, even a Chinese one. "oN" matches constellation One
        // for the four t.Add systems but not 北斗座. "ph" matches Alpha, while the one-character "x"
        // beside it is skipped.
        QTest::newRow("one character lists nothing")
            << sys << names("a", "", "") << true << none << false << none;
        QTest::newRow("two characters, any case")
            << sys << names("AL", "", "") << true << none << false << QStringList { "Aldera" };
        QTest::newRow("name inside the name")
            << sys << names("ar", "", "") << true << none << false << QStringList { "Old Harbor" };
        QTest::newRow("constellation; the empty system box matches nothing")
            << sys << names("", "oN", "") << true << none << false
            << QStringList { "Aldera", "Brisk", "Cavell", "Old Harbor" };
        QTest::newRow("region in Chinese")
            << sys << names("", "", "天穹") << true << none << false << QStringList { "北斗一" };
        QTest::newRow("one Chinese character lists nothing")
            << sys << names("", "", "天") << true << none << false << none;
        QTest::newRow("one character beside two")
            << sys << names("x", "", "ph") << true << none << false
            << QStringList { "Aldera", "Brisk", "Cavell", "Old Harbor" };
        // AnyGroup lists every system with at least one group: Aldera, Brisk and Cavell, but not
        // Old Harbor or 北斗一.
        QTest::newRow("any group") << grp << QStringList() << true << none << false
                                   << QStringList { "Aldera", "Brisk", "Cavell" };
        // Combine Any with B and C: Aldera has B and Cavell has both, while Brisk has only A.
        QTest::newRow("或: B or C") << grp << QStringList() << false << QStringList { "B", "C" } << false
                                    << QStringList { "Aldera", "Cavell" };
        // Combine All needs every ticked group. A and B fit Aldera and Cavell; adding C leaves
        // only Cavell.
        QTest::newRow("且: A and B") << grp << QStringList() << false << QStringList { "A", "B" } << true
                                     << QStringList { "Aldera", "Cavell" };
        QTest::newRow("且: A, B and C") << grp << QStringList() << false << QStringList { "A", "B", "C" }
                                        << true << QStringList { "Cavell" };
        // With AnyGroup off and no group ticked, nothing matches.
        QTest::newRow("no group ticked") << grp << QStringList() << false << none << false << none;
        // AllNotes lists every system with a non-empty note, whatever the note text box holds.
        QTest::newRow("all notes") << nts << note("") << true << none << false
                                   << QStringList { "Aldera", "Brisk", "北斗一" };
        QTest::newRow("capitals found in lower case")
            << nts << note("dock") << false << none << false << QStringList { "Aldera" };
        QTest::newRow("lower case found in capitals")
            << nts << note("QUIET") << false << none << false << QStringList { "Brisk" };
        QTest::newRow("note in Chinese")
            << nts << note("补给") << false << none << false << QStringList { "北斗一" };
        // With AllNotes off, an empty note text matches no system.
        QTest::newRow("empty note text") << nts << note("") << false << none << false << none;
    }
    void matching()
    {
        QFETCH(int, page);
        QFETCH(QStringList, texts);
        QFETCH(bool, any);
        QFETCH(QStringList, ticked);
        QFETCH(bool, all);
        World w;
        TSystemCriteria c;
        c.Page = TSearchPage(page);
        // Group rows pass an empty list. Resizing to four gives them empty texts for every box.
        texts.resize(4);
        c.SystemText = texts[0];
        c.ConstText = texts[1];
        c.RegionText = texts[2];
        c.NoteText = texts[3];
        c.AnyGroup = any;
        c.AllNotes = any;
        for (const QString& name : ticked)
            c.Ticked.push_back(w.group(name));
        c.Combine = all ? TGroupCombine::All : TGroupCombine::Any;
        QTEST(w.search(c), "expected");
    }

    void rowsAndStatus()
    {
        World w;
        const TSystem* star = w.t.galaxy.SystemByName(QStringLiteral("北斗一"));
        // Fields are name, security, constellation, region and note. The security -0.04 rounds to
        // one decimal and shows without a minus sign.
        QCOMPARE(SystemRowTexts(*star),
            QStringList({ "北斗一", "0.0", "北斗座", "天穹星域", "补给 ok" })); // never "-0.0"
        // A count of 0 gives its own text; any other count is written into the message.
        QCOMPARE(SearchStatusText(0), QStringLiteral("没有找到"));
        QCOMPARE(SearchStatusText(3), QStringLiteral("找到 3 个结果"));
    }

    void findByTypedName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("message");
        QTest::newRow("exact") << "Brisk"
                               << "Brisk"
                               << "";
        QTest::newRow("ignoring case, blanks around") << "  old HARBOR "
                                                      << "Old Harbor"
                                                      << "";
        // Only Cavell contains "vel", so a single partial match is found as that system.
        QTest::newRow("the one name containing it") << "vel"
                                                    << "Cavell"
                                                    << "";
        // "e" appears in Aldera and Cavell only. No system is returned, and the message names
        // both.
        QTest::newRow("several names contain it") << "e"
                                                  << ""
                                                  << "\"e\" matches 2 systems: Aldera, Cavell";
        // With no match, the message lists all five systems in the order FindSystemText ranks
        // them, with Brisk first for "Brusk".
        QTest::newRow("nothing: the closest names")
            << "Brusk"
            << ""
            << "no system \"Brusk\"; closest: Brisk, 北斗一, Aldera, Cavell, "
               "Old Harbor";
        // The typed "%1%2" appears unchanged in the message.
        QTest::newRow("percent signs stay text") << "%1%2"
                                                 << ""
                                                 << "no system \"%1%2\"; closest: 北斗一, Brisk, "
                                                    "Aldera, Cavell, Old Harbor";
        // Text that is only blanks returns neither a system nor a message.
        QTest::newRow("empty") << "  "
                               << ""
                               << "";
    }
    void findByTypedName()
    {
        QFETCH(QString, text);
        World w;
        const TFindResult found = FindSystemText(w.t.galaxy, text);
        // With no system found, the expected name is the empty string.
        QTEST(found.System ? found.System->Name : QString(), "system");
        QTEST(found.Message, "message");
    }

    // The lower-case "brand" sorts between Aldera and Brisk, so case is ignored. 北斗一 comes after
    // every Latin name.
    void completionsSortedWithoutCase()
    {
        World w;
        w.t.Add(30000006, QStringLiteral("brand"), 5, 0, 0.5);
        QCOMPARE(SystemNames(w.t.galaxy),
            QStringList({ "Aldera", "brand", "Brisk", "Cavell", "Old Harbor", "北斗一" }));
    }

    // ---- the inspector's rows

    void propertyRows_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("faction");
        QTest::addColumn<QStringList>("rows"); // "name=value"
        // The four rows every system gets. The faction and exclusion rows are added only when they
        // apply.
        const QStringList base { "星系=Aldera", "星座=One", "星域=Alpha", "安全等级=1.0" };
        // Thresholds of 1, 10 and 2147483647 give no exclusion row, the avoided row and the
        // excluded row. A faction of -1 gives no faction row, 0 counts as a real faction, and the
        // unknown ID 7 reads "unknown".
        QTest::newRow("normal, no faction") << 1 << -1 << base;
        QTest::newRow("avoided") << 10 << -1 << base + QStringList { "排除=被避免星系" };
        QTest::newRow("blocked") << 2147483647 << -1 << base + QStringList { "排除=被排除星系" };
        QTest::newRow("faction, then the exclusion")
            << 2147483647 << 500001 << base + QStringList { "势力=Federation", "排除=被排除星系" };
        QTest::newRow("faction 0 counts") << 1 << 0 << base + QStringList { "势力=Zero" };
        QTest::newRow("unknown faction") << 1 << 7 << base + QStringList { "势力=unknown" };
    }
    void propertyRows()
    {
        QFETCH(int, threshold);
        QFETCH(int, faction);
        World w;
        // Factions 500001 and 0 are added, keyed by their ID as text.
        for (const auto& [id, name] : { std::pair { 500001, "Federation" }, std::pair { 0, "Zero" } }) {
            auto* f = new TFaction;
            f->ID = id;
            f->Name = QLatin1String(name);
            w.t.galaxy.Factions.Add(QString::number(id), f);
        }
        TSystem* aldera = w.t.galaxy.SystemByName(QStringLiteral("Aldera"));
        aldera->BlockThreshold = threshold;
        aldera->FactionID = faction;
        QStringList rows;
        // Each row becomes "name=value" so the whole list compares in one step.
        for (const systemprops::TPropRow& row : systemprops::SystemPropertyRows(w.t.galaxy, *aldera))
            rows << row.Name + QLatin1Char('=') + row.Value;
        QTEST(rows, "rows");
    }

    void listRows()
    {
        World w;
        TSystem* aldera = w.t.galaxy.SystemByName(QStringLiteral("Aldera"));
        TSystem* star = w.t.galaxy.SystemByName(QStringLiteral("北斗一"));
        w.dipper->FactionName = QStringLiteral("Sky");
        // Aldera has no other gate, so Jumps[0] is the gate to 北斗一. Its row is name, security,
        // region, and the faction name set on the constellation.
        testsupport::TTestGalaxy::Gate(aldera, star);
        QCOMPARE(systemprops::JumpRowTexts(aldera->Jumps[0]),
            QStringList({ "北斗一", "0.0", "天穹星域", "Sky" }));
        TAgent agent; // nothing linked: every name reads "unknown"
        agent.Name = QStringLiteral("Ana");
        agent.Level = 4;
        agent.Quality = -20;
        QCOMPARE(systemprops::AgentRowTexts(agent),
            QStringList({ "Ana", "4", "-20", "unknown", "unknown", "unknown", "unknown" }));
        QCOMPARE(systemprops::AgentRowKeys(agent)[2], QVariant(-20)); // numbers sort by value
        // The caption is the text followed by the count in brackets.
        QCOMPARE(systemprops::CountCaption(QStringLiteral("跳跃"), 3), QStringLiteral("跳跃 (3)"));
    }
};

// Only models and plain functions are used, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestSystemSearch)
#include "tst_systemsearch.moc"
