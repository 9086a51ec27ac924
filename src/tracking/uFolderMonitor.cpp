#include "tracking/uFolderMonitor.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<quint64> g_nextMonitorId { 1 };

// A change reported by the file system is scanned for after this pause, which gathers the burst
// of notifications one write makes.
constexpr int kReactMs = 100;
// Files watched at most besides the folder; older logs fall back to polling.
constexpr int kMaxWatchedFiles = 256;

// Every so many polls all names are looked at, for an old log written to again.
constexpr int kPollsPerFullLook = 60;

qint64 Nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool NameLess(const QString& a, const QString& b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

const int kRegistered = [] {
    qRegisterMetaType<TLogReading>();
    return qRegisterMetaType<TMonitorReading>();
}();

} // namespace

TFolderMonitor::TFolderMonitor(QObject* parent)
    : QThread(parent)
    , m_id(g_nextMonitorId++)
{
    (void)kRegistered;
}

TFolderMonitor::~TFolderMonitor()
{
    Stop();
    wait();
    // Pairs with the store at the end of run(): QThread's own wait is invisible to the race checker.
    (void)m_runEnded.load(std::memory_order_acquire);
}

void TFolderMonitor::SetFolder(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir()) {
        m_folder.clear();
        m_folderBytes.clear();
        return;
    }
    m_folder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    m_folderBytes = QFile::encodeName(m_folder);
}

void TFolderMonitor::SetExtension(const QString& text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    m_extension = dot < 0 ? text : text.mid(dot + 1);
}

void TFolderMonitor::Stop()
{
    requestInterruption();
    exit(); // ends the sleep's event loop, or makes the next one return at once
}

qint64 TFolderMonitor::Cutoff() const
{
    // Past a century every log counts; a larger count would leave the calendar's range.
    const qint64 days = std::min<qint64>(DayLimit, MaxScanDays);
    if (days == 0)
        return std::numeric_limits<qint64>::min();
    if (days < 0) // a day limit in the future leaves every log out
        return std::numeric_limits<qint64>::max();
    return QDateTime::currentDateTime().addDays(-days).toMSecsSinceEpoch() * 1000000;
}

void TFolderMonitor::run()
{
    struct TEnd {
        std::atomic<bool>& Ended;
        ~TEnd() { Ended.store(true, std::memory_order_release); }
    } end { m_runEnded };
    std::unique_ptr<QFileSystemWatcher> watcher;
    if (WatchChanges && !m_folder.isEmpty())
        watcher = std::make_unique<QFileSystemWatcher>();
    if (!m_folder.isEmpty())
        ScanInitial();
    m_initialScan = false;
    emit InitialScanFinished(m_id);
    while (!isInterruptionRequested()) {
        if (!m_folder.isEmpty())
            ScanForChanges();
        // A line written between that look and a new watch would wait for the next poll: look again.
        if (watcher && Watch(*watcher) && !m_folder.isEmpty())
            ScanForChanges();
        Sleep(watcher.get());
        if (m_folder.isEmpty())
            break;
    }
}

// Waits Interval, or less when the watcher reports a change; Stop ends it at once.
void TFolderMonitor::Sleep(QFileSystemWatcher* watcher)
{
    if (isInterruptionRequested())
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto changed = [&timer] {
        if (timer.remainingTime() > kReactMs)
            timer.start(kReactMs);
    };
    if (watcher) {
        connect(watcher, &QFileSystemWatcher::directoryChanged, &loop, changed);
        connect(watcher, &QFileSystemWatcher::fileChanged, &loop, changed);
    }
    timer.start(std::max(0, Interval));
    if (!isInterruptionRequested())
        loop.exec();
}

// Watches the folder and the most recently written logs.
bool TFolderMonitor::Watch(QFileSystemWatcher& watcher)
{
    std::vector<const TFile*> files;
    files.reserve(m_files.size());
    for (const auto& [name, file] : m_files)
        files.push_back(&file);
    const std::size_t count = std::min<std::size_t>(files.size(), kMaxWatchedFiles);
    std::partial_sort(files.begin(), files.begin() + std::ptrdiff_t(count), files.end(),
        [](const TFile* a, const TFile* b) { return a->FileTime > b->FileTime; });
    QStringList wanted;
    for (std::size_t i = 0; i < count; ++i)
        wanted << files[i]->Path;
    const QStringList watched = watcher.files();
    QStringList drop;
    for (const QString& path : watched)
        if (!wanted.contains(path))
            drop << path;
    if (!drop.isEmpty())
        watcher.removePaths(drop);
    QStringList add;
    for (const QString& path : std::as_const(wanted))
        if (!watched.contains(path))
            add << path;
    bool armed = false;
    if (!add.isEmpty())
        armed = watcher.addPaths(add).size() < add.size(); // paths the system refuses stay with polling
    if (!watcher.directories().contains(m_folder) && QFileInfo(m_folder).isDir())
        armed = watcher.addPath(m_folder) || armed;
    return armed;
}

TFolderMonitor::TFolderStamp TFolderMonitor::FolderStamp() const
{
    struct stat st { };
    if (::stat(m_folderBytes.constData(), &st) != 0)
        return {};
    return { Nanoseconds(st.st_ctim), Nanoseconds(st.st_mtim), quint64(st.st_ino) };
}

std::vector<QByteArray> TFolderMonitor::ListFolder()
{
    DIR* dir = ::opendir(m_folderBytes.constData());
    const bool failing = !dir || ::access(m_folderBytes.constData(), X_OK) != 0;
    if (failing != m_folderFailing) {
        m_folderFailing = failing;
        emit Problem(failing ? QStringLiteral("%1: cannot list the folder; watching on")
                                   .arg(QDir::toNativeSeparators(m_folder))
                             : QStringLiteral("%1: listed again").arg(QDir::toNativeSeparators(m_folder)));
    }
    std::vector<QByteArray> names;
    if (failing) {
        if (dir)
            ::closedir(dir);
        return names;
    }
    // Names only, as the directory gives them: no look at each file here.
    const QByteArray suffix = '.' + QFile::encodeName(m_extension);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_type == DT_DIR)
            continue;
        const std::size_t length = std::strlen(entry->d_name);
        if (length < std::size_t(suffix.size())
            || qstrnicmp(entry->d_name + length - std::size_t(suffix.size()), suffix.constData(),
                   suffix.size()) != 0)
            continue;
        names.emplace_back(entry->d_name, qsizetype(length));
    }
    ::closedir(dir);
    return names;
}

TFolderMonitor::TFile* TFolderMonitor::Track(const QByteArray& name, qint64 cutoff)
{
    struct stat st { };
    const QByteArray path = m_folderBytes + name;
    if (::stat(path.constData(), &st) != 0) {
        // A dangling link has no time of its own: without a day limit it is read, and its reader
        // says why nothing came of it.
        if (cutoff != std::numeric_limits<qint64>::min() || ::lstat(path.constData(), &st) != 0)
            return nullptr;
        st.st_mtim = {};
        st.st_size = 0;
    }
    if (S_ISDIR(st.st_mode))
        return nullptr;
    const qint64 time = Nanoseconds(st.st_mtim);
    if (time <= cutoff)
        return nullptr;
    const QString bare = QFile::decodeName(name);
    TFile& file = m_files[bare];
    file.Path = m_folder + bare;
    file.FileTime = time;
    file.Size = st.st_size;
    return &file;
}

void TFolderMonitor::ScanInitial()
{
    m_initialScan = true;
    // Taken before the listing: a name added meanwhile shows at the next poll.
    m_stamp = FolderStamp();
    const std::vector<QByteArray> names = ListFolder();
    m_listed = QSet<QByteArray>(names.begin(), names.end());
    m_pollsSinceFullLook = 0;
    const qint64 cutoff = Cutoff();
    for (const QByteArray& name : names) {
        if (isInterruptionRequested())
            return;
        Track(name, cutoff);
    }
    if (!m_folderFailing && names.empty())
        emit Problem(QStringLiteral("%1: no logs").arg(QDir::toNativeSeparators(m_folder)));
    else if (!m_folderFailing && m_files.empty())
        emit Problem(QStringLiteral("%1: no logs of the last %2 days")
                         .arg(QDir::toNativeSeparators(m_folder))
                         .arg(std::min(DayLimit, MaxScanDays)));
    std::vector<QString> sorted;
    for (auto& [name, file] : m_files)
        sorted.push_back(name);
    // newest log names last: processed from the highest name down
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return NameLess(b, a); });
    for (const QString& name : sorted) {
        if (isInterruptionRequested())
            return;
        ProcessFile(m_files[name]);
    }
}

void TFolderMonitor::ScanForChanges()
{
    const qint64 cutoff = Cutoff();
    std::vector<std::pair<QString, TFile*>> changed;
    // The young logs: an append changes no name, so the folder's entry does not show it.
    for (auto& [name, file] : m_files) {
        struct stat st { };
        if (::stat(QFile::encodeName(file.Path).constData(), &st) != 0)
            continue; // gone: dropped when the folder is listed
        const qint64 time = Nanoseconds(st.st_mtim);
        if (time != file.FileTime || st.st_size != file.Size) {
            // stored first: a file whose read fails waits for its next change
            file.FileTime = time;
            file.Size = st.st_size;
            changed.emplace_back(name, &file);
        }
    }
    // The names: listed again only when the folder's entry changed, and now and then in full for
    // an old log written to again.
    const TFolderStamp stamp = FolderStamp();
    const bool full = ++m_pollsSinceFullLook >= kPollsPerFullLook;
    if (stamp != m_stamp || full || m_folderFailing) {
        m_stamp = stamp;
        const std::vector<QByteArray> names = ListFolder();
        if (m_folderFailing)
            return; // what was known stays known until the folder can be listed again
        QSet<QByteArray> listed;
        listed.reserve(qsizetype(names.size()));
        for (const QByteArray& name : names) {
            listed.insert(name);
            if ((!full && m_listed.contains(name)) || m_files.count(QFile::decodeName(name)))
                continue;
            if (TFile* file = Track(name, cutoff))
                changed.emplace_back(QFile::decodeName(name), file);
        }
        for (auto i = m_files.begin(); i != m_files.end();) {
            if (listed.contains(QFile::encodeName(i->first))) {
                ++i;
                continue;
            }
            std::erase_if(changed, [&i](const auto& c) { return c.second == &i->second; });
            i = m_files.erase(i);
        }
        m_listed = std::move(listed);
        if (full)
            m_pollsSinceFullLook = 0;
    }
    std::sort(changed.begin(), changed.end(), [](const auto& a, const auto& b) { return NameLess(a.first, b.first); });
    for (const auto& [name, file] : changed) {
        if (isInterruptionRequested())
            return;
        ProcessFile(*file);
    }
}

void TFolderMonitor::ProcessFile(TFile& file)
{
    if (!file.Reader.Cancelled)
        file.Reader.Cancelled = [this] { return isInterruptionRequested(); };
    const TLogReading reading = file.Reader.Read(file.Path);
    if (const QString problem = file.Reader.LastProblem(); !problem.isEmpty())
        emit Problem(problem);
    if (reading.CharacterName.isEmpty())
        return;
    const unsigned kind = unsigned(reading.Kind);
    if (kind > 31 || !(KindFilter & (1u << kind)) || reading.Kind == TLogLineKind::leNone
        || reading.SystemName.isEmpty())
        return;
    emit LogReading(TMonitorReading { reading, m_initialScan, file.Path, m_id });
}

// The meta-object code beside its class, so programs that do not use the class leave it out.
#include "moc_uFolderMonitor.cpp"
