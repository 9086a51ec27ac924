// Frames of the tiny universe drawn into QImages (pixels at the projected points) and onto a
// recording device (the lines and texts a frame issues).
#include "mapfixture.h"
#include "mapview/uMapOverlays.h"

#include <QPaintEngine>
#include <QTest>

#include <algorithm>
#include <set>

namespace {

// Keeps the lines and texts it is asked to draw; everything else is dropped.
class TRecordingEngine : public QPaintEngine {
public:
    // One text item as the engine received it, with its baseline rounded to whole pixels so tests
    // can compare it exactly against the integer screen points of the fixture.
    struct Text {
        QString text;
        QPoint baseline;
    };
    // Claims every paint feature, so QPainter has no reason to fall back on its own emulation and
    // the lines and text items reach the overrides below as the frame issues them.
    TRecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    // Begin and end always succeed, so a QPainter opened on the recording device is active and
    // forwards its calls here.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override { }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    // Integer lines are appended unchanged, in the order they were issued, so tests can count the
    // lines of a frame.
    void drawLines(const QLine* lines, int n) override { Lines.insert(Lines.end(), lines, lines + n); }
    // Floating-point lines are rounded to integer endpoints with toLine, so both overloads store
    // the same kind of QLine and match the fixture's projected QPoints.
    void drawLines(const QLineF* lines, int n) override
    {
        for (int i = 0; i < n; ++i)
            Lines.push_back(lines[i].toLine());
    }
    void drawPath(const QPainterPath&) override { }
    void drawPoints(const QPointF*, int) override { }
    void drawPoints(const QPoint*, int) override { }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override { }
    void drawRects(const QRect*, int) override { }
    void drawRects(const QRectF*, int) override { }
    void drawEllipse(const QRectF&) override { }
    void drawEllipse(const QRect&) override { }
    // Keeps only the string and the baseline point QPainter passes, rounded to a QPoint; font and
    // format are not recorded.
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        Texts.push_back({ item.text(), p.toPoint() });
    }
    Type type() const override { return QPaintEngine::User; }

    // Both lists only grow. A fresh device starts them empty, which is why every test records one
    // frame onto a new TRecordingDevice.
    std::vector<QLine> Lines;
    std::vector<Text> Texts;
};

// Paint device of a fixed pixel size whose engine is a TRecordingEngine, so DrawFrame can run
// against it and leave only its recorded lines and texts, not pixels.
class TRecordingDevice : public QPaintDevice {
public:
    explicit TRecordingDevice(QSize size)
        : m_size(size)
    {
    }
    // paintEngine is const in QPaintDevice, so the engine member is mutable. Each device owns
    // exactly one recorder, and every painter on the device writes into it.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    TRecordingEngine& engine() { return m_engine; }

protected:
    // The metrics describe a 96 dpi, 32-bit screen of the given size, so fonts and pixel sizes
    // resolve as they would on an ordinary display.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Millimetres from pixels at 96 dpi, 25.4 mm to the inch, in integer arithmetic.
            // Example: 512 px gives 512 * 254 / 960 = 135.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 1 << 24;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // QPaintDevice expects this metric as the ratio multiplied by
            // devicePixelRatioFScale(). With a ratio of 1, that is the scale itself.
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize m_size;
    mutable TRecordingEngine m_engine;
};

// Draws one frame of the galaxy onto a recording device.
TRecordingEngine& record(TRecordingDevice& device, TGalaxy& g, QSize size, TMapRenderer& renderer)
{
    // The painter lives only inside this function, so the frame is finished when it returns. The
    // returned engine belongs to the device, and the caller must keep the device alive while
    // reading it.
    QPainter painter(&device);
    DrawFrame(g, painter, size, renderer);
    return device.engine();
}

TRecordingEngine& record(TRecordingDevice& device, TGalaxy& g, QSize size)
{
    // A throwaway renderer for tests that only need the recorded output. Tests that inspect
    // PlacedNames or SkippedNames pass their own renderer to the overload above.
    TMapRenderer renderer;
    return record(device, g, size, renderer);
}

// The legend's panel of a frame of that size.
QRect RouteLegendBoxOf(TGalaxy& g, QSize size)
{
    // A frame is built on a scratch image only to ask where the legend's panel lies at this size.
    // Nothing is drawn, and the image is discarded.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    TMapRenderer renderer;
    TMapFrame frame(g, painter, size, renderer);
    return RouteLegendBox(frame);
}

using TPair = std::pair<std::pair<int, int>, std::pair<int, int>>;

// Orders the two endpoints lexicographically, so a link drawn in either direction gives the same
// key. Example: (5,3)–(2,9) and (2,9)–(5,3) both give ((2,9),(5,3)).
TPair unordered(QPoint a, QPoint b)
{
    std::pair<int, int> p { a.x(), a.y() }, q { b.x(), b.y() };
    return p < q ? TPair { p, q } : TPair { q, p };
}

// True if the colour appears anywhere in the 3×3 block around p, which absorbs one pixel of
// rounding in computed midpoints. Points outside the image are skipped, and the alpha byte is
// ignored.
bool near(const QImage& img, QPoint p, QRgb colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (img.valid(p + QPoint(dx, dy))
                && (img.pixel(p + QPoint(dx, dy)) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
    return false;
}

// Counts matching pixels over the rectangle's inclusive bounds, top to bottom and left to right.
// Pixels outside the image are not counted, so rectangles may run past its edges.
int countColour(const QImage& img, const QRect& area, QRgb colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.valid(x, y) && (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++n;
    return n;
}

QRgb rgb(TColor c)
{
    // The alpha byte is masked off so that the result compares equal to the fixture's pixel
    // values.
    return ToRgb(c) & 0xFFFFFF;
}

} // namespace

class TestMapDraw : public QObject {
    Q_OBJECT

private slots:
    void dotColourBySystemColourMode_data()
    {
        QTest::addColumn<int>("mode");
        // Mode 0 colours dots by region and mode 1 by security, matching the expected colour
        // chosen in the test body.
        QTest::newRow("by region") << 0;
        QTest::newRow("by security") << 1;
    }
    void dotColourBySystemColourMode()
    {
        QFETCH(int, mode);
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        g.Display.SystemColourMode = quint8(mode);
        ShowAllSystems(g);
        // At the all-systems view the dot size is 0, so each system is a single pixel at its
        // projected point.
        QCOMPARE(DotSize(g), 0);
        int checked = 0;
        bool sawNegative = false;
        for (const auto& e : g.Systems) {
            const TSystem* s = e.Object;
            const QPoint p = m.at(s);
            bool shared = false;
            // Systems that project onto the same pixel as another are skipped, because only one of
            // them can own that pixel.
            for (const auto& o : g.Systems)
                shared |= o.Object != s && m.at(o.Object) == p;
            if (shared)
                continue;
            const TColor expected = mode == 0 ? s->Region->Colour : s->SecurityColour;
            QCOMPARE(m.pixel(p), rgb(expected));
            // A single pixel: the neighbours stay background.
            QCOMPARE(m.pixel(p + QPoint(1, 0)), rgb(0));
            // At least one checked system must have negative security, so the colouring of
            // negative values is exercised in mode 1 as well.
            sawNegative |= s->Security < 0;
            ++checked;
        }
        // More than 30 systems must have been checked, so the test cannot pass merely because most
        // systems shared pixels.
        QVERIFY(checked > 30);
        QVERIFY(sawNegative);
        // The region without a colour of its own takes the scheme's System colour.
        QCOMPARE(m.region(QStringLiteral("天穹星域"))->Colour, TColor(0xFF8000));
    }

    void hiddenRegionIsNotDrawn()
    {
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        TRegion* hidden = m.region(QStringLiteral("Orvane"));
        hidden->Visible = false;
        // Names are forced on, so their absence for the hidden region means something. The 20×6
        // box below-right of each dot is where its name would fall.
        g.Display.AlwaysNames = true;
        ShowAllSystems(g);
        for (const auto& e : g.Systems) {
            const TSystem* s = e.Object;
            if (s->Region == hidden) {
                QCOMPARE(m.pixel(m.at(s)), rgb(0));
                // Nor its name.
                QCOMPARE(
                    countColour(m.image(), QRect(m.at(s) + QPoint(1, 1), QSize(20, 6)), rgb(hidden->Colour)),
                    0);
            } else {
                // Systems of every other region are still drawn in their region's colour, so
                // hiding one region affects that region only.
                QCOMPARE(m.pixel(m.at(s)), rgb(s->Region->Colour));
            }
        }
    }

    void blockedAndAvoidedRings_data()
    {
        QTest::addColumn<qint32>("threshold");
        QTest::addColumn<QString>("ring");
        // MaxInt gets the Block ring, 10 and 2 get the Avoid ring, and 1 gets no ring. The rows
        // pin the boundary between 2 and 1.
        QTest::newRow("blocked") << MaxInt << QStringLiteral("Block");
        QTest::newRow("avoided") << 10 << QStringLiteral("Avoid");
        QTest::newRow("avoided, 2") << 2 << QStringLiteral("Avoid");
        QTest::newRow("normal") << 1 << QString();
    }
    void blockedAndAvoidedRings()
    {
        QFETCH(qint32, threshold);
        QFETCH(QString, ring);
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        TSystem* s = m.system(QStringLiteral("Jorvik"));
        s->BlockThreshold = threshold;
        ShowSystem(g, s);
        // ShowSystem zooms in to ZoomPercent 3, where DotRadius is 10. That makes the dot large
        // enough to hold both a ring and a band.
        QCOMPARE(ZoomPercent(g), 3);
        const int r = DotRadius(DotSize(g));
        QCOMPARE(r, 10);
        const QPoint p = m.at(s);
        const QRgb own = rgb(s->Region->Colour);
        const QRgb mark = ring.isEmpty() ? own : rgb(g.Colours->GetColor(ring));
        // Samples are taken one pixel inside the top and left edges of the dot. Without a ring,
        // the mark colour is simply the region colour.
        QCOMPARE(m.pixel(p + QPoint(0, -r + 1)), mark); // the ring
        QCOMPARE(m.pixel(p + QPoint(-r + 1, 0)), mark);
        QCOMPARE(m.pixel(p + QPoint(3, -3)), own); // inside, off the band
        QCOMPARE(m.pixel(p), mark); // the band through the middle
        // Two pixels beyond the radius, outside the dot, the background shows.
        QCOMPARE(m.pixel(p + QPoint(-r - 2, 0)), rgb(0)); // outside the dot
    }

    void noRingOnSinglePixelDots()
    {
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TSystem* s = m.system(QStringLiteral("Jorvik"));
        // Blocked at the all-systems view, the single-pixel dot keeps its region colour, and the
        // pixel above it stays background: no ring is drawn.
        s->BlockThreshold = MaxInt;
        ShowAllSystems(m.g());
        QCOMPARE(m.pixel(m.at(s)), rgb(s->Region->Colour));
        QCOMPARE(m.pixel(m.at(s) + QPoint(0, -1)), rgb(0));
    }

    void hotTrackMarksTheHotSystem_data()
    {
        QTest::addColumn<bool>("hotTrack");
        QTest::addColumn<bool>("fullView");
        // Rows cover the full view, where the dot is one pixel, a close view with a large dot, and
        // hot-tracking switched off.
        QTest::newRow("pixels around a single dot") << true << true;
        QTest::newRow("ring around a large dot") << true << false;
        QTest::newRow("hot-tracking off") << false << false;
    }
    void hotTrackMarksTheHotSystem()
    {
        QFETCH(bool, hotTrack);
        QFETCH(bool, fullView);
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        TSystem* s = m.system(QStringLiteral("Umber"));
        g.Display.HotTrack = hotTrack;
        g.HotSystem = s;
        if (fullView)
            ShowAllSystems(g);
        else
            ShowSystem(g, s);
        const QPoint p = m.at(s);
        const QRgb white = rgb(0xFFFFFF);
        const QRgb own = rgb(s->Region->Colour);
        if (fullView) {
            // At the full view the hot dot keeps its colour, and white pixels appear next to it,
            // both diagonally and on the left.
            QCOMPARE(m.pixel(p), own);
            QCOMPARE(m.pixel(p + QPoint(1, 1)), white);
            QCOMPARE(m.pixel(p + QPoint(-1, 0)), white);
            return;
        }
        const int r = DotRadius(DotSize(g));
        // Two 5-pixel strips are scanned just outside the radius, one above the dot and one to its
        // left. Any white pixel there counts as the ring.
        const int ring = countColour(m.image(), QRect(p.x(), p.y() - r - 5, 1, 5), white)
            + countColour(m.image(), QRect(p.x() - r - 5, p.y(), 5, 1), white);
        QCOMPARE(ring > 0, hotTrack);
        // The inside of the dot, off its centre, keeps the region colour, so the ring only
        // surrounds the dot.
        QCOMPARE(m.pixel(p + QPoint(3, -3)), own);
    }

    void routeStartAndDestination_data()
    {
        QTest::addColumn<QStringList>("route"); // destination first
        QTest::addColumn<qint32>("width");
        QTest::addColumn<bool>("centres");
        // Destination first: RouteList[0] is the destination and the last entry is the start.
        const QStringList two { QStringLiteral("Brisk"), QStringLiteral("Aldera") };
        // The view widths give ZoomPercent 9 and 13, as checked below. Only the narrower view,
        // named "radius 4", draws the green and red centres.
        QTest::newRow("radius 4") << two << 90000 << true;
        QTest::newRow("radius 3: no centres") << two << 130000 << false;
        QTest::newRow("one system is the start") << QStringList { QStringLiteral("Aldera") } << 90000 << true;
    }
    void routeStartAndDestination()
    {
        QFETCH(QStringList, route);
        QFETCH(qint32, width);
        QFETCH(bool, centres);
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        for (const QString& name : route)
            g.RouteList.Add(name, m.system(name));
        TSystem* start = g.RouteList[g.RouteList.Count() - 1];
        TSystem* destination = g.RouteList[0];
        // A stack TSystem serves only as a centre for m.view, placed at the integer midpoint of
        // the two ends.
        TSystem centre(&g); // a point half-way between the ends
        centre.MapX = (start->MapX + destination->MapX) / 2;
        centre.MapY = (start->MapY + destination->MapY) / 2;
        m.view(&centre, width);
        QCOMPARE(ZoomPercent(g), width / 10000);
        QVERIFY(IsVisible(*start) && IsVisible(*destination));

        const QRgb yellow = rgb(g.Colours->GetColor(QStringLiteral("Route")));
        QCOMPARE(m.pixel(m.at(start)), centres ? rgb(PureGreen) : yellow);
        // On a one-system route the start is also the destination, so the red-centre check is
        // skipped.
        if (destination != start)
            QCOMPARE(m.pixel(m.at(destination)), centres ? rgb(PureRed) : yellow);
        // The dot itself is the route colour around the centre.
        const int r = DotRadius(DotSize(g));
        // More than 4 route-coloured pixels in the 2r square around the start show that the dot
        // itself keeps the route colour even when its centre is green.
        QVERIFY(countColour(m.image(), QRect(m.at(start) - QPoint(r, r), QSize(2 * r, 2 * r)), yellow) > 4);
    }

    void routeLegend_data()
    {
        QTest::addColumn<QStringList>("route");
        QTest::addColumn<QStringList>("texts");
        // Texts alternate between label and value in drawing order, ending with the scale pair.
        // The jump count is one less than the number of systems: 3 gives 2 and 1 gives 0.
        QTest::newRow("three systems")
            << QStringList { QStringLiteral("Brisk"), QStringLiteral("Glint"), QStringLiteral("Aldera") }
            << QStringList { QStringLiteral("跳跃数"), QStringLiteral("2"), QStringLiteral("最高安全"),
                   QStringLiteral("1.0"), QStringLiteral("最低安全"), QStringLiteral("0.9"),
                   QStringLiteral("平均安全"), QStringLiteral("0.950"), QStringLiteral("比例"),
                   QStringLiteral("100%") };
        QTest::newRow("one system") << QStringList { QStringLiteral("Brisk") }
                                    << QStringList { QStringLiteral("跳跃数"), QStringLiteral("0"),
                                           QStringLiteral("最高安全"), QStringLiteral("0.9"),
                                           QStringLiteral("最低安全"), QStringLiteral("0.9"),
                                           QStringLiteral("平均安全"), QStringLiteral("0.900"),
                                           QStringLiteral("比例"), QStringLiteral("100%") };
        // With no route only the scale pair is drawn, so the route statistics are skipped
        // entirely.
        QTest::newRow("no route") << QStringList()
                                  << QStringList { QStringLiteral("比例"), QStringLiteral("100%") };
    }
    void routeLegend()
    {
        QFETCH(QStringList, route);
        QFETCH(QStringList, texts);
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        // Route names are turned off, so the only texts recorded are those of the legend.
        g.Display.RouteNames = false;
        for (const QString& name : route)
            g.RouteList.Add(name, m.system(name));
        m.surface.Resize(QSize()); // draw only onto the recording device
        ShowAllSystems(g);
        const QSize size(512, 400);
        TRecordingDevice device(size);
        TRecordingEngine& e = record(device, g, size);
        QStringList drawn;
        for (const auto& t : e.Texts)
            drawn << t.text;
        // Compared as an ordered list, so both the set of texts and their drawing order are
        // checked.
        QCOMPARE(drawn, texts);
        // Five lines up from the bottom, labels at x = 5 and values at x = 60.
        if (!e.Texts.empty()) {
            QCOMPARE(e.Texts.front().baseline.x(), 5);
            QCOMPARE(e.Texts.back().baseline.x(), 60);
            // The last value's baseline lies between 10 and 40 pixels above the bottom edge.
            QVERIFY(e.Texts.back().baseline.y() < size.height() - 10);
            QVERIFY(e.Texts.back().baseline.y() > size.height() - 40);
        }
        // One leg between each pair of neighbours on the route.
        QCOMPARE(int(e.Lines.size()), std::max<int>(0, int(route.size()) - 1));
    }

    void unreachableNotice_data()
    {
        QTest::addColumn<bool>("unreachable");
        QTest::newRow("unreachable") << true;
        QTest::newRow("reachable") << false;
    }
    void unreachableNotice()
    {
        QFETCH(bool, unreachable);
        // On a 600×500 map the band covers x 150 to 449 and y 450 to 465, centred on x 300, half
        // the width.
        TinyMap m(QSize(600, 500));
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        g.Unreachable = unreachable;
        ShowAllSystems(g);
        const QRect band(150, 500 - 50, 300, 16);
        QCOMPARE(countColour(m.image(), band, rgb(PureRed)) > 20, unreachable);
        // Navy is sampled with the band moved one pixel right and down, where an offset shadow of
        // the red text falls.
        QCOMPARE(countColour(m.image(), band.translated(1, 1), rgb(Navy)) > 5, unreachable);
        // Centred: as much red left of the middle as right of it, give or take a glyph.
        if (unreachable) {
            // The band is split at x 300. The counts may differ by less than a quarter of their
            // sum. Example: 100 and 80 give a difference of 20, below 45.
            const int left = countColour(m.image(), QRect(150, 450, 150, 16), rgb(PureRed));
            const int right = countColour(m.image(), QRect(300, 450, 150, 16), rgb(PureRed));
            QVERIFY(std::abs(left - right) < (left + right) / 4);
        }
    }

    void smartNames_data()
    {
        QTest::addColumn<qint32>("zoom");
        QTest::addColumn<bool>("always");
        QTest::addColumn<bool>("names");
        // SmartNames changes the picture only at zoom 13. At 14 and 110 there are no names unless
        // AlwaysNames forces them.
        QTest::newRow("13: smart names") << 13 << false << true;
        QTest::newRow("14: none") << 14 << false << false;
        QTest::newRow("110: none") << 110 << false << false;
        QTest::newRow("110 with AlwaysNames") << 110 << true << true;
    }
    void smartNames()
    {
        QFETCH(qint32, zoom);
        QFETCH(bool, always);
        QFETCH(bool, names);
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        TSystem* s = m.system(QStringLiteral("Hestra"));
        g.Display.AlwaysNames = always;
        g.Display.SmartNames = false;
        // m.view takes a view width, and width / 10000 is the zoom percent, so 13 * 10000 gives
        // ZoomPercent 13.
        m.view(s, zoom * 10000);
        QCOMPARE(ZoomPercent(g), zoom);
        // The same view is drawn with SmartNames off and then on; only the difference between the
        // two images is checked.
        const QImage plain = m.image();
        g.Display.SmartNames = true;
        m.redraw();
        const QImage smart = m.image();
        QCOMPARE(smart != plain, zoom == 13);
        // The name sits right of and below the dot, in the dot's colour.
        const int r = DotRadius(DotSize(g));
        // The name's box starts one radius right of and below the dot's centre, 40×12 pixels. More
        // than 5 pixels of the dot's colour count as a name.
        const QRect nameBox(m.at(s) + QPoint(r, r), QSize(40, 12));
        QCOMPARE(countColour(smart, nameBox, rgb(s->Region->Colour)) > 5, names);
    }

    void jumpsDrawnOncePerLink_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("fullDetail");
        QTest::addColumn<QString>("region"); // zoom to it; empty: all systems
        // An empty region means the all-systems view. FullDetail false stands for the frames drawn
        // while dragging.
        QTest::newRow("all systems") << true << true << QString();
        QTest::newRow("one region") << true << true << QStringLiteral("Orvane");
        QTest::newRow("while dragging") << true << false << QString();
        QTest::newRow("jumps not loaded yet") << false << true << QString();
    }
    void jumpsDrawnOncePerLink()
    {
        QFETCH(bool, ready);
        QFETCH(bool, fullDetail);
        QFETCH(QString, region);
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        // addJumps loads the links first, and JumpsReady then says whether the frame may use them.
        m.addJumps();
        g.JumpsReady = ready;
        g.Display.DrawJumps = true;
        if (region.isEmpty())
            ShowAllSystems(g);
        else
            ZoomToRegion(g, m.region(region));
        g.ViewState.FullDetail = fullDetail;

        // Each stored pair of directions is one link; it is drawn when either end is visible.
        std::multiset<TPair> expected;
        int links = 0;
        for (const auto& e : g.Systems)
            for (const auto& j : e.Object->Jumps)
                if (e.Object->ListIndex < j.Target->ListIndex) {
                    ++links;
                    QVERIFY(j.Target->JumpTo(e.Object));
                    if (IsVisible(*e.Object) || IsVisible(*j.Target))
                        expected.insert(unordered(m.at(e.Object), m.at(j.Target)));
                }
        // The fixture holds 44 links. Zooming to a region must leave some of them out but keep
        // more than 5.
        QCOMPARE(links, 44);
        if (!region.isEmpty())
            QVERIFY(expected.size() < 44 && expected.size() > 5);

        // The recording device has the surface's size, so the projection of the recorded frame
        // matches the points given by m.at.
        const QSize size = m.surface.Size();
        TRecordingDevice device(size);
        TRecordingEngine& e = record(device, g, size);
        std::multiset<TPair> drawn;
        for (const QLine& l : e.Lines)
            drawn.insert(unordered(l.p1(), l.p2()));
        if (ready && fullDetail)
            QVERIFY(drawn == expected);
        else
            QVERIFY(drawn.empty());
    }

    // Every name at overview with a route across the map: no two names overlap, route names come
    // first, and a route system goes unnamed only when its name would cover one placed before.
    void namesNeverOverlap_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("panning");
        QTest::newRow("small overview") << QSize(200, 200) << false;
        QTest::newRow("large overview") << QSize(1024, 1024) << false;
        QTest::newRow("panning") << QSize(200, 200) << true;
    }
    void namesNeverOverlap()
    {
        QFETCH(QSize, size);
        QFETCH(bool, panning);
        TinyMap m(size);
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        m.addJumps();
        g.Display.AlwaysNames = true;
        g.Display.RouteNames = true;
        g.ViewState.FullDetail = !panning;
        // Every third system by list index is added to the route, spreading route names across the
        // whole map.
        for (int i = 0; i < g.Systems.Count(); i += 3)
            g.RouteList.Add(g.Systems[i]->Name, g.Systems[i]);
        ShowAllSystems(g);
        TMapRenderer renderer;
        TRecordingDevice device(size);
        // The test keeps its own renderer, so PlacedNames and SkippedNames can be read after the
        // frame.
        record(device, g, size, renderer);

        const auto& placed = renderer.PlacedNames;
        QVERIFY(!placed.empty());
        // Every pair of placed names is compared; the message names the two systems whose boxes
        // intersect.
        for (std::size_t i = 0; i < placed.size(); ++i)
            for (std::size_t j = i + 1; j < placed.size(); ++j)
                QVERIFY2(!placed[i].Box.intersects(placed[j].Box),
                    qPrintable(placed[i].System->Name + QLatin1String(" / ") + placed[j].System->Name));
        // Placed by priority: no route name after another kind.
        QVERIFY(std::is_sorted(placed.begin(), placed.end(),
            [](const auto& a, const auto& b) { return a.Priority < b.Priority; }));
        QSet<const TSystem*> named;
        for (const auto& p : placed)
            named.insert(p.System);
        for (const auto& e : g.RouteList) {
            if (named.contains(e.Object))
                continue;
            // A route system without a name must be listed in SkippedNames. Its box must meet the
            // legend's panel or a route name that was already placed.
            const auto skipped = std::find_if(renderer.SkippedNames.begin(), renderer.SkippedNames.end(),
                [&](const auto& s) { return s.System == e.Object; });
            QVERIFY2(skipped != renderer.SkippedNames.end(), qPrintable(e.Object->Name));
            // It covers the legend's panel or a route name placed before it.
            const bool covers = skipped->Box.intersects(RouteLegendBoxOf(g, size))
                || std::any_of(placed.begin(), placed.end(), [&](const auto& p) {
                       return p.Priority == TMapRenderer::RouteName && p.Box.intersects(skipped->Box);
                   });
            QVERIFY2(covers, qPrintable(e.Object->Name));
        }
        // While panning only the route keeps its names; at rest the others get theirs where room is.
        const bool others = std::any_of(placed.begin(), placed.end(),
            [](const auto& p) { return p.Priority == TMapRenderer::OtherName; });
        // OtherName entries exist only when FullDetail is on. While panning, the route's names are
        // the only ones placed.
        QCOMPARE(others, !panning);
        // On the 200×200 overview at rest the map is crowded, so at least one name must have been
        // skipped.
        if (size.width() < 300 && !panning)
            QVERIFY(!renderer.SkippedNames.empty()); // the small map really is crowded
    }

    void oneWayLinkIsStillDrawn()
    {
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        m.addJumps();
        g.Display.DrawJumps = true;
        ShowAllSystems(g);
        // Drop the way back of one link from the later system: the earlier one must draw it.
        TSystem* later = nullptr;
        TSystem* earlier = nullptr;
        for (const auto& e : g.Systems)
            for (const auto& j : e.Object->Jumps)
                if (!later && j.Target->ListIndex < e.Object->ListIndex) {
                    later = e.Object;
                    earlier = j.Target;
                }
        QVERIFY(later && earlier);
        // A renderer that has drawn the links before must notice the change.
        const QSize size = m.surface.Size();
        TMapRenderer renderer;
        TRecordingDevice before(size);
        // The same renderer draws all 44 links before the change and is reused afterwards, so it
        // has to pick up the new jump list rather than keep what it drew.
        QCOMPARE(int(record(before, g, size, renderer).Lines.size()), 44);
        std::vector<TJump> links;
        std::vector<quint32> offsets { 0 };
        // Rebuilds the flat jump list with offsets: system i's jumps run from offsets[i] to
        // offsets[i+1]. Example: first systems with 3 and 2 jumps give offsets 0, 3, 5. Only the
        // one direction is left out.
        for (const auto& e : g.Systems) {
            for (const TJump& j : e.Object->Jumps)
                if (e.Object != later || j.Target != earlier)
                    links.push_back(j);
            offsets.push_back(quint32(links.size()));
        }
        g.SetJumps(std::move(links), offsets);
        TRecordingDevice device(size);
        TRecordingEngine& e = record(device, g, size, renderer);
        const TPair link = unordered(m.at(earlier), m.at(later));
        // The one-way link appears exactly once, and the total is still 44 lines.
        QCOMPARE(std::count_if(e.Lines.begin(), e.Lines.end(),
                     [&](const QLine& l) { return unordered(l.p1(), l.p2()) == link; }),
            1);
        QCOMPARE(int(e.Lines.size()), 44);
    }

    void jumpColours_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("by kind") << 1;
        QTest::newRow("by security") << 2;
    }
    void jumpColours()
    {
        QFETCH(int, mode);
        // A 1024×1024 map spreads the links out, so their midpoints rarely fall on other lines.
        TinyMap m(QSize(1024, 1024));
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        m.addJumps();
        g.Display.DrawJumps = true;
        g.Display.JumpColourMode = quint8(mode);
        ShowAllSystems(g);
        const QImage img = m.image();
        int kinds[3] = { 0, 0, 0 };
        for (const auto& e : g.Systems) {
            const TSystem* s = e.Object;
            for (const auto& j : s->Jumps) {
                const TSystem* t = j.Target;
                // Each link is checked once, from its end with the higher ListIndex, at the
                // midpoint of its two projected ends.
                if (s->ListIndex < t->ListIndex)
                    continue;
                const QPoint mid = (m.at(s) + m.at(t)) / 2;
                TColor expected = t->SecurityColour; // the earlier system's, as if drawn from both ends
                int kind = 0;
                if (mode == 1) {
                    // Kind 0 means different regions, kind 2 the same constellation, and kind 1
                    // the same region but another constellation. The table is indexed in that
                    // order.
                    kind = s->Region != t->Region ? 0 : s->Constellation == t->Constellation ? 2 : 1;
                    const TColor byKind[3] = { g.Colours->GetColor(QStringLiteral("RegionJump")),
                        g.Colours->GetColor(QStringLiteral("ConstJump")),
                        g.Colours->GetColor(QStringLiteral("SysJump")) };
                    expected = byKind[kind];
                }
                if (near(img, mid, rgb(expected)))
                    ++kinds[kind];
                else
                    QFAIL(qPrintable(QStringLiteral("link %1 - %2 not in its colour").arg(s->Name, t->Name)));
            }
        }
        // In mode 1 every kind must occur at least once, so all three colours are actually tested.
        if (mode == 1)
            QVERIFY(kinds[0] > 0 && kinds[1] > 0 && kinds[2] > 0);
    }

    void regionOutlines_data()
    {
        QTest::addColumn<bool>("outlined");
        QTest::addColumn<bool>("hotTrack");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("outlined, even hidden") << true << false << true;
        QTest::newRow("hot region") << false << true << true;
        QTest::newRow("hot region, hot-tracking off") << false << false << false;
    }
    void regionOutlines()
    {
        QFETCH(bool, outlined);
        QFETCH(bool, hotTrack);
        QFETCH(bool, drawn);
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        TRegion* region = m.region(QStringLiteral("Hollow Drift"));
        region->Outlined = outlined;
        // An outlined region is also made invisible, to show that the outline is still drawn for a
        // hidden region.
        region->Visible = !outlined;
        g.HotRegion = region;
        g.Display.RegionHotTrack = hotTrack;
        ShowAllSystems(g);
        const TMapProjection p = Projection(g);
        const TIntRect b = RegionBounds(*region);
        // The region's bounds are projected to the screen. The left edge is sampled at mid-height
        // and the top edge at mid-width, in the region's colour.
        const int left = p.ScreenX(b.Left), right = p.ScreenX(b.Right) - 1;
        const int top = p.ScreenY(b.Top) + 1, bottom = p.ScreenY(b.Bottom);
        const QRgb colour = rgb(region->Colour);
        QCOMPARE(m.pixel(left, (top + bottom) / 2) == colour, drawn);
        QCOMPARE(m.pixel((left + right) / 2, top) == colour, drawn);
        // The white label under the box's right end.
        QCOMPARE(countColour(m.image(), QRect(right - 60, bottom + 3, 62, 14), rgb(White)) > 5, drawn);
    }

    void charactersStackTheirNames()
    {
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        TSystem* a = m.system(QStringLiteral("Aldera"));
        TSystem* k = m.system(QStringLiteral("Kiln"));
        // Stores a character keyed by "name=system". "Nobody" has no system and "Hidden" is
        // ignored, so neither is expected among the drawn names.
        auto add = [&](const QString& name, TSystem* s, bool ignored = false) {
            auto c = std::make_unique<TCharacterLocation>();
            c->Name = name;
            c->System = s;
            c->Ignored = ignored;
            g.Characters.Add(name + QLatin1Char('=') + (s ? s->Name : QString()), c.release());
        };
        add(QStringLiteral("Ann"), a);
        add(QStringLiteral("Nobody"), nullptr);
        add(QStringLiteral("Hidden"), a, true);
        add(QStringLiteral("Bartholomew"), a);
        add(QStringLiteral("Cy"), k);
        g.Display.ShowCharacters = true;
        m.surface.Resize(QSize());
        ShowAllSystems(g);
        const QSize size(512, 512);
        TRecordingDevice device(size);
        TRecordingEngine& e = record(device, g, size);

        QFont font(MapFontFamily());
        font.setPixelSize(PointsToPixels(10)); // the larger of 10 and 2 x r
        const QFontMetrics fm(font);
        // r is 1 at the all-systems view, so the larger of 10 points and 2 × r gives the font its
        // 10-point pixel size. th is the line height.
        const int r = 1, th = fm.height();
        const TMapProjection p(g.ViewState.View, size);
        // Names are right-aligned to the system's x and stacked one line per character. The first
        // top sits th + r + 6 above the dot, and the ascent turns the top into a baseline.
        // Example: n = 2 lies exactly th below n = 1.
        auto expectAt = [&](const QString& name, const TSystem* s, int n) {
            const QPoint sp = p.ToScreen(*s);
            return QPoint(
                sp.x() - fm.horizontalAdvance(name), sp.y() - th - r - 6 + th * (n - 1) + fm.ascent());
        };
        // After the legend's scale line.
        QStringList names;
        for (const auto& t : e.Texts)
            names << t.text;
        // The scale pair comes first, then the drawn names in the order they were added. Nobody
        // and Hidden are absent.
        QCOMPARE(names,
            (QStringList { QStringLiteral("比例"), QStringLiteral("100%"), QStringLiteral("Ann"),
                QStringLiteral("Bartholomew"), QStringLiteral("Cy") }));
        QCOMPARE(e.Texts[2].baseline, expectAt(QStringLiteral("Ann"), a, 1));
        QCOMPARE(e.Texts[3].baseline, expectAt(QStringLiteral("Bartholomew"), a, 2));
        QCOMPARE(e.Texts[4].baseline, expectAt(QStringLiteral("Cy"), k, 1));
        // Each mark is a cross through the system.
        QCOMPARE(int(e.Lines.size()), 6);
    }

    void myStationDiscsLieUnderTheDots()
    {
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        TSystem* s = m.system(QStringLiteral("Wold"));
        // A station with one office group coloured 0x00FF00 is attached to Wold, so its disc is
        // drawn under the dot.
        TOfficeGroup group;
        group.Colour = 0x00FF00;
        TStation station(&g);
        station.System = s;
        station.OfficeGroups.push_back(&group);
        s->Stations.push_back(&station);
        g.Display.ShowMyStations = true;
        ShowAllSystems(g);
        const QPoint p = m.at(s);
        // Stations are cleared after the frame is drawn, so the galaxy holds no pointer to the
        // stack objects that go out of scope. The pixels are read from the finished image.
        s->Stations.clear();
        QCOMPARE(m.pixel(p), rgb(s->Region->Colour));
        // The disc reaches 8 and 9 pixels from the centre but not 14, and the dot stays on top in
        // its region colour.
        QCOMPARE(m.pixel(p + QPoint(8, 0)), rgb(0x00FF00));
        QCOMPARE(m.pixel(p + QPoint(0, -9)), rgb(0x00FF00));
        QCOMPARE(m.pixel(p + QPoint(14, 0)), rgb(0));
    }

    void zoomRectangleIsDottedWhite()
    {
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        ShowAllSystems(g);
        // The corners are given reversed. The samples along y = 100 and x = 100 show a rectangle
        // drawn from (100,100) to (300,200).
        g.ViewState.ZoomRect = TIntRect { 300, 200, 100, 100 };
        m.redraw();
        const int onTop = countColour(m.image(), QRect(110, 100, 180, 1), rgb(White));
        // Between 30 and 170 of the 180 pixels on the top edge are white, so the edge is broken,
        // not a solid line.
        QVERIFY(onTop > 30 && onTop < 170); // dotted, not solid
        QVERIFY(countColour(m.image(), QRect(100, 110, 1, 80), rgb(White)) > 15);
        ZoomToSurfaceRect(g, TIntRect { 100, 100, 100, 300 }); // no area: dropped and wiped
        QCOMPARE(countColour(m.image(), QRect(110, 100, 180, 1), rgb(White)), 0);
    }

    void securityLegend()
    {
        QImage box(96, 7, QImage::Format_RGB32);
        // The 96×7 image starts black. The painter is scoped so that painting ends before any
        // pixel is read.
        box.fill(Qt::black);
        {
            QPainter p(&box);
            PaintSecurityLegend(p);
        }
        // The legend runs from red at the left through an even mix, about 127 red and 128 green,
        // in the middle to green at the right.
        const QColor left = box.pixelColor(0, 3), middle = box.pixelColor(50, 3),
                     right = box.pixelColor(95, 6);
        QVERIFY(left.red() > 250 && left.green() < 5 && left.blue() == 0);
        QVERIFY(std::abs(middle.red() - 127) < 5 && std::abs(middle.green() - 128) < 5);
        QVERIFY(right.green() > 235 && right.red() < 20);
    }
};

QTEST_MAIN(TestMapDraw)
#include "tst_mapdraw.moc"
