#pragma once
// The one object between the windows: owns the galaxy, the routing state (plan, computed route,
// preference, exclusions) and runs the commands windows give each other. Windows connect to its
// signals and call its slots; none of them calls another window.
#include "routing/uPlan.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TAgent;
class TCorporation;
class TFaction;
class TMapSurface;
class TRegion;
class TStation;

class TSession : public QObject {
    Q_OBJECT
public:
    explicit TSession(QObject* parent = nullptr);
    ~TSession() override;

    // The galaxy; null before the load and after shutdown.
    TGalaxy* Galaxy() const { return m_galaxy; }
    // Takes the galaxy over (nullptr frees the current one); the windows hear GalaxyChanged first,
    // so they drop their pointers into the old model before it goes.
    void SetGalaxy(std::unique_ptr<TGalaxy> galaxy);
    // The same for a galaxy the caller keeps (tests, tools).
    void AttachGalaxy(TGalaxy* galaxy);
    // The map window's drawing surface, which a galaxy created later draws on.
    TMapSurface* Surface() const { return m_surface; }
    void SetSurface(TMapSurface* surface);

    // ---- routing state
    const TPlan& Plan() const { return m_plan; }
    // The computed route from the start on, as the route list shows it.
    const std::vector<TSystem*>& RouteRows() const { return m_rows; }
    const std::vector<TExclusion>& Exclusions() const { return m_exclusions; }
    // While true the plan cannot change: plan commands wait until it ends.
    bool Optimising() const { return m_optimising; }
    // The system last selected (the one the system inspector shows); null after a galaxy change.
    TSystem* SelectedSystem() const { return m_selected; }
    // Set once the loaders have finished and routing is released.
    bool LoadFinished() const { return m_loadFinished; }

    // Runs command now, or once the running optimisation has ended. True when it was kept for later.
    bool DeferWhileOptimising(std::function<void()> command);

public slots:
    // ---- selection and view
    // Makes system current: the inspector and the 3D view follow through SystemSelected.
    void SelectSystem(TSystem* system);
    // No system is current: the inspector saves and empties (SystemSelected with null; every
    // listener treats null as none).
    void DeselectSystem();
    // The station and agent inspectors show the item; the system inspector stays where it is.
    void SelectStation(TStation* station);
    void SelectAgent(TAgent* agent);
    // The agent inspector shows agent; unless keepSystem the system inspector follows to its system,
    // unless keepStation the station inspector to its station (AgentShown).
    void ShowAgent(TAgent* agent, bool keepSystem, bool keepStation);
    // The station inspector shows station, or empties for null; unless keepSystem the system
    // inspector follows to its system (StationShown).
    void ShowStation(TStation* station, bool keepSystem);
    // The game operator's information page of a corporation or a faction (null: none found).
    void ShowCorporationPage(TCorporation* corporation);
    void ShowFactionPage(TFaction* faction);
    // A line for the application log.
    void WriteLog(const QString& message) { emit LogLine(message); }
    // The closest inter-region window analyses from system (ClosestRegionsRequested).
    void AnalyseClosestRegions(TSystem* system);
    // Centres the map on system (the map's ShowSystem).
    void ShowSystem(TSystem* system);
    // Moves the map so that system is in the middle, keeping the zoom.
    void CentreOn(TSystem* system);
    // The 3D view shows region, no system in focus.
    void ShowRegion(TRegion* region);
    void Redraw();
    void ZoomToRoute();
    // The colour scheme or a region's colour changed: the map takes the colours again and
    // redraws; the views that colour by them follow (ColoursChanged).
    void ApplyColours();

    // ---- plan commands; each waits while an optimisation runs
    void SetStart(TSystem* system);
    void SetEnd(TSystem* system);
    void AddWaypoint(TSystem* system);
    // Asks the planner's dialog for the system's exclusion (ExclusionEditRequested).
    void EditExclusion(TSystem* system);
    void RemoveExclusion(TSystem* system);
    void RemovePlanEntry(int index);
    bool MovePlanEntry(int from, int to);
    void SetPlanEntryFixed(int index, bool fixed);
    // Replaces the plan without calculating.
    void SetPlanEntries(std::vector<TPlanEntry> entries);
    // Replaces the plan by a saved route's entries and shows its route.
    void LoadPlan(const TRoute& route);
    // Empties the plan and the route, on the map too.
    void ClearPlan();
    // Empties the computed route only.
    void ClearRoute();
    // Computes the route through the plan (at least two entries) and shows it, zoomed to it when
    // zoom and RouteZoom are set.
    void Recalculate(bool zoom);
    // The security preference (0 shortest, 1 high, 2 low, as the galaxy keeps it), then a
    // recalculation; waits while an optimisation runs.
    void SetPreference(quint8 preference);

public:
    // ---- commands that may fail: they throw EDatabaseError, for the caller's guard
    // Stores the system's exclusion, then reloads the list and recalculates.
    void SaveExclusion(TSystem* system, qint32 threshold, const QString& reason);
    // Rereads the exclusion list from the custom database.
    void RefreshExclusions();
    // Rereads the system groups or the office groups after the group window (GroupsChanged).
    void ReloadSystemGroups();
    void ReloadOfficeGroups();
    // Reorders the plan's unchecked entries to the shortest route; events run meanwhile. False
    // when it did not run to its end (stopped, or nothing to do); the plan is then unchanged.
    bool Optimise(const std::function<void(const QString&)>& onError = {});
    // With exact on, the optimiser proves the best order where it can (the option "精确优化").
    void SetExactOptimise(bool exact) { m_exactOptimise = exact; }
    bool ExactOptimise() const { return m_exactOptimise; }
    // What the last finished exact run proved of its order ("最优", or how far above the best
    // possible it may be); empty otherwise.
    const QString& OptimiseQuality() const { return m_optimiseQuality; }
    // Ends a running optimisation at its next step; the plan keeps its order.
    void StopOptimise();

    // ---- reports from the core
    void ShowStatus(int panel, const QString& text) { emit StatusText(panel, text); }
    // The loaders' notifications.
    void NotifyLoadFinished();
    void NotifyCharactersChanged() { emit CharactersChanged(); }

signals:
    // Before the old galaxy goes and after a new one arrives (nullptr: none).
    void GalaxyChanged(TGalaxy* galaxy);
    void SystemSelected(TSystem* system);
    void StationSelected(TStation* station);
    void AgentSelected(TAgent* agent);
    void AgentShown(TAgent* agent, bool keepSystem, bool keepStation);
    void StationShown(TStation* station, bool keepSystem);
    void CorporationPageRequested(TCorporation* corporation);
    void FactionPageRequested(TFaction* faction);
    // The galaxy's groups or office groups were reloaded: lists of groups refill, inspectors
    // show their item again.
    void GroupsChanged();
    void LogLine(const QString& message);
    void ClosestRegionsRequested(TSystem* system);
    void RegionShown(TRegion* region);
    void PlanChanged();
    // The computed route (RouteRows, the galaxy's RouteList) changed.
    void RouteChanged();
    void ExclusionsChanged();
    void ExclusionEditRequested(TSystem* system);
    void ViewChanged();
    void ColoursChanged();
    void LoadCompleted();
    void CharactersChanged();
    void OptimisingChanged(bool running);
    // Status bar panel 0 (under the mouse), 1 (progress) or 2 (hints).
    void StatusText(int panel, const QString& text);

private:
    void PlanCommand(TSystem* system, void (TPlan::*command)(TSystem*));
    void RunDeferred();
    void BindGalaxy(TGalaxy* galaxy);

    std::unique_ptr<TGalaxy> m_owned;
    TGalaxy* m_galaxy = nullptr;
    TMapSurface* m_surface = nullptr;
    TSystem* m_selected = nullptr;
    TPlan m_plan;
    std::vector<TSystem*> m_rows;
    std::vector<TExclusion> m_exclusions;
    bool m_optimising = false;
    bool m_stopOptimising = false;
    bool m_exactOptimise = false;
    QString m_optimiseQuality;
    bool m_loadFinished = false;
    std::vector<std::function<void()>> m_deferred;
};
