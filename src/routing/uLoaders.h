#pragma once
// The background loaders: stations, agents and agent notes on one thread, jumps and the routing
// graph on another, started once the map load has filled the systems. Their notifications run on
// the thread that started them, through the handlers of TLoadHandlers.

#include <QSqlDatabase>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "model/uGalaxy.h"

class TDijkstra;

// ---------------------------------------------------------------- core steps, usable without threads

// What the jump loader hands over: every system's links by list position and the route graph built
// from them. Built off the GUI thread without touching the model, and attached on the GUI thread
// (AttachJumps), so drawing and routing never see them half-grown.
struct TJumpData {
    std::vector<TJump> Links; // grouped by origin in list order
    std::vector<quint32> Offsets; // links of the system at list position i: Offsets[i] up to Offsets[i + 1]
    std::vector<quint32> Targets; // each link's target as a list position
    std::shared_ptr<TDijkstra> Graph; // vertex i carries the system at list position i; suspended
    int Count = 0; // links read
    bool Complete = false; // false when stopped early: nothing to attach
};

// Reads every gate link whose two systems are in the model into data.Links; progress gets the count
// after every 100th link; stop is asked after every row. Reads the model only.
TJumpData ReadJumps(const TGalaxy& galaxy, const QSqlDatabase& map, const std::function<bool()>& stop,
    const std::function<void(int)>& progress = {});

// Builds data.Graph from data.Links: one vertex per system in list order (Data the system, its
// name), then one link per jump weighted with the target's threshold, taken from thresholds (by
// list position) when given, else from the systems. Sets data.Complete unless stopped.
void BuildRouteGraph(const TGalaxy& galaxy, TJumpData& data, const std::function<bool()>& stop,
    std::span<const qint32> thresholds = {});

// On the GUI thread: moves the links into the systems, sets their VertexIndex and JumpCount, and
// installs the graph as the galaxy's solver, still suspended.
void AttachJumps(TGalaxy& galaxy, TJumpData data);

// Without threads (the command-line tool, tests): reads the links straight into the systems and
// returns how many; progress and stop as for ReadJumps.
int LoadJumps(TGalaxy& galaxy, const QSqlDatabase& map, const std::function<bool()>& stop,
    const std::function<void(int)>& progress = {});
// Builds the solver from the systems' own links and installs it, suspended.
void BuildRouteGraph(
    TGalaxy& galaxy, const std::function<bool()>& stop, std::span<const qint32> thresholds = {});

// What the station loader hands over. Stations and agents are linked to each other and to their
// systems, corporations, divisions and operations; the systems' own Stations and Agents lists are
// filled only at the hand-over, on the GUI thread, so drawing never sees them half-grown.
struct TStationData {
    std::unique_ptr<TKeyedList<TStation>> Stations; // key: the ID as decimal text, in row order
    std::unique_ptr<TKeyedList<TAgent>> Agents;
};

// Reads only the stations (no agents) from map, as LoadStationsAndAgents reads them: enough for
// the systems' markets. stop is asked after every row.
TStationData LoadStations(TGalaxy& galaxy, const QSqlDatabase& map, const std::function<bool()>& stop);

// Reads stations and agents from map and the agent notes from custom. stop is asked after every
// row; a stopped read returns what it has. Throws EDatabaseError when a statement fails.
TStationData LoadStationsAndAgents(
    TGalaxy& galaxy, const QSqlDatabase& map, const QSqlDatabase& custom, const std::function<bool()>& stop);

// ---------------------------------------------------------------- notifications

// What the loaders' completion does to the windows; unset members are skipped.
struct TLoaderHost {
    std::function<void(const QString&)> ShowStatus; // status panel 1
    std::function<void(const QString&)> WriteLog; // application log
    std::function<void(const QString& action, bool enabled)> EnableAction;
    std::function<void(bool busy)> SetBusyCursor;
    std::function<void()> Redraw;
    std::function<void()> Finished; // both loaders ended and routing is released
};

// The galaxy's handlers of the loaders' notifications; run on the GUI thread. Each does nothing
// once galaxy.ShuttingDown is set. The solver and the agent and station searches open when both
// loaders have finished, whichever finishes second.
class TLoadHandlers {
public:
    TLoadHandlers(TGalaxy& galaxy, TLoaderHost host)
        : m_galaxy(galaxy)
        , m_host(std::move(host))
    {
    }

    // Publishes Stations and Agents, attaches them to their systems, loads the station offices.
    void StationsLoaded(TStationData data);
    void JumpProgress(int count);
    // Attaches the jumps and the graph: flags, status, actions, cursor, redraw.
    void JumpsLoaded(TJumpData data);
    // A loader ended on an error: the user is told; what needs its data stays closed, while a
    // failed station load does not keep routing off.
    void StationsFailed(const QString& error);
    void JumpsFailed(const QString& error);

    bool StationsFinished() const { return m_stationsEnded; }
    bool JumpsFinished() const { return m_jumpsEnded; }

private:
    void Status(const QString& text) const;
    void Log(const QString& text) const;
    void Enable(const char* action) const;
    // Runs once both loaders have ended, from the second of them.
    void BothEnded();

    TGalaxy& m_galaxy;
    TLoaderHost m_host;
    bool m_stationsEnded = false;
    bool m_stationsOk = false;
    bool m_jumpsEnded = false;
    bool m_jumpsOk = false;
    QString m_stationsFailure;
};

// ---------------------------------------------------------------- the threads

// Common part of the two loaders: the file paths of their own connections, the stop test, and the
// hand-over of the outcome under a lock, so the GUI thread reads only what a finished run wrote.
class TLoaderThread : public QThread {
    Q_OBJECT
public:
    // Stops a still running loader (after its current row) and waits for it.
    ~TLoaderThread() override;

    // Valid once Done has been raised; empty on success.
    QString Error() const;

signals:
    void Done(); // OnDone

protected:
    TLoaderThread(TGalaxy& galaxy, QString mapPath, QString customPath);
    bool Stopping() const;
    // Stores the outcome for the GUI thread and raises Done; the last thing run() does.
    void Finish(QString error);
    // Every destructor calls it first, before its members go.
    void StopAndWait();

    TGalaxy& m_galaxy;
    const QString m_mapPath;
    const QString m_customPath;
    mutable std::mutex m_lock; // guards m_error and, in the station loader, its result
    QString m_error;
};

// Reads stations, agents and agent notes on connections of its own.
class TStationLoader : public TLoaderThread {
    Q_OBJECT
public:
    TStationLoader(TGalaxy& galaxy, QString mapPath, QString customPath)
        : TLoaderThread(galaxy, std::move(mapPath), std::move(customPath))
    {
    }
    ~TStationLoader() override;
    // Hands the loaded lists over; call after Done.
    TStationData TakeData();

protected:
    void run() override;

private:
    TStationData m_data;
};

// Reads the jumps and builds the routing graph on a connection of its own, into a TJumpData.
class TJumpLoader : public TLoaderThread {
    Q_OBJECT
public:
    TJumpLoader(TGalaxy& galaxy, QString mapPath, std::vector<qint32> thresholds)
        : TLoaderThread(galaxy, std::move(mapPath), QString())
        , m_thresholds(std::move(thresholds))
    {
    }
    ~TJumpLoader() override;
    // Hands the result over; call after Done.
    TJumpData TakeData();

signals:
    void JumpsRead(int count); // every 100th link

protected:
    void run() override;

private:
    const std::vector<qint32> m_thresholds;
    TJumpData m_data;
};

// The last step of the map load: shows "工作中..", then starts the station loader and the jump
// loader, each with its own connections to the files of galaxy.MapConnection and
// galaxy.CustomConnection. The loaders are kept in galaxy.Loaders; their notifications run on the
// calling thread through TLoadHandlers with host, and are dropped if the galaxy is gone by then.
void StartLoaders(TGalaxy& galaxy, TLoaderHost host);
