// The region central data file: reading its parts into the systems' tables, the faults a file may
// have, and reading the writer's own output back.
#include "analysis/uProcessRegionCentral.h"
#include "analysisfixture.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using Table = TRegionJumpArray;
// Registering the jump table type lets QTest::addColumn<Table> and QFETCH carry expected tables
// through the data rows.
Q_DECLARE_METATYPE(TRegionJumpArray)

namespace {

// Two regions of two systems each: IDs 30000001, 30000002 in 10000001, 30000003, 30000004 in 10000002.
struct TwoRegions : TBuiltGalaxy {
    // The four systems are held so that tests can use their IDs in records and read their Jumps1
    // and Jumps2 after parsing.
    TSystem* a;
    TSystem* b;
    TSystem* c;
    TSystem* d;
    // Only regions and systems are made here, with no gates or stations, because these tests look
    // only at the tables read into each system.
    TwoRegions()
    {
        TRegion* one = Region(QStringLiteral("One"));
        TRegion* two = Region(QStringLiteral("Two"));
        a = System(one, QStringLiteral("A"));
        b = System(one, QStringLiteral("B"));
        c = System(two, QStringLiteral("C"));
        d = System(two, QStringLiteral("D"));
    }
};

// Builds one system element in the writer's own layout, with CRLF line ends and the indentation
// that documentLines expects, so the parser gets the shape the writer produces.
QByteArray SystemRecord(qint32 id, const QByteArray& jumps1, const QByteArray& jumps2)
{
    return "  <system>\r\n    <systemID>" + QByteArray::number(id) + "</systemID>\r\n    <jumps1>" + jumps1
        + "</jumps1>\r\n    <jumps2>" + jumps2 + "</jumps2>\r\n  </system>\r\n";
}

// Wraps the body in the root element and adds a trailing comment line, matching the writer's
// document.
QByteArray Document(const QByteArray& body)
{
    return "  <regionCentral>\r\n" + body + "</regionCentral>\r\n<!-- test -->\r\n";
}

// Builds one region element. Its regionID line comes before the systems, and the regionIDs rows
// show that this ID decides how the following systems are handled.
QByteArray Region(qint32 id, const QByteArray& systems)
{
    return "  <region>\r\n  <regionID>" + QByteArray::number(id) + "</regionID>\r\n" + systems
        + "  </region>\r\n";
}

// Setting Lines and calling Parse directly skips Load's file checks, so content tests never touch
// the disk. Faults collect in processor.Problems.
void Parse(TRCProcessor& processor, const QByteArray& text)
{
    processor.Lines = text;
    processor.Parse();
}

} // namespace

// Each slot builds a fresh galaxy and processor, so no test sees tables or problems left by
// another.
class TestProcessRegionCentral : public QObject {
    Q_OBJECT

private slots:
    // These rows show how one table text is read. Items are split at commas. An item that is
    // empty, not a number, or outside qint32 becomes -1 and raises a problem. For example,
    // 2147483648 is one above the qint32 maximum and -2147483649 is one below the minimum, so both
    // become -1. Empty text gives an empty table without a problem, and outer blanks are trimmed.
    void tables_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Table>("expected");
        QTest::addColumn<bool>("problem");
        QTest::newRow("0,3,5,2") << QByteArray("0,3,5,2") << Table { 0, 3, 5, 2 } << false;
        QTest::newRow("0") << QByteArray("0") << Table { 0 } << false;
        QTest::newRow("0,x,4") << QByteArray("0,x,4") << Table { 0, -1, 4 } << true;
        QTest::newRow("out of range")
            << QByteArray("0,2147483648,-2147483649,7") << Table { 0, -1, -1, 7 } << true;
        QTest::newRow("empty items") << QByteArray("0,,3,") << Table { 0, -1, 3, -1 } << true;
        QTest::newRow("empty") << QByteArray("") << Table {} << false;
        QTest::newRow("blanks around") << QByteArray("  0,1  ") << Table { 0, 1 } << false;
    }

    void tables()
    {
        QFETCH(QByteArray, text);
        QFETCH(Table, expected);
        QFETCH(bool, problem);
        TwoRegions g;
        // Presetting A's table to {9, 9} proves that reading replaces it. Even the empty row must
        // leave {} rather than the old values.
        g.a->Jumps1 = { 9, 9 };
        TRCProcessor processor(&g.galaxy);
        Parse(processor, Document(Region(10000001, SystemRecord(g.a->ID, text, "0,1"))));
        QCOMPARE(g.a->Jumps1, expected);
        // Jumps2 is checked as well, to show that a fault in jumps1 does not spill into the other
        // table of the same record.
        QCOMPARE(g.a->Jumps2, (Table { 0, 1 }));
        QCOMPARE(!processor.Problems.isEmpty(), problem);
    }

    // The parts as records: paths from the root, names, the comment after the root, attributes.
    void nodes()
    {
        TwoRegions g;
        TRCProcessor processor(&g.galaxy);
        QStringList logged;
        // Anything sent through OnLog would fail the isEmpty check below, so a clean file must log
        // nothing.
        processor.OnLog = [&logged](const QString& message) { logged << message; };
        Parse(processor,
            "<regionCentral><version>3</version><region><regionID>10000001</regionID>"
            "<system kind=\"x\" n=\"1\"><systemID>30000001</systemID><jumps1>0,1</jumps1><jumps2>0</jumps2>"
            "</system></region></regionCentral>\r\n<!--  made by a test  -->\r\n");
        QVERIFY2(processor.Problems.isEmpty(), qPrintable(processor.Problems.join('\n')));
        QVERIFY(logged.isEmpty());
        QCOMPARE(processor.Version, 3);
        QStringList seen;
        // Each record's key is the path of its enclosing elements, each name followed by a
        // backslash. The expected list has no records for the root or region elements. The system
        // element appears with its attributes as name=value and an empty value. The comment's text
        // is trimmed.
        for (const auto& e : processor.Nodes)
            seen << e.Key + '|' + e.Object->Name + '|' + e.Object->Value + '|'
                    + e.Object->Attributes.join(',');
        const QStringList expected {
            "regionCentral\\version\\|version|3|",
            "regionCentral\\region\\regionID\\|regionID|10000001|",
            "regionCentral\\region\\|system||kind=x,n=1",
            "regionCentral\\region\\system\\systemID\\|systemID|30000001|",
            "regionCentral\\region\\system\\jumps1\\|jumps1|0,1|",
            "regionCentral\\region\\system\\jumps2\\|jumps2|0|",
            "comment||made by a test|",
        };
        QCOMPARE(seen, expected);
        // The comment record is keyed "comment", but its own Path is empty.
        QCOMPARE(processor.Nodes.Object(6)->Path, QString());
        QCOMPARE(g.a->Jumps1, (Table { 0, 1 }));
    }

    // An ID above 30000000 without a system empties the current system: its tables go nowhere,
    // not into the system read before it.
    void unknownSystem()
    {
        TwoRegions g;
        TRCProcessor processor(&g.galaxy);
        // The middle record's ID has no system, so its "0,7" tables must reach neither A before it
        // nor B after it.
        Parse(processor,
            Document(Region(10000001,
                SystemRecord(g.a->ID, "0,1", "0,1") + SystemRecord(30000150, "0,7", "0,7")
                    + SystemRecord(g.b->ID, "0,2", "0"))));
        QCOMPARE(g.a->Jumps1, (Table { 0, 1 }));
        QCOMPARE(g.b->Jumps1, (Table { 0, 2 }));
        QCOMPARE(g.b->Jumps2, (Table { 0 }));
        // Exactly one problem is raised, and it names the unknown ID.
        QCOMPARE(processor.Problems.size(), 1);
        QVERIFY(processor.Problems.first().contains("30000150"));
    }

    void regionIDs_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Table>("a"); // Jumps1 of system A afterwards
        QTest::addColumn<Table>("c");
        QTest::addColumn<QString>("problem");
        const QByteArray recordA = SystemRecord(30000001, "0,1", "0");
        const QByteArray recordC = SystemRecord(30000003, "0,3", "0");
        // Without a regionID, the records go to no system and no problem is raised, so both A and
        // C stay empty.
        QTest::newRow("no region ID") << Document("  <region>\r\n" + recordA + recordC + "  </region>\r\n")
                                      << Table {} << Table {} << QString();
        // Systems under an unknown region are skipped and the region reported. Reading goes on, so
        // C in the next region still gets its table.
        QTest::newRow("unknown region") << Document(Region(10000077, recordA) + Region(10000002, recordC))
                                        << Table {} << Table { 0, 3 } << "region 10000077 not found";
        // Systems need not belong to the region read before them.
        QTest::newRow("other region's system")
            << Document(Region(10000002, recordA + recordC)) << Table { 0, 1 } << Table { 0, 3 } << QString();
        // A bad ID text ends the reading; what was applied before stays.
        QTest::newRow("region ID not a number") << Document(Region(10000001, recordA)
            + "  <region>\r\n  "
              "<regionID>ten</regionID>\r\n"
            + recordC + "  </region>\r\n") << Table { 0, 1 }
                                                << Table {} << "region ID 'ten' is not a number";
        // The replace turns the generated "<systemID>0" into "3e7", a text that is not a plain
        // integer, while the rest of the record stays well formed.
        QTest::newRow("system ID not a number") << Document(Region(
            10000001, recordA + SystemRecord(0, "0", "0").replace("<systemID>0", "<systemID>3e7") + recordC))
                                                << Table { 0, 1 } << Table {}
                                                << "system ID '3e7' is not a number";
        // 30000000 itself is out of bounds, and reading stops there, so A before it keeps its
        // table and C after it stays empty.
        QTest::newRow("system ID out of bounds")
            << Document(Region(10000001, recordA + SystemRecord(30000000, "0,5", "0") + recordC))
            << Table { 0, 1 } << Table {} << "System ID out of bounds";
    }

    void regionIDs()
    {
        QFETCH(QByteArray, text);
        QFETCH(Table, a);
        QFETCH(Table, c);
        QFETCH(QString, problem);
        TwoRegions g;
        TRCProcessor processor(&g.galaxy);
        Parse(processor, text);
        QCOMPARE(g.a->Jumps1, a);
        QCOMPARE(g.c->Jumps1, c);
        // An empty problem means none may be raised; otherwise the joined problems must contain
        // the text.
        if (problem.isEmpty())
            QVERIFY2(processor.Problems.isEmpty(), qPrintable(processor.Problems.join('\n')));
        else
            QVERIFY2(
                processor.Problems.join('\n').contains(problem), qPrintable(processor.Problems.join('\n')));
    }

    // A later record for the same system replaces its tables; comments and attributes change nothing.
    void laterRecordWins()
    {
        TwoRegions g;
        TRCProcessor processor(&g.galaxy);
        // Between the two records for A sit a comment and a self-closed jumps1 carrying its table
        // as an attribute. Neither changes A, and the second record replaces both tables.
        Parse(processor,
            Document(Region(10000001,
                SystemRecord(g.a->ID, "0,1", "0,1") + "<!-- <jumps1>0,9</jumps1> -->"
                    + "<jumps1 value=\"0,8\"/>" + SystemRecord(g.a->ID, "0,0,2", "0"))));
        QCOMPARE(g.a->Jumps1, (Table { 0, 0, 2 }));
        QCOMPARE(g.a->Jumps2, (Table { 0 }));
    }

    void missingAndUnreadable()
    {
        TwoRegions g;
        QTemporaryDir dir;
        TRCProcessor processor(&g.galaxy);
        // A path that does not exist gives MissingFile, and Loaded stays false.
        QCOMPARE(processor.Load(dir.filePath("regionCentral.xml")), TRCProcessor::MissingFile);
        QVERIFY(!processor.Loaded);
        // A directory path gives UnreadableFile with a reason.
        QCOMPARE(processor.Load(dir.path()), TRCProcessor::UnreadableFile);
        QVERIFY(!processor.Loaded);
        QCOMPARE(processor.Problems.size(), 1);
        QVERIFY2(processor.Problems[0].endsWith("not a regular file"), qPrintable(processor.Problems[0]));
        // Past 256 MiB (a sparse file: nothing is written) the reason is its size.
        QFile huge(dir.filePath("huge.xml"));
        // The file is resized to (256 << 20) + 1 = 268435457 bytes, one byte past the limit.
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize((qint64(256) << 20) + 1));
        huge.close();
        QCOMPARE(processor.Load(huge.fileName()), TRCProcessor::UnreadableFile);
        // There is still only one problem after this third Load, so a Load does not keep the
        // problem from the call before it.
        QCOMPARE(processor.Problems.size(), 1);
        QVERIFY2(processor.Problems[0].contains("too large"), qPrintable(processor.Problems[0]));
    }

    // Faulty files: read as far as they go, what came before the fault applied, the fault reported.
    void badInput_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Table>("a"); // Jumps1 of A afterwards
        QTest::addColumn<QString>("problem");
        const QByteArray good = Document(
            Region(10000001, SystemRecord(30000001, "0,1", "0") + SystemRecord(30000002, "0,2", "0")));
        // "<systemID>" is 10 characters, so adding 12 keeps "<systemID>30". The file then ends
        // inside the second ID, while A's first record is complete and applied.
        const qsizetype cut = good.indexOf("<systemID>30000002") + 12;
        QTest::newRow("empty") << QByteArray() << Table {} << "XML error";
        QTest::newRow("not XML") << QByteArray("jumps1=0,1\r\n") << Table {} << "XML error";
        QTest::newRow("truncated mid-element") << good.left(cut) << Table { 0, 1 } << "Premature end";
        // Cutting after "0," ends the file before A's jumps1 closes, so nothing reaches A.
        QTest::newRow("truncated in a table")
            << good.left(good.indexOf("0,1") + 2) << Table {} << "Premature end";
        QTest::newRow("unclosed root")
            << good.left(good.indexOf("</regionCentral>")) << Table { 0, 1 } << "Premature end";
        // Every "</jumps2>" becomes "</jumps1>". A's jumps1 has already closed before the fault,
        // so its table stays.
        QTest::newRow("mismatched tag")
            << QByteArray(good).replace("</jumps2>", "</jumps1>") << Table { 0, 1 } << "XML error";
        // The 15-byte open tag is repeated 100 * 1024 * 1024 / 15 = 6990506 times, about 100 MB,
        // and reading must stop at depth 64.
        QTest::newRow("100 MB nested") << QByteArray("<regionCentral>").repeated(100 * 1024 * 1024 / 15)
                                       << Table {} << "nested deeper than 64";
        // Each 3000-character name fits alone, about 3015 characters with the root, but nesting
        // the second gives about 6016, past 4096.
        const QByteArray name(3000, 'x');
        QTest::newRow("long path") << "<regionCentral><" + name + "><" + name + ">1</" + name + "></" + name
                + "></regionCentral>"
                                   << Table {} << "path longer than 4096";
    }

    void badInput()
    {
        QFETCH(QByteArray, text);
        QFETCH(Table, a);
        QFETCH(QString, problem);
        TwoRegions g;
        QTemporaryDir dir;
        const QString path = dir.filePath("regionCentral.xml");
        testsupport::writeFile(path, text);
        TRCProcessor processor(&g.galaxy);
        // Load returns 0 even for faulty content; content faults go to Problems, and MissingFile
        // and UnreadableFile are kept for the file itself.
        QCOMPARE(processor.Load(path), 0);
        QCOMPARE(g.a->Jumps1, a);
        QVERIFY2(processor.Problems.join('\n').contains(problem), qPrintable(processor.Problems.join('\n')));
    }

    // A table longer than any distance can be is cut, and the cut reported.
    void longTable()
    {
        TwoRegions g;
        TRCProcessor processor(&g.galaxy);
        // "0" followed by a million ",1" is 1000001 entries. Only the first 100 are kept, ending
        // in 1, and jumps2 is still read.
        Parse(processor,
            Document(
                Region(10000001, SystemRecord(g.a->ID, "0" + QByteArray(",1").repeated(1000000), "0,1"))));
        QCOMPARE(g.a->Jumps1.size(), std::size_t(100));
        QCOMPARE(g.a->Jumps1.back(), 1);
        QCOMPARE(g.a->Jumps2, (Table { 0, 1 }));
        QVERIFY(processor.Problems.join('\n').contains("longer than 100 entries"));
    }

    // The writer's document: the lines as the file carries them.
    void documentLines()
    {
        TRegionCentralData data;
        data.Regions.push_back({ 10000001, { { 30000001, { 0, 1 }, { 0 } } } });
        // A region without systems still gets its region element and regionID line.
        data.Regions.push_back({ 10000002, {} });
        const QByteArray expected
            = "  <regionCentral>\r\n  <region>\r\n  <regionID>10000001</regionID>\r\n  <system>\r\n"
              "    <systemID>30000001</systemID>\r\n    <jumps1>0,1</jumps1>\r\n"
              "    <jumps2>0</jumps2>\r\n  </system>\r\n  </region>\r\n  <region>\r\n"
              "  <regionID>10000002</regionID>\r\n  </region>\r\n</regionCentral>\r\n"
              "<!-- generated by a - -b -->\r\n";
        // The generator text "a --b" is written as "a - -b", since an XML comment may not contain
        // "--".
        QCOMPARE(RegionCentralDocument(data, "a --b"), expected);
    }

    // Reading the writer's output gives each system exactly its tables.
    void readBack()
    {
        TwoRegions g;
        TRegionCentralData data;
        data.Regions.push_back(
            { 10000001, { { g.a->ID, { 0, 1 }, { 0, 0 } }, { g.b->ID, { 0, 1 }, { 0, 1 } } } });
        data.Regions.push_back(
            { 10000002, { { g.c->ID, { 0 }, { 0 } }, { g.d->ID, { 0, 4, 0, 17 }, { 0, 2, 0, 3 } } } });
        QTemporaryDir dir;
        // The data folder does not yet exist in the new temporary directory, so writing must
        // create it for the write and Load to succeed.
        const QString path = dir.filePath("data/regionCentral.xml");
        QString error;
        QVERIFY2(WriteRegionCentral(path, data, "tst", &error), qPrintable(error));
        TRCProcessor processor(&g.galaxy);
        QCOMPARE(processor.Load(path), 0);
        QVERIFY(processor.Loaded);
        QVERIFY2(processor.Problems.isEmpty(), qPrintable(processor.Problems.join('\n')));
        // Every system, including D with its zeros and larger numbers, must read back exactly the
        // tables that were written.
        for (const TRegionTables& region : data.Regions) {
            for (const TSystemTables& tables : region.Systems) {
                const TSystem* system = g.galaxy.SystemByID(tables.SystemID);
                QCOMPARE(system->Jumps1, tables.Jumps1);
                QCOMPARE(system->Jumps2, tables.Jumps2);
            }
        }
    }
};

// QTEST_GUILESS_MAIN runs the slots without creating a GUI application.
QTEST_GUILESS_MAIN(TestProcessRegionCentral)
#include "tst_processregioncentral.moc"
