#pragma once
// Whole files in and out. A settings or list file is read only when it is a regular file within a
// size limit (a pipe would block the start, a device or a huge file would never end), and every
// file the program writes replaces the old one only when every byte reached the disk.
#include <QByteArray>
#include <QString>

class QSaveFile;

// Settings, list and colour files are a few kilobytes; anything beyond this is not one of them.
inline constexpr qint64 MaxSettingsFileBytes = qint64(4) << 20;

struct TFileRead {
    enum class TState { Read, Missing, Ignored };
    TState State = TState::Missing;
    QByteArray Bytes;
    // Why the file was ignored ("not a regular file", "too large: ...", "symbolic link loop", ...).
    QString Problem;
    bool Ok() const { return State == TState::Read; }
};

// Reads path as a whole when it is a regular file of at most limit bytes.
TFileRead ReadSmallFile(const QString& path, qint64 limit = MaxSettingsFileBytes);

// Why path cannot be read as a file of at most limit bytes (limit < 0: any size); empty when it
// can. "not found", "symbolic link loop", "not a regular file", "too large (N bytes, at most M)".
QString FileReadProblem(const QString& path, qint64 limit = -1);

// "4 MiB", "64 KiB", "12 bytes"
QString ByteSizeText(qint64 bytes);

// Flushes and commits an open QSaveFile unless a write, the flush or the device failed; then the
// temporary file is dropped and the original stays as it was. False and error on failure.
bool CommitChecked(QSaveFile& file, QString* error);

// Replaces path with data as a whole, or leaves it as it was. A present path that is not a
// regular file (or, with replaceLimit >= 0, is larger than that) is never written over.
bool WriteFileChecked(const QString& path, const QByteArray& data, QString* error, qint64 replaceLimit = -1);
