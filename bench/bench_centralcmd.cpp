// The whole "qormap-cli central --generate" command on one thread as a process against its floor:
// a small C program (anchor_central) that reads the systems, jumps and markets with the SQLite C
// API and searches from every system until its region is settled (breadth-first for the shortest
// way, a heap Dijkstra for prefer high and low), then writes the data file. Both run alternately at
// scale 1 and scale 10; the tables they write are checked to agree (the shortest way's jumps are
// unique; under a preference two equally cheap paths may differ in jumps, so those are not compared).
#include "benchprocess.h"
#include "benchuniverse.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& message)
{
    BenchFail("bench_centralcmd", message);
}

struct TCase {
    double Scale = 1;
    std::string Preference;
    TBenchUniverse* Universe = nullptr;
    std::vector<std::string> Command;
    std::vector<std::string> Anchor;
    std::string CommandFile, AnchorFile;
};

std::vector<TCase>* Cases = nullptr;
std::map<std::pair<double, std::string>, double> CpuMedians; // (scale, preference) -> command CPU ms

// Each system's two tables by its ID, from a written data file.
std::map<QByteArray, QByteArray> Tables(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        Fail("cannot read " + path);
    std::map<QByteArray, QByteArray> tables;
    QByteArray id;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith("<systemID>"))
            id = line;
        else if (line.startsWith("<jumps"))
            tables[id] += line;
    }
    return tables;
}

void Prepare(TCase& c)
{
    const std::string home = c.Universe->Home().toStdString();
    const std::string tag = "-" + c.Preference + ".xml";
    c.CommandFile = c.Universe->File("central-command").toStdString() + tag;
    c.AnchorFile = c.Universe->File("central-anchor").toStdString() + tag;
    c.Command = { QORMAP_CLI, "--home", home, "central", "--generate", c.CommandFile, "--prefer", c.Preference,
        "--threads", "1" };
    c.Anchor = { QORMAP_ANCHOR_CENTRAL, c.Universe->File("map.db").toStdString(), c.AnchorFile, c.Preference };
    RunProcess(c.Command);
    RunProcess(c.Anchor);
    const auto mine = Tables(c.CommandFile), floor = Tables(c.AnchorFile);
    if (mine.size() != floor.size() || mine.empty())
        Fail("the command and the floor wrote tables for different systems");
    if (c.Preference == "shortest" && mine != floor)
        Fail("the command's tables differ from the floor's");
    std::printf("scale %g, %s: %zu systems' tables%s\n", c.Scale, c.Preference.c_str(), mine.size(),
        c.Preference == "shortest" ? ", the same as the floor's" : "");
}

// The two processes alternately, so that drift in the machine's state falls on both alike.
void BM_CentralVsAnchor(benchmark::State& state)
{
    const TCase& c = (*Cases)[std::size_t(state.range(0))];
    std::vector<double> wall, cpu, anchorWall, anchorCpu;
    for (auto _ : state) {
        const TRun mine = RunProcess(c.Command);
        const TRun floor = RunProcess(c.Anchor);
        wall.push_back(mine.WallMs);
        cpu.push_back(mine.CpuMs);
        anchorWall.push_back(floor.WallMs);
        anchorCpu.push_back(floor.CpuMs);
    }
    const double w = Median(wall), u = Median(cpu), aw = Median(anchorWall), au = Median(anchorCpu);
    state.counters["wall_ratio"] = aw > 0 ? w / aw : 0;
    state.counters["cpu_ratio"] = au > 0 ? u / au : 0;
    CpuMedians[{ c.Scale, c.Preference }] = u;
    std::printf("scale %g, %s, medians of %zu alternating runs: central --generate %.1f ms wall / %.1f ms CPU, "
                "floor %.1f ms wall / %.1f ms CPU; ratio %.2f wall, %.2f CPU (target <= 2.00)\n",
        c.Scale, c.Preference.c_str(), wall.size(), w, u, aw, au, aw > 0 ? w / aw : 0, au > 0 ? u / au : 0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TBenchUniverse scale1(QStringLiteral(QORMAP_GENERATOR), "bench_centralcmd", 1);
    TBenchUniverse scale10(QStringLiteral(QORMAP_GENERATOR), "bench_centralcmd", 10);
    std::vector<TCase> cases;
    for (const auto& [scale, universe] : { std::pair { 1.0, &scale1 }, std::pair { 10.0, &scale10 } })
        for (const char* preference : { "shortest", "high", "low" })
            cases.push_back({ scale, preference, universe, {}, {}, {}, {} });
    for (TCase& c : cases)
        Prepare(c);
    Cases = &cases;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string name
            = "CentralGenerateVsFloor/scale" + std::to_string(int(cases[i].Scale)) + "/" + cases[i].Preference;
        benchmark::RegisterBenchmark(name.c_str(), BM_CentralVsAnchor)
            ->Arg(int64_t(i))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(cases[i].Scale >= 10 ? 5 : 11);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char* preference : { "shortest", "high", "low" }) {
        const double one = CpuMedians[{ 1.0, preference }], ten = CpuMedians[{ 10.0, preference }];
        if (one > 0)
            std::printf("%s: CPU at scale 10 / scale 1 = %.1f (target <= 12)\n", preference, ten / one);
    }
    return 0;
}
