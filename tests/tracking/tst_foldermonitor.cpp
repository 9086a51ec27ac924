// The log folder monitor on a temporary folder: scan order and flags, what is delivered, a growing
// log, the day limit, hand-over without waiting for the receiver, and termination.
#include "testsupport.h"
#include "tracking/uFolderMonitor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>

using K = TLogLineKind;

namespace {

// Log builds a log whose reading names a character and a stargate jump system, as the checks below
// show; Jump gives a jump line alone, with no Listener line and so no character.
const auto Jump = testsupport::jumpLine;
const auto Log = testsupport::trackingLog;

// A log folder below a client folder whose name has blanks and non-ASCII letters.
struct LogFolder {
    // The temporary folder and every log in it are removed when the LogFolder goes out of scope,
    // so each test starts from an empty folder.
    QTemporaryDir dir;
    // Ends with a slash, so file names are appended directly and Folder() is expected to give back
    // exactly this string.
    QString path;
    LogFolder()
    {
        path = dir.filePath(QStringLiteral("Spiel Ordner Ærø/capture/gamelogs/"));
        // mkpath creates every missing level, the one with blanks and non-ASCII letters included.
        QDir().mkpath(path);
    }
    // Returns the full path; a non-zero daysOld moves the modification time that many days back,
    // which is how dayLimit makes old logs.
    QString Write(const QString& name, const QByteArray& data, int daysOld = 0) const
    {
        const QString file = path + name;
        testsupport::writeFile(file, data);
        if (daysOld != 0) {
            // setFileTime works only on an open file, hence the second open after the file is
            // written.
            QFile f(file);
            f.open(QIODevice::ReadWrite);
            f.setFileTime(QDateTime::currentDateTime().addDays(-daysOld), QFileDevice::FileModificationTime);
        }
        return file;
    }
    // Points monitor at this folder's logs.
    void Configure(TFolderMonitor& monitor, int interval = 20, bool watch = false) const
    {
        // Interval is in milliseconds, so the default 20 makes polls frequent; watch adds change
        // notifications on top of polling.
        monitor.SetFolder(path);
        monitor.SetExtension("txt");
        monitor.Interval = interval;
        monitor.WatchChanges = watch;
    }
    // A failed QVERIFY here returns from Append only, not from the calling test.
    void Append(const QString& name, const QByteArray& data) const
    {
        QFile f(path + name);
        QVERIFY(f.open(QIODevice::Append));
        f.write(data);
    }
};

// Collects readings on the test thread.
struct Receiver : QObject {
    // Filled in arrival order; the monitor emits from its own thread, so readings land here only
    // while the test thread processes events.
    QList<TMonitorReading> readings;
    explicit Receiver(TFolderMonitor& monitor)
    {
        // With this as context and no connection type given, a signal from the monitor's thread is
        // queued to the thread the receiver lives in.
        connect(
            &monitor, &TFolderMonitor::LogReading, this, [this](const TMonitorReading& r) { readings << r; });
    }
    // System names in arrival order, the form most checks compare against.
    QStringList Systems() const
    {
        QStringList s;
        for (const TMonitorReading& r : readings)
            s << r.Reading.SystemName;
        return s;
    }
};

} // namespace

class TstFolderMonitor : public QObject {
    Q_OBJECT

private slots:
    void configuration();
    void initialScanOrderAndFilter();
    void growingLogDeliveredAgain_data();
    void growingLogDeliveredAgain();
    void dayLimit_data();
    void dayLimit();
    void kindFilter();
    void neverWaitsForReceiver();
    void stopWhileSleeping();
    void missingFolderEnds();
    void initialScanEndAndProblems();
};

// Checks defaults and the normalising setters without starting the thread.
void TstFolderMonitor::configuration()
{
    LogFolder folder;
    TFolderMonitor m;
    QCOMPARE(m.Interval, 5000);
    QCOMPARE(m.KindFilter, 0xFFFFu);
    // Given without the trailing slash, the folder still comes back with it.
    m.SetFolder(folder.path.chopped(1));
    QCOMPARE(m.Folder(), folder.path);
    m.SetFolder(folder.path);
    QCOMPARE(m.Folder(), folder.path);
    // A folder that does not exist clears the setting instead of keeping the previous one.
    m.SetFolder(folder.path + "missing");
    QCOMPARE(m.Folder(), QString());
    // All three spellings are reduced to the bare extension.
    for (const char* e : { "*.txt", ".txt", "txt" }) {
        m.SetExtension(QString::fromLatin1(e));
        QCOMPARE(m.Extension(), QStringLiteral("txt"));
    }
    TFolderMonitor other;
    // Ids tell apart readings of different monitors, through the Monitor field checked in the next
    // test.
    QVERIFY(other.Id() != m.Id());
}

// Of eight files four are delivered: the extension match ignores case and includes hidden files,
// while a log without a character, one whose last line is combat, one whose jump line ends at the
// system name and so has no system, and a .log file give nothing. Order is by name, highest first;
// the leading dot sorts below the digits, so Hhh comes last.
void TstFolderMonitor::initialScanOrderAndFilter()
{
    LogFolder folder;
    folder.Write("20240101_100000.txt", Log("Bob", "Aaa"));
    folder.Write("20240103_100000.txt", Log("Bob", "Ccc"));
    folder.Write("20240102_100000.TXT", Log("Bob", "Bbb"));
    folder.Write("20240104_100000.txt", Jump("Ddd")); // no character
    folder.Write(
        "20240105_100000.txt", Log("Bob", "Eee") + "[ 2024.03.05 10:11:13 ] (combat) hit\r\n"); // combat last
    folder.Write("20240106_100000.txt",
        "Listener: Bob\r\n[ 2024.03.05 10:11:13 ] (None) Jumping to stargate (Gate) in Fff");
    folder.Write("20240107_100000.log", Log("Bob", "Ggg")); // other extension
    folder.Write(".20240108_100000.txt", Log("Bob", "Hhh")); // hidden files are listed too

    TFolderMonitor monitor;
    folder.Configure(monitor);
    Receiver receiver(monitor);
    monitor.start();
    // QTRY_COMPARE runs the event loop while it waits, which lets the queued readings arrive.
    QTRY_COMPARE(receiver.readings.size(), 4);
    QCOMPARE(receiver.Systems(), QStringList({ "Ccc", "Bbb", "Aaa", "Hhh" }));
    for (const TMonitorReading& r : std::as_const(receiver.readings)) {
        QVERIFY(r.InitialScan);
        QCOMPARE(r.Reading.CharacterName, QStringLiteral("Bob"));
        QCOMPARE(r.Reading.Kind, K::leStargateJump);
        QCOMPARE(r.Monitor, monitor.Id());
        QVERIFY(r.FileName.startsWith(folder.path));
    }
    QCOMPARE(receiver.readings.first().FileName, folder.path + "20240103_100000.txt");
    // nothing changes: later scans deliver nothing
    QTest::qWait(200);
    // At a 20 ms interval the wait spans about ten polls over unchanged files.
    QCOMPARE(receiver.readings.size(), 4);
    // Stop asks the thread to end; wait gives false if it still runs after ten seconds.
    monitor.Stop();
    QVERIFY(monitor.wait(10000));
}

void TstFolderMonitor::growingLogDeliveredAgain_data()
{
    QTest::addColumn<bool>("watch");
    QTest::addColumn<int>("interval");
    // Polls every 20 ms with no change notification.
    QTest::newRow("polling") << false << 20;
    // the poll is far away: only the change notification can deliver in time
    QTest::newRow("watching") << true << 3600 * 1000;
}

// Two logs are read in the initial scan, then the folder changes three ways and each change must
// add exactly one reading that is not from the initial scan.
void TstFolderMonitor::growingLogDeliveredAgain()
{
    QFETCH(bool, watch);
    QFETCH(int, interval);
    LogFolder folder;
    folder.Write("a.txt", Log("Bob", "Aaa"));
    folder.Write("b.txt", Log("Ann", "Bbb"));
    TFolderMonitor monitor;
    folder.Configure(monitor, interval, watch);
    Receiver receiver(monitor);
    monitor.start();
    QTRY_COMPARE(receiver.readings.size(), 2);

    // A change made before the watch is in place waits for the poll; writing again settles it.
    const auto change = [&](const std::function<void()>& write, int count) {
        // Writes, then waits up to two seconds; at most ten attempts, stopping once count readings
        // have arrived.
        for (int attempt = 0; attempt < 10 && receiver.readings.size() < count; ++attempt) {
            write();
            (void)QTest::qWaitFor([&] { return receiver.readings.size() >= count; }, 2000); // checked below
        }
        QCOMPARE(receiver.readings.size(), count);
    };
    change([&] { folder.Append("a.txt", Jump("Ccc")); }, 3);
    // A failed QCOMPARE inside the lambda returns from the lambda only, so the test is stopped
    // here by hand.
    if (QTest::currentTestFailed())
        return;
    // Copied, since later readings are appended to the list.
    const TMonitorReading r = receiver.readings.last();
    QVERIFY(!r.InitialScan);
    QCOMPARE(r.Reading.CharacterName, QStringLiteral("Bob"));
    QCOMPARE(r.Reading.SystemName, QStringLiteral("Ccc"));

    // a new log appears
    change([&] { folder.Write("c.txt", Log("Cid", "Ddd")); }, 4);
    QCOMPARE(receiver.readings.last().Reading.CharacterName, QStringLiteral("Cid"));
    QVERIFY(!receiver.readings.last().InitialScan);

    // a log rewritten shorter is read whole again
    change([&] { folder.Write("a.txt", Log("Bob", "Eee")); }, 5);
    // The new a.txt is shorter than the old one with its appended jump, and is still read from the
    // start: the reading names Eee.
    QCOMPARE(receiver.readings.last().Reading.SystemName, QStringLiteral("Eee"));
    monitor.Stop();
    QVERIFY(monitor.wait(10000));
}

// Logs a, b and c are 400, 10 and 0 days old and come back in name order c, b, a; a limit keeps
// logs younger than that many days, 0 keeps all and a negative limit delivers nothing.
void TstFolderMonitor::dayLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("systems");
    QTest::newRow("30 days") << 30 << QStringList({ "Ccc", "Bbb" });
    QTest::newRow("2 days") << 2 << QStringList({ "Ccc" });
    QTest::newRow("no limit") << 0 << QStringList({ "Ccc", "Bbb", "Aaa" });
    QTest::newRow("negative") << -1 << QStringList();
}

void TstFolderMonitor::dayLimit()
{
    QFETCH(int, limit);
    QFETCH(QStringList, systems);
    LogFolder folder;
    folder.Write("a.txt", Log("Bob", "Aaa"), 400);
    folder.Write("b.txt", Log("Bob", "Bbb"), 10);
    folder.Write("c.txt", Log("Bob", "Ccc"));
    TFolderMonitor monitor;
    folder.Configure(monitor);
    monitor.DayLimit = limit;
    Receiver receiver(monitor);
    monitor.start();
    // a fresh log written while running is the marker that the scans before it are done
    QTest::qWait(100);
    // d.txt sorts after the scanned logs' names and is fresh, so it is delivered whenever the
    // limit is not negative.
    folder.Write("d.txt", Log("Ann", "Ddd"));
    if (limit >= 0) {
        QTRY_VERIFY(!receiver.readings.isEmpty() && receiver.readings.last().Reading.CharacterName == "Ann");
        // Drops the marker so that only the scanned logs are compared.
        receiver.readings.removeLast();
    } else {
        // With a negative limit even the marker is never delivered, so only a fixed wait is left.
        QTest::qWait(300);
    }
    QCOMPARE(receiver.Systems(), systems);
    // an old log that changes stays out, whatever it says
    if (limit > 0) {
        folder.Append("a.txt", Jump("Fff"));
        // Appending gave a.txt a fresh modification time; this puts it back 400 days so the log
        // stays outside the limit.
        QFile f(folder.path + "a.txt");
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addDays(-400), QFileDevice::FileModificationTime);
        f.close();
        // Another fresh log serves as the marker that the change to a.txt has been looked at.
        folder.Write("e.txt", Log("Cid", "Ggg"));
        QTRY_VERIFY(!receiver.readings.isEmpty() && receiver.readings.last().Reading.CharacterName == "Cid");
        QCOMPARE(receiver.Systems().count("Fff"), 0);
    }
    monitor.Stop();
    QVERIFY(monitor.wait(10000));
}

// KindFilter holds one bit per kind, at the kind's numeric value.
void TstFolderMonitor::kindFilter()
{
    LogFolder folder;
    folder.Write("a.txt", Log("Bob", "Aaa"));
    folder.Write("b.txt",
        "Listener: Ann\r\n[ 2024.03.05 10:11:12 ] (notify) Requested to dock at Bbb I - Yard station\r\n");
    TFolderMonitor monitor;
    folder.Configure(monitor);
    // Clears only the stargate jump bit, so a.txt is left out and only the docking request in
    // b.txt comes through, with Bbb taken from its station name.
    monitor.KindFilter = 0xFFFF & ~(1u << unsigned(K::leStargateJump));
    Receiver receiver(monitor);
    monitor.start();
    QTRY_COMPARE(receiver.readings.size(), 1);
    QCOMPARE(receiver.readings.first().Reading.Kind, K::leDockRequested);
    QCOMPARE(receiver.readings.first().Reading.SystemName, QStringLiteral("Bbb"));
    // Later polls must not bring the filtered log back.
    QTest::qWait(100);
    QCOMPARE(receiver.readings.size(), 1);
}

// A direct counter on the monitor's thread must see all 20 emits while the test thread sleeps
// without an event loop, so emitting never waits for the queued delivery.
void TstFolderMonitor::neverWaitsForReceiver()
{
    LogFolder folder;
    // Zero-padded names log00 to log19 sort like their numbers, so highest name first means S19
    // down to S0.
    for (int i = 0; i < 20; ++i)
        folder.Write(QStringLiteral("log%1.txt").arg(i, 2, 10, QLatin1Char('0')),
            Log("Bob", QStringLiteral("S%1").arg(i)));
    TFolderMonitor monitor;
    folder.Configure(monitor);
    // Atomic because the monitor's thread writes it while this thread reads it.
    std::atomic<int> emitted { 0 };
    connect(
        &monitor, &TFolderMonitor::LogReading, &monitor, [&emitted] { ++emitted; }, Qt::DirectConnection);
    Receiver receiver(monitor);
    monitor.start();
    // this thread runs no events: the monitor must get through its scan all the same
    QDeadlineTimer deadline(20000);
    while (emitted.load() < 20 && !deadline.hasExpired())
        QThread::msleep(5);
    QCOMPARE(emitted.load(), 20);
    QVERIFY(receiver.readings.isEmpty());
    monitor.Stop();
    QVERIFY(monitor.wait(10000));
    // delivered afterwards, in the order made: highest name first
    QTRY_COMPARE(receiver.readings.size(), 20);
    // Only the event loop in QTRY_COMPARE handed over the 20 queued readings, in the order they
    // were emitted.
    for (int i = 0; i < 20; ++i)
        QCOMPARE(receiver.readings.at(i).Reading.SystemName, QStringLiteral("S%1").arg(19 - i));
}

// For polling and for watching, Stop must end a monitor that is in the middle of an hour-long
// sleep.
void TstFolderMonitor::stopWhileSleeping()
{
    LogFolder folder;
    folder.Write("a.txt", Log("Bob", "Aaa"));
    for (bool watch : { false, true }) {
        TFolderMonitor monitor;
        folder.Configure(monitor, 3600 * 1000, watch);
        Receiver receiver(monitor);
        monitor.start();
        QTRY_COMPARE(receiver.readings.size(), 1);
        // Gives the thread time to finish its scan and enter the sleep.
        QTest::qWait(50);
        QVERIFY(monitor.isRunning());
        monitor.Stop();
        // far less than the hour it would otherwise sleep
        QVERIFY(monitor.wait(20000));
    }
}

// SetFolder with a missing path leaves Folder() empty, as configuration() shows; the run must
// still end without Stop.
void TstFolderMonitor::missingFolderEnds()
{
    LogFolder folder;
    TFolderMonitor monitor;
    monitor.SetFolder(folder.path + "nothing/");
    monitor.Interval = 10;
    monitor.start();
    QVERIFY(monitor.wait(20000)); // sleeps once, then ends on its own
}

// InitialScanFinished must follow the initial readings and carry this monitor's id, and Problem
// must report a lost and a found folder once each.
void TstFolderMonitor::initialScanEndAndProblems()
{
    LogFolder folder;
    folder.Write("a.txt", Log("Bob", "Aaa"));
    folder.Write("b.txt", Log("Ann", "Bbb"));
    TFolderMonitor monitor;
    folder.Configure(monitor);
    // All three connections are queued to this thread, so the list keeps the order of emission.
    QStringList events; // in the order they reach this thread
    connect(&monitor, &TFolderMonitor::LogReading, this,
        [&events](const TMonitorReading& r) { events << r.Reading.SystemName; });
    connect(&monitor, &TFolderMonitor::InitialScanFinished, this,
        [&events, &monitor](quint64 id) { events << (id == monitor.Id() ? "end" : "wrong id"); });
    connect(&monitor, &TFolderMonitor::Problem, this, [&events](const QString& text) { events << text; });
    monitor.start();
    QTRY_COMPARE(events, QStringList({ "Bbb", "Aaa", "end" }));

    // the folder goes and comes back: said once each way, and watched on
    const QString moved = folder.dir.filePath("moved");
    // With the folder moved away every listing fails.
    QVERIFY(QDir().rename(folder.path, moved));
    // Paths in these messages use native separators.
    const QString gone = QDir::toNativeSeparators(folder.path) + ": cannot list the folder; watching on";
    QTRY_COMPARE(events.size(), 4);
    QCOMPARE(events.last(), gone);
    // At 20 ms per poll, several failing polls pass without the problem being repeated.
    QTest::qWait(100); // several polls
    QCOMPARE(events.size(), 4);
    // After the folder returns the monitor says so, and only the appended Ccc follows: logs read
    // before are not delivered again.
    QVERIFY(QDir().rename(moved, folder.path));
    folder.Append("a.txt", Jump("Ccc"));
    QTRY_COMPARE(
        events.mid(4), QStringList({ QDir::toNativeSeparators(folder.path) + ": listed again", "Ccc" }));
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstFolderMonitor)
#include "tst_foldermonitor.moc"
