/*
 * Holds the colour scheme as name=value text lines, looked up by name regardless of letter case,
 * and converts values into 0x00BBGGRR integers. A scheme starts from DefaultList; LoadFrom
 * replaces it with the file's lines, and GetColor falls back to the default line of the same name
 * and finally to white, reporting each unconvertible line once through OnWarning. SetColor, Tidy
 * and Save form the write path the colour window uses. LoadColourScheme builds a scheme for a
 * galaxy, routes its warnings to the galaxy's log and sets the default region colour from the
 * System entry.
 */
#include "mapview/uColors.h"
#include "base/uFileIO.h"

#include "model/uGalaxy.h"

#include <QDir>
#include <QFile>

#include <array>
#include <utility>

namespace {

struct NamedColour {
    const char* name;
    int value;
};

// Colour identifiers StringToColor accepts, matched regardless of case, with their 0x00BBGGRR
// values.
constexpr std::array<NamedColour, 20> namedColours { {
    { "clBlack", 0x000000 },
    { "clMaroon", 0x000080 },
    { "clGreen", 0x008000 },
    { "clOlive", 0x008080 },
    { "clNavy", 0x800000 },
    { "clPurple", 0x800080 },
    { "clTeal", 0x808000 },
    { "clGray", 0x808080 },
    { "clSilver", 0xC0C0C0 },
    { "clRed", 0x0000FF },
    { "clLime", 0x00FF00 },
    { "clYellow", 0x00FFFF },
    { "clBlue", 0xFF0000 },
    { "clFuchsia", 0xFF00FF },
    { "clAqua", 0xFFFF00 },
    { "clWhite", 0xFFFFFF },
    { "clMoneyGreen", 0xC0DCC0 },
    { "clSkyBlue", 0xF0CAA6 },
    { "clMedGray", 0xA4A0A0 },
    { "clCream", 0xF0FBFF },
} };

constexpr int white = 0xFFFFFF;

// The name of a name=value line; empty for a line without one.
QString lineName(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // The name is trimmed, so " Route =x" is named Route; a line starting with = has an empty name
    // and is passed over like one without =.
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

// Index of the first line named name (letter case ignored), or -1.
qsizetype indexOfName(const QStringList& list, const QString& name)
{
    // The first match wins, so a later line with the same name is never read.
    for (qsizetype i = 0; i < list.size(); ++i)
        if (lineName(list[i]).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The value of name, empty when the name is missing.
QString valueOf(const QStringList& list, const QString& name)
{
    const qsizetype i = indexOfName(list, name);
    // Everything after the first =, trimmed: "Route = clYellow " gives "clYellow".
    return i < 0 ? QString() : list[i].mid(list[i].indexOf(QLatin1Char('=')) + 1).trimmed();
}

} // namespace

QString ColorsFilePath(const QString& appFolder)
{
    return QDir(appFolder).filePath(ColorsFileName);
}

std::optional<int> StringToColor(const QString& value)
{
    const QString text = value.trimmed();
    // Identifiers are tried before any number parsing.
    for (const NamedColour& c : namedColours)
        if (text.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.value;
    QString digits = text;
    int base = 10;
    if (digits.startsWith(QLatin1Char('$'))) {
        digits.remove(0, 1);
        base = 16;
    } else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits.remove(0, 2);
        base = 16;
    }
    // No sign or blanks inside, which the number parser would accept.
    if (digits.isEmpty() || !(digits[0].isDigit() || (base == 16 && digits[0].isLetter())))
        return std::nullopt;
    // Leading zeros do not count against the limit: "$00FF80FF" parses to 0xFF80FF and is
    // accepted, while "$01000000" is over it and gives nothing; "12x" fails to parse and gives
    // nothing too.
    bool ok = false;
    const qulonglong number = digits.toULongLong(&ok, base);
    // Only plain 24-bit colours: a set high byte means a system or palette colour.
    if (!ok || number > 0xFFFFFFu)
        return std::nullopt;
    return int(number);
}

const QStringList& TColorObj::DefaultList()
{
    // Built once and shared; its values mix identifiers and $ hexadecimal, all of which
    // StringToColor accepts.
    static const QStringList defaults {
        QStringLiteral("Galaxy=$000000"),
        QStringLiteral("Route=clYellow"),
        QStringLiteral("RouteName=clOlive"),
        QStringLiteral("System=$FF8000"),
        QStringLiteral("RegionJump=$4080FF"),
        QStringLiteral("ConstJump=$C08000"),
        QStringLiteral("SysJump=$804000"),
        QStringLiteral("Legend1=clFuchsia"),
        QStringLiteral("Legend2=$00FF80FF"),
        QStringLiteral("Block=$0000FF"),
        QStringLiteral("Avoid=$0080FF"),
        QStringLiteral("MouseOver=$FFFFFF"),
        QStringLiteral("Character=clYellow"),
        QStringLiteral("CharacterText=$FFFF80"),
    };
    return defaults;
}

TColorObj::TColorObj()
    : m_current(DefaultList())
{
}

void TColorObj::LoadFrom(const QString& fileName)
{
    m_fileName = fileName;
    m_reported.clear();
    const TFileRead read = ReadSmallFile(fileName);
    // A missing file is the one case that creates a file: the defaults are written at once, and a
    // failed write only warns.
    if (read.State == TFileRead::TState::Missing) {
        ResetToDefaults();
        QString error;
        if (!Save(&error) && OnWarning)
            OnWarning(error);
        return;
    }
    if (!read.Ok()) {
        // Keep drawing with the defaults; the file is left alone.
        ResetToDefaults();
        if (OnWarning)
            OnWarning(QStringLiteral("%1 ignored: %2").arg(fileName, read.Problem));
        return;
    }
    // Line ends are brought to \n and one trailing newline dropped, so the split gives no empty
    // last line; an empty file gives an empty list, and every lookup then uses the defaults.
    QString text = QString::fromUtf8(read.Bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    m_current = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TColorObj::ResetToDefaults()
{
    m_current = DefaultList();
}

int TColorObj::GetColor(const QString& name)
{
    // An empty value, including a missing name, goes straight to the default without a warning.
    const QString value = valueOf(m_current, name);
    if (!value.isEmpty()) {
        if (const auto colour = StringToColor(value))
            return *colour;
        // Reports are keyed by the whole line text and reset by each load, so one bad line is
        // reported once, while an edited line counts as new.
        const QString line = m_current[indexOfName(m_current, name)];
        if (!m_reported.contains(line)) {
            m_reported.insert(line);
            if (OnWarning)
                OnWarning(QStringLiteral("%1: \"%2\" is not a colour, the default is used")
                              .arg(m_fileName.isEmpty() ? ColorsFileName : m_fileName, line));
        }
    }
    const QString fallback = valueOf(DefaultList(), name);
    // A name with no default, or a default that fails to convert, gives white.
    return fallback.isEmpty() ? white : StringToColor(fallback).value_or(white);
}

QStringList TColorObj::ColorNames() const
{
    QStringList names;
    // Names keep their file order, and a repeated name appears as often as it occurs.
    for (const QString& line : m_current) {
        const QString name = lineName(line);
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

void TColorObj::SetColor(const QString& name, int colour)
{
    // Stored in decimal: SetColor("Route", 255) writes "Route=255", which StringToColor reads back
    // since decimal is its base without a prefix.
    const QString line = name.trimmed() + QLatin1Char('=') + QString::number(colour);
    const qsizetype i = indexOfName(m_current, name);
    if (i < 0)
        m_current << line;
    else
        m_current[i] = line;
}

void TColorObj::Tidy()
{
    QStringList tidy;
    QSet<QString> seen;
    for (const QString& line : std::as_const(m_current)) {
        const QString name = lineName(line);
        // Names are compared lower-cased, matching the case-insensitive lookups.
        if (name.isEmpty() || seen.contains(name.toLower()))
            continue; // lookups never reach such a line
        seen.insert(name.toLower());
        // valueOf reads the first line of this name, which is this very line since it is the first
        // one seen.
        if (StringToColor(valueOf(m_current, name))) {
            tidy << line;
            continue;
        }
        const QString fallback = valueOf(DefaultList(), name);
        // A name with no default becomes clWhite, the same white that GetColor falls back to.
        tidy << name + QLatin1Char('=') + (fallback.isEmpty() ? QStringLiteral("clWhite") : fallback);
    }
    m_current = tidy;
}

bool TColorObj::Save(QString* error) const
{
    if (m_fileName.isEmpty()) {
        if (error)
            *error = QStringLiteral("cannot write colours: no file name");
        return false;
    }
    QByteArray data;
    for (const QString& line : m_current)
        data += line.toUtf8() + "\r\n";
    return WriteFileChecked(m_fileName, data, error, MaxSettingsFileBytes);
}

void LoadColourScheme(TGalaxy& galaxy)
{
    auto colours = std::make_shared<TColorObj>();
    // WriteLog is checked on each warning, so a log observer set after loading still receives
    // later ones.
    colours->OnWarning = [&galaxy](const QString& message) {
        if (galaxy.Observer.WriteLog)
            galaxy.Observer.WriteLog(message);
    };
    // Without a folder nothing is read or written and the file name stays empty, so a later Save
    // fails with a message.
    if (galaxy.AppFolder.isEmpty())
        colours->ResetToDefaults();
    else
        colours->LoadFrom(ColorsFilePath(galaxy.AppFolder));
    // Read before the scheme moves into the galaxy.
    galaxy.DefaultRegionColour = colours->GetColor(QStringLiteral("System"));
    galaxy.Colours = std::move(colours);
}
