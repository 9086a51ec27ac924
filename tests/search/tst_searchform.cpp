// The system search window on the tiny universe: the name fields, groups with "或" and "且",
// notes, the status texts, the selection going to the inspector and the pop-up menu.
#include "search/forms/search.h"
#include "searchfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace systemsearch;

namespace {

// Holds a universe, the search window, a spy counting Searched emissions, and every system the
// session reports as selected, nullptr included.
struct Search {
    SearchUniverse u;
    TSearchForm form { u.session };
    QSignalSpy searches { &form, &TSearchForm::Searched };
    QList<TSystem*> selected;

    Search()
    {
        // Connected at construction, so selections from the first action onwards are recorded.
        QObject::connect(&u.session, &TSession::SystemSelected, [this](TSystem* s) { selected << s; });
    }
    TSystem* sys(const char* name) const { return u.sys(QString::fromUtf8(name)); }
    // Names in column 0, in list order.
    QStringList hits() const
    {
        QStringList names;
        for (int i = 0; i < form.SystemList->topLevelItemCount(); ++i)
            names << form.SystemList->topLevelItem(i)->text(0);
        return names;
    }
    // The names the core finds for the window's criteria.
    QStringList expected() const
    {
        QStringList names;
        for (const TSystem* s : SearchSystems(u.g(), form.Criteria()))
            names << s->Name;
        return names;
    }
    // Groups 0 "A", 1 "B", 2 "C": Aldera in A and B, Brisk in A, B and C.
    void addGroups()
    {
        u.query(QStringLiteral(
            "insert into groups (ID, name, description) values (0, 'A', ''), (1, 'B', ''), (2, 'C', '')"));
        u.query(QStringLiteral("insert into systemGroups values (30000001, 0), (30000001, 1), (30000002, 0), "
                               "(30000002, 1), (30000002, 2)"));
        u.load();
    }
    // Sets the check state of every item whose text matches the name. The tests read hits right
    // after, so this change alone triggers a new search.
    void tick(const QString& name, bool on = true)
    {
        for (int i = 0; i < form.cbGroups->count(); ++i)
            if (form.cbGroups->item(i)->text() == name)
                form.cbGroups->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // Index 0 is "或" (any ticked group) and index 1 is "且" (every ticked group), as the expected
    // hits below show.
    void combine(int index)
    {
        form.cbAndOr->setCurrentIndex(index);
        emit form.cbAndOr->activated(index); // as the user's choice does
    }
};

} // namespace

class TestSearchForm : public QObject {
    Q_OBJECT

private slots:
    // Defaults of a fresh window: status text, three pages, any-group and all-notes options, "或"
    // combination, and the notes column header.
    void components()
    {
        Search s;
        QCOMPARE(s.form.windowTitle(), QStringLiteral("星系搜索"));
        QCOMPARE(s.form.searchStatus->text(), QStringLiteral("没有找到"));
        QCOMPARE(s.form.Pages->count(), 3);
        QCOMPARE(s.form.Pages->tabText(1), QStringLiteral("组"));
        QVERIFY(s.form.rbAnyGroup->isChecked());
        QVERIFY(s.form.rbAllNotes->isChecked());
        QCOMPARE(s.form.cbAndOr->currentText(), QStringLiteral("或"));
        QCOMPARE(s.form.SystemList->headerItem()->text(4), QStringLiteral("注释"));
    }

    // Each edit of a name field emits Searched once. Typing into one field empties the other two
    // without emitting more.
    void nameFieldsClearEachOtherWithoutExtraSearches()
    {
        Search s;
        QTest::keyClicks(s.form.edSystem, QStringLiteral("A"));
        QCOMPARE(s.searches.size(), 1);
        // The search runs on one character but lists nothing.
        QVERIFY(s.hits().isEmpty()); // one character lists nothing
        QCOMPARE(s.form.searchStatus->text(), QStringLiteral("没有找到"));

        QTest::keyClicks(s.form.edSystem, QStringLiteral("L"));
        QCOMPARE(s.searches.size(), 2);
        QVERIFY(s.hits().contains(QStringLiteral("Aldera")));
        QVERIFY(s.hits().contains(QStringLiteral("Galloway"))); // "al" inside, in any case
        QCOMPARE(s.hits(), s.expected());
        // The status text comes from SearchStatusText for the number of rows shown.
        QCOMPARE(s.form.searchStatus->text(), SearchStatusText(int(s.hits().size())));

        // setText counts as one change, giving the third search.
        s.form.edRegion->setText(QStringLiteral("x"));
        QCOMPARE(s.searches.size(), 3);
        QTest::keyClicks(s.form.edConst, QStringLiteral("Ma"));
        QCOMPARE(s.searches.size(), 5); // one per key typed, none for the fields it empties
        QVERIFY(s.form.edSystem->text().isEmpty());
        QVERIFY(s.form.edRegion->text().isEmpty());
        QCOMPARE(s.hits(), s.expected());
        QVERIFY(s.hits().contains(QStringLiteral("Kell"))); // constellation Marrow
    }

    // With the any-group option, every system in at least one group is listed. Ticking a group
    // switches to the member option and filters by the ticked groups.
    void groupsWithOrAndAnd()
    {
        Search s;
        s.addGroups();
        QCOMPARE(s.form.cbGroups->count(), 3);
        s.form.Pages->setCurrentWidget(s.form.tabGroup);
        QCOMPARE(s.hits(), QStringList({ "Aldera", "Brisk" })); // any group
        s.tick(QStringLiteral("C"));
        QVERIFY(s.form.rbGroupMember->isChecked());
        QCOMPARE(s.hits(), QStringList({ "Brisk" }));
        s.tick(QStringLiteral("C"), false);
        QVERIFY(s.hits().isEmpty()); // nothing ticked
        s.tick(QStringLiteral("A"));
        s.tick(QStringLiteral("B"));
        // With "且", A and B: Aldera and Brisk are both in both groups.
        s.combine(1);
        QCOMPARE(s.hits(), QStringList({ "Aldera", "Brisk" }));
        s.tick(QStringLiteral("C"));
        QCOMPARE(s.hits(), QStringList({ "Brisk" })); // Aldera is not in C
        s.combine(0);
        QCOMPARE(s.hits(), QStringList({ "Aldera", "Brisk" }));
        // The any-group option ignores ticks and lists every grouped system again.
        s.form.rbAnyGroup->click();
        QCOMPARE(s.hits(), QStringList({ "Aldera", "Brisk" }));
    }

    // Deletes group 0 and renames group 1 in the database, then reloads. The list is rebuilt with
    // two entries, and the tick set on B follows group 1 through its rename.
    void groupListFollowsTheReload()
    {
        Search s;
        s.addGroups();
        s.tick(QStringLiteral("B"));
        s.u.query(QStringLiteral("delete from groups where ID = 0"));
        s.u.query(QStringLiteral("update groups set name = 'Bee' where ID = 1"));
        s.u.session.ReloadSystemGroups();
        QCOMPARE(s.form.cbGroups->count(), 2);
        QCOMPARE(s.form.cbGroups->item(0)->text(), QStringLiteral("Bee"));
        QCOMPARE(s.form.cbGroups->item(0)->checkState(), Qt::Checked); // a surviving group keeps its tick
        QCOMPARE(s.form.Criteria().Ticked.size(), std::size_t(1));
    }

    // Notes are set on the system objects directly. With the all-notes option, every system that
    // has a note is listed.
    void notesIgnoringCase()
    {
        Search s;
        s.sys("Aldera")->Note = QStringLiteral("Meet at DOCK");
        s.sys("Brisk")->Note = QStringLiteral("quiet dock");
        s.form.Pages->setCurrentWidget(s.form.tabNotes);
        QCOMPARE(s.hits(), QStringList({ "Aldera", "Brisk" }));
        // Typing switches to the text option, and the match ignores case: "QUIET" finds "quiet
        // dock".
        QTest::keyClicks(s.form.edNote, QStringLiteral("QUIET"));
        QVERIFY(s.form.rbNoteText->isChecked());
        QCOMPARE(s.hits(), QStringList({ "Brisk" }));
        QCOMPARE(s.form.searchStatus->text(), QStringLiteral("找到 1 个结果"));
        QCOMPARE(s.form.SystemList->topLevelItem(0)->text(4), QStringLiteral("quiet dock"));
    }

    // Filling the list emits no selection. Making a row current emits its system, and clearing the
    // selection emits nullptr.
    void selectionGoesToTheInspector()
    {
        Search s;
        s.form.edSystem->setText(QStringLiteral("Aldera"));
        QCOMPARE(s.hits(), QStringList({ "Aldera" }));
        QVERIFY(s.selected.isEmpty()); // filling the list selects nothing
        s.form.SystemList->setCurrentItem(s.form.SystemList->topLevelItem(0));
        QCOMPARE(s.selected, QList<TSystem*>({ s.sys("Aldera") }));
        s.form.SystemList->clearSelection();
        QCOMPARE(s.selected.last(), nullptr); // no row: the inspector shows nothing
    }

    // With no current row, the route entries are hidden but select-on-map still shows.
    void popupMenuAndDoubleClick()
    {
        Search s;
        QSignalSpy views(&s.u.session, &TSession::ViewChanged);
        s.form.edSystem->setText(QStringLiteral("Brisk"));
        s.form.PopupMenu1Popup();
        QVERIFY(!s.form.setstart1->isVisible());
        QVERIFY(s.form.Selectonmap1->isVisible());
        s.form.SystemList->setCurrentItem(s.form.SystemList->topLevelItem(0));
        // Opening the menu on a row makes its system the galaxy's selected system and names it in
        // the three route entries.
        s.form.PopupMenu1Popup();
        QCOMPARE(s.u.g().SelectedSystem, s.sys("Brisk"));
        QCOMPARE(s.form.setstart1->text(), QStringLiteral("将 Brisk 设为起点"));
        QCOMPARE(s.form.setend1->text(), QStringLiteral("将 Brisk 设为终点"));
        QCOMPARE(s.form.setwaypoint1->text(), QStringLiteral("将 Brisk 添加为航标"));
        // Setting the start puts Brisk as the single entry of the plan.
        s.form.setstart1->trigger();
        QCOMPARE(s.u.session.Plan().Count(), 1);
        QCOMPARE(s.u.session.Plan().At(0).System, s.sys("Brisk"));

        s.selected.clear();
        // A double click emits the system's selection and one ViewChanged.
        s.form.SystemListDblClick();
        QCOMPARE(s.selected, QList<TSystem*>({ s.sys("Brisk") }));
        QCOMPARE(views.size(), 1); // the map centres on it
    }

    // Detaching the galaxy empties both the result list and the group list.
    void galaxyGoingEmptiesTheList()
    {
        Search s;
        s.form.edSystem->setText(QStringLiteral("Aldera"));
        QCOMPARE(s.hits().size(), 1);
        s.u.session.AttachGalaxy(nullptr);
        QVERIFY(s.hits().isEmpty());
        QCOMPARE(s.form.cbGroups->count(), 0);
    }
};

QTEST_MAIN(TestSearchForm)
#include "tst_searchform.moc"
