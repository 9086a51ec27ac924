// The group window on the tiny universe's custom database: new, edit, colour and delete in both
// modes, what the reload afterwards shows in the other windows, and writes that fail.
#include "search/forms/manageGroups.h"
#include "search/forms/systemProps.h"
#include "searchfixture.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using userdata::TGroupKind;

namespace {

// Bundles a universe with the group window and replaces the window's four dialog hooks. Each hook
// logs what it was asked, then answers from queued lists, so tests script the user's replies
// without opening a dialog. u is declared before form, so the form is built on the session of an
// already constructed universe.
struct Groups {
    SearchUniverse u;
    TmanageGroupsForm form { u.session };
    QStringList names; // answers of the name box, taken in turn; empty: cancelled
    QList<TColor> colours; // answers of the colour dialog; empty: cancelled
    QStringList asked; // every dialog opened: "title/prompt/start text", colours as "colour/start"
    // The answer every Confirm call gives; set it to false to refuse a deletion.
    bool confirm = true;
    // Every text passed to ShowMessage, in order; tests count these to prove that a failure was
    // reported exactly once.
    QStringList messages;

    Groups()
    {
        // The ask is logged before an answer is taken, so a cancelled ask still shows in asked.
        // Returning false leaves text as the form passed it in.
        form.AskName = [this](const QString& title, const QString& prompt, QString& text) {
            asked << title + QLatin1Char('/') + prompt + QLatin1Char('/') + text;
            if (names.isEmpty())
                return false;
            text = names.takeFirst();
            return true;
        };
        // The start colour is logged as its integer value, so tests compare against
        // QStringLiteral("colour/%1").arg(value).
        form.AskColour = [this](TColor& colour) {
            asked << QStringLiteral("colour/%1").arg(colour);
            if (colours.isEmpty())
                return false;
            colour = colours.takeFirst();
            return true;
        };
        form.Confirm = [this](const QString& question) {
            asked << question;
            return confirm;
        };
        form.ShowMessage = [this](const QString& text) { messages << text; };
    }
    // Lists each top-level row as "column0:column1", which the tests read as ID and name, e.g.
    // "0:corp".
    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < form.list->topLevelItemCount(); ++i)
            texts << form.list->topLevelItem(i)->text(0) + QLatin1Char(':')
                    + form.list->topLevelItem(i)->text(1);
        return texts;
    }
    void select(int row) { form.list->setCurrentItem(form.list->topLevelItem(row)); }
};

} // namespace

class TestManageGroups : public QObject {
    Q_OBJECT

private slots:
    // In system mode the colour button stays disabled. New groups take IDs 0, 1, … in creation
    // order, and the database keeps the typed name unchanged.
    void newGroupsStartAtZeroAndKeepTheirText()
    {
        Groups g;
        g.form.ShowSystemGroups();
        QCOMPARE(g.form.windowTitle(), QStringLiteral("管理分组：星系"));
        QVERIFY(!g.form.btnSetColor->isEnabled());
        QVERIFY(g.rows().isEmpty());
        // Two answers for two clicks: the second click stores the empty string, and the third
        // click finds the queue empty, which counts as a cancel.
        g.names = { HostileText, QString() };
        g.form.BitBtn2->click();
        g.form.BitBtn2->click(); // an empty name is stored as it is
        QCOMPARE(g.asked.first(), QStringLiteral("New group/group name/"));
        QCOMPARE(g.rows(), QStringList({ QStringLiteral("0:") + HostileText, QStringLiteral("1:") }));
        QCOMPARE(g.u.query(QStringLiteral("select name from groups where ID = 0")), HostileText);

        // Rebuilds the galaxy's groups from the database, so both new rows must now exist in
        // memory with the stored name.
        g.u.session.ReloadSystemGroups();
        QCOMPARE(g.u.g().Groups.Count(), 2);
        QCOMPARE(g.u.g().GroupByID(0)->Name, HostileText);

        g.form.BitBtn2->click(); // cancelled: nothing changes
        QCOMPARE(g.rows().size(), 2);
        QVERIFY(g.messages.isEmpty());
    }

    // Group 4 and its membership of system 30000001 are written straight to the database, then
    // loaded before the window opens.
    void renamingKeepsIDAndMembers()
    {
        Groups g;
        g.u.query(QStringLiteral("insert into groups (ID, name, description) values (4, 'old', 'd')"));
        g.u.query(QStringLiteral("insert into systemGroups values (30000001, 4)"));
        g.u.load();
        Tgroup* group = g.u.g().GroupByID(4);
        g.form.ShowSystemGroups();
        // BitBtn3 edits the current row; with no current row it returns before any dialog opens.
        g.form.BitBtn3->click(); // no selection: nothing asked
        QVERIFY(g.asked.isEmpty());
        g.select(0);
        g.names = { QStringLiteral("new \"name\"") };
        g.form.BitBtn3->click();
        // The edit dialog starts from the group's current name, "old".
        QCOMPARE(g.asked, QStringList({ "Edit name/group name/old" }));
        QCOMPARE(g.rows(), QStringList({ "4:new \"name\"" }));
        g.u.session.ReloadSystemGroups();
        // The reload updates the existing Tgroup in place, so pointers held elsewhere, such as
        // Aldera's Groups list, still point at the renamed object.
        QCOMPARE(g.u.g().GroupByID(4), group); // the same object, renamed
        QCOMPARE(group->Name, QStringLiteral("new \"name\""));
        QCOMPARE(g.u.sys("Aldera")->Groups, TCompactArray<Tgroup*>({ group }));
        QCOMPARE(g.u.query(QStringLiteral("select systemID from systemGroups where groupID = 4")),
            QStringLiteral("30000001"));
    }

    // In office mode a new group needs both a name and a colour; cancelling either dialog creates
    // nothing.
    void officeGroupsWithColours()
    {
        Groups g;
        g.form.ShowOfficeGroups();
        QCOMPARE(g.form.windowTitle(), QStringLiteral("管理分组：空间站"));
        QVERIFY(g.form.btnSetColor->isEnabled());
        g.names = { QStringLiteral("corp") };
        g.form.BitBtn2->click(); // the colour dialog is cancelled: no group
        QVERIFY(g.rows().isEmpty());
        g.names = { QStringLiteral("corp") };
        g.colours = { 0x0000FF };
        g.form.BitBtn2->click();
        QCOMPARE(g.rows(), QStringList({ "0:corp" }));
        // Colours are stored as 0x00BBGGRR: 0x0000FF puts FF in the red byte, giving QColor(255,
        // 0, 0). Only column 0 is painted.
        QCOMPARE(g.form.list->topLevelItem(0)->background(0).color(), QColor(255, 0, 0)); // 0x00BBGGRR
        QCOMPARE(g.form.list->topLevelItem(0)->background(1).style(), Qt::NoBrush);

        g.select(0);
        g.colours = { 0x00FF00 };
        g.form.btnSetColor->click();
        QCOMPARE(g.asked.last(), QStringLiteral("colour/%1").arg(0x0000FF)); // starts from the row's colour
        QCOMPARE(g.u.query(QStringLiteral("select name, color from officeGroups")),
            QStringLiteral("corp,%1").arg(0x00FF00));
    }

    // TSystemProps serves as the inspector; column 2 of its station list shows a station's office
    // groups, joined by ", ".
    void deletingAnOfficeGroupRemovesItFromStations()
    {
        Groups g;
        TSystemProps inspector(g.u.session);
        g.u.query(QStringLiteral(
            "insert into officeGroups (ID, name, color) values (0, 'mine', 255), (1, 'ours', 65280)"));
        TSystem* aldera = g.u.sys("Aldera");
        const qint32 station = aldera->Stations.at(0)->ID;
        // Both groups are attached to Aldera's first station, so that station's cell reads "mine,
        // ours".
        g.u.query(QStringLiteral("insert into stationOffices values (?, 0), (?, 1)"), { station, station });
        g.u.load();
        g.u.session.SelectSystem(g.u.sys("Aldera"));
        const auto shown = [&] {
            QStringList texts;
            for (int i = 0; i < inspector.StationList->topLevelItemCount(); ++i)
                texts << inspector.StationList->topLevelItem(i)->text(2);
            return texts.join(QLatin1Char('|'));
        };
        QVERIFY(shown().contains(QStringLiteral("mine, ours")));

        g.form.ShowOfficeGroups();
        g.select(0);
        // A refused confirmation still logs the question but leaves both rows.
        g.confirm = false;
        g.form.BitBtn4->click();
        QCOMPARE(g.asked.last(), QStringLiteral("do you want to delete group mine?"));
        QCOMPARE(g.rows().size(), 2);
        g.confirm = true;
        g.form.BitBtn4->click();
        QCOMPARE(g.rows(), QStringList({ "1:ours" }));
        // Deleting a group also removes its station links from stationOffices.
        QCOMPARE(g.u.query(QStringLiteral("select count(1) from stationOffices where officeGroupID = 0")),
            QStringLiteral("0"));

        g.u.session.ReloadOfficeGroups(); // as the main window does when the window closes
        // After the reload, neither the inspector nor any station object in memory still refers to
        // "mine".
        QVERIFY(!shown().contains(QStringLiteral("mine")));
        QVERIFY(shown().contains(QStringLiteral("ours")));
        for (const auto& e : *g.u.g().Stations)
            for (const TOfficeGroup* group : e.Object->OfficeGroups)
                QVERIFY(group->Name != QStringLiteral("mine"));
    }

    // failWrites makes writes to the named table fail; the reported message carries "disk full".
    void failedWritesChangeNothing()
    {
        Groups g;
        g.u.query(QStringLiteral("insert into groups (ID, name, description) values (0, 'zero', '')"));
        g.u.query(QStringLiteral("insert into systemGroups values (30000001, 0)"));
        // No load() runs here, yet the form lists group 0, so the form reads its rows from the
        // database.
        g.form.ShowSystemGroups();
        g.u.failWrites(QStringLiteral("systemGroups"));
        g.select(0);
        // The delete must also remove the group's systemGroups row. That write fails, so one
        // message appears and both tables keep their rows.
        g.form.BitBtn4->click();
        QCOMPARE(g.messages.size(), 1);
        QVERIFY2(g.messages[0].contains(QStringLiteral("not deleted"))
                && g.messages[0].contains(QStringLiteral("disk full")),
            qPrintable(g.messages[0]));
        // One transaction: the group stays with its members.
        QCOMPARE(g.rows(), QStringList({ "0:zero" }));
        QCOMPARE(g.u.query(QStringLiteral("select count(1) from systemGroups")), QStringLiteral("1"));

        // Now inserts into groups fail: the new name is reported as not saved, and no row is
        // added.
        g.u.failWrites(QStringLiteral("groups"));
        g.names = { QStringLiteral("lost?") };
        g.form.BitBtn2->click();
        QCOMPARE(g.messages.size(), 2);
        QVERIFY(g.messages[1].contains(QStringLiteral("\"lost?\" was not saved")));
        QCOMPARE(g.rows(), QStringList({ "0:zero" }));
    }
};

QTEST_MAIN(TestManageGroups)
#include "tst_managegroups.moc"
