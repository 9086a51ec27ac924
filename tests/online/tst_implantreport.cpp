// Implant report addresses (typed text arrives intact, the ampersand rule) and the implant tree.
#include "implantfixture.h"
#include "online/uImplantReport.h"

#include <QTest>
#include <QUrl>
#include <QUrlQuery>

class TestImplantReport : public QObject {
    Q_OBJECT
private slots:
    void typedTextArrivesIntact_data();
    void typedTextArrivesIntact();
    void reportQueries();
    void tree();
};

void TestImplantReport::typedTextArrivesIntact_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("arrives");
    // A typed ampersand comes out as a plus sign, so it can never split the query into an extra
    // item; reportQueries shows it sent as "%2B".
    QTest::newRow("ampersand") << "Memory & Focus"
                               << "Memory + Focus";
    // A typed "+" and "%" arrive unchanged, so each must be percent-encoded rather than left to be
    // read as a blank or as an escape.
    QTest::newRow("plus and percent") << "灵敏度 +2%"
                                      << "灵敏度 +2%";
    // "=", "#", "?", "/" and ";" must all stay inside the bonus value; an unencoded "#" would end
    // the query and start a fragment.
    QTest::newRow("query characters") << "a=b#c?d/e;f"
                                      << "a=b#c?d/e;f";
    // Empty text still yields a bonus item, with an empty value ("bonus=" in reportQueries).
    QTest::newRow("empty") << ""
                           << "";
}

void TestImplantReport::typedTextArrivesIntact()
{
    QFETCH(QString, typed);
    QFETCH(QString, arrives);
    // StrictMode makes isValid fail on any malformed percent escape or disallowed character in the
    // built address.
    const QUrl url(KnownImplantReport("https://m.example/qor/submitImplant.php", 1, 2, 3, "ABCD1234", typed),
        QUrl::StrictMode);
    QVERIFY(url.isValid());
    // The site reads the query as a form would: "+" would be a blank, so it must come encoded.
    const QString query = url.query(QUrl::FullyEncoded);
    // section takes everything after the first "bonus=", so only the encoded bonus value is
    // searched for a raw "+".
    QVERIFY2(!query.section("bonus=", 1).contains('+'), qPrintable(query));
    QCOMPARE(QUrlQuery(url).queryItemValue("bonus", QUrl::FullyDecoded), arrives);
    // corp, type, level, ID, check and bonus: a stray "&" would add an item, and a stray "#" would
    // drop some.
    QCOMPARE(QUrlQuery(url).queryItems().size(), 6);
}

void TestImplantReport::reportQueries()
{
    const QString script = QStringLiteral("https://m.example/qor/submitImplant.php");
    // A known implant is type=1 and carries level and ID; its "&" is sent as %2B.
    QCOMPARE(KnownImplantReport(script, 1000035, 4, 9899, "E1E01001", "Memory&Focus"),
        script + "?corp=1000035&type=1&level=4&ID=9899&check=E1E01001&bonus=Memory%2BFocus");
    // An unlisted implant is type=2 and sends a name instead of an ID. The blank is %20, not "+",
    // and an empty bonus still keeps "bonus=".
    QCOMPARE(UnlistedImplantReport(script, 1000035, 0, "E1E01001", "Ocular Filter", ""),
        script + "?corp=1000035&type=2&level=0&check=E1E01001&name=Ocular%20Filter&bonus=");
    // A doubted implant is type=3 and sends neither level nor bonus.
    QCOMPARE(DoubtedImplantReport(script, 7, 8, "0A0B0C0D"), script + "?corp=7&type=3&ID=8&check=0A0B0C0D");
    // A query already in the script address is kept, and the report items are appended after an
    // "&".
    QCOMPARE(DoubtedImplantReport(script + "?lang=zh", 7, 8, "0A0B0C0D"),
        script + "?lang=zh&corp=7&type=3&ID=8&check=0A0B0C0D");
}

void TestImplantReport::tree()
{
    testsupport::TImplantGalaxy g;
    TCorporation* alpha = g.Corporation(1, "Alpha Works");
    // The corporation named "unknown" gets no node of its own; its offer ends up in TopLevel
    // (checked below).
    TCorporation* unknown = g.Corporation(2, "unknown");
    g.Corporation(1, "Alpha Works again"); // the same ID: no second node
    TCorporation* beta = g.Corporation(3, "Beta Labs");
    TImplantType* memory = g.Type(10, "Memory");
    TImplant* a = g.Offer(alpha, memory);
    TImplant* u = g.Offer(unknown, memory);
    TImplant* b = g.Offer(beta, memory);
    g.Offer(beta, nullptr); // without a type: left out
    g.Offer(nullptr, memory); // without a corporation: left out

    const TImplantTree tree = BuildImplantTree(g.galaxy);
    // Two nodes: "unknown" adds none, and the repeated ID adds none.
    QCOMPARE(tree.Corporations.size(), std::size_t(2));
    QCOMPARE(tree.Corporations[0].Corporation, alpha);
    QCOMPARE(tree.Corporations[0].Implants, std::vector<TImplant*> { a });
    QCOMPARE(tree.Corporations[1].Corporation, beta);
    QCOMPARE(tree.Corporations[1].Implants, std::vector<TImplant*> { b });
    QCOMPARE(tree.TopLevel, std::vector<TImplant*> { u });
    // Rows holds every kept implant, in this case in the order they were offered: a, u, b.
    QCOMPARE(tree.Rows, (std::vector<TImplant*> { a, u, b }));
}

QTEST_GUILESS_MAIN(TestImplantReport)
#include "tst_implantreport.moc"
