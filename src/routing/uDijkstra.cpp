/*
 * Implements vertices that hold their own distance and predecessor until a graph takes them, and a
 * graph that mirrors each vertex's payload, passability and results into flat per-index arrays.
 * Links are kept twice: in each vertex's neighbour slots, and in offset/target arrays. Finalize
 * rebuilds those arrays from the slots whenever Dirty_ is set, while AssignLinks supplies the
 * arrays directly and MakeVertices builds vertex objects only on demand. Each Solve finalizes,
 * resets the slots and fixes every vertex's entering cost before Run walks the arrays with a
 * binary heap keyed by the distances' bit patterns. Results are read back by index or through the
 * vertex accessors.
 */
#include "routing/uDijkstra.h"

#include "routing/heap.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace {
const char* const UnassignedVertexText = "Vertex Can Not be Added to Graph, it is Unassigned.";
const char* const MissingStartText = "Assertion failure (uDijkstra)";
const char* const NoStepCostText = "Step cost function required for this operation";
// The float infinity serves distances a vertex holds while in no graph; the double one below fills
// the graph's slots.
constexpr float Infinity = std::numeric_limits<float>::infinity();
constexpr double InfinityD = std::numeric_limits<double>::infinity();
constexpr uint32_t InitialNeighbours = 8;
constexpr std::size_t InitialVertices = 256;
} // namespace

// ---- TCustomVertex ----

TCustomVertex::TCustomVertex()
    : Neighbours_(InitialNeighbours, nullptr)
    , Distance_(Infinity)
{
}

void TCustomVertex::GrowNeighbours()
{
    // The new size is twice the used part, size minus one: 8 slots become 2 * 7 = 14, then 26. The
    // added slots read as null.
    Neighbours_.resize(2 * (Neighbours_.size() - 1), nullptr);
}

void TCustomVertex::Reset()
{
    // Goes through the setters, so a vertex in a graph clears its slot in the graph's arrays
    // rather than its own fields.
    SetPrevious(nullptr);
    SetDistance(Infinity);
}

float TCustomVertex::EdgeWeight(int) const
{
    // A plain vertex keeps no link weights, so every index reads 0.
    return 0;
}

void TCustomVertex::SetWeight(float)
{
}

float TCustomVertex::GetWeight() const
{
    return 0;
}

float TCustomVertex::Cost(int)
{
    // A plain vertex prices every link at infinity.
    return Infinity;
}

int TCustomVertex::AddNeighbour(TCustomVertex* vertex)
{
    if (!vertex)
        throw EDijkstraError(UnassignedVertexText);
    // Grows when this append would fill the last slot. With 8 slots, the eighth append (count 7)
    // first grows to 14, so a free slot is left after it.
    if (NeighbourCount_ + 1 >= Neighbours_.size())
        GrowNeighbours();
    // A subclass whose growth step does not grow must not make us write past the slots.
    if (NeighbourCount_ >= Neighbours_.size())
        throw EDijkstraError("Neighbour slots did not grow");
    const uint32_t index = NeighbourCount_++;
    Neighbours_[index] = vertex;
    // The graph's flat link arrays no longer match, so the next solve or LinksOf rebuilds them
    // through Finalize.
    if (Owner_)
        Owner_->Dirty_ = true;
    return int(index);
}

void TCustomVertex::AddWeightedNeighbour(TCustomVertex* vertex, float)
{
    AddNeighbour(vertex);
}

TCustomVertex* TCustomVertex::GetNeighbour(int index) const
{
    // Only used slots are readable; unused slots and negative indexes give null.
    if (index < 0 || uint32_t(index) >= NeighbourCount_)
        return nullptr;
    return Neighbours_[std::size_t(index)];
}

void TCustomVertex::SetData(void* data)
{
    Data_ = data;
    // Keeps the graph's Data_ array in step, since IndexOfData searches it to find a solve's
    // start.
    if (Owner_)
        Owner_->Data_[Index_] = data;
}

void TCustomVertex::SetPassable(bool passable)
{
    Passable_ = passable;
    // The solves read the graph's Passable_ copy when pricing vertices, not this field.
    if (Owner_)
        Owner_->Passable_[Index_] = passable;
}

float TCustomVertex::Distance() const
{
    // In a graph the value is the slot's exact double narrowed to float, so a large sum may read
    // rounded here while DistanceOf stays exact.
    return Owner_ ? float(std::bit_cast<double>(Owner_->Slots_[Index_].Dist)) : Distance_;
}

void TCustomVertex::SetDistance(float distance)
{
    // Stored as the double's bit pattern, the form Run compares and uses as heap key.
    if (Owner_)
        Owner_->Slots_[Index_].Dist = std::bit_cast<uint64_t>(double(distance));
    else
        Distance_ = distance;
}

TCustomVertex* TCustomVertex::Previous() const
{
    if (!Owner_)
        return Previous_;
    // PreviousOf gives -1 at the start and for unreached vertices, and GetVertex(-1) gives null,
    // so both read as no predecessor. GetVertex may first make the graph's vertex objects.
    return Owner_->GetVertex(Owner_->PreviousOf(int(Index_)));
}

void TCustomVertex::SetPrevious(TCustomVertex* previous)
{
    // Outside a graph the pointer is kept as given; inside one, only an index is stored.
    if (!Owner_) {
        Previous_ = previous;
        return;
    }
    // Only a vertex of the same graph can be recorded in its flat results.
    Owner_->Slots_[Index_].Prev = previous && previous->Owner_ == Owner_ ? previous->Index_ : TDijkstra::None;
}

// ---- TWeightedVertex ----

TWeightedVertex::TWeightedVertex()
    : Weights_(Neighbours_.size(), 0.0f)
{
}

void TWeightedVertex::GrowNeighbours()
{
    TCustomVertex::GrowNeighbours();
    // Keeps one weight per neighbour slot, so AddWeightedNeighbour can write at any index
    // AddNeighbour returns.
    Weights_.resize(Neighbours_.size(), 0.0f);
}

float TWeightedVertex::EdgeWeight(int index) const
{
    // Indexes past the slots read 0, and unused slots hold 0 as well.
    if (index < 0 || std::size_t(index) >= Weights_.size())
        return 0;
    return Weights_[std::size_t(index)];
}

float TWeightedVertex::Cost(int index)
{
    if (!OnCost_)
        throw EDijkstraError("");
    return OnCost_(this, index);
}

void TWeightedVertex::AddWeightedNeighbour(TCustomVertex* vertex, float weight)
{
    // AddNeighbour grows through this class's GrowNeighbours, so Weights_ already has the returned
    // slot.
    const int index = AddNeighbour(vertex);
    Weights_[std::size_t(index)] = weight;
}

// ---- TDijkstra ----

int32_t CompareDistance(void* a, void* b)
{
    // Each distance is read through its vertex. A NaN is neither less nor greater, so it yields 0.
    const float da = static_cast<TCustomVertex*>(a)->Distance();
    const float db = static_cast<TCustomVertex*>(b)->Distance();
    if (da < db)
        return -1;
    if (da > db)
        return 1;
    return 0;
}

// The heap starts with four entries; Run grows it to the vertex count before a walk.
TDijkstra::TDijkstra()
    : Heap_(4, TEntry { 0, 0 })
{
    Vertices_.reserve(InitialVertices);
    Data_.reserve(InitialVertices);
    Passable_.reserve(InitialVertices);
    Slots_.reserve(InitialVertices);
}

TDijkstra::~TDijkstra() = default;

int TDijkstra::AddVertex(std::unique_ptr<TCustomVertex> vertex)
{
    if (!vertex)
        throw EDijkstraError(UnassignedVertexText);
    // Missing vertex objects are made first, so Vertices_ holds one object per earlier index and
    // this vertex lands at the next index.
    MakeVertices();
    const auto index = uint32_t(Vertices_.size());
    TCustomVertex* v = vertex.get();
    // The payload, passability, distance and predecessor the vertex held alone move into the flat
    // arrays. A predecessor outside this graph, or none, becomes None.
    Data_.push_back(v->Data_);
    Passable_.push_back(v->Passable_);
    Slots_.push_back({ std::bit_cast<uint64_t>(double(v->Distance_)), 0,
        v->Previous_ && v->Previous_->Owner_ == this ? v->Previous_->Index_ : None });
    Vertices_.push_back(std::move(vertex));
    // From here on, the vertex's accessors read and write this graph's arrays.
    v->Owner_ = this;
    v->Index_ = index;
    // The flat arrays have no offset entry for the new vertex, so the next walk must run Finalize
    // first.
    Dirty_ = true;
    return int(index);
}

TCustomVertex* TDijkstra::GetVertex(int index) const
{
    // The range is checked first, so an out-of-range index makes no vertex objects.
    if (index < 0 || index >= VertexCount())
        return nullptr;
    MakeVertices();
    return Vertices_[std::size_t(index)].get();
}

void TDijkstra::AssignLinks(std::vector<void*> data, std::vector<uint32_t> offsets,
    std::vector<uint32_t> targets, TVertexMaker makeVertex, TLinkWeight linkWeight)
{
    const std::size_t count = data.size();
    // Example: 2 vertices need 3 non-decreasing offsets such as {0, 1, 3}, 3 targets, each below
    // 2.
    if (offsets.size() != count + 1 || offsets.front() != 0 || offsets.back() != targets.size()
        || !std::is_sorted(offsets.begin(), offsets.end())
        || std::any_of(targets.begin(), targets.end(), [count](uint32_t t) { return t >= count; }))
        throw EDijkstraError("Link arrays do not fit the vertices");
    // Everything is replaced: old vertex objects are destroyed, and every vertex starts passable
    // and unreached.
    Vertices_.clear();
    Data_ = std::move(data);
    Passable_.assign(count, 1);
    Slots_.assign(count, { std::bit_cast<uint64_t>(InfinityD), 0, None });
    Offsets_ = std::move(offsets);
    Targets_ = std::move(targets);
    // The largest out-degree sizes Improved_, which Run fills with at most one vertex's links.
    uint32_t maxDegree = 0;
    for (std::size_t i = 0; i < count; ++i)
        maxDegree = std::max(maxDegree, Offsets_[i + 1] - Offsets_[i]);
    Improved_.assign(maxDegree, 0);
    MakeVertex_ = std::move(makeVertex);
    LinkWeight_ = std::move(linkWeight);
    // The arrays given are already the graph's links, so no Finalize is needed.
    Dirty_ = false;
}

// Gives a graph from AssignLinks its vertex objects, linked as its arrays say; the arrays stay.
void TDijkstra::MakeVertices() const
{
    const std::size_t count = Data_.size();
    // Nothing to do once there is an object per payload.
    if (Vertices_.size() == count)
        return;
    // GetVertex is const but may have to build the objects.
    auto* self = const_cast<TDijkstra*>(this);
    Vertices_.reserve(count);
    for (std::size_t i = Vertices_.size(); i < count; ++i) {
        // A maker that returns null is answered with a plain vertex.
        std::unique_ptr<TCustomVertex> v
            = MakeVertex_ ? MakeVertex_(int(i), Data_[i]) : std::make_unique<TCustomVertex>();
        if (!v)
            v = std::make_unique<TCustomVertex>();
        // The flat arrays are the source: payload and passability overwrite whatever the maker
        // set.
        v->Data_ = Data_[i];
        v->Passable_ = Passable_[i] != 0;
        v->Owner_ = self;
        v->Index_ = uint32_t(i);
        Vertices_.push_back(std::move(v));
    }
    // Adding neighbours marks the graph dirty, which would make the next solve rebuild arrays that
    // already match, so the flag is restored afterwards.
    const bool dirty = Dirty_;
    // Links are added in array order, each weighted by LinkWeight_ or 0.
    for (std::size_t i = 0; i < count; ++i)
        for (uint32_t a = Offsets_[i]; a < Offsets_[i + 1]; ++a)
            Vertices_[i]->AddWeightedNeighbour(
                Vertices_[Targets_[a]].get(), LinkWeight_ ? LinkWeight_(int(i), int(Targets_[a])) : 0.0f);
    self->Dirty_ = dirty;
}

void TDijkstra::SetPassableOf(int index, bool passable)
{
    if (!HasVertex(index))
        return;
    // The flat entry is always set; the object is updated only if it has been made.
    Passable_[std::size_t(index)] = passable;
    if (std::size_t(index) < Vertices_.size())
        Vertices_[std::size_t(index)]->Passable_ = passable;
}

std::span<const uint32_t> TDijkstra::LinksOf(int index) const
{
    if (!HasVertex(index))
        return {};
    // Stale arrays are rebuilt first; a vertex added since the last build has no offset entry yet.
    if (Dirty_)
        const_cast<TDijkstra*>(this)->Finalize();
    const std::size_t i = std::size_t(index);
    return { Targets_.data() + Offsets_[i], std::size_t(Offsets_[i + 1] - Offsets_[i]) };
}

void TDijkstra::Finalize()
{
    // Objects are needed because the links are read from their neighbour slots.
    MakeVertices();
    const std::size_t count = Vertices_.size();
    // Example: vertex 0 links to 1 and 2, and vertex 1 links to 0; the offsets become {0, 2, 3}
    // and the targets {1, 2, 0}.
    Offsets_.assign(count + 1, 0);
    Targets_.clear();
    uint32_t maxDegree = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const TCustomVertex& v = *Vertices_[i];
        for (uint32_t k = 0; k < v.NeighbourCount_; ++k) {
            const TCustomVertex* n = v.Neighbours_[k];
            // A link into another graph cannot be walked by this one.
            if (n && n->Owner_ == this)
                Targets_.push_back(n->Index_);
        }
        Offsets_[i + 1] = uint32_t(Targets_.size());
        maxDegree = std::max(maxDegree, Offsets_[i + 1] - Offsets_[i]);
    }
    // Sized for the largest out-degree, as Run writes one entry per link of the vertex it expands.
    Improved_.assign(maxDegree, 0);
    Dirty_ = false;
}

void TDijkstra::ResetVertices()
{
    for (TSlot& s : Slots_) {
        // Clears distance and predecessor only; each solve sets Cost afresh.
        s.Dist = std::bit_cast<uint64_t>(InfinityD);
        s.Prev = None;
    }
}

int TDijkstra::IndexOfData(void* data) const
{
    // A linear search, so the first vertex carrying the payload wins.
    const auto it = std::find(Data_.begin(), Data_.end(), data);
    return it == Data_.end() ? -1 : int(it - Data_.begin());
}

int32_t TDijkstra::StartIndexOrThrow(void* startData)
{
    // The arrays are rebuilt and the results cleared before the start is looked up, so a missing
    // start leaves every vertex unreached.
    if (Dirty_)
        Finalize();
    ResetVertices();
    const int start = IndexOfData(startData);
    if (start < 0)
        throw EDijkstraError(MissingStartText);
    return start;
}

void TDijkstra::Solve(void* startData)
{
    // While suspended, the previous solve's results stay as they were.
    if (Suspended_)
        return;
    const int32_t start = StartIndexOrThrow(startData);
    if (!OnStepCost_)
        throw EDijkstraError(NoStepCostText);
    // Blocked vertices are never asked; a negative price would let a solve run forever.
    const std::size_t count = Slots_.size();
    // Impassable is -1; Run turns that into a candidate that never improves.
    for (std::size_t i = 0; i < count; ++i)
        Slots_[i].Cost = Passable_[i] ? std::max(OnStepCost_(Data_[i]), 0) : Impassable;
    Run(uint32_t(start));
}

void TDijkstra::Solve(void* startData, std::span<const int32_t> stepCosts)
{
    // -1 is never a vertex index, so this solve runs to the end.
    Solve(startData, stepCosts, -1);
}

void TDijkstra::SetStepCosts(std::span<const int32_t> stepCosts)
{
    // The costs are indexed by vertex, so their count must match the graph's.
    if (stepCosts.size() != Slots_.size())
        throw EDijkstraError("One step cost per vertex required");
    const std::size_t count = Slots_.size();
    for (std::size_t i = 0; i < count; ++i)
        Slots_[i].Cost = Passable_[i] ? std::max(stepCosts[i], 0) : Impassable;
}

void TDijkstra::Solve(void* startData, std::span<const int32_t> stepCosts, int stopAt)
{
    if (Suspended_)
        return;
    const int32_t start = StartIndexOrThrow(startData);
    SetStepCosts(stepCosts);
    // An out-of-range stopAt becomes None, which means no early end.
    Run(uint32_t(start), HasVertex(stopAt) ? uint32_t(stopAt) : None);
}

void TDijkstra::Solve(void* startData, std::span<const int32_t> stepCosts, std::span<const int> stopAfter)
{
    if (Suspended_)
        return;
    const int32_t start = StartIndexOrThrow(startData);
    SetStepCosts(stepCosts);
    // resize keeps the earlier marks, which are all clear, and adds cleared ones for new vertices.
    Wanted_.resize(Slots_.size(), 0);
    uint32_t wanted = 0;
    // Duplicates are counted once: the list {3, 3, 5} marks two vertices and waits for both.
    for (const int v : stopAfter)
        if (HasVertex(v) && !Wanted_[std::size_t(v)]) {
            Wanted_[std::size_t(v)] = 1;
            ++wanted;
        }
    // With nothing listed the solve runs to the end.
    Run(uint32_t(start), None, wanted);
    // The marks are cleared again, so the next solve finds Wanted_ all clear.
    for (const int v : stopAfter)
        if (HasVertex(v))
            Wanted_[std::size_t(v)] = 0;
}

namespace {
// The ordering handed to the heap sifts: the smaller key goes nearer slot 1, which Run pops.
constexpr auto KeyAbove = [](const auto& a, const auto& b) { return a.Key < b.Key; };
}

// Pads the heap's end: its key exceeds every distance's, +infinity's included, so it sits below all.
const TDijkstra::TEntry TDijkstra::HeapEnd { UINT64_MAX, None };

// Smallest distance first, with the heap's sift rules, so equal-cost ties fall exactly as that
// order dictates; only a strict improvement replaces a path. As the price is that of the vertex
// entered, a vertex's first distance is already its best: pops come in distance order, so a later
// predecessor is never closer. Hence no vertex improves while it waits in the heap, each waits at
// most once, and the keys stored in the entries are the vertices' live distances.
void TDijkstra::Run(uint32_t start, uint32_t stopAt, uint32_t wantedLeft)
{
    // Raw pointers are safe to hold through the walk only because no vertex array is resized
    // during it; push refreshes heap itself when Heap_ grows.
    TSlot* s = Slots_.data();
    const uint32_t* offsets = Offsets_.data();
    const uint32_t* targets = Targets_.data();
    uint32_t* improved = Improved_.data();

    // Room for every vertex once, slot 0 and the end pad; grown further only if that ever fails.
    if (Heap_.size() < Slots_.size() + 2)
        Heap_.resize(Slots_.size() + 2);
    TEntry* heap = Heap_.data();
    uint32_t nextFree = 1;
    const auto push = [&](TEntry entry) {
        // Leaves room for the entry and for the pad written after it.
        if (nextFree + 1 >= Heap_.size()) {
            Heap_.resize(2 * Heap_.size());
            heap = Heap_.data();
        }
        heap[nextFree] = entry;
        heapsift::SiftUp(heap, nextFree, KeyAbove);
        // The pad after the last entry lets the sifts compare past the end without a bounds check.
        heap[++nextFree] = HeapEnd;
    };

    // The start gets distance 0, so its own entering cost is never added.
    s[start].Dist = std::bit_cast<uint64_t>(0.0);
    push({ s[start].Dist, start });
    while (nextFree > 1) {
        // The root is popped: the last entry moves into the root, its old place becomes the pad,
        // and the root sifts down.
        const uint32_t v = heap[1].Vertex;
        --nextFree;
        heap[1] = heap[nextFree];
        heap[nextFree] = HeapEnd;
        heapsift::SiftDown<true>(heap, nextFree, KeyAbove);
        // Popped means settled: every vertex on its chain was popped before it.
        if (v == stopAt)
            break;
        // wantedLeft of 0 means no waiting, and Wanted_ is only read otherwise, so it may be empty
        // then.
        if (wantedLeft != 0 && Wanted_[v] != 0 && --wantedLeft == 0)
            break;

        // Without branches, as whether an arc improves is unpredictable: distances compare as
        // their bit patterns, and an impassable vertex's candidate is all ones, above any of them.
        // The improved neighbours are then pushed in link order, as relaxing one by one would.
        const double dv = std::bit_cast<double>(s[v].Dist);
        uint32_t improvedCount = 0;
        for (uint32_t a = offsets[v], end = offsets[v + 1]; a < end; ++a) {
            const uint32_t n = targets[a];
            const int32_t cost = s[n].Cost;
            const uint64_t old = s[n].Dist;
            // Example: dv 5 and cost 3 give the bits of 8.0. With cost -1 the shift yields all
            // ones, above even infinity's bits, so the neighbour never improves.
            const uint64_t candidate = std::bit_cast<uint64_t>(dv + cost) | uint64_t(int64_t(cost) >> 63);
            // better is either all ones or all zeros, and masks the two selects below.
            const uint64_t better = uint64_t(0) - uint64_t(candidate < old);
            // Keeps the old distance or takes the candidate, as better says.
            s[n].Dist = old ^ ((old ^ candidate) & better);
            s[n].Prev ^= (s[n].Prev ^ v) & uint32_t(better);
            // Always written, but the count advances only on an improvement, so a non-improving
            // neighbour is overwritten by the next.
            improved[improvedCount] = n;
            improvedCount += uint32_t(better & 1);
        }
        // Pushed after the scan, in link order.
        for (uint32_t i = 0; i < improvedCount; ++i)
            push({ s[improved[i]].Dist, improved[i] });
    }
}

double TDijkstra::DistanceOf(int index) const
{
    // Out-of-range indexes read as unreached.
    if (index < 0 || index >= VertexCount())
        return InfinityD;
    return std::bit_cast<double>(Slots_[std::size_t(index)].Dist);
}

int TDijkstra::PreviousOf(int index) const
{
    // Out-of-range indexes read like an unreached vertex.
    if (index < 0 || index >= VertexCount())
        return -1;
    const uint32_t prev = Slots_[std::size_t(index)].Prev;
    return prev == None ? -1 : int(prev);
}

int TDijkstra::PathSize(int index) const
{
    if (index < 0 || index >= VertexCount())
        return 0;
    // Bounded by the vertex count so a hand-set cycle of predecessors cannot loop forever.
    int size = 1;
    for (int v = PreviousOf(index); v >= 0 && size < VertexCount(); v = PreviousOf(v))
        ++size;
    return size;
}

std::vector<int> TDijkstra::PathTo(int index) const
{
    std::vector<int> path;
    const int size = PathSize(index);
    path.reserve(std::size_t(size));
    // Walks the predecessor chain for exactly PathSize steps, so the bound on cycles carries over.
    for (int v = index; int(path.size()) < size; v = PreviousOf(v))
        path.push_back(v);
    return path;
}
