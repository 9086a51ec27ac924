/*
 * Parses comma-separated text held in memory into records of fields, and writes records into a
 * byte buffer. The reader checks the whole buffer for UTF-8 once, at construction. Each call of
 * Next then walks one record, handing each field to ReadQuoted or ReadPlain, which store it as an
 * offset and size instead of copying it. Only quoted fields with doubled quotes are copied, with
 * the quoting undone, into a scratch string shared by the record. The writer keeps a single flag
 * that says whether a comma is due before the next field.
 */
#include "base/uCsv.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// The offset of the first byte that does not continue valid UTF-8, or -1 when all of it is valid.
qsizetype FirstInvalidUtf8(const QByteArray& data)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // more is the count of continuation bytes and lowest the smallest code point that needs
        // that many, so C0 80, which decodes to 0 and is below 0x80, is rejected as overlong.
        int more = 0;
        unsigned lowest = 0;
        if ((c & 0xE0) == 0xC0) {
            more = 1;
            lowest = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            lowest = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            lowest = 0x10000;
        } else {
            // A continuation byte (10xxxxxx) or a byte from F8 up cannot start a character.
            return i;
        }
        // The lead byte keeps 5, 4 or 3 payload bits for 2-, 3- and 4-byte sequences, since 0x3F
        // shifted right by 1, 2 or 3 gives 0x1F, 0x0F or 0x07.
        unsigned code = c & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            // A sequence cut off by the end of data, or a following byte that is not 10xxxxxx, is
            // reported at the lead byte's offset.
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80)
                return i;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not text.
        if (code < lowest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return i;
        i += more + 1;
    }
    return -1;
}

} // namespace

TCsvReader::TCsvReader(QByteArray data, QString name)
    : m_data(std::move(data))
    , m_name(std::move(name))
{
    // A UTF-8 byte order mark is skipped by starting after it; it stays in m_data and passes the
    // UTF-8 check.
    if (m_data.startsWith("\xEF\xBB\xBF"))
        m_pos = 3;
    if (const qsizetype bad = FirstInvalidUtf8(m_data); bad >= 0)
        FailAt(1 + m_data.left(bad).count('\n'), QStringLiteral("the file is not UTF-8 text"));
}

QByteArray TCsvReader::ReadFile(const QString& path, const QString& name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ECsvError(QStringLiteral("%1: cannot read: %2").arg(name, file.errorString()).toStdString());
    return file.readAll();
}

void TCsvReader::FailAt(qsizetype line, const QString& message) const
{
    throw ECsvError(QStringLiteral("%1:%2: %3").arg(m_name).arg(line).arg(message).toStdString());
}

void TCsvReader::Fail(const QString& message) const
{
    FailAt(m_line, message);
}

std::string_view TCsvReader::Field(int i) const
{
    const TField& f = m_fields[std::size_t(i)];
    // Fields hold offsets rather than pointers because appending a later field to m_scratch may
    // move its storage.
    const char* base = f.Unescaped ? m_scratch.data() : m_data.constData();
    return { base + f.Offset, std::size_t(f.Size) };
}

QString TCsvReader::Text(int i) const
{
    const std::string_view v = Field(i);
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

bool TCsvReader::Next()
{
    const char* const d = m_data.constData();
    const qsizetype end = m_data.size();
    // Empty lines hold no record.
    while (m_pos < end && (d[m_pos] == '\n' || d[m_pos] == '\r')) {
        if (d[m_pos] == '\n')
            ++m_physicalLine;
        ++m_pos;
    }
    if (m_pos >= end)
        return false;
    // m_line keeps where the record starts, because a quoted field can move m_physicalLine past
    // the newlines inside it.
    m_line = m_physicalLine;
    m_fields.clear();
    // Clearing the scratch here is what ends the validity of views from the previous record.
    m_scratch.clear();
    for (;;) {
        if (d[m_pos] == '"')
            ReadQuoted();
        else
            ReadPlain();
        // m_pos is on the separator or the end of the line.
        if (m_pos >= end)
            return true;
        // Both readers stop only on a comma, a CR, an LF or the end, so c is one of the first
        // three.
        const char c = d[m_pos++];
        if (c == ',') {
            if (m_pos >= end) {
                // A comma ending the file: one last empty field.
                m_fields.push_back({ m_pos, 0, false, false });
                return true;
            }
            // A comma before a line break sends the loop into ReadPlain at that break, which
            // records an empty unquoted field, so "a,\n" gives two fields and the second is null.
            continue;
        }
        // A CR LF pair counts as one break; a lone CR also ends the record.
        if (c == '\r' && m_pos < end && d[m_pos] == '\n')
            ++m_pos;
        ++m_physicalLine;
        return true;
    }
}

void TCsvReader::ReadPlain()
{
    const char* const d = m_data.constData();
    const qsizetype end = m_data.size();
    const qsizetype start = m_pos;
    qsizetype i = m_pos;
    while (i < end) {
        const char c = d[i];
        if (c == ',' || c == '\n' || c == '\r')
            break;
        // The field number in the message is one more than the fields already recorded.
        if (c == '"')
            FailAt(m_physicalLine,
                QStringLiteral("field %1: a quote inside a field that does not start with one")
                    .arg(m_fields.size() + 1));
        ++i;
    }
    m_fields.push_back({ start, i - start, false, false });
    m_pos = i;
}

void TCsvReader::ReadQuoted()
{
    const char* const d = m_data.constData();
    const qsizetype end = m_data.size();
    const qsizetype openLine = m_physicalLine;
    qsizetype i = m_pos + 1;
    const qsizetype start = i;
    bool unescaped = false;
    qsizetype scratchStart = 0;
    for (;;) {
        // The text between the opening quote and the next quote is taken as is, commas and line
        // breaks included.
        const void* hit = std::memchr(d + i, '"', std::size_t(end - i));
        if (!hit)
            FailAt(openLine, QStringLiteral("field %1: the quote is not closed").arg(m_fields.size() + 1));
        const qsizetype q = static_cast<const char*>(hit) - d;
        // Newlines inside the quoted text are counted so that later records and errors report the
        // right line.
        m_physicalLine += std::count(d + i, d + q, '\n');
        // For "a""b", the doubled quote copies a" (start through the first quote) into the scratch
        // and skips the second quote; the closing quote then appends b, giving a"b.
        if (q + 1 < end && d[q + 1] == '"') {
            // A doubled quote: the field is copied without the second one.
            if (!unescaped) {
                unescaped = true;
                scratchStart = qsizetype(m_scratch.size());
                m_scratch.append(d + start, std::size_t(q + 1 - start));
            } else {
                m_scratch.append(d + i, std::size_t(q + 1 - i));
            }
            i = q + 2;
            continue;
        }
        if (unescaped)
            m_scratch.append(d + i, std::size_t(q - i));
        if (unescaped)
            m_fields.push_back({ scratchStart, qsizetype(m_scratch.size()) - scratchStart, true, true });
        else
            m_fields.push_back({ start, q - start, true, false });
        m_pos = q + 1;
        // The field is already recorded, so the count is its 1-based number.
        if (m_pos < end && d[m_pos] != ',' && d[m_pos] != '\n' && d[m_pos] != '\r')
            FailAt(m_physicalLine,
                QStringLiteral("field %1: text after the closing quote").arg(m_fields.size()));
        return;
    }
}

// ---------------------------------------------------------------- writer

void TCsvWriter::Separate()
{
    // Every field but the first of a record is preceded by a comma; EndRecord resets the flag.
    if (!m_first)
        m_out.append(',');
    m_first = false;
}

void TCsvWriter::Text(std::string_view utf8)
{
    Separate();
    // An empty text is written as "" so that it reads back as an empty text, while Null writes
    // nothing and reads back as NULL.
    const bool quote = utf8.empty() || utf8.find_first_of(",\"\r\n") != std::string_view::npos;
    if (!quote) {
        m_out.append(utf8.data(), qsizetype(utf8.size()));
        return;
    }
    m_out.append('"');
    // Each quote is doubled, so a"b is written as "a""b".
    for (const char c : utf8) {
        if (c == '"')
            m_out.append('"');
        m_out.append(c);
    }
    m_out.append('"');
}

void TCsvWriter::Int(qint64 value)
{
    Separate();
    // The longest qint64, -9223372036854775808, takes 20 characters, within the 24-byte buffer.
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_out.append(buffer, r.ptr - buffer);
}

void TCsvWriter::Real(double value)
{
    Separate();
    char buffer[32];
    // to_chars without a format gives the shortest text that parses back to the same double.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_out.append(buffer, r.ptr - buffer);
}

void TCsvWriter::EndRecord()
{
    m_out.append("\r\n", 2);
    m_first = true;
}
