// The map window driven by simulated mouse and wheel events on the tiny universe, and its place
// in the main window: the first view, the zoom actions, the wheel, the planner commands.
#include "app/forms/flowtoolbar.h"
#include "app/forms/main.h"
#include "app/forms/windowlist.h"
#include "app/uPositioner.h"
#include "app/uSession.h"
#include "mapfixture.h"
#include "mapview/forms/map.h"
#include "mapview/uMapOverlays.h"
#include "routing/forms/routePlanner.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

Q_DECLARE_METATYPE(TIntRect)

namespace {

// The map window showing the tiny universe, every call it makes to the windows around it
// recorded.
struct MapWindow {
    // The map is only a data source here. Once AttachGalaxy runs, the galaxy draws on the form's
    // box, not on this 1×1 surface.
    TinyMap map { QSize(1, 1) };
    // The session is declared before the form, which takes it by reference. It is built first and
    // destroyed last.
    TSession session;
    TMapForm form { session };
    // These lists record each session signal in order, so tests can compare exactly what the form
    // reported.
    QList<TSystem*> selected, exclusions;
    QList<TRegion*> regionsShown;
    QStringList status;
    int exclusionRefreshes = 0;

    MapWindow()
    {
        QObject::connect(&session, &TSession::SystemSelected, [this](TSystem* s) { selected << s; });
        QObject::connect(&session, &TSession::RegionShown, [this](TRegion* r) { regionsShown << r; });
        // Only status panel 0 is recorded; texts sent to other panels are dropped.
        QObject::connect(&session, &TSession::StatusText, [this](int panel, const QString& text) {
            if (panel == 0)
                status << text;
        });
        QObject::connect(
            &session, &TSession::ExclusionEditRequested, [this](TSystem* s) { exclusions << s; });
        QObject::connect(&session, &TSession::ExclusionsChanged, [this] { ++exclusionRefreshes; });
        form.resize(400, 400);
        form.show();
        // If the window never becomes exposed or active, or the map failed to load, ready stays
        // false and every test stops at QVERIFY(w.ready).
        if (!QTest::qWaitForWindowExposed(&form))
            return;
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form) || !map.ok())
            return;
        // Moves to where the mouse already is are dropped: start from a corner no test uses.
        QTest::mouseMove(&form, QPoint(399, 399));
        // The galaxy is attached and shown at full view only after the mouse rests in the corner,
        // so the first frame already reflects that position.
        session.AttachGalaxy(&map.g());
        ShowAllSystems(map.g());
        ready = true;
    }
    // The galaxy is detached while the map that owns it still exists. The map is declared first
    // and so is destroyed last.
    ~MapWindow() { session.AttachGalaxy(nullptr); }

    bool ready = false;
    TGalaxy& g() const { return map.g(); }
    TMapBox* box() const { return form.box; }
    TSystem* system(const QString& name) const { return map.system(name); }
    TRegion* region(const QString& name) const { return map.region(name); }
    QPoint at(const TSystem* s) const { return map.at(s); }
    TMapProjection projection() const { return Projection(map.g()); }
    // Converts a surface pixel to map coordinates with the current projection; used to check which
    // map point lies under the mouse.
    QPoint mapPoint(QPoint surface) const
    {
        const TMapProjection p = projection();
        return { p.MapXAt(surface.x()), p.MapYAt(surface.y()) };
    }
    // A running count of frames presented by the box. Tests compare its differences, never its
    // absolute value.
    int presents() const { return form.box->PresentCount(); }

    // A surface point at least 10 pixels from every visible system whose region under the mouse
    // is the given one (nullptr: no region), away from the points to avoid.
    QPoint emptyPoint(const TRegion* inRegion, const QList<QPoint>& avoid = {}) const
    {
        const TMapProjection p = projection();
        // Scans a 3-pixel grid inside a 20-pixel margin. A point is rejected if it lies within
        // Manhattan distance 14 of a visible system or 20 of a point to avoid. The result is
        // (-1,-1) if no point qualifies.
        for (int y = 20; y < p.Height() - 20; y += 3)
            for (int x = 20; x < p.Width() - 20; x += 3) {
                const QPoint q(x, y);
                if (RegionAt(g(), x, y) != inRegion)
                    continue;
                bool clear = true;
                for (const auto& e : g().Systems)
                    if (IsVisible(*e.Object) && (p.ToScreen(*e.Object) - q).manhattanLength() < 14)
                        clear = false;
                for (const QPoint& a : avoid)
                    if ((a - q).manhattanLength() < 20)
                        clear = false;
                if (clear)
                    return q;
            }
        return { -1, -1 };
    }

    QStringList visibleEntries() const
    {
        QStringList names;
        // Object names of the visible entries in menu order, skipping separators.
        for (const QAction* a : form.PopupMenu1->actions())
            if (a->isVisible() && !a->isSeparator())
                names << a->objectName();
        return names;
    }
};

// Turns the wheel over the widget; returns whether the event was accepted.
bool wheel(QWidget* widget, QPoint pos, int delta)
{
    // One notch is an angle delta of 120 on the vertical axis. No pixel delta is given, and the
    // event has no buttons, modifiers or scroll phase.
    QWheelEvent event(QPointF(pos), QPointF(widget->mapToGlobal(pos)), QPoint(), QPoint(0, delta),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // A QEvent is constructed accepted, so acceptance is cleared first. That way the return value
    // shows whether the widget accepted the wheel.
    event.setAccepted(false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

int nonBackground(const QImage& image)
{
    int n = 0;
    // The top-left pixel serves as the background; every pixel that differs from it is counted.
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != background;
    return n;
}

TIntRect viewOfWidth(const QPoint& centre, qint32 width)
{
    // A square view of the given width about the centre. Integer halving drops one unit from odd
    // widths: 5 gives ±2 and a width of 4.
    return { centre.x() - width / 2, centre.y() - width / 2, centre.x() + width / 2, centre.y() + width / 2 };
}

} // namespace

class TestMapForm : public QObject {
    Q_OBJECT

private slots:
    // Every test loads the tiny universe from this database, so the run stops early if it is
    // missing.
    void initTestCase() { QVERIFY(QFile::exists(testsupport::fixtureDir() + "/map.db")); }

    void windowAndMenu()
    {
        MapWindow w;
        QVERIFY(w.ready);
        QCOMPARE(w.form.windowTitle(), QStringLiteral("平面星图"));
        QCOMPARE(w.box()->objectName(), QStringLiteral("box"));
        QCOMPARE(w.box()->size(), QSize(400, 400));
        QCOMPARE(w.box()->cursor().shape(), Qt::CrossCursor);
        // The galaxy's surface is the form's box itself, so frames of the galaxy land in the box's
        // image.
        QCOMPARE(w.g().Surface, static_cast<TMapSurface*>(w.box()));
        // The first view was drawn into the back buffer and shows all systems at 100 %.
        QCOMPARE(w.box()->Image().size(), QSize(400, 400));
        QCOMPARE(ScaleText(ZoomPercent(w.g())), QStringLiteral("100%"));
        QVERIFY(nonBackground(w.box()->Image()) > 0);

        QStringList entries;
        for (const QAction* a : w.form.PopupMenu1->actions())
            entries << (a->isSeparator() ? QStringLiteral("-")
                                         : a->objectName() + QLatin1Char('=') + a->text());
        QCOMPARE(entries,
            QStringList({ "setstart1=设为起点", "setend1=设为终点", "setwaypoint1=添加航标", "-",
                "AddtoExcludeList1=添加到排除列表", "RemovefromExcludelist1=从排除列表删除", "-",
                "Zoomtosystem1=显示星系", "zoomtoregion1=显示星域", "Onlyshowthisregion1=仅显示本星域",
                "Hidethisregion1=不显示本星域", "ShowAllRegions1=显示所有星域", "-", "ResetMap1=重置星图" }));
    }

    void surfaceFollowsTheWindow()
    {
        MapWindow w;
        QVERIFY(w.ready);
        const int before = w.presents();
        w.form.resize(300, 240);
        // The resize reaches the box through events, so the size is polled until the back buffer
        // follows.
        QTRY_COMPARE(w.box()->Image().size(), QSize(300, 240));
        QVERIFY(w.presents() > before); // redrawn at the new size
        QCOMPARE(SurfaceSize(w.g()), QSize(300, 240));

        TMapBox* old = w.box();
        // RecreateSurface replaces the box, and the galaxy must point at the new one.
        w.form.RecreateSurface();
        QVERIFY(w.box() != old);
        QCOMPARE(w.g().Surface, static_cast<TMapSurface*>(w.box()));
    }

    void clickSelectsASystem()
    {
        MapWindow w;
        QVERIFY(w.ready);
        TSystem* aldera = w.system(QStringLiteral("Aldera"));
        const QPoint p = w.at(aldera);
        QTest::mouseClick(w.box(), Qt::LeftButton, {}, p + QPoint(1, 1)); // within the catch radius
        QCOMPARE(w.g().SelectedSystem, aldera);
        QCOMPARE(w.selected, QList<TSystem*>({ aldera }));
        // Both the press point and the last mouse position record the click position, not the
        // system's centre.
        QCOMPARE(w.g().Mouse.DownPoint, p + QPoint(1, 1));
        QCOMPARE(w.g().Mouse.LastMouse, p + QPoint(1, 1));

        // Empty space keeps the selection; before loading completes the 3D view is left alone.
        const QPoint empty = w.emptyPoint(aldera->Region);
        QVERIFY(empty.x() >= 0);
        // Moving over empty space in Aldera's region makes that region the hot one before the
        // click.
        QTest::mouseMove(w.box(), empty);
        QCOMPARE(w.g().HotRegion, aldera->Region);
        QTest::mouseClick(w.box(), Qt::LeftButton, {}, empty);
        QCOMPARE(w.g().SelectedSystem, aldera);
        QCOMPARE(w.selected.size(), 1);
        QVERIFY(w.regionsShown.isEmpty());
        QCOMPARE(w.g().Mouse.DownPoint, empty);

        // Once loading is complete, it switches the 3D view to the region under the mouse.
        w.g().LoadComplete = true;
        // With LoadComplete set, the same click reports the hot region once through RegionShown.
        QTest::mouseClick(w.box(), Qt::LeftButton, {}, empty);
        QCOMPARE(w.regionsShown, QList<TRegion*>({ aldera->Region }));

        // The middle button does nothing at all.
        w.form.MouseDown(Qt::MiddleButton, p.x(), p.y());
        // Called directly with the middle button, MouseDown leaves DownPoint where the last click
        // put it.
        QCOMPARE(w.g().Mouse.DownPoint, empty);
    }

    void panMovesTheMapWithTheMouse()
    {
        MapWindow w;
        QVERIFY(w.ready);
        w.map.addJumps();
        w.g().Display.DrawJumps = true;
        // Jumps are drawn before the drag starts, so a frame with links exists to compare against.
        Redraw(w.g());
        const QPoint start(150, 200);
        const QPoint under = w.mapPoint(start);
        const TIntRect before = w.g().ViewState.View;

        QTest::mousePress(w.box(), Qt::LeftButton, {}, start);
        QTest::mouseMove(w.box(), start + QPoint(100, 0));
        // The map point that was under the mouse still is; the view moved by 100 pixels' worth.
        QCOMPARE(w.mapPoint(start + QPoint(100, 0)), under);
        QCOMPARE(w.g().ViewState.View.Top, before.Top);
        QCOMPARE(w.g().ViewState.View.Width(), before.Width());
        QCOMPARE(w.box()->cursor().shape(), Qt::SizeAllCursor);
        QVERIFY(w.g().ViewState.FullDetail);
        // A copy of the frame drawn during the drag, so it can be compared with the frame drawn
        // after release.
        const QImage dragFrame = w.box()->Image().copy();

        QTest::mouseMove(w.box(), start + QPoint(100, 40));
        QCOMPARE(w.mapPoint(start + QPoint(100, 40)), under); // no jump between moves
        QTest::mouseMove(w.box(), start + QPoint(100, 0));
        const int presents = w.presents();
        QTest::mouseRelease(w.box(), Qt::LeftButton, {}, start + QPoint(100, 0));
        // Releasing draws exactly one frame.
        QCOMPARE(w.presents(), presents + 1);
        QCOMPARE(w.box()->cursor().shape(), Qt::CrossCursor);
        // The frame after the release adds the jumps that dragging left out.
        QVERIFY(nonBackground(w.box()->Image()) > nonBackground(dragFrame));
    }

    void zoomRectangle_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        // Three drag directions span the same screen rectangle, and all must give the same view.
        QTest::newRow("top left to bottom right") << QPoint(100, 120) << QPoint(220, 300);
        QTest::newRow("bottom right to top left") << QPoint(220, 300) << QPoint(100, 120);
        QTest::newRow("bottom left to top right") << QPoint(100, 300) << QPoint(220, 120);
    }
    void zoomRectangle()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        MapWindow w;
        QVERIFY(w.ready);
        w.g().ViewState.ZoomRectMode = true;
        // The corners' map points are taken before the press, while the view is still the full
        // one.
        const QPoint topLeft = w.mapPoint(QPoint(100, 120));
        const QPoint bottomRight = w.mapPoint(QPoint(220, 300));

        QTest::mousePress(w.box(), Qt::LeftButton, {}, from);
        const TIntRect view = w.g().ViewState.View;
        const int presents = w.presents();
        QTest::mouseMove(w.box(), to);
        // While dragging, ZoomRect holds the raw press and move points, unnormalised. Only the
        // rectangle is redrawn: one frame per move.
        QCOMPARE(w.g().ViewState.ZoomRect, (TIntRect { from.x(), from.y(), to.x(), to.y() }));
        QCOMPARE(w.g().ViewState.View, view); // only the rectangle is drawn while dragging
        QCOMPARE(w.presents(), presents + 1);
        QCOMPARE(w.box()->cursor().shape(), Qt::DragMoveCursor);
        QVERIFY(w.g().ViewState.FullDetail);

        QTest::mouseRelease(w.box(), Qt::LeftButton, {}, to);
        // After release, Left returns to MaxInt, the value that stands for "no rectangle".
        QCOMPARE(w.g().ViewState.ZoomRect.Left, MaxInt);
        QCOMPARE(w.box()->cursor().shape(), Qt::CrossCursor);
        // Taller than wide: the view spans the rectangle's height, squared about its centre.
        const TIntRect& v = w.g().ViewState.View;
        QCOMPARE(v.Top, topLeft.y());
        QCOMPARE(v.Bottom, bottomRight.y());
        QCOMPARE(v.Width(), v.Height());
        // The horizontal centres may differ by 1 because of integer halving.
        QVERIFY(std::abs((v.Left + v.Right) / 2 - (topLeft.x() + bottomRight.x()) / 2) <= 1);
    }

    void zeroWidthZoomRectangleKeepsTheView()
    {
        MapWindow w;
        QVERIFY(w.ready);
        w.g().ViewState.ZoomRectMode = true;
        const TIntRect view = w.g().ViewState.View;
        QTest::mousePress(w.box(), Qt::LeftButton, {}, QPoint(100, 100));
        // A drag with no width, straight down, leaves the view as it was and clears the rectangle.
        QTest::mouseMove(w.box(), QPoint(100, 250));
        QTest::mouseRelease(w.box(), Qt::LeftButton, {}, QPoint(100, 250));
        QCOMPARE(w.g().ViewState.View, view);
        QCOMPARE(w.g().ViewState.ZoomRect.Left, MaxInt);
    }

    void bothButtonsZoom_data()
    {
        QTest::addColumn<bool>("withSelection");
        QTest::addColumn<int>("dy");
        QTest::addColumn<double>("factor"); // 0: ignored
        // The factor is the expected divisor of the view width: 1.2 narrows it, zooming in, and
        // 0.5 widens it. The rows moving 50 and 60 down expect no change.
        QTest::newRow("up 10 about the selection") << true << -10 << 1.2;
        QTest::newRow("down 25 about the selection") << true << 25 << 0.5;
        QTest::newRow("up 10 about the centre") << false << -10 << 1.2;
        QTest::newRow("down 50: factor 0 ignored") << true << 50 << 0.0;
        QTest::newRow("down 60: factor below 0 ignored") << false << 60 << 0.0;
    }
    void bothButtonsZoom()
    {
        QFETCH(bool, withSelection);
        QFETCH(int, dy);
        QFETCH(double, factor);
        MapWindow w;
        QVERIFY(w.ready);
        TSystem* hestra = w.system(QStringLiteral("Hestra"));
        // Pressing on Hestra selects it, so the zoom centres on it. Pressing on empty space
        // outside every region leaves nothing selected, and the zoom centres on the map centre, at
        // (200,200) on the 400×400 box.
        const QPoint start = withSelection ? w.at(hestra) : w.emptyPoint(nullptr);
        QVERIFY(start.x() >= 0);
        const QPoint fixedPoint = withSelection ? QPoint(hestra->MapX, hestra->MapY) : MapCentre(w.g());
        const QPoint fixedOnScreen = withSelection ? w.at(hestra) : QPoint(200, 200);
        const TIntRect view = w.g().ViewState.View;

        QTest::mousePress(w.box(), Qt::LeftButton, {}, start);
        // The right button pressed while the left is held starts the two-button zoom; the mouse
        // move that follows applies it.
        QTest::mousePress(w.box(), Qt::RightButton, Qt::NoModifier, start);
        QCOMPARE(w.g().SelectedSystem, withSelection ? hestra : nullptr);
        QTest::mouseMove(w.box(), start + QPoint(5, dy));
        if (factor == 0) {
            QCOMPARE(w.g().ViewState.View, view);
            // When the factor is ignored, LastMouse is not updated either: it stays at the press
            // point.
            QCOMPARE(w.g().Mouse.LastMouse, start);
        } else {
            // Rounding the new edges may add a unit.
            QVERIFY(std::abs(w.g().ViewState.View.Width() - RoundToInt(view.Width() / factor)) <= 1);
            QCOMPARE(w.g().Mouse.LastMouse, start + QPoint(5, dy));
            // The point zoomed about stays where it was on the surface.
            const QPoint now = w.projection().ToScreen(fixedPoint.x(), fixedPoint.y());
            // Allows 2 pixels of rounding in the fixed point's screen position.
            QVERIFY2((now - fixedOnScreen).manhattanLength() <= 2,
                qPrintable(QStringLiteral("%1,%2").arg(now.x()).arg(now.y())));
        }
        // Releasing the right button while the left one is held opens no menu.
        QTest::mouseRelease(w.box(), Qt::RightButton, {}, start + QPoint(5, dy));
        QTest::mouseRelease(w.box(), Qt::LeftButton, {}, start + QPoint(5, dy));
        QVERIFY(!w.form.PopupMenu1->isVisible());
    }

    void wheelOnTheMap()
    {
        MapWindow w;
        QVERIFY(w.ready);
        const QPoint mouse(120, 160);
        QTest::mouseMove(w.box(), mouse); // gives the map the focus
        QVERIFY(w.form.MapHasFocus());
        const QPoint under = w.mapPoint(mouse);
        const qint32 width = w.g().ViewState.View.Width();

        // One notch up divides the width by 1.5 about the mouse, so the map point under the mouse
        // stays put.
        QVERIFY(wheel(w.box(), mouse, 120));
        QCOMPARE(w.g().ViewState.View.Width(), RoundToInt(width / 1.5));
        QCOMPARE(w.mapPoint(mouse), under);
        // Half notches add up to one step.
        wheel(w.box(), mouse, 60);
        // A half notch alone changes nothing; the second half completes the step.
        QCOMPARE(w.g().ViewState.View.Width(), RoundToInt(width / 1.5));
        wheel(w.box(), mouse, 60);
        QCOMPARE(w.g().ViewState.View.Width(), RoundToInt(RoundToInt(width / 1.5) / 1.5));

        // Down zooms out while the scale is above 25 %, and reports the wheel handled either way.
        const qint32 before = w.g().ViewState.View.Width();
        QVERIFY(wheel(w.box(), mouse, -120));
        // One notch down divides the width by 0.66, widening it.
        QCOMPARE(w.g().ViewState.View.Width(), RoundToInt(before / 0.66));
        w.g().ViewState.View = viewOfWidth(under, w.g().MapBounds.Right * 44 / 10); // ZoomPercent 440: 25 %
        Redraw(w.g());
        QCOMPARE(ZoomPercent(w.g()), 440);
        const TIntRect far = w.g().ViewState.View;
        // At ZoomPercent 440 the view stays the same, yet the wheel is still reported as handled.
        QVERIFY(wheel(w.box(), mouse, -120));
        QCOMPARE(w.g().ViewState.View, far);

        // The wheel has no lower limit (the zoom-in action stops at ZoomPercent 2).
        w.g().ViewState.View = viewOfWidth(under, w.g().MapBounds.Right / 50);
        Redraw(w.g());
        // A width of MapBounds.Right / 50 gives ZoomPercent 2, the limit of the zoom-in action;
        // the wheel still goes below it.
        QCOMPARE(ZoomPercent(w.g()), 2);
        wheel(w.box(), mouse, 120);
        QVERIFY(ZoomPercent(w.g()) < 2);
    }

    void keysPanAndZoom()
    {
        MapWindow w;
        QVERIFY(w.ready);
        // The box needs keyboard focus for the key clicks to reach it.
        w.box()->setFocus();
        const TIntRect all = w.g().ViewState.View;
        const QPoint centre = MapCentre(w.g());
        QTest::keyClick(w.box(), Qt::Key_Plus);
        QVERIFY(std::abs(w.g().ViewState.View.Width() - RoundToInt(all.Width() / 1.5)) <= 1);
        QVERIFY((MapCentre(w.g()) - centre).manhattanLength() <= 2);
        // Right moves the view right: the map point at the centre moves with it.
        const QPoint before = MapCentre(w.g());
        const int presents = w.presents();
        QTest::keyClick(w.box(), Qt::Key_Right);
        QVERIFY(MapCentre(w.g()).x() > before.x());
        QCOMPARE(MapCentre(w.g()).y(), before.y());
        QVERIFY(w.presents() > presents);
        QTest::keyClick(w.box(), Qt::Key_Up);
        QVERIFY(MapCentre(w.g()).y() < before.y());
        QTest::keyClick(w.box(), Qt::Key_Minus);
        QVERIFY(w.g().ViewState.View.Width() > RoundToInt(all.Width() / 1.5));
        QTest::keyClick(w.box(), Qt::Key_Home);
        // Home restores exactly the all-systems view recorded at the start.
        QCOMPARE(w.g().ViewState.View, all);
    }

    void leavingClearsTheHover()
    {
        MapWindow w;
        QVERIFY(w.ready);
        w.g().Display.HotTrack = true;
        w.g().Display.RegionHotTrack = true;
        TSystem* kell = w.system(QStringLiteral("Kell"));
        // MouseMove is called directly with no buttons, so HotSystem and HotRegion are set without
        // any drag.
        w.form.MouseMove(Qt::NoButton, Qt::NoModifier, w.at(kell).x(), w.at(kell).y());
        QCOMPARE(w.g().HotSystem, kell);
        QVERIFY(w.g().HotRegion);
        const int presents = w.presents();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(w.box(), &leave);
        QVERIFY(!w.g().HotSystem);
        QVERIFY(!w.g().HotRegion);
        QVERIFY(w.presents() > presents); // the ring and the outline are drawn away
        // Leaving also clears status panel 0 with an empty text and hides the hint.
        QCOMPARE(w.status.last(), QString());
        QVERIFY(!w.form.box->HintShown());
    }

    void wheelWithoutTheFocus()
    {
        MapWindow w;
        QVERIFY(w.ready);
        // Without focus the wheel uses the last mouse position stored in the galaxy, so the test
        // sets it by hand.
        w.g().Mouse.MousePos = QPoint(200, 200);
        w.box()->clearFocus();
        QVERIFY(!w.form.MapHasFocus());
        const TIntRect view = w.g().ViewState.View;
        // Down is left to others; up follows the main window's rule: zoom in about the last
        // mouse position over the map.
        QVERIFY(!wheel(w.box(), QPoint(200, 200), -120));
        QCOMPARE(w.g().ViewState.View, view);
        const QPoint under(Projection(w.g()).MapXAt(200), Projection(w.g()).MapYAt(200));
        QVERIFY(wheel(w.box(), QPoint(200, 200), 120));
        QVERIFY(std::abs(w.g().ViewState.View.Width() - RoundToInt(view.Width() / 1.5)) <= 1);
        QVERIFY(
            (QPoint(Projection(w.g()).MapXAt(200), Projection(w.g()).MapYAt(200)) - under).manhattanLength()
            <= 2);
    }

    void hoverShowsTheSystemWithoutNeedlessFrames()
    {
        MapWindow w;
        QVERIFY(w.ready);
        w.g().Display.HotTrack = true;
        w.g().Display.RegionHotTrack = true;
        TSystem* aldera = w.system(QStringLiteral("Aldera"));
        const QPoint a = w.emptyPoint(aldera->Region);
        // A second empty point at least 20 pixels from the first, in the same region.
        const QPoint b = w.emptyPoint(aldera->Region, { a });
        QVERIFY(a.x() >= 0 && b.x() >= 0);
        QTest::mouseMove(w.box(), a);
        QCOMPARE(w.g().HotRegion, aldera->Region);

        // Across empty space of the same region nothing is drawn.
        int presents = w.presents();
        QTest::mouseMove(w.box(), b);
        QTest::mouseMove(w.box(), a);
        // Moving between empty points of the hot region presents no frame, shows no hint and
        // leaves the status empty.
        QCOMPARE(w.presents(), presents);
        QVERIFY(!w.box()->HintShown());
        QCOMPARE(w.status.last(), QString());

        // Onto a system: hint, status panel 0, one frame with the ring; resting there: none.
        QTest::mouseMove(w.box(), w.at(aldera));
        QCOMPARE(w.presents(), presents + 1);
        QCOMPARE(w.g().HotSystem, aldera);
        QVERIFY(w.box()->HintShown());
        QCOMPARE(w.box()->Hint(), QStringLiteral("Aldera - Tessa - Orvane"));
        QCOMPARE(w.status.last(), QStringLiteral("Aldera"));
        // One pixel over on the same system draws nothing new.
        QTest::mouseMove(w.box(), w.at(aldera) + QPoint(1, 0));
        QCOMPARE(w.presents(), presents + 1);
        // Off it again: one frame without the ring.
        QTest::mouseMove(w.box(), a);
        QCOMPARE(w.presents(), presents + 2);
        QCOMPARE(w.g().HotSystem, nullptr);
        QVERIFY(!w.box()->HintShown());

        // Leaving the region changes the outline: one frame; with region hot-tracking off, none.
        const QPoint outside = w.emptyPoint(nullptr);
        QVERIFY(outside.x() >= 0);
        presents = w.presents();
        QTest::mouseMove(w.box(), outside);
        QCOMPARE(w.g().HotRegion, nullptr);
        QCOMPARE(w.presents(), presents + 1);
        w.g().Display.RegionHotTrack = false;
        QTest::mouseMove(w.box(), a);
        QCOMPARE(w.g().HotRegion, aldera->Region);
        // With region hot-tracking off, HotRegion still follows the mouse but no frame is drawn.
        QCOMPARE(w.presents(), presents + 1);
    }

    void popupEntries_data()
    {
        QTest::addColumn<QString>("system"); // empty: none selected
        QTest::addColumn<qint32>("threshold");
        QTest::addColumn<bool>("overRegion");
        QTest::addColumn<QStringList>("visible");
        const QStringList systemEntries { "setstart1", "setend1", "setwaypoint1" };
        const QStringList regionEntries { "zoomtoregion1", "Onlyshowthisregion1", "Hidethisregion1" };
        // Threshold 1 and 0 count as not excluded and offer "add"; 10 and MaxInt offer "remove".
        // The region entries appear only over a region.
        QTest::newRow("system, not excluded, over its region")
            << "Old Harbor" << 1 << true
            << systemEntries + QStringList { "AddtoExcludeList1", "Zoomtosystem1" } + regionEntries
                + QStringList { "ShowAllRegions1", "ResetMap1" };
        QTest::newRow("avoided system outside every region") << "Old Harbor" << 10 << false
                                                             << systemEntries
                + QStringList { "RemovefromExcludelist1", "Zoomtosystem1", "ShowAllRegions1", "ResetMap1" };
        QTest::newRow("blocked system") << "Old Harbor" << MaxInt << false
                                        << systemEntries
                + QStringList { "RemovefromExcludelist1", "Zoomtosystem1", "ShowAllRegions1", "ResetMap1" };
        QTest::newRow("threshold 0 counts as not excluded") << "Old Harbor" << 0 << false
                                                            << systemEntries
                + QStringList { "AddtoExcludeList1", "Zoomtosystem1", "ShowAllRegions1", "ResetMap1" };
        QTest::newRow("nothing selected, over a region")
            << QString() << 1 << true << regionEntries + QStringList { "ShowAllRegions1", "ResetMap1" };
        QTest::newRow("nothing at all")
            << QString() << 1 << false << QStringList { "ShowAllRegions1", "ResetMap1" };
    }
    void popupEntries()
    {
        QFETCH(QString, system);
        QFETCH(qint32, threshold);
        QFETCH(bool, overRegion);
        QFETCH(QStringList, visible);
        MapWindow w;
        QVERIFY(w.ready);
        TSystem* s = system.isEmpty() ? nullptr : w.system(system);
        if (s) {
            s->BlockThreshold = threshold;
            // A left click selects the system before the right click on empty space.
            QTest::mouseClick(w.box(), Qt::LeftButton, {}, w.at(s));
            QCOMPARE(w.g().SelectedSystem, s);
        }
        // A right click on empty space opens the menu for the system selected before.
        const QPoint empty = w.emptyPoint(overRegion ? w.region(QStringLiteral("Orvane")) : nullptr);
        QVERIFY(empty.x() >= 0);
        QTest::mouseMove(w.box(), empty);
        QTest::mouseClick(w.box(), Qt::RightButton, {}, empty);
        // Polled because the menu opens through the event loop.
        QTRY_VERIFY(w.form.PopupMenu1->isVisible());
        QCOMPARE(w.g().SelectedSystem, s);
        QCOMPARE(w.visibleEntries(), visible);
        if (s) {
            QCOMPARE(w.form.setstart1->text(), QStringLiteral("将 Old Harbor 设为起点"));
            QCOMPARE(w.form.setend1->text(), QStringLiteral("将 Old Harbor 设为终点"));
            QCOMPARE(w.form.setwaypoint1->text(), QStringLiteral("将 Old Harbor 添加为航标"));
        }
        // Hidden so the menu does not stay open after the test.
        w.form.PopupMenu1->hide();
    }

    void routeCommandsTakeTheSelection()
    {
        MapWindow w;
        QVERIFY(w.ready);
        // Without a selection they do nothing.
        w.form.setstart1->trigger();
        // With nothing selected, setstart1 adds nothing to the plan.
        QCOMPARE(w.session.Plan().Count(), 0);
        TSystem* kell = w.system(QStringLiteral("Kell"));
        // A right click on Kell selects it and opens the menu, which is closed again before the
        // commands are triggered.
        QTest::mouseClick(w.box(), Qt::RightButton, {}, w.at(kell));
        QTRY_VERIFY(w.form.PopupMenu1->isVisible());
        w.form.PopupMenu1->hide();
        QCOMPARE(w.g().SelectedSystem, kell);
        w.form.setstart1->trigger();
        w.form.setend1->trigger();
        w.form.setwaypoint1->trigger();
        w.form.AddtoExcludeList1->trigger();
        w.form.RemovefromExcludelist1->trigger();
        // Start, end and waypoint: the same system three times in the plan.
        QCOMPARE(w.session.Plan().Systems(), std::vector<TSystem*>(3, kell));
        // Adding to the exclusion list asks once for an edit of Kell. Removing it emits
        // ExclusionsChanged exactly once.
        QCOMPARE(w.exclusions, QList<TSystem*> { kell });
        QCOMPARE(w.exclusionRefreshes, 1); // the removal reads the list again

        // "显示星系": the 26000-unit square about the system.
        w.form.Zoomtosystem1->trigger();
        QVERIFY(std::abs(w.g().ViewState.View.Width() - 26000) <= 2);
        // The system ends up at the surface centre, (200,200) on the 400×400 box, within a pixel,
        // and stays selected.
        QVERIFY((w.projection().ToScreen(*kell) - QPoint(200, 200)).manhattanLength() <= 1);
        QCOMPARE(w.g().SelectedSystem, kell);
    }

    void regionCommands()
    {
        MapWindow w;
        QVERIFY(w.ready);
        TRegion* orvane = w.region(QStringLiteral("Orvane"));
        TSystem* mirth = w.system(QStringLiteral("Mirth")); // another region
        const QPoint mirthAt = w.at(mirth);
        // Mirth is hit-tested at its own point first, so the later null result comes from hiding
        // its region.
        QCOMPARE(SystemAt(w.g(), mirthAt.x(), mirthAt.y()), mirth);
        // Hovering over Orvane's empty space makes it the hot region, the one the region commands
        // act on.
        QTest::mouseMove(w.box(), w.emptyPoint(orvane));
        QCOMPARE(w.g().HotRegion, orvane);

        int presents = w.presents();
        w.form.Onlyshowthisregion1->trigger(); // "仅显示本星域"
        // Showing only this region draws exactly one frame.
        QCOMPARE(w.presents(), presents + 1);
        for (const auto& e : w.g().Regions)
            QCOMPARE(e.Object->Visible, e.Object == orvane);
        QCOMPARE(SystemAt(w.g(), mirthAt.x(), mirthAt.y()), nullptr);

        w.form.ShowAllRegions1->trigger(); // "显示所有星域"
        for (const auto& e : w.g().Regions)
            QVERIFY(e.Object->Visible);
        QCOMPARE(SystemAt(w.g(), mirthAt.x(), mirthAt.y()), mirth);

        w.form.Hidethisregion1->trigger(); // "不显示本星域"
        QVERIFY(!orvane->Visible);
        QVERIFY(mirth->Region->Visible);

        // "显示星域": every system of the region on the surface, closer than the whole map.
        w.form.zoomtoregion1->trigger();
        // Orvane is made visible again so the IsVisible checks test only whether the view covers
        // its systems.
        orvane->Visible = true;
        for (const TSystem* s : orvane->Systems)
            QVERIFY2(IsVisible(*s), qPrintable(s->Name));
        QVERIFY(w.g().ViewState.View.Width() < w.g().MapBounds.Width());

        // "重置星图": all systems at 100 % and every region shown again.
        w.form.Onlyshowthisregion1->trigger();
        presents = w.presents();
        w.form.ResetMap1->trigger();
        QVERIFY(w.presents() > presents);
        QCOMPARE(ScaleText(ZoomPercent(w.g())), QStringLiteral("100%"));
        for (const auto& e : w.g().Regions)
            QVERIFY(e.Object->Visible);
    }

    void mainWindowWiring()
    {
        // A temporary home directory, so the main window starts from fresh settings.
        testsupport::TempHome home;
        TMainForm main(home.path());
        QVERIFY(!main.Failed());
        auto* map = new TMapForm(*main.Session);
        main.AddToolWindow(
            { map, QStringLiteral("MapForm"), TagStoreAll, main.acWindowMap2D, TLayoutPlace::Map, true });
        auto* planner = new TRouteForm(*main.Session);
        main.AddToolWindow({ planner, QStringLiteral("RouteForm"), TagStoreAll, main.acWindowRoute,
            TLayoutPlace::Route, true });
        main.show();
        // LoadSequence must succeed before the galaxy exists and the map window draws it.
        QVERIFY(main.LoadSequence());

        // The galaxy draws on the map window, an MDI child, and starts with all systems.
        TGalaxy& g = *main.Galaxy();
        QCOMPARE(map->Galaxy(), &g);
        QCOMPARE(g.Surface, static_cast<TMapSurface*>(map->box));
        QVERIFY(qobject_cast<QMdiSubWindow*>(map->parentWidget()));
        QVERIFY(map->isVisible());
        QCOMPARE(ScaleText(ZoomPercent(g)), QStringLiteral("100%"));
        const TIntRect all = g.ViewState.View;
        // The loaders finish: jumps drawn, searches open, the busy cursor gone.
        QTRY_VERIFY(g.LoadComplete);
        QTRY_VERIFY(main.acSearchAgent->isEnabled());
        QVERIFY(main.acSearchSystem->isEnabled());
        QVERIFY(main.StatusText(1).endsWith(QStringLiteral("已载入")));
        QVERIFY(!QGuiApplication::overrideCursor());
        const int presents = map->box->PresentCount();
        main.Redraw();
        // Main's Redraw presents exactly one frame on the map's box.
        QCOMPARE(map->box->PresentCount(), presents + 1);

        // Zoom actions about the surface centre, and the view of all systems.
        const QPoint centre = MapCentre(g);
        main.acZoomIN->trigger();
        QCOMPARE(g.ViewState.View.Width(), RoundToInt(all.Width() / 1.5));
        QVERIFY((MapCentre(g) - centre).manhattanLength() <= 2);
        main.acZoomOUT->trigger();
        // Zooming in and then out divides the width by 1.5 and then by 0.66, rounding after each
        // step.
        QCOMPARE(g.ViewState.View.Width(), RoundToInt(RoundToInt(all.Width() / 1.5) / 0.66));
        main.acZoom100->trigger();
        QCOMPARE(g.ViewState.View, all);

        // The pop-up menu's route commands reach the planner.
        TSystem* aldera = g.SystemByName(QStringLiteral("Aldera"));
        TSystem* tarn = g.SystemByName(QStringLiteral("Tarn"));
        map->MouseDown(
            Qt::RightButton, Projection(g).ScreenX(aldera->MapX), Projection(g).ScreenY(aldera->MapY));
        QCOMPARE(g.SelectedSystem, aldera);
        map->setstart1->trigger();
        // Tarn is selected directly, without a click, before the end command.
        g.SelectedSystem = tarn;
        map->setend1->trigger();
        QCOMPARE(planner->Plan().Systems(), std::vector<TSystem*>({ aldera, tarn }));
        // More than two route entries means the planner found a path between Aldera and Tarn, not
        // just the two ends.
        QVERIFY(g.RouteList.Count() > 2);
        // Hovering fills status panel 0.
        const QPoint tarnAt = Projection(g).ToScreen(*tarn);
        map->MouseMove(Qt::NoButton, Qt::NoModifier, tarnAt.x(), tarnAt.y());
        QCOMPARE(main.StatusText(0), QStringLiteral("Tarn"));
        main.close();
        // Closing the main window detaches the galaxy from both the main window and the map
        // window.
        QVERIFY(!main.Galaxy());
        QCOMPARE(map->Galaxy(), nullptr);
    }

    void zoomActionLimits_data()
    {
        QTest::addColumn<int>("zoomPercent");
        QTest::addColumn<bool>("zoomIn");
        QTest::addColumn<bool>("zoomOut");
        // ZoomPercent 2 blocks zooming in and 440 blocks zooming out; one step inside each limit,
        // both work.
        QTest::newRow("2: no more zooming in") << 2 << false << true;
        QTest::newRow("3") << 3 << true << true;
        QTest::newRow("439") << 439 << true << true;
        QTest::newRow("440: no more zooming out") << 440 << true << false;
    }
    void zoomActionLimits()
    {
        QFETCH(int, zoomPercent);
        QFETCH(bool, zoomIn);
        QFETCH(bool, zoomOut);
        testsupport::TempHome home;
        TMainForm main(home.path());
        auto* map = new TMapForm(*main.Session);
        main.AddToolWindow(
            { map, QStringLiteral("MapForm"), TagStoreAll, main.acWindowMap2D, TLayoutPlace::Map, true });
        main.show();
        QVERIFY(main.LoadSequence());
        TGalaxy& g = *main.Galaxy();
        const auto setZoom = [&] {
            g.ViewState.View
                = viewOfWidth(MapCentre(g), qint32(qint64(g.MapBounds.Right) * zoomPercent / 100));
            // The frame is redrawn so the view and ZoomPercent match before each action is tried.
            main.Redraw();
            return g.ViewState.View;
        };
        TIntRect before = setZoom();
        QCOMPARE(ZoomPercent(g), zoomPercent);
        main.acZoomIN->trigger();
        QCOMPARE(g.ViewState.View != before, zoomIn);
        before = setZoom();
        main.acZoomOUT->trigger();
        QCOMPARE(g.ViewState.View != before, zoomOut);
        // The main window's wheel follows the zoom-in action's limit, about the last mouse
        // position over the map, and is handled either way.
        before = setZoom();
        g.Mouse.MousePos = QPoint(30, 40);
        const QPoint under(Projection(g).MapXAt(30), Projection(g).MapYAt(40));
        // The main window's wheel handler reports the wheel as handled even when the limit leaves
        // the view unchanged.
        QVERIFY(main.FormMouseWheelUp());
        QCOMPARE(g.ViewState.View != before, zoomIn);
        QCOMPARE(QPoint(Projection(g).MapXAt(30), Projection(g).MapYAt(40)), under);
        main.close();
    }
};

QTEST_MAIN(TestMapForm)
#include "tst_mapform.moc"
