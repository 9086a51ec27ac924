/*
 * TSession holds the bound galaxy, the plan and its computed route rows, the exclusion list and
 * the optimiser's flags. Windows reach all of these only through its slots and signals. Every
 * galaxy change clears the plan, rows, exclusions and queued commands, then signals GalaxyChanged
 * with null before the old model can go. Plan commands that arrive while Optimise runs are queued
 * through DeferWhileOptimising and run by RunDeferred after the result is loaded. Entry edits by
 * index are dropped rather than queued.
 */
#include "app/uSession.h"

#include "mapview/uMapDraw.h"
#include "mapview/uMapView.h"
#include "routing/uPermute.h"
#include "routing/uRoute.h"

#include <QCoreApplication>

namespace {

// Margin fraction handed to ZoomToRect.
constexpr double RouteZoomMargin = 0.05;

} // namespace

TSession::TSession(QObject* parent)
    : QObject(parent)
{
}

TSession::~TSession()
{
    // Windows may still hold pointers into the model: they hear it go first.
    if (m_galaxy)
        SetGalaxy(nullptr);
}

void TSession::SetGalaxy(std::unique_ptr<TGalaxy> galaxy)
{
    // Taken before the move empties galaxy.
    TGalaxy* next = galaxy.get();
    if (m_galaxy)
        emit GalaxyChanged(nullptr);
    m_plan.Clear();
    m_rows.clear();
    m_exclusions.clear();
    // Queued commands hold pointers into the old model, so they must not outlive it.
    m_deferred.clear();
    m_loadFinished = false;
    // The old galaxy, if owned, is freed only here, after GalaxyChanged(nullptr) has been handled.
    m_owned = std::move(galaxy);
    BindGalaxy(next);
}

void TSession::AttachGalaxy(TGalaxy* galaxy)
{
    if (m_galaxy)
        emit GalaxyChanged(nullptr);
    // A previously owned galaxy is freed after the null signal; the attached one never becomes
    // owned.
    m_owned.reset();
    m_plan.Clear();
    m_rows.clear();
    m_exclusions.clear();
    m_deferred.clear();
    m_loadFinished = false;
    BindGalaxy(galaxy);
}

void TSession::BindGalaxy(TGalaxy* galaxy)
{
    m_galaxy = galaxy;
    m_selected = nullptr;
    if (!galaxy)
        return;
    // A galaxy that already has a surface keeps it.
    if (!galaxy->Surface)
        galaxy->Surface = m_surface;
    // Optimiser progress goes to status panel 1.
    galaxy->OnOptimiseProgress = [this](int jumps) { emit StatusText(1, OptimiseProgressText(jumps)); };
    emit GalaxyChanged(galaxy);
}

void TSession::SetSurface(TMapSurface* surface)
{
    m_surface = surface;
    if (m_galaxy)
        m_galaxy->Surface = surface;
}

bool TSession::DeferWhileOptimising(std::function<void()> command)
{
    if (!m_optimising)
        return false;
    m_deferred.push_back(std::move(command));
    return true;
}

void TSession::RunDeferred()
{
    std::vector<std::function<void()>> deferred;
    // The commands run from a local list, so m_deferred is already empty when the first one
    // starts.
    deferred.swap(m_deferred);
    for (const auto& command : deferred)
        command();
}

// ---------------------------------------------------------------- selection and view

void TSession::SelectSystem(TSystem* system)
{
    // A null system is ignored; DeselectSystem is the way to clear the selection.
    if (!system)
        return;
    m_selected = system;
    emit SystemSelected(system);
}

void TSession::AnalyseClosestRegions(TSystem* system)
{
    if (system)
        emit ClosestRegionsRequested(system);
}

void TSession::DeselectSystem()
{
    m_selected = nullptr;
    emit SystemSelected(nullptr);
}

void TSession::SelectStation(TStation* station)
{
    if (station)
        emit StationSelected(station);
}

void TSession::SelectAgent(TAgent* agent)
{
    if (agent)
        emit AgentSelected(agent);
}

void TSession::ShowAgent(TAgent* agent, bool keepSystem, bool keepStation)
{
    if (agent)
        emit AgentShown(agent, keepSystem, keepStation);
}

void TSession::ShowStation(TStation* station, bool keepSystem)
{
    // Unlike SelectStation, null is passed on so the inspector empties.
    emit StationShown(station, keepSystem);
}

void TSession::ShowCorporationPage(TCorporation* corporation)
{
    emit CorporationPageRequested(corporation);
}

void TSession::ShowFactionPage(TFaction* faction)
{
    emit FactionPageRequested(faction);
}

void TSession::ReloadSystemGroups()
{
    if (!m_galaxy)
        return;
    m_galaxy->ReloadGroups();
    emit GroupsChanged();
}

void TSession::ReloadOfficeGroups()
{
    if (!m_galaxy)
        return;
    m_galaxy->ReloadOfficeGroups();
    emit GroupsChanged();
}

void TSession::ShowSystem(TSystem* system)
{
    if (!m_galaxy || !system)
        return;
    ::ShowSystem(*m_galaxy, system);
    emit ViewChanged();
}

void TSession::CentreOn(TSystem* system)
{
    if (!m_galaxy || !system)
        return;
    ::CentreOn(*m_galaxy, system);
    emit ViewChanged();
}

void TSession::ShowRegion(TRegion* region)
{
    if (region)
        emit RegionShown(region);
}

void TSession::Redraw()
{
    if (m_galaxy)
        ::Redraw(*m_galaxy);
}

void TSession::ApplyColours()
{
    if (!m_galaxy)
        return;
    RefreshColours(*m_galaxy);
    ::Redraw(*m_galaxy);
    emit ColoursChanged();
}

void TSession::ZoomToRoute()
{
    if (!m_galaxy)
        return;
    const TIntRect bounds = RouteBounds(*m_galaxy);
    // A route along one line of the map has no area to zoom to; it must still be drawn.
    if (bounds.Width() > 0 && bounds.Height() > 0)
        ZoomToRect(*m_galaxy, bounds, RouteZoomMargin);
    else
        Redraw();
    emit ViewChanged();
}

// ---------------------------------------------------------------- plan commands

void TSession::PlanCommand(TSystem* system, void (TPlan::*command)(TSystem*))
{
    // The queued lambda calls PlanCommand again, so every check is repeated when it finally runs.
    // A null system neither runs nor queues.
    if (!system || DeferWhileOptimising([this, system, command] { PlanCommand(system, command); }))
        return;
    (m_plan.*command)(system);
    emit PlanChanged();
    Recalculate(false);
}

void TSession::SetStart(TSystem* system)
{
    PlanCommand(system, &TPlan::SetStart);
}

void TSession::SetEnd(TSystem* system)
{
    PlanCommand(system, &TPlan::SetEnd);
}

void TSession::AddWaypoint(TSystem* system)
{
    PlanCommand(system, &TPlan::AddWaypoint);
}

void TSession::RemovePlanEntry(int index)
{
    // During an optimisation this is dropped, not queued; an index that Remove rejects also
    // changes nothing.
    if (m_optimising || !m_plan.Remove(index))
        return;
    emit PlanChanged();
    Recalculate(false);
}

bool TSession::MovePlanEntry(int from, int to)
{
    if (m_optimising || !m_plan.Move(from, to))
        return false;
    emit PlanChanged();
    Recalculate(false);
    return true;
}

void TSession::SetPlanEntryFixed(int index, bool fixed)
{
    // Only the check mark: no recalculation, and nothing to redraw.
    if (!m_optimising)
        m_plan.SetFixed(index, fixed);
}

void TSession::SetPlanEntries(std::vector<TPlanEntry> entries)
{
    // The lambda holds its own copy of entries until it runs.
    if (DeferWhileOptimising([this, entries] { SetPlanEntries(entries); }))
        return;
    m_plan.Assign(std::move(entries));
    emit PlanChanged();
}

void TSession::LoadPlan(const TRoute& route)
{
    // There is no optimising check here; Optimise calls this only after clearing m_optimising.
    m_plan.Assign(PlanEntriesOf(route));
    emit PlanChanged();
    if (!m_galaxy)
        return;
    m_rows.clear();
    // Unlike Recalculate, this rebuilds the route with no two-entry minimum.
    BuildCurrentRoute(*m_galaxy, m_plan.Systems(), m_rows);
    emit RouteChanged();
    if (m_galaxy->Display.RouteZoom)
        ZoomToRoute();
    else
        Redraw();
}

void TSession::ClearPlan()
{
    if (m_optimising)
        return;
    m_plan.Clear();
    m_rows.clear();
    if (m_galaxy) {
        m_galaxy->Unreachable = false;
        m_galaxy->RouteList.Clear();
        // Clearing every jump's OnRoute flag leaves no route drawn on the map.
        for (const auto& e : m_galaxy->Systems)
            for (TJump& jump : e.Object->Jumps)
                jump.OnRoute = false;
    }
    emit PlanChanged();
    emit RouteChanged();
    Redraw();
}

void TSession::ClearRoute()
{
    m_rows.clear();
    if (m_galaxy)
        m_galaxy->RouteList.Clear();
    emit RouteChanged();
    Redraw();
}

void TSession::Recalculate(bool zoom)
{
    // With fewer than two entries it returns before clearing, so the rows and RouteList stay as
    // they were.
    if (!m_galaxy || m_plan.Count() < 2)
        return;
    m_rows.clear();
    BuildCurrentRoute(*m_galaxy, m_plan.Systems(), m_rows);
    emit RouteChanged();
    if (zoom && m_galaxy->Display.RouteZoom)
        ZoomToRoute();
    else
        Redraw();
}

void TSession::SetPreference(quint8 preference)
{
    if (!m_galaxy || DeferWhileOptimising([this, preference] { SetPreference(preference); }))
        return;
    m_galaxy->SecurityPreference = preference;
    // true: the new route may be zoomed to.
    Recalculate(true);
}

// ---------------------------------------------------------------- exclusions

void TSession::EditExclusion(TSystem* system)
{
    if (!system || !m_galaxy || DeferWhileOptimising([this, system] { EditExclusion(system); }))
        return;
    emit ExclusionEditRequested(system);
}

void TSession::SaveExclusion(TSystem* system, qint32 threshold, const QString& reason)
{
    if (!system || !m_galaxy)
        return;
    ::SaveExclusion(*m_galaxy, *system, threshold, reason);
    RefreshExclusions();
}

void TSession::RemoveExclusion(TSystem* system)
{
    if (!system || !m_galaxy || DeferWhileOptimising([this, system] { RemoveExclusion(system); }))
        return;
    // The list is read again and the route recalculated even when the delete failed.
    struct TAfter {
        TSession& s;
        ~TAfter()
        {
            try {
                s.RefreshExclusions();
            } catch (...) {
            }
            // TAfter's destructor runs both on return and while an exception from DeleteExclusion
            // unwinds. Refresh errors are swallowed there, because a second exception leaving a
            // destructor during unwinding would end the program.
            s.Recalculate(false);
        }
    } after { *this };
    DeleteExclusion(*m_galaxy, *system);
}

void TSession::RefreshExclusions()
{
    if (!m_galaxy)
        return;
    // Read first: after a failure the list keeps the last good state.
    std::vector<TExclusion> list = ReadExclusions(*m_galaxy);
    // The member is replaced only after ReadExclusions has returned.
    m_exclusions = std::move(list);
    emit ExclusionsChanged();
}

// ---------------------------------------------------------------- optimiser

bool TSession::Optimise(const std::function<void(const QString&)>& onError)
{
    if (!m_galaxy || m_optimising)
        return false;
    // Built before m_optimising is set.
    const std::unique_ptr<TRoute> plan = BuildPlanRoute(m_plan);
    m_optimising = true;
    m_stopOptimising = false;
    emit OptimisingChanged(true);
    m_optimiseQuality.clear();
    TOptimiseOptions options;
    // Processing events lets windows call slots during the run; this is why plan commands queue
    // and index edits are refused.
    options.ProcessEvents = [] { QCoreApplication::processEvents(); };
    // Polled by the optimiser; StopOptimise sets the flag.
    options.Stop = [this] { return m_stopOptimising; };
    options.OnError = onError;
    options.Exact = m_exactOptimise;
    TOptimiseStats stats;
    options.Stats = &stats;
    TRoute result = OptimisePlan(*m_galaxy, *plan, options);
    // Read before the flag is reset.
    const bool stopped = m_stopOptimising;
    if (options.Exact && !stopped) {
        const qint32 length = FullRouteLength(*m_galaxy, result);
        // A negative length is passed on as -1; otherwise one less than the length.
        m_optimiseQuality = OptimiseQualityText(stats, length < 0 ? -1 : length - 1);
    }
    m_optimising = false;
    m_stopOptimising = false;
    emit OptimisingChanged(false);
    // A stopped run keeps the plan as it was: its order is no result.
    if (!stopped)
        LoadPlan(result);
    // Queued commands run after LoadPlan, so they act on the optimised plan, or on the unchanged
    // one after a stop.
    RunDeferred();
    return !stopped;
}

void TSession::StopOptimise()
{
    if (m_optimising)
        m_stopOptimising = true;
}

void TSession::NotifyLoadFinished()
{
    // Set before the signal, so listeners already see LoadFinished as true.
    m_loadFinished = true;
    emit LoadCompleted();
}

// The meta-object code beside its class, so programs that do not use the class leave it out.
#include "moc_uSession.cpp"
