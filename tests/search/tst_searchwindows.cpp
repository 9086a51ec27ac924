// The agent and station search windows on the tiny universe: criteria lists and their marks, the
// jumps column, messages, sorting by the clicked column and the user's own agents and stations.
#include "routing/uRoute.h"
#include "search/forms/searchAgent.h"
#include "search/forms/searchCommon.h"
#include "search/forms/stationSearch.h"
#include "searchfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// Texts of one column for each top-level row, in displayed order, so sort checks read the list
// after sorting.
QStringList Column(const QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

// Texts of every combo box entry, in order.
QStringList Items(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Agent window with messages captured. The lists are filled before FormShow, the same order the
// station test uses.
struct AgentWindow {
    SearchUniverse u;
    TSearchAgentForm form { u.session };
    QStringList messages;
    AgentWindow()
    {
        form.ShowMessage = [this](const QString& text) { messages << text; };
        form.FillCriteriaLists();
        form.FormShow();
    }
};

} // namespace

class TestSearchWindows : public QObject {
    Q_OBJECT

private slots:
    // The faction list starts with "无", and the rest is sorted ignoring case. The corporation list
    // includes "-1=unknown", and close-to starts with "无" then the current selected system.
    void criteriaListsAndMarks()
    {
        AgentWindow w;
        const QStringList factions = Items(w.form.cbFaction);
        QCOMPARE(factions.first(), QStringLiteral("无"));
        QStringList sorted = factions.mid(1);
        std::sort(sorted.begin(), sorted.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(factions.mid(1), sorted);
        QVERIFY(Items(w.form.cbCorporation).contains(QStringLiteral("-1=unknown")));
        QCOMPARE(Items(w.form.cbCloseTo).mid(0, 2),
            (QStringList { QStringLiteral("无"), QStringLiteral("当前选择星系") }));

        // The base colour given to a widget whose criterion is active.
        const QColor pale(0xD5, 0xDE, 0xFF);
        w.form.cbFaction->setCurrentIndex(1);
        w.form.edName->setText(QStringLiteral("a"));
        QVERIFY(searchforms::IsMarkedActive(w.form.cbFaction));
        QCOMPARE(w.form.cbFaction->palette().color(QPalette::Base), pale);
        QCOMPARE(w.form.edName->palette().color(QPalette::Base), pale);
        QVERIFY(!searchforms::IsMarkedActive(w.form.cbDivision));
        w.form.rbOR->setChecked(true);
        // Reset clears each criterion and its mark but keeps the AND/OR choice.
        w.form.btnResetClick();
        QCOMPARE(w.form.cbFaction->currentIndex(), 0);
        QVERIFY(!searchforms::IsMarkedActive(w.form.cbFaction));
        QVERIFY(!searchforms::IsMarkedActive(w.form.edName));
        QVERIFY(w.form.edName->text().isEmpty());
        QVERIFY(w.form.rbOR->isChecked()); // kept
    }

    void jumpsColumn()
    {
        AgentWindow w;
        // Level 0 with operator index 2 lists all eight agents, as the count below shows.
        w.form.spinLevel->setValue(0);
        w.form.opLevel->setCurrentIndex(2);
        // No system in the inspector: every cell "-".
        w.form.cbCloseTo->setCurrentIndex(1);
        w.form.RunAgentSearch();
        QCOMPARE(w.form.AgentList->topLevelItemCount(), 8);
        QCOMPARE(Column(w.form.AgentList, 6), QStringList(8, QStringLiteral("-")));
        QCOMPARE(w.form.resultPanel->text(), QStringLiteral("找到 8 个代理人"));
        // Aldera's agents 0, Vesk's "-", the others PathLength - 1.
        w.u.session.SelectSystem(w.u.sys(QStringLiteral("Aldera")));
        w.form.RunAgentSearch();
        const QStringList jumps = Column(w.form.AgentList, 6);
        const QStringList systems = Column(w.form.AgentList, 7);
        // Agents in Aldera show 0, those whose PathLength is negative show "-", and all others
        // show PathLength minus one.
        for (int i = 0; i < jumps.size(); ++i) {
            const qint32 length = PathLength(w.u.g(), w.u.sys(systems[i]), w.u.sys(QStringLiteral("Aldera")));
            const QString expected = systems[i] == QStringLiteral("Aldera") ? QStringLiteral("0")
                : length < 0                                                ? QStringLiteral("-")
                                                                            : QString::number(length - 1);
            QCOMPARE(jumps[i], expected);
        }
        // Without a reference the cell is a blank and the stored distance stays.
        TAgent* oren = w.u.g().AgentByID(3008007);
        // After the Aldera search, this agent's JumpScratch holds NoJumps; running again without a
        // reference leaves it unchanged.
        QCOMPARE(oren->JumpScratch, searchdistances::NoJumps);
        w.form.cbCloseTo->setCurrentIndex(0);
        w.form.RunAgentSearch();
        QCOMPARE(Column(w.form.AgentList, 6), QStringList(8, QStringLiteral(" ")));
        QCOMPARE(oren->JumpScratch, searchdistances::NoJumps);
    }

    // No criteria: one message and a count of 0. A non-numeric value in the RS field with operator
    // index 1 adds a second message and clears the list.
    void messages()
    {
        AgentWindow w;
        w.form.RunAgentSearch();
        QCOMPARE(w.messages, QStringList { QStringLiteral("no search criteria selected") });
        QCOMPARE(w.form.resultPanel->text(), QStringLiteral("找到 0 个代理人"));
        w.form.opRS->setCurrentIndex(1);
        w.form.edRS->setText(QStringLiteral("lots"));
        w.form.RunAgentSearch();
        QCOMPARE(w.messages.last(), QStringLiteral("invalid numerical value: lots"));
        QCOMPARE(w.form.AgentList->topLevelItemCount(), 0);
        // A quote in the name is only a character.
        w.form.opRS->setCurrentIndex(0);
        w.form.edName->setText(QStringLiteral("\""));
        w.form.RunAgentSearch();
        QCOMPARE(w.messages.size(), 2);
        QCOMPARE(w.form.resultPanel->text(), QStringLiteral("找到 0 个代理人"));
    }

    // The second click on the level column reverses the order; digits joined together show
    // ascending, then descending. Clicking column 0 then sorts by name.
    void sortAndMyAgents()
    {
        AgentWindow w;
        w.form.spinLevel->setValue(0);
        w.form.opLevel->setCurrentIndex(2);
        w.form.RunAgentSearch();
        w.form.AgentListColumnClick(w.form.AgentList, 4);
        QCOMPARE(Column(w.form.AgentList, 4).join(QString()), QStringLiteral("11223345"));
        w.form.AgentListColumnClick(w.form.AgentList, 4);
        QCOMPARE(Column(w.form.AgentList, 4).join(QString()), QStringLiteral("54332211"));
        w.form.AgentListColumnClick(w.form.AgentList, 0);
        QCOMPARE(Column(w.form.AgentList, 0).first(), QStringLiteral("Brenna Holt"));

        // Selecting a row shows the agent; the my-agents page lists the marked ones.
        QSignalSpy shown(&w.u.session, &TSession::AgentShown);
        // Making a row current emits AgentShown once.
        w.form.AgentList->setCurrentItem(w.form.AgentList->topLevelItem(0));
        QCOMPARE(shown.size(), 1);
        // Marked after the first visit to the page, so the page is left and shown again; the list
        // then includes the agent, and the panel counts it.
        w.u.g().AgentByID(3008006)->MyAgent = true;
        w.form.PageControl->setCurrentWidget(w.form.myAgentSheet);
        w.form.PageControl->setCurrentWidget(w.form.TabSheet1);
        w.form.PageControl->setCurrentWidget(w.form.myAgentSheet);
        QCOMPARE(Column(w.form.MyList, 0), QStringList { QStringLiteral("Jessa Quill") });
        QCOMPARE(w.form.resultPanel->text(), QStringLiteral("找到 1 个代理人"));
        w.form.MyList->setCurrentItem(w.form.MyList->topLevelItem(0));
        // On the my-agents page, a current row makes the route entries visible.
        w.form.PopupMenu1Popup();
        QVERIFY(w.form.setstart1->isVisible());
    }

    // Station 60000001 gets two office groups and a note, and station 60000003 a note only. The
    // close-to label here differs from the agent window's.
    void stationWindow()
    {
        SearchUniverse u;
        u.query(QStringLiteral(
            "insert into officeGroups (ID, name, color) values (0, 'trade', 0), (1, 'home', 0)"));
        u.query(QStringLiteral(
            "insert into stationOffices (stationID, officeGroupID) values (60000001, 0), (60000001, 1)"));
        u.query(QStringLiteral(
            "insert into stationNotes (stationID, stationNote) values (60000001, 'HQ'), (60000003, 'x')"));
        u.load();
        TStationSearchForm form { u.session };
        QStringList messages;
        form.ShowMessage = [&messages](const QString& text) { messages << text; };
        form.FillCriteriaLists();
        form.FormShow();
        QCOMPARE(Items(form.cbCloseTo).mid(0, 2),
            (QStringList { QStringLiteral("无"), QStringLiteral("已选择的星系") }));
        form.RunStationSearch();
        QCOMPARE(messages, QStringList { QStringLiteral("no search criteria selected") });

        // The first service (the market) alone lists every station with a market.
        form.facilityList->item(0)->setCheckState(Qt::Checked);
        QVERIFY(searchforms::IsMarkedActive(form.facilityList));
        // Close-to index 1 uses the system selected in the session, here Galloway.
        form.cbCloseTo->setCurrentIndex(1);
        u.session.SelectSystem(u.sys(QStringLiteral("Galloway")));
        form.RunStationSearch();
        QCOMPARE(Column(form.StationList, 2),
            (QStringList { QStringLiteral("Aldera"), QStringLiteral("Galloway"), QStringLiteral("Tarn"),
                QStringLiteral("Vesk") }));
        QCOMPARE(form.resultPanel->text(), QStringLiteral("找到 4 个空间站"));
        // The jumps column ascending starts with Galloway's own "0" and puts "-" last; the second
        // click reverses this.
        form.StationListColumnClick(3);
        QCOMPARE(Column(form.StationList, 3).first(), QStringLiteral("0"));
        QCOMPARE(Column(form.StationList, 3).last(), QStringLiteral("-"));
        form.StationListColumnClick(3);
        QCOMPARE(Column(form.StationList, 3).first(), QStringLiteral("-"));

        form.tabs->setCurrentWidget(form.myStations);
        QCOMPARE(form.MyList->topLevelItemCount(), 2);
        QCOMPARE(
            Column(form.MyList, 2), (QStringList { QStringLiteral("trade, home"), QStringLiteral(" ") }));
        QCOMPARE(form.resultPanel->text(), QStringLiteral("找到 1 个空间站"));

        // Reset clears the service ticks and their mark, leaving Criteria with no services.
        form.btnResetClick();
        QVERIFY(!searchforms::IsMarkedActive(form.facilityList));
        QVERIFY(form.Criteria().Services.empty());
    }
};

QTEST_MAIN(TestSearchWindows)
#include "tst_searchwindows.moc"
