// The region central window: the ranked rows from the tables, re-ranking with markets only, the jump
// list and its chart, sorting, the pop-up menus' commands through the session, and the generator
// offered to the user (confirmation, the file in the application folder, using it at once, cancel).
#include "analysis/forms/regionCentral.h"
#include "analysis/uProcessRegionCentral.h"
#include "analysisfixture.h"
#include "app/forms/mydialog.h"
#include "app/uSession.h"
#include "listrows.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <optional>

namespace {

// Line: L1-L2-L3-L4 and L5 without gates, every system with a market but L4. Solo: one system.
// Dry: D1-D2 without markets. The tables are those the generator computes.
struct Regions : TBuiltGalaxy {
    TSystem *l2, *l4, *s1;
    Regions()
    {
        TRegion* line = Region("Line");
        TSystem* l1 = System(line, "L1");
        l2 = System(line, "L2");
        TSystem* l3 = System(line, "L3");
        l4 = System(line, "L4");
        TSystem* l5 = System(line, "L5");
        for (TSystem* s : { l1, l2, l3, l5 })
            Station(s, s->Name + " market", marketOperation);
        Station(l4, "L4 plain", plainOperation);
        Gate(l1, l2);
        Gate(l2, l3);
        Gate(l3, l4);
        s1 = System(Region("Solo"), "S1");
        Station(s1, "S1 market", marketOperation);
        TRegion* dry = Region("Dry");
        TSystem* d1 = System(dry, "D1");
        TSystem* d2 = System(dry, "D2");
        Gate(d1, d2);
        Open();
        ApplyRegionCentral(galaxy, GenerateRegionCentral(galaxy).Data);
    }
};

QList<qreal> Bars(const QChart* chart)
{
    QList<qreal> bars;
    for (QAbstractSeries* series : chart->series())
        for (const QBarSet* set : static_cast<QBarSeries*>(series)->barSets())
            for (int i = 0; i < set->count(); ++i)
                bars << set->at(i);
    return bars;
}

QTreeWidgetItem* RowOf(QTreeWidget* list, const QString& text)
{
    const QList<QTreeWidgetItem*> items = list->findItems(text, Qt::MatchExactly, 0);
    return items.isEmpty() ? nullptr : items.first();
}

// The window over a session holding the galaxy, with its dialogs answered by the test.
struct Window {
    Regions g;
    TSession session;
    QTemporaryDir folder;
    std::unique_ptr<TRegionCentralForm> form;
    QStringList messages;
    QStringList questions;
    QList<int> answers; // given in order; No when none are left
    std::optional<TCentralResult> generated;

    Window()
    {
        session.AttachGalaxy(&g.galaxy);
        form = std::make_unique<TRegionCentralForm>(session, folder.path());
        form->ShowMessage = [this](const QString& text) { messages << text; };
        form->Ask = [this](const QString& text, int) {
            questions << text;
            return answers.isEmpty() ? int(ModalResult::No) : answers.takeFirst();
        };
        form->OnGenerated = [this](const TCentralResult& result) { generated = result; };
    }
    ~Window()
    {
        form.reset();
        session.AttachGalaxy(nullptr);
    }
};

} // namespace

class TestRegionCentralForm : public QObject {
    Q_OBJECT

private slots:
    // Shown with markets only, Dry has no row; unticking ranks every system afresh. L2 and L3 tie,
    // the earlier is central; L5 cannot be reached and counts without a distance.
    void regionRows()
    {
        Window w;
        w.form->show();
        QCOMPARE(Rows(w.form->regionList), (QStringList { "Line|L2|0.7|4", "Solo|S1|0.0|1" }));
        w.form->cbMarketsOnly->click();
        QCOMPARE(
            Rows(w.form->regionList), (QStringList { "Line|L2|1.0|5", "Solo|S1|0.0|1", "Dry|D1|1.0|2" }));
        w.form->cbMarketsOnly->click();
        QCOMPARE(w.form->regionList->topLevelItemCount(), 2);
    }

    // Selecting a row lists the reachable systems with their jumps and draws one bar per distance;
    // the market filter changes the list only. The selected region is kept over a re-ranking.
    void jumpListAndChart()
    {
        Window w;
        w.form->show();
        QSignalSpy selected(&w.session, &TSession::SystemSelected);
        w.form->regionList->setCurrentItem(RowOf(w.form->regionList, "Line"));
        QCOMPARE(Rows(w.form->jumpList), (QStringList { "L1|1", "L3|1", "L4|2" }));
        QCOMPARE(Bars(w.form->chart), (QList<qreal> { 2, 1 }));
        QCOMPARE(w.form->lblCentral->text(), QString("星域中央星系跳跃统计 (L2)"));
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().first().value<TSystem*>(), w.g.l2);
        QCOMPARE(w.g.l2->CentralScratch, 0);
        QCOMPARE(w.g.l4->CentralScratch, 2);

        w.form->cbWithMarket->click();
        QCOMPARE(Rows(w.form->jumpList), (QStringList { "L1|1", "L3|1" }));
        QCOMPARE(Bars(w.form->chart), (QList<qreal> { 2 }));
        QCOMPARE(w.form->regionList->topLevelItemCount(), 2);

        w.form->cbMarketsOnly->click();
        QCOMPARE(w.form->regionList->currentItem()->text(0), QString("Line"));
        QCOMPARE(Rows(w.form->jumpList), (QStringList { "L1|1", "L3|1" }));

        // A region whose other systems cannot be reached: no rows, no bars.
        w.form->regionList->setCurrentItem(RowOf(w.form->regionList, "Solo"));
        QVERIFY(Rows(w.form->jumpList).isEmpty());
        QVERIFY(Bars(w.form->chart).isEmpty());
    }

    // A click sorts by the column, a second click on it reverses; numbers by value.
    void sorting()
    {
        Window w;
        w.form->cbMarketsOnly->setChecked(false);
        w.form->show();
        QHeaderView* header = w.form->regionList->header();
        auto column = [&w](int c) { return Column(w.form->regionList, c); };
        emit header->sectionClicked(0);
        QCOMPARE(column(0), (QStringList { "Dry", "Line", "Solo" }));
        emit header->sectionClicked(0);
        QCOMPARE(column(0), (QStringList { "Solo", "Line", "Dry" }));
        emit header->sectionClicked(3);
        QCOMPARE(column(3), (QStringList { "1", "2", "5" }));
        // The order survives a re-ranking.
        w.form->cbMarketsOnly->click();
        w.form->cbMarketsOnly->click();
        QCOMPARE(column(3), (QStringList { "1", "2", "5" }));
    }

    // The pop-up menus act on the selected row's system through the session.
    void popupCommands()
    {
        Window w;
        w.form->show();
        w.form->regionList->setCurrentItem(RowOf(w.form->regionList, "Line"));
        QSignalSpy analyse(&w.session, &TSession::ClosestRegionsRequested);
        QSignalSpy selected(&w.session, &TSession::SystemSelected);
        w.form->analysethissysteminCIRS1->trigger();
        QCOMPARE(analyse.size(), 1);
        QCOMPARE(analyse.first().first().value<TSystem*>(), w.g.l2);
        w.form->AddSystemtoRoutePlanner1->trigger();
        w.form->jumpList->setCurrentItem(RowOf(w.form->jumpList, "L4"));
        w.form->AddSystemtoRoutePlanner2->trigger();
        QCOMPARE(w.session.Plan().Count(), 2);
        QCOMPARE(w.session.Plan().At(0).System, w.g.l2);
        QCOMPARE(w.session.Plan().At(1).System, w.g.l4);
        selected.clear();
        w.form->SelectSystemonMap2->trigger();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(w.session.SelectedSystem(), w.g.l4);
    }

    // Declining the confirmation starts nothing; accepting computes off the GUI thread, writes the
    // file into the application folder and, when the user wants it, into data/ and the systems.
    void generator_data()
    {
        QTest::addColumn<bool>("useNow");
        QTest::newRow("used at once") << true;
        QTest::newRow("left for later") << false;
    }

    void generator()
    {
        QFETCH(bool, useNow);
        Window w;
        w.form->show();
        w.form->btnStart->click();
        QCOMPARE(w.questions, QStringList { ConfirmGenerateText });
        QCOMPARE(w.form->btnStart->text(), QString("重新计算"));
        QVERIFY(!w.generated);

        for (const auto& e : w.g.galaxy.Systems)
            e.Object->Jumps1.clear();
        w.answers = { ModalResult::Yes, useNow ? ModalResult::Yes : ModalResult::No };
        w.form->btnStart->click();
        QCOMPARE(w.form->btnStart->text(), CancelCaption);
        QVERIFY(w.form->progress->isVisibleTo(w.form.get()));
        QTRY_VERIFY(w.generated.has_value());
        QVERIFY(!w.generated->Cancelled);
        QCOMPARE(w.form->btnStart->text(), RecalculateCaption);
        QVERIFY(!w.form->progress->isVisibleTo(w.form.get()));
        QVERIFY(w.messages.isEmpty());
        QCOMPARE(w.questions.size(), 3);

        TRCProcessor written(&w.g.galaxy);
        QCOMPARE(written.Load(RegionCentralOutputPath(w.folder.path())), 0);
        QCOMPARE(w.g.l2->Jumps1, (TRegionJumpArray { 0, 2, 1 }));
        QCOMPARE(QFile::exists(RegionCentralDataPath(w.folder.path())), useNow);
        w.form->cbMarketsOnly->setChecked(false);
        w.form->FillRegionList();
        QCOMPARE(Rows(w.form->regionList).first(), QString("Line|L2|1.0|5"));
    }

    // Cancelling says the results are ignored; a cancelled run writes nothing. Freeing the galaxy
    // during a run waits for it and drops its result.
    void cancel()
    {
        Window w;
        w.form->show();
        w.answers = { ModalResult::Yes };
        w.form->btnStart->click();
        w.form->btnStart->click();
        QCOMPARE(w.messages, QStringList { GenerateCancelledText });
        QTRY_VERIFY(w.generated.has_value());
        QCOMPARE(QFile::exists(RegionCentralOutputPath(w.folder.path())), !w.generated->Cancelled);
        QCOMPARE(w.form->btnStart->text(), RecalculateCaption);

        // Whatever a run finishes after its galaxy has gone is dropped.
        QFile::remove(RegionCentralOutputPath(w.folder.path()));
        w.generated.reset();
        w.answers = { ModalResult::Yes, ModalResult::Yes };
        w.form->btnStart->click();
        w.session.AttachGalaxy(nullptr);
        QCOMPARE(w.form->regionList->topLevelItemCount(), 0);
        QTRY_VERIFY(w.generated.has_value());
        QVERIFY(!QFile::exists(RegionCentralOutputPath(w.folder.path())));
        QCOMPARE(w.questions.last(), ConfirmGenerateText);
    }
};

QTEST_MAIN(TestRegionCentralForm)
#include "tst_regioncentralform.moc"
