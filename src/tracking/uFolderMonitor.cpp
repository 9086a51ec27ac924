#include "tracking/uFolderMonitor.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

std::atomic<quint64> g_nextMonitorId { 1 };

// A change reported by the file system is scanned for after this pause, which gathers the burst
// of notifications one write makes.
constexpr int kReactMs = 100;
// Files watched at most besides the folder; older logs fall back to polling.
constexpr int kMaxWatchedFiles = 256;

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
        return;
    }
    m_folder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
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

bool TFolderMonitor::TooOld(const QDateTime& fileTime) const
{
    return DayLimit != 0 && QDateTime::currentDateTime().addDays(-qint64(DayLimit)) >= fileTime;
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
        if (watcher)
            Watch(*watcher);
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
void TFolderMonitor::Watch(QFileSystemWatcher& watcher)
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
        if (QFileInfo::exists(files[i]->Path))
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
    if (!add.isEmpty())
        watcher.addPaths(add); // paths the system refuses stay with polling
    if (!watcher.directories().contains(m_folder) && QFileInfo(m_folder).isDir())
        watcher.addPath(m_folder);
}

QFileInfoList TFolderMonitor::ListFolder()
{
    const QFileInfo folder(m_folder);
    const bool failing = !folder.isDir() || !folder.isReadable() || !folder.isExecutable();
    if (failing != m_folderFailing) {
        m_folderFailing = failing;
        emit Problem(failing ? QStringLiteral("%1: cannot list the folder; watching on")
                                   .arg(QDir::toNativeSeparators(m_folder))
                             : QStringLiteral("%1: listed again").arg(QDir::toNativeSeparators(m_folder)));
    }
    if (failing)
        return {};
    return QDir(m_folder).entryInfoList(QStringList { QStringLiteral("*.") + m_extension },
        QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
}

void TFolderMonitor::ScanInitial()
{
    m_initialScan = true;
    const QFileInfoList entries = ListFolder();
    for (const QFileInfo& entry : entries) {
        const QDateTime time = entry.lastModified();
        if (TooOld(time))
            continue;
        TFile& file = m_files[entry.fileName()];
        file.Path = m_folder + entry.fileName();
        file.FileTime = time;
        file.Size = entry.size();
    }
    std::vector<QString> names;
    for (auto& [name, file] : m_files)
        names.push_back(name);
    // newest log names last: processed from the highest name down
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return NameLess(b, a); });
    for (const QString& name : names) {
        if (isInterruptionRequested())
            return;
        ProcessFile(m_files[name]);
    }
}

void TFolderMonitor::ScanForChanges()
{
    QFileInfoList entries = ListFolder();
    std::sort(entries.begin(), entries.end(),
        [](const QFileInfo& a, const QFileInfo& b) { return NameLess(a.fileName(), b.fileName()); });
    for (const QFileInfo& entry : std::as_const(entries)) {
        if (isInterruptionRequested())
            return;
        const QDateTime time = entry.lastModified();
        if (TooOld(time))
            continue;
        const auto found = m_files.find(entry.fileName());
        if (found == m_files.end()) {
            TFile& file = m_files[entry.fileName()];
            file.Path = m_folder + entry.fileName();
            file.FileTime = time;
            file.Size = entry.size();
            ProcessFile(file);
        } else if (found->second.FileTime != time || found->second.Size != entry.size()) {
            // stored first: a file whose read fails waits for its next change
            found->second.FileTime = time;
            found->second.Size = entry.size();
            ProcessFile(found->second);
        }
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
