/*
 * Keeps every logged line in memory, newest first, and rewrites the whole file from them on each
 * message unless held; Release ends the hold and writes what was kept. Flush clears LastError only
 * after a write that succeeds.
 */
#include "base/applog.h"

#include "base/uFileIO.h"

TAppLog::TAppLog(QString fileName, TClock clock) : m_fileName(std::move(fileName)), m_clock(std::move(clock)) { }

QString TAppLog::FormatLine(const QDateTime& time, const QString& message)
{
    return QStringLiteral("%1 %2").arg(time.toString(QStringLiteral("yyyyMMdd hh:mm:ss.zzz")), message);
}

QByteArray TAppLog::FileText(const QStringList& lines)
{
    QByteArray text;
    for (const QString& line : lines)
        text += line.toUtf8() + "\r\n";
    return text;
}

bool TAppLog::WriteLog(const QString& message)
{
    m_lines.prepend(FormatLine(m_clock(), message));
    // While held, the line is only kept and true is returned; the file is not touched.
    return m_held || Flush();
}

bool TAppLog::Release()
{
    m_held = false;
    // Nothing logged: the previous run's file stays as it is, as without holding.
    return m_lines.isEmpty() || Flush();
}

bool TAppLog::Flush()
{
    if (!WriteFileChecked(m_fileName, FileText(m_lines), &m_lastError))
        return false;
    m_lastError.clear();
    return true;
}
