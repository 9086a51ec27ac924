// The agent and station inspectors on the tiny universe: what they show, the chain between them
// and the system inspector, and when they write notes, marks and office groups.
#include "routing/uRoute.h"
#include "search/forms/agentProps.h"
#include "search/forms/stationProps.h"
#include "search/forms/systemProps.h"
#include "searchfixture.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

// Each top-level item's cells in all columns, joined by "|", one string per row. Child items are
// not included.
QStringList Rows(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The forms are declared after u, so they are built after the session exists and destroyed before
// it.
struct Inspectors {
    SearchUniverse u;
    TSystemProps system { u.session };
    TAgentPropsForm agent { u.session };
    TStationPropsForm station { u.session };
    QStringList messages;

    Inspectors()
    {
        // Messages from all three forms are collected instead of shown, so the tests can count and
        // read them.
        for (auto* show : { &agent.ShowMessage, &station.ShowMessage, &system.ShowMessage })
            *show = [this](const QString& text) { messages << text; };
    }
    TAgent* agentNamed(qint32 id) const { return u.g().AgentByID(id); }
    // Returns "note,myAgent" as joined by query, or an empty string when the agent has no stored
    // row.
    QString storedAgent(qint32 id) const
    {
        return u.query(QStringLiteral("select agentNote, myAgent from agentNotes where agentID = ?"), { id });
    }
    QString storedStationNote(qint32 id) const
    {
        return u.query(QStringLiteral("select stationNote from stationNotes where stationID = ?"), { id });
    }
};

} // namespace

class TestInspectors : public QObject {
    Q_OBJECT

private slots:
    void agentShowsItsChain()
    {
        Inspectors i;
        // Three characters: one in Aldera, one with no system, and one in Vesk. The distance list
        // shows one row for each.
        auto* mine = new TCharacterLocation { QStringLiteral("Pilot"), i.u.sys(QStringLiteral("Aldera")) };
        auto* lost = new TCharacterLocation { QStringLiteral("Lost"), nullptr };
        auto* away = new TCharacterLocation { QStringLiteral("Away"), i.u.sys(QStringLiteral("Vesk")) };
        i.u.g().Characters.Add(QStringLiteral("Pilot=Aldera"), mine);
        i.u.g().Characters.Add(QStringLiteral("Lost=Nowhere"), lost);
        i.u.g().Characters.Add(QStringLiteral("Away=Vesk"), away);
        TAgent* mara = i.agentNamed(3008001);
        i.u.session.ShowAgent(mara, false, false);
        QCOMPARE(i.agent.Shown(), mara);
        QCOMPARE(Rows(i.agent.Props),
            (QStringList { "姓名|Mara Solen", "势力|Solari Dominion", "公司|Solari Navy",
                "部门|" + mara->DivisionName(), "等级|4", "质量|20", "星系|Aldera",
                "空间站|" + mara->Station->Name }));
        // Pilot, in Aldera, is 0 jumps away. A character without a system shows "-". As the last
        // check shows, the number is PathLength minus one.
        QCOMPARE(
            Rows(i.agent.distList), (QStringList { "Pilot|Aldera|0", "Lost|Nowhere|-", "Away|Vesk|-1" }));
        // Showing with both keep flags false moves the system and station inspectors to the
        // agent's system and station.
        QCOMPARE(i.system.Shown(), i.u.sys(QStringLiteral("Aldera")));
        QCOMPARE(i.station.Shown(), mara->Station);
        QCOMPARE(Rows(i.station.distList), Rows(i.agent.distList));
        QVERIFY(i.station.agentList->topLevelItemCount() == int(mara->Station->Agents.size()));

        // keepSystem and keepStation leave the other inspectors where they are.
        TAgent* nyla = i.agentNamed(3008008);
        i.u.session.ShowAgent(nyla, true, true);
        QCOMPARE(i.agent.Shown(), nyla);
        QCOMPARE(i.system.Shown(), i.u.sys(QStringLiteral("Aldera")));
        QCOMPARE(i.station.Shown(), mara->Station);
        // The first row is the Pilot in Aldera, measured to Nyla's system, Mirth.
        QCOMPARE(i.agent.distList->topLevelItem(0)->text(2),
            QString::number(
                PathLength(i.u.g(), i.u.sys(QStringLiteral("Aldera")), i.u.sys(QStringLiteral("Mirth")))
                - 1));
    }

    void agentSaveRules()
    {
        Inspectors i;
        TAgent* nyla = i.agentNamed(3008008);
        TAgent* ilsa = i.agentNamed(3008003);
        i.agent.ShowAgent(nyla, true, true);
        // Editing the note updates nyla->Note at once, but nothing is stored yet.
        i.agent.notes->setPlainText(QStringLiteral("say \"hi\""));
        QCOMPARE(nyla->Note, QStringLiteral("say \"hi\""));
        QCOMPARE(i.storedAgent(nyla->ID), QString());
        // Showing the same agent again saves it again and shows the same.
        i.agent.ShowAgent(nyla, true, true);
        // The stored text has the double quotes as apostrophes, while the editor still shows
        // double quotes.
        QCOMPARE(i.storedAgent(nyla->ID), QStringLiteral("say 'hi',0"));
        QCOMPARE(i.agent.notes->toPlainText(), QStringLiteral("say \"hi\""));
        // Adding an agent without a note inserts a row with an empty note and the mark.
        i.agent.ShowAgent(ilsa, true, true);
        // Marking an agent is stored at once, even with no note.
        i.agent.addMyAgentsClick();
        QVERIFY(ilsa->MyAgent);
        QCOMPARE(i.storedAgent(ilsa->ID), QStringLiteral(",1"));
        // Closing saves the shown agent; a note emptied with no mark loses its row.
        i.agent.ShowAgent(nyla, true, true);
        i.agent.notes->clear();
        // Closing returns true once the save succeeds, and leaves no agent shown.
        QVERIFY(i.agent.FormClose());
        QCOMPARE(i.storedAgent(nyla->ID), QString());
        QCOMPARE(i.agent.Shown(), nullptr);
    }

    void agentSaveFailureKeepsIt()
    {
        Inspectors i;
        TAgent* nyla = i.agentNamed(3008008);
        i.agent.ShowAgent(nyla, true, true);
        i.agent.notes->setPlainText(QStringLiteral("keep me"));
        // Triggers make every insert, update and delete on agentNotes abort.
        i.u.failWrites(QStringLiteral("agentNotes"));
        // When saving the shown agent fails, the switch is refused: Nyla stays shown, one message
        // appears, and the log line carries the unsaved note text.
        QVERIFY(!i.agent.ShowAgent(i.agentNamed(3008001), true, true));
        QCOMPARE(i.agent.Shown(), nyla);
        QCOMPARE(i.messages.size(), 1);
        QVERIFY(i.u.log.last().contains(QStringLiteral("keep me")));
        i.u.allowWrites(QStringLiteral("agentNotes"));
        // Once writes are allowed again, the same switch succeeds and stores the kept note.
        QVERIFY(i.agent.ShowAgent(i.agentNamed(3008001), true, true));
        QCOMPARE(i.storedAgent(nyla->ID), QStringLiteral("keep me,0"));
    }

    void stationSaveRules()
    {
        Inspectors i;
        // Two office groups are inserted into custom.db and then the universe is reloaded, so the
        // station form lists both.
        i.u.query(QStringLiteral(
            "insert into officeGroups (ID, name, color) values (0, 'trade', 255), (1, 'home', 0)"));
        i.u.load();
        TStation* tarn = i.u.g().StationByID(60000005);
        TStation* aldera = i.u.g().StationByID(60000001);
        // The system inspector is set first, so the check can show that ShowStation with true
        // leaves it on Aldera.
        i.u.session.SelectSystem(i.u.sys(QStringLiteral("Aldera")));
        i.station.ShowStation(tarn, true);
        QCOMPARE(Rows(i.station.props), (QStringList { "名称|" + tarn->Name, "公司|Vey Holdings" }));
        QCOMPARE(i.station.facs->topLevelItem(0)->text(0), QStringLiteral("市场"));
        QCOMPARE(i.station.cbOfficeGroup->count(), 2);
        QCOMPARE(i.system.Shown(), i.u.sys(QStringLiteral("Aldera")));

        // A tick is written at once and moves the system inspector to the station's system.
        i.station.cbOfficeGroup->item(1)->setCheckState(Qt::Checked);
        QCOMPARE(
            i.u.query(QStringLiteral("select officeGroupID from stationOffices where stationID = 60000005")),
            QStringLiteral("1"));
        QCOMPARE(tarn->OfficeGroups.size(), std::size_t(1));
        QCOMPARE(i.system.Shown(), i.u.sys(QStringLiteral("Tarn")));

        // The note is written when the window closes; showing the station again reads it back.
        i.station.memoOfficeComment->setPlainText(QStringLiteral("dock here"));
        QCOMPARE(i.storedStationNote(tarn->ID), QString());
        // Closing writes the note, shows no station and empties the properties list.
        i.station.close();
        QCOMPARE(i.storedStationNote(tarn->ID), QStringLiteral("dock here"));
        QCOMPARE(i.station.Shown(), nullptr);
        QCOMPARE(i.station.props->topLevelItemCount(), 0);
        i.station.ShowStation(tarn, true);
        QCOMPARE(i.station.memoOfficeComment->toPlainText(), QStringLiteral("dock here"));
        // Showing the shown station again changes nothing; another one saves it first.
        i.station.memoOfficeComment->setPlainText(QString());
        i.station.ShowStation(tarn, true);
        QCOMPARE(i.storedStationNote(tarn->ID), QStringLiteral("dock here"));
        i.station.ShowStation(aldera, false);
        QCOMPARE(i.storedStationNote(tarn->ID), QString());
        QCOMPARE(i.system.Shown(), i.u.sys(QStringLiteral("Aldera")));
    }

    void stationAgentsOpenTheAgentInspector()
    {
        Inspectors i;
        TStation* aldera = i.u.g().StationByID(60000001);
        i.station.ShowStation(aldera, true);
        // Each row is name, level and quality for the agents at the station.
        QCOMPARE(Rows(i.station.agentList), (QStringList { "Mara Solen|4|20", "Tovin Ashe|1|-20" }));
        // Selecting a row opens that agent, Tovin Ashe (3008002), in the agent inspector. The
        // system inspector stays empty.
        i.station.agentList->setCurrentItem(i.station.agentList->topLevelItem(1));
        QCOMPARE(i.agent.Shown(), i.agentNamed(3008002));
        QCOMPARE(i.system.Shown(), nullptr);
    }

    void galaxyGoingSavesBoth()
    {
        Inspectors i;
        TAgent* nyla = i.agentNamed(3008008);
        i.agent.ShowAgent(nyla, true, true);
        i.agent.notes->setPlainText(QStringLiteral("n"));
        i.station.ShowStation(i.u.g().StationByID(60000004), true);
        i.station.memoOfficeComment->setPlainText(QStringLiteral("s"));
        // Detaching the galaxy saves both pending notes, then clears both inspectors.
        i.u.session.AttachGalaxy(nullptr);
        QCOMPARE(i.storedAgent(3008008), QStringLiteral("n,0"));
        QCOMPARE(i.storedStationNote(60000004), QStringLiteral("s"));
        QCOMPARE(i.agent.Shown(), nullptr);
        QCOMPARE(i.station.Shown(), nullptr);
    }
};

// QTEST_MAIN is used because the forms are widgets and need a full application object.
QTEST_MAIN(TestInspectors)
#include "tst_inspectors.moc"
