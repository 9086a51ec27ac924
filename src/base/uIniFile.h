#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// An INI file held as its lines: section lines "[name]" and key=value lines. Section and
// key names compare without letter case. Writing a key replaces its value in place, adds a
// missing key after the last entry of its section, and a missing section (after a blank
// line) at the end. Every other line keeps its bytes exactly, whatever their encoding and line
// end, and so does a key written with the value it has; written lines end with CR LF.
class TIniFile {
public:
    TIniFile() = default;
    // Reads fileName; a missing or unreadable file gives an empty INI, and so does one that is not
    // a regular file within MaxSettingsFileBytes (LoadProblem says why).
    explicit TIniFile(const QString& fileName);
    static TIniFile FromText(const QByteArray& text);

    // The value with surrounding blanks (and one pair of matching quotes) removed;
    // nothing when the section or key is missing.
    std::optional<QString> Value(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Decimal, or hexadecimal after "0x"; a missing key or an unreadable value gives defaultValue.
    qint32 ReadInteger(const QString& section, const QString& key, qint32 defaultValue) const;
    // ReadInteger, non-zero meaning true.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, qint32 value);
    void WriteBool(const QString& section, const QString& key, bool value); // "1" or "0"

    QByteArray ToText() const;
    // Replaces fileName as a whole (never half-written, never over a special or huge file);
    // false and error on failure, the file then stays as it was.
    bool SaveTo(const QString& fileName, QString* error = nullptr) const;
    // Why the file given to the constructor was ignored: "<file> ignored: <reason>"; empty when
    // it was read or missing.
    QString LoadProblem() const { return m_loadProblem; }

    static std::optional<qint32> ParseInteger(const QString& text);

private:
    struct Line {
        QByteArray raw; // the bytes read, with their line end; empty for a line written here
        QString text; // the line as read or written
        QString section; // section header name, when this is a header
        QString key;     // key of a key=value line (trimmed)
        QString value;   // value of a key=value line (trimmed)
        bool isSection = false;
        bool isEntry = false;
    };
    int FindSection(const QString& section) const; // index of its header line, or -1
    int FindEntry(const QString& section, const QString& key) const;
    static Line ParseLine(const QString& text);

    QList<Line> m_lines;
    QByteArray m_bom; // a byte order mark the file began with
    QString m_loadProblem;
};
