#pragma once
// A background thread that watches one game client's log folder and reports, for every new or
// changed log, where its character is. Readings reach the owner's thread by a queued signal in
// the order they were made; the monitor never waits for its owner.
#include "tracking/uLogparser.h"

#include <QDateTime>
#include <QFileInfoList>
#include <QMetaType>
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
        QDateTime FileTime;
        qint64 Size = 0;
        TLogReader Reader;
    };

    void ScanInitial();
    void ScanForChanges();
    void ProcessFile(TFile& file);
    bool TooOld(const QDateTime& fileTime) const;
    void Sleep(class QFileSystemWatcher* watcher);
    void Watch(class QFileSystemWatcher& watcher);
    // Lists the folder; reports once when it cannot be listed and once when it can again.
    QFileInfoList ListFolder();

    QString m_folder;
    QString m_extension;
    quint64 m_id;
    bool m_initialScan = false;
    bool m_folderFailing = false;
    std::map<QString, TFile> m_files; // by bare file name
};
