// Latency of the log folder monitor: from a line appended to a log to its reading delivered on the
// receiving thread, with the file system watcher, against the 5-second poll interval the monitor
// falls back to. Target: under one fifth of the interval.
#include "ratioreporter.h"
#include "tracking/uFolderMonitor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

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
    benchmark::Shutdown();
}
