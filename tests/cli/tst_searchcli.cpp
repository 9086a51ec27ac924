// qormap-cli agents and stations in process on the tiny universe: the window's rows, the jumps of
// --near, JSON, unknown names with the closest ones, and the argument rules.
#include "cli/clicommands.h"
#include "routing/uRoute.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Holds one in-process run of the CLI: the exit code plus everything written to standard output
// and standard error. The code starts at -1, so a run that never set it cannot pass as success.
struct Result {
    int code = -1;
    QString out, err;
};

// Prepends "--home <home>" to the given arguments and also passes home directly, so every run
// reads the temporary universe instead of the user's own.
Result Cli(const QString& home, const QStringList& args)
{
    Result r;
    QTextStream out(&r.out), err(&r.err);
    r.code = cli::RunCli(QStringList { QStringLiteral("--home"), home } + args, home, out, err);
    // Both streams are flushed before returning, so buffered text has reached r.out and r.err
    // before any test reads them.
    out.flush();
    err.flush();
    return r;
}

} // namespace

class TestSearchCli : public QObject {
    Q_OBJECT

private slots:
    void agentsWithJumps()
    {
        testsupport::TempHome home;
        // Asks for agents above level 0, with jumps counted from Aldera, as JSON.
        const Result r = Cli(home.path(),
            { QStringLiteral("agents"), QStringLiteral("--level"), QStringLiteral(">0"),
                QStringLiteral("--near"), QStringLiteral("Aldera"), QStringLiteral("--json") });
        QCOMPARE(r.code, 0);
        const QJsonArray rows = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(rows.size(), 8);
        // The first row is an agent in Aldera itself, so jumps is 0. The toInt(-1) default makes a
        // null or missing jumps fail instead of reading as 0.
        const QJsonObject mara = rows[0].toObject();
        QCOMPARE(mara.value(QStringLiteral("agent")).toString(), QStringLiteral("Mara Solen"));
        QCOMPARE(mara.value(QStringLiteral("jumps")).toInt(-1), 0);
        QCOMPARE(mara.value(QStringLiteral("standing")).toDouble(), 7.0);
        QCOMPARE(mara.value(QStringLiteral("security")).toDouble(), 1.0);
        // Each JSON row has ten keys, the same count as the tab-separated fields checked in the
        // plain text run.
        QCOMPARE(mara.keys().size(), 10);
        // Rows in Vesk must carry null jumps, so a distance that is not measured appears as null
        // rather than a number.
        for (const QJsonValue& row : rows)
            if (row.toObject().value(QStringLiteral("system")).toString() == QStringLiteral("Vesk"))
                QVERIFY(row.toObject().value(QStringLiteral("jumps")).isNull());

        // The same jumps as the window's rows, under prefer high, in plain text.
        const Result text = Cli(home.path(),
            { QStringLiteral("agents"), QStringLiteral("--name"), QStringLiteral("Nyla"),
                QStringLiteral("--near"), QStringLiteral("Aldera"), QStringLiteral("--prefer"),
                QStringLiteral("high") });
        QCOMPARE(text.code, 0);
        // Plain output here is a single tab-separated line. trimmed drops the trailing newline
        // before splitting, and field 6 holds the jumps.
        const QStringList fields = text.out.trimmed().split(QLatin1Char('\t'));
        QCOMPARE(fields.size(), 10);
        QCOMPARE(fields[0], QStringLiteral("Nyla"));
        QVERIFY(fields[6].toInt() > 0);

        // Without --near jumps is null.
        const Result plain = Cli(home.path(),
            { QStringLiteral("agents"), QStringLiteral("--quality=<0"), QStringLiteral("--json") });
        QCOMPARE(plain.code, 0);
        const QJsonArray negative = QJsonDocument::fromJson(plain.out.toUtf8()).array();
        QCOMPARE(negative.size(), 3);
        QVERIFY(negative[0].toObject().value(QStringLiteral("jumps")).isNull());
    }

    void stations()
    {
        testsupport::TempHome home;
        // The service name is given in UTF-8 and must match as written. The errors test shows that
        // "market" is refused.
        const Result r = Cli(home.path(),
            { QStringLiteral("stations"), QStringLiteral("--service"), QString::fromUtf8("市场"),
                QStringLiteral("--near"), QStringLiteral("Galloway"), QStringLiteral("--json") });
        QCOMPARE(r.code, 0);
        const QJsonArray rows = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[1].toObject().value(QStringLiteral("system")).toString(), QStringLiteral("Galloway"));
        QCOMPARE(rows[1].toObject().value(QStringLiteral("jumps")).toInt(-1), 0);
        // QJsonObject::keys returns keys in sorted order, so the expected list is alphabetical.
        QCOMPARE(rows[0].toObject().keys(),
            (QStringList { "corporation", "jumps", "region", "security", "station", "system" }));
        // A name made of a quote and SQL-like text must still exit 0 and print nothing, rather
        // than fail or list every station.
        const Result hostile = Cli(home.path(),
            { QStringLiteral("stations"), QStringLiteral("--name"), QStringLiteral("\" or 1=1 --") });
        QCOMPARE(hostile.code, 0);
        QVERIFY(hostile.out.isEmpty());
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // Each row gives the arguments and a substring expected on standard error. Unknown names
        // also report the closest known name.
        QTest::newRow("no criteria") << QStringList { "agents" } << "error: no search criteria selected";
        QTest::newRow("unknown faction") << QStringList { "agents", "--faction", "Solarii" }
                                         << "error: unknown faction \"Solarii\"; closest: Solari Dominion";
        QTest::newRow("unknown near") << QStringList { "agents", "--level", "=1", "--near", "Aldra" }
                                      << "error: unknown system \"Aldra\"; closest: Aldera";
        QTest::newRow("bad operator")
            << QStringList { "agents", "--level", "3" } << "--level takes an operator";
        QTest::newRow("fractional level")
            << QStringList { "agents", "--level", ">2.5" } << "--level takes a whole number";
        QTest::newRow("unknown service")
            << QStringList { "stations", "--service", "market" } << "error: unknown service \"market\"";
        // --level belongs to agents only, so stations rejects it as an unknown option.
        QTest::newRow("unknown option")
            << QStringList { "stations", "--level", "=1" } << "unknown option --level";
    }
    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        testsupport::TempHome home;
        const Result r = Cli(home.path(), args);
        QCOMPARE(r.code, 1);
        // QVERIFY2 prints the actual standard error when the expected message is missing.
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    void comparisons_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("op");
        // op is the expected int value of comparison.Op, and -1 means parsing must fail.
        QTest::newRow("equal") << "=3" << 1;
        QTest::newRow("greater") << ">2" << 2;
        // The parser itself accepts decimals like 0.5; the whole-number rule for --level is
        // enforced by the agents command, as the errors test shows.
        QTest::newRow("less, decimal") << "<0.5" << 3;
        QTest::newRow("no operator") << "3" << -1;
        QTest::newRow("no number") << ">" << -1;
        QTest::newRow("text") << "=abc" << -1;
    }
    void comparisons()
    {
        QFETCH(QString, text);
        QFETCH(int, op);
        cli::TComparison comparison;
        // ParseComparison must return true exactly for the rows with a non-negative op.
        QCOMPARE(cli::ParseComparison(text, comparison), op >= 0);
        if (op >= 0)
            QCOMPARE(int(comparison.Op), op);
    }
};

QTEST_GUILESS_MAIN(TestSearchCli)
#include "tst_searchcli.moc"
