/*
 * Paints one map frame onto a surface's QPainter in a fixed order: background, own stations, jump
 * links, systems, constellation boxes, region outlines, route, names, legend, zoom rectangle,
 * characters and unreachable marks. A TMapFrame lives for one DrawFrame call, caches the pen,
 * brush and font it last set so repeated settings are skipped, and batches single pixels of one
 * colour into one drawPoints call, flushing them before any other drawing. The surface's
 * TMapRenderer keeps data between frames: projected systems, built jump links, prepared name texts
 * and the placement grid, the links and texts rebuilt only when their source changes. Names are
 * collected while drawing and placed last, by priority, so that none overlap.
 */
#include "mapview/uMapDraw.h"

#include "mapview/uColors.h"
#include "mapview/uMapOverlays.h"
#include "mapview/uMapSurface.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLinearGradient>

#include <algorithm>
#include <cmath>

namespace {

// Index into KindLines and the three jump colours: between regions, between constellations of one
// region, within one constellation.
enum JumpKind { RegionKind, ConstellationKind, SystemKind };

QFont MapFont()
{
    // Tahoma when installed, else the default sans-serif, at 8 points converted at 96 dpi.
    QFont font(MapFontFamily());
    font.setPixelSize(PointsToPixels(8));
    // Crisp text in the exact colours asked for, as on the rest of the map.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

} // namespace

// ---------------------------------------------------------------- colours and fonts

void TMapColours::Load(TColorObj& scheme)
{
    // Every field reads through GetColor, so a missing or bad entry takes its default or white;
    // MyStation has no line in DefaultList and so is white unless the file names it.
    Galaxy = scheme.GetColor(QStringLiteral("Galaxy"));
    Route = scheme.GetColor(QStringLiteral("Route"));
    RouteName = scheme.GetColor(QStringLiteral("RouteName"));
    System = scheme.GetColor(QStringLiteral("System"));
    RegionJump = scheme.GetColor(QStringLiteral("RegionJump"));
    ConstJump = scheme.GetColor(QStringLiteral("ConstJump"));
    SysJump = scheme.GetColor(QStringLiteral("SysJump"));
    Legend1 = scheme.GetColor(QStringLiteral("Legend1"));
    Legend2 = scheme.GetColor(QStringLiteral("Legend2"));
    Block = scheme.GetColor(QStringLiteral("Block"));
    Avoid = scheme.GetColor(QStringLiteral("Avoid"));
    MouseOver = scheme.GetColor(QStringLiteral("MouseOver"));
    Character = scheme.GetColor(QStringLiteral("Character"));
    CharacterText = scheme.GetColor(QStringLiteral("CharacterText"));
    MyStation = scheme.GetColor(QStringLiteral("MyStation"));
}

void TMapRenderer::RefreshColours(TColorObj& scheme)
{
    // ColoursLoaded stops DrawFrame from loading the scheme again on every frame.
    Colours.Load(scheme);
    ColoursLoaded = true;
}

void RefreshColours(TGalaxy& galaxy)
{
    // Without a surface or a scheme nothing happens.
    if (galaxy.Surface && galaxy.Colours)
        galaxy.Surface->Renderer().RefreshColours(*galaxy.Colours);
}

QString MapFontFamily()
{
    // Searched once per process; the comparison ignores case, so the installed spelling of the
    // family is returned.
    static const QString family = [] {
        for (const QString& f : QFontDatabase::families())
            if (f.compare(QLatin1String("tahoma"), Qt::CaseInsensitive) == 0)
                return f;
        QFont sans(QStringLiteral("Sans Serif"));
        sans.setStyleHint(QFont::SansSerif);
        return QFontInfo(sans).family();
    }();
    return family;
}

int PointsToPixels(int points)
{
    // Scaled by 96/72 and never below 1: 8 points are 10.67 before rounding.
    return std::max(1, RoundToInt(points * 96 / 72.0));
}

// ---------------------------------------------------------------- frame state

TMapFrame::TMapFrame(const TGalaxy& galaxy, QPainter& painter, QSize size, TMapRenderer& renderer)
    : Galaxy(galaxy)
    , Painter(painter)
    , Renderer(renderer)
    , Colours(renderer.Colours)
    , Projection(galaxy.ViewState.View, size)
    , ZoomPercent(::ZoomPercent(galaxy))
    , DotSize(DotSizeFor(ZoomPercent))
    , m_font(MapFont())
    , m_metrics(m_font)
{
    // Aliasing off and a transparent text background keep pixels in exactly the colours asked for.
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setBackgroundMode(Qt::TransparentMode);
    Painter.setFont(m_font);
    // Matches the font MapFont just set, so a SetFont(8) call changes nothing.
    m_fontPoints = 8;
    // The pixel batch lives in the renderer so its buffer is reused; each frame starts it empty.
    Renderer.Pixels.clear();
}

TMapFrame::~TMapFrame()
{
    // Pixels still batched at the end are drawn here, so the painter must still be active when the
    // frame goes.
    FlushPixels();
}

void TMapFrame::PrepareSystems()
{
    std::vector<TMapRenderer::TSystemInfo>& infos = Renderer.Systems;
    // One entry per galaxy system in list order, so entry i belongs to Systems.Object(i);
    // BuildLinks turns entry addresses into these indices.
    infos.resize(std::size_t(Galaxy.Systems.Count()));
    m_jumpTotal = 0;
    const int count = Galaxy.Systems.Count();
    constexpr int ahead = 8; // the systems lie scattered on the heap: ask for them early
    for (int i = 0; i < count; ++i) {
        // Three cache lines of the system eight places ahead are requested, so its fields are
        // likely loaded when the loop reaches it.
        if (i + ahead < count) {
            const char* next = reinterpret_cast<const char*>(Galaxy.Systems.Object(i + ahead));
            __builtin_prefetch(next);
            __builtin_prefetch(next + 64);
            __builtin_prefetch(next + 128);
        }
        const TSystem& s = *Galaxy.Systems.Object(i);
        TMapRenderer::TSystemInfo& info = infos[std::size_t(i)];
        info.System = &s;
        info.Region = s.Region;
        info.Constellation = s.Constellation;
        info.Point = Projection.ToScreen(s);
        info.SecurityColour = s.SecurityColour;
        // A system is visible only when it has a region, that region is shown and its point falls
        // on the surface.
        info.Visible = s.Region && s.Region->Visible && Projection.OnSurface(info.Point);
        // The jump total is part of the link cache key, so a change in jump count rebuilds the
        // links.
        m_jumpTotal += qint64(s.Jumps.size());
    }
    // Laid-out names belong to these systems only.
    const TMapRenderer::TLinkSource names { 0, infos.size(), infos.empty() ? nullptr : infos.front().System,
        infos.empty() ? nullptr : infos.back().System };
    // A different system count or first or last system discards every cached name text, whose keys
    // hold system pointers.
    if (!(names == Renderer.NameSource)) {
        Renderer.NameTexts.clear();
        Renderer.NameSource = names;
    }
    // This frame's drawing gathers the requests afresh.
    Renderer.NameRequests.clear();
}

QPoint TMapFrame::Point(const TSystem& system) const
{
    const TMapRenderer::TSystemInfo* info = Info(system);
    // Systems outside the prepared list are projected on the spot.
    return info ? info->Point : Projection.ToScreen(system);
}

bool TMapFrame::Visible(const TSystem& system) const
{
    const TMapRenderer::TSystemInfo* info = Info(system);
    return info ? info->Visible : IsVisible(system, Projection);
}

void TMapFrame::ApplyPen(TColor colour, int width, Qt::PenStyle style)
{
    // Skips the QPen rebuild when nothing changes; ApplyPen does not flush, so FlushPixels can use
    // it for the pixel colour.
    if (colour == m_penColour && width == m_penWidth && style == m_penStyle)
        return;
    m_penColour = colour;
    m_penWidth = width;
    m_penStyle = style;
    Painter.setPen(QPen(QColor(ToRgb(colour)), width, style, Qt::SquareCap, Qt::MiterJoin));
}

void TMapFrame::SetPen(TColor colour, int width, Qt::PenStyle style)
{
    // FlushPixels sets the pen to the pixel colour, so the flush must come before ApplyPen
    // restores the requested pen.
    FlushPixels();
    ApplyPen(colour, width, style);
}

void TMapFrame::SetBrush(TColor colour)
{
    // m_brushSet tells the first call apart from a cached colour that merely equals the requested
    // one.
    if (m_brushSet && colour == m_brushColour)
        return;
    FlushPixels();
    m_brushSet = true;
    m_brushColour = colour;
    Painter.setBrush(QColor(ToRgb(colour)));
}

void TMapFrame::ClearBrush()
{
    // No brush is cached as InvalidColour.
    if (m_brushSet && m_brushColour == InvalidColour)
        return;
    FlushPixels();
    m_brushSet = true;
    m_brushColour = InvalidColour;
    Painter.setBrush(Qt::NoBrush);
}

void TMapFrame::SetFont(int points, bool bold)
{
    if (points == m_fontPoints && bold == m_fontBold)
        return;
    FlushPixels();
    m_fontPoints = points;
    m_fontBold = bold;
    // The metrics follow the font, since TextOut places text by its ascent.
    m_font.setPixelSize(PointsToPixels(points));
    m_font.setBold(bold);
    Painter.setFont(m_font);
    m_metrics = QFontMetrics(m_font);
}

void TMapFrame::RequestName(
    const TSystem& system, QPoint at, int points, TColor colour, TMapRenderer::TNamePriority priority)
{
    // Only recorded here; DrawNames places and draws the names later.
    Renderer.NameRequests.push_back({ &system, at, points, colour, priority });
}

void TMapFrame::TextOut(int x, int y, const QString& text, TColor colour)
{
    SetPen(colour);
    // y is the top of the text while drawText takes the baseline, so the ascent is added.
    Painter.drawText(x, y + m_metrics.ascent(), text);
}

void TMapFrame::Ellipse(int l, int t, int r, int b)
{
    FlushPixels();
    // A 1-pixel outline over a w x h rectangle covers w + 1 pixels.
    Painter.drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
}

void TMapFrame::Rectangle(int l, int t, int r, int b)
{
    FlushPixels();
    // Same exclusive right and bottom as Ellipse: Rectangle(0, 0, 10, 10) draws QRect(0, 0, 9, 9),
    // whose outline is ten pixels wide.
    Painter.drawRect(QRect(l, t, r - l - 1, b - t - 1));
}

void TMapFrame::Polygon(const QPoint* points, int count)
{
    FlushPixels();
    Painter.drawPolygon(points, count);
}

void TMapFrame::Line(QPoint from, QPoint to)
{
    FlushPixels();
    Painter.drawLine(from, to);
}

void TMapFrame::Pixel(QPoint p, TColor colour)
{
    // A new colour flushes the batch in the old one first; a run of one colour stays one
    // drawPoints call.
    if (colour != m_pixelColour)
        FlushPixels();
    m_pixelColour = colour;
    Renderer.Pixels.push_back(p);
}

void TMapFrame::FlushPixels()
{
    std::vector<QPoint>& pixels = Renderer.Pixels;
    if (pixels.empty())
        return;
    // ApplyPen, not SetPen, which would flush again.
    ApplyPen(m_pixelColour, 1, Qt::SolidLine);
    Painter.drawPoints(pixels.data(), int(pixels.size()));
    pixels.clear();
}

// ---------------------------------------------------------------- the frame

void Redraw(TGalaxy& galaxy)
{
    TMapSurface* surface = galaxy.Surface;
    // No surface, an image not yet sized or a painter that fails to start means no frame, and
    // Present is reached only after a drawn frame.
    if (!surface || !surface->CanDraw())
        return;
    QPaintDevice* device = surface->Canvas();
    if (!device)
        return;
    {
        QPainter painter(device);
        if (!painter.isActive())
            return;
        // The painter ends with the block, before Present shows the image.
        DrawFrame(galaxy, painter, surface->Size(), surface->Renderer());
    }
    surface->Present();
}

void DrawFrame(const TGalaxy& galaxy, QPainter& painter, QSize size, TMapRenderer& renderer)
{
    // Colours load on the first frame that has a scheme.
    if (!renderer.ColoursLoaded && galaxy.Colours)
        renderer.RefreshColours(*galaxy.Colours);
    TMapFrame frame(galaxy, painter, size, renderer);
    // Cleared before the view check, so a view not yet set shows the background colour.
    ClearSurface(frame);
    // Until the first view is set (while loading) the map shows only its background.
    if (double(galaxy.ViewState.View.Right) - galaxy.ViewState.View.Left <= 0)
        return;
    frame.PrepareSystems();
    if (galaxy.Display.ShowMyStations)
        DrawMyStations(frame);
    // Links need loaded jumps and are left out whenever the view is not at full detail.
    if (galaxy.JumpsReady && galaxy.Display.DrawJumps && galaxy.ViewState.FullDetail)
        DrawJumpLinks(frame);
    DrawSystems(frame);
    if (galaxy.Display.DrawConstBoxes)
        DrawConstellationBoxes(frame);
    DrawRegionOutlines(frame);
    DrawRoute(frame);
    // Names come after systems and the route, which request them, and before the legend, whose box
    // DrawNames reserves.
    DrawNames(frame);
    DrawRouteLegend(frame);
    DrawZoomRect(frame);
    if (galaxy.Display.ShowCharacters)
        DrawCharacters(frame);
    if (galaxy.Unreachable)
        DrawUnreachable(frame);
}

namespace {

// Placement cells: a box is checked only against the names in the cells it touches. A placed box
// is listed in every cell it touches, so two boxes that meet share the cell of a common point.
constexpr int NameCell = 64;

// Inclusive range of cell columns and rows.
struct TCellSpan {
    int Left, Top, Right, Bottom;
};

TCellSpan CellsOf(const TMapRenderer& R, const QRect& box)
{
    // The max guards a zero column count before the first ClearNameGrid.
    const int rows = int(R.NameGrid.size()) / std::max(R.NameGridColumns, 1);
    // Clamping keeps boxes partly off the surface in the edge cells: with 64-pixel cells x = -5
    // gives column 0, as the division truncates toward zero, and x = 130 gives column 2.
    auto column = [&R](int x) { return std::clamp(x / NameCell, 0, R.NameGridColumns - 1); };
    auto row = [rows](int y) { return std::clamp(y / NameCell, 0, rows - 1); };
    // QRect's right() and bottom() are inclusive, so a box 64 wide at x 0 stays in column 0.
    return { column(box.left()), row(box.top()), column(box.right()), row(box.bottom()) };
}

bool Overlaps(const TMapRenderer& R, const QRect& box)
{
    const TCellSpan c = CellsOf(R, box);
    for (int cy = c.Top; cy <= c.Bottom; ++cy)
        for (int cx = c.Left; cx <= c.Right; ++cx)
            for (const int i : R.NameGrid[std::size_t(cy * R.NameGridColumns + cx)])
                if (R.PlacedNames[std::size_t(i)].Box.intersects(box))
                    return true;
    return false;
}

void Occupy(TMapRenderer& R, const QRect& box, const TSystem* system, TMapRenderer::TNamePriority priority)
{
    // Cells hold indices into PlacedNames, so that list must not be reordered while placing.
    const int index = int(R.PlacedNames.size());
    R.PlacedNames.push_back({ system, box, priority });
    const TCellSpan c = CellsOf(R, box);
    for (int cy = c.Top; cy <= c.Bottom; ++cy)
        for (int cx = c.Left; cx <= c.Right; ++cx)
            R.NameGrid[std::size_t(cy * R.NameGridColumns + cx)].push_back(index);
}

// Empty cells for a surface of that size, keeping the cells' buffers between frames.
void ClearNameGrid(TMapRenderer& R, int width, int height)
{
    // Cells are rounded up: a 619-pixel width needs 10 columns.
    const int columns = std::max(1, (width + NameCell - 1) / NameCell);
    const int rows = std::max(1, (height + NameCell - 1) / NameCell);
    R.NameGridColumns = columns;
    // resize keeps existing cell vectors, so clearing them reuses their capacity.
    R.NameGrid.resize(std::size_t(columns) * std::size_t(rows));
    for (std::vector<int>& cell : R.NameGrid)
        cell.clear();
}

} // namespace

void DrawNames(TMapFrame& frame)
{
    TMapRenderer& R = frame.Renderer;
    R.PlacedNames.clear();
    R.SkippedNames.clear();
    ClearNameGrid(R, frame.Projection.Width(), frame.Projection.Height());
    // A system asked for twice keeps its first name: one mark per system and frame.
    R.NamedInFrame.resize(std::size_t(frame.Galaxy.Systems.Count()), 0);
    if (++R.NameFrame == 0) {
        std::fill(R.NamedInFrame.begin(), R.NamedInFrame.end(), 0);
        R.NameFrame = 1;
    }
    std::vector<TMapRenderer::TNameRequest>& requests = R.NameRequests;
    // By priority, keeping the drawing order within one; a system asked twice keeps its first.
    std::stable_sort(requests.begin(), requests.end(),
        [](const auto& a, const auto& b) { return a.Priority < b.Priority; });
    // Without full detail the view is moving.
    const bool panning = !frame.Galaxy.ViewState.FullDetail;
    // The legend's panel is taken first; it is not a name.
    const QRect legend = RouteLegendBox(frame);
    // Reserved with RouteName priority; the null system marks it as not a name.
    Occupy(R, legend, nullptr, TMapRenderer::RouteName);
    // Placed names never overlap, so they are drawn after placing, grouped by size and colour:
    // a pen or font change per name would cost more than the text.
    struct TPlaced {
        QStaticText Text; // shared with the cache, whose entries may move as it grows
        QPoint At;
        int Points;
        TColor Colour;
    };
    std::vector<TPlaced> placed;
    placed.reserve(requests.size());
    frame.ClearBrush();
    for (const TMapRenderer::TNameRequest& q : requests) {
        // While the view moves only the route and the focus keep their names.
        if (panning && q.Priority == TMapRenderer::OtherName)
            continue;
        // Systems whose ListIndex lies outside the marks can be named any number of times.
        const std::size_t position = std::size_t(q.System->ListIndex);
        const bool listed = position < R.NamedInFrame.size();
        if (listed && R.NamedInFrame[position] == R.NameFrame)
            continue;
        // Cache key of the system pointer shifted left 8 with the size in the low byte, so each
        // system has one prepared text per font size.
        const quint64 key = (quint64(quintptr(q.System)) << 8) ^ quint64(quint8(q.Points));
        auto it = R.NameTexts.find(key);
        if (it == R.NameTexts.end()) {
            // The font is set only to prepare a new text; the drawing loop sets it again.
            frame.SetFont(q.Points);
            QStaticText text(q.System->Name);
            text.setTextFormat(Qt::PlainText);
            text.setPerformanceHint(QStaticText::AggressiveCaching);
            text.prepare(QTransform(), frame.Painter.font());
            it = R.NameTexts.insert(key, text);
        }
        const QSizeF size = it->size();
        // Box at the request point, sized from the text and rounded up.
        const QRect box(q.At, QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))));
        if (Overlaps(R, box)) {
            // Skipped names are kept with their boxes but not drawn.
            R.SkippedNames.push_back({ q.System, box, q.Priority });
            continue;
        }
        Occupy(R, box, q.System, q.Priority);
        if (listed)
            R.NamedInFrame[position] = R.NameFrame;
        placed.push_back({ *it, q.At, q.Points, q.Colour });
    }
    // By size, then colour, so SetFont and SetPen change only between groups; stable, so the order
    // within a group is kept.
    std::stable_sort(placed.begin(), placed.end(), [](const TPlaced& a, const TPlaced& b) {
        return a.Points != b.Points ? a.Points < b.Points : a.Colour < b.Colour;
    });
    for (const TPlaced& name : placed) {
        frame.SetFont(name.Points);
        frame.SetPen(name.Colour);
        frame.Painter.drawStaticText(name.At, name.Text);
    }
    // Emptied for the next frame's requests.
    requests.clear();
    // Only names stay in the list the tests and hit tests read.
    R.PlacedNames.erase(R.PlacedNames.begin());
}

void ClearSurface(TMapFrame& frame)
{
    frame.FlushPixels();
    // Flushes first, so batched pixels are drawn before the fill, not over it, and then fills the
    // whole projection area.
    frame.Painter.fillRect(QRect(QPoint(0, 0), QSize(frame.Projection.Width(), frame.Projection.Height())),
        QColor(ToRgb(frame.Colours.Galaxy)));
}

namespace {

void DrawSystemAt(TMapFrame& frame, const TSystem& system, bool visible, QPoint p, TColor colour,
    bool isRoute, bool showName, TColor innerColour, TColor textColour);

} // namespace

void DrawSystems(TMapFrame& frame)
{
    const TGalaxy& g = frame.Galaxy;
    for (const TMapRenderer::TSystemInfo& s : frame.Renderer.Systems) {
        // Systems of hidden or missing regions are skipped here; off-surface ones still go
        // through, for their station marks.
        if (!s.Region || !s.Region->Visible)
            continue;
        // Mode 0 colours by region, any other mode by security.
        const TColor c = g.Display.SystemColourMode == 0 ? s.Region->Colour : s.SecurityColour;
        // Dot, inner and text colour are the same here, so no inner dot is drawn.
        DrawSystemAt(frame, *s.System, s.Visible, s.Point, c, false, g.Display.AlwaysNames, c, c);
    }
}

void DrawSystem(TMapFrame& frame, const TSystem& system, TColor colour, bool isRoute, bool showName,
    TColor innerColour, TColor textColour)
{
    const TMapRenderer::TSystemInfo* info = frame.Info(system);
    // Uses the prepared entry when the system is listed, else projects it now.
    DrawSystemAt(frame, system, info ? info->Visible : IsVisible(system, frame.Projection),
        info ? info->Point : frame.Projection.ToScreen(system), colour, isRoute, showName, innerColour,
        textColour);
}

namespace {

void DrawSystemAt(TMapFrame& frame, const TSystem& system, bool visible, QPoint p, TColor colour,
    bool isRoute, bool showName, TColor innerColour, TColor textColour)
{
    const TGalaxy& g = frame.Galaxy;
    const TMapColours& colours = frame.Colours;
    TColor myStation = 0;
    const bool hasMyStation = g.Display.ShowMyStations && system.MyStationColour(myStation);
    // A system off the surface is still drawn when it has a station mark.
    if (!visible && !hasMyStation)
        return;

    const int sx = p.x(), sy = p.y();
    const bool hot = g.Display.HotTrack && g.HotSystem == &system;
    int r = 1;
    // Below size 2 a system is one pixel, and hot tracking adds the eight surrounding pixels in
    // the mouse-over colour.
    if (frame.DotSize < 2) {
        frame.Pixel(p, colour);
        if (hot)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0)
                        frame.Pixel(QPoint(sx + dx, sy + dy), colours.MouseOver);
    } else {
        // r stays 1 in the pixel case, which still offsets the name and sizes its font.
        r = DotRadius(frame.DotSize);
        if (hot) {
            // The dot drawn next covers the middle and leaves a ring.
            frame.SetPen(colours.MouseOver, 2);
            frame.SetBrush(colours.Galaxy);
            // The ring's outer edge lies 4 pixels past the dot on every side.
            frame.Ellipse(sx - r - 4, sy - r - 4, sx + r + 4, sy + r + 4);
        }
        frame.SetPen(colour);
        frame.SetBrush(colour);
        frame.Ellipse(sx - r, sy - r, sx + r, sy + r);
        // An inner dot only for a radius above 3, one pixel inside the outer one.
        if (innerColour != colour && r > 3) {
            frame.SetPen(innerColour);
            frame.SetBrush(innerColour);
            frame.Ellipse(sx - r + 1, sy - r + 1, sx + r - 1, sy + r - 1);
        }
        if (system.BlockThreshold > 1) {
            // A ring with a band from its top left to its bottom right.
            const TColor m = system.BlockThreshold == MaxInt ? colours.Block : colours.Avoid;
            frame.SetPen(m);
            frame.SetBrush(m);
            frame.Ellipse(sx - r, sy - r, sx + r, sy + r);
            frame.SetPen(colour);
            frame.SetBrush(colour);
            // The centre is refilled 3 pixels in, leaving a 3-pixel ring.
            frame.Ellipse(sx - r + 3, sy - r + 3, sx + r - 3, sy + r - 3);
            // Band width from the radius: r = 9 gives q = 2, so the band's corners sit 2 pixels
            // along the edges from the box corners.
            const int q = RoundToInt(r / 3.0) - 1;
            const QPoint band[4] = { { sx - r, sy - r + q }, { sx - r + q, sy - r }, { sx + r, sy + r - q },
                { sx + r - q, sy + r } };
            frame.SetPen(m);
            frame.SetBrush(m);
            frame.Polygon(band, 4);
        }
        // The brush is left at the background colour for later drawing.
        frame.SetBrush(colours.Galaxy);
    }

    // Smart names appear once the dot is more than 3 pixels across.
    if (showName || (g.Display.SmartNames && frame.DotSize / 2.0 > 1.5)) {
        const auto priority = isRoute                                 ? TMapRenderer::RouteName
            : (&system == g.SelectedSystem || &system == g.HotSystem) ? TMapRenderer::FocusName
                                                                      : TMapRenderer::OtherName;
        // Name at the dot's bottom right, sized twice the radius, at least 7 for route names.
        frame.RequestName(
            system, QPoint(sx + r, sy + r), isRoute ? std::max(7, 2 * r) : 2 * r, textColour, priority);
    }
}

} // namespace

namespace {

void BuildLinks(const TMapFrame& frame, TMapRenderer& R)
{
    // Rebuilt from scratch, only when the link source changes.
    R.Links.clear();
    const TMapRenderer::TSystemInfo* first = R.Systems.data();
    for (const TMapRenderer::TSystemInfo& s : R.Systems)
        for (const auto& jump : s.System->Jumps) {
            const TSystem* target = jump.Target;
            // Jumps without a target or to a system outside the prepared list are left out.
            const TMapRenderer::TSystemInfo* t = target ? frame.Info(*target) : nullptr;
            if (!t)
                continue;
            // For DrawnFromTo: with A at index 2 and B at 5 jumping both ways, A's link is
            // unmarked and B's marked, so B draws the pair when both are visible; a one-way jump
            // is always marked.
            TMapRenderer::TLinkInfo link;
            link.From = int(&s - first);
            link.To = int(t - first);
            link.Kind = quint8(s.Region != t->Region      ? RegionKind
                    : s.Constellation == t->Constellation ? SystemKind
                                                          : ConstellationKind);
            // Links are stored in both directions: between two visible systems the later one in
            // the list draws it (its colour then matches a link drawn from both ends).
            link.DrawnFromTo = !(link.To > link.From && target->JumpTo(s.System));
            R.Links.push_back(link);
        }
}

} // namespace

void DrawJumpLinks(TMapFrame& frame)
{
    const TGalaxy& g = frame.Galaxy;
    TMapRenderer& R = frame.Renderer;
    const bool byKind = g.Display.JumpColourMode == 1;
    for (auto& lines : R.KindLines)
        lines.clear();
    for (auto& batch : R.SecurityLines)
        batch.second.clear();
    // Jump total, count and end systems as the cache key; equal values reuse the links, whose
    // indices point into the same list layout.
    const TMapRenderer::TLinkSource source { frame.JumpTotal(), R.Systems.size(),
        R.Systems.empty() ? nullptr : R.Systems.front().System,
        R.Systems.empty() ? nullptr : R.Systems.back().System };
    if (!(source == R.LinkSource)) {
        BuildLinks(frame, R);
        R.LinkSource = source;
    }

    for (const TMapRenderer::TLinkInfo& link : R.Links) {
        const TMapRenderer::TSystemInfo& s = R.Systems[std::size_t(link.From)];
        // Only links from a visible system are drawn, and an unmarked link is skipped when its
        // target is visible too, since the target's own link draws the line.
        if (!s.Visible)
            continue;
        const TMapRenderer::TSystemInfo& t = R.Systems[std::size_t(link.To)];
        if (t.Visible && !link.DrawnFromTo)
            continue;
        const QLine line(s.Point, t.Point);
        if (byKind) {
            R.KindLines[link.Kind].push_back(line);
        } else {
            // Security mode groups lines by target colour; SecurityBatch maps a colour to its slot
            // in SecurityLines, whose vectors are only cleared between frames so their buffers
            // persist.
            auto [it, added] = R.SecurityBatch.try_emplace(t.SecurityColour, R.SecurityLines.size());
            if (added)
                R.SecurityLines.emplace_back(t.SecurityColour, std::vector<QLine>());
            R.SecurityLines[it->second].second.push_back(line);
        }
    }

    const TMapColours& c = frame.Colours;
    const TColor kindColours[3] = { c.RegionJump, c.ConstJump, c.SysJump };
    // One pen change and one drawLines call per kind or colour group.
    for (int k = 0; k < 3; ++k)
        if (!R.KindLines[k].empty()) {
            frame.SetPen(kindColours[k]);
            frame.Painter.drawLines(R.KindLines[k].data(), int(R.KindLines[k].size()));
        }
    for (const auto& [colour, lines] : R.SecurityLines)
        if (!lines.empty()) {
            frame.SetPen(colour);
            frame.Painter.drawLines(lines.data(), int(lines.size()));
        }
}

void DrawConstellationBoxes(TMapFrame& frame)
{
    const TMapProjection& p = frame.Projection;
    frame.ClearBrush();
    for (const auto& e : frame.Galaxy.Regions) {
        const TRegion& region = *e.Object;
        // Regions with colour 0 or below get no boxes.
        if (region.Colour <= 0)
            continue;
        frame.SetPen(region.Colour);
        for (const TConstellation* c : region.Constellations) {
            const TIntRect b = ConstellationBounds(*c);
            // Rectangle takes the projected bounds with exclusive right and bottom; both y edges
            // move down a pixel.
            frame.Rectangle(
                p.ScreenX(b.Left), p.ScreenY(b.Top) + 1, p.ScreenX(b.Right), p.ScreenY(b.Bottom) + 1);
        }
    }
}

void PaintSecurityLegend(QPainter& painter)
{
    // A fixed 100 by 32 strip fading from red at the left to green at the right.
    QLinearGradient gradient(0, 0, 100, 0);
    gradient.setColorAt(0, QColor(255, 0, 0));
    gradient.setColorAt(1, QColor(0, 255, 0));
    painter.fillRect(QRect(0, 0, 100, 32), gradient);
}
