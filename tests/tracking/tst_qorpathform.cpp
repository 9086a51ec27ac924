// The client-folder dialog's rules, and tracking wired through the main window: the list files,
// the monitors' start and stop, characters on the map, set as start from the map, the dialog's OK.
#include "app/forms/main.h"
#include "app/forms/windowlist.h"
#include "app/uPositioner.h"
#include "app/uSession.h"
#include "mapview/forms/map.h"
#include "model/uGalaxy.h"
#include "routing/forms/routePlanner.h"
#include "testsupport.h"
#include "tracking/forms/qorPaths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const auto Jump = testsupport::jumpLine;
const auto Log = testsupport::trackingLog;

QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        const QVariant check = item->data(Qt::CheckStateRole);
        items << item->text() + (!check.isValid() ? "" : check.toInt() == Qt::Checked ? " [x]" : " [ ]");
    }
    return items;
}

// Whether the application log holds message (after its time stamp).
bool Logged(const TMainForm& main, const QString& message)
{
    for (const QString& line : main.LogLines())
        if (line.endsWith(QLatin1Char(' ') + message))
            return true;
    return false;
}

TCharacterLocation* At(const TGalaxy& g, const QString& name)
{
    const int i = CharacterIndex(g, name);
    return i < 0 ? nullptr : g.Characters.Object(i);
}

// Runs action once the dialog's own event loop has started; action ends the dialog.
void WhenShown(TQORPathForm* form, std::function<void()> action)
{
    QTimer::singleShot(0, form, action);
}

} // namespace

class TstQorPathForm : public QObject {
    Q_OBJECT

private slots:
    void dialogRules();
    void mainWindowTracks();
};

void TstQorPathForm::dialogRules()
{
    testsupport::TTestGalaxy g;
    g.Add(30000001, "Aaa", 0, 0, 0.5);
    UpdateCharacterLocation(g.galaxy, "Bob", "Aaa", false);
    UpdateCharacterLocation(g.galaxy, "Ann", "Aaa", true);
    TSession session;
    session.AttachGalaxy(&g.galaxy);
    TQORPathForm form(session);
    QCOMPARE(form.windowTitle(), QStringLiteral("指定QOR客户端安装路径"));
    QCOMPARE(form.spinDays->value(), 10);

    form.Fill({ "/a/" }, 7);
    QCOMPARE(Items(form.pathList), QStringList({ "/a/" }));
    QCOMPARE(Items(form.lbIgnore), QStringList({ "Bob [x]", "Ann [ ]" }));
    QCOMPARE(form.Days(), 7);
    form.spinDays->setValue(-5); // no lower bound: a negative limit skips every log
    QCOMPARE(form.Days(), -5);

    // Add takes the chosen file's folder once; a cancelled choice adds nothing. Delete removes
    // the selected folder.
    QString chosen = QStringLiteral("/opt/Spiel Ordner Ærø/qor.exe");
    form.OpenDialog1 = [&chosen] { return chosen; };
    form.BitBtn2->click();
    form.BitBtn2->click();
    chosen.clear();
    form.BitBtn2->click();
    QCOMPARE(form.Folders(), QStringList({ "/a/", "/opt/Spiel Ordner Ærø/" }));
    form.pathList->setCurrentRow(0);
    form.BitBtn3->click();
    QCOMPARE(form.Folders(), QStringList({ "/opt/Spiel Ordner Ærø/" }));
    form.pathList->setCurrentRow(-1);
    form.BitBtn3->click(); // nothing selected
    QCOMPARE(form.Folders().size(), 1);

    // a check mark acts on the character at once; Cancel puts the marks back
    form.lbIgnore->item(0)->setCheckState(Qt::Unchecked);
    form.lbIgnore->item(1)->setCheckState(Qt::Checked);
    QVERIFY(At(g.galaxy, "Bob")->Ignored && !At(g.galaxy, "Ann")->Ignored);
    WhenShown(&form, [&form] { form.BitBtn4->click(); });
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    QVERIFY(!At(g.galaxy, "Bob")->Ignored && At(g.galaxy, "Ann")->Ignored);
    // OK keeps them
    form.Fill({}, 7);
    form.lbIgnore->item(0)->setCheckState(Qt::Unchecked);
    WhenShown(&form, [&form] { form.BitBtn1->click(); });
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    QVERIFY(At(g.galaxy, "Bob")->Ignored);
    QCOMPARE(IgnoredFromCharacters(g.galaxy), QStringList({ "Bob", "Ann" }));
    session.AttachGalaxy(nullptr);
}

void TstQorPathForm::mainWindowTracks()
{
    testsupport::TempHome home;
    QTemporaryDir clients;
    const QString client = clients.filePath(QStringLiteral("Spiel Ordner Ærø")) + '/';
    const QString missing = clients.filePath(QStringLiteral("missing")) + '/';
    const QString logs = ClientLogFolder(client);
    QVERIFY(QDir().mkpath(logs));
    testsupport::writeFile(logs + "20240101.txt", Log("Pilot Ærø", "Aldera"));
    testsupport::writeFile(logs + "20240102.txt", Log("Ghost", "Nowhere"));
    testsupport::writeFile(home.file(ClientFoldersFileName), (client + "\r\n" + missing + "\r\n").toUtf8());
    testsupport::writeFile(home.file(IgnoredCharactersFileName), "Hidden One\r\n");

    TMainForm main(home.path());
    QVERIFY(!main.Failed());
    auto* map = new TMapForm(*main.Session);
    main.AddToolWindow(
        { map, QStringLiteral("MapForm"), TagStoreAll, main.acWindowMap2D, TLayoutPlace::Map, true });
    auto* paths = new TQORPathForm(*main.Session, &main);
    main.AddToolWindow({ paths, QStringLiteral("QORPathForm"), TagNotStored });
    auto* planner = new TRouteForm(*main.Session);
    main.AddToolWindow(
        { planner, QStringLiteral("RouteForm"), TagStoreAll, main.acWindowRoute, TLayoutPlace::Route, true });
    QCOMPARE(main.QORPathForm.data(), paths);
    QSignalSpy changed(main.Session, &TSession::CharactersChanged);
    main.show();
    QVERIFY(main.LoadSequence());

    // the list files, the monitor of the folder with logs, a log line for the one without
    QCOMPARE(main.ClientFolders, QStringList({ client, missing }));
    QCOMPARE(main.IgnoredCharacters, QStringList({ "Hidden One" }));
    QVERIFY(Logged(main, "thread: unable to set workfolder to " + missing));
    QVERIFY(Logged(main, "thread0: start monitoring " + client));
    QVERIFY(main.Tracker());
    QCOMPARE(main.Tracker()->MonitorCount(), 1);

    // the readings reach the character list through the session
    TGalaxy& g = *main.Galaxy();
    TSystem* aldera = g.SystemByName(QStringLiteral("Aldera"));
    TSystem* tarn = g.SystemByName(QStringLiteral("Tarn"));
    QVERIFY(aldera && tarn);
    QTRY_VERIFY(At(g, "Pilot Ærø") && At(g, "Ghost"));
    QCOMPARE(At(g, "Pilot Ærø")->System, aldera);
    QCOMPARE(At(g, "Ghost")->System, nullptr); // an unknown system: listed, not placed
    QVERIFY(At(g, "Hidden One") && At(g, "Hidden One")->Ignored); // the placeholder survived the start
    QVERIFY(changed.count() >= 3);

    // the map draws the placed character, and the tool bar's switch hides it
    QVERIFY(main.acShowCharacters->isChecked());
    main.Redraw();
    const QImage shown = map->box->Image();
    main.acShowCharacters->trigger();
    QVERIFY(!g.Display.ShowCharacters);
    QVERIFY(map->box->Image() != shown);
    main.acShowCharactersExecute(); // the handler copies the check mark as it stands
    QVERIFY(!g.Display.ShowCharacters);
    main.acShowCharacters->trigger();
    QCOMPARE(map->box->Image(), shown);

    // set as start from the map's pop-up menu with the character's system
    g.SelectedSystem = At(g, "Pilot Ærø")->System;
    map->setstart1->trigger();
    QCOMPARE(planner->Plan().Systems().front(), aldera);

    // a move while running
    {
        QFile log(logs + "20240101.txt");
        QVERIFY(log.open(QIODevice::Append));
        log.write(Jump("Tarn"));
    }
    QTRY_COMPARE(At(g, "Pilot Ærø")->System, tarn);

    // the dialog's OK without changes: the list refills, the ignored placeholder stays
    QStringList listed, folders;
    WhenShown(paths, [paths, &listed, &folders] {
        listed = Items(paths->lbIgnore);
        folders = paths->Folders();
        paths->BitBtn1->click();
    });
    main.acQORpathExecute();
    QCOMPARE(listed, QStringList({ "Hidden One [ ]", "Ghost [x]", "Pilot Ærø [x]" }));
    QCOMPARE(folders, QStringList({ client, missing }));
    QCOMPARE(main.IgnoredCharacters, QStringList({ "Hidden One" }));
    QTRY_VERIFY(At(g, "Pilot Ærø"));
    QCOMPARE(At(g, "Pilot Ærø")->System, tarn);

    // unchecking a character and OK: ignored from now on, and no longer drawn
    QTRY_VERIFY(At(g, "Ghost"));
    WhenShown(paths, [paths] {
        paths->lbIgnore->findItems("Pilot Ærø", Qt::MatchExactly).value(0)->setCheckState(Qt::Unchecked);
        paths->spinDays->setValue(0);
        paths->BitBtn1->click();
    });
    main.acQORpathExecute();
    QCOMPARE(main.IgnoredCharacters, QStringList({ "Hidden One", "Pilot Ærø" }));
    QCOMPARE(main.DayLimit, 0);
    QTRY_VERIFY(At(g, "Pilot Ærø") && At(g, "Pilot Ærø")->System);
    QVERIFY(At(g, "Pilot Ærø")->Ignored);
    main.Redraw();
    const QImage ignored = map->box->Image();
    main.acShowCharacters->trigger();
    QCOMPARE(map->box->Image(), ignored); // nothing left to hide
    main.acShowCharacters->trigger();

    // closing stops the monitors before the galaxy goes and writes both files
    main.close();
    QVERIFY(!main.Galaxy());
    QCOMPARE(main.Tracker(), nullptr);
    QCOMPARE(testsupport::readFile(home.file(ClientFoldersFileName)),
        (client + "\r\n" + missing + "\r\n").toUtf8());
    QCOMPARE(testsupport::readFile(home.file(IgnoredCharactersFileName)),
        QStringLiteral("Hidden One\r\nPilot Ærø\r\n").toUtf8());
}

QTEST_MAIN(TstQorPathForm)
#include "tst_qorpathform.moc"
