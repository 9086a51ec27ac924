/*
 * Loads the map database's jump rows into flat per-system link arrays and a solver graph, and its
 * station and agent rows into keyed lists, each on its own worker thread. ReadJumps turns the rows
 * into list-position pairs and groups them by origin into offsets and targets. BuildRouteGraph
 * hands those arrays to a suspended TDijkstra, and AttachJumps installs the links and the solver
 * on the galaxy. Each thread stores its result under its lock and emits Done; a queued handler in
 * the loaders' own thread passes the data to TLoadHandlers. Once both loaders have ended,
 * BothEnded releases the graph and enables the searches.
 */
#include "routing/uLoaders.h"

#include "base/uDatabase.h"
#include "model/uUserData.h"
#include "routing/uDijkstra.h"
#include "routing/uRoute.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The system with id, or nullptr when the model has none (including ids that are no system id).
TSystem* SystemInModel(const TGalaxy& galaxy, qint32 id)
{
    // An id of 30000000 or below is never looked up.
    return id > 30000000 ? galaxy.SystemByID(id) : nullptr;
}

// ReadStations reads the columns by position: 0 id, 1 name, 2 operation, 3 corporation, 4 system.
const QString kStationStatement = QStringLiteral(
    "SELECT StationID, StationName, OperationID, CorporationID, SolarSystemID from stations");

// The lines are joined with newlines into one statement, whose nine columns LoadStationsAndAgents
// reads by position.
const QString kAgentStatement = QStringList {
    QStringLiteral("SELECT AG.AgentName, AG.AgentID, AG.Quality, AG.Level, AG.StationID, CORP.corporationID, "
                   "DIV.divisionID, SOL.SolarSystemID , STAT.stationName"),
    QStringLiteral("FROM agents              AG"),
    QStringLiteral("    ,corporations        CORP"),
    QStringLiteral("    ,divisions           DIV"),
    QStringLiteral("    ,stations            STAT"),
    QStringLiteral("    ,solarsystems        SOL"),
    QStringLiteral("WHERE CORP.CorporationID = AG.CorporationID"),
    QStringLiteral("AND   DIV.DivisionID     = AG.DivisionID"),
    QStringLiteral("AND   STAT.StationID     = AG.StationID"),
    QStringLiteral("AND   SOL.SolarSystemID  = STAT.SolarSystemID"),
}.join(QLatin1Char('\n'));

} // namespace

// ---------------------------------------------------------------- core steps

TJumpData ReadJumps(const TGalaxy& galaxy, const QSqlDatabase& map, const std::function<bool()>& stop,
    const std::function<void(int)>& progress)
{
    TJumpData data;
    const std::size_t systems = std::size_t(galaxy.Systems.Count());
    // List positions by ID slot, so that the rows touch no system object: systems are large and
    // the rows name them in any order.
    constexpr quint32 None = std::numeric_limits<quint32>::max();
    // Indexed by the id minus FirstSystemID; a slot that no listed system fills stays None.
    std::vector<quint32> positionOfSlot(galaxy.SystemSlots.size(), None);
    for (std::size_t i = 0; i < systems; ++i)
        if (const qint32 id = galaxy.Systems.Object(int(i))->ID; id > 30000000)
            if (const std::size_t slot = std::size_t(id - FirstSystemID); slot < positionOfSlot.size())
                positionOfSlot[slot] = quint32(i);
    const auto positionOf = [&positionOfSlot](qint32 id) {
        // The subtraction is done in 64 bits, so an id below FirstSystemID wraps to a huge slot
        // and fails the bound.
        const std::size_t slot = std::size_t(qint64(id) - FirstSystemID);
        return id > 30000000 && slot < positionOfSlot.size() ? positionOfSlot[slot] : None;
    };
    // The rows come in any order: read them as pairs of list positions, then group by origin.
    std::vector<std::pair<quint32, quint32>> pairs;
    // Reserves no more than 1 << 23 pairs, whatever the estimate says.
    pairs.reserve(std::size_t(std::min<qint64>(RowEstimate(map, QStringLiteral("jumps")), 1 << 23)));
    // A counting sort: counts[at + 1] counts the links leaving position at, and the prefix sums
    // below turn the counts into start offsets.
    std::vector<quint32> counts(systems + 1, 0);
    bool stopped = false;
    for (TRowReader q(map, QStringLiteral("select fromSolarSystemID, toSolarSystemID from jumps"));
         q.Next();) {
        const quint32 at = positionOf(q.Int(0));
        const quint32 to = positionOf(q.Int(1));
        // A row naming any system missing from the list is dropped and not counted.
        if (to != None && at != None) {
            pairs.emplace_back(at, to);
            ++counts[at + 1];
            ++data.Count;
            // Reports every hundredth kept jump.
            if (data.Count % 100 == 0 && progress)
                progress(data.Count);
        }
        // Stop is checked after every row, kept or not.
        if (stop && stop()) {
            stopped = true;
            break;
        }
    }
    // Example: counts {0, 2, 0, 1} become {0, 2, 2, 3}, so origin 1 has no links and origin 2
    // starts at slot 2.
    for (std::size_t i = 0; i < systems; ++i)
        counts[i + 1] += counts[i];
    // Copied before counts turns into the write cursors below.
    data.Offsets = counts;
    data.Links.resize(pairs.size());
    data.Targets.resize(pairs.size());
    // Scatter: counts[at] is the next free slot of origin at, so each origin's links keep the
    // order they were read in.
    for (const auto& [at, to] : pairs) {
        const quint32 slot = counts[at]++;
        data.Links[slot].Target = galaxy.Systems.Object(int(to));
        data.Targets[slot] = to;
    }
    // A stopped read keeps the links read so far but is marked incomplete.
    data.Complete = !stopped;
    return data;
}

namespace {

// Each link's target as a list position, asked of the target itself.
std::vector<quint32> TargetPositions(std::span<const TJump> links)
{
    // Reads each target's ListIndex, so every target must sit in the list at its current position.
    std::vector<quint32> targets(links.size());
    for (std::size_t a = 0; a < links.size(); ++a)
        targets[a] = quint32(links[a].Target->ListIndex);
    return targets;
}

// The solver over the links as flat arrays, vertex i the system at list position i. Vertex
// objects (with the system's name and each link weighted with its target's threshold, from
// thresholds by list position when given, else from the systems) are made only if asked for.
std::shared_ptr<TDijkstra> BuildGraph(const TGalaxy& galaxy, std::vector<uint32_t> targets,
    const std::vector<quint32>& offsets, std::span<const qint32> thresholds)
{
    const std::size_t count = std::size_t(galaxy.Systems.Count());
    std::vector<void*> data(count);
    for (std::size_t i = 0; i < count; ++i)
        data[i] = galaxy.Systems.Object(int(i));
    TDijkstra::TLinkWeight weight;
    // The thresholds are used only when there is one per system. They are copied, so the graph
    // does not depend on the caller's span.
    if (thresholds.size() == count)
        weight = [snapshot = std::vector<qint32>(thresholds.begin(), thresholds.end())](
                     int, int to) { return float(snapshot[std::size_t(to)]); };
    else
        weight = [&galaxy](int, int to) { return float(galaxy.Systems.Object(to)->BlockThreshold); };
    auto graph = std::make_shared<TDijkstra>();
    // Suspended, so no solve runs until BothEnded releases it.
    graph->SetSuspended(true);
    graph->AssignLinks(
        std::move(data), std::vector<uint32_t>(offsets.begin(), offsets.end()), std::move(targets),
        [](int, void* system) {
            auto vertex = std::make_unique<TWeightedVertex>();
            vertex->SetOnCost([](TWeightedVertex*, int) { return 1.0f; });
            vertex->SetName(static_cast<const TSystem*>(system)->Name);
            return vertex;
        },
        std::move(weight));
    return graph;
}

} // namespace

void BuildRouteGraph(const TGalaxy& galaxy, TJumpData& data, const std::function<bool()>& stop,
    std::span<const qint32> thresholds)
{
    // The data counts as incomplete until the graph is built, so a stop here leaves it false.
    data.Complete = false;
    if (stop && stop())
        return;
    // Links attached without target positions have their targets found from the links themselves.
    if (data.Targets.size() != data.Links.size()) // links made elsewhere: ask their targets
        data.Targets = TargetPositions(data.Links);
    // The targets are moved into the graph and do not stay in data.
    data.Graph = BuildGraph(galaxy, std::move(data.Targets), data.Offsets, thresholds);
    data.Complete = true;
}

void AttachJumps(TGalaxy& galaxy, TJumpData data)
{
    // Links are installed only when there is one offset per system plus one; empty data from a
    // failed load is skipped.
    if (data.Offsets.size() == std::size_t(galaxy.Systems.Count()) + 1)
        galaxy.SetJumps(std::move(data.Links), data.Offsets);
    // With a graph, each vertex index is the system's list position; without one, every system
    // gets -1.
    int i = 0;
    for (const auto& e : galaxy.Systems)
        e.Object->VertexIndex = data.Graph ? i++ : -1;
    galaxy.JumpCount = data.Count;
    if (data.Graph)
        InstallSolver(galaxy, std::move(data.Graph));
}

// A synchronous read that installs the links but no solver.
int LoadJumps(TGalaxy& galaxy, const QSqlDatabase& map, const std::function<bool()>& stop,
    const std::function<void(int)>& progress)
{
    galaxy.JumpCount = 0;
    // The galaxy's count follows the read as it goes.
    TJumpData data = ReadJumps(galaxy, map, stop, [&](int count) {
        galaxy.JumpCount = count;
        if (progress)
            progress(count);
    });
    const int count = data.Count;
    // No graph is kept, so AttachJumps sets every VertexIndex to -1 and installs no solver.
    data.Graph.reset();
    AttachJumps(galaxy, std::move(data));
    return count;
}

// Builds the solver from the links the galaxy already holds, not from the database.
void BuildRouteGraph(TGalaxy& galaxy, const std::function<bool()>& stop, std::span<const qint32> thresholds)
{
    if (stop && stop())
        return;
    // The offsets come from each system's jump count, in list order.
    std::vector<quint32> offsets { 0 };
    offsets.reserve(std::size_t(galaxy.Systems.Count()) + 1);
    std::size_t total = 0;
    for (const auto& e : galaxy.Systems) {
        // Links added one by one (tools, tests) are grouped in list order too, so the store is
        // the graph's link array as it stands.
        total += e.Object->Jumps.size();
        offsets.push_back(quint32(total));
    }
    // The targets come from the store, one per link, in that same order.
    auto graph = BuildGraph(galaxy, TargetPositions(galaxy.JumpStore), offsets, thresholds);
    int i = 0;
    for (const auto& e : galaxy.Systems)
        e.Object->VertexIndex = i++;
    InstallSolver(galaxy, std::move(graph));
}

namespace {

// Objects by ID, the first of an ID winning as a search of the list would: one lookup per row
// instead of a scan.
template <class List> auto IndexByID(const List& list)
{
    // Maps an id to its object pointer; the list keeps ownership.
    QHash<qint32, std::remove_cvref_t<decltype(*list.Object(0))>*> index;
    index.reserve(list.Count());
    for (int i = list.Count() - 1; i >= 0; --i) // from the end, so the first of an ID stays
        index.insert(list.Object(i)->ID, list.Object(i));
    return index;
}

} // namespace

namespace {

// The stations into data; false when stop said so.
bool ReadStations(TGalaxy& galaxy, const QSqlDatabase& map, const std::function<bool()>& stop, TStationData& data)
{
    // Both lists are made fresh, so a caller always gets both, even when the agents are never
    // read.
    data.Stations = std::make_unique<TKeyedList<TStation>>();
    data.Agents = std::make_unique<TKeyedList<TAgent>>();
    TCorporation* const unknownCorporation = galaxy.CorporationByID(-1);
    const auto corporations = IndexByID(galaxy.Corporations);
    const auto operations = IndexByID(galaxy.Operations);
    // Reserves at most 1 << 22 stations.
    data.Stations->Reserve(int(std::min<qint64>(RowEstimate(map, QStringLiteral("stations")), 1 << 22)));
    for (TRowReader q(map, kStationStatement); q.Next();) {
        const qint32 systemID = q.Int(4);
        // Rows with a system id of 30000000 or below are skipped, but stop is still checked for
        // them.
        if (systemID > 30000000) {
            auto station = std::make_unique<TStation>(&galaxy);
            station->ID = q.Int(0);
            station->Name = q.Text(1);
            // value returns null for an id the index lacks, which selects the fallback.
            TCorporation* corporation = corporations.value(q.Int(3));
            station->Corporation = corporation ? corporation : unknownCorporation;
            station->System = galaxy.SystemByID(systemID);
            station->Operation = operations.value(q.Int(2));
            // Stations are keyed by their id as text.
            const QString key = QString::number(station->ID);
            // The object is released to the list, which holds it from here.
            data.Stations->Add(key, station.release());
        }
        // A stop returns what has been read so far.
        if (stop && stop())
            return false;
    }
    return true;
}

} // namespace

TStationData LoadStations(TGalaxy& galaxy, const QSqlDatabase& map, const std::function<bool()>& stop)
{
    TStationData data;
    // The stop result is dropped; a stopped read returns the stations read so far.
    ReadStations(galaxy, map, stop, data);
    return data;
}

TStationData LoadStationsAndAgents(
    TGalaxy& galaxy, const QSqlDatabase& map, const QSqlDatabase& custom, const std::function<bool()>& stop)
{
    auto stopping = [&stop] { return stop && stop(); };
    TStationData data;
    // A stop during the stations leaves the agents empty and loads no notes.
    if (!ReadStations(galaxy, map, stop, data))
        return data;

    // Every agent names its station.
    const auto stations = IndexByID(*data.Stations);
    const auto corporations = IndexByID(galaxy.Corporations);
    const auto divisions = IndexByID(galaxy.Divisions);
    data.Agents->Reserve(int(std::min<qint64>(RowEstimate(map, QStringLiteral("agents")), 1 << 22)));
    for (TRowReader q(map, kAgentStatement); q.Next();) {
        auto agent = std::make_unique<TAgent>();
        agent->Name = q.Text(0);
        agent->ID = q.Int(1);
        agent->Quality = q.Int(2);
        agent->Level = q.Int(3);
        agent->StationID = q.Int(4);
        agent->CorporationID = q.Int(5);
        agent->DivisionID = q.Int(6);
        agent->SolarSystemID = q.Int(7);
        // An agent whose station is missing gets a null station but is still added.
        agent->Station = stations.value(agent->StationID);
        // Only ids the model can hold are looked up.
        agent->System = SystemInModel(galaxy, agent->SolarSystemID);
        agent->Division = divisions.value(agent->DivisionID);
        agent->Corporation = corporations.value(agent->CorporationID);
        // The station gets a raw pointer; the Agents list owns the agent.
        if (agent->Station)
            agent->Station->Agents.push_back(agent.get());
        const QString key = QString::number(agent->ID);
        data.Agents->Add(key, agent.release());
        // A stop returns the agents read so far, without their notes.
        if (stopping())
            return data;
    }

    // Notes come from the custom database, only after every agent row is read.
    userdata::LoadAgentNotes(custom, *data.Agents);
    return data;
}

// ---------------------------------------------------------------- handlers

void TLoadHandlers::Status(const QString& text) const
{
    // Every host callback is optional.
    if (m_host.ShowStatus)
        m_host.ShowStatus(text);
}

void TLoadHandlers::Log(const QString& text) const
{
    if (m_host.WriteLog)
        m_host.WriteLog(text);
}

void TLoadHandlers::Enable(const char* action) const
{
    if (m_host.EnableAction)
        m_host.EnableAction(QString::fromLatin1(action), true);
}

void TLoadHandlers::StationsLoaded(TStationData data)
{
    // During shutdown the data is dropped and nothing is touched.
    if (m_galaxy.ShuttingDown)
        return;
    m_stationsEnded = true;
    m_stationsOk = true;

    // Null lists are replaced with empty ones, so the galaxy always gets both.
    if (!data.Stations)
        data.Stations = std::make_unique<TKeyedList<TStation>>();
    if (!data.Agents)
        data.Agents = std::make_unique<TKeyedList<TAgent>>();
    // Stations and agents are linked to their systems here, in the handlers' thread, not in the
    // loader.
    for (const auto& e : *data.Stations)
        if (e.Object->System)
            e.Object->System->Stations.push_back(e.Object);
    for (const auto& e : *data.Agents)
        if (e.Object->System)
            e.Object->System->Agents.push_back(e.Object);
    // The galaxy takes ownership of both lists.
    m_galaxy.Stations = std::move(data.Stations);
    m_galaxy.Agents = std::move(data.Agents);

    // A failure to load the offices is reported but does not fail the station load; m_stationsOk
    // stays true.
    try {
        userdata::LoadStationOffices(m_galaxy);
    } catch (const std::exception& e) {
        const QString message = QStringLiteral("station offices failed: %1").arg(QString::fromUtf8(e.what()));
        Status(message);
        Log(message);
    }

    // If the jumps ended first, this load is the one that completes both.
    if (m_jumpsEnded) {
        BothEnded();
        // The map is already up: let it show the stations' offices.
        if (m_host.Redraw)
            m_host.Redraw();
    }
}

void TLoadHandlers::JumpProgress(int count)
{
    if (m_galaxy.ShuttingDown)
        return;
    // Shows a translated status with the count.
    Status(QCoreApplication::translate("TLoadHandlers", "%1 跳跃 已载入").arg(count));
}

void TLoadHandlers::JumpsLoaded(TJumpData data)
{
    if (m_galaxy.ShuttingDown)
        return;
    // The links and solver are installed before the flags mark the jumps as ended.
    AttachJumps(m_galaxy, std::move(data));
    m_jumpsEnded = true;
    m_jumpsOk = true;

    // Shows the system and jump counts.
    Status(QCoreApplication::translate("TLoadHandlers", "%1 星系 / %2 跳跃 已载入")
               .arg(m_galaxy.SystemCount)
               .arg(m_galaxy.JumpCount.load()));
    // A station load failure stays the last word in the status bar.
    if (m_stationsEnded && !m_stationsOk)
        Status(m_stationsFailure);
    // From here the jump-based actions are offered.
    m_galaxy.JumpsReady = true;
    Enable("acSearchSystem");
    Enable("acCIRS");
    Enable("acRegionCentral");
    Enable("acRegion3D");
    // If the stations ended first, this load is the one that completes both.
    if (m_stationsEnded)
        BothEnded();
    if (m_host.SetBusyCursor)
        m_host.SetBusyCursor(false);
    // Marks the whole load done and redraws the map.
    m_galaxy.LoadComplete = true;
    if (m_host.Redraw)
        m_host.Redraw();
}

void TLoadHandlers::StationsFailed(const QString& error)
{
    if (m_galaxy.ShuttingDown)
        return;
    m_stationsEnded = true;
    // Kept, so JumpsLoaded can restore it to the status bar.
    m_stationsFailure = QStringLiteral("station loader failed: %1").arg(error);
    Status(m_stationsFailure);
    Log(m_stationsFailure);
    // If the jumps ended first, this completes both.
    if (m_jumpsEnded)
        BothEnded();
}

void TLoadHandlers::JumpsFailed(const QString& error)
{
    if (m_galaxy.ShuttingDown)
        return;
    // m_jumpsOk stays false, so BothEnded leaves the graph suspended and never calls Finished.
    m_jumpsEnded = true;
    const QString message = QStringLiteral("jump loader failed: %1").arg(error);
    Status(message);
    Log(message);
    // Nothing more will come to end the wait.
    if (m_host.SetBusyCursor)
        m_host.SetBusyCursor(false);
    if (m_stationsEnded)
        BothEnded();
}

void TLoadHandlers::BothEnded()
{
    // Routing needs only the graph; the searches need the stations and the jump distances.
    if (m_jumpsOk && m_galaxy.Graph)
        m_galaxy.Graph->SetSuspended(false);
    // Finished is called only when the jumps succeeded, whatever became of the stations.
    if (m_jumpsOk && m_host.Finished)
        m_host.Finished();
    if (m_jumpsOk && m_stationsOk) {
        Enable("acSearchAgent");
        Enable("acSearchStation");
    }
}

// ---------------------------------------------------------------- threads

TLoaderThread::TLoaderThread(TGalaxy& galaxy, QString mapPath, QString customPath)
    : m_galaxy(galaxy)
    , m_mapPath(std::move(mapPath))
    , m_customPath(std::move(customPath))
{
}

TLoaderThread::~TLoaderThread()
{
    StopAndWait();
}

void TLoaderThread::StopAndWait()
{
    // run sees the request through Stopping, and wait blocks until run has returned.
    requestInterruption();
    wait();
    // Taking the lock once more orders everything the run wrote before whatever frees it next.
    std::lock_guard lock(m_lock);
}

QString TLoaderThread::Error() const
{
    // Read under the same lock Finish wrote it under.
    std::lock_guard lock(m_lock);
    return m_error;
}

bool TLoaderThread::Stopping() const
{
    // Stops on galaxy shutdown as well as on an interruption request.
    return m_galaxy.ShuttingDown || isInterruptionRequested();
}

void TLoaderThread::Finish(QString error)
{
    // Raised under the lock, so that whoever takes it next also sees this thread's last touch
    // of the object.
    std::lock_guard lock(m_lock);
    m_error = std::move(error);
    // The queued handler later reads Error and TakeData under this same lock.
    emit Done();
}

namespace {

std::unique_ptr<TDbConnection> OpenOrThrow(const QString& path)
{
    QString error;
    // Opens only a database that already exists; the error text becomes the exception message.
    auto connection = TDbConnection::Open(path, TOpenMode::ExistingOnly, &error);
    if (!connection)
        throw EDatabaseError(error.toStdString());
    return connection;
}

} // namespace

TStationLoader::~TStationLoader()
{
    // Stops and joins the thread before any member is destroyed.
    StopAndWait();
}

TStationData TStationLoader::TakeData()
{
    std::lock_guard lock(m_lock);
    // Moves the data out, so a second call gets what the move left behind.
    return std::move(m_data);
}

void TStationLoader::run()
{
    QString error;
    TStationData data;
    try {
        // Each thread opens its own connections by path; a failure throws and is caught below.
        const auto map = OpenOrThrow(m_mapPath);
        const auto custom = OpenOrThrow(m_customPath);
        data = LoadStationsAndAgents(m_galaxy, map->Db(), custom->Db(), [this] { return Stopping(); });
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        // On an error, any partial data is discarded.
        data = {};
    }
    {
        std::lock_guard lock(m_lock);
        // Stored before Finish emits Done, so the handler finds it.
        m_data = std::move(data);
    }
    Finish(std::move(error));
}

TJumpLoader::~TJumpLoader()
{
    StopAndWait();
}

TJumpData TJumpLoader::TakeData()
{
    std::lock_guard lock(m_lock);
    return std::move(m_data);
}

void TJumpLoader::run()
{
    QString error;
    TJumpData data;
    // Reports zero first, before the database is opened.
    emit JumpsRead(0);
    try {
        {
            // The map connection closes at the end of this scope, before the graph is built.
            const auto map = OpenOrThrow(m_mapPath);
            data = ReadJumps(
                m_galaxy, map->Db(), [this] { return Stopping(); }, [this](int n) { emit JumpsRead(n); });
        }
        // A graph is built only from a complete read.
        if (data.Complete && !Stopping())
            BuildRouteGraph(
                m_galaxy, data, [this] { return Stopping(); }, m_thresholds);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        data = {};
    }
    // An incomplete read with no exception, from a stop in either step, is reported as the error
    // "stopped", so the handler takes the failure path.
    if (error.isEmpty() && !data.Complete)
        error = QStringLiteral("stopped");
    {
        std::lock_guard lock(m_lock);
        m_data = std::move(data);
    }
    Finish(std::move(error));
}

// ---------------------------------------------------------------- start

void StartLoaders(TGalaxy& galaxy, TLoaderHost host)
{
    // Shows a translated busy status.
    if (host.ShowStatus)
        host.ShowStatus(QCoreApplication::translate("TLoadHandlers", "工作中.."));
    // Shared by both loaders' handlers, so it lives as long as either connection.
    auto handlers = std::make_shared<TLoadHandlers>(galaxy, std::move(host));
    // Only the database paths cross to the threads, never the main-thread connections.
    const QString mapPath = galaxy.MapConnection.databaseName();
    const QString customPath = galaxy.CustomConnection.databaseName();

    // Each notification's context is its loader, which the galaxy owns: a notification still
    // queued when the galaxy frees its loaders is dropped with them.
    auto stationLoader = std::make_unique<TStationLoader>(galaxy, mapPath, customPath);
    TStationLoader* stations = stationLoader.get();
    // Queued, so the lambda runs in the thread that owns the loader object, not in the loader's
    // own thread.
    QObject::connect(
        stations, &TLoaderThread::Done, stations,
        [handlers, stations] {
            const QString error = stations->Error();
            if (error.isEmpty())
                handlers->StationsLoaded(stations->TakeData());
            else
                handlers->StationsFailed(error);
        },
        Qt::QueuedConnection);
    // The galaxy takes the loader before it starts, so freeing the loaders also stops and joins
    // the thread.
    galaxy.Loaders.push_back(std::move(stationLoader));
    stations->start();

    // Stays false until JumpsLoaded sets it.
    galaxy.JumpsReady = false;
    // Vertex indexes follow the list order, so the thresholds can be looked up by them.
    std::vector<qint32> thresholds;
    // The thresholds are copied here, on this thread, before the jump thread starts, so it reads
    // no system for them.
    thresholds.reserve(std::size_t(galaxy.Systems.Count()));
    for (const auto& e : galaxy.Systems)
        thresholds.push_back(e.Object->BlockThreshold);
    auto jumpLoader = std::make_unique<TJumpLoader>(galaxy, mapPath, std::move(thresholds));
    TJumpLoader* jumps = jumpLoader.get();
    // Progress is queued into the handlers like Done.
    QObject::connect(
        jumps, &TJumpLoader::JumpsRead, jumps, [handlers](int count) { handlers->JumpProgress(count); },
        Qt::QueuedConnection);
    QObject::connect(
        jumps, &TLoaderThread::Done, jumps,
        [handlers, jumps] {
            const QString error = jumps->Error();
            if (error.isEmpty())
                handlers->JumpsLoaded(jumps->TakeData());
            else
                handlers->JumpsFailed(error);
        },
        Qt::QueuedConnection);
    galaxy.Loaders.push_back(std::move(jumpLoader));
    // Started only after both connections are made, so no notification is emitted unheard.
    jumps->start();
}

// The meta-object code beside its class, so programs that do not use the class leave it out.
#include "moc_uLoaders.cpp"
