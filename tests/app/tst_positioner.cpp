/*
 * Checks the window placement helpers as pure functions, without showing any window. Window
 * records and control sizes are written into an in-memory TIniFile, and most read tests first turn
 * that file into text and back with ToText and FromText, so each round trip also covers the text
 * format. The layout, tool bar, flow and on-screen tests feed in plain numbers and rectangles and
 * compare the rectangles or row indices that come back.
 */
#include "app/uPositioner.h"

#include <QTemporaryDir>
#include <QTest>

#include "testsupport.h"

// These declarations let TWindowRecord and TDefaultLayoutInput serve as QTest data columns;
// QCOMPARE on records also relies on the record's equality operator.
Q_DECLARE_METATYPE(TWindowRecord)
Q_DECLARE_METATYPE(TDefaultLayoutInput)

namespace {

const QString Section = QStringLiteral("RouteForm");

// Builds a record in the field order bounds, maximized, visible, minimized, with minimized off
// unless asked for.
TWindowRecord Record(QRect bounds, bool maximized, bool visible, bool minimized = false)
{
    return { bounds, maximized, visible, minimized };
}

} // namespace

class TestPositioner : public QObject {
    Q_OBJECT

private slots:
    void windowRoundTrip_data();
    void windowRoundTrip();
    void windowFileText();
    void missingKeysKeepCurrentValues_data();
    void missingKeysKeepCurrentValues();
    void maximisedOrMinimisedKeepsNormalBounds_data();
    void maximisedOrMinimisedKeepsNormalBounds();
    void controlsRoundTrip();
    void controlsKeepCurrentOnBadValues();
    void windowStyle();
    void windowStyleInFile();
    void defaultLayout_data();
    void defaultLayout();
    void floatingFreeArea();
    void toolBarHeight_data();
    void toolBarHeight();
    void flowRows_data();
    void flowRows();
    void bringOnScreen_data();
    void bringOnScreen();
};

void TestPositioner::windowRoundTrip_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<TWindowRecord>("saved");
    QTest::addColumn<TWindowRecord>("current"); // the window's state before reading
    QTest::addColumn<TWindowRecord>("expected");
    // Two distinct rectangles let each row tell whether the bounds came from the file (a) or
    // stayed as they were before reading (b).
    const QRect a(10, 20, 300, 200), b(400, 300, 640, 480);
    QTest::newRow("tag 1 hidden starts hidden")
        << 1 << Record(a, false, false) << Record(b, false, true) << Record(a, false, false);
    QTest::newRow("tag 1 visible starts visible")
        << 1 << Record(a, false, true) << Record(b, false, false) << Record(a, false, true);
    // With tag -1 the bounds and the maximized state come from the file, but visibility stays as
    // it was before reading: the saved shown state is ignored and the current hidden one is kept.
    QTest::newRow("tag -1 keeps its own visibility shown")
        << -1 << Record(a, false, true) << Record(b, true, false) << Record(a, false, false);
    QTest::newRow("tag -1 keeps its own visibility hidden")
        << -1 << Record(a, false, false) << Record(b, false, true) << Record(a, false, true);
    // Tag 0 writes nothing, so reading leaves every field of the current record in place.
    QTest::newRow("tag 0 stores nothing")
        << 0 << Record(a, true, true) << Record(b, false, false) << Record(b, false, false);
}

void TestPositioner::windowRoundTrip()
{
    QFETCH(int, tag);
    QFETCH(TWindowRecord, saved);
    QFETCH(TWindowRecord, current);
    QFETCH(TWindowRecord, expected);
    TIniFile ini;
    WriteWindowRecord(ini, Section, tag, saved);
    TWindowRecord record = current;
    // Reading from a copy parsed from text, rather than from ini itself, makes each row cover
    // serialising too.
    ReadWindowRecord(TIniFile::FromText(ini.ToText()), Section, tag, record);
    QCOMPARE(record, expected);
}

void TestPositioner::windowFileText()
{
    TIniFile ini;
    // The record is visible, yet the text holds visible=0: with TagBoundsOnly the visible key is
    // written as 0. Keys follow a fixed order and each line ends in CR LF.
    WriteWindowRecord(
        ini, QStringLiteral("Region3dForm"), TagBoundsOnly, Record({ -5, 7, 300, 200 }, false, true));
    QCOMPARE(ini.ToText(),
        QByteArray(
            "[Region3dForm]\r\nmaximize=0\r\nvisible=0\r\nleft=-5\r\ntop=7\r\nwidth=300\r\nheight=200\r\n"));
}

void TestPositioner::missingKeysKeepCurrentValues_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<TWindowRecord>("expected");
    // Each expected record starts from the value the test body sets before reading, so only keys
    // that are present and usable change it.
    const TWindowRecord current = Record({ 1, 2, 30, 40 }, true, true);
    QTest::newRow("no section") << QByteArray("[Other]\r\nleft=5\r\n") << current;
    QTest::newRow("left only") << QByteArray("[RouteForm]\r\nleft=50\r\n")
                               << Record({ 50, 2, 30, 40 }, true, true);
    QTest::newRow("maximize 0 gives normal state")
        << QByteArray("[RouteForm]\r\nmaximize=0\r\n") << Record({ 1, 2, 30, 40 }, false, true);
    // A key that does not read as a number keeps its field, and widths and heights of zero or
    // below are rejected. visible=0 is accepted and clears the visibility.
    QTest::newRow("unreadable and empty sizes")
        << QByteArray("[RouteForm]\r\nleft=x\r\nwidth=0\r\nheight=-3\r\nvisible=0\r\n")
        << Record({ 1, 2, 30, 40 }, true, false);
    // Both the section and the key match whatever their letter case.
    QTest::newRow("letter case of names")
        << QByteArray("[routeform]\r\nTOP=9\r\n") << Record({ 1, 9, 30, 40 }, true, true);
    // Held within a million pixels, so that no edge of the rectangle overflows.
    QTest::newRow("largest sizes") << QByteArray("[RouteForm]\r\nleft=100\r\nwidth=2147483647\r\nheight=0x7FFFFFFF\r\n")
                                   << Record({ 100, 2, 1 << 20, 1 << 20 }, true, true);
    // Positions and sizes are clamped to 1 << 20 = 1048576 on either side: -2147483648 becomes
    // -1048576, 2147483647 becomes 1048576, and the hexadecimal height is read like the decimal
    // width.
    QTest::newRow("farthest places") << QByteArray("[RouteForm]\r\nleft=-2147483648\r\ntop=2147483647\r\n")
                                     << Record({ -(1 << 20), 1 << 20, 30, 40 }, true, true);
}

void TestPositioner::missingKeysKeepCurrentValues()
{
    QFETCH(QByteArray, text);
    QFETCH(TWindowRecord, expected);
    TWindowRecord record = Record({ 1, 2, 30, 40 }, true, true);
    ReadWindowRecord(TIniFile::FromText(text), Section, TagStoreAll, record);
    QCOMPARE(record, expected);
}

void TestPositioner::maximisedOrMinimisedKeepsNormalBounds_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("minimized");
    QTest::newRow("maximised") << true << false;
    QTest::newRow("minimised") << false << true;
}

void TestPositioner::maximisedOrMinimisedKeepsNormalBounds()
{
    QFETCH(bool, maximized);
    QFETCH(bool, minimized);
    const QRect normal(10, 20, 300, 200);
    TIniFile ini;
    WriteWindowRecord(ini, Section, TagStoreAll, Record(normal, false, true));
    // The second write stores a maximised or minimised full-screen record, yet it must not replace
    // the bounds stored by the first write; the maximized flag still follows the second record.
    WriteWindowRecord(ini, Section, TagStoreAll, Record({ 0, 0, 1920, 1080 }, maximized, true, minimized));
    TWindowRecord record;
    ReadWindowRecord(TIniFile::FromText(ini.ToText()), Section, TagStoreAll, record);
    QCOMPARE(record.Bounds, normal);
    QCOMPARE(record.Maximized, maximized);
}

void TestPositioner::controlsRoundTrip()
{
    TIniFile ini;
    WriteColumnWidths(ini, QStringLiteral("RouteForm.excludeList"), { 120, 0, 75 });
    WritePanelSize(ini, QStringLiteral("RouteForm.Panel1"), { 240, 90 });
    WriteActivePage(ini, QStringLiteral("RouteForm.pages"), 1);
    QVERIFY(ini.ToText().contains(
        "[RouteForm.excludeList]\r\ncolumnWidth0=120\r\ncolumnWidth1=0\r\ncolumnWidth2=75\r\n"));
    const TIniFile read = TIniFile::FromText(ini.ToText());
    // The file holds three widths, so the fourth current width, 4, survives; the stored zero is
    // kept as a valid width.
    QCOMPARE(ReadColumnWidths(read, QStringLiteral("RouteForm.excludeList"), { 1, 2, 3, 4 }),
        QList<int>({ 120, 0, 75, 4 }));
    QCOMPARE(ReadPanelSize(read, QStringLiteral("RouteForm.Panel1"), { 1, 1 }), QSize(240, 90));
    // ReadActivePage takes the page count and the current page; the stored 1 lies within two pages
    // and is returned.
    QCOMPARE(ReadActivePage(read, QStringLiteral("RouteForm.pages"), 2, 0), 1);
}

void TestPositioner::controlsKeepCurrentOnBadValues()
{
    const TIniFile ini = TIniFile::FromText("[F.list]\r\ncolumnWidth0=-4\r\ncolumnWidth1=abc\r\n"
                                            "[F.panel]\r\nwidth=-1\r\n"
                                            "[F.pages]\r\nactivePage=2\r\n");
    // A negative width and a non-numeric one both keep their current values, and so does a
    // negative panel width.
    QCOMPARE(ReadColumnWidths(ini, QStringLiteral("F.list"), { 50, 60 }), QList<int>({ 50, 60 }));
    QCOMPARE(ReadPanelSize(ini, QStringLiteral("F.panel"), { 70, 80 }), QSize(70, 80));
    QCOMPARE(ReadActivePage(ini, QStringLiteral("F.pages"), 2, 1), 1); // pages 0 and 1 only
    // The same stored page 2 is accepted once three pages exist, so the range check depends on the
    // count passed in.
    QCOMPARE(ReadActivePage(ini, QStringLiteral("F.pages"), 3, 1), 2);
}

void TestPositioner::windowStyle()
{
    QVERIFY(ReadWindowStyle(TIniFile()));
    TIniFile ini;
    WriteWindowStyle(ini, false);
    QCOMPARE(ini.ToText(), QByteArray("[application]\r\nMDIstyle=0\r\n"));
    QVERIFY(!ReadWindowStyle(ini));
    WriteWindowStyle(ini, true);
    QVERIFY(ReadWindowStyle(ini));
}

void TestPositioner::windowStyleInFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.cfg"));
    // Even a file that does not exist reads as the MDI style.
    QVERIFY(ReadWindowStyle(file)); // no file: the MDI style
    testsupport::writeFile(file, "[MapForm]\r\nleft=3\r\n");
    QVERIFY(WriteWindowStyle(file, false));
    QVERIFY(!ReadWindowStyle(file));
    // Writing into an existing file keeps its lines and appends the new section after a blank
    // line.
    QCOMPARE(testsupport::readFile(file),
        QByteArray("[MapForm]\r\nleft=3\r\n\r\n[application]\r\nMDIstyle=0\r\n"));
    QString error;
    // A path in a directory that does not exist makes the write return false and fill the error
    // text.
    QVERIFY(!WriteWindowStyle(dir.filePath(QStringLiteral("missing/layout.cfg")), true, &error));
    QVERIFY(!error.isEmpty());
}

void TestPositioner::defaultLayout_data()
{
    QTest::addColumn<TDefaultLayoutInput>("input");
    // In the mdi row the map is 512 = 0.4 × 1280 square. The system view takes the rest of the
    // width less 8 (1280 - 512 - 8 = 760), the lower row is 900 - 27 - 20 - 512 - 8 = 333 high,
    // and the agent and station inspectors split 760 into 380 each.
    QTest::addColumn<QRect>("map");
    QTest::addColumn<QRect>("system");
    QTest::addColumn<QRect>("route");
    QTest::addColumn<QRect>("agent");
    QTest::addColumn<QRect>("station");
    // MDI: the client area 1280 x 900 holds a 27 high tool bar and a 20 high status bar.
    QTest::newRow("mdi") << TDefaultLayoutInput { true, { 0, 0, 1280, 900 }, { 1920, 1040 }, 1000, 27, 20 }
                         << QRect(0, 0, 512, 512) << QRect(512, 0, 760, 512) << QRect(0, 512, 512, 333)
                         << QRect(512, 512, 380, 333) << QRect(892, 512, 380, 333);
    // An odd inspector width: the agent inspector takes the larger half.
    QTest::newRow("mdi odd width") << TDefaultLayoutInput { true, { 0, 0, 1285, 800 }, { 1920, 1040 }, 900,
        57, 22 } << QRect(0, 0, 514, 514)
                                   << QRect(514, 0, 763, 514) << QRect(0, 514, 514, 199)
                                   << QRect(514, 514, 382, 199) << QRect(896, 514, 381, 199);
    // Too low for the square map and the planner's least height: the map gives way.
    QTest::newRow("mdi wide and low")
        << TDefaultLayoutInput { true, { 0, 0, 1000, 400 }, { 1920, 1040 }, 500, 27, 20 }
        << QRect(0, 0, 245, 245) << QRect(245, 0, 747, 245) << QRect(0, 245, 245, 100)
        << QRect(245, 245, 374, 100) << QRect(619, 245, 373, 100);
    // Here the free height is 150 - 27 - 20 = 103, less than two 100-high rows, yet the map and
    // the lower row both keep 100, so the lower row reaches below the client area.
    QTest::newRow("mdi far too low") << TDefaultLayoutInput { true, { 0, 0, 1000, 150 }, { 1920, 1040 }, 250,
        27, 20 } << QRect(0, 0, 100, 100)
                                     << QRect(100, 0, 892, 100) << QRect(0, 100, 100, 100)
                                     << QRect(100, 100, 446, 100) << QRect(546, 100, 446, 100);
    // Floating: a 100 high strip above a 1920 x 1040 client area of a 1080 high screen.
    QTest::newRow("floating") << TDefaultLayoutInput { false, { 0, 100, 1920, 880 }, { 1920, 1040 }, 100, 27,
        20 } << QRect(0, 100, 768, 768)
                              << QRect(768, 100, 1144, 768) << QRect(0, 868, 768, 172)
                              << QRect(768, 868, 572, 172) << QRect(1340, 868, 572, 172);
    // Every rectangle is offset by the area's origin at x 1920: the map is 400 = 0.4 × 1000 wide
    // and the system view 1000 - 400 - 8 = 592.
    QTest::newRow("floating on a second screen")
        << TDefaultLayoutInput { false, { 1920, 92, 1000, 600 }, { 1000, 760 }, 92, 27, 20 }
        << QRect(1920, 92, 400, 400) << QRect(2320, 92, 592, 400) << QRect(1920, 492, 400, 268)
        << QRect(2320, 492, 296, 268) << QRect(2616, 492, 296, 268);
}

void TestPositioner::defaultLayout()
{
    QFETCH(TDefaultLayoutInput, input);
    const TDefaultLayout l = DefaultLayoutRects(input);
    QTEST(l.Map, "map");
    QTEST(l.System, "system");
    QTEST(l.Route, "route");
    QTEST(l.Agent, "agent");
    QTEST(l.Station, "station");
}

void TestPositioner::floatingFreeArea()
{
    // The top moves down by the strip and the height loses it twice: 1080 - 2 × 100 = 880 here,
    // and 1024 - 2 × 92 = 840 with the top at 24 + 92 = 116 below.
    QCOMPARE(FloatingFreeArea({ 0, 0 }, 1920, 1080, 100), QRect(0, 100, 1920, 880));
    QCOMPARE(FloatingFreeArea({ -1280, 24 }, 1280, 1024, 92), QRect(-1280, 116, 1280, 840));
}

void TestPositioner::toolBarHeight_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("rows");
    // The height grows by 30 for each row beyond the first's 27: three rows (87) up to width 445,
    // two (57) from 446 to 816, one (27) from 817 on.
    QTest::newRow("0") << 0 << 87 << 3;
    QTest::newRow("445") << 445 << 87 << 3;
    QTest::newRow("446") << 446 << 57 << 2;
    QTest::newRow("500") << 500 << 57 << 2;
    QTest::newRow("816") << 816 << 57 << 2;
    QTest::newRow("817") << 817 << 27 << 1;
    QTest::newRow("1920") << 1920 << 27 << 1;
}

void TestPositioner::toolBarHeight()
{
    QFETCH(int, width);
    QTEST(ToolBarHeight(width), "height");
    QTEST(ToolBarRows(width), "rows");
}

void TestPositioner::flowRows_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("expected");
    const QList<int> six { 10, 10, 10, 10, 10, 10 };
    // FlowRows gets the item widths, the available width and the wanted row count, and returns the
    // row index of each item.
    QTest::newRow("one row") << six << 100 << 1 << QList<int> { 0, 0, 0, 0, 0, 0 };
    QTest::newRow("two even rows") << six << 100 << 2 << QList<int> { 0, 0, 0, 1, 1, 1 };
    QTest::newRow("three even rows") << six << 100 << 3 << QList<int> { 0, 0, 1, 1, 2, 2 };
    // Rows are balanced by width, not by item count: the 50-wide item alone matches the five
    // 10-wide items, 50 each.
    QTest::newRow("a wide first item")
        << QList<int> { 50, 10, 10, 10, 10, 10 } << 200 << 2 << QList<int> { 0, 1, 1, 1, 1, 1 };
    // When the width cannot hold the items in the wanted rows, more rows are used: two 10-wide
    // items fit in 25, so six items need three rows.
    QTest::newRow("too narrow for two rows") << six << 25 << 2 << QList<int> { 0, 0, 1, 1, 2, 2 };
    // With more rows than items, each item gets its own row and no empty row is reported.
    QTest::newRow("more rows than items") << QList<int> { 10, 10 } << 100 << 3 << QList<int> { 0, 1 };
    QTest::newRow("no items") << QList<int> {} << 100 << 2 << QList<int> {};
}

void TestPositioner::flowRows()
{
    QFETCH(QList<int>, widths);
    QFETCH(int, width);
    QFETCH(int, rows);
    QTEST(FlowRows(widths, width, rows), "expected");
}

void TestPositioner::bringOnScreen_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("expected");
    const QList<QRect> one { { 0, 0, 1280, 1024 } };
    const QList<QRect> two { { 0, 0, 1920, 1080 }, { -1280, 0, 1280, 1024 } };
    QTest::newRow("on screen") << QRect(100, 100, 400, 300) << one << QRect(100, 100, 400, 300);
    QTest::newRow("mostly off the right edge, title reachable")
        << QRect(1100, 100, 400, 300) << one << QRect(1100, 100, 400, 300);
    // A window beyond the right edge is moved until its right edge meets the screen's: 1280 - 400
    // = 880.
    QTest::newRow("from a missing screen to the right")
        << QRect(2000, 200, 400, 300) << one << QRect(880, 200, 400, 300);
    QTest::newRow("title above the screen") << QRect(100, -30, 400, 300) << one << QRect(100, 0, 400, 300);
    // Likewise, 1024 - 300 = 724 brings the whole window back once its title lies below the
    // screen.
    QTest::newRow("title below the screen") << QRect(100, 1010, 400, 300) << one << QRect(100, 724, 400, 300);
    // The row before keeps 180 pixels on screen and stays put, while this one shows only 50 and is
    // moved fully inside.
    QTest::newRow("only a corner visible") << QRect(1230, 100, 400, 300) << one << QRect(880, 100, 400, 300);
    // A window larger than the screen is shrunk to the screen's rectangle.
    QTest::newRow("from a larger screen: shrunk")
        << QRect(-10, 40, 2560, 1400) << one << QRect(0, 0, 1280, 1024);
    // Left of both screens, the window goes to the nearer one and meets its left edge at -1280.
    QTest::newRow("nearest of two screens")
        << QRect(-3000, 100, 400, 300) << two << QRect(-1280, 100, 400, 300);
    QTest::newRow("on the second screen")
        << QRect(-1000, 100, 400, 300) << two << QRect(-1000, 100, 400, 300);
    QTest::newRow("no screens") << QRect(5000, 5000, 10, 10) << QList<QRect> {} << QRect(5000, 5000, 10, 10);
}

void TestPositioner::bringOnScreen()
{
    QFETCH(QRect, rect);
    QFETCH(QList<QRect>, screens);
    const QRect result = BringOnScreen(rect, screens);
    QTEST(result, "expected");
    // Applying BringOnScreen again must not move the result, so every placement it returns is one
    // it accepts.
    QCOMPARE(BringOnScreen(result, screens), result); // once back, it stays
}

QTEST_GUILESS_MAIN(TestPositioner)
#include "tst_positioner.moc"
