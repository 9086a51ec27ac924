/*
 * Maps between the galaxy's integer map coordinates and surface pixels, and changes the galaxy's
 * View rectangle. Each frame's TMapProjection is built from ViewState.View and the surface size.
 * The view operations work in doubles, return to integers through RoundToInt so the edges stay
 * within the 32-bit range, and finish with Redraw. ZoomToRect turns any rectangle into a square
 * view with margins, and ZoomAt keeps one map point fixed while it scales. The pixel-based helpers
 * first convert through the projection's inverse. Zoom percent, dot size and the scale text all
 * come from the view's width measured against MapBounds.
 */
#include "mapview/uMapView.h"

#include "mapview/uMapDraw.h"
#include "mapview/uMapSurface.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint32 ShowSystemSize = 26000; // the square of map units around one shown system
// These are fractions of the rectangle's width and height that ZoomToRect adds on each side. At
// 0.05, a map 1000000 units wide becomes a view 1100000 wide. ZoomPercentOf reports that view as
// 110, and ScaleText shows it as "100%".
constexpr double AllSystemsMargin = 0.05;
constexpr double RegionMargin = 0.01;
constexpr qint32 MaxViewSize = 1000000000; // a thousand times the whole map

} // namespace

// With ties to even, 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. The clamp is symmetric, so the
// most negative result is -MaxInt.
qint32 RoundToInt(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = std::nearbyint(value); // the default rounding mode: ties to even
    if (r >= double(MaxInt))
        return MaxInt;
    if (r <= -double(MaxInt))
        return -MaxInt;
    return qint32(r);
}

TMapProjection::TMapProjection(const TIntRect& view, QSize size)
    : m_view(view)
    , m_w(std::max(0, size.width()))
    , m_h(std::max(0, size.height()))
{
    // Both scales use the shorter surface side, so a square view keeps one scale on both axes.
    // Example: a view from 0 to 1000 on an 800 x 600 surface gives side 600 and m_sx 0.6. Map x
    // 500 lands on pixel 300, and MapXAt(300) returns 500. A view of zero width gives scale 0, so
    // every x lands on pixel 0.
    const double side = std::min(m_w, m_h);
    const double w = double(view.Right) - view.Left;
    const double h = double(view.Bottom) - view.Top;
    m_sx = w != 0 ? side / w : 0;
    m_sy = h != 0 ? side / h : 1;
    // Without a surface there is no pixel to map back from.
    m_mx = side > 0 ? w / side : 0;
    m_my = side > 0 ? h / side : 0;
}

QSize SurfaceSize(const TGalaxy& galaxy)
{
    return galaxy.Surface ? galaxy.Surface->Size() : QSize();
}

TMapProjection Projection(const TGalaxy& galaxy)
{
    return TMapProjection(galaxy.ViewState.View, SurfaceSize(galaxy));
}

bool IsVisible(const TSystem& system, const TMapProjection& projection)
{
    // A system with no region is never visible.
    return system.Region && system.Region->Visible && projection.OnSurface(projection.ToScreen(system));
}

bool IsVisible(const TSystem& system)
{
    return system.Galaxy && IsVisible(system, Projection(*system.Galaxy));
}

qint32 DotSizeFor(qint32 zoomPercent)
{
    // Integer division: zoom 100 gives 0, zoom 10 gives 5, and zoom 1 or below gives 55.
    return 55 / std::max(1, zoomPercent);
}

qint32 DotRadius(qint32 dotSize)
{
    // Dot size 5 gives RoundToInt(2.5) = 2, so radius 3. Dot size 0 still gives radius 1.
    return RoundToInt(dotSize / 2.0) + 1;
}

qint32 ZoomPercentOf(const TIntRect& view, const TIntRect& mapBounds)
{
    // Before the load the bounds are still "empty" (negative): treat them like 0.
    if (mapBounds.Right <= 0)
        return 100;
    // Only Right is used, which takes the map's left edge as 0. Example: a view 110000 wide with
    // Right 1000000 gives 11.
    return RoundToInt((double(view.Right) - view.Left) / mapBounds.Right * 100.0);
}

qint32 ZoomPercent(const TGalaxy& galaxy)
{
    const TIntRect& view = galaxy.ViewState.View;
    // An empty or inverted view, as before the first one is set, counts as 100.
    if (double(view.Right) - view.Left <= 0)
        return 100;
    return ZoomPercentOf(view, galaxy.MapBounds);
}

qint32 DotSize(const TGalaxy& galaxy)
{
    return DotSizeFor(ZoomPercent(galaxy));
}

QString ScaleText(qint32 zoomPercent)
{
    if (zoomPercent <= 0)
        return QStringLiteral("> 11000%");
    // Zoom 110 gives 100 / 1.0 = "100%", zoom 11 gives "1000%", and zoom 1 gives "11000%".
    return QString::number(RoundToInt(100.0 / (zoomPercent / 110.0))) + QLatin1Char('%');
}

TIntRect ConstellationBounds(const TConstellation& constellation)
{
    // This inverted start lets the first system set every edge. An empty constellation returns it
    // unchanged. The +1 gives a single system a rectangle one unit wide.
    TIntRect r { MaxInt, MaxInt, -MaxInt, -MaxInt };
    for (const TSystem* s : constellation.Systems) {
        r.Left = std::min(r.Left, s->MapX);
        r.Top = std::min(r.Top, s->MapY);
        r.Right = std::max(r.Right, s->MapX + 1);
        r.Bottom = std::max(r.Bottom, s->MapY + 1);
    }
    return r;
}

TIntRect RegionBounds(const TRegion& region)
{
    TIntRect r { MaxInt, MaxInt, -MaxInt, -MaxInt };
    for (const TConstellation* c : region.Constellations) {
        const TIntRect b = ConstellationBounds(*c);
        r.Left = std::min(r.Left, b.Left);
        r.Top = std::min(r.Top, b.Top);
        r.Right = std::max(r.Right, b.Right);
        r.Bottom = std::max(r.Bottom, b.Bottom);
    }
    return r;
}

TIntRect RouteBounds(const TGalaxy& galaxy)
{
    // A route of fewer than two systems has no extent worth zooming to, so the whole map is used
    // instead.
    if (galaxy.RouteList.Count() < 2)
        return galaxy.MapBounds;
    TIntRect r { MaxInt, MaxInt, -MaxInt, -MaxInt };
    for (const auto& e : galaxy.RouteList) {
        r.Left = std::min(r.Left, e.Object->MapX);
        r.Top = std::min(r.Top, e.Object->MapY);
        r.Right = std::max(r.Right, e.Object->MapX);
        r.Bottom = std::max(r.Bottom, e.Object->MapY);
    }
    return r;
}

void ZoomToRect(TGalaxy& galaxy, TIntRect rect, double margin)
{
    // A Left of MaxInt marks "no zoom rectangle". The sentinel is reset before any early return,
    // so a dragged rectangle never outlives the call.
    const bool hadZoomRect = galaxy.ViewState.ZoomRect.Left != MaxInt;
    galaxy.ViewState.ZoomRect = TIntRect { MaxInt, 0, 0, 0 };
    // Corners may arrive in any order, for example from a drag up and to the left.
    if (rect.Left > rect.Right)
        std::swap(rect.Left, rect.Right);
    if (rect.Top > rect.Bottom)
        std::swap(rect.Top, rect.Bottom);
    const double w = double(rect.Right) - rect.Left;
    const double h = double(rect.Bottom) - rect.Top;
    if (w <= 0 || h <= 0) {
        // The view stays; only a dragged rectangle still on screen has to go.
        if (hadZoomRect)
            Redraw(galaxy);
        return;
    }
    rect.Left = RoundToInt(rect.Left - w * margin);
    rect.Right = RoundToInt(rect.Right + w * margin);
    rect.Top = RoundToInt(rect.Top - h * margin);
    rect.Bottom = RoundToInt(rect.Bottom + h * margin);

    const double w2 = double(rect.Right) - rect.Left;
    const double h2 = double(rect.Bottom) - rect.Top;
    // The view is squared about its centre, so both axes keep one scale. Example: 0..100 by 0..50
    // with margin 0 gives cy = 25, so Top becomes -25 and Bottom becomes 75.
    if (h2 < w2) {
        const qint32 cy = RoundToInt(rect.Top + h2 / 2);
        rect.Top = RoundToInt(cy - w2 / 2);
        rect.Bottom = RoundToInt(cy + w2 / 2);
    } else {
        const qint32 cx = RoundToInt(rect.Left + w2 / 2);
        rect.Left = RoundToInt(cx - h2 / 2);
        rect.Right = RoundToInt(cx + h2 / 2);
    }
    galaxy.ViewState.View = rect;
    Redraw(galaxy);
}

void ZoomAt(TGalaxy& galaxy, qint32 mx, qint32 my, double factor)
{
    // A factor of 0 or less would empty or mirror the view.
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    TIntRect& v = galaxy.ViewState.View;
    const double width = double(v.Right) - v.Left;
    const double height = double(v.Bottom) - v.Top;
    // fx and fy are the point's fractional position in the view, 0.5 for an empty axis. The new
    // edges keep the point at that fraction. Example: a view from 0 to 1000, mx = 250 and factor 2
    // give w = 500 and fx = 0.25, so the new edges are 125 and 625.
    const double fx = width != 0 ? (mx - double(v.Left)) / width : 0.5;
    const double fy = height != 0 ? (my - double(v.Top)) / height : 0.5;
    // Never zoom into an empty view (later zooms and the projection divide by its size), nor
    // out so far that the view's edges leave the integer range.
    const double w = std::clamp(RoundToInt(width / factor), 1, MaxViewSize);
    const double h = std::clamp(RoundToInt(height / factor), 1, MaxViewSize);
    v.Left = RoundToInt(mx - w * fx);
    v.Right = RoundToInt(mx + w * (1 - fx));
    v.Top = RoundToInt(my - h * fy);
    v.Bottom = RoundToInt(my + h * (1 - fy));
    // Rounding both edges of a 1-unit view about its middle can make them meet.
    if (v.Right <= v.Left)
        v.Right = v.Left + 1;
    if (v.Bottom <= v.Top)
        v.Bottom = v.Top + 1;
    Redraw(galaxy);
}

void Pan(TGalaxy& galaxy, qint32 dx, qint32 dy)
{
    TIntRect& v = galaxy.ViewState.View;
    // Sums are taken in double, so RoundToInt clamps them instead of letting qint32 overflow.
    v.Left = RoundToInt(double(v.Left) + dx);
    v.Right = RoundToInt(double(v.Right) + dx);
    v.Top = RoundToInt(double(v.Top) + dy);
    v.Bottom = RoundToInt(double(v.Bottom) + dy);
    Redraw(galaxy);
}

void CentreOn(TGalaxy& galaxy, const TSystem* system)
{
    if (!system)
        return;
    TIntRect& v = galaxy.ViewState.View;
    const double w = double(v.Right) - v.Left;
    const double h = double(v.Bottom) - v.Top;
    // Width and height are kept. Only the position moves, so that the system lies at the view's
    // middle.
    v.Left = RoundToInt(system->MapX - w / 2);
    v.Right = RoundToInt(system->MapX + w / 2);
    v.Top = RoundToInt(system->MapY - h / 2);
    v.Bottom = RoundToInt(system->MapY + h / 2);
    Redraw(galaxy);
}

void ShowSystem(TGalaxy& galaxy, const TSystem* system)
{
    if (!system)
        return;
    // The fixed square sets the zoom level; CentreOn then moves it onto the system.
    galaxy.ViewState.View = TIntRect { 1, 1, ShowSystemSize, ShowSystemSize };
    CentreOn(galaxy, system);
}

void ZoomToRegion(TGalaxy& galaxy, const TRegion* region)
{
    if (region)
        ZoomToRect(galaxy, RegionBounds(*region), RegionMargin);
}

void ShowAllSystems(TGalaxy& galaxy)
{
    ZoomToRect(galaxy, galaxy.MapBounds, AllSystemsMargin);
}

QPoint MapCentre(const TGalaxy& galaxy)
{
    const TMapProjection p = Projection(galaxy);
    // On a non-square surface the view fills only the top-left square, so this point is not always
    // the View's own middle.
    return { p.MapXAt(RoundToInt(p.Width() / 2.0)), p.MapYAt(RoundToInt(p.Height() / 2.0)) };
}

void ZoomAtCentre(TGalaxy& galaxy, double factor)
{
    const QPoint c = MapCentre(galaxy);
    ZoomAt(galaxy, c.x(), c.y(), factor);
}

void PanByPixels(TGalaxy& galaxy, int dx, int dy)
{
    const TMapProjection p = Projection(galaxy);
    const TIntRect& v = galaxy.ViewState.View;
    // Pan's redraw runs with FullDetail off, and the flag is back on once the call returns.
    galaxy.ViewState.FullDetail = false;
    // v.Left - MapXAt(dx) equals -dx times the map units per pixel. A drag to the right therefore
    // moves the view left, and the content follows the mouse.
    Pan(galaxy, RoundToInt(double(v.Left) - p.MapXAt(dx)), RoundToInt(double(v.Top) - p.MapYAt(dy)));
    galaxy.ViewState.FullDetail = true;
}

void ZoomToSurfaceRect(TGalaxy& galaxy, const TIntRect& pixels)
{
    const TMapProjection p = Projection(galaxy);
    // Each corner is converted separately; ZoomToRect then orders them and squares the result.
    ZoomToRect(galaxy,
        TIntRect {
            p.MapXAt(pixels.Left), p.MapYAt(pixels.Top), p.MapXAt(pixels.Right), p.MapYAt(pixels.Bottom) },
        0);
}

bool ZoomInAllowed(const TGalaxy& galaxy)
{
    return ZoomPercent(galaxy) > 2;
}

bool ZoomOutAllowed(const TGalaxy& galaxy)
{
    // The displayed scale is 100 / max(zoom / 110, 1). Zoom 440 gives exactly 25, which is
    // refused. Any zoom of 110 or less gives 100, which is allowed.
    return 100.0 / std::max(ZoomPercent(galaxy) / 110.0, 1.0) > 25;
}
