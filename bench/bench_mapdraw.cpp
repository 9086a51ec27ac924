// Drawing the 2D map: one full frame of the default generated universe at 1024 x 1024, measured
// against a bare QPainter loop that draws the same dots and lines in one batch each.
#include "base/uDatabase.h"
#include "mapview/uColors.h"
#include "mapview/uMapDraw.h"
#include "mapview/uMapOverlays.h"
#include "mapview/uMapSurface.h"
#include "mapview/uMapView.h"
#include "model/uGalaxy.h"
#include "routing/uLoaders.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

constexpr int Side = 1024;

// The default universe, generated once into a temporary folder and loaded with its jumps.
class TUniverse {
public:
    TUniverse()
        : m_surface(QSize(Side, Side))
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        QProcess generator;
        generator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        generator.start(QStringLiteral(QORMAP_GENERATOR), { QStringLiteral("--out"), m_dir.path() });
        if (!generator.waitForFinished(600000) || generator.exitCode() != 0)
            throw std::runtime_error("the universe generator failed");
        QString error;
        m_map
            = TDbConnection::Open(m_dir.filePath(QStringLiteral("map.db")), TOpenMode::ExistingOnly, &error);
        m_custom = TDbConnection::Open(
            m_dir.filePath(QStringLiteral("custom.db")), TOpenMode::ExistingOnly, &error);
        if (!m_map || !m_custom)
            throw std::runtime_error(error.toStdString());
        m_galaxy = std::make_unique<TGalaxy>(QString(), &m_surface);
        LoadColourScheme(*m_galaxy);
        m_galaxy->MapConnection = m_map->Db();
        m_galaxy->CustomConnection = m_custom->Db();
        m_galaxy->Load();
        m_jumps = LoadJumps(*m_galaxy, m_map->Db(), {});
        m_galaxy->JumpsReady = true;
    }
    ~TUniverse() { m_galaxy.reset(); }

    TGalaxy& Galaxy() { return *m_galaxy; }
    int Jumps() const { return m_jumps; }

    // The default display for the measured frames: all systems, jumps by kind, names off.
    void ShowAll()
    {
        TGalaxy& g = *m_galaxy;
        g.Display.DrawJumps = true;
        g.ViewState.FullDetail = true;
        g.Display.SmartNames = false;
        g.Display.AlwaysNames = false;
        g.Display.JumpColourMode = 1;
        ShowAllSystems(g);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TDbConnection> m_map, m_custom;
    TImageSurface m_surface;
    std::unique_ptr<TGalaxy> m_galaxy;
    int m_jumps = 0;
};

TUniverse& Universe()
{
    static TUniverse universe;
    return universe;
}

void BM_FullFrame(benchmark::State& state)
{
    TUniverse& u = Universe();
    u.ShowAll();
    TGalaxy& g = u.Galaxy();
    for (auto _ : state)
        Redraw(g);
    state.counters["systems"] = g.SystemCount;
    state.counters["stored_jumps"] = u.Jumps();
}

// The same visible dots and the same links (each once, at least one end visible), one call each.
void BM_BareLoop(benchmark::State& state)
{
    TUniverse& u = Universe();
    u.ShowAll();
    TGalaxy& g = u.Galaxy();
    const TMapProjection p = Projection(g);
    std::vector<QPoint> dots;
    std::vector<QLine> lines;
    for (const auto& e : g.Systems) {
        const TSystem& s = *e.Object;
        const bool visible = IsVisible(s, p);
        if (visible)
            dots.push_back(p.ToScreen(s));
        for (const auto& j : s.Jumps)
            if (j.Target->ListIndex < s.ListIndex && (visible || IsVisible(*j.Target, p)))
                lines.emplace_back(p.ToScreen(s), p.ToScreen(*j.Target));
    }
    QImage image(Side, Side, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::black);
        painter.setPen(QColor(0x40, 0x80, 0xFF));
        painter.drawLines(lines.data(), int(lines.size()));
        painter.setPen(QColor(0xFF, 0x80, 0x00));
        painter.drawPoints(dots.data(), int(dots.size()));
    }
    state.counters["dots"] = double(dots.size());
    state.counters["lines"] = double(lines.size());
}

// While dragging: no jumps.
void BM_DragFrame(benchmark::State& state)
{
    TUniverse& u = Universe();
    u.ShowAll();
    TGalaxy& g = u.Galaxy();
    g.ViewState.FullDetail = false;
    for (auto _ : state)
        Redraw(g);
    g.ViewState.FullDetail = true;
}

// Zoomed to one region with every system named.
void BM_RegionWithNames(benchmark::State& state)
{
    TUniverse& u = Universe();
    u.ShowAll();
    TGalaxy& g = u.Galaxy();
    g.Display.AlwaysNames = true;
    ZoomToRegion(g, g.Regions[g.Regions.Count() / 2]);
    int named = 0;
    for (const auto& e : g.Systems)
        named += IsVisible(*e.Object) ? 1 : 0;
    for (auto _ : state)
        Redraw(g);
    state.counters["zoom_percent"] = ZoomPercent(g);
    state.counters["visible"] = named;
    g.Display.AlwaysNames = false;
}

double ThreadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Every layer on (every system named, constellation boxes, every region outlined and named, a
// 150-system route across the map) against the default frame (systems and jumps), drawn
// alternately onto an image of the given size so both see the same machine. Two cases of what a
// user sees: the steady frame (the view unchanged, as while hovering or when the route changes),
// and the first frame after a zoom change (the view alternates between the overview and 150 % at
// the centre, and the names are laid out anew, as for a name size not drawn before). The first
// frame of each side is drawn before timing, so neither pays the font's first use.
void BM_AllLayersVsDefault(benchmark::State& state)
{
    TUniverse& u = Universe();
    u.ShowAll();
    TGalaxy& g = u.Galaxy();
    const QSize size(int(state.range(0)), int(state.range(1)));
    const bool zooming = state.range(2) != 0;
    QImage image(size, QImage::Format_RGB32);
    TMapRenderer defaultRenderer, allRenderer;
    // A route of 150 systems spread over the list, so it crosses the map.
    const int step = std::max(1, g.Systems.Count() / 150);
    std::vector<TSystem*> route;
    for (int i = 0; i < g.Systems.Count() && route.size() < 150; i += step)
        route.push_back(g.Systems[i]);
    auto frame = [&](bool all, TMapRenderer& renderer) {
        g.Display.AlwaysNames = all;
        g.Display.DrawConstBoxes = all;
        g.Display.RouteNames = all;
        for (const auto& e : g.Regions)
            e.Object->Outlined = all;
        QPainter painter(&image);
        // The default frame has no route.
        if (!all)
            g.RouteList.Clear();
        else if (g.RouteList.Count() == 0)
            for (TSystem* s : route)
                g.RouteList.Add(s->Name, s);
        DrawFrame(g, painter, size, renderer);
    };
    frame(false, defaultRenderer);
    frame(true, allRenderer);
    bool zoomedIn = false;
    double defaultWall = 0, defaultCpu = 0, allWall = 0, allCpu = 0;
    for (auto _ : state) {
        if (zooming) {
            zoomedIn = !zoomedIn;
            if (zoomedIn)
                ZoomAtCentre(g, 1.5);
            else
                ShowAllSystems(g);
        }
        for (const bool all : { false, true }) {
            TMapRenderer& renderer = all ? allRenderer : defaultRenderer;
            if (zooming)
                renderer.NameTexts.clear();
            const auto start = std::chrono::steady_clock::now();
            const double cpu = ThreadCpuMs();
            frame(all, renderer);
            const double wall
                = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            (all ? allWall : defaultWall) += wall;
            (all ? allCpu : defaultCpu) += ThreadCpuMs() - cpu;
        }
    }
    u.ShowAll();
    frame(false, defaultRenderer);
    g.RouteList.Clear();
    const double n = double(state.iterations());
    state.counters["default_ms"] = defaultWall / n;
    state.counters["all_layers_ms"] = allWall / n;
    state.counters["wall_ratio"] = allWall / defaultWall;
    state.counters["cpu_ratio"] = allCpu / defaultCpu;
    state.counters["names"] = double(allRenderer.PlacedNames.size());
    std::printf("%dx%d, %s: all layers %.2f ms, default %.2f ms (CPU %.2f / %.2f ms); all layers / default = "
                "%.2f wall, %.2f CPU (target <= 4)\n",
        size.width(), size.height(), zooming ? "first frame after a zoom change" : "steady frame", allWall / n,
        defaultWall / n, allCpu / n, defaultCpu / n, allWall / defaultWall, allCpu / defaultCpu);
}

BENCHMARK(BM_FullFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllLayersVsDefault)
    ->Args({ 1024, 1024, 0 })
    ->Args({ 1024, 1024, 1 })
    ->Args({ 2560, 1440, 0 })
    ->Args({ 2560, 1440, 1 })
    ->ArgNames({ "w", "h", "zoom" })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegionWithNames)->Unit(benchmark::kMicrosecond);

// Prints the runs as usual and keeps each one's times per iteration (the median when the run
// is repeated) for the ratio.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double Real = 0, Cpu = 0;
    };
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
                Measured[r.run_name.function_name] = { r.GetAdjustedRealTime(), r.GetAdjustedCPUTime() };
    }
    std::map<std::string, Times> Measured;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the legend and names
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto frame = reporter.Measured.find("BM_FullFrame");
    const auto bare = reporter.Measured.find("BM_BareLoop");
    if (frame != reporter.Measured.end() && bare != reporter.Measured.end() && bare->second.Cpu > 0)
        std::printf("full frame / bare loop: %.2f real, %.2f CPU (target <= 2)\n",
            frame->second.Real / bare->second.Real, frame->second.Cpu / bare->second.Cpu);
    benchmark::Shutdown();
    return 0;
}
