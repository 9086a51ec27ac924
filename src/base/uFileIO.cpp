/*
 * Reads and replaces whole files only after a stat check on the path, so only regular files within
 * a size limit are read or written over. FileReadProblem is the shared gate. ReadSmallFile turns
 * its answer into a Missing, Ignored or Read state, and WriteFileChecked refuses any path it
 * reports on except a missing one. Writes go through QSaveFile, and CommitChecked swaps the new
 * file in only once the device shows no error after a flush. ByteSizeText only formats limits for
 * the messages.
 */
#include "base/uFileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

// Uses the largest unit that divides the count exactly, so no rounding is ever shown: 4194304
// gives "4 MiB", 65536 gives "64 KiB" and 1536 gives "1536 bytes".
QString ByteSizeText(qint64 bytes)
{
    if (bytes >= (qint64(1) << 20) && bytes % (qint64(1) << 20) == 0)
        return QStringLiteral("%1 MiB").arg(bytes >> 20);
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KiB").arg(bytes >> 10);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString FileReadProblem(const QString& path, qint64 limit)
{
    struct stat st { };
    // stat follows symbolic links, so a link to a regular file passes and a dangling link ends up
    // as "not found" through ENOENT.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno == ELOOP)
            return QStringLiteral("symbolic link loop");
        // ENOTDIR covers a path whose directory part is an existing file, which is reported the
        // same as a missing file.
        if (errno == ENOENT || errno == ENOTDIR)
            return QStringLiteral("not found");
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("not a regular file");
    // A negative limit skips the size test, and a file of exactly limit bytes passes.
    if (limit >= 0 && st.st_size > limit)
        return QStringLiteral("too large (%1 bytes, at most %2)").arg(st.st_size).arg(ByteSizeText(limit));
    return {};
}

TFileRead ReadSmallFile(const QString& path, qint64 limit)
{
    TFileRead result;
    const QString problem = FileReadProblem(path, limit);
    // A missing file is no problem for the caller: State stays Missing and Problem stays empty.
    if (problem == QLatin1String("not found"))
        return result;
    // From here every early return reports Ignored with a Problem text.
    result.State = TFileRead::TState::Ignored;
    if (!problem.isEmpty()) {
        result.Problem = problem;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.Problem = file.errorString();
        return result;
    }
    // The file may have grown since it was looked at: never read past the limit.
    result.Bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError) {
        result.Problem = file.errorString();
        result.Bytes.clear();
        return result;
    }
    // More than limit bytes can only mean the file grew after the stat. The partial bytes are
    // dropped so a caller never sees truncated data.
    if (result.Bytes.size() > limit) {
        result.Problem = QStringLiteral("too large (more than %1)").arg(ByteSizeText(limit));
        result.Bytes.clear();
        return result;
    }
    result.State = TFileRead::TState::Read;
    return result;
}

bool CommitChecked(QSaveFile& file, QString* error)
{
    // Written bytes may still sit in the device's buffer: a full disk shows only at the flush, and
    // the commit would rename the short file over the original all the same.
    const bool written = file.error() == QFileDevice::NoError && file.flush()
        && file.error() == QFileDevice::NoError;
    // A write error already recorded on the device stops the commit as well, because error() is
    // tested before the flush.
    if (written && file.commit())
        return true;
    // The reason is taken before cancelWriting, and cancelWriting keeps commit from ever replacing
    // the target with this file.
    const QString reason = file.errorString();
    file.cancelWriting();
    if (error)
        *error = QStringLiteral("cannot write %1: %2; the file was left as it was")
                     .arg(QDir::toNativeSeparators(file.fileName()), reason);
    return false;
}

bool WriteFileChecked(const QString& path, const QByteArray& data, QString* error, qint64 replaceLimit)
{
    // With replaceLimit >= 0 an existing target larger than that is refused, as is any present
    // path that is not a regular file. A missing path is accepted and will be created.
    const QString present = FileReadProblem(path, replaceLimit);
    if (!present.isEmpty() && present != QLatin1String("not found")) {
        if (error)
            *error = QStringLiteral("%1 not written over: %2").arg(QDir::toNativeSeparators(path), present);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    if (file.write(data) != data.size()) {
        // The short write's reason is kept for the message; nothing replaces the original.
        const QString reason = file.errorString();
        file.cancelWriting();
        if (error)
            *error = QStringLiteral("cannot write %1: %2; the file was left as it was")
                         .arg(QDir::toNativeSeparators(path), reason);
        return false;
    }
    // Flush and commit are left to CommitChecked, which reports a failure with the same message
    // form as the short write above.
    return CommitChecked(file, error);
}
