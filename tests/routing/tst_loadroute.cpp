// The saved routes window on the tiny universe: storing plans, listing them with their ends,
// loading them back unchecked, deleting with confirmation, and rows the model cannot resolve.
#include "planfixture.h"
#include "routing/forms/loadRoute.h"
#include "routing/uPlan.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// A plan of the named systems, all checked: the marks must not survive saving.
TPlan PlanOf(const TinyUniverse& u, const QStringList& names)
{
    TPlan plan;
    for (const QString& name : names)
        plan.SetEnd(u.sys(name));
    return plan;
}

// Returns the three column texts of a top-level row. The row must exist, because the item is used
// without a check. In these tests the columns read as the description, the first system and the
// last system, with "none" where an end cannot be shown.
QStringList Row(const QTreeWidget* list, int row)
{
    const QTreeWidgetItem* item = list->topLevelItem(row);
    return { item->text(0), item->text(1), item->text(2) };
}

// Wires a load form to a fresh universe. Confirm records every question and returns answer, so a
// test sets answer before a delete to choose between refusing and confirming.
struct Saved {
    TinyUniverse u;
    TLoadRouteForm form;
    QStringList questions;
    bool answer = true;

    Saved()
    {
        form.SetGalaxy(u.galaxy.get());
        // The callbacks capture this, so a Saved must stay where it was built and is never copied
        // or moved.
        form.Confirm = [this](const QString& text) {
            questions << text;
            return answer;
        };
        // Any message the form shows fails the running test, so every flow below must finish
        // without showing one.
        form.ShowMessage = [](const QString& text) { QFAIL(qPrintable(text)); };
    }
    // Returns the ID that SaveRoute assigns. The tests expect 1 for the first route in an empty
    // table and one past the highest stored ID after that.
    qint32 save(const QStringList& names, const QString& description)
    {
        const std::unique_ptr<TRoute> route = BuildPlanRoute(PlanOf(u, names));
        route->Name = description;
        return form.SaveRoute(*route);
    }
};

} // namespace

class TestLoadRoute : public QObject {
    Q_OBJECT

private slots:
    void emptyListAndFirstID();
    void consecutiveIDsAndQuotes();
    void oneSystemPlan();
    void loadedEntriesAreUnchecked();
    void deleteAsksFirst();
    void unknownSystemsAreSkipped();
    void showingRefreshes();
};

void TestLoadRoute::emptyListAndFirstID()
{
    Saved s;
    QVERIFY2(s.u.ok(), qPrintable(s.u.error));
    s.form.RefreshRoutes();
    QCOMPARE(s.form.routeList->topLevelItemCount(), 0);
    QCOMPARE(s.form.SelectedRoute(), nullptr);
    QCOMPARE(s.save({ "Glint", "Esk", "Jorvik" }, QStringLiteral("trip")), 1);
    s.form.RefreshRoutes();
    QCOMPARE(s.form.routeList->topLevelItemCount(), 1);
    QCOMPARE(Row(s.form.routeList, 0), (QStringList { "trip", "Glint", "Jorvik" }));
    // The query joins the columns of a row with commas; the saved route gets entity ID 0.
    QCOMPARE(s.u.query("select ID, entityID, description from routes"), QStringLiteral("1,0,trip"));
}

void TestLoadRoute::consecutiveIDsAndQuotes()
{
    Saved s;
    QVERIFY2(s.u.ok(), qPrintable(s.u.error));
    const qint32 first = s.save({ "Glint", "Jorvik" }, QStringLiteral("say \"hi\""));
    // Saving the same description twice is allowed. The double quotes come back as single quotes,
    // both in the list and in the loaded name.
    const qint32 second = s.save({ "Glint", "Jorvik" }, QStringLiteral("say \"hi\""));
    QCOMPARE(second, first + 1);
    s.form.RefreshRoutes();
    QCOMPARE(s.form.routeList->topLevelItemCount(), 2);
    QCOMPARE(Row(s.form.routeList, 1), (QStringList { "say 'hi'", "Glint", "Jorvik" }));
    QCOMPARE(s.form.RouteAt(1)->ID, second);
    QCOMPARE(s.form.RouteAt(1)->Name, QStringLiteral("say 'hi'"));
}

void TestLoadRoute::oneSystemPlan()
{
    Saved s;
    QVERIFY2(s.u.ok(), qPrintable(s.u.error));
    // A one-system plan with no description stores a single row with idx 0 and RouteType 0. The
    // list shows that system as the start and none as the end.
    s.save({ "Kell" }, QString());
    QCOMPARE(s.u.query("select systemID, idx, RouteType from routeSystems"), QStringLiteral("30000013,0,0"));
    s.form.RefreshRoutes();
    QCOMPARE(Row(s.form.routeList, 0), (QStringList { "", "Kell", "none" }));
}

void TestLoadRoute::loadedEntriesAreUnchecked()
{
    Saved s;
    QVERIFY2(s.u.ok(), qPrintable(s.u.error));
    s.save({ "Glint", "Esk", "Jorvik" }, QStringLiteral("trip"));
    s.form.RefreshRoutes();
    s.form.routeList->setCurrentItem(s.form.routeList->topLevelItem(0));
    const TRoute* route = s.form.SelectedRoute();
    QVERIFY(route);
    // Every entry comes back unchecked, although PlanOf set each one as an end.
    const std::vector<TPlanEntry> expected { { s.u.sys("Glint"), false }, { s.u.sys("Esk"), false },
        { s.u.sys("Jorvik"), false } };
    QCOMPARE(PlanEntriesOf(*route), expected);
    // The middle entry loads with RouteType 2, whereas a lone entry was stored with 0.
    QCOMPARE(int(route->Entry(1)->RouteType), 2);
}

void TestLoadRoute::deleteAsksFirst()
{
    Saved s;
    QVERIFY2(s.u.ok(), qPrintable(s.u.error));
    s.save({ "Glint", "Jorvik" }, QStringLiteral("one"));
    s.save({ "Aldera", "Kell" }, QStringLiteral("two"));
    s.form.RefreshRoutes();

    // With no current row, the delete returns before asking anything.
    s.form.BitBtn3Click(); // no selection: nothing asked
    QVERIFY(s.questions.isEmpty());

    s.form.routeList->setCurrentItem(s.form.routeList->topLevelItem(0));
    // Refusing the question leaves the list, the model and the routes table untouched.
    s.answer = false;
    s.form.BitBtn3Click();
    QCOMPARE(s.questions, QStringList { "do you want to permanently delete this route?" });
    QCOMPARE(s.form.routeList->topLevelItemCount(), 2);
    QCOMPARE(s.u.query("select count(1) from routes"), QStringLiteral("2"));

    s.answer = true;
    // Clicking the button runs the same delete. Once it is confirmed, route one (ID 1) leaves the
    // list, the model and both tables, its routeSystems rows included.
    s.form.BitBtn3->click();
    QCOMPARE(s.form.routeList->topLevelItemCount(), 1);
    QCOMPARE(s.form.RouteCount(), 1);
    QCOMPARE(Row(s.form.routeList, 0)[0], QStringLiteral("two"));
    QCOMPARE(s.u.query("select ID from routes"), QStringLiteral("2"));
    QCOMPARE(s.u.query("select distinct routeID from routeSystems"), QStringLiteral("2"));
}

void TestLoadRoute::unknownSystemsAreSkipped()
{
    Saved s;
    QVERIFY2(s.u.ok(), qPrintable(s.u.error));
    // Route 7 is written straight into the tables with four systems. The model keeps two of them,
    // so its start shows as none and its end as Lumen.
    s.u.query("insert into routes (ID, entityID, description) values (7, 0, 'odd')");
    s.u.query("insert into routeSystems (routeID, systemID, idx, RouteType) values (7, 30000000, 0, 0)");
    s.u.query("insert into routeSystems (routeID, systemID, idx, RouteType) values (7, 30000013, 1, 2)");
    s.u.query("insert into routeSystems (routeID, systemID, idx, RouteType) values (7, 30000014, 2, 2)");
    s.u.query("insert into routeSystems (routeID, systemID, idx, RouteType) values (7, 30000015, 3, 1)");
    s.save({ "Glint", "Jorvik" }, QStringLiteral("next"));
    s.form.RefreshRoutes();
    QCOMPARE(s.form.routeList->topLevelItemCount(), 2);
    QCOMPARE(Row(s.form.routeList, 0), (QStringList { "odd", "none", "Lumen" }));
    QCOMPARE(s.form.RouteAt(0)->Count(), 2);
    QCOMPARE(Row(s.form.routeList, 1), (QStringList { "next", "Glint", "Jorvik" }));
    // The next ID is 8, one past the highest stored ID rather than one past the row count of 1.
    QCOMPARE(s.form.RouteAt(1)->ID, 8);
}

void TestLoadRoute::showingRefreshes()
{
    Saved s;
    QVERIFY2(s.u.ok(), qPrintable(s.u.error));
    s.save({ "Glint", "Jorvik" }, QStringLiteral("shown"));
    // Showing the form fills the list by itself, with no RefreshRoutes call.
    s.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.form));
    QCOMPARE(s.form.routeList->topLevelItemCount(), 1);
    s.form.routeList->setCurrentItem(s.form.routeList->topLevelItem(0));
    // BitBtn1 accepts the dialog, and the selection can still be read afterwards.
    s.form.BitBtn1->click();
    QCOMPARE(s.form.result(), int(QDialog::Accepted));
    QVERIFY(s.form.SelectedRoute());
    QCOMPARE(s.form.SelectedRoute()->Name, QStringLiteral("shown"));
}

QTEST_MAIN(TestLoadRoute)
#include "tst_loadroute.moc"
