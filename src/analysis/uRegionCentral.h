#pragma once
// Region central systems without the window: the score of a candidate from its jump tables, the
// ranked rows of the region list, the jump list with its chart data, and the generator of every
// system's tables (one solve per system that ends with its region, optionally on several threads).

#include "analysis/uAnalysisSolver.h"
#include "analysis/uProcessRegionCentral.h"
#include "model/uGalaxy.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <vector>

// The score of a candidate without tables (fewer than 2 entries).
constexpr double NoDataScore = MaxInt;

struct TCentralScore {
    double Total = 0; // sum of k x T[k] over k >= 1
    double Average = 0; // Total / (n - 1), 0 for n <= 1
    double Score = NoDataScore; // Total / n, NoDataScore without data
};

// CentralScore(candidate, n): n systems counted in its region; T = Jumps2 with marketsOnly, else Jumps1.
TCentralScore CentralScore(const TSystem& candidate, qint32 n, bool marketsOnly);

// One row of the region list.
struct TRegionRow {
    TRegion* Region = nullptr;
    TSystem* Central = nullptr;
    double Average = 0;
    qint32 Count = 0;
};

// FillRegionList's rows, in the galaxy's region order: the lowest score of each region's candidates
// (ties keep the earlier system); a region without candidates has no row.
std::vector<TRegionRow> RankRegions(const TGalaxy& galaxy, bool marketsOnly);

// An average as the list shows it ("0.0").
QString AverageText(double average);
// The jump list's heading: without a system the plain one.
QString CentralHeading(const TSystem* central = nullptr);

// Name order of the lists: case-insensitive, an empty name after a non-empty one. Negative, 0, positive.
int CompareNames(const QString& a, const QString& b);

// Sorts rows by less, or with ascending false in the reverse order; equal rows keep their order.
template <class Row, class Less> void SortRowsBy(std::vector<Row>& rows, bool ascending, Less less)
{
    if (ascending)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(
            rows.begin(), rows.end(), [&less](const Row& a, const Row& b) { return less(b, a); });
}

enum class TRegionColumn { Region, Central, Average, Count };
// Sorts by the column, ascending or reversed; equal keys keep their order.
void SortRegionRows(std::vector<TRegionRow>& rows, TRegionColumn column, bool ascending);

// One row of the jump list: a system and its jumps from the central system.
struct TJumpRow {
    TSystem* System = nullptr;
    qint32 Jumps = 0;
};

// ShowJumpList's content: the rows in region order and the chart's systems per distance.
struct TJumpList {
    std::vector<TJumpRow> Rows;
    std::vector<qint32> Histogram; // [d] = systems d jumps away, d = 1 .. MaxDistance; [0] is 0
    qint32 MaxDistance = -1; // -1: no bars
};

// Every other system of central's region (with withMarket only those with a market) that can be
// reached, with its jumps (PathLength - 1) under the galaxy's current preference and exclusions;
// each listed system's CentralScratch := its jumps. One solve on the solver's own state.
TJumpList JumpList(const TGalaxy& galaxy, TAnalysisSolver& solver, TSystem* central, bool withMarket);

enum class TJumpColumn { System, Jumps };
void SortJumpRows(std::vector<TJumpRow>& rows, TJumpColumn column, bool ascending);

// ---- the generator

struct TCentralProgress {
    int Region = 0; // index of the first region not finished yet
    int RegionCount = 0;
    int RegionSystemsDone = 0; // of that region
    int RegionSystemCount = 0;
    int SystemsDone = 0;
    int SystemCount = 0;
    qint64 Pairs = 0; // system pairs computed so far
};

struct TCentralOptions {
    int Threads = 1; // 0: one per core
    // Both are called on the calling thread only: after every system it computes itself and while it
    // waits for the other threads (a few times a second). A true answer of Cancelled stops every
    // thread after its current system.
    std::function<void(const TCentralProgress&)> OnProgress;
    std::function<bool()> Cancelled;
};

struct TCentralResult {
    TRegionCentralData Data; // when cancelled, only the regions finished in order before the cancel
    bool Cancelled = false;
    QString Error; // not empty: nothing was computed (routing not ready) or a thread failed
    qint64 Pairs = 0;
};

// What the generator reads from the galaxy, taken on the galaxy's thread so the computation can run
// on any thread without touching the model.
struct TCentralJob {
    TAnalysisSolver Solver; // prepared; each thread solves on a copy
    struct TRegionPart {
        qint32 ID = 0;
        int First = 0; // its systems in the arrays below: First .. First + Count - 1
        int Count = 0;
    };
    std::vector<TRegionPart> Regions;
    std::vector<const TSystem*> Systems; // region by region, each region's systems in order
    std::vector<qint32> SystemIDs;
    std::vector<int> Vertices; // each system's VertexIndex
    std::vector<quint8> Market;
    bool Ready = false; // routing was ready
};

// On the galaxy's thread.
TCentralJob PrepareRegionCentral(const TGalaxy& galaxy);
// On any thread: each system's tables from one solve from it, ended once its region's systems are
// settled, read for every other system of its region. Unreachable pairs are left out; a table runs from 0 to the largest distance found.
TCentralResult RunRegionCentral(const TCentralJob& job, const TCentralOptions& options = {});
// Both, on the galaxy's thread.
TCentralResult GenerateRegionCentral(const TGalaxy& galaxy, const TCentralOptions& options = {});

// Puts the tables into the galaxy's systems (as reading the written file would); systems and
// regions the galaxy lacks are left out.
void ApplyRegionCentral(TGalaxy& galaxy, const TRegionCentralData& data);
