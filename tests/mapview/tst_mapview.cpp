// The map's projection and view operations, hit tests and hovering, on the tiny universe.
#include "mapfixture.h"
#include "mapview/uMapOverlays.h"

#include <QTest>

// Registers TIntRect with Qt's meta-type system so the data-driven tests below can put it in a
// QTest column and read it back with QFETCH.
Q_DECLARE_METATYPE(TIntRect)

class TestMapView : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a map coordinate and the pixel it must land on. The scale comes from the
    // shorter side of the surface, so the 300x100 and 50x400 rows use 10 and 20 map units per
    // pixel. Ties round to even: 5 / 10 = 0.5 goes to 0, 15 / 10 = 1.5 goes to 2, and 25 / 10 =
    // 2.5 goes to 2.
    void projectionRoundsTiesToEven_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qint32>("mx");
        QTest::addColumn<int>("sx");
        // View 0 .. 1000 across: 10 map units per pixel on a 100-pixel square.
        QTest::newRow("0.5 down to 0") << QSize(100, 100) << 5 << 0;
        QTest::newRow("1.5 up to 2") << QSize(100, 100) << 15 << 2;
        QTest::newRow("2.5 down to 2") << QSize(100, 100) << 25 << 2;
        QTest::newRow("right edge") << QSize(100, 100) << 1000 << 100;
        QTest::newRow("wide surface uses its height") << QSize(300, 100) << 1000 << 100;
        QTest::newRow("tall surface uses its width") << QSize(50, 400) << 1000 << 50;
        // -36 / 10 = -3.6 rounds to -4, so coordinates left of the view give negative pixels
        // rather than being held at 0.
        QTest::newRow("left of the view") << QSize(100, 100) << -36 << -4;
    }
    // The view is square and starts at the origin, so the same coordinate must give the same pixel
    // on both axes.
    void projectionRoundsTiesToEven()
    {
        QFETCH(QSize, size);
        QFETCH(qint32, mx);
        QFETCH(int, sx);
        const TMapProjection p(TIntRect { 0, 0, 1000, 1000 }, size);
        QCOMPARE(p.ScreenX(mx), sx);
        QCOMPARE(p.ScreenY(mx), sx);
        // The inverse maps the pixel back onto the map unit it stands for.
        const int side = std::min(size.width(), size.height());
        // The inverse is not an exact round trip: pixel 2 on a 100-pixel side maps back to 20, not
        // to the 25 that produced it.
        QCOMPARE(p.MapXAt(sx), RoundToInt(sx * (1000.0 / side)));
    }

    // The view has no height. The expected values show X still spreading 1000 units over 100
    // pixels (500 gives 50), while Y is measured from Top at one pixel per unit (12 - 7 = 5).
    void flatViewUsesScaleOne()
    {
        const TMapProjection p(TIntRect { 0, 7, 1000, 7 }, QSize(100, 100));
        QCOMPARE(p.ScreenY(12), 5);
        QCOMPARE(p.ScreenX(500), 50);
    }

    void farPointsAreHeldOffTheSurface()
    {
        // A view one unit wide on a large surface puts distant systems billions of pixels away.
        const TMapProjection p(TIntRect { 0, 0, 1, 1 }, QSize(4096, 4096));
        // At 4096 pixels per unit, 1000000 units would be about 4.1 billion pixels, which is past
        // the int range; the projection holds the result at plus or minus 2^30 on both axes
        // instead.
        QCOMPARE(p.ScreenX(1000000), 1 << 30);
        QCOMPARE(p.ScreenY(-1000000), -(1 << 30));
        // A held-off point still counts as off the surface, while the view's own right edge, 1
        // unit, maps to exactly 4096.
        QVERIFY(!p.OnSurface(p.ToScreen(1000000, 0)));
        QCOMPARE(p.ScreenX(1), 4096);
    }

    // The 100x80 surface with an 80-unit square view gives one unit per pixel, so MapX equals
    // ScreenX here. Visibility includes the pixels at W and H themselves and ends one past them. A
    // system whose region is hidden is not visible, even at an in-range position.
    void visibleUpToTheEdges()
    {
        TinyMap m(QSize(100, 80));
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        g.ViewState.View = TIntRect { 0, 0, 80, 80 }; // one map unit per pixel
        TSystem* s = m.system(QStringLiteral("Aldera"));
        s->MapY = 40;
        s->MapX = 100;
        QVERIFY(IsVisible(*s)); // ScreenX = W
        s->MapX = 101;
        QVERIFY(!IsVisible(*s)); // W + 1
        s->MapX = 0;
        s->MapY = 80;
        QVERIFY(IsVisible(*s)); // ScreenY = H
        s->MapY = -1;
        QVERIFY(!IsVisible(*s));
        s->MapY = 40;
        s->Region->Visible = false;
        QVERIFY(!IsVisible(*s));
    }

    // The dot rows match 55 divided by the zoom with the fraction dropped: 55 / 14 = 3.9 gives 3,
    // and 55 / 110 gives 0. The radius is half the dot, rounded, plus one: dot 3 gives 2 + 1 = 3,
    // and dot 4 gives 2 + 1 = 3.
    void dotSizes_data()
    {
        QTest::addColumn<qint32>("zoom");
        QTest::addColumn<qint32>("dot");
        QTest::addColumn<qint32>("radius");
        QTest::newRow("all systems") << 110 << 0 << 1;
        QTest::newRow("27") << 27 << 2 << 2;
        QTest::newRow("14") << 14 << 3 << 3; // 1.5 rounds to 2
        QTest::newRow("13") << 13 << 4 << 3;
        QTest::newRow("5") << 5 << 11 << 7; // 5.5 rounds to 6
        QTest::newRow("zero counts as 1") << 0 << 55 << 29; // 27.5 rounds to 28
    }
    void dotSizes()
    {
        QFETCH(qint32, zoom);
        QFETCH(qint32, dot);
        QFETCH(qint32, radius);
        QCOMPARE(DotSizeFor(zoom), dot);
        QCOMPARE(DotRadius(dot), radius);
    }

    // The text is 110 / zoom written as a rounded percentage, so 11000 / 13 = 846.2 reads "846%".
    // A zoom of 110 is the show-all view and reads "100%"; a zoom of 0 cannot be divided by, so it
    // is shown as a bound instead.
    void scaleText_data()
    {
        QTest::addColumn<qint32>("zoom");
        QTest::addColumn<QString>("text");
        QTest::newRow("all systems") << 110 << QStringLiteral("100%");
        QTest::newRow("13") << 13 << QStringLiteral("846%");
        QTest::newRow("440") << 440 << QStringLiteral("25%");
        QTest::newRow("1") << 1 << QStringLiteral("11000%");
        QTest::newRow("0") << 0 << QStringLiteral("> 11000%");
    }
    void scaleText()
    {
        QFETCH(qint32, zoom);
        QFETCH(QString, text);
        QCOMPARE(ScaleText(zoom), text);
    }

    // The map spans 0 .. 1000000, and ShowAllSystems adds 5 % of that on each side, giving a view
    // 1100000 wide. The zoom percent is view width / 10000, which is 110; that gives dot size 0
    // and the "100%" text. Exactly one frame is presented.
    void showAllReads100Percent()
    {
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        QCOMPARE(g.MapBounds, (TIntRect { 0, 0, 1000000, 1000000 }));
        ShowAllSystems(g);
        QCOMPARE(g.ViewState.View, (TIntRect { -50000, -50000, 1050000, 1050000 }));
        QCOMPARE(ZoomPercent(g), 110);
        QCOMPARE(DotSize(g), 0);
        QCOMPARE(ScaleText(ZoomPercent(g)), QStringLiteral("100%"));
        QCOMPARE(m.surface.PresentCount(), 1);
    }

    void nothingDrawnBeforeTheFirstView()
    {
        TinyMap m(QSize(64, 64));
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        // A redraw with no view set yet still presents a frame.
        m.redraw();
        QCOMPARE(m.surface.PresentCount(), 1);
        QCOMPARE(ZoomPercent(g), 100); // no view yet: the scale reads 100 %
        // Every pixel must be black. Masking with 0xFFFFFF drops the alpha byte, so only red,
        // green and blue are compared.
        const QImage img = m.image();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                QCOMPARE(img.pixel(x, y) & 0xFFFFFF, 0u);
    }

    void noSurfaceNoFrame()
    {
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        // An empty size leaves nothing to draw on: the view is still recalculated, but no frame is
        // presented.
        m.surface.Resize(QSize());
        ShowAllSystems(m.g());
        QCOMPARE(m.surface.PresentCount(), 0);
        QCOMPARE(
            m.g().ViewState.View, (TIntRect { -50000, -50000, 1050000, 1050000 })); // the view still changes
    }

    void showSystemCentresA26000Square()
    {
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        TSystem* s = m.system(QStringLiteral("Esk"));
        s->MapX = 500000;
        s->MapY = 500000;
        TSystem* selected = m.system(QStringLiteral("Glint"));
        // A different system is selected first, to check that ShowSystem leaves the selection
        // untouched.
        g.SelectedSystem = selected;
        ShowSystem(g, s);
        // 500000 -+ 12999.5: the halves go to the even neighbours.
        QCOMPARE(g.ViewState.View, (TIntRect { 487000, 487000, 513000, 513000 }));
        QCOMPARE(g.SelectedSystem, selected);
        // A null system is ignored, so the view stays where the last call put it.
        ShowSystem(g, nullptr);
        QCOMPARE(g.ViewState.View, (TIntRect { 487000, 487000, 513000, 513000 }));
    }

    // The three rows are the same rectangle dragged from different corners. All must give the same
    // view, so the corners are put in order before use.
    void zoomRectangleEitherDirection_data()
    {
        QTest::addColumn<TIntRect>("pixels");
        QTest::newRow("top left to bottom right") << TIntRect { 100, 120, 300, 220 };
        QTest::newRow("bottom right to top left") << TIntRect { 300, 220, 100, 120 };
        QTest::newRow("bottom left to top right") << TIntRect { 100, 220, 300, 120 };
    }
    void zoomRectangleEitherDirection()
    {
        QFETCH(TIntRect, pixels);
        TinyMap m(QSize(550, 550));
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        ShowAllSystems(g); // 2000 map units per pixel
        // The dragged rectangle is set first so the test can see ZoomToSurfaceRect clear it. A
        // Left of MaxInt marks that no rectangle is showing.
        g.ViewState.ZoomRect = pixels;
        // Pixel 100 is -50000 + 100 x 2000 = 150000, and pixel 300 is 550000. The 200000-unit
        // height is then widened by 100000 on each side to match the 400000 width.
        ZoomToSurfaceRect(g, pixels);
        // 150000 .. 550000 across, 190000 .. 390000 down, made square about its middle.
        QCOMPARE(g.ViewState.View, (TIntRect { 150000, 90000, 550000, 490000 }));
        QCOMPARE(g.ViewState.ZoomRect.Left, MaxInt);
    }

    void zoomRectangleWithoutAreaKeepsTheView_data()
    {
        QTest::addColumn<TIntRect>("rect");
        QTest::newRow("no width") << TIntRect { 500, 100, 500, 900 };
        QTest::newRow("no height") << TIntRect { 100, 300, 900, 300 };
    }
    // A zero-width or zero-height rectangle leaves the view alone and presents no frame.
    void zoomRectangleWithoutAreaKeepsTheView()
    {
        QFETCH(TIntRect, rect);
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        ShowAllSystems(g);
        const TIntRect before = g.ViewState.View;
        const int frames = m.surface.PresentCount();
        ZoomToRect(g, rect, 0);
        QCOMPARE(g.ViewState.View, before);
        QCOMPARE(m.surface.PresentCount(), frames);
        // A dragged rectangle still on screen is dropped and wiped.
        g.ViewState.ZoomRect = TIntRect { 10, 10, 10, 40 };
        // Only the cleared rectangle costs a frame; the view is still unchanged.
        ZoomToRect(g, rect, 0);
        QCOMPARE(g.ViewState.View, before);
        QCOMPARE(g.ViewState.ZoomRect.Left, MaxInt);
        QCOMPARE(m.surface.PresentCount(), frames + 1);
    }

    // The shorter side grows equally at both ends to match the longer one. 500 high becomes 1000
    // by adding 250 above and below, and 400 wide becomes 1000 by adding 300 on each side. The
    // margin is a fraction of the size added on every side: 0.01 x 1000 = 10.
    void zoomToRectMakesItSquare_data()
    {
        QTest::addColumn<TIntRect>("rect");
        QTest::addColumn<double>("margin");
        QTest::addColumn<TIntRect>("view");
        QTest::newRow("wide") << TIntRect { 0, 0, 1000, 500 } << 0.0 << TIntRect { 0, -250, 1000, 750 };
        QTest::newRow("tall") << TIntRect { 0, 0, 400, 1000 } << 0.0 << TIntRect { -300, 0, 700, 1000 };
        QTest::newRow("region margin")
            << TIntRect { 0, 0, 1000, 1000 } << 0.01 << TIntRect { -10, -10, 1010, 1010 };
    }
    void zoomToRectMakesItSquare()
    {
        QFETCH(TIntRect, rect);
        QFETCH(double, margin);
        QFETCH(TIntRect, view);
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        ZoomToRect(m.g(), rect, margin);
        QCOMPARE(m.g().ViewState.View, view);
    }

    void panBy100PixelsMovesTheContent_data()
    {
        QTest::addColumn<QPoint>("drag");
        QTest::newRow("right") << QPoint(100, 0);
        QTest::newRow("left and down") << QPoint(-100, 100);
    }
    // At 2000 units per pixel, a 100-pixel drag moves the system exactly 100 pixels in the drag's
    // direction, and the view keeps its 1100000 width.
    void panBy100PixelsMovesTheContent()
    {
        QFETCH(QPoint, drag);
        TinyMap m(QSize(550, 550));
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        ShowAllSystems(g);
        // Jumps are switched on before panning; afterwards the view must still be in full detail.
        g.JumpsReady = g.Display.DrawJumps = true;
        const TSystem* s = m.system(QStringLiteral("Kiln"));
        const QPoint before = m.at(s);
        PanByPixels(g, drag.x(), drag.y());
        QCOMPARE(m.at(s), before + drag);
        QVERIFY(g.ViewState.FullDetail);
        QCOMPARE(g.ViewState.View.Width(), 1100000);
    }

    // Pan shifts both edges of each axis by the same number of map units, so the width and height
    // stay at 100.
    void panAddsToBothEdges()
    {
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        g.ViewState.View = TIntRect { 10, 20, 110, 120 };
        Pan(g, -5, 7);
        QCOMPARE(g.ViewState.View, (TIntRect { 5, 27, 105, 127 }));
    }

    void zoomInActionStopsAt2Percent()
    {
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        ShowAllSystems(g);
        int steps = 0;
        // Each step zooms in by 1.5 until ZoomInAllowed refuses. The 100-step cap stops a broken
        // limit from looping forever, and the first check below fails if the cap was reached.
        while (ZoomInAllowed(g) && steps < 100) {
            ZoomAtCentre(g, 1.5);
            ++steps;
        }
        QVERIFY(steps < 100);
        QVERIFY(ZoomPercent(g) <= 2);
        // This turns the zoom percent back into the scale text's figure, which must read at least
        // 5500 %.
        QVERIFY(100.0 / (ZoomPercent(g) / 110.0) >= 5500);
        // The limit stops before the view shrinks to a single unit.
        QVERIFY(g.ViewState.View.Width() > 1);
    }

    void wheelZoomsInToOneMapUnit()
    {
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        ShowAllSystems(g);
        const TSystem* s = m.system(QStringLiteral("Tarn"));
        // Sixty steps of 1.5 would shrink the view far below one unit. It must stop at one or two
        // units and keep the system in view.
        for (int i = 0; i < 60; ++i)
            ZoomAt(g, s->MapX, s->MapY, 1.5);
        // The edges round separately: one or two units remain.
        QVERIFY(g.ViewState.View.Width() >= 1 && g.ViewState.View.Width() <= 2);
        QVERIFY(g.ViewState.View.Height() >= 1 && g.ViewState.View.Height() <= 2);
        QVERIFY(IsVisible(*s));
        // A view already one unit wide cannot shrink any further.
        g.ViewState.View = TIntRect { 10, 10, 11, 11 };
        ZoomAt(g, 10, 10, 1.5); // 1 / 1.5 rounds back to 1
        QCOMPARE(g.ViewState.View, (TIntRect { 10, 10, 11, 11 }));
    }

    void zoomingInNeverEmptiesTheView()
    {
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        // About the middle of a 2-unit view both edges would round to 10.
        g.ViewState.View = TIntRect { 9, 9, 11, 11 };
        ZoomAt(g, 10, 10, 1.5);
        // The result is the single unit from 10 to 11, and a second zoom at that size must not
        // empty it either.
        QCOMPARE(g.ViewState.View, (TIntRect { 10, 10, 11, 11 }));
        ZoomAt(g, 10, 10, 1.5);
        QVERIFY(g.ViewState.View.Width() >= 1 && g.ViewState.View.Height() >= 1);
    }

    void zoomOutStopsAt25Percent()
    {
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        ShowAllSystems(g);
        QVERIFY(ZoomOutAllowed(g));
        int steps = 0;
        qint32 previous = ZoomPercent(g);
        // Each step zooms out by 0.66 until ZoomOutAllowed refuses. The last step starts below 440
        // % and ends at or above it, so one step may cross the limit, but no step may start from
        // it.
        while (ZoomOutAllowed(g) && steps < 100) {
            previous = ZoomPercent(g);
            ZoomAtCentre(g, 0.66);
            ++steps;
        }
        QVERIFY(steps < 100);
        QVERIFY(previous < 440);
        QVERIFY(ZoomPercent(g) >= 440);
        // The limit is on the zoom percent, view width / 10000. A width of 4390000 is 439 % and
        // may still zoom out; 4400000 is 440 % and may not.
        g.ViewState.View = { 0, 0, 4390000, 4390000 };
        QVERIFY(ZoomOutAllowed(g));
        g.ViewState.View = { 0, 0, 4400000, 4400000 };
        QVERIFY(!ZoomOutAllowed(g));
    }

    void zoomAtKeepsThePointInPlace()
    {
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        ShowAllSystems(g);
        const TIntRect start = g.ViewState.View;
        const TSystem* s = m.system(QStringLiteral("Noll"));
        const QPoint before = m.at(s);
        // 1100000 / 1.5 = 733333.3, so the new view is 733333 wide. The system must stay within
        // one pixel of where it was on screen.
        ZoomAt(g, s->MapX, s->MapY, 1.5);
        QCOMPARE(g.ViewState.View.Width(), 733333);
        QVERIFY((m.at(s) - before).manhattanLength() <= 1);
        // Zooming out by 0.66 around the same point must again keep it within a pixel.
        ZoomAt(g, s->MapX, s->MapY, 0.66);
        QVERIFY((m.at(s) - before).manhattanLength() <= 1);
        // 1.5 x 0.66 = 0.99: the view does not come back exactly.
        QVERIFY(g.ViewState.View != start);
        QCOMPARE(g.ViewState.View.Width(), 1111111);
    }

    void zoomingFarOutKeepsTheViewInRange()
    {
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        ShowAllSystems(g);
        // Dragging with both buttons can ask for 0.02 again and again.
        for (int i = 0; i < 20; ++i)
            ZoomAtCentre(g, 0.02);
        QVERIFY(g.ViewState.View.Left < 0 && g.ViewState.View.Right > 1000000);
        // The difference is taken in double so that the test's own subtraction cannot overflow.
        QVERIFY(double(g.ViewState.View.Right) - g.ViewState.View.Left <= 1000000001.0);
        QCOMPARE(g.ViewState.View.Width(), g.ViewState.View.Height());
        QVERIFY(ZoomPercent(g) > 0);
        // One step of 1.5 from the held view must shrink it: 1000000001 / 1.5 is about 667
        // million.
        ZoomAtCentre(g, 1.5); // and back in from there
        QVERIFY(g.ViewState.View.Width() < 700000000);
    }

    void zoomAtIgnoresFactorsOfZeroOrLess_data()
    {
        QTest::addColumn<double>("factor");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -0.4;
    }
    // A zero or negative factor must leave the view exactly as it was.
    void zoomAtIgnoresFactorsOfZeroOrLess()
    {
        QFETCH(double, factor);
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        ShowAllSystems(g);
        const TIntRect before = g.ViewState.View;
        ZoomAtCentre(g, factor);
        QCOMPARE(g.ViewState.View, before);
    }

    void bounds()
    {
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        const TConstellation* c
            = g.Constellations.Find(m.system(QStringLiteral("Aldera"))->Constellation->Name);
        // The box starts inverted at MaxInt, so the first system replaces every edge. Right and
        // Bottom are one past the greatest coordinate, which makes them exclusive.
        TIntRect expected { MaxInt, MaxInt, -MaxInt, -MaxInt };
        for (const TSystem* s : c->Systems) {
            expected.Left = std::min(expected.Left, s->MapX);
            expected.Top = std::min(expected.Top, s->MapY);
            expected.Right = std::max(expected.Right, s->MapX + 1);
            expected.Bottom = std::max(expected.Bottom, s->MapY + 1);
        }
        QCOMPARE(ConstellationBounds(*c), expected);

        const TRegion* r = c->Region;
        const TIntRect rb = RegionBounds(*r);
        // Every system of the region must lie inside its bounds under the same half-open rule.
        for (const TSystem* s : r->Systems)
            QVERIFY(s->MapX >= rb.Left && s->MapX < rb.Right && s->MapY >= rb.Top && s->MapY < rb.Bottom);

        // With no route, the route bounds fall back to the whole map.
        QCOMPARE(RouteBounds(g), g.MapBounds);
        TSystem* a = m.system(QStringLiteral("Aldera"));
        TSystem* b = m.system(QStringLiteral("Kiln"));
        g.RouteList.Add(a->Name, a);
        QCOMPARE(RouteBounds(g), g.MapBounds); // one system is not a route yet
        g.RouteList.Add(b->Name, b);
        // With two systems, the route bounds are their least and greatest coordinates, with no +1
        // added, unlike the constellation bounds.
        QCOMPARE(RouteBounds(g),
            (TIntRect { std::min(a->MapX, b->MapX), std::min(a->MapY, b->MapY), std::max(a->MapX, b->MapX),
                std::max(a->MapY, b->MapY) }));

        // ZoomToRegion leaves a margin, so the square view strictly encloses the region box on all
        // four sides.
        ZoomToRegion(g, r);
        const TIntRect v = g.ViewState.View;
        QVERIFY(v.Left < rb.Left && v.Right > rb.Right && v.Top < rb.Top && v.Bottom > rb.Bottom);
        QCOMPARE(v.Width(), v.Height());
    }

    void systemAtCatchRadius_data()
    {
        QTest::addColumn<qint32>("zoom");
        QTest::addColumn<int>("reach");
        QTest::newRow("all systems: 2 pixels") << 110 << 2;
        // Zoom 5 gives dot 11 and radius 7, as in the dot-size rows.
        QTest::newRow("dot 11: 7 pixels") << 5 << 7;
    }
    // m.view sets a view zoom * 10000 wide about the system, so ZoomPercent equals the row's zoom.
    // The catch area is a circle of radius reach pixels: reach along one axis is inside, but reach
    // across and 1 down is just outside, since reach^2 + 1 > reach^2.
    void systemAtCatchRadius()
    {
        QFETCH(qint32, zoom);
        QFETCH(int, reach);
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        TSystem* s = m.system(QStringLiteral("Hestra"));
        m.view(s, zoom * 10000);
        QCOMPARE(ZoomPercent(g), zoom);
        const QPoint p = m.at(s);
        QCOMPARE(SystemAt(g, p.x(), p.y()), s);
        QCOMPARE(SystemAt(g, p.x() + reach, p.y()), s);
        QCOMPARE(SystemAt(g, p.x(), p.y() - reach), s);
        QCOMPARE(SystemAt(g, p.x() + reach, p.y() + 1), nullptr); // just outside the circle
        QCOMPARE(SystemAt(g, p.x() - reach - 1, p.y()), nullptr);
        // Systems in a hidden region cannot be hit.
        s->Region->Visible = false;
        QCOMPARE(SystemAt(g, p.x(), p.y()), nullptr);
    }

    // RegionAt hits by each region's bounding box. When the first and second boxes overlap, the
    // first region is returned.
    void regionAtSkipsHiddenAndPrefersTheFirst()
    {
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        ShowAllSystems(g);
        TRegion* first = g.Regions[0];
        TRegion* second = g.Regions[1];
        const TMapProjection p = Projection(g);
        const TIntRect b = RegionBounds(*first);
        const QPoint inside = p.ToScreen((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
        QCOMPARE(RegionAt(g, inside.x(), inside.y()), first);
        // Make the second region's box cover the same spot: the first still wins.
        TSystem* far = second->Systems.front();
        const qint32 oldX = far->MapX, oldY = far->MapY;
        // Moving one of the second region's systems onto the first box's top-left corner stretches
        // the second box over the test point.
        far->MapX = b.Left;
        far->MapY = b.Top;
        TIntRect b2 = RegionBounds(*second);
        QVERIFY(b2.Left <= (b.Left + b.Right) / 2 && b2.Top <= (b.Top + b.Bottom) / 2);
        QCOMPARE(RegionAt(g, inside.x(), inside.y()), first);
        // Hidden regions are skipped, so hiding them in turn passes the hit to the second region
        // and then to nothing.
        first->Visible = false;
        QCOMPARE(RegionAt(g, inside.x(), inside.y()), second);
        second->Visible = false;
        QCOMPARE(RegionAt(g, inside.x(), inside.y()), nullptr);
        // The system is moved back so that no other bounds stay changed. A point left of and above
        // the map hits no region.
        far->MapX = oldX;
        far->MapY = oldY;
        QCOMPARE(RegionAt(g, -5000, -5000), nullptr);
    }

    void hoverSetsHintStatusAndHotSystem()
    {
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        ShowAllSystems(g);
        TSystem* s = m.system(QStringLiteral("Pell"));
        const QPoint p = m.at(s);
        const int frames = m.surface.PresentCount();
        // With hot-tracking off, hovering a system still shows the hint as name, constellation and
        // region, puts the name in the status and sets HotSystem. It returns false and presents no
        // frame.
        g.Display.HotTrack = false;
        QVERIFY(!HoverAt(g, p.x(), p.y()));
        QCOMPARE(
            m.surface.Hint(), QStringLiteral("Pell - %1 - %2").arg(s->Constellation->Name, s->Region->Name));
        QVERIFY(m.surface.HintShown());
        QCOMPARE(m.surface.Status(), QStringLiteral("Pell"));
        QCOMPARE(g.HotSystem, s);
        QCOMPARE(m.surface.PresentCount(), frames); // no redraw without hot-tracking

        // Moving off every system hides and empties both the hint and the status.
        QVERIFY(!HoverAt(g, -100, -100));
        QVERIFY(!m.surface.HintShown());
        QCOMPARE(m.surface.Hint(), QString());
        QCOMPARE(m.surface.Status(), QString());
        QCOMPARE(g.HotSystem, s); // cleared only while hot-tracking
    }

    // Here HoverAt returns true exactly when it presents a frame, which happens only when the hot
    // system changes.
    void hoverRedrawsOnlyWhenTheHotSystemChanges()
    {
        TinyMap m;
        QVERIFY2(m.ok(), qPrintable(m.error));
        TGalaxy& g = m.g();
        ShowAllSystems(g);
        g.Display.HotTrack = true;
        TSystem* s = m.system(QStringLiteral("Pell"));
        const QPoint p = m.at(s);
        int frames = m.surface.PresentCount();

        // Empty space, nothing hot: no frame however often the mouse moves.
        for (int x = 0; x < 5; ++x)
            QVERIFY(!HoverAt(g, x, 0));
        QCOMPARE(m.surface.PresentCount(), frames);

        QVERIFY(HoverAt(g, p.x(), p.y()));
        QCOMPARE(m.surface.PresentCount(), ++frames);
        // One pixel across is inside the 2-pixel catch radius at the show-all zoom, so Pell stays
        // hot.
        QVERIFY(!HoverAt(g, p.x() + 1, p.y())); // still the same system
        QCOMPARE(m.surface.PresentCount(), frames);

        QVERIFY(HoverAt(g, 0, 0)); // leaving it clears the ring
        QCOMPARE(g.HotSystem, nullptr);
        QCOMPARE(m.surface.PresentCount(), ++frames);
        // Moving to empty space again after the ring is cleared changes nothing and costs no
        // frame.
        QVERIFY(!HoverAt(g, 1, 0));
        QCOMPARE(m.surface.PresentCount(), frames);
    }
};

// QTEST_MAIN supplies main and runs every private slot. Because the Q_OBJECT class is declared in
// this .cpp file, moc's output is included at the end.
QTEST_MAIN(TestMapView)
#include "tst_mapview.moc"
