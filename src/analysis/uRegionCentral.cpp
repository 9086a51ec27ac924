/*
 * Scores region-central candidates from their per-distance jump tables, ranks each region's best
 * candidate, lists one central system's jumps, and generates the tables themselves. Generation has
 * two steps. PrepareRegionCentral copies each system's ID, vertex index and market flag out of the
 * galaxy into a flat job. RunRegionCentral then hands the systems out one at a time to threads,
 * each solving on its own copy of the solver and writing into its own slot of the tables.
 * ApplyRegionCentral writes finished tables back into the galaxy's systems by ID.
 */
#include "analysis/uRegionCentral.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

// Total weighs each distance by its count. Example: table [0, 3, 2] gives Total = 1·3 + 2·2 = 7,
// and with n = 6 Average = 7/5 = 1.4 and Score = 7/6 ≈ 1.17.
TCentralScore CentralScore(const TSystem& candidate, qint32 n, bool marketsOnly)
{
    const TRegionJumpArray& table = marketsOnly ? candidate.Jumps2 : candidate.Jumps1;
    TCentralScore score;
    // In double: a table read from a file may hold any 32-bit counts, which could overflow integers.
    for (std::size_t k = 1; k < table.size(); ++k)
        score.Total += double(k) * double(table[k]);
    score.Average = n > 1 ? score.Total / double(n - 1) : 0;
    // A table with no entry past index 0 carries no distances, so Score keeps NoDataScore and
    // loses to any candidate with data; n of 0 or less leaves the Total undivided.
    if (table.size() >= 2)
        score.Score = n > 0 ? score.Total / double(n) : score.Total;
    return score;
}

std::vector<TRegionRow> RankRegions(const TGalaxy& galaxy, bool marketsOnly)
{
    std::vector<TRegionRow> rows;
    std::vector<TSystem*> candidates;
    for (const auto& e : galaxy.Regions) {
        TRegion* region = e.Object;
        // One buffer is reused for every region; it holds only the systems that may be central.
        candidates.clear();
        for (TSystem* system : region->Systems)
            if (!marketsOnly || system->HasMarket())
                candidates.push_back(system);
        if (candidates.empty())
            continue;
        // n counts the candidates, so with marketsOnly the averages divide by the number of market
        // systems, not by the region's size.
        const auto n = qint32(candidates.size());
        TSystem* best = nullptr;
        TCentralScore bestScore;
        for (TSystem* system : candidates) {
            const TCentralScore score = CentralScore(*system, n, marketsOnly);
            // A strictly lower score is needed to win, so ties keep the earlier system, and the
            // first candidate is always taken, so best is never null here. Example: scores 1.2,
            // 1.2, 1.1 pick the third.
            if (!best || score.Score < bestScore.Score) {
                best = system;
                bestScore = score;
            }
        }
        // The row shows the Average (over n - 1), not the Score used for ranking.
        rows.push_back({ region, best, bestScore.Average, n });
    }
    return rows;
}

QString AverageText(double average)
{
    // Fixed notation with one decimal: 2 gives "2.0", 1.4 gives "1.4".
    return QString::number(average, 'f', 1);
}

QString CentralHeading(const TSystem* central)
{
    const QString heading = QCoreApplication::translate("analysis", "星域中央星系跳跃统计");
    return central ? QStringLiteral("%1 (%2)").arg(heading, central->Name) : heading;
}

int CompareNames(const QString& a, const QString& b)
{
    // Exactly one empty name: it counts as greater, so "" against "Abc" returns 1 and the empty
    // name sorts last when ascending.
    if (a.isEmpty() != b.isEmpty())
        return a.isEmpty() ? 1 : -1;
    return a.compare(b, Qt::CaseInsensitive);
}

namespace {

// A missing system gets an empty name, which CompareNames puts after every named one.
QString NameOf(const TSystem* system)
{
    return system ? system->Name : QString();
}

} // namespace

void SortRegionRows(std::vector<TRegionRow>& rows, TRegionColumn column, bool ascending)
{
    // The lambda is a strict less-than; SortRowsBy swaps its arguments for descending order and
    // sorts stably. A row without a region compares as an empty name.
    SortRowsBy(rows, ascending, [column](const TRegionRow& a, const TRegionRow& b) {
        switch (column) {
        case TRegionColumn::Region:
            return CompareNames(a.Region ? a.Region->Name : QString(), b.Region ? b.Region->Name : QString())
                < 0;
        case TRegionColumn::Central:
            return CompareNames(NameOf(a.Central), NameOf(b.Central)) < 0;
        case TRegionColumn::Average:
            return a.Average < b.Average;
        case TRegionColumn::Count:
            return a.Count < b.Count;
        }
        // Only reached for a value outside the enumerators; such rows compare equal and keep their
        // order.
        return false;
    });
}

void SortJumpRows(std::vector<TJumpRow>& rows, TJumpColumn column, bool ascending)
{
    SortRowsBy(rows, ascending, [column](const TJumpRow& a, const TJumpRow& b) {
        // Every column other than System sorts by the jump count.
        if (column == TJumpColumn::System)
            return CompareNames(NameOf(a.System), NameOf(b.System)) < 0;
        return a.Jumps < b.Jumps;
    });
}

TJumpList JumpList(const TGalaxy& galaxy, TAnalysisSolver& solver, TSystem* central, bool withMarket)
{
    TJumpList list;
    // Without a central system or its region the list stays empty, with MaxDistance -1 and no
    // bars.
    if (!central || !central->Region)
        return list;
    if (solver.Prepare(galaxy))
        solver.Solve(central);
    for (TSystem* system : central->Region->Systems) {
        if (system == central || (withMarket && !system->HasMarket()))
            continue;
        // An unreachable system (PathLength -1) has no row.
        const qint32 jumps = solver.PathLength(system) - 1;
        if (jumps <= 0)
            continue;
        if (list.Histogram.size() <= std::size_t(jumps))
            list.Histogram.resize(std::size_t(jumps) + 1, 0);
        ++list.Histogram[std::size_t(jumps)];
        list.MaxDistance = std::max(list.MaxDistance, jumps);
        list.Rows.push_back({ system, jumps });
        // The jumps are also written into the galaxy's system, so JumpList changes the model and
        // not only the returned list.
        system->CentralScratch = jumps;
    }
    return list;
}

// ---- the generator

TCentralJob PrepareRegionCentral(const TGalaxy& galaxy)
{
    TCentralJob job;
    // Ready records whether routing could be prepared; the arrays below are filled either way.
    job.Ready = job.Solver.Prepare(galaxy);
    for (const auto& e : galaxy.Regions) {
        const TRegion& region = *e.Object;
        // First is taken before the region's systems are appended. Example: regions of 3 and 5
        // systems get First 0 and First 3.
        job.Regions.push_back({ region.ID, int(job.Systems.size()), int(region.Systems.size()) });
        for (const TSystem* system : region.Systems) {
            job.Systems.push_back(system);
            job.SystemIDs.push_back(system->ID);
            job.Vertices.push_back(system->VertexIndex);
            job.Market.push_back(system->HasMarket() ? 1 : 0);
        }
    }
    return job;
}

namespace {

// The tables of the system at index: one solve from it, ended once every system of its region it
// reaches is settled (their chains are then those of a full solve), read for every other system of
// the region. Returns the pairs computed.
qint64 ComputeTables(const TCentralJob& job, const TCentralJob::TRegionPart& region, int index,
    TAnalysisSolver& solver, TSystemTables& out)
{
    out.SystemID = job.SystemIDs[std::size_t(index)];
    // Both tables start as [0], so every system of the job gets an entry even when nothing is
    // reachable.
    out.Jumps1.assign(1, 0);
    out.Jumps2.assign(1, 0);
    const std::span<const int> members(job.Vertices.data() + region.First, std::size_t(region.Count));
    // A region of one system, or a failed solve, keeps the [0] tables; the pair count is Count - 1
    // in both cases.
    if (region.Count < 2 || !solver.SolveForTargets(job.Vertices[std::size_t(index)], members))
        return region.Count - 1;
    for (int h = region.First; h < region.First + region.Count; ++h) {
        if (h == index)
            continue;
        // Unreachable pairs are left out: they are at no distance.
        const qint32 length = solver.PathLengthOf(job.Vertices[std::size_t(h)]);
        // A length of 2 is one jump, so distance d = length - 1. A length below 2 is the source
        // itself or an unreachable target.
        if (length < 2)
            continue;
        const std::size_t d = std::size_t(length - 1);
        // Both tables grow together and always have the same size. Example: a length of 5 grows
        // them to 5 entries and counts at index 4.
        if (out.Jumps1.size() <= d) {
            out.Jumps1.resize(d + 1, 0);
            out.Jumps2.resize(d + 1, 0);
        }
        ++out.Jumps1[d];
        // Jumps2 counts only the targets with a market, at the same distance index as Jumps1.
        if (job.Market[std::size_t(h)])
            ++out.Jumps2[d];
    }
    return region.Count - 1;
}

} // namespace

TCentralResult RunRegionCentral(const TCentralJob& job, const TCentralOptions& options)
{
    TCentralResult result;
    if (!job.Ready) {
        result.Error = QStringLiteral("routing is not ready");
        return result;
    }
    // The work: the systems of the job's regions, region by region, each with its region.
    const int regionCount = int(job.Regions.size());
    // Each item is (system index, region index), in job order, so next++ hands systems out region
    // by region.
    std::vector<std::pair<int, int>> work;
    // remaining[r] counts region r's systems not finished yet. One slot is always allocated, so
    // the array is never empty.
    auto remaining = std::make_unique<std::atomic<int>[]>(std::size_t(std::max(regionCount, 1)));
    for (int r = 0; r < regionCount; ++r) {
        const auto& part = job.Regions[std::size_t(r)];
        remaining[std::size_t(r)] = part.Count;
        for (int i = part.First; i < part.First + part.Count; ++i)
            work.emplace_back(i, r);
    }
    const int systemCount = int(work.size());
    std::vector<TSystemTables> tables;
    // One slot per system. A thread writes only the slot of the index it claimed, so these writes
    // need no lock.
    tables.resize(job.Systems.size());

    std::atomic<int> next { 0 };
    std::atomic<int> done { 0 };
    std::atomic<qint64> pairs { 0 };
    std::atomic<bool> stop { false };
    bool cancelled = false;
    std::mutex lock;
    std::condition_variable wake;
    int running = 0;
    std::exception_ptr failure;

    auto report = [&] {
        if (!options.OnProgress)
            return;
        TCentralProgress progress;
        progress.RegionCount = regionCount;
        progress.SystemCount = systemCount;
        progress.SystemsDone = done;
        progress.Pairs = pairs;
        // With every region finished, Region is regionCount and the per-region fields stay 0.
        progress.Region = regionCount;
        for (int r = 0; r < regionCount; ++r) {
            const int left = remaining[std::size_t(r)];
            if (left > 0) {
                progress.Region = r;
                progress.RegionSystemCount = job.Regions[std::size_t(r)].Count;
                progress.RegionSystemsDone = progress.RegionSystemCount - left;
                break;
            }
        }
        options.OnProgress(progress);
    };
    // Runs only on the calling thread. Setting stop makes each run loop leave at its next check,
    // after its current system.
    auto askCancel = [&] {
        if (options.Cancelled && options.Cancelled()) {
            cancelled = true;
            stop = true;
        }
    };
    // Systems are handed out in order, so the regions finish roughly in order too.
    auto run = [&](TAnalysisSolver& solver, bool caller) {
        while (!stop) {
            // The atomic increment gives each work item to exactly one thread.
            const int k = next++;
            if (k >= systemCount)
                break;
            const auto [index, r] = work[std::size_t(k)];
            pairs
                += ComputeTables(job, job.Regions[std::size_t(r)], index, solver, tables[std::size_t(index)]);
            // Counted down only after the slot is written; the final merge relies on 0 meaning
            // every table of the region is complete.
            --remaining[std::size_t(r)];
            ++done;
            if (caller) {
                report();
                askCancel();
            }
        }
    };
    auto fail = [&] {
        std::lock_guard guard(lock);
        // Only the first exception is kept; stop ends the other loops after their current system.
        if (!failure)
            failure = std::current_exception();
        stop = true;
    };

    int threads
        = options.Threads > 0 ? options.Threads : int(std::max(1u, std::thread::hardware_concurrency()));
    // At least one thread and no more than there are systems. Example: 0 requested on 8 cores with
    // 5 systems gives 5 threads.
    threads = std::max(1, std::min(threads, systemCount));
    std::vector<std::thread> helpers;
    // Set before any helper starts, so the waiting loop cannot see 0 before a helper has run.
    running = threads - 1;
    for (int t = 1; t < threads; ++t) {
        helpers.emplace_back([&] {
            try {
                TAnalysisSolver solver(job.Solver);
                run(solver, false);
            } catch (...) {
                fail();
            }
            // Reached after success and after failure alike, so running always falls to 0 and the
            // wait below ends.
            std::lock_guard guard(lock);
            --running;
            wake.notify_all();
        });
    }
    try {
        TAnalysisSolver solver(job.Solver);
        // The calling thread is a worker too and reports after each system it computes.
        run(solver, true);
    } catch (...) {
        fail();
    }
    // The calling thread keeps reporting and asking while the others finish their systems.
    {
        std::unique_lock guard(lock);
        while (running > 0) {
            // The timeout keeps progress and cancel checks going without a notification. The lock
            // is released around the callbacks so helpers can count down running.
            wake.wait_for(guard, std::chrono::milliseconds(50));
            guard.unlock();
            report();
            askCancel();
            guard.lock();
        }
    }
    for (std::thread& helper : helpers)
        helper.join();
    report();

    result.Pairs = pairs;
    result.Cancelled = cancelled;
    // After a failure the result carries the error and the pair count but no tables.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            result.Error = QString::fromUtf8(error.what());
        } catch (...) {
            result.Error = QStringLiteral("the computation failed");
        }
        return result;
    }
    // Regions enter only while every region before them is complete. Example: after a cancel with
    // regions 0 and 2 done and 1 not, only region 0 is returned.
    for (int r = 0; r < regionCount; ++r) {
        if (remaining[std::size_t(r)] > 0)
            break;
        const auto& part = job.Regions[std::size_t(r)];
        TRegionTables region;
        region.RegionID = part.ID;
        for (int i = part.First; i < part.First + part.Count; ++i)
            region.Systems.push_back(std::move(tables[std::size_t(i)]));
        result.Data.Regions.push_back(std::move(region));
    }
    return result;
}

TCentralResult GenerateRegionCentral(const TGalaxy& galaxy, const TCentralOptions& options)
{
    return RunRegionCentral(PrepareRegionCentral(galaxy), options);
}

void ApplyRegionCentral(TGalaxy& galaxy, const TRegionCentralData& data)
{
    for (const TRegionTables& region : data.Regions) {
        // Regions the galaxy does not know are skipped with all their systems.
        if (!galaxy.RegionByID(region.RegionID))
            continue;
        for (const TSystemTables& tables : region.Systems) {
            // IDs below FirstSystemID are skipped before the lookup.
            if (tables.SystemID < FirstSystemID)
                continue;
            if (TSystem* system = galaxy.SystemByID(tables.SystemID)) {
                system->Jumps1 = tables.Jumps1;
                system->Jumps2 = tables.Jumps2;
            }
        }
    }
}
