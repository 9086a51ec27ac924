#pragma once
// General routines shared by every subsystem: text replacement, version comparison,
// lenient number parsing, file copy, opening web addresses, the machine identifier.
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>

// Replaces every occurrence of search (ASCII letters compared without case), scanning
// again from the start after each replacement. Throws std::invalid_argument when the
// replacement contains the search text, since the scan would never end.
QString ReplaceAllText(const QString& text, const QString& search, const QString& replacement);

// True when version a is newer than version b. Versions are up to four dot-separated
// non-negative decimal parts; missing parts are 0. Throws std::runtime_error
// "invalid version format: <version>" for anything else. parts has no effect.
bool IsNewerVersion(const QString& a, const QString& b, int parts = 4);

// Number in the given locale; the first thousands separator is taken as the decimal
// separator. Any failure gives ParseLocaleNumberFailed.
inline constexpr double ParseLocaleNumberFailed = -2147483647.0;
double ParseLocaleNumber(const QString& text, const QLocale& locale = QLocale());

// Copies all bytes of source to destination (created or overwritten as a whole).
// Throws std::runtime_error naming the file on any failure; the destination is left
// as it was when the copy fails.
void CopyFileContents(const QString& source, const QString& destination);

// bytes as text: valid UTF-8 as such, every other byte as the Latin-1 character of its value, so
// that texts differing only in bytes of another encoding stay different (and Latin-1 reads right).
QString DecodeLenient(QByteArrayView bytes);

// The text rule for database values: every double quote becomes an apostrophe.
QString SqlSafeText(const QString& text);

// value with the given number of decimals, rounding the value's shortest decimal form half away
// from zero (0.95 gives "1.0", -0.35 gives "-0.4"); never "-0.0". Every security shown uses it.
QString FormatDecimal(double value, int decimals);
// A security as every list and the map show it ("0.5").
inline QString SecurityText(double security)
{
    return FormatDecimal(security, 1);
}

// The order of two sort keys of a report list: numbers by value, anything else as text without
// letter case, an empty text after every other; -1, 0 or 1.
int CompareSortKeys(const QVariant& a, const QVariant& b);
// The value callers bind to a statement parameter: user text after the text rule.
inline QString SqlSafeValue(const QString& text)
{
    return SqlSafeText(text);
}

// Opens a URL in the user's browser; returns whether it was handed over.
using UrlOpener = std::function<bool(const QUrl&)>;

struct ShellOpenResult {
    bool ok = false;
    QString error; // why the address was refused or not opened; empty when ok
    explicit operator bool() const { return ok; }
};

// Opens a web address through opener. Only absolute http and https addresses with a
// host are accepted: addresses may come from a server, so local programs, files and
// other schemes are refused without calling opener. parameters must be empty (a web
// address carries its own query).
ShellOpenResult ShellOpen(const QString& address, const QString& parameters, const UrlOpener& opener);
// Why ShellOpen would refuse the address ("refused to open ...: only http and https addresses are
// opened"); empty when it would hand it to the browser.
QString WebAddressProblem(const QString& address);

// text with every control character (C0, DEL, C1) written as \xNN, so text from outside cannot
// move a terminal's cursor or change its colours.
QString EscapeControls(const QString& text);

// Machine identifier files tried in order by SystemDriveSerial.
QStringList DefaultMachineIdFiles();

inline const QString SerialUnavailable = QStringLiteral("E1E01001"); // no identifier found
inline const QString SerialReadError = QStringLiteral("E1E01002"); // identifier file unreadable

// A stable, anonymous machine identifier as 8 upper-case hexadecimal digits, derived
// from the first non-empty machine-id file by a keyed hash (the raw id never leaves).
QString SystemDriveSerial(const QStringList& idFiles = DefaultMachineIdFiles());
