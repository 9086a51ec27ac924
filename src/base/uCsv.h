#pragma once
// Comma-separated text tables (RFC 4180): fields in double quotes may hold commas, doubled quotes and
// line breaks; lines end in CRLF or LF; the text is UTF-8, with or without a byte order mark.
// An empty field without quotes is no value (NULL); a quoted empty field ("") is an empty text, so
// that both survive a round trip through a file.

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <string_view>
#include <vector>

// A file that cannot be read as such a table; the text names the file and the line.
class ECsvError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Walks the records of one file held in memory. The first record is usually the header.
class TCsvReader {
public:
    // name is how messages call the file ("solarSystems.csv"). Throws ECsvError when data is not
    // UTF-8 text.
    TCsvReader(QByteArray data, QString name);
    // The whole file at path; throws ECsvError naming it when it cannot be read.
    static QByteArray ReadFile(const QString& path, const QString& name);

    // Steps to the next record, skipping empty lines; false at the end. Throws ECsvError on a quote
    // that is not closed, text after a closing quote, or a quote inside a field without quotes.
    bool Next();
    qsizetype Line() const { return m_line; } // where the current record starts, from 1
    int Count() const { return int(m_fields.size()); }
    // The field's text with quoting undone; valid until the next call of Next.
    std::string_view Field(int i) const;
    bool Quoted(int i) const { return m_fields[std::size_t(i)].Quoted; }
    bool IsNull(int i) const { return !Quoted(i) && m_fields[std::size_t(i)].Size == 0; }
    QString Text(int i) const;
    const QString& Name() const { return m_name; }

    // Throws ECsvError "name:line: message" for the current record.
    [[noreturn]] void Fail(const QString& message) const;

private:
    struct TField {
        qsizetype Offset; // in m_data, or in m_scratch when Unescaped
        qsizetype Size;
        bool Quoted;
        bool Unescaped;
    };
    [[noreturn]] void FailAt(qsizetype line, const QString& message) const;
    void ReadQuoted();
    void ReadPlain();

    QByteArray m_data;
    QString m_name;
    qsizetype m_pos = 0;
    qsizetype m_physicalLine = 1;
    qsizetype m_line = 0;
    std::vector<TField> m_fields;
    std::string m_scratch; // fields whose doubled quotes were undone
};

// Appends records to a byte buffer, quoting only the fields that need it; lines end in CRLF.
class TCsvWriter {
public:
    explicit TCsvWriter(QByteArray& out)
        : m_out(out)
    {
    }
    void Null() { Separate(); }
    void Text(std::string_view utf8);
    void Text(const QString& text) { Text(std::string_view(text.toUtf8())); }
    void Int(qint64 value);
    // The shortest text that reads back as the same double.
    void Real(double value);
    void EndRecord();

private:
    void Separate();
    QByteArray& m_out;
    bool m_first = true;
};
