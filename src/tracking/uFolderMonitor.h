#pragma once
// A background thread that watches one game client's log folder and reports, for every new or
// changed log, where its character is. Readings reach the owner's thread by a queued signal in
// the order they were made; the monitor never waits for its owner.
#include "tracking/uLogparser.h"

#include <QDateTime>
#include <QFileInfoList>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QThread>

#include <atomic>

#include <map>

// One reading as a monitor delivers it.
struct TMonitorReading {
    TLogReading Reading;
    bool InitialScan = false; // from the first full scan of the folder
    QString FileName; // full path of the log
    quint64 Monitor = 0; // TFolderMonitor::Id of the sender, which may be gone by now

    bool operator==(const TMonitorReading&) const = default;
};
Q_DECLARE_METATYPE(TMonitorReading)

// A day limit beyond this counts as this: every log is younger than a century.
inline constexpr qint32 MaxScanDays = 36500;

class TFolderMonitor : public QThread {
    Q_OBJECT
public:
    explicit TFolderMonitor(QObject* parent = nullptr);
    // Stops the thread and waits for it.
    ~TFolderMonitor() override;

    // Configuration, set before start.
    // An existing directory, with a '/' appended; otherwise empty (nothing to watch).
    void SetFolder(const QString& path);
    // Everything up to and including the first '.' is dropped: "*.txt", ".txt" and "txt" give "txt".
    void SetExtension(const QString& text);
    QString Folder() const { return m_folder; }
    QString Extension() const { return m_extension; }
    qint32 Interval = 5000; // milliseconds between two polls
    qint32 DayLimit = 0; // logs last written at or before now minus this many days are left out; 0: none
    quint32 KindFilter = 0xFFFF; // bit n set: kind n may be delivered
    bool WatchChanges = true; // scan at once when the file system reports a change, besides polling

    quint64 Id() const { return m_id; }

    // Asks the thread to end after the file it is reading; returns at once. Any thread.
    void Stop();

signals:
    void LogReading(const TMonitorReading& reading);
    // After the readings of the initial scan (also when there was nothing to scan).
    void InitialScanFinished(quint64 monitor);
    // What could not be read or was passed over, for the application log.
    void Problem(const QString& text);

protected:
    void run() override;

private:
    std::atomic<bool> m_runEnded { false };
    struct TFile {
        QString Path;
        qint64 FileTime = 0; // last written, nanoseconds since the epoch
        qint64 Size = 0;
        TLogReader Reader;
    };
    // What a look at the folder's own entry tells: it changes when a name comes or goes.
    struct TFolderStamp {
        qint64 Changed = 0, Modified = 0;
        quint64 Inode = 0;
        bool operator==(const TFolderStamp&) const = default;
    };

    void ScanInitial();
    // Looks at the logs known to be young, and lists the folder again only when its own entry
    // changed (or every so many polls, for an old log written to again); then at new names only.
    void ScanForChanges();
    void ProcessFile(TFile& file);
    // Last written times at or before this are too old (the day limit); the smallest number: none.
    qint64 Cutoff() const;
    void Sleep(class QFileSystemWatcher* watcher);
    TFolderStamp FolderStamp() const;
    // True when it began watching a file it did not watch before.
    bool Watch(class QFileSystemWatcher& watcher);
    // The folder's log names, as bytes; nothing when it cannot be listed (reported once when it
    // cannot be listed and once when it can again).
    std::vector<QByteArray> ListFolder();
    // Starts tracking name when it is a regular file written after cutoff; the new entry or null.
    TFile* Track(const QByteArray& name, qint64 cutoff);

    QString m_folder;
    QByteArray m_folderBytes; // m_folder in the file-name encoding
    QString m_extension;
    quint64 m_id;
    bool m_initialScan = false;
    bool m_folderFailing = false;
    TFolderStamp m_stamp;
    int m_pollsSinceFullLook = 0;
    std::map<QString, TFile> m_files; // the logs within the day limit, by bare file name
    QSet<QByteArray> m_listed; // every log name of the last listing, young or old
};
