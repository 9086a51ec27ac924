// Client folders and character locations: the two list files, the monitor start-up plan and its
// log lines, the character list rules and the tracker that joins monitors to the galaxy.
#include "testsupport.h"
#include "tracking/qorPaths.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

TLogReading Reading(const QString& character, const QString& system)
{
    TLogReading r;
    r.Kind = TLogLineKind::leStargateJump;
    r.CharacterName = character;
    r.SystemName = system;
    return r;
}

// Keys of the character list, for compact comparisons.
QStringList Keys(const TGalaxy& g)
{
    QStringList keys;
    for (const auto& e : g.Characters)
        keys << e.Key;
    return keys;
}

struct Galaxy : testsupport::TTestGalaxy {
    TSystem* aaa;
    TSystem* bbb;
    Galaxy()
    {
        aaa = Add(30000001, "Aaa", 0, 0, 0.5);
        bbb = Add(30000002, "Bbb", 10, 10, 0.5);
    }
    TCharacterLocation* At(const QString& name) const
    {
        const int i = CharacterIndex(galaxy, name);
        return i < 0 ? nullptr : galaxy.Characters.Object(i);
    }
};

const auto Log = testsupport::trackingLog;

// The log folder of a new client folder.
QString MakeLogFolder(const QString& client)
{
    const QString logs = ClientLogFolder(client);
    if (!QDir().mkpath(logs))
        qFatal("cannot create %s", qPrintable(logs));
    return logs;
}

} // namespace

class TstQorPaths : public QObject {
    Q_OBJECT

private slots:
    void filesRoundTrip();
    void filesReadLeniently();
    void filesWriteFailure();
    void foreignBytesKept();
    void planMonitors();
    void updateCharacterLocation();
    void initialScanKeepsFirstReading();
    void ignoredCharacters();
    void trackerFollowsLogs();
    void dialogRules_data();
    void dialogRules();
    void ignoredFlagsRestored();
    void trackerReportsScansAndProblems();
};

void TstQorPaths::filesRoundTrip()
{
    QTemporaryDir dir;
    const TTrackingFiles files { { QStringLiteral("/home/me/Spiel Ordner Ærø/"),
                                     QStringLiteral("/opt/client two/") },
        { QStringLiteral("Åsa Ødegård"), QStringLiteral("Bob") } };
    QString error;
    QVERIFY(SaveTrackingFiles(dir.path(), files, &error));
    QCOMPARE(testsupport::readFile(dir.filePath(ClientFoldersFileName)),
        QStringLiteral("/home/me/Spiel Ordner Ærø/\r\n/opt/client two/\r\n").toUtf8());
    QCOMPARE(testsupport::readFile(dir.filePath(IgnoredCharactersFileName)),
        QStringLiteral("Åsa Ødegård\r\nBob\r\n").toUtf8());
    const TTrackingFiles back = LoadTrackingFiles(dir.path());
    QCOMPARE(back.ClientFolders, files.ClientFolders);
    QCOMPARE(back.IgnoredCharacters, files.IgnoredCharacters);

    // empty lists give empty files, replacing the old ones
    QVERIFY(SaveTrackingFiles(dir.path(), {}, &error));
    QCOMPARE(testsupport::readFile(dir.filePath(ClientFoldersFileName)), QByteArray());
    QCOMPARE(testsupport::readFile(dir.filePath(IgnoredCharactersFileName)), QByteArray());
}

void TstQorPaths::filesReadLeniently()
{
    QTemporaryDir dir;
    // missing files: empty lists
    TTrackingFiles files = LoadTrackingFiles(dir.path());
    QVERIFY(files.ClientFolders.isEmpty() && files.IgnoredCharacters.isEmpty());
    // written elsewhere: a byte-order mark, bare line ends, an empty line in the middle, no final end
    testsupport::writeFile(dir.filePath(ClientFoldersFileName), "\xEF\xBB\xBF/a/\n\n/b c/\r/d/");
    testsupport::writeFile(dir.filePath(IgnoredCharactersFileName), "Ann\r\n\r\n Bob \r\n");
    files = LoadTrackingFiles(dir.path());
    QCOMPARE(files.ClientFolders, QStringList({ "/a/", "/b c/", "/d/" }));
    QCOMPARE(files.IgnoredCharacters, QStringList({ "Ann", " Bob " }));
}

// Lines in Latin-1, GBK or no encoding at all read as well as they go and are written back with
// their bytes; an edited line is written as typed.
void TstQorPaths::foreignBytesKept()
{
    QTemporaryDir dir;
    const QByteArray clients = QByteArrayLiteral("/home/j\xF6rg/\r\n/opt/\xC4\xE3\xBA\xC3/\r\n\x01\x00\xFF\xFE/\r\n");
    const QByteArray ignored = QByteArrayLiteral("\xC5sa\r\n\xC5sa\r\n");
    testsupport::writeFile(dir.filePath(ClientFoldersFileName), clients);
    testsupport::writeFile(dir.filePath(IgnoredCharactersFileName), ignored);
    TTrackingFiles files = LoadTrackingFiles(dir.path());
    QCOMPARE(files.ClientFolders.size(), 3);
    QCOMPARE(files.ClientFolders[0], QStringLiteral("/home/jörg/"));
    QCOMPARE(files.IgnoredCharacters, QStringList({ QStringLiteral("Åsa"), QStringLiteral("Åsa") }));
    // No file-name function is handed a NUL.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Broken filename")));
    PlanMonitors(files.ClientFolders, 30);
    QVERIFY(SaveTrackingFiles(dir.path(), files));
    QCOMPARE(testsupport::readFile(dir.filePath(ClientFoldersFileName)), clients);
    QCOMPARE(testsupport::readFile(dir.filePath(IgnoredCharactersFileName)), ignored);
    files.ClientFolders[1] = QStringLiteral("/opt/新/");
    QVERIFY(SaveTrackingFiles(dir.path(), files));
    QCOMPARE(testsupport::readFile(dir.filePath(ClientFoldersFileName)),
        QByteArrayLiteral("/home/j\xF6rg/\r\n") + QStringLiteral("/opt/新/\r\n").toUtf8()
            + QByteArrayLiteral("\x01\x00\xFF\xFE/\r\n"));
}

void TstQorPaths::filesWriteFailure()
{
    QTemporaryDir dir;
    // the list file's name is taken by a folder: that file fails, the other is still written
    QVERIFY(QDir(dir.path()).mkdir(ClientFoldersFileName));
    QString error;
    QVERIFY(!SaveTrackingFiles(dir.path(), { { "/a/" }, { "Ann" } }, &error));
    QVERIFY2(error.contains(ClientFoldersFileName), qPrintable(error));
    QCOMPARE(testsupport::readFile(dir.filePath(IgnoredCharactersFileName)), QByteArray("Ann\r\n"));
}

void TstQorPaths::planMonitors()
{
    QTemporaryDir dir;
    const QString withLogs = dir.filePath(QStringLiteral("Spiel Ordner Ærø")) + '/';
    const QString noSlash = dir.filePath(QStringLiteral("second"));
    const QString withoutLogs = dir.filePath(QStringLiteral("empty")) + '/';
    QVERIFY(QDir().mkpath(withLogs + "capture/gamelogs"));
    QVERIFY(QDir().mkpath(noSlash + "/capture/gamelogs"));
    QVERIFY(QDir().mkpath(withoutLogs + "capture"));
    QCOMPARE(ClientLogFolder(noSlash), noSlash + "/capture/gamelogs/");

    const TMonitorStart start = PlanMonitors({ withLogs, withoutLogs, QString(), noSlash }, 30, 5000);
    QCOMPARE(start.LogLines,
        QStringList({ "thread0: set scan limit to 30 days", "thread0: set scan interval to 5 seconds",
            "thread0: start monitoring " + withLogs, "thread: unable to set workfolder to " + withoutLogs,
            "thread: unable to set workfolder to ", "thread3: set scan limit to 30 days",
            "thread3: set scan interval to 5 seconds", "thread3: start monitoring " + noSlash }));
    QCOMPARE(start.Monitors.size(), std::size_t(2));
    QCOMPARE(start.Monitors[0].Index, 0);
    QCOMPARE(start.Monitors[0].LogFolder, withLogs + "capture/gamelogs/");
    QCOMPARE(start.Monitors[1].Index, 3);
    QCOMPARE(start.Monitors[1].ClientFolder, noSlash);
    QCOMPARE(PlanMonitors({ withLogs }, -2, 1499).LogLines.mid(0, 2),
        QStringList({ "thread0: set scan limit to -2 days", "thread0: set scan interval to 1 seconds" }));
}

void TstQorPaths::updateCharacterLocation()
{
    Galaxy g;
    UpdateCharacterLocation(g.galaxy, "Bob", "Aaa", false);
    UpdateCharacterLocation(g.galaxy, "Ann", "Bbb", false);
    QCOMPARE(Keys(g.galaxy), QStringList({ "Bob=Aaa", "Ann=Bbb" }));
    QCOMPARE(g.At("Bob")->System, g.aaa);
    // found without letter case; the name part keeps its first spelling
    UpdateCharacterLocation(g.galaxy, "BOB", "Bbb", true);
    QCOMPARE(Keys(g.galaxy), QStringList({ "Bob=Bbb", "Ann=Bbb" }));
    QCOMPARE(g.At("bob")->System, g.bbb);
    QVERIFY(g.At("bob")->Ignored);
    // a system name in other letter case, or unknown, matches nothing: listed, not placed
    UpdateCharacterLocation(g.galaxy, "Ann", "aaa", false);
    QCOMPARE(Keys(g.galaxy), QStringList({ "Bob=Bbb", "Ann=aaa" }));
    QCOMPARE(g.At("Ann")->System, nullptr);
    UpdateCharacterLocation(g.galaxy, "Cid", "Nowhere", false);
    QCOMPARE(g.At("Cid")->System, nullptr);
    QCOMPARE(g.galaxy.Characters.Count(), 3);
    // a name holding '=' is still one character
    UpdateCharacterLocation(g.galaxy, "A=B", "Aaa", false);
    UpdateCharacterLocation(g.galaxy, "a=b", "Bbb", false);
    QCOMPARE(g.galaxy.Characters.Count(), 4);
    QCOMPARE(g.At("A=B")->System, g.bbb);
}

void TstQorPaths::initialScanKeepsFirstReading()
{
    Galaxy g;
    QVERIFY(HandleLogReading(g.galaxy, {}, Reading("Bob", "Aaa"), true));
    QVERIFY(
        !HandleLogReading(g.galaxy, {}, Reading("bob", "Bbb"), true)); // an older log of the same character
    QCOMPARE(g.At("Bob")->System, g.aaa);
    // during normal running every reading moves the character
    QVERIFY(HandleLogReading(g.galaxy, {}, Reading("Bob", "Bbb"), false));
    QCOMPARE(g.At("Bob")->System, g.bbb);
    QVERIFY(HandleLogReading(g.galaxy, {}, Reading("Ann", "Aaa"), false));
    QCOMPARE(Keys(g.galaxy), QStringList({ "Bob=Bbb", "Ann=Aaa" }));
    // a reading naming no character or no system changes nothing
    QVERIFY(!HandleLogReading(g.galaxy, {}, Reading("", "Aaa"), false));
    QVERIFY(!HandleLogReading(g.galaxy, {}, Reading("Cid", ""), false));
    QCOMPARE(g.galaxy.Characters.Count(), 2);
}

void TstQorPaths::ignoredCharacters()
{
    Galaxy g;
    const QStringList ignored = { "ann", "Zed", "ANN", "" };
    UpdateCharacterLocation(g.galaxy, "Bob", "Aaa", false);
    ResetCharacters(g.galaxy, ignored);
    // placeholders only, one per name, ignored and nowhere
    QCOMPARE(Keys(g.galaxy), QStringList({ "ann=", "Zed=" }));
    QVERIFY(g.At("Zed")->Ignored);
    QCOMPARE(g.At("Zed")->System, nullptr);

    // the initial scan fills a placeholder; the character stays ignored (names without case)
    QVERIFY(HandleLogReading(g.galaxy, ignored, Reading("Ann", "Aaa"), true));
    QCOMPARE(g.At("ann")->System, g.aaa);
    QVERIFY(g.At("ann")->Ignored);
    QVERIFY(!HandleLogReading(g.galaxy, ignored, Reading("Ann", "Bbb"), true));
    QVERIFY(HandleLogReading(g.galaxy, ignored, Reading("Bob", "Bbb"), true));
    QVERIFY(!g.At("Bob")->Ignored);

    // unchecking in the dialog, then confirming: the list of ignored names follows the entries
    g.At("Bob")->Ignored = true;
    g.At("Zed")->Ignored = false;
    const QStringList confirmed = IgnoredFromCharacters(g.galaxy);
    QCOMPARE(confirmed, QStringList({ "ann", "Bob" }));
    // restarting keeps the ignored as placeholders, so the dialog lists them again
    ResetCharacters(g.galaxy, confirmed);
    QCOMPARE(Keys(g.galaxy), QStringList({ "ann=", "Bob=" }));
    // the next reading sets the flag from the list again
    QVERIFY(HandleLogReading(g.galaxy, {}, Reading("Bob", "Aaa"), false));
    QVERIFY(!g.At("Bob")->Ignored);
}

void TstQorPaths::trackerFollowsLogs()
{
    QTemporaryDir dir;
    const QString client = dir.filePath(QStringLiteral("Spiel Ordner Ærø")) + '/';
    const QString logs = MakeLogFolder(client);
    testsupport::writeFile(logs + "20240101.txt", Log("Bob", "Bbb"));
    testsupport::writeFile(logs + "20240102.txt", Log("Bob", "Aaa"));
    testsupport::writeFile(logs + "20240103.txt", Log("Zed", "Bbb"));

    Galaxy g;
    TCharacterTracker tracker(g.galaxy);
    tracker.Interval = 20;
    tracker.WatchChanges = false;
    tracker.IgnoredCharacters = { "zed", "Old" };
    int changes = 0;
    connect(&tracker, &TCharacterTracker::CharactersChanged, this, [&changes] { ++changes; });
    const QStringList lines = tracker.StartMonitors({ client, dir.filePath("missing") + '/' }, 30);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.last(), "thread: unable to set workfolder to " + dir.filePath("missing") + '/');
    QCOMPARE(tracker.MonitorCount(), 1);
    // the newest log of a character wins the initial scan
    QTRY_VERIFY(g.At("Bob") && g.At("Zed") && g.At("Zed")->System);
    QCOMPARE(g.At("Bob")->System, g.aaa);
    QVERIFY(g.At("Zed")->Ignored);
    QVERIFY(g.At("Old") && g.At("Old")->Ignored && !g.At("Old")->System);

    // a move in an older log while running
    testsupport::writeFile(logs + "20240101.txt", Log("Bob", "Bbb") + Log("Bob", "Bbb"));
    QTRY_COMPARE(g.At("Bob")->System, g.bbb);
    QVERIFY(changes >= 3);

    // restarting empties the list but for the ignored, and the initial scan fills it again
    tracker.StartMonitors({ client }, 30);
    QCOMPARE(Keys(g.galaxy), QStringList({ "zed=", "Old=" }));
    // the highest log name wins the initial scan, whichever log changed last
    QTRY_VERIFY(g.At("Bob"));
    QCOMPARE(g.At("Bob")->System, g.aaa);
    tracker.StopMonitors();
    QCOMPARE(tracker.MonitorCount(), 0);
}

void TstQorPaths::dialogRules_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::newRow("unix") << "/opt/Spiel Ordner Ærø/qor.exe"
                          << "/opt/Spiel Ordner Ærø/";
    QTest::newRow("windows") << "C:\\Games\\QOR\\qor.exe"
                             << "C:\\Games\\QOR\\";
    QTest::newRow("drive only") << "C:qor.exe"
                                << "C:";
    QTest::newRow("bare name") << "qor.exe" << QString();
}

void TstQorPaths::dialogRules()
{
    QFETCH(QString, file);
    QFETCH(QString, folder);
    QCOMPARE(FolderOfFile(file), folder);
    QStringList folders { "/a/" };
    // added once; an empty folder never
    QCOMPARE(AddClientFolder(folders, FolderOfFile(file)), !folder.isEmpty());
    QVERIFY(!AddClientFolder(folders, FolderOfFile(file)));
    QCOMPARE(folders.size(), folder.isEmpty() ? 1 : 2);
}

void TstQorPaths::ignoredFlagsRestored()
{
    Galaxy g;
    UpdateCharacterLocation(g.galaxy, "Bob", "Aaa", false);
    UpdateCharacterLocation(g.galaxy, "Ann", "Bbb", true);
    const TIgnoredFlags before = IgnoredFlags(g.galaxy);
    QCOMPARE(before, TIgnoredFlags({ { "Bob", false }, { "Ann", true } }));
    QVERIFY(SetIgnoredFlags(g.galaxy, { { "bob", true }, { "Ann", false } }));
    QVERIFY(g.At("Bob")->Ignored && !g.At("Ann")->Ignored);
    // a character that left the list meanwhile is passed over
    g.galaxy.Characters.Delete(1);
    QVERIFY(SetIgnoredFlags(g.galaxy, before));
    QVERIFY(!g.At("Bob")->Ignored);
    QVERIFY(!SetIgnoredFlags(g.galaxy, before));
}

void TstQorPaths::trackerReportsScansAndProblems()
{
    QTemporaryDir dir;
    const QString client = dir.filePath(QStringLiteral("client")) + '/';
    const QString logs = MakeLogFolder(client);
    testsupport::writeFile(logs + "20240101.txt", Log("Bob", "Bbb"));
    // a log the monitor lists but cannot read: a dangling link
    QVERIFY(QFile::link(dir.filePath("nothing"), logs + "20240102.txt"));

    Galaxy g;
    TCharacterTracker tracker(g.galaxy);
    tracker.Interval = 20;
    tracker.WatchChanges = false;
    QStringList events;
    connect(&tracker, &TCharacterTracker::CharactersChanged, this,
        [&events](const TMonitorReading& r) { events << r.Reading.CharacterName; });
    connect(&tracker, &TCharacterTracker::InitialScansFinished, this, [&events] { events << "scanned"; });
    connect(&tracker, &TCharacterTracker::Problem, this, [&events](const QString& text) { events << text; });
    tracker.StartMonitors({ client, client }, 0);
    QVERIFY(!tracker.InitialScansDone());
    // both monitors' readings, then one end of the scans
    QTRY_VERIFY(tracker.InitialScansDone());
    QCOMPARE(events.count("scanned"), 1);
    QCOMPARE(events.last(), "scanned");
    QCOMPARE(events.count("Bob"), 1); // the second monitor's reading keeps the first
    QCOMPARE(events.filter("20240102.txt: ").size(), 2);
    QVERIFY(tracker.StopMonitors(20000));
    QCOMPARE(tracker.MonitorCount(), 0);
}

QTEST_GUILESS_MAIN(TstQorPaths)
#include "tst_qorpaths.moc"
