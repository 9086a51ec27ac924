/*
 * Reads and writes the two settings files, client folders and ignored characters, and tracks each
 * character's system from game logs. Loading keeps each line's raw bytes, so saving writes
 * unchanged lines back byte for byte. Locations live in galaxy.Characters under the key
 * "name=system"; an empty system part marks a placeholder that has not yet reported.
 * TCharacterTracker runs one folder monitor per usable client folder and passes readings from
 * current monitors to HandleLogReading. It signals once every initial scan of the latest start has
 * ended.
 */
#include "tracking/qorPaths.h"

#include "base/functions.h"
#include "base/uFileIO.h"
#include "mapview/uMapSurface.h"
#include "model/uGalaxy.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

QStringList ReadLines(const QString& path, TTrackingFiles& files)
{
    const TFileRead read = ReadSmallFile(path);
    if (!read.Problem.isEmpty())
        files.Problems << QStringLiteral("%1 ignored: %2").arg(QDir::toNativeSeparators(path), read.Problem);
    if (!read.Ok())
        return {};
    QByteArrayView data = read.Bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    QStringList lines;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = start;
        while (end < data.size() && data[end] != '\r' && data[end] != '\n')
            ++end;
        const QByteArrayView bytes = data.sliced(start, end - start);
        // A line ends at CR, LF or CRLF, and CRLF counts as one break, so "a\r\nb\n" gives "a" and
        // "b" with no empty line. After a last line without an ending, start passes the size and
        // the loop stops.
        start = end + (data.sliced(end).startsWith("\r\n") ? 2 : 1);
        if (bytes.isEmpty()) // an empty folder or name would only do harm
            continue;
        // A NUL would make every file-name function refuse the path.
        QString line = DecodeLenient(bytes);
        line.replace(QChar(0), QChar::ReplacementCharacter);
        // Pairs the decoded text with its raw bytes, so WriteLines can restore bytes that lenient
        // decoding altered.
        files.Originals.append({ line, bytes.toByteArray() });
        lines << line;
    }
    return lines;
}

bool WriteLines(const QString& path, const QStringList& lines,
    const QList<std::pair<QString, QByteArray>>& originals, QString* error)
{
    // Each original is used at most once, so two equal lines take two originals in order. A line
    // with no matching original is written as UTF-8.
    std::vector<bool> used(std::size_t(originals.size()), false);
    QByteArray data;
    for (const QString& line : lines) {
        QByteArray bytes = line.toUtf8();
        for (qsizetype i = 0; i < originals.size(); ++i)
            if (!used[std::size_t(i)] && originals[i].first == line) {
                used[std::size_t(i)] = true;
                bytes = originals[i].second;
                break;
            }
        // Every line, the last included, ends with CRLF.
        data += bytes + "\r\n";
    }
    // A first line that begins like a byte order mark would lose it to the reader: one more goes first.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.prepend("\xEF\xBB\xBF");
    return WriteFileChecked(path, data, error, MaxSettingsFileBytes);
}

QString WithSlash(const QString& folder)
{
    // For example, "C:/game" becomes "C:/game/" and so "C:/game/capture/gamelogs/". A folder
    // ending in a backslash still gets "/" appended.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

TTrackingFiles LoadTrackingFiles(const QString& folder)
{
    const QDir dir(folder);
    TTrackingFiles files;
    files.ClientFolders = ReadLines(dir.filePath(ClientFoldersFileName), files);
    files.IgnoredCharacters = ReadLines(dir.filePath(IgnoredCharactersFileName), files);
    return files;
}

bool SaveTrackingFiles(const QString& folder, const TTrackingFiles& files, QString* error)
{
    const QDir dir(folder);
    // both are attempted: one failing file does not cost the other
    const bool clients
        = WriteLines(dir.filePath(ClientFoldersFileName), files.ClientFolders, files.Originals, error);
    QString second;
    const bool ignored = WriteLines(
        dir.filePath(IgnoredCharactersFileName), files.IgnoredCharacters, files.Originals, &second);
    if (!ignored && error)
        *error = clients ? second : *error + QLatin1Char('\n') + second;
    return clients && ignored;
}

QString ClientLogFolder(const QString& clientFolder)
{
    return WithSlash(clientFolder) + QStringLiteral("capture/gamelogs/");
}

TMonitorStart PlanMonitors(const QStringList& clientFolders, qint32 dayLimit, qint32 intervalMs)
{
    TMonitorStart start;
    for (int i = 0; i < clientFolders.size(); ++i) {
        const QString& folder = clientFolders.at(i);
        const QString logFolder = ClientLogFolder(folder);
        // i is the position in clientFolders, so thread numbers skip the folders that are rejected
        // here.
        if (folder.isEmpty() || !QFileInfo(logFolder).isDir()) {
            start.LogLines << QStringLiteral("thread: unable to set workfolder to ") + folder;
            continue;
        }
        start.LogLines << QStringLiteral("thread%1: set scan limit to %2 days").arg(i).arg(dayLimit);
        start.LogLines << QStringLiteral("thread%1: set scan interval to %2 seconds")
                              .arg(i)
                              .arg(qRound(intervalMs / 1000.0));
        start.LogLines << QStringLiteral("thread%1: start monitoring %2").arg(i).arg(folder);
        start.Monitors.push_back({ i, folder, logFolder });
    }
    return start;
}

bool IsIgnoredCharacter(const QStringList& ignored, const QString& name)
{
    return ignored.contains(name, Qt::CaseInsensitive);
}

int CharacterIndex(const TGalaxy& galaxy, const QString& name)
{
    // by the object's name: a name holding '=' would split the key wrongly
    for (int i = 0; i < galaxy.Characters.Count(); ++i)
        if (galaxy.Characters.Object(i)->Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ResetCharacters(TGalaxy& galaxy, const QStringList& ignored)
{
    // Every listed name becomes an ignored placeholder keyed "name=". Empty names and names
    // already present (ignoring case) are skipped.
    galaxy.Characters.Clear();
    for (const QString& name : ignored) {
        if (name.isEmpty() || CharacterIndex(galaxy, name) >= 0)
            continue;
        auto character = std::make_unique<TCharacterLocation>();
        character->Name = name;
        character->Ignored = true;
        galaxy.Characters.Add(name + QLatin1Char('='), std::move(character));
    }
}

void UpdateCharacterLocation(TGalaxy& galaxy, const QString& name, const QString& systemName, bool ignored)
{
    const int i = CharacterIndex(galaxy, name);
    // An unknown system name still records the character, with a null System but the name kept in
    // its key.
    TSystem* system = galaxy.SystemByName(systemName);
    if (i < 0) {
        auto character = std::make_unique<TCharacterLocation>();
        character->Name = name;
        character->System = system;
        character->Ignored = ignored;
        galaxy.Characters.Add(name + QLatin1Char('=') + systemName, std::move(character));
    } else {
        TCharacterLocation* character = galaxy.Characters.Object(i);
        character->System = system;
        character->Ignored = ignored;
        // The key is rebuilt from the stored name, keeping the case it was first added with.
        galaxy.Characters.SetKey(i, character->Name + QLatin1Char('=') + systemName);
    }
    if (galaxy.Surface)
        galaxy.Surface->RedrawGalaxy(galaxy);
}

bool HandleLogReading(
    TGalaxy& galaxy, const QStringList& ignored, const TLogReading& reading, bool initialScan)
{
    if (reading.CharacterName.isEmpty() || reading.SystemName.isEmpty())
        return false;
    if (initialScan) {
        // the initial scan goes from the newest log down: the first report stays. A placeholder
        // of an ignored character has reported nothing yet.
        const int i = CharacterIndex(galaxy, reading.CharacterName);
        // During the initial scan, a character that already has a system keeps it. Only an unknown
        // character or a placeholder takes the reading, so if the newest log says A and an older
        // one says B, A stays.
        if (i >= 0 && !galaxy.Characters.Key(i).endsWith(QLatin1Char('=')))
            return false;
    }
    UpdateCharacterLocation(galaxy, reading.CharacterName, reading.SystemName,
        IsIgnoredCharacter(ignored, reading.CharacterName));
    return true;
}

QStringList IgnoredFromCharacters(const TGalaxy& galaxy)
{
    QStringList names;
    for (const auto& entry : galaxy.Characters)
        if (entry.Object->Ignored)
            names << entry.Object->Name;
    return names;
}

QString FolderOfFile(const QString& file)
{
    // Takes the last of '/', '\\' or ':', so "C:qor.exe" gives "C:". No separator gives an empty
    // string, which AddClientFolder rejects.
    const qsizetype at = std::max({ file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')),
        file.lastIndexOf(QLatin1Char(':')) });
    return at < 0 ? QString() : file.left(at + 1);
}

bool AddClientFolder(QStringList& folders, const QString& folder)
{
    // The duplicate test is exact and case-sensitive.
    if (folder.isEmpty() || folders.contains(folder))
        return false;
    folders << folder;
    return true;
}

TIgnoredFlags IgnoredFlags(const TGalaxy& galaxy)
{
    TIgnoredFlags flags;
    for (const auto& entry : galaxy.Characters)
        flags.emplace_back(entry.Object->Name, entry.Object->Ignored);
    return flags;
}

bool SetIgnoredFlags(TGalaxy& galaxy, const TIgnoredFlags& flags)
{
    bool changed = false;
    for (const auto& [name, ignored] : flags) {
        const int i = CharacterIndex(galaxy, name);
        // Unknown names are skipped. The result is true only if some flag actually changed, so
        // callers redraw only then.
        if (i < 0 || galaxy.Characters.Object(i)->Ignored == ignored)
            continue;
        galaxy.Characters.Object(i)->Ignored = ignored;
        changed = true;
    }
    return changed;
}

// ---- TCharacterTracker

TCharacterTracker::TCharacterTracker(TGalaxy& galaxy, QObject* parent)
    : QObject(parent)
    , m_galaxy(galaxy)
{
}

TCharacterTracker::~TCharacterTracker()
{
    StopMonitors();
}

bool TCharacterTracker::StopMonitors(int waitMs)
{
    // Clearing m_running makes OnReading drop readings still queued from the old monitors.
    // Clearing m_scanning stops their scan-finished signals from counting.
    m_running.clear();
    m_scanning.clear();
    for (auto& monitor : m_monitors)
        monitor->Stop();
    // Moved to m_stopping rather than destroyed, so a thread still running is kept until a later
    // call sees it finished.
    for (auto& monitor : m_monitors)
        m_stopping.push_back(std::move(monitor));
    m_monitors.clear();
    const QDeadlineTimer deadline
        = waitMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(waitMs);
    // Reads end at their next chunk once asked, so the wait is short; those not done are kept.
    std::erase_if(m_stopping, [&deadline](const auto& monitor) { return monitor->wait(deadline); });
    // True only when every stopped monitor has finished.
    return m_stopping.empty();
}

QStringList TCharacterTracker::StartMonitors(const QStringList& clientFolders, qint32 dayLimit)
{
    ResetCharacters(m_galaxy, IgnoredCharacters);
    StopMonitors();
    const TMonitorStart start = PlanMonitors(clientFolders, dayLimit, Interval);
    for (const TMonitorPlan& plan : start.Monitors) {
        auto monitor = std::make_unique<TFolderMonitor>();
        monitor->DayLimit = dayLimit;
        monitor->SetFolder(plan.LogFolder);
        monitor->SetExtension(QStringLiteral("txt"));
        monitor->Interval = Interval;
        monitor->WatchChanges = WatchChanges;
        connect(monitor.get(), &TFolderMonitor::LogReading, this, &TCharacterTracker::OnReading);
        connect(monitor.get(), &TFolderMonitor::Problem, this, &TCharacterTracker::Problem);
        // The signal fires when the last scan of this start ends. With no usable folder,
        // m_scanning stays empty and it never fires.
        connect(monitor.get(), &TFolderMonitor::InitialScanFinished, this, [this](quint64 id) {
            // from a monitor stopped since: its start's scans are no longer awaited
            if (m_scanning.remove(id) && m_scanning.isEmpty())
                emit InitialScansFinished();
        });
        // The id is registered before start() so that the new thread's first readings and its
        // scan-finished signal are recognised.
        m_running.insert(monitor->Id());
        m_scanning.insert(monitor->Id());
        monitor->start();
        m_monitors.push_back(std::move(monitor));
    }
    return start.LogLines;
}

void TCharacterTracker::OnReading(const TMonitorReading& reading)
{
    if (!m_running.contains(reading.Monitor))
        return; // from a monitor stopped since
    if (HandleLogReading(m_galaxy, IgnoredCharacters, reading.Reading, reading.InitialScan))
        emit CharactersChanged(reading);
}

// The meta-object code beside its class, so programs that do not use the class leave it out.
#include "moc_qorPaths.cpp"
