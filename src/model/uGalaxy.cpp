/*
 * Builds the in-memory galaxy from the map database and answers lookups over it. Load clears the
 * model, checks the schema, reads the reference tables for a full load, and then reads regions,
 * constellations and systems. Regions and constellations are filed in temporary ID indexes that
 * link each system row. Guards empty those indexes and the link caches on every exit, including a
 * thrown EGalaxyError. Systems are built in blocks of reserved vectors whose elements never move.
 * They are found by ID through SystemSlots, and receive map coordinates only once every row has
 * widened Bounds. All jumps sit in one JumpStore that each system sees through a span.
 */
#include "model/uGalaxy.h"

#include "base/uDatabase.h"
#include "model/uSchema.h"
#include "model/uUserData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

// ---------------------------------------------------------------- helpers

namespace {

qint64 HalfExtent(double min, double max)
{
    // llround rounds halves away from zero. Example: min -3 and max 5 give 4, while min 0 and max
    // 5 give 2.5, rounded to 3.
    return std::llround(std::fabs(max - min) / 2.0);
}

// "nn:ss.zzz": minutes, seconds, milliseconds.
QString FormatElapsed(qint64 ms)
{
    // Example: 125034 ms gives "02:05.034". The minutes field does not wrap, so long runs get
    // three or more digits there.
    return QStringLiteral("%1:%2.%3")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// One load step: its status text when it begins, its timing line when it ends.
class TLoadStep {
public:
    // Only a reference to the observer is kept, so the observer must outlive the step. One step
    // can time several stages, because each Begin restarts the timer.
    explicit TLoadStep(const TLoadObserver& observer)
        : m_observer(observer)
    {
    }

    // A step inside another has no status text of its own.
    void Begin(const QString& status = {})
    {
        // Both the status text and the observer's callback are optional; a missing callback is
        // skipped.
        if (!status.isEmpty() && m_observer.ShowStatus)
            m_observer.ShowStatus(status);
        m_timer.start();
    }
    // format takes the elapsed time as %1.
    void End(const QString& format) const { Log(format.arg(FormatElapsed(m_timer.elapsed()))); }
    void Log(const QString& text) const
    {
        if (m_observer.WriteLog)
            m_observer.WriteLog(text);
    }

private:
    const TLoadObserver& m_observer;
    QElapsedTimer m_timer;
};

// Rows of (ID, name) as objects keyed "%d=%s", in row order.
template <class T> void LoadIDNames(const QSqlDatabase& db, const QString& sql, TKeyedList<T>& list)
{
    // The list is emptied first, so a repeated load replaces its contents. The unique_ptr holds
    // each object until Add receives it. Example key: ID 5 named "Foo" becomes "5=Foo".
    list.Clear();
    for (QSqlQuery q = RunQuery(db, sql); q.next();) {
        auto object = std::make_unique<T>();
        object->ID = q.value(0).toInt();
        object->Name = q.value(1).toString();
        const QString key = QStringLiteral("%1=%2").arg(object->ID).arg(object->Name);
        list.Add(key, object.release());
    }
}

// Broken map data: a system naming a region or constellation that does not exist.
// Game coordinates are metres, about 1e17 across; far beyond that a value is broken data.
constexpr double MaxCoordinate = 1e20;

// The ID of a row in a table the model is keyed by: present and within 32 bits. Integer cells are
// read as they are; text is read as a number, as the keys of older files may be.
qint32 ModelKey(const char* table, const char* column, const TRowReader& q, int col, int nameColumn)
{
    // Integer cells are read directly. A null cell leaves ok false, and text goes through
    // toLongLong. So "123" gives 123, while null or "abc" throws with the row's name.
    bool ok = q.IsInteger(col);
    const qint64 id = ok ? q.Int64(col) : q.IsNull(col) ? 0 : q.Value(col).toLongLong(&ok);
    if (!ok)
        throw EGalaxyError(QStringLiteral("uGalaxy: %1 has a row without a %2 (\"%3\")")
                               .arg(QLatin1String(table), QLatin1String(column), q.Text(nameColumn))
                               .toStdString());
    // The value must survive a round trip through qint32. For example, 3000000000 wraps and is
    // rejected.
    if (id != qint64(qint32(id)))
        throw EGalaxyError(QStringLiteral("uGalaxy: %1 holds %2 %3, outside the model's range")
                               .arg(QLatin1String(table), QLatin1String(column))
                               .arg(id)
                               .toStdString());
    return qint32(id);
}

// Files the key in the ID index, which doubles as the check that no key comes twice.
template <class T>
void IndexKey(const char* table, const char* column, qint32 id, T* object, QHash<qint32, T*>& index)
{
    const qsizetype before = index.size();
    // operator[] inserts an empty slot for a new key. If the size did not grow, the key was
    // already there, so the row is a duplicate. The slot is filled only after this check, so the
    // first object stays filed.
    T*& slot = index[id];
    if (index.size() == before)
        throw EGalaxyError(QStringLiteral("uGalaxy: %1 holds %2 %3 twice")
                               .arg(QLatin1String(table), QLatin1String(column))
                               .arg(id)
                               .toStdString());
    slot = object;
}

EGalaxyError MissingLink(qint32 systemID, const QString& name, const char* kind, const QString& missingID)
{
    return EGalaxyError(QStringLiteral("uGalaxy: system %1 (%2) refers to %3 %4, which does not exist")
                            .arg(systemID)
                            .arg(name, QLatin1String(kind), missingID)
                            .toStdString());
}

// Red-to-green strip colour of column c (0 red ... 100 green) as 0x00BBGGRR.
TColor StripColour(int c)
{
    // Column 0 gives pure red (0x0000FF), 100 gives pure green (0x00FF00), and 50 gives green
    // lround(127.5) = 128 with red 127.
    const int green = int(std::lround(255.0 * c / 100.0));
    const int red = 255 - green;
    return TColor(red | (green << 8));
}

template <class List> auto FindByID(const List& list, qint32 id) -> decltype(list.Object(0))
{
    // This is a linear scan that returns the first match, or nullptr for an absent ID.
    for (const auto& e : list)
        if (e.Object->ID == id)
            return e.Object;
    return nullptr;
}

// A system's region or constellation by ID: the last one found (rows come grouped by
// constellation), else the load's ID index, else a search of the list outside a load. The cache
// is kept only while the systems step runs, as the objects cannot go meanwhile.
template <class T>
T* LinkOf(T*& last, bool keep, const QHash<qint32, T*>& index, const TKeyedList<T>& list, qint32 id,
    qint32 systemID, const QString& name, const char* kind)
{
    // The check order puts the cheapest first: the cached last object, then the index, which is
    // filled only during a load, then a scan of the whole list. A miss always throws, so a system
    // never gets a null link here. When keep is false, as outside a load, the cache is left
    // untouched.
    T* found = last && last->ID == id ? last : index.isEmpty() ? FindByID(list, id) : index.value(id);
    if (!found)
        throw MissingLink(systemID, name, kind, QString::number(id));
    if (keep)
        last = found;
    return found;
}

} // namespace

// The faction column of a row as FactionIDFromText reads it, without a QVariant for the usual integer.
static qint32 FactionIDOf(const TRowReader& q, int column)
{
    // Integer cells skip the QVariant. Every other cell takes the text rules below.
    if (q.IsInteger(column))
        return q.Int(column);
    return FactionIDFromText(q.Value(column));
}

qint32 FactionIDFromText(const QVariant& value)
{
    // Null gives -1, and integer variants convert directly. Text is trimmed first, so " 12 " gives
    // 12, while "x" or "12.5" gives -1.
    if (value.isNull())
        return -1;
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return value.toInt();
    bool ok = false;
    const qint32 id = value.toString().trimmed().toInt(&ok);
    return ok ? id : -1;
}

qint64 Tdim::HalfExtentX() const
{
    return HalfExtent(MinX, MaxX);
}
qint64 Tdim::HalfExtentZ() const
{
    return HalfExtent(MinZ, MaxZ);
}
qint64 Tdim::HalfExtentY() const
{
    return HalfExtent(MinY, MaxY);
}

// ---------------------------------------------------------------- entities

TJump* TSystem::JumpTo(const TSystem* target) const
{
    // The pointer points into JumpStore and stays valid only until SetJumps or AddJump replaces
    // that store.
    for (TJump& jump : Jumps)
        if (jump.Target == target)
            return &jump;
    return nullptr;
}

bool TSystem::MyStationColour(TColor& colour) const
{
    // The colour comes from the first group of the first station that has office groups. On false,
    // colour is left as it was.
    for (const TStation* station : Stations)
        if (!station->OfficeGroups.empty()) {
            colour = station->OfficeGroups.front()->Colour;
            return true;
        }
    return false;
}

bool TSystem::HasMarket() const
{
    // Without a galaxy, or a service loaded as the market, no system has a market.
    const TFacility* market = Galaxy ? Galaxy->MarketService : nullptr;
    if (!market)
        return false;
    for (const TStation* station : Stations)
        if (station->Operation && station->Operation->HasService(market->ID))
            return true;
    return false;
}

QString TStation::CorporationName() const
{
    // The accessors here return "unknown", or nullptr, when their link is missing.
    return Corporation ? Corporation->Name : QStringLiteral("unknown");
}

QString TStation::OfficeGroupNames() const
{
    QStringList names;
    for (const TOfficeGroup* group : OfficeGroups)
        names << group->Name;
    return names.join(QStringLiteral(", "));
}

QString TAgent::CorporationName() const
{
    return Corporation ? Corporation->Name : QStringLiteral("unknown");
}
QString TAgent::DivisionName() const
{
    return Division ? Division->Name : QStringLiteral("unknown");
}
QString TAgent::StationName() const
{
    return Station ? Station->Name : QStringLiteral("unknown");
}
TFaction* TAgent::CorporationFaction() const
{
    return Corporation ? Corporation->Faction : nullptr;
}

QString TAgent::FactionName() const
{
    const TFaction* faction = CorporationFaction();
    return faction ? faction->Name : QStringLiteral("unknown");
}

void TRoute::Add(TSystem* system, quint8 routeType, bool fixed)
{
    // The entry is keyed by the system's name, or by an empty key for a null system.
    auto entry = std::make_shared<TRouteSystem>(system, routeType);
    entry->Fixed = fixed;
    Add(system ? system->Name : QString(), std::move(entry));
}

void TRoute::Assign(const TRoute& other)
{
    // Self-assignment is skipped. Only Systems, ID and Name are copied; other members keep their
    // values.
    if (&other == this)
        return;
    Systems = other.Systems;
    ID = other.ID;
    Name = other.Name;
}

// ---------------------------------------------------------------- galaxy

TGalaxy::TGalaxy(const QString& appFolder, TMapSurface* surface)
    : AppFolder(appFolder)
    , Surface(surface)
{
    // The strip is built once and depends on no loaded data.
    BuildSecurityStrip();
}

TGalaxy::~TGalaxy()
{
    // The loaders attach objects to the model: they must have ended before it is freed.
    ShuttingDown = true;
    // Each running loader is waited for before the route and the model are emptied.
    for (auto& loader : Loaders)
        if (loader)
            loader->wait();
    Loaders.clear();
    RouteList.Clear();
    Clear();
}

void TGalaxy::BuildSecurityStrip()
{
    // The strip is 100 columns by 10 rows, and each column has one colour from StripColour.
    SecurityStrip.Resize(100, 10);
    for (int c = 0; c < 100; ++c)
        for (int row = 0; row < 10; ++row)
            SecurityStrip.SetPixel(c, row, StripColour(c));
}

TColor TGalaxy::SecurityColourOf(double security) const
{
    // A negative security lies left of the strip: such systems take its red end.
    const long column = std::lrint(security * 100.0);
    if (column < 0)
        return StripColour(0);
    return StripColour(int(std::min(column, 99L)));
}

qint32 TGalaxy::Normalise(double value, double min, double max)
{
    // The result spans [min, max] mapped to 0..1000000. Example: min -10, max 30 and value 10 give
    // quotient 0.5, so 500000. A range that is zero or NaN puts every value at 0.
    const double range = max - min;
    if (!(range > 0))
        return 0; // a single point: everything lies at the origin
    const double quotient = (value - min) / range;
    return qint32(std::nearbyint(quotient * 1000000.0));
}

qint32 TGalaxy::NormaliseX(double x) const
{
    return Normalise(x, Bounds.MinX, Bounds.MaxX);
}
qint32 TGalaxy::NormaliseZ(double z) const
{
    return Normalise(z, Bounds.MinZ, Bounds.MaxZ);
}
qint32 TGalaxy::NormaliseY(double y) const
{
    return Normalise(y, Bounds.MinY, Bounds.MaxY);
}

// ---------------------------------------------------------------- lookups

QString TSystemList::Key(int i) const
{
    // The key is the ID in decimal.
    return QString::number(Object(i)->ID);
}

TSystem* TSystemList::Find(const QString& key) const
{
    // Systems are compared by their decimal text, so "007" never finds ID 7.
    for (const Entry& e : m_items)
        if (QString::number(e.Object->ID) == key)
            return e.Object;
    return nullptr;
}

TSystem* TGalaxy::SystemByID(qint32 id) const
{
    // IDs of 30000000 or below throw. Above that, the slot is the offset from FirstSystemID. A
    // slot past the table's end gives nullptr, including an ID below FirstSystemID, whose negative
    // offset wraps to a huge size_t.
    if (id <= 30000000)
        throw EGalaxyError("System ID out of bounds");
    const std::size_t slot = std::size_t(id - FirstSystemID);
    return slot < SystemSlots.size() ? SystemSlots[slot] : nullptr;
}

TSystem* TGalaxy::SystemByName(const QString& name) const
{
    // This is a linear, case-sensitive scan that returns the first system with that name.
    for (const auto& e : Systems)
        if (e.Object->Name == name)
            return e.Object;
    return nullptr;
}

TRegion* TGalaxy::RegionByID(qint32 id) const
{
    return FindByID(Regions, id);
}
TConstellation* TGalaxy::ConstellationByID(qint32 id) const
{
    return FindByID(Constellations, id);
}
TFaction* TGalaxy::FactionByID(qint32 id) const
{
    return FindByID(Factions, id);
}
TCorporation* TGalaxy::CorporationByID(qint32 id) const
{
    return FindByID(Corporations, id);
}
TDivision* TGalaxy::DivisionByID(qint32 id) const
{
    return FindByID(Divisions, id);
}
TImplantType* TGalaxy::ImplantTypeByID(qint32 id) const
{
    return FindByID(ImplantTypes, id);
}
Tgroup* TGalaxy::GroupByID(qint32 id) const
{
    return FindByID(Groups, id);
}
TOfficeGroup* TGalaxy::OfficeGroupByID(qint32 id) const
{
    return FindByID(OfficeGroups, id);
}
TStation* TGalaxy::StationByID(qint32 id) const
{
    // The station and agent lists may be absent, and then every lookup gives nullptr.
    return Stations ? FindByID(*Stations, id) : nullptr;
}
TAgent* TGalaxy::AgentByID(qint32 id) const
{
    return Agents ? FindByID(*Agents, id) : nullptr;
}

TOperation* TGalaxy::OperationByID(qint32 id) const
{
    // The key is the ID's decimal text, the same key LoadReferenceData gives each operation.
    return Operations.Find(QString::number(id));
}

bool TGalaxy::OperationHasService(qint32 operationID, qint32 serviceID) const
{
    const TOperation* operation = OperationByID(operationID);
    return operation && operation->HasService(serviceID);
}

QString TGalaxy::ServiceNames(const TOperation* operation) const
{
    QStringList names;
    // Names follow the Services list order and are joined by newlines. A null operation gives an
    // empty string.
    if (operation)
        for (const auto& e : Services)
            if (operation->HasService(e.Object->ID))
                names << e.Object->Name;
    return names.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- load

void TGalaxy::Clear()
{
    // The pointers into systems and regions are cleared before those objects go. The reference
    // lists and constellations are emptied by their own load steps, not here.
    SelectedSystem = nullptr;
    HotSystem = nullptr;
    HotRegion = nullptr;
    RouteList.Clear();
    Systems.Clear();
    m_systemBlocks.clear();
    JumpStore.clear();
    SystemSlots.clear();
    SystemCount = 0;
    Regions.Clear();
}

void TGalaxy::ReserveSystems(qint32 count)
{
    // The list's room grows by count. A new block is reserved only when the last one is full.
    // Example: a first call with 5000 reserves a 5000-system block, and later overflow goes to
    // blocks of 256 from NewSystem.
    if (count <= 0)
        return;
    Systems.Reserve(Systems.Count() + count);
    if (!m_systemBlocks.empty() && m_systemBlocks.back().size() < m_systemBlocks.back().capacity())
        return; // the current block fills first; the next one is sized then
    m_systemBlocks.emplace_back().reserve(std::size_t(count));
}

TSystem* TGalaxy::NewSystem()
{
    // A block is never filled past its capacity, so emplace_back never reallocates and every
    // TSystem pointer handed out stays valid until Clear.
    if (m_systemBlocks.empty() || m_systemBlocks.back().size() == m_systemBlocks.back().capacity())
        m_systemBlocks.emplace_back().reserve(256);
    return &m_systemBlocks.back().emplace_back(this);
}

void TGalaxy::SetJumps(std::vector<TJump> links, const std::vector<quint32>& offsets)
{
    const std::size_t count = std::size_t(Systems.Count());
    // The offsets index the links by the Systems list order: system i owns links[offsets[i]] to
    // links[offsets[i + 1]]. Example: 3 systems with offsets {0, 2, 2, 5} own 2, 0 and 3 jumps. A
    // mismatch throws before JumpStore is touched.
    if (offsets.size() != count + 1 || offsets.back() != links.size())
        throw EGalaxyError("the links do not fit the systems");
    JumpStore = std::move(links);
    for (std::size_t i = 0; i < count; ++i)
        Systems.Object(int(i))->Jumps
            = std::span<TJump>(JumpStore.data() + offsets[i], std::size_t(offsets[i + 1] - offsets[i]));
}

void TGalaxy::AddJump(TSystem* from, TSystem* to)
{
    // The whole store is rebuilt, so the cost grows with the total number of jumps. The new jump
    // follows from's existing ones. If from is not in Systems, nothing is added.
    std::vector<TJump> links;
    std::vector<quint32> offsets { 0 };
    links.reserve(JumpStore.size() + 1);
    for (const auto& e : Systems) {
        links.insert(links.end(), e.Object->Jumps.begin(), e.Object->Jumps.end());
        if (e.Object == from)
            links.push_back(TJump { to, false });
        offsets.push_back(quint32(links.size()));
    }
    SetJumps(std::move(links), offsets);
}

void TGalaxy::PlaceOnMap(TSystem& system)
{
    // The map is the X–Z plane, and Y becomes MapHeight. MapBounds only grows here. Outside a
    // load, a system beyond the current Bounds lands outside 0..1000000.
    system.MapX = NormaliseX(system.X);
    system.MapY = NormaliseZ(system.Z);
    system.MapHeight = NormaliseY(system.Y);
    MapBounds.Left = std::min(MapBounds.Left, system.MapX);
    MapBounds.Right = std::max(MapBounds.Right, system.MapX);
    MapBounds.Top = std::min(MapBounds.Top, system.MapY);
    MapBounds.Bottom = std::max(MapBounds.Bottom, system.MapY);
}

TSystem* TGalaxy::AddSystem(qint32 id, const QString& name, double x, double z, double y, qint32 regionID,
    qint32 constellationID, double security, qint32 factionID, double luminosity)
{
    // Links first, so a broken row leaves nothing behind.
    TRegion* const region
        = LinkOf(m_lastRegion, m_placeAfterLoad, m_regionIndex, Regions, regionID, id, name, "region");
    TConstellation* const constellation = LinkOf(m_lastConstellation, m_placeAfterLoad, m_constellationIndex,
        Constellations, constellationID, id, name, "constellation");
    TSystem* const system = NewLinkedSystem(id, name, region, constellation, security);
    system->FactionID = factionID;
    system->Luminosity = luminosity;
    system->X = x;
    system->Z = z;
    system->Y = y;
    // During a load, placement waits until Bounds covers every row.
    if (!m_placeAfterLoad)
        PlaceOnMap(*system);
    return system;
}

// A new system in its region, its constellation when it has one, the list and the ID slots.
TSystem* TGalaxy::NewLinkedSystem(
    qint32 id, const QString& name, TRegion* region, TConstellation* constellation, double security)
{
    // Two rows of one ID would leave one of them unreachable by ID, and its links with it.
    if (id > 30000000 && std::size_t(id - FirstSystemID) < SystemSlots.size()
        && SystemSlots[std::size_t(id - FirstSystemID)])
        throw EGalaxyError(QStringLiteral("uGalaxy: solarSystems holds system ID %1 twice (\"%2\")")
                               .arg(id)
                               .arg(name)
                               .toStdString());
    TSystem* const system = NewSystem();
    system->ID = id;
    system->Name = name;
    system->Security = security;
    system->Region = region;
    system->Constellation = constellation;
    system->SecurityColour = SecurityColourOf(security);
    system->BlockThreshold = 1;
    // The region is non-null here, because LinkOf throws otherwise. The constellation is null for
    // routing loads.
    region->Systems.push_back(system);
    if (constellation)
        constellation->Systems.push_back(system);
    // ListIndex records the system's position in Systems.
    system->ListIndex = Systems.Add(system);
    if (id > 30000000) {
        const std::size_t slot = std::size_t(id - FirstSystemID);
        if (slot < SystemSlots.size())
            SystemSlots[slot] = system;
    }
    ++SystemCount;
    return system;
}

void TGalaxy::SortCorporations()
{
    // The placeholder is added after the sort. Its key has the "ID=Name" form "-1=unknown", unlike
    // the name keys the loaded corporations get.
    Corporations.Sort();
    auto placeholder = std::make_unique<TCorporation>();
    placeholder->ID = -1;
    placeholder->Name = QStringLiteral("unknown");
    const QString key = QStringLiteral("%1=%2").arg(-1).arg(
        placeholder->Name); // before release(): argument order is unspecified
    Corporations.Add(key, placeholder.release());
}

void TGalaxy::LoadReferenceData()
{
    const QSqlDatabase& db = MapConnection;
    TLoadStep step(Observer);

    // Each step shows its status text and then logs its duration. Office groups are read after the
    // groups' End, so they are not counted in it.
    step.Begin(QCoreApplication::translate("TGalaxy", "载入分组.."));
    userdata::LoadGroups(*this);
    step.End(QStringLiteral("载入分组使用了%1秒"));
    userdata::LoadOfficeGroups(*this);

    step.Begin(QCoreApplication::translate("TGalaxy", "载入势力.."));
    LoadIDNames(db, QStringLiteral("select factionID, factionName from factions"), Factions);
    step.End(QStringLiteral("载入势力使用了%1秒"));

    step.Begin(QCoreApplication::translate("TGalaxy", "载入公司.."));
    Corporations.Clear();
    for (QSqlQuery q
         = RunQuery(db, QStringLiteral("select corporationID, corporationName from corporations"));
         q.next();) {
        auto corporation = std::make_unique<TCorporation>();
        corporation->ID = q.value(0).toInt();
        corporation->Name = q.value(1).toString();
        // Corporations are keyed by name; lookups by ID scan the list.
        const QString key = corporation->Name;
        Corporations.Add(key, corporation.release());
    }
    SortCorporations();
    {
        // One read of the whole table instead of a statement per corporation; the first row of
        // a corporation still wins.
        QHash<qint32, qint32> factionOf;
        for (QSqlQuery q
             = RunQuery(db, QStringLiteral("select CorporationID, FactionID from factionCorporations"));
             q.next();)
            if (const qint32 corporation = q.value(0).toInt(); !factionOf.contains(corporation))
                factionOf.insert(corporation, q.value(1).toInt());
        for (const auto& e : Corporations) {
            const auto it = factionOf.constFind(e.Object->ID);
            // A corporation with no row, or whose faction ID is not among Factions, gets a null
            // Faction. The placeholder is included.
            e.Object->Faction = it == factionOf.cend() ? nullptr : FactionByID(*it);
        }
    }
    step.End(QStringLiteral("载入公司使用了%1秒"));

    step.Begin(QCoreApplication::translate("TGalaxy", "载入部门.."));
    LoadIDNames(db, QStringLiteral("select DivisionID, DivisionName from divisions"), Divisions);
    step.End(QStringLiteral("载入部门使用了%1秒"));

    step.Begin(QCoreApplication::translate("TGalaxy", "载入设施.."));
    LoadIDNames(db, QStringLiteral("select serviceID, serviceName from stationServices"), Services);
    // The market is reset first, so a reload without a matching service leaves it null.
    MarketService = nullptr;
    for (const auto& e : Services) // the last market row wins
        if (e.Object->Name.toLower() == QStringLiteral("市场"))
            MarketService = e.Object;
    step.End(QStringLiteral("载入设施使用了%1秒"));

    step.Begin(QCoreApplication::translate("TGalaxy", "载入服务.."));
    Operations.Clear();
    // Each operation keeps one integer, the sum of its rows' service IDs, which is what HasService
    // is asked about.
    for (QSqlQuery q = RunQuery(db,
             QStringLiteral(
                 "select operationID, sum(serviceID) from stationOperationServices group by operationID"));
         q.next();) {
        auto operation = std::make_unique<TOperation>();
        operation->ID = q.value(0).toInt();
        operation->Services = q.value(1).toInt();
        const QString key = QString::number(operation->ID);
        Operations.Add(key, operation.release());
    }
    step.End(QStringLiteral("载入服务使用了%1秒"));

    step.Begin(QCoreApplication::translate("TGalaxy", "载入植入体.."));
    ImplantTypes.Clear();
    for (QSqlQuery q
         = RunQuery(db, QStringLiteral("select implantID, implantName, attribute, bonus from implants"));
         q.next();) {
        auto type = std::make_unique<TImplantType>();
        type->ID = q.value(0).toInt();
        type->Name = q.value(1).toString();
        type->Attribute = q.value(2).toString();
        type->Bonus = q.value(3).toInt();
        const QString key = type->Name;
        ImplantTypes.Add(key, type.release());
    }
    ImplantOffers.Clear();
    for (QSqlQuery q = RunQuery(
             db, QStringLiteral("select corporationID, implantID, agentLevel from corporationimplants"));
         q.next();) {
        // Offers naming an unknown implant are skipped. Each kept offer raises its type's
        // OfferCount. The corporation may be null, and every offer gets the same empty key.
        TImplantType* type = ImplantTypeByID(q.value(1).toInt());
        if (!type)
            continue;
        ++type->OfferCount;
        auto offer = std::make_unique<TImplant>();
        offer->ImplantType = type;
        offer->Corporation = CorporationByID(q.value(0).toInt());
        offer->Level = q.value(2).toInt();
        const QString key = QString();
        ImplantOffers.Add(key, offer.release());
    }
    step.End(QStringLiteral("载入植入体使用了%1秒"));
}

void TGalaxy::Load(TLoadParts parts)
{
    const QSqlDatabase& db = MapConnection;
    TLoadStep step(Observer);

    // Clear runs before the schema check, so a failed check leaves an empty model.
    LoadComplete = false;
    if (Observer.SetBusyCursor)
        Observer.SetBusyCursor(true);
    Clear();

    const QString missing = schema::missingMapTableOrColumn(db);
    if (!missing.isEmpty())
        throw EDatabaseError(QStringLiteral("map database: missing %1").arg(missing).toStdString());

    if (parts == TLoadParts::Everything)
        LoadReferenceData();

    // The ID indexes serve the key checks here and the systems' links below; they go with the load.
    struct IndexGuard {
        TGalaxy* g;
        // The guard empties both indexes on every exit, so outside a load LinkOf always falls back
        // to its list search.
        ~IndexGuard()
        {
            g->m_regionIndex.clear();
            g->m_constellationIndex.clear();
        }
    } guard { this };
    m_regionIndex.clear();
    m_constellationIndex.clear();

    step.Begin(QCoreApplication::translate("TGalaxy", "载入星域.."));
    for (TRowReader q(db, QStringLiteral("select regionID, regionName, color from regions")); q.Next();) {
        auto region = std::make_unique<TRegion>();
        region->ID = ModelKey("regions", "regionID", q, 0, 1);
        region->Name = q.Text(1);
        const TColor colour = TColor(q.Int64(2));
        // A colour of 0 or below takes DefaultRegionColour.
        region->Colour = colour > 0 ? colour : DefaultRegionColour;
        // The index check runs while the unique_ptr still owns the region, so a duplicate is freed
        // and never reaches Regions.
        IndexKey("regions", "regionID", region->ID, region.get(), m_regionIndex);
        const QString key = region->Name;
        Regions.Add(key, region.release());
    }
    step.End(QStringLiteral("载入星域使用了%1秒"));

    if (parts != TLoadParts::RoutingOnly) {
        step.Begin(QCoreApplication::translate("TGalaxy", "载入星座.."));
        Constellations.Clear();
        // The reserve is capped at 2^20 entries, however large the table estimate.
        m_constellationIndex.reserve(
            qsizetype(std::min<qint64>(RowEstimate(db, QStringLiteral("constellations")), 1 << 20)));
        for (TRowReader q(db,
                 QStringLiteral(
                     "select constellationID, constellationName, X, Y, Z, regionID, factionID from "
                     "constellations"));
             q.Next();) {
            auto constellation = std::make_unique<TConstellation>();
            constellation->Name = q.Text(1);
            constellation->ID = ModelKey("constellations", "constellationID", q, 0, 1);
            constellation->X = q.Double(2);
            constellation->Y = q.Double(3);
            constellation->Z = q.Double(4);
            constellation->Galaxy = this;
            // A constellation whose region is unknown keeps a null Region and joins no region's
            // list, without throwing.
            constellation->Region = m_regionIndex.value(q.Int(5));
            if (constellation->Region)
                constellation->Region->Constellations.push_back(constellation.get());
            constellation->FactionID = FactionIDOf(q, 6);
            // The faction name is looked up only for a faction ID of 0 or more, and only when
            // factions were loaded.
            if (constellation->FactionID >= 0 && !Factions.IsEmpty())
                constellation->FactionName = Factions.Value(QString::number(constellation->FactionID));
            IndexKey("constellations", "constellationID", constellation->ID, constellation.get(),
                m_constellationIndex);
            const QString key = constellation->Name;
            Constellations.Add(key, constellation.release());
        }
        step.End(QStringLiteral("载入星座使用了%1秒"));
    }

    step.Begin(QCoreApplication::translate("TGalaxy", "载入星系.."));
    LoadSystems(parts == TLoadParts::RoutingOnly);
    step.End(QStringLiteral("载入星系使用了%1秒"));
}

void TGalaxy::LoadSystems(bool routingOnly)
{
    const QSqlDatabase& db = MapConnection;
    // Both steps are nested inside the caller's step, so neither shows a status text.
    TLoadStep query(Observer), process(Observer);
    // One pass over the rows: the checks, the bounds and the systems. The map coordinates need
    // the bounds, so they are set once all rows are in. A load for routing reads the first four
    // columns only.
    query.Begin();
    // Columns 0 to 3 are the same in both queries; columns 4 to 9 exist only in the full one.
    TRowReader q(db,
        routingOnly
            ? QStringLiteral("select solarSystemID, solarSystemName, regionID, security from solarSystems")
            : QStringLiteral("select solarSystemID, solarSystemName, regionID, security, constellationID, "
                             "X, Y, Z, factionID, luminosity from solarSystems"));
    query.End(QStringLiteral(" >system query took %1"));

    process.Begin();
    Bounds = Tdim();
    // The maxima start at lowest so the first row sets them. The luminosity range also starts
    // inverted, so only non-null rows set it.
    Bounds.MaxX = Bounds.MaxY = Bounds.MaxZ = std::numeric_limits<double>::lowest();
    SystemSlots.clear();
    MinLuminosity = std::numeric_limits<double>::max();
    MaxLuminosity = std::numeric_limits<double>::lowest();
    // Sized by the largest row ID; a table with many deleted rows gets no more than a
    // generous universe's room, and blocks added as needed hold the rest.
    ReserveSystems(qint32(std::min<qint64>(RowEstimate(db, QStringLiteral("solarSystems")), 1 << 20)));
    // The guard resets the caches and m_placeAfterLoad on every exit, so a later AddSystem places
    // its system at once and searches the lists.
    struct LinkGuard {
        TGalaxy* g;
        ~LinkGuard()
        {
            g->m_lastRegion = nullptr;
            g->m_lastConstellation = nullptr;
            g->m_placeAfterLoad = false;
        }
    } guard { this };
    // This flag postpones placement and lets LinkOf keep its last-found cache.
    m_placeAfterLoad = true;
    while (q.Next()) {
        if (q.IsNull(0))
            throw EGalaxyError(
                QStringLiteral("uGalaxy: solarSystems has a row without a solarSystemID (\"%1\")")
                    .arg(q.Text(1))
                    .toStdString());
        // The slot table is sized by the largest ID: an ID far out would ask for gigabytes.
        const qint64 id = q.Int64(0);
        // The slot table is sized by the largest ID, so an ID far out would demand a huge
        // allocation.
        if (id < FirstSystemID || id > LastSystemID)
            throw EGalaxyError(QStringLiteral("uGalaxy: solarSystems holds system ID %1, outside the model's "
                                              "range %2 to %3")
                                   .arg(id)
                                   .arg(FirstSystemID)
                                   .arg(LastSystemID)
                                   .toStdString());
        const std::size_t slot = std::size_t(id - FirstSystemID);
        if (slot >= SystemSlots.size())
            SystemSlots.resize(std::max(slot + 1, SystemSlots.size() + SystemSlots.size() / 2), nullptr);
        const QString name = q.Text(1);
        // A routing load links only the region. It sets no constellation, coordinates, Bounds,
        // luminosity or map placement.
        if (routingOnly) {
            TRegion* const region = LinkOf(
                m_lastRegion, m_placeAfterLoad, m_regionIndex, Regions, q.Int(2), qint32(id), name, "region");
            NewLinkedSystem(qint32(id), name, region, nullptr, q.Double(3));
            continue;
        }
        // Columns 5, 6 and 7 hold X, Y and Z; AddSystem takes them in x, z, y order.
        const double x = q.Double(5), y = q.Double(6), z = q.Double(7);
        // Coordinates span the map: one that is not a number or absurdly far makes it unusable.
        if (!(std::abs(x) <= MaxCoordinate && std::abs(y) <= MaxCoordinate && std::abs(z) <= MaxCoordinate))
            throw EGalaxyError(
                QStringLiteral("uGalaxy: system %1 (%2) has coordinates outside the map (%3, %4, %5)")
                    .arg(QString::number(id), name, q.Text(5), q.Text(6), q.Text(7))
                    .toStdString());
        Bounds.MinX = std::min(Bounds.MinX, x);
        Bounds.MaxX = std::max(Bounds.MaxX, x);
        Bounds.MinY = std::min(Bounds.MinY, y);
        Bounds.MaxY = std::max(Bounds.MaxY, y);
        Bounds.MinZ = std::min(Bounds.MinZ, z);
        Bounds.MaxZ = std::max(Bounds.MaxZ, z);
        const double luminosity = q.Double(9);
        AddSystem(qint32(id), name, x, z, y, q.Int(2), q.Int(4), q.Double(3), FactionIDOf(q, 8), luminosity);
        // A null luminosity is still stored, but it does not widen the luminosity range.
        if (!q.IsNull(9)) {
            MinLuminosity = std::min(MinLuminosity, luminosity);
            MaxLuminosity = std::max(MaxLuminosity, luminosity);
        }
    }
    if (SystemCount == 0)
        throw EGalaxyError("uGalaxy: the universe holds no systems (solarSystems is empty)");
    // When no row has a luminosity, both ends are set to 0.
    if (MinLuminosity > MaxLuminosity)
        MinLuminosity = MaxLuminosity = 0;
    if (!routingOnly) {
        // MapBounds restarts inverted and grows with each placed system. Example: Bounds from -10
        // to 30 places x = 10 at MapX 500000.
        MapBounds = TIntRect { MaxInt, MaxInt, -MaxInt, -MaxInt };
        for (const auto& e : Systems)
            PlaceOnMap(*e.Object);
        // User groups and notes are read once every system exists and has its map coordinates.
        userdata::LoadSystemGroups(*this);
        userdata::LoadSystemNotes(*this);
    }
    process.End(QStringLiteral(" >system process took %1"));
}

void TGalaxy::LoadBlockThresholds()
{
    // These forward to the user-data loaders, with the galaxy as the target.
    userdata::LoadBlockThresholds(*this);
}
void TGalaxy::ReloadGroups()
{
    userdata::LoadGroups(*this);
}
void TGalaxy::ReloadOfficeGroups()
{
    userdata::LoadOfficeGroups(*this);
}
