/*
 * Draws the map's overlay layers onto a TMapFrame (station markers, region outlines, the route and
 * its legend, the zoom rectangle, character markers and the unreachable notice) and answers
 * pointer queries about the system or region under a screen point. The drawing functions only read
 * the galaxy and reach the painter through the frame's pen, brush and font setters, so each one
 * sets what it needs before it draws. HoverAt joins the two halves: it finds the system through
 * SystemAt, updates the surface's hint and status, and calls Redraw only when hot tracking is on
 * and the hovered system changed.
 */
#include "mapview/uMapOverlays.h"

#include "base/functions.h"
#include "mapview/uMapDraw.h"
#include "mapview/uMapSurface.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

QString NameOr(const QString* name)
{
    return name ? *name : QStringLiteral("unknown");
}

} // namespace

// Draws a filled disc in the station colour around each system for which MyStationColour reports
// one. The margin e is at least 10 pixels: with r = 3, e = 10 and the box spans 2r + 2e = 26
// pixels.
void DrawMyStations(TMapFrame& frame)
{
    const TGalaxy& g = frame.Galaxy;
    const int r = DotRadius(frame.DotSize);
    const int e = std::max(10, 2 * r);
    for (const auto& entry : g.Systems) {
        TColor c = 0;
        if (!entry.Object->MyStationColour(c))
            continue;
        const QPoint p = frame.Point(*entry.Object);
        frame.SetPen(c);
        frame.SetBrush(c);
        frame.Ellipse(p.x() - r - e, p.y() - r - e, p.x() + r + e, p.y() + r + e);
    }
}

void DrawRegionOutlines(TMapFrame& frame)
{
    const TGalaxy& g = frame.Galaxy;
    const TMapProjection& p = frame.Projection;
    for (const auto& entry : g.Regions) {
        const TRegion& region = *entry.Object;
        // Outlined regions are always drawn; the hovered region is drawn as well, but only while
        // region hot tracking is on.
        if (!region.Outlined && !(g.Display.RegionHotTrack && g.HotRegion == &region))
            continue;
        const TIntRect b = RegionBounds(region);
        const int right = p.ScreenX(b.Right);
        const int bottom = p.ScreenY(b.Bottom);
        frame.SetPen(region.Colour);
        frame.ClearBrush();
        // The box sits one pixel lower than the projected bounds, at both the top and the bottom
        // edge.
        frame.Rectangle(p.ScreenX(b.Left), p.ScreenY(b.Top) + 1, right, bottom + 1);
        // A white name with a one-pixel grey shadow, right-aligned just below the box.
        frame.SetFont(8);
        const int tw = frame.TextWidth(region.Name);
        // The grey copy goes first, one pixel right and down, so the white text drawn over it
        // shows it as a shadow.
        frame.TextOut(right - tw + 1, bottom + 4, region.Name, Grey);
        frame.TextOut(right - tw, bottom + 3, region.Name, White);
    }
}

void DrawRoute(TMapFrame& frame)
{
    const TGalaxy& g = frame.Galaxy;
    const TMapColours& c = frame.Colours;
    const int n = g.RouteList.Count();
    // From the start (last) to the destination (first).
    for (int i = n - 1; i >= 0; --i) {
        const TSystem& s = *g.RouteList[i];
        if (i > 0) {
            const TSystem& t = *g.RouteList[i - 1];
            if (g.Display.JumpColourMode == 1) {
                frame.SetPen(c.Route);
            } else {
                // Security colours are those of the jumps around it: a dark outline and a wider
                // line keep the route apart from them.
                frame.SetPen(0x202020, 5);
                frame.Line(frame.Point(s), frame.Point(t));
                frame.SetPen(t.SecurityColour, 3);
            }
            frame.Line(frame.Point(s), frame.Point(t));
            frame.SetPen(c.Route);
        }
        // The start (last entry) gets green and the destination (first entry) gets red. With a
        // single entry both tests hold, and green wins because it is tested first.
        const TColor inner = i == n - 1 ? PureGreen : i == 0 ? PureRed : c.RouteName;
        DrawSystem(frame, s, c.Route, true, g.Display.RouteNames, inner, c.RouteName);
    }
}

QRect RouteLegendBox(TMapFrame& frame)
{
    frame.SetFont(8);
    const int th = frame.TextHeight();
    // The box holds five text lines when there is a route and only the scale line otherwise. For
    // example, with th = 13 and a route, the top is h - 77, the height is 69 and the bottom is at
    // h - 8.
    const int lines = frame.Galaxy.RouteList.Count() > 0 ? 5 : 1;
    const int h = frame.Projection.Height();
    // From the first line's top to a little below the scale, wide enough for the values.
    return QRect(2, h - lines * th - 12, 120, lines * th + 4);
}

void DrawRouteLegend(TMapFrame& frame)
{
    const TGalaxy& g = frame.Galaxy;
    const TMapColours& c = frame.Colours;
    const int n = g.RouteList.Count();
    // The extremes start out of range so that the first security replaces them. They are shown
    // only when n > 0.
    double lowest = MaxInt, highest = -MaxInt, sum = 0;
    for (int i = 0; i < n; ++i) {
        const double security = g.RouteList[i]->Security;
        lowest = std::min(lowest, security);
        highest = std::max(highest, security);
        sum += security;
    }
    // A translucent panel keeps the text readable over jumps and names.
    frame.FlushPixels();
    frame.Painter.fillRect(RouteLegendBox(frame), QColor(0, 0, 0, 170));
    frame.ClearBrush();
    frame.SetFont(8);
    const int th = frame.TextHeight();
    const int h = frame.Projection.Height();
    // Line k has its top k text heights plus 10 pixels above the bottom, with labels at x = 5 and
    // values at x = 60.
    auto line = [&](int lines, const QString& label, const QString& value) {
        const int y = h - lines * th - 10;
        frame.TextOut(5, y, label, c.Legend1);
        frame.TextOut(60, y, value, c.Legend2);
    };
    if (n > 0) {
        // n systems are joined by n - 1 jumps. The average security is given to three decimals.
        line(5, QCoreApplication::translate("legend", "跳跃数"), QString::number(n - 1));
        line(4, QCoreApplication::translate("legend", "最高安全"), FormatDecimal(highest, 1));
        line(3, QCoreApplication::translate("legend", "最低安全"), FormatDecimal(lowest, 1));
        line(2, QCoreApplication::translate("legend", "平均安全"), FormatDecimal(sum / n, 3));
    }
    line(1, QCoreApplication::translate("legend", "比例"), ScaleText(frame.ZoomPercent));
}

void DrawZoomRect(TMapFrame& frame)
{
    const TIntRect& z = frame.Galaxy.ViewState.ZoomRect;
    // A Left of MaxInt means there is no zoom rectangle.
    if (z.Left == MaxInt)
        return;
    frame.ClearBrush();
    frame.SetPen(White, 1, Qt::DotLine);
    // The corners can come in any order, so min and max put them in order; the pen then goes back
    // to solid so later layers do not inherit the dots.
    frame.Rectangle(std::min(z.Left, z.Right), std::min(z.Top, z.Bottom), std::max(z.Left, z.Right),
        std::max(z.Top, z.Bottom));
    frame.SetPen(White, 1, Qt::SolidLine);
}

void DrawCharacters(TMapFrame& frame)
{
    const TGalaxy& g = frame.Galaxy;
    const TMapColours& c = frame.Colours;
    QHash<QString, int>& counts = frame.Renderer.CharacterCounts;
    // Counts are kept by system name and start fresh each frame. Each further character at the
    // same system moves its name down by one text height.
    counts.clear();
    const int r = DotRadius(frame.DotSize);
    // q is the inner ring's radius, half of r + 4 rounded (for example, r = 4 gives 4). The outer
    // ring has radius r + 4, and the cross lines reach one pixel past it.
    const int q = RoundToInt((r + 4) / 2.0);
    for (const auto& entry : g.Characters) {
        const TCharacterLocation& character = *entry.Object;
        if (!character.System || character.Ignored)
            continue;
        int& count = counts[character.System->Name];
        const int n = ++count;
        const QPoint p = frame.Point(*character.System);
        const int sx = p.x(), sy = p.y();
        frame.ClearBrush();
        frame.SetPen(c.Character, 2);
        frame.Ellipse(sx - r - 4, sy - r - 4, sx + r + 4, sy + r + 4);
        frame.Ellipse(sx - q, sy - q, sx + q, sy + q);
        frame.Line(QPoint(sx, sy - r - 5), QPoint(sx, sy + r + 5));
        frame.Line(QPoint(sx - r - 5, sy), QPoint(sx + r + 5, sy));
        frame.SetPen(c.Character, 1);
        frame.SetFont(std::max(10, 2 * r));
        const int tw = frame.TextWidth(character.Name);
        const int th = frame.TextHeight();
        // The name is right-aligned so that it ends at the system's x.
        frame.TextOut(sx - tw, sy - th - r - 6 + th * (n - 1), character.Name, c.CharacterText);
    }
}

void DrawUnreachable(TMapFrame& frame)
{
    frame.ClearBrush();
    frame.SetFont(10, true);
    const int tw = frame.TextWidth(UnreachableText);
    const int w = frame.Projection.Width();
    const int h = frame.Projection.Height();
    // The text is centred horizontally with its top 50 pixels above the bottom, over a navy shadow
    // one pixel right and down. The font is then set back to non-bold.
    const int x = RoundToInt(w / 2.0 - tw / 2.0);
    frame.TextOut(x + 1, h - 49, UnreachableText, Navy);
    frame.TextOut(x, h - 50, UnreachableText, PureRed);
    frame.SetFont(10, false);
}

TSystem* SystemAt(const TGalaxy& galaxy, int x, int y)
{
    const TMapProjection p = Projection(galaxy);
    // A hit lies within DotSize / 2 + 2 pixels (for example, dot size 6 gives 5). Distances are
    // squared in 64 bits, and the first visible system in list order wins.
    const qint64 reach = DotSize(galaxy) / 2 + 2;
    for (const auto& e : galaxy.Systems) {
        TSystem* s = e.Object;
        if (!IsVisible(*s, p))
            continue;
        const QPoint d = p.ToScreen(*s) - QPoint(x, y);
        if (qint64(d.x()) * d.x() + qint64(d.y()) * d.y() <= reach * reach)
            return s;
    }
    return nullptr;
}

TRegion* RegionAt(const TGalaxy& galaxy, int x, int y)
{
    const TMapProjection p = Projection(galaxy);
    // The point is converted to map coordinates once and tested against inclusive bounds. Among
    // overlapping visible regions, the first in list order wins.
    const qint32 mx = p.MapXAt(x);
    const qint32 my = p.MapYAt(y);
    for (const auto& e : galaxy.Regions) {
        TRegion* region = e.Object;
        if (!region->Visible)
            continue;
        const TIntRect b = RegionBounds(*region);
        if (mx >= b.Left && mx <= b.Right && my >= b.Top && my <= b.Bottom)
            return region;
    }
    return nullptr;
}

QString SystemHint(const TSystem& system)
{
    // The hint reads "name - constellation - region", with "unknown" standing in for a missing
    // constellation or region.
    return QStringLiteral("%1 - %2 - %3")
        .arg(system.Name, NameOr(system.Constellation ? &system.Constellation->Name : nullptr),
            NameOr(system.Region ? &system.Region->Name : nullptr));
}

bool HoverAt(TGalaxy& galaxy, int x, int y)
{
    TMapSurface* surface = galaxy.Surface;
    // Returns true only when it redrew. HotSystem is recorded on every hit, but it is cleared on a
    // miss only while hot tracking is on.
    if (TSystem* s = SystemAt(galaxy, x, y)) {
        if (surface) {
            surface->SetHint(SystemHint(*s), true);
            surface->ShowStatus(s->Name);
        }
        const bool changed = galaxy.HotSystem != s;
        galaxy.HotSystem = s;
        // Resting on the same system needs no new frame.
        if (galaxy.Display.HotTrack && changed) {
            Redraw(galaxy);
            return true;
        }
        return false;
    }
    if (surface) {
        surface->ShowStatus(QString());
        surface->SetHint(QString(), false);
    }
    if (galaxy.Display.HotTrack && galaxy.HotSystem) {
        galaxy.HotSystem = nullptr;
        Redraw(galaxy);
        return true;
    }
    return false;
}
