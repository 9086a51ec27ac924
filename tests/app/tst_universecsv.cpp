// A universe as CSV files: the generator's files import to the generator's map.db, row for row;
// export writes the same files again; hand-made files with every quirk import and route; bad files
// are refused with file, line and column and leave the home folder as it was.
#include "analysis/uProcessRegionCentral.h"
#include "app/startup.h"
#include "app/uUniverseCsv.h"
#include "cli/clicommands.h"
#include "model/uSchema.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// Every file under folder (recursively) with its bytes.
QMap<QString, QByteArray> Tree(const QString& folder)
{
    // Keys are paths relative to folder, so trees under different roots compare equal when their
    // contents match.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), testsupport::readFile(path));
    }
    return files;
}

// Every row of every map table in row order, each value with its storage class.
QStringList Rows(const QString& mapPath)
{
    QStringList rows;
    // A fresh connection name per call keeps calls from sharing or replacing each other's Qt
    // connection.
    const QString name = QUuid::createUuid().toString();
    {
        // The inner scope destroys this handle before removeDatabase, which Qt needs before it
        // drops a connection that is no longer in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(mapPath);
        if (!db.open())
            return { QStringLiteral("<cannot open>") };
        for (const schema::TableSpec& table : schema::mapTables()) {
            QStringList typed;
            for (const QString& c : table.columns)
                typed << QStringLiteral("typeof(%1) || ':' || coalesce(%1, '')").arg(c);
            QSqlQuery q(db);
            // Ordering by rowid makes the comparison check insertion order as well as content.
            if (!q.exec(QStringLiteral("select %1 from \"%2\" order by rowid")
                        .arg(typed.join(QStringLiteral(" || '|' || ")), table.name)))
                return { QStringLiteral("<cannot read %1>").arg(table.name) };
            // Each row is prefixed with its table name, so callers can filter by a "table "
            // prefix.
            while (q.next())
                rows << table.name + QLatin1Char(' ') + q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// The region central document without the closing comment that names the program that wrote it.
QByteArray TablesWithoutWriter(const QString& path)
{
    const QByteArray data = testsupport::readFile(path);
    // The text is cut at the last "<!--", so two documents written by different programs still
    // compare equal.
    return data.left(data.lastIndexOf("<!--"));
}

struct Result {
    int code = -1;
    QString out, err;
};

// Runs the command line in process and captures what it prints. The streams are flushed so both
// strings hold every line before the result is returned.
Result Cli(const QStringList& args)
{
    Result r;
    QTextStream out(&r.out), err(&r.err);
    r.code = cli::RunCli(args, QString(), out, err);
    out.flush();
    err.flush();
    return r;
}

// A small universe written by hand with what other programs write: shuffled and differently
// spelt headers, an extra column, a byte order mark, CRLF, quoted names, links given one way.
QMap<QString, QByteArray> HandMade()
{
    // Systems 30000003 and 30000004 are linked one way only, so two reverse links are added,
    // giving 7 jump rows. The jump to 30000099 and station 60000002 in 30000077 name systems that
    // are not in the file. The station's quoted name holds a line break.
    return {
        { "regions.csv", "REGIONNAME,regionid,comment\n\"North, Far\",10000001,extra\nSouth,10000002,\n" },
        { "constellations.csv", "constellationID,constellationName,regionID\n20000001,Alpha,10000001\n"
                                "20000002,Beta,10000002\n" },
        { "solarSystems.csv",
            "\xEF\xBB\xBFsolarSystemID,solarSystemName,constellationID,regionID,X,Y,Z,security\r\n"
            "30000001,\"Home \"\"Base\"\"\",20000001,10000001,0,0,0,0.9\r\n"
            "30000002,\"Comma, Town\",20000001,10000001,1e16,0,1e16,0.5\r\n"
            "30000003,Low,20000002,10000002,2e16,0,-1e16,-0.2\r\n"
            "30000004,Far,20000002,10000002,3e16,0,0,0.0\r\n" },
        { "jumps.csv", "fromSolarSystemID,toSolarSystemID\n30000001,30000002\n30000002,30000001\n"
                       "30000002,30000003\n30000003,30000004\n30000004,30000099\n" },
        { "stations.csv", "stationID,stationName,solarSystemID\n60000001,\"Dock\nTwo lines\",30000002\n"
                          "60000002,Lost,30000077\n" },
    };
}

void WriteFiles(const QString& folder, const QMap<QString, QByteArray>& files)
{
    // Files are written under their map keys, so a key may name a file that the import does not
    // expect.
    for (auto it = files.begin(); it != files.end(); ++it)
        testsupport::writeFile(QDir(folder).filePath(it.key()), it.value());
}

// One thread for the region central tables: tests run beside each other.
TImportOptions Options(const QString& from, const QString& home, bool replace = false)
{
    TImportOptions options;
    options.From = from;
    options.Home = home;
    options.Replace = replace;
    options.Threads = 1;
    return options;
}

// A successful import returns a marker instead of throwing, so QCOMPARE shows it next to the
// expected message.
QString ImportError(const TImportOptions& options)
{
    try {
        ImportUniverse(options);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<imported>");
}

} // namespace

class TestUniverseCsv : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void generatedUniverseRoundTrip();
    void handMadeFiles();
    void refuses_data();
    void refuses();
    void keepsMapWithoutReplace();
    void keepsUserData();
    void columnsDocumentEverySchemaColumn();

private:
    QTemporaryDir m_generated; // the tiny universe as the generator writes it in CSV
};

void TestUniverseCsv::initTestCase()
{
    QVERIFY(m_generated.isValid());
    QString output;
    // The generator's output is shown only if the run fails.
    QVERIFY2(testsupport::runGenerator({ "--preset", "tiny", "--csv", m_generated.path() }, &output),
        qPrintable(output));
    // Only the files: --csv alone writes no database.
    QCOMPARE(QDir(m_generated.path()).entryList(QDir::Files).size(), UniverseCsvTables().size());
    QString again;
    // A second run into the same folder must fail and must say that the files already exist.
    QVERIFY(!testsupport::runGenerator({ "--preset", "tiny", "--csv", m_generated.path() }, &again));
    QVERIFY2(again.contains("already exists"), qPrintable(again));
}

void TestUniverseCsv::generatedUniverseRoundTrip()
{
    QTemporaryDir home;
    TImportOptions options = Options(m_generated.path(), home.path());
    const TImportReport report = ImportUniverse(options);
    // The generator's links are expected in both directions, so none is added.
    QCOMPARE(report.JumpsAdded, 0);
    // The reported system count must equal the number of solarSystems rows in the fixture map.db.
    QCOMPARE(report.Systems, Rows(testsupport::fixtureDir() + "/map.db").filter("solarSystems ").size());

    // Every table holds the generator's rows, in its order and with its storage classes.
    const QStringList expected = Rows(testsupport::fixtureDir() + "/map.db");
    // Every CSV table must have rows in the fixture, so the comparison below covers every table
    // and not just the ones that happen to be filled.
    for (const TCsvTableInfo& table : UniverseCsvTables())
        QVERIFY2(!expected.filter(QRegularExpression("^" + table.Table + " ")).isEmpty(), qPrintable(table.Table));
    QCOMPARE(Rows(home.filePath(MapDatabaseName)), expected);
    // The region central tables are computed again for the new universe: the generator's own.
    QCOMPARE(TablesWithoutWriter(RegionCentralDataPath(home.path())),
        TablesWithoutWriter(RegionCentralDataPath(testsupport::fixtureDir())));
    // An import into an empty home must not create custom.db.
    QVERIFY(!QFile::exists(home.filePath(CustomDatabaseName)));

    // Export gives the same files byte for byte.
    QTemporaryDir out;
    ExportUniverse(home.path(), out.path(), false);
    // Comparing the whole trees also checks that export writes no extra file and leaves none out.
    QCOMPARE(Tree(out.path()), Tree(m_generated.path()));
}

void TestUniverseCsv::handMadeFiles()
{
    QTemporaryDir from, home;
    WriteFiles(from.path(), HandMade());
    TImportOptions options = Options(from.path(), home.path());
    const TImportReport report = ImportUniverse(options);
    // Four systems are imported, and the two added links are the reverse of 30000002→30000003 and
    // of 30000003→30000004.
    QCOMPARE(report.Systems, 4);
    QCOMPARE(report.JumpsAdded, 2);
    const QString lines = report.Lines.join('\n');
    // These lines check the exact wording of the report, including singular "row" and plural
    // "rows".
    QVERIFY2(lines.contains("jumps.csv: 5 rows; 2 links given in one direction only, added in the other"),
        qPrintable(lines));
    QVERIFY2(lines.contains("jumps.csv: 1 row with a system that is not in solarSystems.csv (kept; the application skips such rows)"), qPrintable(lines));
    QVERIFY2(lines.contains("stations.csv: 1 row with a system"), qPrintable(lines));
    QVERIFY2(lines.contains("agents.csv: no file, the table stays empty"), qPrintable(lines));

    const QStringList rows = Rows(home.filePath(MapDatabaseName));
    // The quoted name keeps its comma, and the extra comment column is not stored.
    QVERIFY(rows.contains("regions integer:10000001|text:North, Far|null:"));
    // The byte order mark and CRLF leave the first header and the last values intact. The doubled
    // quotes become single ones, and X "0" is stored as real 0.0.
    QVERIFY(rows.contains("solarSystems integer:30000001|text:Home \"Base\"|integer:20000001|integer:10000001|"
                          "real:0.0|real:0.0|real:0.0|real:0.9|null:|null:"));
    // The line break inside the quoted station name is kept as part of the name.
    QVERIFY(rows.contains("stations integer:60000001|text:Dock\nTwo lines|null:|null:|integer:30000002"));
    QCOMPARE(rows.filter(QRegularExpression("^jumps ")).size(), 7);
    QCOMPARE(rows.filter(QRegularExpression("^agents ")).size(), 0);

    // The route command runs on the new universe: through the added links, to the far end.
    const Result route = Cli({ "--home", home.path(), "route", "Home \"Base\"", "Far" });
    QCOMPARE(route.code, cli::ExitOk);
    // The route must go Home "Base" → Comma, Town → Low → Far. Its last two steps exist only
    // through links the file gives in the other direction.
    QVERIFY2(route.out.contains("Comma, Town") && route.out.contains("Low") && route.out.contains("3 jumps"),
        qPrintable(route.out + route.err));
    // The way back uses the added reverse links, so it must also be 3 jumps.
    const Result back = Cli({ "--home", home.path(), "route", "Far", "Home \"Base\"" });
    QVERIFY2(back.code == cli::ExitOk && back.out.contains("3 jumps"), qPrintable(back.out + back.err));

    // The application starts on it, plans the route and draws the map.
    const QString picture = home.filePath("map.png");
    QProcess app;
    // QORMAP_APP is the application binary. It must start, route, write a screenshot and exit with
    // code 0 within two minutes.
    app.start(QStringLiteral(QORMAP_APP),
        { "--home", home.path(), "--route-from", "Home \"Base\"", "--route-to", "Far", "--screenshot", picture });
    QVERIFY(app.waitForFinished(120000));
    QVERIFY2(app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0,
        qPrintable(QString::fromLocal8Bit(app.readAllStandardError())));
    QVERIFY(!QImage(picture).isNull());
}

void TestUniverseCsv::refuses_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("from"); // empty: to is appended
    QTest::addColumn<QByteArray>("to"); // "<remove>": the file goes; "<header only>": its rows go
    QTest::addColumn<QString>("message");
    QTest::newRow("not a number") << "solarSystems.csv" << QByteArray("1e16,0.5") << QByteArray("1e16,abc")
                                  << "solarSystems.csv:3: security 'abc' is not a number";
    QTest::newRow("key twice") << "solarSystems.csv" << QByteArray()
                               << QByteArray("30000001,Again,20000001,10000001,0,0,0,0.1\r\n")
                               << "solarSystems.csv:6: solarSystemID 30000001 is given twice (first on line 2)";
    QTest::newRow("unknown region") << "solarSystems.csv" << QByteArray()
                                    << QByteArray("30000005,Lost,20000001,10000009,0,0,0,0.1\r\n")
                                    << "solarSystems.csv:6: regionID 10000009 is not in regions.csv";
    QTest::newRow("ID out of range") << "solarSystems.csv" << QByteArray()
                                     << QByteArray("5,Tiny,20000001,10000001,0,0,0,0.1\r\n")
                                     << "solarSystems.csv:6: solarSystemID 5 is outside 30000001 to 34194304";
    QTest::newRow("value missing") << "solarSystems.csv" << QByteArray("10000001,0,0,0,0.9")
                                   << QByteArray("10000001,,0,0,0.9")
                                   << "solarSystems.csv:2: X is empty";
    QTest::newRow("infinite coordinate") << "solarSystems.csv" << QByteArray("3e16,0,0") << QByteArray("inf,0,0")
                                         << "solarSystems.csv:5: X 'inf' is not a finite number";
    QTest::newRow("not a whole number") << "jumps.csv" << QByteArray("30000003,30000004")
                                        << QByteArray("30000003,30000004.5")
                                        << "jumps.csv:5: toSolarSystemID '30000004.5' is not a whole number";
    QTest::newRow("column missing") << "constellations.csv" << QByteArray("constellationName,")
                                    << QByteArray("name,")
                                    << "constellations.csv:1: the header has no column constellationName";
    QTest::newRow("quote not closed") << "regions.csv" << QByteArray("Far\",") << QByteArray("Far,")
                                      << "regions.csv:2: field 1: the quote is not closed";
    QTest::newRow("fields missing") << "jumps.csv" << QByteArray() << QByteArray("30000001\n")
                                    << "jumps.csv:7: the line has 1 field, the header 2";
    QTest::newRow("not UTF-8") << "regions.csv" << QByteArray("South") << QByteArray("S\xF6uth")
                               << "regions.csv:3: the file is not UTF-8 text";
    QTest::newRow("file missing") << "jumps.csv" << QByteArray() << QByteArray("<remove>")
                                  << "jumps.csv: the file is missing; regions.csv, constellations.csv, "
                                     "solarSystems.csv and jumps.csv are needed";
    QTest::newRow("no systems") << "solarSystems.csv" << QByteArray() << QByteArray("<header only>")
                                << "solarSystems.csv: the file holds no systems";
    // What only the application's load finds is refused too, as the load words it.
    QTest::newRow("coordinates beyond the map")
        << "solarSystems.csv" << QByteArray("3e16,0,0") << QByteArray("3e30,0,0")
        << "the imported universe does not load: uGalaxy: system 30000004 (Far) has coordinates outside the "
           "map (3.0e+30, 0.0, 0.0)";
}

void TestUniverseCsv::refuses()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, message);
    QMap<QString, QByteArray> files = HandMade();
    // "<header only>" keeps everything up to and including the first '\n', so the header line
    // keeps its CRLF.
    if (to == "<remove>")
        files.remove(file);
    else if (to == "<header only>")
        files[file].truncate(files[file].indexOf('\n') + 1);
    else if (from.isEmpty())
        files[file] += to;
    else {
        // Checking for the text before replacing it keeps a row from passing only because nothing
        // was changed.
        QVERIFY2(files[file].contains(from), qPrintable(file));
        files[file].replace(from, to);
    }
    QTemporaryDir folder;
    WriteFiles(folder.path(), files);
    // A home with a universe: the refused import must leave every file of it as it was.
    testsupport::TempHome home;
    const auto before = Tree(home.path());
    // Replace is set, so the refusal comes from the bad file and not from the map that already
    // exists in the home.
    TImportOptions options = Options(folder.path(), home.path(), true);
    QCOMPARE(ImportError(options), message);
    // The home tree must match byte for byte, so a refused import may neither change nor add any
    // file.
    QCOMPARE(Tree(home.path()), before);
}

void TestUniverseCsv::keepsMapWithoutReplace()
{
    QTemporaryDir from;
    WriteFiles(from.path(), HandMade());
    testsupport::TempHome home;
    const auto before = Tree(home.path());
    TImportOptions options = Options(from.path(), home.path());
    // Without Replace, the existing map.db in the home blocks the import, and the home stays as it
    // was.
    QCOMPARE(ImportError(options),
        QStringLiteral("%1 already exists (use --replace to replace it)").arg(home.file(MapDatabaseName)));
    QCOMPARE(Tree(home.path()), before);

    options.Replace = true;
    ImportUniverse(options);
    QCOMPARE(Rows(home.file(MapDatabaseName)).filter(QRegularExpression("^solarSystems ")).size(), 4);
    // Only the set of file names is compared, because map.db's contents change. No temporary or
    // backup file may be left behind.
    QCOMPARE(Tree(home.path()).keys(), before.keys()); // nothing left beside the files
}

void TestUniverseCsv::keepsUserData()
{
    // Notes and groups of the old universe's systems stay in custom.db and are counted.
    testsupport::TempHome home;
    {
        // The connection lives only in this scope, so custom.db is closed before its bytes are
        // read.
        const std::unique_ptr<TDbConnection> custom
            = TDbConnection::Open(home.file(CustomDatabaseName), TOpenMode::ExistingOnly, nullptr);
        QVERIFY(custom);
        // System 30000001 is in the hand-made universe, but 30000040 and 30000041 are not. That
        // gives 1 note and 1 group entry to report.
        RunQuery(custom->Db(), "insert into systemNotes (systemID, noteType, entityID, noteText) values (?, 0, 0, ?)",
            { 30000001, "here" });
        RunQuery(custom->Db(), "insert into systemNotes (systemID, noteType, entityID, noteText) values (?, 0, 0, ?)",
            { 30000040, "gone" });
        RunQuery(custom->Db(), "insert into systemGroups (systemID, groupID) values (?, 1)", { 30000041 });
    }
    const QByteArray custom = testsupport::readFile(home.file(CustomDatabaseName));
    QTemporaryDir from;
    WriteFiles(from.path(), HandMade());
    TImportOptions options = Options(from.path(), home.path(), true);
    const TImportReport report = ImportUniverse(options);
    QVERIFY2(report.Lines.contains(
                 "custom.db: 1 note and 1 group entry name systems that are not in this universe; kept"),
        qPrintable(report.Lines.join('\n')));
    // The report counts the entries that no longer match any system, but custom.db must stay byte
    // for byte the same.
    QCOMPARE(testsupport::readFile(home.file(CustomDatabaseName)), custom);
}

void TestUniverseCsv::columnsDocumentEverySchemaColumn()
{
    // Each table of map.db is one file with every column, and the README's section of the file
    // names each column as the import reads it.
    const QString readme = QString::fromUtf8(testsupport::readFile(QStringLiteral(QORMAP_SOURCE_DIR "/README.md")));
    // There is one CSV file per map.db table, so every table can be documented.
    QCOMPARE(UniverseCsvTables().size(), schema::mapTables().size());
    for (const TCsvTableInfo& table : UniverseCsvTables()) {
        const QString heading = QStringLiteral("\n#### `%1`").arg(table.File);
        const qsizetype start = readme.indexOf(heading);
        QVERIFY2(start >= 0, qPrintable(heading));
        // The section runs to the next line that starts with '#', or to the end of the README.
        const qsizetype end = readme.indexOf(QLatin1String("\n#"), start + 1);
        const QString section = readme.mid(start, end < 0 ? -1 : end - start);
        // Counting the table rows in the section means the README can list no column beyond those
        // the import reads.
        QCOMPARE(section.count(QLatin1String("\n| `")), table.Columns.size());
        for (const TCsvColumnInfo& column : table.Columns) {
            // Each row must show the name, the lowercase type, yes or no for required, and the
            // meaning exactly as the import's column list has them.
            const QString row = QStringLiteral("| `%1` | %2 | %3 | %4 |")
                                    .arg(column.Name, column.Type.toLower(),
                                        column.Required ? QStringLiteral("yes") : QStringLiteral("no"),
                                        column.Meaning);
            QVERIFY2(section.contains(row), qPrintable(row));
        }
    }
}

QTEST_GUILESS_MAIN(TestUniverseCsv)
#include "tst_universecsv.moc"
