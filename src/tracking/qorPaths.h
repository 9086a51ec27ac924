#pragma once
// Client folders and character locations: the two list files, the monitors of the client
// folders, and the galaxy's character list that the map draws.
#include "tracking/uFolderMonitor.h"
#include "tracking/uLogparser.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class TGalaxy;

inline const QString ClientFoldersFileName = QStringLiteral("qorclient.cfg");
inline const QString IgnoredCharactersFileName = QStringLiteral("ignorechar.cfg");

// The contents of qorclient.cfg and ignorechar.cfg.
struct TTrackingFiles {
    QStringList ClientFolders;
    QStringList IgnoredCharacters;
    QStringList Problems; // "<file> ignored: <reason>" for a file not read
    // Each line read, as text and as its bytes: a line written back unchanged keeps its bytes,
    // whatever their encoding.
    QList<std::pair<QString, QByteArray>> Originals;
};

// Reads both files from folder; a missing file gives an empty list. Empty lines are dropped. A
// line that is not UTF-8 reads as DecodeLenient reads it.
TTrackingFiles LoadTrackingFiles(const QString& folder);
// Replaces both files in folder (one item a line, CR LF; a line among files.Originals as its bytes,
// any other as UTF-8). False with the reason in error when a file could not be written; a file
// is never left half written.
bool SaveTrackingFiles(const QString& folder, const TTrackingFiles& files, QString* error = nullptr);

// The log folder of a client installation: its capture/gamelogs/ subfolder.
QString ClientLogFolder(const QString& clientFolder);

// What StartMonitors does for a list of client folders: the monitors to start (the index is the
// folder's place in the list) and the application log lines, in order.
struct TMonitorPlan {
    int Index = 0;
    QString ClientFolder;
    QString LogFolder;
};
struct TMonitorStart {
    std::vector<TMonitorPlan> Monitors;
    QStringList LogLines;
};
TMonitorStart PlanMonitors(const QStringList& clientFolders, qint32 dayLimit, qint32 intervalMs = 5000);

// Character list rules. Names compare without letter case.
bool IsIgnoredCharacter(const QStringList& ignored, const QString& name);
// Position of the character in the galaxy's list, or -1.
int CharacterIndex(const TGalaxy& galaxy, const QString& name);
// Empties the character list but for a placeholder (no system, ignored) per ignored name, so the
// client-folder dialog still lists the ignored characters.
void ResetCharacters(TGalaxy& galaxy, const QStringList& ignored);
// Inserts or updates the character: its system by exact name (none when no system has that
// name), its ignored flag; then redraws the map.
void UpdateCharacterLocation(TGalaxy& galaxy, const QString& name, const QString& systemName, bool ignored);
// A monitor's reading: during an initial scan the first reading of a character stays. True when
// the character list changed.
bool HandleLogReading(
    TGalaxy& galaxy, const QStringList& ignored, const TLogReading& reading, bool initialScan);
// The names of the characters marked ignored, in list order (the dialog's confirmation).
QStringList IgnoredFromCharacters(const TGalaxy& galaxy);

// Client-folder dialog rules.
// The folder of a chosen file: its path up to and including the last separator or ':'.
QString FolderOfFile(const QString& file);
// Appends folder unless it is empty or that exact text is listed already; true when added.
bool AddClientFolder(QStringList& folders, const QString& folder);
// The characters' ignored flags by name, to put back when the dialog is cancelled.
using TIgnoredFlags = std::vector<std::pair<QString, bool>>;
TIgnoredFlags IgnoredFlags(const TGalaxy& galaxy);
// Sets the flag of every listed character still in the list; true when one changed.
bool SetIgnoredFlags(TGalaxy& galaxy, const TIgnoredFlags& flags);

// Runs one monitor per client folder and applies their readings to the galaxy on the thread
// that owns the tracker.
class TCharacterTracker : public QObject {
    Q_OBJECT
public:
    explicit TCharacterTracker(TGalaxy& galaxy, QObject* parent = nullptr);
    // Stops every monitor and waits for it.
    ~TCharacterTracker() override;

    // Resets the character list (keeping the ignored placeholders), stops the running monitors
    // and starts one per client folder that has a log folder. Returns the application log lines.
    QStringList StartMonitors(const QStringList& clientFolders, qint32 dayLimit);
    // Asks every monitor to end and waits for them, at most waitMs when it is not negative; their
    // readings still queued are dropped. False when a monitor had not ended in time: it is kept
    // and waited for when the tracker goes.
    bool StopMonitors(int waitMs = -1);
    int MonitorCount() const { return int(m_monitors.size()); }
    // Whether every monitor of the last start has delivered its initial scan.
    bool InitialScansDone() const { return m_scanning.isEmpty(); }

    QStringList IgnoredCharacters;
    qint32 Interval = 5000;
    bool WatchChanges = true;

signals:
    // After a reading changed the character list.
    void CharactersChanged(const TMonitorReading& reading);
    // Once every monitor of the last start has finished its initial scan.
    void InitialScansFinished();
    // A monitor's note for the application log.
    void Problem(const QString& text);

private:
    void OnReading(const TMonitorReading& reading);

    TGalaxy& m_galaxy;
    std::vector<std::unique_ptr<TFolderMonitor>> m_monitors;
    std::vector<std::unique_ptr<TFolderMonitor>> m_stopping; // asked to end, not yet ended
    QSet<quint64> m_running;
    QSet<quint64> m_scanning; // running monitors still in their initial scan
};
