// The game log parser on a 50 MB generated log. Targets: a whole parse takes at most 3x reading
// the file's bytes; after the log grows by one line, the incremental reading is at least 100x
// faster than a whole parse, and equal to it.
// "Near" logs end in moving lines like a real session; in "far" logs the deciding line is at the
// very start and 50 MB of notices follow, so a whole parse has to walk every line.
#include "ratioreporter.h"
#include "tracking/uLogparser.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr qint64 kLogSize = 50 * 1024 * 1024;

QByteArray Stamp(int i)
{
    return QStringLiteral("[ 2024.03.05 %1:%2:%3 ] ")
        .arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
        .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(i % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

QByteArray Header()
{
    return "------\r\n  Gamelog\r\n  Listener: Bench Pilot\r\n------\r\n";
}

// A session: combat, notices, travel and docking in turn.
QByteArray SessionLine(int i)
{
    static const char* const kMessages[] = { "(combat) 41 damage to a drone",
        "(notify) Desired speed altered", "(combat) Your lasers hit the target",
        "(notify) Warping to Aaa IV - Moon 1 - Plant", "(notify) Loading the Missile into the launcher",
        "(None) Jumping to stargate (Bbb) in Aaa solar system", "(combat) 12 damage from a drone",
        "(notify) Requested to dock at Aaa IV - Moon 1 - Plant station",
        "(notify) Your docking request has been accepted.",
        "(None) Undocking from Aaa IV - Moon 1 - Plant to Bbb" };
    return Stamp(i) + kMessages[i % 10] + "\r\n";
}

QByteArray NoticeLine(int i)
{
    return Stamp(i) + (i % 2 ? "(notify) Desired speed altered\r\n" : "(question) Something unrelated\r\n");
}

struct TBenchLogs {
    QTemporaryDir dir;
    QString near, far;
    TBenchLogs()
    {
        near = dir.filePath("near.txt");
        far = dir.filePath("far.txt");
        Write(near, Header(), SessionLine);
        Write(far, Header() + Stamp(0) + "(None) Jumping to stargate (Bbb) in Aaa solar system\r\n",
            NoticeLine);
    }
    static void Write(const QString& path, QByteArray data, QByteArray (*line)(int))
    {
        data.reserve(kLogSize + 256);
        for (int i = 0; data.size() < kLogSize; ++i)
            data += line(i);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            qFatal("cannot write the benchmark log");
    }
};

TBenchLogs& Logs()
{
    static TBenchLogs logs;
    return logs;
}

void Append(const QString& path, const QByteArray& line)
{
    QFile f(path);
    if (f.open(QIODevice::Append))
        f.write(line);
}

void BM_ReadBytes(benchmark::State& state)
{
    const QString path = Logs().near;
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray data = f.readAll();
        benchmark::DoNotOptimize(data.constData());
        if (data.size() < kLogSize)
            state.SkipWithError("short read");
    }
}

void ParseWhole(benchmark::State& state, const QString& path)
{
    const TLogParser parser;
    for (auto _ : state) {
        const TLogReading r = parser.ParseLogFile(path);
        benchmark::DoNotOptimize(r.SystemName.constData());
        if (r.CharacterName.isEmpty())
            state.SkipWithError("no reading");
    }
}

void BM_ParseWholeNear(benchmark::State& state)
{
    ParseWhole(state, Logs().near);
}
void BM_ParseWholeFar(benchmark::State& state)
{
    ParseWhole(state, Logs().far);
}

// One line appended per iteration (not timed), then the log read again.
void Grow(benchmark::State& state, const QString& path, QByteArray (*line)(int), bool incremental)
{
    const TLogParser parser;
    TLogReader reader;
    reader.Read(path);
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Append(path, line(++i));
        state.ResumeTiming();
        const TLogReading r = incremental ? reader.Read(path) : parser.ParseLogFile(path);
        benchmark::DoNotOptimize(r.SystemName.constData());
    }
    // Times of lines without a stamp are the current time; every line here has one.
    if (reader.Read(path) != parser.ParseLogFile(path))
        state.SkipWithError("the incremental reading differs from the whole one");
}

void BM_GrowIncrementalNear(benchmark::State& state)
{
    Grow(state, Logs().near, SessionLine, true);
}
void BM_GrowWholeNear(benchmark::State& state)
{
    Grow(state, Logs().near, SessionLine, false);
}
void BM_GrowIncrementalFar(benchmark::State& state)
{
    Grow(state, Logs().far, NoticeLine, true);
}
void BM_GrowWholeFar(benchmark::State& state)
{
    Grow(state, Logs().far, NoticeLine, false);
}

BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ParseWholeNear)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ParseWholeFar)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_GrowIncrementalNear)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_GrowWholeNear)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_GrowIncrementalFar)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_GrowWholeFar)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("whole parse (near) / read bytes", "BM_ParseWholeNear", "BM_ReadBytes", 3.0);
    reporter.PrintRatio("whole parse (far) / read bytes", "BM_ParseWholeFar", "BM_ReadBytes", 3.0);
    const auto speedup = [&reporter](const char* label, const char* whole, const char* incremental) {
        const double w = reporter.Time(whole), i = reporter.Time(incremental);
        if (w > 0 && i > 0)
            std::printf("%s = %.1f (target >= 100)\n", label, w / i);
    };
    speedup("grown by a line (near): whole / incremental", "BM_GrowWholeNear", "BM_GrowIncrementalNear");
    speedup("grown by a line (far): whole / incremental", "BM_GrowWholeFar", "BM_GrowIncrementalFar");
    benchmark::Shutdown();
}
