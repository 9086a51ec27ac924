/*
 * Parses INI text into a list of Line records that keep their original bytes, so ToText reproduces
 * untouched lines exactly. FromText splits on LF, and ParseLine sorts each line into a section
 * header, an entry or other text. FindSection and FindEntry locate lines by case-insensitive name.
 * A write rebuilds only the affected Line through ParseLine with empty raw bytes, which makes
 * ToText emit it as UTF-8 with CR LF. The file constructor and SaveTo go through the size-limited
 * read and checked write helpers.
 */
#include "base/uIniFile.h"

#include "base/uFileIO.h"

#include <QDir>

namespace {

// Line end appended to every line that has no raw bytes.
const QString Crlf = QStringLiteral("\r\n");

// Windows drops one pair of matching quotes around a value.
QString Unquote(const QString& value)
{
    // Values shorter than two characters are kept as they are. Examples: "\"abc\"" gives abc, and
    // "'x\"" is kept because its ends differ.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

bool SameName(const QString& a, const QString& b)
{
    // Used for section and key names alike, so "Main" and "MAIN" find the same section.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TIniFile

TIniFile::TIniFile(const QString& fileName)
{
    // A missing file leaves the INI empty with no load problem; only an ignored or unreadable file
    // records one.
    const TFileRead read = ReadSmallFile(fileName);
    if (read.Ok())
        *this = FromText(read.Bytes);
    else if (!read.Problem.isEmpty())
        m_loadProblem = QStringLiteral("%1 ignored: %2").arg(QDir::toNativeSeparators(fileName), read.Problem);
}

TIniFile TIniFile::FromText(const QByteArray& text)
{
    TIniFile ini;
    QByteArray rest = text;
    // A UTF-8 byte order mark is taken off before parsing and kept in m_bom, so ToText writes it
    // back in front.
    if (rest.startsWith("\xEF\xBB\xBF")) {
        ini.m_bom = rest.left(3);
        rest.remove(0, 3);
    }
    qsizetype start = 0;
    while (start < rest.size()) {
        // Lines are split at LF only. The last line may lack one, and raw keeps each line end
        // exactly as read.
        const qsizetype end = rest.indexOf('\n', start);
        const qsizetype next = end < 0 ? rest.size() : end + 1;
        const QByteArray raw = rest.mid(start, next - start);
        QByteArray content = raw;
        if (content.endsWith('\n'))
            content.chop(1);
        // One trailing CR is removed so CR LF and LF files parse alike.
        if (content.endsWith('\r'))
            content.chop(1);
        // Lines in another encoding are only parsed from this text; their bytes are kept.
        Line line = ParseLine(QString::fromUtf8(content));
        // raw is set after parsing, so lines that are never written back out through a Write call
        // keep their original bytes.
        line.raw = raw;
        ini.m_lines.append(line);
        start = next;
    }
    return ini;
}

TIniFile::Line TIniFile::ParseLine(const QString& text)
{
    Line line;
    line.text = text;
    const QString trimmed = text.trimmed();
    // A header needs a leading '[' and a ']' after it, and text after the last ']' is dropped:
    // "[Main] ; x" gives section "Main". Without a ']' the line falls through, so "[a=b" becomes
    // an entry with key "[a".
    if (trimmed.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmed.lastIndexOf(QLatin1Char(']'));
        if (close > 0) {
            line.isSection = true;
            line.section = trimmed.mid(1, close - 1).trimmed();
            return line;
        }
    }
    // Lines starting with ';' are comments, neither section nor entry, even when they contain '='.
    if (trimmed.startsWith(QLatin1Char(';')))
        return line;
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    // eq > 0 requires a non-empty key, so "=x" is plain text. The value is everything after the
    // first '=': "a=b=c" gives key a and value "b=c".
    if (eq > 0) {
        line.isEntry = true;
        line.key = trimmed.left(eq).trimmed();
        line.value = trimmed.mid(eq + 1).trimmed();
    }
    return line;
}

int TIniFile::FindSection(const QString& section) const
{
    // The first matching header wins, so entries under a later header of the same name are never
    // found.
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].isSection && SameName(m_lines[i].section, section))
            return i;
    return -1;
}

int TIniFile::FindEntry(const QString& section, const QString& key) const
{
    const int header = FindSection(section);
    if (header < 0)
        return -1;
    // The search stops at the next header, so a key is only looked up within its own section.
    for (int i = header + 1; i < m_lines.size() && !m_lines[i].isSection; ++i)
        if (m_lines[i].isEntry && SameName(m_lines[i].key, key))
            return i;
    return -1;
}

std::optional<QString> TIniFile::Value(const QString& section, const QString& key) const
{
    const int i = FindEntry(section, key);
    if (i < 0)
        return std::nullopt;
    return Unquote(m_lines[i].value);
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return Value(section, key).value_or(defaultValue);
}

std::optional<qint32> TIniFile::ParseInteger(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    // Hex needs one to eight ASCII hex digits after "0x". "0xFFFFFFFF" becomes 4294967295 and
    // casts to -1, and "0x80000000" becomes -2147483648.
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = t.mid(2);
        // Up to 32 bits; the top bit makes a negative number, as in the original's reader.
        if (digits.isEmpty() || digits.size() > 8)
            return std::nullopt;
        for (QChar c : digits)
            if (c.unicode() >= 128 || !std::isxdigit(c.toLatin1()))
                return std::nullopt;
        const uint value = digits.toUInt(&ok, 16);
        return ok ? std::optional<qint32>(qint32(value)) : std::nullopt;
    }
    // Otherwise the value is decimal; a number outside qint32 or any stray character fails and
    // gives nothing.
    const int value = t.toInt(&ok, 10);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}

qint32 TIniFile::ReadInteger(const QString& section, const QString& key, qint32 defaultValue) const
{
    const std::optional<QString> text = Value(section, key);
    if (!text)
        return defaultValue;
    return ParseInteger(*text).value_or(defaultValue);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    // The default passes through as 1 or 0, so a missing or unreadable value keeps it. Any
    // non-zero number, such as "2" or "0x10", reads as true.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const int existing = FindEntry(section, key);
    if (existing >= 0) {
        Line& line = m_lines[existing];
        // Writing the value a key already has, compared after unquoting, leaves the line and its
        // raw bytes alone. A stored "\"abc\"" therefore stays quoted when abc is written.
        if (Unquote(line.value) == value)
            return;
        // Rebuilt as key=value with the stored key's spelling. The old spacing, quotes and raw
        // bytes are dropped.
        line = ParseLine(line.key + QLatin1Char('=') + value);
        return;
    }
    const Line entry = ParseLine(key + QLatin1Char('=') + value);
    const int header = FindSection(section);
    if (header < 0) {
        // A blank line separates the new section from non-blank content before it; an empty INI
        // gets no leading blank.
        if (!m_lines.isEmpty() && !m_lines.back().text.trimmed().isEmpty())
            m_lines.append(ParseLine(QString()));
        m_lines.append(ParseLine(QLatin1Char('[') + section + QLatin1Char(']')));
        m_lines.append(entry);
        return;
    }
    // After the section's last non-blank line, so blank lines keep separating sections.
    int last = header;
    // With "[A]", "x=1", a blank line and "[B]", the new key goes right after "x=1", before the
    // blank line.
    for (int i = header + 1; i < m_lines.size() && !m_lines[i].isSection; ++i)
        if (!m_lines[i].text.trimmed().isEmpty())
            last = i;
    m_lines.insert(last + 1, entry);
}

void TIniFile::WriteInteger(const QString& section, const QString& key, qint32 value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray TIniFile::ToText() const
{
    QByteArray text = m_bom;
    // Starts true so the first line gets no line end in front of it.
    bool ended = true;
    for (const Line& line : m_lines) {
        if (!ended)
            text += "\r\n"; // a last line without its end gets one when lines follow
        const QByteArray bytes = line.raw.isEmpty() ? (line.text + Crlf).toUtf8() : line.raw;
        text += bytes;
        ended = bytes.endsWith('\n');
    }
    return text;
}

bool TIniFile::SaveTo(const QString& fileName, QString* error) const
{
    // MaxSettingsFileBytes as the replace limit refuses an existing target larger than that or one
    // that is not a regular file.
    return WriteFileChecked(fileName, ToText(), error, MaxSettingsFileBytes);
}
