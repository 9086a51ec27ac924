// The system inspector on the tiny universe: what it shows, when it writes the note and the
// groups, closing, a write that fails, and notes of any text.
#include "search/forms/systemProps.h"
#include "searchfixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// Collects one column's text from the top-level items only, in row order. Child items are not
// read.
QStringList Column(const QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

// Returns the texts of the checked items in list order, not in the order they were ticked.
QStringList Ticked(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            names << list->item(i)->text();
    return names;
}

// Members are built in declaration order. The universe u therefore exists before form is built
// from u.session, and messages exists before the constructor body sets ShowMessage.
struct Inspector {
    SearchUniverse u;
    TSystemProps form { u.session };
    QStringList messages;

    Inspector()
    {
        // Every text the form would show is appended to messages, so tests can count and read
        // them.
        form.ShowMessage = [this](const QString& text) { messages << text; };
    }
    TSystem* sys(const char* name) const { return u.sys(QString::fromUtf8(name)); }
    // Reads the note from systemNotes in the database, not from the model. Tests compare it with
    // QString() when no row should exist yet.
    QString storedNote(const TSystem* system) const
    {
        return u.query(QStringLiteral("select noteText from systemNotes where systemID = ?"), { system->ID });
    }
    QString storedGroups(const TSystem* system) const
    {
        // Ordering by rowid gives the order the rows were written. Two rows for groups 0 and 1
        // read back as "0|1".
        return u.query(QStringLiteral("select groupID from systemGroups where systemID = ? order by rowid"),
            { system->ID });
    }
    // Groups 0 "trade" and 1 "home"; Aldera in both, then the universe read again.
    void addGroups()
    {
        u.query(QStringLiteral(
            "insert into groups (ID, name, description) values (0, 'trade', ''), (1, 'home', '')"));
        u.query(QStringLiteral(
            "insert into systemGroups (systemID, groupID) values (30000001, 0), (30000001, 1)"));
        // The universe is read again so the model's systems carry the groups just inserted.
        u.load();
    }
    // The caption of the tab that holds page. The counts the form writes into captions are read
    // from here.
    QString tab(QWidget* page) const { return form.PageControl1->tabText(form.PageControl1->indexOf(page)); }
};

} // namespace

class TestSystemProps : public QObject {
    Q_OBJECT

private slots:
    void showsTheSystem()
    {
        Inspector i;
        i.addGroups();
        TSystem* aldera = i.sys("Aldera");
        // A BlockThreshold of 10 gives the "被避免星系" exclusion row that is checked below.
        aldera->BlockThreshold = 10;
        aldera->Note = QStringLiteral("first");
        // The form follows the session. Selecting through the session is what makes it show
        // Aldera.
        i.u.session.SelectSystem(aldera);
        QCOMPARE(i.form.Shown(), aldera);
        // Row captions in the form's order. The faction row appears between the security row and
        // the exclusion row.
        QCOMPARE(
            Column(i.form.props, 0), QStringList({ "星系", "星座", "星域", "安全等级", "势力", "排除" }));
        QCOMPARE(Column(i.form.props, 1).mid(0, 4), QStringList({ "Aldera", "Tessa", "Orvane", "1.0" }));
        QCOMPARE(i.form.props->topLevelItem(5)->text(1), QStringLiteral("被避免星系"));
        QCOMPARE(i.form.notes->toPlainText(), QStringLiteral("first"));
        QCOMPARE(Ticked(i.form.cbGroups), QStringList({ "trade", "home" }));
        // Captions carry a count in brackets, for example "分组 (2)" for the two ticked groups.
        QCOMPARE(i.tab(i.form.GroupTab), QStringLiteral("分组 (2)"));
        QCOMPARE(i.tab(i.form.JumpToTab), QStringLiteral("跳跃 (%1)").arg(aldera->Jumps.size()));
        QCOMPARE(i.form.JTlist->topLevelItemCount(), int(aldera->Jumps.size()));
        QCOMPARE(i.tab(i.form.stationSheet), QStringLiteral("空间站 (2)"));
        QCOMPARE(i.tab(i.form.agentSheet), QStringLiteral("代理人 (%1)").arg(aldera->Agents.size()));
        QVERIFY(i.form.AgentList->topLevelItemCount() > 0);
        const int jumpsFrom = i.form.PageControl1->indexOf(i.form.JumpfromTab);
        // The JumpfromTab page exists in the tab widget but is hidden.
        QVERIFY(jumpsFrom >= 0 && !i.form.PageControl1->isTabVisible(jumpsFrom));
        QVERIFY(i.messages.isEmpty());
        QVERIFY(i.u.log.isEmpty());

        // A normal system has no exclusion row; the captions follow the new system.
        i.u.session.SelectSystem(i.sys("Kell"));
        // Kell is below any threshold, so its rows have no "排除" entry, and the group caption and
        // ticks follow Kell.
        QVERIFY(!Column(i.form.props, 0).contains(QStringLiteral("排除")));
        QCOMPARE(i.tab(i.form.GroupTab), QStringLiteral("分组 (0)"));
        QVERIFY(Ticked(i.form.cbGroups).isEmpty());
    }

    void noteWrittenWhenAnotherSystemIsShown()
    {
        Inspector i;
        TSystem* aldera = i.sys("Aldera");
        i.u.session.SelectSystem(aldera);
        i.form.notes->setPlainText(QStringLiteral("gate camp"));
        // An edit reaches the model's Note at once. The database is written only when another
        // system is shown.
        QCOMPARE(aldera->Note, QStringLiteral("gate camp")); // in the model at once
        QCOMPARE(i.storedNote(aldera), QString()); // not yet in the database

        // Showing the system already on display writes nothing and leaves the editor text as it
        // is.
        i.u.session.SelectSystem(aldera); // the same system: nothing written, shown again
        QCOMPARE(i.storedNote(aldera), QString());
        QCOMPARE(i.form.notes->toPlainText(), QStringLiteral("gate camp"));

        // Moving to Brisk writes Aldera's pending note first. The editor then shows Brisk's empty
        // note.
        i.u.session.SelectSystem(i.sys("Brisk"));
        QCOMPARE(i.storedNote(aldera), QStringLiteral("gate camp"));
        QCOMPARE(i.form.Shown(), i.sys("Brisk"));
        QVERIFY(i.form.notes->toPlainText().isEmpty());
        QVERIFY(i.messages.isEmpty());
    }

    void untickingEveryGroupDeletesItsRows()
    {
        Inspector i;
        i.addGroups();
        TSystem* aldera = i.sys("Aldera");
        // Before any ticking, Aldera holds groups 0 and 1 from addGroups.
        QCOMPARE(i.storedGroups(aldera), QStringLiteral("0|1"));
        i.u.session.SelectSystem(aldera);
        for (int row = 0; row < i.form.cbGroups->count(); ++row)
            i.form.cbGroups->item(row)->setCheckState(Qt::Unchecked);
        QVERIFY(aldera->Groups.empty());
        QCOMPARE(i.tab(i.form.GroupTab), QStringLiteral("分组 (0)"));
        QCOMPARE(i.storedGroups(aldera), QStringLiteral("0|1")); // ticks are not written on their own
        i.u.session.SelectSystem(i.sys("Brisk"));
        // Moving away writes the groups. With none ticked, both of Aldera's rows are deleted.
        QCOMPARE(i.storedGroups(aldera), QString());

        // Ticks are kept in list order.
        i.u.session.SelectSystem(aldera);
        // Group 1 is ticked before group 0, yet the rows come back as "0|1" because ticks are
        // written in list order. FormClose writes them just as moving away does.
        i.form.cbGroups->item(1)->setCheckState(Qt::Checked);
        i.form.cbGroups->item(0)->setCheckState(Qt::Checked);
        i.form.FormClose();
        QCOMPARE(i.storedGroups(aldera), QStringLiteral("0|1"));
    }

    void closeSavesAndEmpties()
    {
        Inspector i;
        TSystem* aldera = i.sys("Aldera");
        i.u.session.SelectSystem(aldera);
        i.form.notes->setPlainText(QStringLiteral("closing"));
        // The form must be shown for close to act. Closing writes the note, shows no system and
        // empties every list and the editor.
        i.form.show();
        i.form.close();
        QCOMPARE(i.storedNote(aldera), QStringLiteral("closing"));
        QCOMPARE(i.form.Shown(), nullptr);
        for (const QTreeWidget* list : { i.form.props, i.form.JTlist, i.form.StationList, i.form.AgentList })
            QCOMPARE(list->topLevelItemCount(), 0);
        QCOMPARE(i.form.cbGroups->count(), 0);
        QVERIFY(i.form.notes->toPlainText().isEmpty());

        // Clearing the note and moving away deletes its row.
        i.u.session.SelectSystem(aldera);
        // An empty note is not stored. Moving away deletes Aldera's row, so the table ends with no
        // rows at all.
        i.form.notes->clear();
        i.u.session.SelectSystem(i.sys("Brisk"));
        QCOMPARE(i.u.query(QStringLiteral("select count(1) from systemNotes")), QStringLiteral("0"));
    }

    void failedSaveKeepsTheSystemAndTheText()
    {
        Inspector i;
        i.addGroups();
        TSystem* aldera = i.sys("Aldera");
        i.u.session.SelectSystem(aldera);
        i.form.cbGroups->item(0)->setCheckState(Qt::Unchecked);
        i.form.notes->setPlainText(QStringLiteral("precious"));
        // From here on, writes to systemGroups fail. The resulting message is expected to contain
        // "disk full".
        i.u.failWrites(QStringLiteral("systemGroups"));

        // The save fails: the form stays on Aldera and keeps the unsaved text. One message and one
        // log line are produced, and the log line names the system and ends with the note.
        i.u.session.SelectSystem(i.sys("Brisk"));
        QCOMPARE(i.messages.size(), 1);
        QVERIFY2(i.messages[0].contains(QStringLiteral("could not be saved")), qPrintable(i.messages[0]));
        QVERIFY(i.messages[0].contains(QStringLiteral("disk full")));
        QCOMPARE(i.form.Shown(), aldera);
        QCOMPARE(i.form.notes->toPlainText(), QStringLiteral("precious"));
        QCOMPARE(i.u.log.size(), 1);
        QVERIFY(
            i.u.log[0].contains(QStringLiteral("Aldera")) && i.u.log[0].endsWith(QStringLiteral("precious")));
        // Nothing half: neither the note nor the groups were written.
        QCOMPARE(i.storedNote(aldera), QString());
        // Groups 0 and 1 are still both stored, though group 0 was unticked.
        QCOMPARE(i.storedGroups(aldera), QStringLiteral("0|1"));

        // Once the database takes writes again, moving on saves everything.
        i.u.allowWrites(QStringLiteral("systemGroups"));
        // The retry succeeds. The note is stored, and groups read "1" because group 0 is still
        // unticked.
        i.u.session.SelectSystem(i.sys("Brisk"));
        QCOMPARE(i.form.Shown(), i.sys("Brisk"));
        QCOMPARE(i.storedNote(aldera), QStringLiteral("precious"));
        QCOMPARE(i.storedGroups(aldera), QStringLiteral("1"));
    }

    // Three notes: HostileText, a text of at least 100 KB, and one with a no-break space, tabs and
    // an empty line.
    void notesOfAnyTextComeBackUnchanged_data()
    {
        QTest::addColumn<QString>("note");
        QTest::newRow("quotes, percent, backslash, lines, emoji") << HostileText;
        QString big;
        // HostileText plus a newline is appended until the size reaches 100 * 1024 QChars. The
        // last piece may carry it past that size.
        while (big.size() < 100 * 1024)
            big += HostileText + QLatin1Char('\n');
        QTest::newRow("100 KB") << big;
        QTest::newRow("no-break space and tabs") << QStringLiteral("a\u00A0b\t\tc\n\nd");
    }
    void notesOfAnyTextComeBackUnchanged()
    {
        QFETCH(QString, note);
        Inspector i;
        i.u.session.SelectSystem(i.sys("Aldera"));
        i.form.notes->setPlainText(note);
        QCOMPARE(i.sys("Aldera")->Note, note);
        i.u.session.SelectSystem(i.sys("Brisk"));
        QCOMPARE(i.storedNote(i.sys("Aldera")), note);

        i.u.load(); // the next start
        i.u.session.SelectSystem(i.sys("Aldera"));
        QCOMPARE(i.sys("Aldera")->Note, note);
        // toRawText separates blocks with QChar::ParagraphSeparator. Replacing it with '\n'
        // restores the text as it was set, so the comparison is exact.
        QCOMPARE(i.form.notes->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')),
            note);
    }

    void menusActOnTheSystemAndItsJumps()
    {
        Inspector i;
        TSystem* aldera = i.sys("Aldera");
        // Counts ViewChanged emissions, so the check below can require exactly one for the map
        // selection.
        QSignalSpy views(&i.u.session, &TSession::ViewChanged);
        QList<TSystem*> exclusions;
        QObject::connect(
            &i.u.session, &TSession::ExclusionEditRequested, [&](TSystem* s) { exclusions << s; });
        i.u.session.SelectSystem(aldera);

        // The first jump row is taken to be the target of aldera->Jumps[0]. The menu actions below
        // act on that target.
        i.form.JTlist->setCurrentItem(i.form.JTlist->topLevelItem(0));
        TSystem* target = aldera->Jumps[0].Target;
        // Selecting the jump target on the map changes SelectedSystem and emits ViewChanged once.
        // The inspector itself keeps showing Aldera.
        i.form.Selectonmap2->trigger();
        QCOMPARE(i.u.g().SelectedSystem, target);
        QCOMPARE(views.size(), 1);
        QCOMPARE(i.form.Shown(), aldera); // the inspector stays
        // This action only asks the session to edit exclusions, passing the jump target rather
        // than the shown system.
        i.form.AddtoExcludelist2->trigger();
        QCOMPARE(exclusions.size(), 1);
        QCOMPARE(exclusions[0], target);

        // These two actions use the shown system: one adds Aldera as the plan's only entry, the
        // other selects it again.
        i.form.AddtoRoutePlanner1->trigger();
        QCOMPARE(i.u.session.Plan().Count(), 1);
        QCOMPARE(i.u.session.Plan().At(0).System, aldera);
        i.form.MenuItem1->trigger();
        QCOMPARE(i.u.g().SelectedSystem, aldera);

        // Row 2 is the region row, so copying its value puts "Orvane" on the clipboard.
        i.form.props->setCurrentItem(i.form.props->topLevelItem(2));
        i.form.Copyvaluetoclipboard1->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Orvane"));
    }

    void stationAndAgentRowsSelectThroughTheSession()
    {
        Inspector i;
        QList<TStation*> stations;
        QList<TAgent*> agents;
        QObject::connect(&i.u.session, &TSession::StationSelected, [&](TStation* s) { stations << s; });
        QObject::connect(&i.u.session, &TSession::AgentSelected, [&](TAgent* a) { agents << a; });
        TSystem* aldera = i.sys("Aldera");
        i.u.session.SelectSystem(aldera);
        // Choosing a station row emits StationSelected once through the session.
        i.form.StationList->setCurrentItem(i.form.StationList->topLevelItem(0));
        QCOMPARE(stations.size(), 1);
        // Choosing an agent row emits AgentSelected and also a second StationSelected for the
        // agent's station. The inspector still shows Aldera.
        i.form.AgentList->setCurrentItem(i.form.AgentList->topLevelItem(0));
        QCOMPARE(agents.size(), 1);
        QCOMPARE(stations.size(), 2); // the station inspector follows the agent's station
        QCOMPARE(stations[1], agents[0]->Station);
        QCOMPARE(i.form.Shown(), aldera);
    }

    void reloadedGroupsShowAgain()
    {
        Inspector i;
        i.addGroups();
        i.u.session.SelectSystem(i.sys("Aldera"));
        i.form.notes->setPlainText(QStringLiteral("kept"));
        // Group 0 is renamed and group 1 removed directly in the database, before the session
        // reloads groups.
        i.u.query(QStringLiteral("update groups set name = 'trade hub' where ID = 0"));
        i.u.query(QStringLiteral("delete from groups where ID = 1"));
        // After the reload the list shows only the renamed group, ticked. The unsaved note stays
        // in the editor, and showing the same system stores nothing.
        i.u.session.ReloadSystemGroups();
        QCOMPARE(Ticked(i.form.cbGroups), QStringList({ "trade hub" }));
        QCOMPARE(i.form.notes->toPlainText(), QStringLiteral("kept"));
        QCOMPARE(i.storedNote(i.sys("Aldera")), QString()); // showing the same system saves nothing
    }
};

// QTEST_MAIN is used because the form's widgets and the clipboard need a GUI application.
QTEST_MAIN(TestSystemProps)
#include "tst_systemprops.moc"
