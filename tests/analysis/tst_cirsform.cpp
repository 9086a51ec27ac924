// The closest inter-region window: its start list, the four messages, the market filter, sorting,
// the hand-over from the region central window, and the round trip loaded into the session's plan.
#include "analysis/forms/cirs.h"
#include "analysisfixture.h"
#include "app/uSession.h"
#include "listrows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

// Home: S and H2; Near (N1, a station without a market), Far (F1 two jumps out), Mid (M1 beside H2).
struct Around : TBuiltGalaxy {
    TSystem *s, *f1, *m1;
    Around()
    {
        TRegion* home = Region("Home");
        s = System(home, "S", 0.9);
        TSystem* h2 = System(home, "H2");
        Station(h2, "H2 market", marketOperation);
        TSystem* n1 = System(Region("Near"), "N1", -0.2);
        Station(n1, "N1 plain", plainOperation);
        TRegion* far = Region("Far");
        TSystem* f0 = System(far, "F0");
        f1 = System(far, "F1", 0.4);
        Station(f1, "F1 market", marketOperation);
        m1 = System(Region("Mid"), "M1", 0.5);
        Station(m1, "m1 market", marketOperation);
        Gate(s, h2);
        Gate(s, n1);
        Gate(s, f0);
        Gate(f0, f1);
        Gate(h2, m1);
        Open();
    }

    void Character(const QString& name, TSystem* system)
    {
        auto character = std::make_unique<TCharacterLocation>();
        character->Name = name;
        character->System = system;
        galaxy.Characters.Add(name + "=" + (system ? system->Name : QString()), std::move(character));
    }
};

struct Window {
    Around g;
    TSession session;
    std::unique_ptr<TCIRSform> form;
    QStringList messages;

    Window()
    {
        g.Character("Alice", g.f1);
        g.Character("Bob", nullptr);
        session.AttachGalaxy(&g.galaxy);
        form = std::make_unique<TCIRSform>(session);
        form->ShowMessage = [this](const QString& text) { messages << text; };
        form->show();
    }
    ~Window()
    {
        form.reset();
        session.AttachGalaxy(nullptr);
    }
    void Search(int entry)
    {
        form->cbCharacter->setCurrentIndex(entry);
        form->BitBtn1->click();
    }
};

} // namespace

class TestCIRSform : public QObject {
    Q_OBJECT

private slots:
    // Shown: the selected-system entry and the characters, none chosen.
    void startList()
    {
        Window w;
        QCOMPARE(w.form->windowTitle(), QString("星域中最近的星系"));
        QCOMPARE(w.form->cbCharacter->count(), 3);
        QCOMPARE(w.form->cbCharacter->itemText(0), QString("已选择的星系"));
        QCOMPARE(w.form->cbCharacter->itemText(1), QString("Alice"));
        QCOMPARE(w.form->cbCharacter->currentIndex(), -1);
        QVERIFY(w.form->cbMarket->isChecked());
    }

    // The search's three messages, then rows from the selected system, with and without the market
    // filter; jumps as path lengths (a neighbour shows 2).
    void search()
    {
        Window w;
        w.form->BitBtn1->click();
        w.Search(0);
        w.Search(2);
        QCOMPARE(w.messages,
            (QStringList { "no start system selected", "there is no current system selected",
                "character has no system!?" }));
        QVERIFY(Rows(w.form->stationList).isEmpty());

        w.session.SelectSystem(w.g.s);
        w.Search(0);
        QCOMPARE(
            Rows(w.form->stationList), (QStringList { "Far|F1|3|0.4|F1 market", "Mid|M1|3|0.5|m1 market" }));
        w.form->cbMarket->setChecked(false);
        w.Search(0);
        QCOMPARE(Rows(w.form->stationList),
            (QStringList { "Near|N1|2|-0.2|N1 plain", "Far|F1|3|0.4|F1 market", "Mid|M1|3|0.5|m1 market" }));
        QCOMPARE(w.g.f1->Stations.front()->JumpScratch, 3);

        // From a character's system: Home's station is then in another region.
        w.Search(1);
        QCOMPARE(Rows(w.form->stationList).first(), QString("Home|H2|4|0.9|H2 market"));
        QCOMPARE(w.messages.size(), 3);
    }

    void sorting()
    {
        Window w;
        w.form->cbMarket->setChecked(false);
        w.form->AnalyseFrom(w.g.s);
        QHeaderView* header = w.form->stationList->header();
        auto column = [&w](int c) { return Column(w.form->stationList, c).join(','); };
        emit header->sectionClicked(3);
        QCOMPARE(column(3), QString("-0.2,0.4,0.5"));
        emit header->sectionClicked(3);
        QCOMPARE(column(3), QString("0.5,0.4,-0.2"));
        emit header->sectionClicked(4);
        QCOMPARE(column(4), QString("F1 market,m1 market,N1 plain"));
    }

    // The region central window's hand-over adds an entry for the system, chooses it and analyses.
    void analyseFrom()
    {
        Window w;
        w.form->AnalyseFrom(w.g.s);
        QCOMPARE(w.form->cbCharacter->count(), 4);
        QCOMPARE(w.form->cbCharacter->currentText(), QString("S"));
        QCOMPARE(w.form->stationList->topLevelItemCount(), 2);
        // Searching again from the entry gives the same rows; showing the window again drops it.
        w.form->BitBtn1->click();
        QCOMPARE(w.form->stationList->topLevelItemCount(), 2);
        QVERIFY(w.messages.isEmpty());
        w.form->hide();
        w.form->show();
        QCOMPARE(w.form->cbCharacter->count(), 3);
    }

    // Three rows give the start, their three systems under the station names, and the start again.
    void planTrip()
    {
        Window w;
        w.form->cbMarket->setChecked(false);
        w.form->AnalyseFrom(w.g.s);
        w.form->BitBtn3->click();
        QCOMPARE(w.messages, QStringList { "please select at least one station" });

        QSignalSpy stations(&w.session, &TSession::StationSelected);
        w.form->stationList->selectAll();
        QVERIFY(!stations.isEmpty());
        w.form->BitBtn3->click();
        QCOMPARE(w.messages.last(),
            QString("the raw route has been loaded into the planner; please use the route optimizer to "
                    "calculate the optimal route"));
        const std::vector<TPlanEntry>& plan = w.session.Plan().Entries();
        QCOMPARE(plan.size(), std::size_t(5));
        QStringList lines;
        for (const TPlanEntry& e : plan)
            lines << QStringLiteral("%1|%2|%3").arg(e.Text, e.System->Name).arg(e.Fixed);
        QCOMPARE(
            lines, (QStringList { "|S|1", "N1 plain|N1|0", "F1 market|F1|0", "m1 market|M1|0", "|S|1" }));
        // The planner does not calculate by itself.
        QVERIFY(w.session.RouteRows().empty());

        // A character without a system is no start for the trip either.
        w.form->cbCharacter->setCurrentIndex(2);
        w.form->stationList->selectAll();
        w.form->BitBtn3->click();
        QCOMPARE(w.messages.last(), QString("character has no system!?"));
        QCOMPARE(w.session.Plan().Count(), 5);
    }
};

QTEST_MAIN(TestCIRSform)
#include "tst_cirsform.moc"
