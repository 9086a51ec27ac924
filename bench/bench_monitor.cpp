// Latency of the log folder monitor: from a line appended to a log to its reading delivered on the
// receiving thread, with the file system watcher, against the 5-second poll interval the monitor
// falls back to. Target: under one fifth of the interval.
// With 100,000 old logs beside the one being written: the same latency within 3x of a folder of one
// log, an idle monitor within 2 % of one core, and the initial scan within 3x of listing the
// folder's names (as `ls -f | wc -l` does) plus the scan of the one young log.
#include "ratioreporter.h"
#include "tracking/uFolderMonitor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

constexpr int kInterval = 5000;

QByteArray Jump(const QString& system)
{
    return QStringLiteral("[ 2024.03.05 10:11:12 ] (None) Jumping to stargate (Gate) in %1 solar system\r\n")
        .arg(system)
        .toUtf8();
}

void Append(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::Append) || f.write(data) != data.size())
        qFatal("cannot append to the benchmark log");
}

// Runs the receiving thread's events until the monitor has delivered system; false after 30 s.
bool WaitFor(const QString& system, const QString& last)
{
    QElapsedTimer timer;
    timer.start();
    while (last != system && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return last == system;
}

void BM_AppendToReading(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("capture/gamelogs/"));
    QDir().mkpath(folder);
    const QString log = folder + QStringLiteral("20240305.txt");
    Append(log, "Listener: Bench Pilot\r\n" + Jump(QStringLiteral("S0")));

    TFolderMonitor monitor;
    monitor.SetFolder(folder);
    monitor.SetExtension(QStringLiteral("txt"));
    monitor.Interval = kInterval;
    monitor.WatchChanges = true;
    QString last;
    QObject::connect(&monitor, &TFolderMonitor::LogReading, &monitor,
        [&last](const TMonitorReading& r) { last = r.Reading.SystemName; });
    monitor.start();
    if (!WaitFor(QStringLiteral("S0"), last))
        state.SkipWithError("no initial reading");
    int i = 0;
    for (auto _ : state) {
        const QString system = QStringLiteral("S%1").arg(++i);
        QElapsedTimer timer;
        timer.start();
        Append(log, Jump(system));
        if (!WaitFor(system, last)) {
            state.SkipWithError("the reading never came");
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    monitor.Stop();
    monitor.wait();
}

BENCHMARK(BM_AppendToReading)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

constexpr int kManyLogs = 100000;

// A client log folder holding one young log and old logs besides (written 60 days ago).
struct TBigFolder {
    QTemporaryDir dir;
    QString folder, young;
    explicit TBigFolder(int oldLogs)
    {
        folder = dir.filePath(QStringLiteral("capture/gamelogs/"));
        QDir().mkpath(folder);
        const QByteArray body = "Listener: Old Pilot\r\n" + Jump(QStringLiteral("Old"));
        const timespec old[2] = { { std::time(nullptr) - 60 * 86400, 0 }, { std::time(nullptr) - 60 * 86400, 0 } };
        for (int i = 0; i < oldLogs; ++i) {
            const QString path = folder + QStringLiteral("2024%1_000000.txt").arg(i, 7, 10, QLatin1Char('0'));
            Append(path, body);
            utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, 0);
        }
        young = folder + QStringLiteral("29990101_000000.txt");
        Append(young, "Listener: Bench Pilot\r\n" + Jump(QStringLiteral("S0")));
    }
};

TBigFolder& Folder(int oldLogs)
{
    static TBigFolder one(0), many(kManyLogs);
    return oldLogs == 0 ? one : many;
}

// The follow latency of a monitor on the folder: appended line to delivered reading.
void Follow(benchmark::State& state, int oldLogs)
{
    TBigFolder& f = Folder(oldLogs);
    TFolderMonitor monitor;
    monitor.SetFolder(f.folder);
    monitor.SetExtension(QStringLiteral("txt"));
    monitor.Interval = kInterval;
    monitor.DayLimit = 30;
    monitor.WatchChanges = true;
    QString last;
    QObject::connect(&monitor, &TFolderMonitor::LogReading, &monitor,
        [&last](const TMonitorReading& r) { last = r.Reading.SystemName; });
    monitor.start();
    if (!WaitFor(QStringLiteral("S0"), last))
        state.SkipWithError("no initial reading");
    int i = 0;
    for (auto _ : state) {
        const QString system = QStringLiteral("T%1").arg(++i);
        QElapsedTimer timer;
        timer.start();
        Append(f.young, Jump(system));
        if (!WaitFor(system, last)) {
            state.SkipWithError("the reading never came");
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    monitor.Stop();
    monitor.wait();
    Append(f.young, Jump(QStringLiteral("S0"))); // the next run starts from S0 again
}
void BM_FollowOneLog(benchmark::State& state) { Follow(state, 0); }
void BM_FollowManyLogs(benchmark::State& state) { Follow(state, kManyLogs); }
BENCHMARK(BM_FollowOneLog)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FollowManyLogs)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The initial scan: from start to the end of the first scan.
void Scan(benchmark::State& state, int oldLogs)
{
    TBigFolder& f = Folder(oldLogs);
    for (auto _ : state) {
        TFolderMonitor monitor;
        monitor.SetFolder(f.folder);
        monitor.SetExtension(QStringLiteral("txt"));
        monitor.DayLimit = 30;
        monitor.WatchChanges = false;
        bool done = false;
        QObject::connect(&monitor, &TFolderMonitor::InitialScanFinished, &monitor, [&done] { done = true; });
        QElapsedTimer timer;
        timer.start();
        monitor.start();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        monitor.Stop();
        monitor.wait();
    }
}
void BM_ScanOneLog(benchmark::State& state) { Scan(state, 0); }
void BM_ScanManyLogs(benchmark::State& state) { Scan(state, kManyLogs); }
BENCHMARK(BM_ScanOneLog)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanManyLogs)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// What `ls -f | wc -l` does: the folder's names, counted.
void BM_ListManyNames(benchmark::State& state)
{
    const QByteArray folder = QFile::encodeName(Folder(kManyLogs).folder);
    for (auto _ : state) {
        DIR* dir = opendir(folder.constData());
        int count = 0;
        while (readdir(dir))
            ++count;
        closedir(dir);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_ListManyNames)->Iterations(5)->Unit(benchmark::kMillisecond);

double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// An idle monitor on the big folder: the process's CPU time per second of wall time, over 30 s
// (six polls), as "time".
void BM_IdleManyLogs(benchmark::State& state)
{
    TBigFolder& f = Folder(kManyLogs);
    TFolderMonitor monitor;
    monitor.SetFolder(f.folder);
    monitor.SetExtension(QStringLiteral("txt"));
    monitor.Interval = kInterval;
    monitor.DayLimit = 30;
    monitor.WatchChanges = true;
    bool done = false;
    QObject::connect(&monitor, &TFolderMonitor::InitialScanFinished, &monitor, [&done] { done = true; });
    monitor.start();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double before = CpuSeconds();
        // A sleeping event loop: processEvents with a time limit would spin and count itself.
        QEventLoop loop;
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        state.SetIterationTime((CpuSeconds() - before) / (double(timer.nsecsElapsed()) / 1e9));
    }
    monitor.Stop();
    monitor.wait();
}
BENCHMARK(BM_IdleManyLogs)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double watched = reporter.Time("BM_AppendToReading");
    if (watched > 0)
        std::printf("append to reading with the watcher / poll interval = %.3f (target < 0.2)\n",
            watched / kInterval);
    reporter.PrintRatio("follow latency, 100,000 logs / one log", "BM_FollowManyLogs", "BM_FollowOneLog", 3);
    const double list = reporter.Time("BM_ListManyNames"), one = reporter.Time("BM_ScanOneLog");
    if (list + one > 0)
        std::printf("initial scan of 100,000 logs / (listing the names + scanning one log) = %.2f (target <= 3)\n",
            reporter.Time("BM_ScanManyLogs") / (list + one));
    std::printf("idle monitor on 100,000 logs: %.2f %% of one core (target <= 2)\n",
        reporter.Time("BM_IdleManyLogs") * 100);
    benchmark::Shutdown();
}
