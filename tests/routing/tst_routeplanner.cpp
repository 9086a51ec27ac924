// The route planner window on the tiny universe: the plan operations and their recalculation,
// drag and drop, the exclusion list, saving and loading a plan, and the optimise button.
#include "app/uSession.h"
#include "planfixture.h"
#include "routing/forms/Exclude.h"
#include "routing/forms/loadRoute.h"
#include "routing/forms/routePlanner.h"
#include "routing/uPermute.h"
#include "routing/uRoute.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Collects the text of one column from each top-level item in display order; child items are not
// visited, and an empty tree gives an empty list.
QStringList Column(const QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

// Reads the galaxy's RouteList in stored order; the checks below show it holds the computed route
// destination first, the reverse of the route list on screen.
QStringList RouteListNames(const TGalaxy& galaxy)
{
    QStringList names;
    for (const auto& e : galaxy.RouteList)
        names << e.Object->Name;
    return names;
}

// A planner on the tiny universe; dialogs answered by the test, messages collected.
struct Planner {
    // Members are constructed in declaration order, so the universe exists before the session and
    // form that use it and is destroyed after them.
    TinyUniverse u;
    TSession session;
    TRouteForm form { session };
    // Texts the form would have shown in a message box, collected so tests can assert that a
    // message appeared or that none did.
    QStringList messages;
    // Only texts for status panel 1 are kept; other panels are ignored.
    QStringList status;
    // Every system reported through SystemSelected, in the order reported, duplicates included.
    QList<TSystem*> inspected;

    // Every dialog hook is replaced by one that returns false, as if the user cancelled, so a test
    // that wants an accepted dialog must install its own hook first. The exclusion list is filled
    // only after the galaxy is attached.
    Planner()
    {
        session.AttachGalaxy(u.galaxy.get());
        form.ShowMessage = [this](const QString& text) { messages << text; };
        form.ExecExclude = [](TExcludeForm&) { return false; };
        form.AskDescription = [](QString&) { return false; };
        form.ExecLoadRoute = [](TLoadRouteForm&) { return false; };
        QObject::connect(&session, &TSession::StatusText, [this](int panel, const QString& text) {
            if (panel == 1)
                status << text;
        });
        QObject::connect(
            &session, &TSession::SystemSelected, [this](TSystem* system) { inspected << system; });
        form.RefreshExcludeList();
    }
    // The destructor body runs before the members are destroyed, so the session lets go of the
    // galaxy while the universe that owns it still exists.
    ~Planner() { session.AttachGalaxy(nullptr); }
    // Looks the name up in the tiny universe after converting it from UTF-8.
    TSystem* sys(const char* name) const { return u.sys(QString::fromUtf8(name)); }

    // "A* B C*": the plan list's texts with a star for a check mark.
    QString plan() const
    {
        QStringList parts;
        for (int i = 0; i < form.planList->count(); ++i) {
            const QListWidgetItem* item = form.planList->item(i);
            // Only a full check counts; a partially checked item gets no star.
            parts << item->text() + (item->checkState() == Qt::Checked ? QStringLiteral("*") : QString());
        }
        return parts.join(QLatin1Char(' '));
    }
    // The first column of the on-screen route, start to finish.
    QStringList route() const { return Column(form.routelist, 0); }
    // Answers the exclude dialog with a type and a reason, recording what it was opened with.
    void answerExclude(TExclusionType type, const QString& reason, QStringList* opened = nullptr)
    {
        // Replaces whatever hook was set before. The opened list is captured as a pointer and must
        // outlive the dialog call. It records "system/type index/reason" as the dialog first shows
        // them, before the answer overwrites them.
        form.ExecExclude = [type, reason, opened](TExcludeForm& dialog) {
            if (opened)
                *opened << dialog.edSystem->text() + QLatin1Char('/')
                        + QString::number(dialog.edType->currentIndex()) + QLatin1Char('/')
                        + dialog.edDescription->text();
            // The enum's integer value is used directly as the combo index, so the enum order must
            // match the combo's items.
            dialog.edType->setCurrentIndex(int(type));
            dialog.edDescription->setText(reason);
            // Returning true stands for the dialog being accepted.
            return true;
        };
    }
    // Glint to Jorvik through Brisk and Cavell.
    void glintToJorvik()
    {
        // The start alone computes nothing; setting the end gives the plan two entries and
        // triggers the first calculation.
        form.SetStart(sys("Glint"));
        form.SetEnd(sys("Jorvik"));
    }
};

// The expected route from start to finish, including Aldera, which the plan never names.
const QStringList GlintJorvik { "Glint", "Aldera", "Brisk", "Cavell", "Jorvik" };

} // namespace

// Each slot builds its own Planner and so its own universe. The application clipboard is the only
// thing shared between slots.
class TestRoutePlanner : public QObject {
    Q_OBJECT

private slots:
    void componentsAndHints();
    void planOperationsFillAndRecalculate();
    void checkMarksChangeThePlanOnly();
    void deletingDownToOneEntryKeepsTheRoute();
    void dragAndDropMovesTheEntry();
    void dropBelowTheLastEntryDoesNothing();
    void exclusionBlocksAndUpdates();
    void cancelledExclusionStillRecalculates();
    void blockedDestinationIsUnreachable();
    void removingAnExclusion();
    void calculateNeedsTwoEntries();
    void deleteAllAndClearRoute();
    void saveAndLoadPlan();
    void emptyPlanIsNotSaved();
    void copyRoute();
    void dragDataHoldsNoPointers();
    void optimiseReordersAndDefersPlanCommands();
    void zoomFollowsRouteZoom();
    void selectionShowsAndCentres();
};

void TestRoutePlanner::componentsAndHints()
{
    Planner p;
    QVERIFY2(p.u.ok(), qPrintable(p.u.error));
    // Each button's tool tip is compared with its exact literal text.
    const QList<std::pair<QToolButton*, QString>> hints {
        { p.form.SpeedButton1, "删除所有航标" },
        { p.form.SpeedButton5, "保存航线" },
        { p.form.SpeedButton6, "载入航线" },
        { p.form.SpeedButton7, "优化航线" },
        { p.form.SpeedButton2, "计算和显示航线" },
        { p.form.SpeedButton3, "显示航线" },
        { p.form.SpeedButton4, "清除航线" },
    };
    for (const auto& [button, hint] : hints)
        QCOMPARE(button->toolTip(), hint);
    QCOMPARE(p.form.ExcludeForm->windowTitle(), QStringLiteral("排除星系"));
    QCOMPARE(p.form.LoadRouteForm->windowTitle(), QStringLiteral("载入航线"));
    // Index 0 is what a new exclusion opens with, and index 1 is what a stored block reopens with,
    // as exclusionBlocksAndUpdates shows.
    QCOMPARE(p.form.ExcludeForm->edType->itemText(0), QStringLiteral("避免"));
    QCOMPARE(p.form.ExcludeForm->edType->itemText(1), QStringLiteral("排除"));
}

void TestRoutePlanner::planOperationsFillAndRecalculate()
{
    Planner p;
    QVERIFY2(p.u.ok(), qPrintable(p.u.error));
    p.form.SetStart(p.sys("Glint"));
    // The start entry is checked, but one entry is not enough to compute a route.
    QCOMPARE(p.plan(), QStringLiteral("Glint*"));
    QVERIFY(p.route().isEmpty());

    p.form.SetEnd(p.sys("Jorvik"));
    QCOMPARE(p.plan(), QStringLiteral("Glint* Jorvik*"));
    QCOMPARE(p.route(), GlintJorvik);
    // Glint 0.95 and Cavell 0.85 round half away from zero, as everywhere else.
    QCOMPARE(Column(p.form.routelist, 1), (QStringList { "1.0", "1.0", "0.9", "0.9", "0.6" }));
    // The galaxy keeps the same route in reverse, destination first.
    QCOMPARE(RouteListNames(p.u.g()), (QStringList { "Jorvik", "Cavell", "Brisk", "Aldera", "Glint" }));

    // A waypoint goes in before the last entry and is unchecked. The recalculated route still ends
    // at the destination.
    p.form.AddWaypoint(p.sys("Esk"));
    QCOMPARE(p.plan(), QStringLiteral("Glint* Esk Jorvik*"));
    QVERIFY(p.route().contains("Esk"));
    QCOMPARE(p.route().last(), QStringLiteral("Jorvik"));

    // A second start does not replace the first. It goes in front, and the old start stays checked
    // in the second row.
    p.form.SetStart(p.sys("Fennick"));
    QCOMPARE(p.plan(), QStringLiteral("Fennick* Glint* Esk Jorvik*"));
    QCOMPARE(p.route().first(), QStringLiteral("Fennick"));

    // Likewise a new end is appended after the old one, which keeps its check mark.
    p.form.SetEnd(p.sys("Kell"));
    QCOMPARE(p.plan(), QStringLiteral("Fennick* Glint* Esk Jorvik* Kell*"));
    QCOMPARE(p.route().last(), QStringLiteral("Kell"));
    // The plan model holds one entry per list row.
    QCOMPARE(p.form.Plan().Count(), 5);
}

void TestRoutePlanner::checkMarksChangeThePlanOnly()
{
    Planner p;
    QVERIFY2(p.u.ok(), qPrintable(p.u.error));
    p.glintToJorvik();
    p.form.AddWaypoint(p.sys("Esk"));
    p.form.SpeedButton4Click(); // clear the route: a recalculation would fill it again
    // Changing a check mark writes the entry's Fixed flag straight into the plan. It does not
    // recalculate, so the cleared route stays empty.
    p.form.planList->item(1)->setCheckState(Qt::Checked);
    p.form.planList->item(0)->setCheckState(Qt::Unchecked);
    QCOMPARE(p.form.Plan().At(1).Fixed, true);
    QCOMPARE(p.form.Plan().At(0).Fixed, false);
    QVERIFY(p.route().isEmpty());
    // BuildPlanRoute returns a route the caller owns. Entry 2 is the last entry and gets RouteType
    // 1, the same value saveAndLoadPlan stores for its last entry.
    const std::unique_ptr<TRoute> route = p.form.BuildPlanRoute();
    QCOMPARE(route->Entry(1)->Fixed, true);
    QCOMPARE(int(route->Entry(2)->RouteType), 1);
}

void TestRoutePlanner::deletingDownToOneEntryKeepsTheRoute()
{
    Planner p;
    QVERIFY2(p.u.ok(), qPrintable(p.u.error));
    p.glintToJorvik();
    p.form.AddWaypoint(p.sys("Esk"));
    p.form.planList->setCurrentRow(1);
    // Removes the current row (Esk) and recalculates from the two entries left.
    p.form.Delete1Click();
    QCOMPARE(p.plan(), QStringLiteral("Glint* Jorvik*"));
    QCOMPARE(p.route(), GlintJorvik);

    // The Delete key on the list does the same; one entry left computes nothing.
    p.form.planList->setCurrentRow(1);
    // The list handles the Delete key itself.
    QTest::keyClick(p.form.planList, Qt::Key_Delete);
    QCOMPARE(p.plan(), QStringLiteral("Glint*"));
    // With only one entry left nothing is computed, so the previous route rows and all five
    // RouteList entries stay as they were.
    QCOMPARE(p.route(), GlintJorvik);
    QCOMPARE(RouteListNames(p.u.g()).size(), 5);

    // Without a selection nothing is removed.
    p.form.planList->clearSelection();
    p.form.Delete1Click();
    QCOMPARE(p.plan(), QStringLiteral("Glint*"));
}

void TestRoutePlanner::dragAndDropMovesTheEntry()
{
    Planner p;
    QVERIFY2(p.u.ok(), qPrintable(p.u.error));
    p.glintToJorvik();
    p.form.AddWaypoint(p.sys("Esk"));
    p.form.AddWaypoint(p.sys("Fennick"));
    QCOMPARE(p.plan(), QStringLiteral("Glint* Esk Fennick Jorvik*"));

    // Row 2 (Fennick) is recorded as the drag source.
    p.form.planListStartDrag(2);
    // A drag over a widget other than the plan list is refused.
    QVERIFY(!p.form.planListDragOver(p.form.routelist, 1));
    // Hovering over a row is accepted and makes that row current.
    QVERIFY(p.form.planListDragOver(p.form.planList, 1));
    QCOMPARE(p.form.planList->currentRow(), 1);
    // A position of -1, below the last item, is still accepted but clears the selection.
    QVERIFY(p.form.planListDragOver(p.form.planList, -1));
    QVERIFY(p.form.planList->selectedItems().isEmpty());
    // Dropping at row 1 puts Fennick in front of Esk, makes the moved row current, and
    // recalculates. The route now reaches Fennick by way of Aldera and Brisk.
    p.form.planListDragDrop(1);
    QCOMPARE(p.plan(), QStringLiteral("Glint* Fennick Esk Jorvik*"));
    QCOMPARE(p.form.planList->currentRow(), 1);
    QCOMPARE(p.route().mid(0, 4), (QStringList { "Glint", "Aldera", "Brisk", "Fennick" }));

    // The destination dragged to the top keeps its check mark and starts the route.
    p.form.planListStartDrag(3);
    // Row 3 (Jorvik) goes to the top with its check mark. The route follows the new order, from
    // Jorvik to Esk.
    p.form.planListDragDrop(0);
    QCOMPARE(p.plan(), QStringLiteral("Jorvik* Glint* Fennick Esk"));
    QCOMPARE(p.route().first(), QStringLiteral("Jorvik"));
    QCOMPARE(p.route().last(), QStringLiteral("Esk"));
}

void TestRoutePlanner::dropBelowTheLastEntryDoesNothing()
{
    Planner p;
    QVERIFY2(p.u.ok(), qPrintable(p.u.error));
    p.glintToJorvik();
    // The route is cleared first so that any recalculation would be visible.
    p.form.SpeedButton4Click();
    p.form.planListStartDrag(0);
    // A drop at -1 moves nothing and does not recalculate.
    p.form.planListDragDrop(-1);
    QCOMPARE(p.plan(), QStringLiteral("Glint* Jorvik*"));
    QVERIFY(p.route().isEmpty()); // not recalculated
    // A drop without a drag start moves nothing either.
    p.form.planListDragDrop(1);
    QCOMPARE(p.plan(), QStringLiteral("Glint* Jorvik*"));
}

void TestRoutePlanner::exclusionBlocksAndUpdates()
{
    Planner p;
    QVERIFY2(p.u.ok(), qPrintable(p.u.error));
    p.glintToJorvik();
    QStringList opened;
    // The reason contains double quotes. The database and the list both show single quotes, as the
    // following checks expect.
    p.answerExclude(TExclusionType::Block, QStringLiteral("a \"bad\" place"), &opened);
    p.form.EditExclusion(p.sys("Cavell"));
    // A new exclusion opens with the system's name, type index 0 and an empty reason.
    QCOMPARE(opened, QStringList { "Cavell/0/" });
    // A block is stored with the largest int as its threshold, matching BlockedThreshold on the
    // system.
    QCOMPARE(p.u.query("select systemID, tresHold, description from systemBlocks"),
        QStringLiteral("30000003,2147483647,a 'bad' place"));
    QCOMPARE(p.sys("Cavell")->BlockThreshold, BlockedThreshold);
    QCOMPARE(Column(p.form.excludeList, 0), QStringList { "Cavell" });
    QCOMPARE(Column(p.form.excludeList, 1), QStringList { "block" });
    QCOMPARE(Column(p.form.excludeList, 2), QStringList { "a 'bad' place" });
    // The route on screen goes round at once.
    QVERIFY(!p.route().contains("Cavell"));
    QCOMPARE(p.route().last(), QStringLiteral("Jorvik"));

    // Again, from the list: the dialog opens with the stored type and reason; the row is updated.
    p.answerExclude(TExclusionType::Avoid, QStringLiteral("better now"), &opened);
    p.form.excludeList->setCurrentItem(p.form.excludeList->topLevelItem(0));
    // Double-clicking edits the current row's system. The dialog reopens with type index 1 and the
    // stored reason.
    p.form.excludeListDblClick();
    QCOMPARE(opened.last(), QStringLiteral("Cavell/1/a 'bad' place"));
    QCOMPARE(p.u.query("select systemID, tresHold, description from systemBlocks"),
        QStringLiteral("30000003,10,better now"));
    QCOMPARE(p.sys("Cavell")->BlockThreshold, AvoidedThreshold);
    QCOMPARE(Column(p.form.excludeList, 1), QStringList { "avoid" });
}

void TestRoutePlanner::cancelledExclusionStillRecalculates()
{
    Planner p;
    QVERIFY2(p.u.ok(), qPrintable(p.u.error));
    p.glintToJorvik();
    p.form.SpeedButton4Click();
    QVERIFY(p.route().isEmpty());
    // The constructor's hook returns false. Nothing is stored, yet the route cleared just before
    // is computed again.
    p.form.EditExclusion(p.sys("Brisk")); // answered with Cancel
    QCOMPARE(p.u.query("select count(1) from systemBlocks"), QStringLiteral("0"));
    QCOMPARE(p.route(), GlintJorvik);
}

void TestRoutePlanner::blockedDestinationIsUnreachable()
{
    Planner p;
    QVERIFY2(p.u.ok(), qPrintable(p.u.error));
    p.glintToJorvik();
    QVERIFY(!p.u.g().Unreachable);
    // The block is stored with an empty reason.
    p.answerExclude(TExclusionType::Block, QString());
    p.form.EditExclusion(p.sys("Jorvik"));
    // Blocking the destination sets the galaxy's Unreachable flag and leaves the route empty,
    // without any message.
    QVERIFY(p.u.g().Unreachable);
    QVERIFY(p.route().isEmpty());
    QVERIFY(p.messages.isEmpty()); // no message box for an unreachable leg
}

void TestRoutePlanner::removingAnExclusion()
{
    Planner p;
    QVERIFY2(p.u.ok(), qPrintable(p.u.error));
    p.glintToJorvik();
    p.answerExclude(TExclusionType::Block, QStringLiteral("x"));
    p.form.EditExclusion(p.sys("Cavell"));
    p.form.EditExclusion(p.sys("Esk"));
    QCOMPARE(Column(p.form.excludeList, 0), (QStringList { "Cavell", "Esk" }));

    p.form.excludeList->setCurrentItem(p.form.excludeList->topLevelItem(0));
    // The Delete key removes the current row's exclusion from the list and the database. It resets
    // Cavell's threshold to 1, and the route passes through Cavell again.
    QTest::keyClick(p.form.excludeList, Qt::Key_Delete);
    QCOMPARE(Column(p.form.excludeList, 0), QStringList { "Esk" });
    QCOMPARE(p.u.query("select systemID from systemBlocks"), QStringLiteral("30000006"));
    QCOMPARE(p.sys("Cavell")->BlockThreshold, 1);
    QCOMPARE(p.route(), GlintJorvik);

    // A system without an exclusion: nothing changes, the route is computed again.
    p.form.SpeedButton4Click();
    // Removing a system that has no exclusion leaves the list alone but still recalculates,
    // refilling the cleared route.
    p.form.RemoveExclusion(p.sys("Aldera"));
    QCOMPARE(Column(p.form.excludeList, 0), QStringList { "Esk" });
    QCOMPARE(p.route(), GlintJorvik);
}

void TestRoutePlanner::calculateNeedsTwoEntries()
{
    Planner p;
    QVERIFY2(p.u.ok(), qPrintable(p.u.error));
    p.form.SetStart(p.sys("Glint"));
    // With one entry, calculate shows the message and computes nothing.
    p.form.SpeedButton2Click();
    QCOMPARE(p.messages, QStringList { "please specify at least a start and finish system" });
    QVERIFY(p.route().isEmpty());
    p.form.SetEnd(p.sys("Jorvik"));
    p.form.SpeedButton4Click();
    // Once the plan has two entries, the same button adds no message and fills the route.
    p.form.SpeedButton2Click();
    QCOMPARE(p.messages.size(), 1);
    QCOMPARE(p.route(), GlintJorvik);
}

void TestRoutePlanner::deleteAllAndClearRoute()
{
    Planner p;
    QVERIFY2(p.u.ok(), qPrintable(p.u.error));
    p.glintToJorvik();
    // Unreachable is forced on so the test can see which button resets it.
    p.u.g().Unreachable = true;
    // Delete-all empties the plan, the galaxy's RouteList and the route rows, and clears
    // Unreachable.
    p.form.SpeedButton1Click();
    QCOMPARE(p.form.planList->count(), 0);
    QCOMPARE(p.u.g().RouteList.Count(), 0);
    QVERIFY(!p.u.g().Unreachable);
    QVERIFY(p.route().isEmpty()); // no route rows outlive their plan

    p.glintToJorvik();
    p.u.g().Unreachable = true;
    // Clear-route empties only the displayed route and RouteList; the plan and the Unreachable
    // flag stay.
    p.form.SpeedButton4Click();
    QVERIFY(p.route().isEmpty());
    QCOMPARE(p.u.g().RouteList.Count(), 0);
    QVERIFY(p.u.g().Unreachable); // left as it was
    QCOMPARE(p.form.Plan().Count(), 2);
}

void TestRoutePlanner::saveAndLoadPlan()
{
    Planner p;
    QVERIFY2(p.u.ok(), qPrintable(p.u.error));
    p.glintToJorvik();
    p.form.AddWaypoint(p.sys("Esk"));
    // The description is given with double quotes and stored with single quotes.
    p.form.AskDescription = [](QString& text) {
        text = QStringLiteral("to \"Jorvik\"");
        return true;
    };
    p.form.SpeedButton5Click();
    // The query joins rows with "|" and fields with ",". This is the first route, so ID is 1;
    // entityID is 0.
    QCOMPARE(p.u.query("select ID, entityID, description from routes"), QStringLiteral("1,0,to 'Jorvik'"));
    // RouteType here follows position: 0 for the first entry, 2 for the middle and 1 for the last.
    // Check marks are not part of this query.
    QCOMPARE(p.u.query("select systemID, idx, RouteType from routeSystems where routeID = 1 order by idx"),
        QStringLiteral("30000008,0,0|30000006,1,2|30000012,2,1"));

    // Cancelled input stores nothing.
    p.form.AskDescription = [](QString&) { return false; };
    p.form.SpeedButton5Click();
    QCOMPARE(p.u.query("select count(1) from routes"), QStringLiteral("1"));

    // The plan is emptied first so that only a successful load could refill it.
    p.form.SpeedButton1Click();
    p.form.SpeedButton6Click(); // answered with Cancel
    QCOMPARE(p.form.planList->count(), 0);

    p.form.ExecLoadRoute = [](TLoadRouteForm& dialog) {
        // The hook must fill the dialog's route list itself before it can select the saved route.
        dialog.RefreshRoutes();
        dialog.routeList->setCurrentItem(dialog.routeList->topLevelItem(0));
        return true;
    };
    p.form.SpeedButton6Click();
    // The loaded entries carry no check marks, although Glint and Jorvik were checked when saved.
    // The route is computed right after loading.
    QCOMPARE(p.plan(), QStringLiteral("Glint Esk Jorvik"));
    QCOMPARE(p.route().first(), QStringLiteral("Glint"));
    QCOMPARE(p.route().last(), QStringLiteral("Jorvik"));
    QVERIFY(p.route().contains("Esk"));
}

void TestRoutePlanner::emptyPlanIsNotSaved()
{
    Planner p;
    QVERIFY2(p.u.ok(), qPrintable(p.u.error));
    bool asked = false;
    p.form.AskDescription = [&asked](QString& text) {
        asked = true;
        text = QStringLiteral("nothing");
        return true;
    };
    // The empty-plan check comes before the description prompt, so the prompt is never shown.
    p.form.SpeedButton5Click();
    QVERIFY(!asked);
    QCOMPARE(p.messages, QStringList { "the route plan is empty: nothing to save" });
    QCOMPARE(p.u.query("select count(1) from routes"), QStringLiteral("0"));
}

void TestRoutePlanner::copyRoute()
{
    Planner p;
    QVERIFY2(p.u.ok(), qPrintable(p.u.error));
    p.glintToJorvik();
    QCOMPARE(p.form.CopyRoute1->text(), QStringLiteral("复制航线"));
    QCOMPARE(p.form.routelist->selectionMode(), QAbstractItemView::ExtendedSelection);
    // Nothing selected: the whole route, as a line and as a table.
    p.form.routelist->clearSelection();
    p.form.CopyRoute1Click();
    // The clipboard owns the returned data, and the pointer stays valid only until the next copy.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    // The plain text joins the route's names with arrows.
    QCOMPARE(data->text(), QStringLiteral("Glint → Aldera → Brisk → Cavell → Jorvik"));
    // One tab-separated row per route system, giving name, the rounded value from column 1 and
    // region name. The empty piece after the final newline is dropped.
    const QStringList table
        = QString::fromUtf8(data->data("text/tab-separated-values")).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(table.size(), 5);
    QCOMPARE(table.first(), QStringLiteral("Glint\t1.0\t") + p.sys("Glint")->Region->Name);
    QCOMPARE(table.last(), QStringLiteral("Jorvik\t0.6\t") + p.sys("Jorvik")->Region->Name);
    // Ctrl+A selects all; a selection of two copies those two, in route order, with Ctrl+C.
    p.form.routelist->setFocus();
    QTest::keyClick(p.form.routelist, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(p.form.routelist->selectedItems().size(), 5);
    p.form.routelist->clearSelection();
    // The rows are selected in reverse order but copied in route order.
    p.form.routelist->topLevelItem(3)->setSelected(true);
    p.form.routelist->topLevelItem(1)->setSelected(true);
    QTest::keyClick(p.form.routelist, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Aldera → Cavell"));
}

void TestRoutePlanner::dragDataHoldsNoPointers()
{
    Planner p;
    QVERIFY2(p.u.ok(), qPrintable(p.u.error));
    p.glintToJorvik();
    // What a drag carries is serialised; a pointer in the item data cannot be.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("unable to save")));
    // mimeData returns a new object; the unique_ptr frees it at the end of the test.
    std::unique_ptr<QMimeData> listData(
        p.form.planList->model()->mimeData({ p.form.planList->model()->index(0, 0) }));
    std::unique_ptr<QMimeData> routeData(
        p.form.routelist->model()->mimeData({ p.form.routelist->model()->index(0, 0) }));
    QVERIFY(listData && routeData);
}

void TestRoutePlanner::optimiseReordersAndDefersPlanCommands()
{
    Planner p;
    QVERIFY2(p.u.ok(), qPrintable(p.u.error));
    // Aldera to Cavell through Jorvik and Brisk: Brisk first saves two jumps.
    p.form.SetStart(p.sys("Aldera"));
    p.form.SetEnd(p.sys("Cavell"));
    p.form.AddWaypoint(p.sys("Jorvik"));
    p.form.AddWaypoint(p.sys("Brisk"));
    QCOMPARE(p.plan(), QStringLiteral("Aldera* Jorvik Brisk Cavell*"));

    QList<int> best;
    bool lockedDuringRun = true;
    // The optimiser reports the jump count of each better order it finds; here it reports twice, 6
    // then 4. Each call also checks that the form says it is optimising and that the plan list and
    // optimise button are disabled.
    p.u.g().OnOptimiseProgress = [&](int jumps) {
        best << jumps;
        lockedDuringRun = lockedDuringRun && p.form.Optimising() && !p.form.planList->isEnabled()
            && !p.form.SpeedButton7->isEnabled();
        // On the first report only, the callback changes the start and clicks optimise again, both
        // while the run is still going.
        if (best.size() == 1) {
            p.form.SetStart(p.sys("Glint")); // waits for the end of the run
            p.form.SpeedButton7Click(); // ignored while running
        }
    };
    p.form.SpeedButton7Click();
    // Exactly two reports, so the second click started no new run.
    QCOMPARE(best, (QList<int> { 6, 4 }));
    QVERIFY(lockedDuringRun);
    QVERIFY(!p.form.Optimising());
    QVERIFY(p.form.planList->isEnabled());
    // The held-back SetStart is applied after the run. Glint goes in front of the optimised order,
    // where Brisk now comes before Jorvik.
    QCOMPARE(p.plan(), QStringLiteral("Glint* Aldera* Brisk Jorvik Cavell*"));
    QCOMPARE(p.route().first(), QStringLiteral("Glint"));
    QCOMPARE(p.route().last(), QStringLiteral("Cavell"));
    // Exactly two panel 1 texts: one when the run starts and the elapsed time when it ends.
    QCOMPARE(p.status.size(), 2);
    QCOMPARE(p.status[0], QStringLiteral("optimizing.."));
    QVERIFY(p.status[1].startsWith(QStringLiteral("优化航线使用了")));
    QVERIFY(p.status[1].endsWith(QStringLiteral("秒")));
}

void TestRoutePlanner::zoomFollowsRouteZoom()
{
    Planner p;
    QVERIFY2(p.u.ok(), qPrintable(p.u.error));
    TGalaxy& g = p.u.g();
    // A known view that any route zoom would have to change.
    const TIntRect start { 0, 0, 1000000, 1000000 };
    g.ViewState.View = start;
    g.Display.RouteZoom = false;
    p.glintToJorvik();
    // With RouteZoom off, even a recalculation asked to zoom keeps the view.
    p.form.Recalculate(true);
    QCOMPARE(g.ViewState.View, start);

    g.Display.RouteZoom = true;
    // With RouteZoom on, a recalculation passed false still keeps the view.
    p.form.Recalculate(false);
    QCOMPARE(g.ViewState.View, start);
    // With RouteZoom on and true passed, the view is changed so that every system on the route
    // lies inside it.
    p.form.Recalculate(true);
    QVERIFY(g.ViewState.View != start);
    for (const char* name : { "Glint", "Aldera", "Brisk", "Cavell", "Jorvik" }) {
        const TSystem* s = p.sys(name);
        QVERIFY(s->MapX >= g.ViewState.View.Left && s->MapX <= g.ViewState.View.Right);
        QVERIFY(s->MapY >= g.ViewState.View.Top && s->MapY <= g.ViewState.View.Bottom);
    }

    // The show-route button zooms whatever RouteZoom says.
    g.Display.RouteZoom = false;
    g.ViewState.View = start;
    // The show-route button zooms even with RouteZoom off.
    p.form.SpeedButton3Click();
    QVERIFY(g.ViewState.View != start);
}

void TestRoutePlanner::selectionShowsAndCentres()
{
    Planner p;
    QVERIFY2(p.u.ok(), qPrintable(p.u.error));
    TGalaxy& g = p.u.g();
    p.glintToJorvik();
    // A small view, so that centring has to move it.
    g.ViewState.View = TIntRect { 0, 0, 20000, 20000 };
    p.form.planList->setCurrentRow(1);
    // Clicking reports the current row's system, Jorvik, exactly once through SystemSelected.
    p.form.planListClick();
    QCOMPARE(p.inspected, QList<TSystem*> { p.sys("Jorvik") });
    // The view is centred on the system: the integer midpoint of each axis equals its map
    // coordinate.
    p.form.Selectonmap1Click();
    QCOMPARE((g.ViewState.View.Left + g.ViewState.View.Right) / 2, p.sys("Jorvik")->MapX);
    QCOMPARE((g.ViewState.View.Top + g.ViewState.View.Bottom) / 2, p.sys("Jorvik")->MapY);

    // Making a route row current is enough to report its system; no click handler is called.
    p.form.routelist->setCurrentItem(p.form.routelist->topLevelItem(2));
    QCOMPARE(p.inspected.last(), p.sys("Brisk"));
    // A double-click centres the view on the current route row's system.
    p.form.routelistDblClick();
    QCOMPARE((g.ViewState.View.Left + g.ViewState.View.Right) / 2, p.sys("Brisk")->MapX);
}

// The generated main creates the application object that the widgets and the clipboard need. The
// moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestRoutePlanner)
#include "tst_routeplanner.moc"
