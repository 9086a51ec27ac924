// The background loaders: stations, agents, agent notes, jumps and the routing graph, their
// hand-over to the GUI thread, the order in which they open the application, shutdown and failure.
#include "base/uDatabase.h"
#include "mapview/uMapDraw.h"
#include "mapview/uMapSurface.h"
#include "mapview/uMapView.h"
#include "model/uGalaxy.h"
#include "routing/uDijkstra.h"
#include "routing/uLoaders.h"
#include "routing/uRoute.h"
#include "testsupport.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

using testsupport::TempHome;

// The six actions the hand-over enables once both loaders have succeeded, in the order the tests
// expect them to be switched on.
const QStringList kAllActions
    = { "acSearchSystem", "acCIRS", "acRegionCentral", "acRegion3D", "acSearchAgent", "acSearchStation" };
// The first four actions, which the jump hand-over enables on its own; the two searches at the end
// of kAllActions are expected only after stations have been handed over as well.
const QStringList kJumpActions = kAllActions.mid(0, 4);

// Records what the handlers do to the windows. Outlives the galaxy in the shutdown tests.
struct Recorder {
    QStringList statuses;
    QStringList logs;
    QStringList enabled;
    // One entry per SetBusyCursor call, in order; every test that finishes a load expects exactly
    // one false here and never a true.
    QList<bool> cursor;
    // Counts Redraw calls; the shutdown test expects zero, since nothing may be repainted once
    // shutdown has begun.
    int redraws = 0;

    // The callbacks capture this, so the recorder must stay alive as long as any loader or queued
    // notification can still call them.
    TLoaderHost host()
    {
        TLoaderHost h;
        h.ShowStatus = [this](const QString& s) { statuses << s; };
        h.WriteLog = [this](const QString& s) { logs << s; };
        // Any attempt to switch an action off fails the test at once, so only switching on is ever
        // recorded.
        h.EnableAction = [this](const QString& a, bool on) {
            QVERIFY(on);
            enabled << a;
        };
        h.SetBusyCursor = [this](bool busy) { cursor << busy; };
        h.Redraw = [this] { ++redraws; };
        return h;
    }
};

// A copy of the tiny universe, changed by a few statements, loaded into a galaxy on this thread.
struct Universe {
    TempHome home;
    // The connections own the databases; the galaxy only holds their QSqlDatabase handles, so it
    // must be destroyed first.
    std::unique_ptr<TDbConnection> map, custom;
    std::unique_ptr<TGalaxy> galaxy;

    // The extra statements run before galaxy->Load, so the map load already sees the changed rows;
    // stations, agents and jumps stay empty until a test starts the loaders or calls them
    // directly.
    explicit Universe(const QStringList& mapRows = {}, const QStringList& customRows = {})
    {
        QString error;
        map = TDbConnection::Open(home.file("map.db"), TOpenMode::ExistingOnly, &error);
        custom = TDbConnection::Open(home.file("custom.db"), TOpenMode::ExistingOnly, &error);
        // qFatal stops the whole run, so no test goes on against a missing database.
        if (!map || !custom)
            qFatal("fixture: %s", qPrintable(error));
        Exec(map->Db(), mapRows);
        Exec(custom->Db(), customRows);
        galaxy = std::make_unique<TGalaxy>(QString());
        galaxy->MapConnection = map->Db();
        galaxy->CustomConnection = custom->Db();
        galaxy->Load();
    }
    ~Universe() { galaxy.reset(); } // before the connections it holds

    static void Exec(const QSqlDatabase& db, const QStringList& statements)
    {
        for (const QString& sql : statements)
            RunQuery(db, sql);
    }
    int Count(const QString& sql) const { return QueryScalar(map->Db(), sql).toInt(); }

    // True only once every thread in galaxy->Loaders has finished; an empty list also counts as
    // ended.
    bool LoadersEnded() const
    {
        return std::all_of(galaxy->Loaders.begin(), galaxy->Loaders.end(),
            [](const std::unique_ptr<QThread>& t) { return t->isFinished(); });
    }
};

// Waits until both loaders have ended and their notifications have run.
void FinishLoading(const Universe& u)
{
    // Polls for up to a minute until both threads have ended, then delivers the queued
    // notifications on this thread, where the results are handed over to the model.
    QTRY_VERIFY_WITH_TIMEOUT(u.LoadersEnded(), 60000);
    QCoreApplication::sendPostedEvents();
}

// Jump rows whose two systems are both loaded.
const QString kKnownJumps
    = "select count(1) from jumps where fromSolarSystemID in (select solarSystemID from "
      "solarSystems) and toSolarSystemID in (select solarSystemID from solarSystems)";

// Sums the jump lists of every system; each loaded jump row is expected to add one entry, so this
// should equal JumpCount.
int JumpsInModel(const TGalaxy& galaxy)
{
    int n = 0;
    for (const auto& e : galaxy.Systems)
        n += int(e.Object->Jumps.size());
    return n;
}

// Compares pointers, so it finds the very object, not an equal copy.
bool Contains(const auto& list, const auto* object)
{
    return std::find(list.begin(), list.end(), object) != list.end();
}

} // namespace

class TestLoaders : public QObject {
    Q_OBJECT

private slots:
    void loadsEverythingAndLinksIt();
    void systemsUnchangedUntilHandedOver();
    void rowsOutsideTheModel();
    void agentNotesAndOffices();
    void actionOrder_data();
    void actionOrder();
    void noJumpRows();
    void drawAndRouteWhileLoading();
    void progressEveryHundredJumps();
    void routeGraph_data();
    void routeGraph();
    void stopsAfterTheCurrentRow();
    void shutdownWhileLoading_data();
    void shutdownWhileLoading();
    void failingLoader_data();
    void failingLoader();
};

// Runs both loaders end to end on threads, then checks the counts, the links between stations,
// agents, systems, corporations and divisions, and the final status, cursor and graph state.
void TestLoaders::loadsEverythingAndLinksIt()
{
    Universe u;
    Recorder r;
    TGalaxy& g = *u.galaxy;
    StartLoaders(g, r.host());
    // StartLoaders sets this first status before returning, before either loader has produced
    // anything.
    QCOMPARE(r.statuses.value(0), QStringLiteral("工作中.."));
    QVERIFY(!g.Stations); // nothing is published before the notification
    FinishLoading(u);
    QCOMPARE(r.enabled, kAllActions);
    // Progress shows while jumps are read, before the final count.
    static const QRegularExpression progress("^\\d+ 跳跃 已载入$");
    // At least three statuses: the start, one progress line and the final summary.
    QVERIFY(r.statuses.size() >= 3);
    QVERIFY(r.statuses.at(1).contains(progress));

    // Counts equal the rows the model can place.
    const int stations = u.Count("select count(1) from stations where solarSystemID > 30000000");
    // Agents are counted only where all four joins find a row, matching the loader, which leaves
    // out agents whose station or system is missing.
    const int agents
        = u.Count("select count(1) from agents AG, corporations CORP, divisions DIV, stations STAT, "
                  "solarsystems SOL where CORP.CorporationID = AG.CorporationID and DIV.DivisionID = "
                  "AG.DivisionID and STAT.StationID = AG.StationID and SOL.SolarSystemID = "
                  "STAT.SolarSystemID");
    const int jumps = u.Count(kKnownJumps);
    QVERIFY(stations > 0 && agents > 0 && jumps > 0);
    QVERIFY(g.Stations && g.Agents);
    QCOMPARE(g.Stations->Count(), stations);
    QCOMPARE(g.Agents->Count(), agents);
    QCOMPARE(g.JumpCount.load(), jumps);
    QCOMPARE(JumpsInModel(g), jumps);

    // Links both ways.
    for (QSqlQuery q = RunQuery(u.map->Db(), "select stationID, solarSystemID from stations"); q.next();) {
        const TStation* station = g.StationByID(q.value(0).toInt());
        QVERIFY(station);
        QCOMPARE(station->System, g.SystemByID(q.value(1).toInt()));
        QVERIFY(Contains(station->System->Stations, station));
    }
    // Each station and agent must be listed under exactly one system, so these totals must equal
    // the counts taken from the database.
    int stationLinks = 0, agentLinks = 0;
    for (const auto& e : g.Systems) {
        stationLinks += int(e.Object->Stations.size());
        agentLinks += int(e.Object->Agents.size());
        for (const TAgent* agent : e.Object->Agents)
            QCOMPARE(agent->System, e.Object);
    }
    QCOMPARE(stationLinks, stations);
    QCOMPARE(agentLinks, agents);
    for (QSqlQuery q
         = RunQuery(u.map->Db(), "select agentID, stationID, corporationID, divisionID from agents");
         q.next();) {
        const TAgent* agent = g.AgentByID(q.value(0).toInt());
        QVERIFY(agent);
        QCOMPARE(agent->Station, g.StationByID(q.value(1).toInt()));
        QVERIFY(Contains(agent->Station->Agents, agent));
        QCOMPARE(agent->System, agent->Station->System);
        QCOMPARE(agent->Corporation, g.CorporationByID(q.value(2).toInt()));
        QCOMPARE(agent->Division, g.DivisionByID(q.value(3).toInt()));
    }

    // The final state.
    QCOMPARE(r.statuses.last(), QStringLiteral("%1 星系 / %2 跳跃 已载入").arg(g.SystemCount).arg(jumps));
    // After a full load the jumps are ready, the graph is resumed with one vertex per system, the
    // cursor was reset once and nothing was logged.
    QVERIFY(g.JumpsReady);
    QVERIFY(g.LoadComplete);
    QVERIFY(!g.Graph->Suspended());
    QCOMPARE(g.Graph->VertexCount(), g.Systems.Count());
    QCOMPARE(r.cursor, QList<bool> { false });
    QVERIFY(r.redraws >= 1);
    QVERIFY(r.logs.isEmpty());
}

void TestLoaders::systemsUnchangedUntilHandedOver()
{
    // What the map draws while the loaders run (markets, own stations) reads the systems' station
    // lists; they stay empty until the hand-over on this thread.
    Universe u;
    Recorder r;
    TGalaxy& g = *u.galaxy;
    StartLoaders(g, r.host());
    // Checks every system on each pass for as long as the threads run; a market, an office colour
    // or an agent seen here would mean a loader wrote into the shared systems before the
    // hand-over.
    int rounds = 0;
    do {
        for (const auto& e : g.Systems) {
            TColor colour = 0;
            QVERIFY(!e.Object->HasMarket());
            QVERIFY(!e.Object->MyStationColour(colour));
            QVERIFY(e.Object->Agents.empty());
        }
        ++rounds;
    } while (!u.LoadersEnded());
    QVERIFY(rounds > 0);
    FinishLoading(u);
    // After the hand-over at least one system has a market, so the loop above could have caught
    // early writes.
    QVERIFY(
        std::any_of(g.Systems.begin(), g.Systems.end(), [](const auto& e) { return e.Object->HasMarket(); }));
}

void TestLoaders::rowsOutsideTheModel()
{
    // The first station names a system absent from the map, the second system ID 0, the third
    // values that match no corporation or operation; the three jumps each name a system outside
    // the model.
    Universe u({
        "insert into stations values (60009001, 'Beyond', 1, 1000001, 30099999)",
        "insert into stations values (60009002, 'Nowhere', 1, 1000001, 0)",
        "insert into stations values (60009003, 'Orphan', 999, 9999999, 30000001)",
        "insert into agents values (3009001, 'Lone Agent', 5, 3, 60009003, 1000001, 1)",
        "insert into agents values (3009002, 'Far Agent', 5, 3, 60009001, 1000001, 1)",
        "insert into jumps values (30000001, 30099999)",
        "insert into jumps values (0, 30000001)",
        "insert into jumps values (30000001, 29999999)",
    });
    Recorder r;
    TGalaxy& g = *u.galaxy;
    StartLoaders(g, r.host());
    FinishLoading(u);
    QVERIFY(g.Stations && g.Agents);

    const TStation* beyond = g.StationByID(60009001);
    QVERIFY(beyond); // loaded without a system
    QVERIFY(!beyond->System);
    QVERIFY(!g.StationByID(60009002)); // no system ID: skipped
    const TStation* orphan = g.StationByID(60009003);
    QVERIFY(orphan);
    QCOMPARE(orphan->System, g.SystemByID(30000001));
    QVERIFY(orphan->Corporation);
    // A missing corporation is replaced by a placeholder with ID -1 named "unknown" rather than
    // left null.
    QCOMPARE(orphan->Corporation->ID, -1);
    QCOMPARE(orphan->CorporationName(), QStringLiteral("unknown"));
    QVERIFY(!orphan->Operation);

    const TAgent* lone = g.AgentByID(3009001);
    QVERIFY(lone);
    // The agent at the orphan station is linked both to that station and to its system.
    QCOMPARE(lone->Station, orphan);
    QCOMPARE(orphan->Agents.size(), std::size_t(1));
    QCOMPARE(orphan->Agents.front(), lone);
    QVERIFY(Contains(g.SystemByID(30000001)->Agents, lone));
    QVERIFY(!g.AgentByID(3009002)); // its station's system is not in the map: the join leaves it out

    // Rows naming a system outside the model are neither added nor counted.
    QCOMPARE(g.JumpCount.load(), u.Count(kKnownJumps));
    // Exactly the three inserted jump rows are dropped.
    QCOMPARE(g.JumpCount.load(), u.Count("select count(1) from jumps") - 3);
    QCOMPARE(JumpsInModel(g), g.JumpCount.load());
}

void TestLoaders::agentNotesAndOffices()
{
    // The custom rows add notes for two known agents and one absent one, one office group, and
    // offices at a known station with that group, a known station with an unknown group, and an
    // unknown station.
    Universe u({},
        {
            "insert into agentNotes values (3008001, 'pays well', 1)",
            "insert into agentNotes values (3008002, '', 0)",
            "insert into agentNotes values (3999999, 'ghost', 1)",
            "insert into officeGroups values (1, 'Mine', 255)",
            "insert into stationOffices values (60000001, 1)",
            "insert into stationOffices values (60000002, 7)",
            "insert into stationOffices values (60009999, 1)",
        });
    Recorder r;
    TGalaxy& g = *u.galaxy;
    StartLoaders(g, r.host());
    FinishLoading(u);
    QVERIFY(g.Agents);

    const TAgent* noted = g.AgentByID(3008001);
    QVERIFY(noted);
    QCOMPARE(noted->Note, QStringLiteral("pays well"));
    QVERIFY(noted->MyAgent);
    // An agent with no note row keeps an empty note and is not flagged as the user's own.
    const TAgent* plain = g.AgentByID(3008003);
    QVERIFY(plain);
    QVERIFY(plain->Note.isEmpty());
    QVERIFY(!plain->MyAgent);

    const TStation* office = g.StationByID(60000001);
    QVERIFY(office);
    QCOMPARE(office->OfficeGroups.size(), std::size_t(1));
    QCOMPARE(office->OfficeGroups.front(), g.OfficeGroupByID(1));
    QVERIFY(g.StationByID(60000002)->OfficeGroups.empty()); // unknown group
    TColor colour = 0;
    // A system with a station in an office group reports that group's colour, here 255 from the
    // officeGroups row.
    QVERIFY(office->System->MyStationColour(colour));
    QCOMPARE(colour, TColor(255));
}

void TestLoaders::actionOrder_data()
{
    QTest::addColumn<bool>("jumpsFirst");
    QTest::newRow("jump loader first") << true;
    QTest::newRow("station loader first") << false;
}

// Runs the three loader steps directly on this thread, then calls the handlers in both orders;
// either order must end with all six actions enabled and routing ready.
void TestLoaders::actionOrder()
{
    QFETCH(bool, jumpsFirst);
    Universe u({},
        { "insert into officeGroups values (1, 'Mine', 255)",
            "insert into stationOffices values (60000001, 1)" });
    TGalaxy& g = *u.galaxy;
    // A stop predicate that is never true, so each step reads all of its rows.
    const auto never = [] { return false; };
    TJumpData jumps = ReadJumps(g, g.MapConnection, never);
    BuildRouteGraph(g, jumps, never);
    TStationData data = LoadStationsAndAgents(g, g.MapConnection, g.CustomConnection, never);
    Recorder r;
    // The GUI-side half: it publishes results into g and drives the host callbacks.
    TLoadHandlers handlers(g, r.host());
    // Nothing of the result reaches the model before the hand-over.
    QVERIFY(jumps.Complete && jumps.Count > 0);
    QVERIFY(!g.Graph);
    QCOMPARE(JumpsInModel(g), 0);

    if (jumpsFirst) {
        // With jumps first, the jump actions, JumpsReady, LoadComplete and the cursor reset all
        // arrive at once, while routing still waits for stations.
        handlers.JumpsLoaded(std::move(jumps));
        QCOMPARE(r.enabled, kJumpActions);
        QVERIFY(g.JumpsReady);
        QVERIFY(g.LoadComplete);
        QCOMPARE(r.cursor, QList<bool> { false });
        QVERIFY(!RoutingReady(g)); // routing waits for the station loader
        QVERIFY(!g.Stations);
        handlers.StationsLoaded(std::move(data));
    } else {
        // With stations first, stations and their offices appear, but no action is enabled and the
        // cursor stays busy until the jumps arrive.
        handlers.StationsLoaded(std::move(data));
        QVERIFY(r.enabled.isEmpty());
        QVERIFY(!RoutingReady(g));
        QVERIFY(g.Stations);
        QCOMPARE(
            g.StationByID(60000001)->OfficeGroups.size(), std::size_t(1)); // offices come with the stations
        QVERIFY(!g.JumpsReady);
        QVERIFY(!g.LoadComplete);
        QVERIFY(r.cursor.isEmpty());
        handlers.JumpsLoaded(std::move(jumps));
    }
    // Both orders end in the same state, with the cursor reset exactly once.
    QCOMPARE(r.enabled, kAllActions);
    QVERIFY(RoutingReady(g));
    QCOMPARE(JumpsInModel(g), g.JumpCount.load());
    QVERIFY(handlers.StationsFinished() && handlers.JumpsFinished());
    QCOMPARE(g.StationByID(60000001)->OfficeGroups.size(), std::size_t(1));
    QCOMPARE(r.cursor, QList<bool> { false });
}

void TestLoaders::noJumpRows()
{
    // With no jump rows the load still completes: the final status reports 0 jumps, every action
    // is enabled and the graph has one vertex per system.
    Universe u({ "delete from jumps" });
    Recorder r;
    TGalaxy& g = *u.galaxy;
    StartLoaders(g, r.host());
    FinishLoading(u);
    QVERIFY(g.SystemCount > 0);
    QCOMPARE(r.statuses.last(), QStringLiteral("%1 星系 / 0 跳跃 已载入").arg(g.SystemCount));
    QCOMPARE(r.enabled, kAllActions);
    QCOMPARE(g.Graph->VertexCount(), g.Systems.Count());
    QVERIFY(!g.Graph->Suspended());
    QVERIFY(g.JumpsReady);
}

// The GUI thread keeps drawing and asking for routes while the loaders run: nothing they build
// may be seen half-made (ThreadSanitizer runs this), and routing answers at once until the graph
// is attached, then agrees with a load without threads.
void TestLoaders::drawAndRouteWhileLoading()
{
    QTemporaryDir dir;
    // Generates a universe into a temporary directory, so both galaxies below read the same files.
    QVERIFY(testsupport::runGenerator({ "--out", dir.path() }));
    QString error;
    auto map = TDbConnection::Open(dir.filePath("map.db"), TOpenMode::ExistingOnly, &error);
    auto custom = TDbConnection::Open(dir.filePath("custom.db"), TOpenMode::ExistingOnly, &error);
    QVERIFY2(map && custom, qPrintable(error));
    // Each call builds a galaxy on the same connections, with jump drawing on so that every frame
    // walks the jump lists.
    auto load = [&] {
        auto galaxy = std::make_unique<TGalaxy>(QString());
        galaxy->MapConnection = map->Db();
        galaxy->CustomConnection = custom->Db();
        galaxy->Load();
        galaxy->Display.DrawJumps = true;
        return galaxy;
    };
    // The reference: the same universe loaded without threads.
    auto reference = load();
    // The reference loads jumps and the graph on this thread and resumes the graph itself, because
    // a graph must be resumed before it routes, as routeGraph also does.
    LoadJumps(*reference, reference->MapConnection, {});
    BuildRouteGraph(*reference, {});
    reference->Graph->SetSuspended(false);
    TSystem* from = reference->Systems.Object(0);
    // Routes from the first system to the one halfway through the list; expected > 2 keeps the
    // route from being trivial.
    TSystem* to = reference->Systems.Object(reference->Systems.Count() / 2);
    const qint32 expected = PathLength(*reference, from, to);
    QVERIFY(expected > 2);

    auto galaxy = load();
    TGalaxy& g = *galaxy;
    TSystem* a = g.SystemByID(from->ID);
    TSystem* b = g.SystemByID(to->ID);
    Recorder r;
    TImageSurface surface(QSize(256, 256));
    // A plain pointer to a local surface, so it is reset to null before the galaxy is destroyed.
    g.Surface = &surface;
    ShowAllSystems(g);
    StartLoaders(g, r.host());
    std::vector<TSystem*> rows;
    TSystem* const plan[] = { a, b };
    int framesWhileLoading = 0;
    // Until routing is ready, each pass draws a frame and asks for a route, which must fail at
    // once with no rows and a length of -1.
    while (!RoutingReady(g)) {
        QImage image(256, 256, QImage::Format_RGB32);
        QPainter painter(&image);
        DrawFrame(g, painter, image.size(), surface.Renderer());
        painter.end();
        if (!RoutingReady(g)) {
            QVERIFY(!BuildCurrentRoute(g, plan, rows));
            QVERIFY(rows.empty());
            QCOMPARE(PathLength(g, a, b), -1);
            ++framesWhileLoading;
        }
        // Runs the queued hand-over notifications on this thread; without this the loop would
        // never see routing become ready.
        QCoreApplication::processEvents();
        QVERIFY2(r.logs.isEmpty(), qPrintable(r.logs.join('\n')));
    }
    // At least one frame must have been drawn while the loaders ran, or the test proves nothing.
    QVERIFY(framesWhileLoading > 0);
    QVERIFY(BuildCurrentRoute(g, plan, rows));
    QCOMPARE(qint32(rows.size()), expected);
    QCOMPARE(PathLength(g, a, b), expected);
    QCOMPARE(g.JumpCount.load(), reference->JumpCount.load());
    g.Surface = nullptr;
    galaxy.reset();
    reference.reset();
}

void TestLoaders::progressEveryHundredJumps()
{
    // Doubling twice: each row is its own jump, duplicates included.
    Universe u({ "insert into jumps select * from jumps", "insert into jumps select * from jumps" });
    TGalaxy& g = *u.galaxy;
    const int rows = u.Count(kKnownJumps);
    // Four copies of each known row; the bounds keep exactly three multiples of a hundred at or
    // below the total.
    QVERIFY(rows > 300 && rows < 400);
    QList<int> reported;
    // The progress callback gets the running count at each hundredth row, and JumpCount must
    // already equal that value when it is called.
    const int added = LoadJumps(
        g, g.MapConnection, [] { return false; },
        [&](int n) {
            QCOMPARE(g.JumpCount.load(), n);
            reported << n;
        });
    QCOMPARE(added, rows);
    QCOMPARE(g.JumpCount.load(), rows);
    QCOMPARE(reported, (QList<int> { 100, 200, 300 }));
}

void TestLoaders::routeGraph_data()
{
    QTest::addColumn<bool>("taken");
    QTest::newRow("systems' thresholds") << false;
    QTest::newRow("thresholds taken at the start") << true;
}

// Builds the graph with thresholds taken either from each system's BlockThreshold or from a vector
// prepared beforehand, then checks that each vertex mirrors its system.
void TestLoaders::routeGraph()
{
    QFETCH(bool, taken);
    Universe u;
    TGalaxy& g = *u.galaxy;
    LoadJumps(g, g.MapConnection, [] { return false; });
    // An avoided system: the weight of every link into it is its threshold.
    TSystem* avoided = g.Systems.Object(0)->Jumps.front().Target;
    // One threshold per system, indexed by its position in Systems; every entry is 1 except the
    // avoided system's.
    std::vector<qint32> thresholds(std::size_t(g.Systems.Count()), 1);
    if (taken) {
        thresholds[std::size_t(g.Systems.IndexOfObject(avoided))] = 10;
        BuildRouteGraph(
            g, [] { return false; }, thresholds);
    } else {
        avoided->BlockThreshold = 10;
        BuildRouteGraph(g, [] { return false; });
    }

    const TDijkstra& graph = *g.Graph;
    QCOMPARE(graph.VertexCount(), g.Systems.Count());
    for (int i = 0; i < g.Systems.Count(); ++i) {
        TSystem* system = g.Systems.Object(i);
        QCOMPARE(system->VertexIndex, i);
        TCustomVertex* vertex = graph.GetVertex(i);
        QCOMPARE(vertex->Data(), static_cast<void*>(system));
        QCOMPARE(vertex->Name(), system->Name);
        QCOMPARE(vertex->NeighbourCount(), int(system->Jumps.size()));
        for (int j = 0; j < vertex->NeighbourCount(); ++j) {
            const TSystem* target = system->Jumps[std::size_t(j)].Target;
            QCOMPARE(vertex->GetNeighbour(j), graph.GetVertex(target->VertexIndex));
            const qint32 threshold
                = taken ? thresholds[std::size_t(target->VertexIndex)] : target->BlockThreshold;
            QCOMPARE(vertex->EdgeWeight(j), float(threshold));
            QCOMPARE(vertex->Cost(j), 1.0f);
        }
    }
    QCOMPARE(graph.GetVertex(0)->EdgeWeight(0), 10.0f);

    // The graph routes: one jump from the first system to its first neighbour.
    g.Graph->SetSuspended(false);
    // Solves from system 0 with unit costs; the test expects a distance of 1 to the avoided
    // system, so the weight of 10 on that edge does not enter the distance.
    const std::vector<int32_t> costs(std::size_t(graph.VertexCount()), 1);
    g.Graph->Solve(g.Systems.Object(0), costs);
    QCOMPARE(graph.DistanceOf(avoided->VertexIndex), 1.0);
}

void TestLoaders::stopsAfterTheCurrentRow()
{
    Universe u;
    TGalaxy& g = *u.galaxy;
    // The predicate is true on its nth call, and each loader asks once per row and stops after
    // that row, so stopAfter(3) keeps three jumps.
    auto stopAfter = [](int rows) { return [rows, asked = 0]() mutable { return ++asked >= rows; }; };

    QCOMPARE(LoadJumps(g, g.MapConnection, stopAfter(3)), 3);
    QCOMPARE(g.JumpCount.load(), 3);
    QCOMPARE(JumpsInModel(g), 3);

    const int stations = u.Count("select count(1) from stations");
    // Stopping after the first call keeps one station and no agents, so stations are read before
    // any agent.
    TStationData first = LoadStationsAndAgents(g, g.MapConnection, g.CustomConnection, stopAfter(1));
    QCOMPARE(first.Stations->Count(), 1);
    QCOMPARE(first.Agents->Count(), 0);
    TStationData someAgents
        = LoadStationsAndAgents(g, g.MapConnection, g.CustomConnection, stopAfter(stations + 2));
    QCOMPARE(someAgents.Stations->Count(), stations);
    QCOMPARE(someAgents.Agents->Count(), 2);
}

void TestLoaders::shutdownWhileLoading_data()
{
    QTest::addColumn<bool>("destroyAtOnce");
    QTest::newRow("flag set, notifications delivered") << false;
    QTest::newRow("galaxy destroyed at once") << true;
}

// Sets ShuttingDown right after starting; whether the notifications run or the galaxy is destroyed
// first, the host must see nothing but the first status.
void TestLoaders::shutdownWhileLoading()
{
    QFETCH(bool, destroyAtOnce);
    Recorder r;
    Universe u;
    TGalaxy& g = *u.galaxy;
    StartLoaders(g, r.host());
    g.ShuttingDown = true;
    if (destroyAtOnce) {
        u.galaxy.reset(); // waits for the loaders, whose notifications are still queued
    } else {
        FinishLoading(u);
        QVERIFY(!g.Stations);
        QVERIFY(!g.Agents);
        QVERIFY(!g.JumpsReady);
        QVERIFY(!g.LoadComplete);
        QVERIFY(!RoutingReady(g));
        u.galaxy.reset();
    }
    // Delivers anything still queued after the galaxy is gone; none of it may reach the recorder.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(r.statuses, QStringList { "工作中.." });
    QVERIFY(r.enabled.isEmpty());
    QVERIFY(r.cursor.isEmpty());
    QCOMPARE(r.redraws, 0);
    QVERIFY(r.logs.isEmpty());
}

void TestLoaders::failingLoader_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("failure");
    QTest::newRow("no stations table") << "drop table stations"
                                       << "station loader failed: ";
    QTest::newRow("no agents table") << "drop table agents"
                                     << "station loader failed: ";
    QTest::newRow("no jumps table") << "drop table jumps"
                                    << "jump loader failed: ";
}

void TestLoaders::failingLoader()
{
    QFETCH(QString, statement);
    QFETCH(QString, failure);
    Universe u;
    TGalaxy& g = *u.galaxy;
    RunQuery(u.map->Db(), statement); // after the map load, which checks the tables
    Recorder r;
    StartLoaders(g, r.host());
    FinishLoading(u);

    // One log line: a prefix naming the loader plus the database's error text, repeated as the
    // last status.
    QCOMPARE(r.logs.size(), 1);
    QVERIFY2(r.logs.front().startsWith(failure), qPrintable(r.logs.front()));
    QVERIFY2(r.logs.front().size() > failure.size(), "the database's error is named");
    QCOMPARE(r.statuses.last(), r.logs.front());
    QCOMPARE(r.cursor, QList<bool> { false }); // the busy cursor never stays
    if (failure.startsWith("station")) {
        // The map, its jumps and routing keep working; the searches that need stations stay off.
        QVERIFY(!g.Stations);
        QCOMPARE(r.enabled, kJumpActions);
        QVERIFY(g.JumpsReady);
        QVERIFY(!g.Graph->Suspended());
    } else {
        // A jump failure still publishes stations but enables no action, not even the station
        // searches, and routing stays off.
        QVERIFY(g.Stations);
        QVERIFY(r.enabled.isEmpty());
        QVERIFY(!g.JumpsReady);
        QVERIFY(!RoutingReady(g));
    }
}

QTEST_MAIN(TestLoaders) // frames are drawn beside the loaders
#include "tst_loaders.moc"
