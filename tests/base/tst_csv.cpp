// Comma-separated tables: quoting, line ends, the byte order mark, empty values, errors with lines.
#include "base/uCsv.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Every record as its fields; a field without a value is shown as <null>.
QList<QStringList> Records(const QByteArray& data, QList<qsizetype>* lines = nullptr)
{
    QList<QStringList> records;
    // The name given to the reader starts every error message, as the refusal rows show.
    TCsvReader reader(data, QStringLiteral("t.csv"));
    while (reader.Next()) {
        QStringList fields;
        for (int i = 0; i < reader.Count(); ++i)
            fields << (reader.IsNull(i) ? QStringLiteral("<null>") : reader.Text(i));
        records << fields;
        // Line is read right after Next, so it is the line where this record began.
        if (lines)
            *lines << reader.Line();
    }
    return records;
}

// Returns the text of the first ECsvError thrown while reading, or a marker when the whole input
// parses.
QString ErrorOf(const QByteArray& data)
{
    try {
        Records(data);
    } catch (const ECsvError& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<no error>");
}

} // namespace

class TestCsv : public QObject {
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void recordLines();
    void refuses_data();
    void refuses();
    void writerRoundTrip();
};

void TestCsv::reads_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QList<QStringList>>("records");
    QTest::newRow("LF") << QByteArray("a,b\n1,2\n") << QList<QStringList> { { "a", "b" }, { "1", "2" } };
    QTest::newRow("CRLF, no last line end")
        << QByteArray("a,b\r\n1,2") << QList<QStringList> { { "a", "b" }, { "1", "2" } };
    // The three leading bytes are the UTF-8 byte order mark; they must not end up in the first
    // header name.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFid,name\n1,x\n")
                                     << QList<QStringList> { { "id", "name" }, { "1", "x" } };
    // A doubled quote inside quotes stands for one quote, and a CRLF inside quotes belongs to the
    // field.
    QTest::newRow("quoted comma, quote and line break")
        << QByteArray("\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\"\n")
        << QList<QStringList> { { "a,b", "say \"hi\"", "two\r\nlines" } };
    // This gives four fields: an unquoted empty field has no value, while a quoted empty one is an
    // empty text.
    QTest::newRow("empty is no value, quoted empty is text")
        << QByteArray("1,,\"\",x\n") << QList<QStringList> { { "1", "<null>", "", "x" } };
    QTest::newRow("trailing comma") << QByteArray("1,2,\n3,4,") << QList<QStringList> { { "1", "2", "<null>" }, { "3", "4", "<null>" } };
    // Empty lines, whether LF or CRLF, yield no record at all.
    QTest::newRow("blank lines skipped") << QByteArray("a\n\n\r\nb\n\n")
                                         << QList<QStringList> { { "a" }, { "b" } };
    QTest::newRow("UTF-8 names") << QByteArray("名字,\"Ünïcødé, 星系\"\n")
                                 << QList<QStringList> { { "名字", "Ünïcødé, 星系" } };
}

void TestCsv::reads()
{
    QFETCH(QByteArray, data);
    QFETCH(QList<QStringList>, records);
    QCOMPARE(Records(data), records);
}

void TestCsv::recordLines()
{
    // A record's line is where it starts, also after a field that spans lines.
    QList<qsizetype> lines;
    Records("h\n\"one\ntwo\nthree\"\nnext\n\nlast\n", &lines);
    QCOMPARE(lines, (QList<qsizetype> { 1, 2, 5, 7 }));
}

void TestCsv::refuses_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");
    // The error names the line where the open field began, not the end of the input.
    QTest::newRow("quote not closed") << QByteArray("a\n\"open\nstill open\n")
                                      << "t.csv:2: field 1: the quote is not closed";
    QTest::newRow("text after the closing quote") << QByteArray("a,b\n1,\"x\"y\n")
                                                  << "t.csv:2: field 2: text after the closing quote";
    QTest::newRow("quote inside a plain field") << QByteArray("a\nab\"c\n")
                                                << "t.csv:2: field 1: a quote inside a field that does not start with one";
    // The reported line is the one holding the invalid byte, here the third.
    QTest::newRow("not UTF-8") << QByteArray("a\nb\nna\xefve\n") << "t.csv:3: the file is not UTF-8 text";
    // An overlong two-byte sequence is also refused as not UTF-8.
    QTest::newRow("overlong form") << QByteArray("a\n\xC0\xAF\n") << "t.csv:2: the file is not UTF-8 text";
}

void TestCsv::refuses()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    QCOMPARE(ErrorOf(data), message);
}

void TestCsv::writerRoundTrip()
{
    const QStringList texts { "plain", "a,b", "say \"hi\"", "two\r\nlines", "", "名字" };
    // These are hard cases for number text: a fraction with no exact binary form, a huge negative,
    // a repeating fraction, the smallest subnormal, the largest double and negative zero.
    const QList<double> reals { 0.1, -1e17, 1.0 / 3.0, 5e-324, std::numeric_limits<double>::max(), -0.0 };
    QByteArray out;
    // The writer appends to out as fields arrive, and each EndRecord closes a record with CRLF.
    TCsvWriter writer(out);
    for (const QString& t : texts)
        writer.Text(t);
    writer.Null();
    // The smallest 64-bit integer must come back as its full decimal text.
    writer.Int(std::numeric_limits<qint64>::min());
    writer.EndRecord();
    for (double d : reals)
        writer.Real(d);
    writer.EndRecord();
    QVERIFY(out.endsWith("\r\n"));

    TCsvReader reader(out, QStringLiteral("w.csv"));
    QVERIFY(reader.Next());
    QCOMPARE(reader.Count(), int(texts.size()) + 2);
    for (int i = 0; i < int(texts.size()); ++i)
        QCOMPARE(reader.Text(i), texts[i]);
    QVERIFY(reader.Quoted(4)); // the empty text stays apart from no value
    // The Null field follows right after the texts, and then the integer as decimal text.
    QVERIFY(reader.IsNull(int(texts.size())));
    QCOMPARE(reader.Text(int(texts.size()) + 1), QString::number(std::numeric_limits<qint64>::min()));
    QVERIFY(reader.Next());
    for (int i = 0; i < int(reals.size()); ++i) {
        // The shortest form reads back as the same bits.
        const double back = std::strtod(std::string(reader.Field(i)).c_str(), nullptr);
        // As numbers, -0.0 equals 0.0, so the sign is compared on its own first.
        QCOMPARE(std::signbit(back), std::signbit(reals[i]));
        QCOMPARE(back, reals[i]);
    }
    // Exactly two records were written, so a third Next reports the end.
    QVERIFY(!reader.Next());
}

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
