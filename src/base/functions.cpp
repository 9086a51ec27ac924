/*
 * Text, number, file and address helpers with no shared state. ASCII-only case folding backs
 * ReplaceAllText, which SqlSafeText uses to turn double quotes into apostrophes. versionParts
 * turns version text into four numbers for IsNewerVersion, and FormatDecimal rounds on the
 * shortest decimal digits of a double. WebAddressProblem holds the checks ShellOpen runs before it
 * hands a URL to the opener, and EscapeControls makes refused addresses printable. File failures
 * are thrown as std::runtime_error carrying the file name and Qt's error text.
 */
#include "base/functions.h"
#include "base/uFileIO.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QSaveFile>

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Only a to z change case, so positions agree between the original and the folded text.
QChar asciiUpper(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - (u'a' - u'A'))) : c;
}

qsizetype indexOfAsciiNoCase(const QString& text, const QString& search, qsizetype from)
{
    // last is the final start at which search still fits; when search is longer than text it is
    // negative, the loop does not run and -1 comes back.
    const qsizetype last = text.size() - search.size();
    for (qsizetype i = from; i <= last; ++i) {
        qsizetype k = 0;
        // k counts the matching characters, so k reaching search.size() means a match at i, and
        // the first match at or after from is returned.
        while (k < search.size() && asciiUpper(text[i + k]) == asciiUpper(search[k]))
            ++k;
        if (k == search.size())
            return i;
    }
    return -1;
}

std::array<quint64, 4> versionParts(const QString& version)
{
    // Starts as zeros, so missing parts and an empty version both count as 0; "1.2" gives {1, 2,
    // 0, 0}.
    std::array<quint64, 4> result {};
    if (version.isEmpty())
        return result;
    const QStringList parts = version.split(QLatin1Char('.'));
    const auto invalid
        = [&] { return std::runtime_error(("invalid version format: " + version).toStdString()); };
    // More than four parts, such as "1.2.3.4.5", throws rather than being cut off.
    if (parts.size() > int(result.size()))
        throw invalid();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        // Digits only: no sign, blanks or hex, which the number parser would let through.
        if (part.isEmpty() || part.size() > 18)
            throw invalid();
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                throw invalid();
        // At most 18 digits stay below the largest quint64, so toULongLong cannot overflow here.
        result[size_t(i)] = part.toULongLong();
    }
    return result;
}

std::runtime_error fileError(const QString& what, const QFileDevice& file)
{
    return std::runtime_error(
        QStringLiteral("%1 %2: %3").arg(what, file.fileName(), file.errorString()).toStdString());
}

} // namespace

QString ReplaceAllText(const QString& text, const QString& search, const QString& replacement)
{
    // Checked first because each replacement would otherwise create a new match and the loop below
    // would never end.
    if (indexOfAsciiNoCase(replacement, search, 0) >= 0)
        throw std::invalid_argument("ReplaceAllText: the replacement contains the search text");
    QString result = text;
    qsizetype from = 0;
    qsizetype pos;
    // Each pass searches the text as changed so far, starting at the resume point.
    while ((pos = indexOfAsciiNoCase(result, search, from)) >= 0) {
        result.replace(pos, search.size(), replacement);
        // The text before pos held no match, so a new one must reach into the replacement.
        from = std::max<qsizetype>(0, pos - search.size() + 1);
    }
    return result;
}

bool IsNewerVersion(const QString& a, const QString& b, int parts)
{
    // std::array compares element by element, so {1, 10, 0, 0} is newer than {1, 9, 9, 9}.
    Q_UNUSED(parts);
    // Part by part: a weighted sum lets a part above 254 overtake the next higher part.
    return versionParts(b) < versionParts(a);
}

double ParseLocaleNumber(const QString& text, const QLocale& locale)
{
    QString value = text;
    const QString group = locale.groupSeparator();
    // Only the first group separator is swapped: with ',' as group and '.' as decimal, "1,5"
    // becomes "1.5" and reads 1.5, while in "1,234,567" the second ',' remains and
    // RejectGroupSeparator makes the parse fail.
    const qsizetype at = group.isEmpty() ? -1 : value.indexOf(group);
    if (at >= 0)
        value.replace(at, group.size(), locale.decimalPoint());
    QLocale strict = locale;
    strict.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double result = strict.toDouble(value.trimmed(), &ok);
    // Infinity and NaN are refused like unparsable text, so every failure returns the same
    // sentinel.
    return (ok && std::isfinite(result)) ? result : ParseLocaleNumberFailed;
}

void CopyFileContents(const QString& source, const QString& destination)
{
    QFile in(source);
    // The source is opened before the self-copy check, so a missing source is reported as "cannot
    // open".
    if (!in.open(QIODevice::ReadOnly))
        throw fileError(QStringLiteral("cannot open"), in);
    const QFileInfo from(source), to(destination);
    // Only tested when the destination exists, since a file that does not exist has no canonical
    // path; this catches one file reached through two paths or a link.
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        throw std::runtime_error(("cannot copy a file onto itself: " + source).toStdString());
    // Written beside the destination and renamed at the end, so a failed copy leaves it intact.
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        throw fileError(QStringLiteral("cannot create"), out);
    // Copied in 64 KiB chunks, so a large file is never held in memory whole.
    constexpr qint64 chunk = 1 << 16;
    while (!in.atEnd()) {
        const QByteArray data = in.read(chunk);
        // An empty read is an error only when the device reports one; otherwise the loop tests
        // atEnd again.
        if (data.isEmpty() && in.error() != QFileDevice::NoError)
            throw fileError(QStringLiteral("cannot read"), in);
        if (out.write(data) != data.size())
            throw fileError(QStringLiteral("cannot write"), out);
    }
    QString error;
    // The destination is replaced only when the commit succeeds; its message is thrown as it is.
    if (!CommitChecked(out, &error))
        throw std::runtime_error(error.toStdString());
}

QString DecodeLenient(QByteArrayView bytes)
{
    // Fully valid input is decoded in one call.
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString text;
    text.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const uchar lead = uchar(bytes[i]);
        // The lead byte gives the sequence length: 1 for ASCII, 2, 3 or 4 for the UTF-8 lead
        // patterns, and 0 for a continuation byte or a byte of 0xF8 and above, which is therefore
        // always taken as Latin-1.
        const qsizetype length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
            : (lead & 0xF8) == 0xF0                                                              ? 4
                                                                                                  : 0;
        // A sequence counts when it is whole and valid on its own; otherwise its first byte is Latin-1.
        if (length > 0 && i + length <= bytes.size() && bytes.sliced(i, length).isValidUtf8()) {
            text += QString::fromUtf8(bytes.sliced(i, length));
            i += length;
        } else {
            // QChar(lead) is the Latin-1 character of that byte, so a lone 0xE9 becomes é.
            text += QChar(lead);
            ++i;
        }
    }
    return text;
}

QString SqlSafeText(const QString& text)
{
    return ReplaceAllText(text, QStringLiteral("\""), QStringLiteral("'"));
}

QString WebAddressProblem(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("no address to open");
    const auto refuse = [&](const QString& why) {
        return QStringLiteral("refused to open \"%1\": %2").arg(EscapeControls(trimmed), why);
    };
    // Parsed in tolerant mode, then refused unless the scheme is http or https and a host is
    // present, so file: and relative addresses never reach the browser.
    const QUrl url(trimmed, QUrl::TolerantMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return refuse(QStringLiteral("only http and https addresses are opened"));
    if (url.host().isEmpty())
        return refuse(QStringLiteral("the address names no host"));
    return {};
}

QString EscapeControls(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // C0 below 0x20, DEL and C1 up to 0x9F become two hex digits, so a tab gives \x09; every
        // other character, non-ASCII letters included, passes unchanged.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            escaped += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}

ShellOpenResult ShellOpen(const QString& address, const QString& parameters, const UrlOpener& opener)
{
    const QString trimmed = address.trimmed();
    // A blank address is refused before parameters are looked at.
    if (trimmed.isEmpty())
        return { false, QStringLiteral("no address to open") };
    if (!parameters.isEmpty())
        return { false,
            QStringLiteral("refused to open \"%1\": parameters cannot be passed to a web address")
                .arg(EscapeControls(trimmed)) };
    if (const QString problem = WebAddressProblem(trimmed); !problem.isEmpty())
        return { false, problem };
    // Parsed again in the same mode, so the URL handed over is the one that passed the checks.
    const QUrl url(trimmed, QUrl::TolerantMode);
    // A missing opener gives an error result instead of a call on an empty function.
    if (!opener)
        return { false, QStringLiteral("no browser to open \"%1\"").arg(trimmed) };
    if (!opener(url))
        return { false, QStringLiteral("could not open \"%1\"").arg(trimmed) };
    return { true, {} };
}

QStringList DefaultMachineIdFiles()
{
    return { QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id") };
}

QString SystemDriveSerial(const QStringList& idFiles)
{
    bool readError = false;
    // Files are tried in order: a missing or empty one moves on, and an unreadable one is
    // remembered but does not stop the search.
    for (const QString& path : idFiles) {
        QFile file(path);
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly)) {
            readError = true;
            continue;
        }
        const QByteArray id = file.readLine(256).trimmed();
        if (file.error() != QFileDevice::NoError) {
            readError = true;
            continue;
        }
        if (id.isEmpty())
            continue;
        // Keyed so the value cannot be traced back to the machine id it comes from.
        const QByteArray mac
            = QMessageAuthenticationCode::hash("qormap machine serial", id, QCryptographicHash::Sha256);
        // The first 4 bytes of the HMAC-SHA256 give 8 upper-case hex digits; the first readable
        // non-empty id wins.
        return QString::fromLatin1(mac.left(4).toHex()).toUpper();
    }
    // A read error is reported only when no file gave an id.
    return readError ? SerialReadError : SerialUnavailable;
}

QString FormatDecimal(double value, int decimals)
{
    // Infinity and NaN skip the digit work and come back as QString::number writes them.
    if (!std::isfinite(value))
        return QString::number(value);
    decimals = std::max(decimals, 0);
    // The shortest digits that read back as the value, rounded half up at the wanted decimals;
    // worked on bytes, as route listings format one number per line.
    std::array<char, 64> buffer {};
    const char* const end
        = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific)
              .ptr;
    std::string_view text(buffer.data(), std::size_t(end - buffer.data())); // "-d.ddde+XX"
    const bool negative = text.starts_with('-');
    if (negative)
        text.remove_prefix(1);
    // For 0.95, to_chars gives "9.5e-01", so the mantissa becomes "95" and the exponent -1.
    const std::size_t e = text.find('e');
    int exponent = 0;
    // A leading '+' is stepped over because from_chars does not accept one; a '-' is read as the
    // sign.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    std::string mantissa(text.substr(0, e));
    std::erase(mantissa, '.');
    // The digits before the point: the first digit's place, then zeros or a split.
    const long long point = 1LL + exponent;
    std::string whole, fraction;
    // point <= 0 means the value is below 1, so -point zeros go in front of the mantissa: 0.0123
    // is "1.23e-02", point -1 and fraction "0123"; 0.95 has point 0 and fraction "95".
    if (point <= 0) {
        whole = "0";
        fraction = std::string(std::size_t(-point), '0') + mantissa;
    } else if (std::size_t(point) >= mantissa.size()) {
        whole = mantissa + std::string(std::size_t(point) - mantissa.size(), '0');
    } else {
        whole = mantissa.substr(0, std::size_t(point));
        fraction = mantissa.substr(std::size_t(point));
    }
    const std::size_t wanted = std::size_t(decimals);
    // Only the first dropped digit decides, which rounds half up on the shortest digits: for 0.95
    // that digit is '5', so "09" is rounded up to "10".
    const bool up = fraction.size() > wanted && fraction[wanted] >= '5';
    std::string digits(whole);
    digits.append(fraction, 0, std::min(fraction.size(), wanted));
    digits.append(wanted - std::min(fraction.size(), wanted), '0');
    // The carry runs from the right, turning 9s into 0s until a digit can grow; when every digit
    // was 9 a 1 goes in front, so 9.96 with 1 decimal turns "99" into "100" and gives "10.0".
    if (up) {
        std::size_t i = digits.size();
        for (; i > 0; --i) {
            if (digits[i - 1] == '9') {
                digits[i - 1] = '0';
            } else {
                ++digits[i - 1];
                break;
            }
        }
        if (i == 0)
            digits.insert(digits.begin(), '1');
    }
    // The last wanted digits are the decimals; everything before them, grown by any carry, is the
    // whole part.
    const std::size_t wholeSize = digits.size() - wanted;
    // An all-zero result drops the sign: -0.04 with 1 decimal gives digits "00" and so "0.0".
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    std::string result = negative && !zero ? "-" : "";
    result.append(digits, 0, wholeSize);
    if (wanted > 0)
        result.append(1, '.').append(digits, wholeSize);
    return QString::fromLatin1(result.data(), qsizetype(result.size()));
}

int CompareSortKeys(const QVariant& a, const QVariant& b)
{
    // Only integer and floating types count as numbers; a string of digits is compared as text.
    const auto isNumber = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
        }
    };
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const QString x = a.toString(), y = b.toString();
    // An empty text sorts after every non-empty one whichever side it is on; two empties reach
    // compare and come out equal.
    if (x.isEmpty() != y.isEmpty())
        return x.isEmpty() ? 1 : -1;
    const int c = x.compare(y, Qt::CaseInsensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}
