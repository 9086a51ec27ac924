/*
 * Draws the tool bar images in code, each as a function that paints on a 16 by 16 unit grid using
 * small shared helpers and one colour palette. A table pairs every action name with its drawing
 * function. ToolIcon finds a name in that table and renders the function twice, at 16 and at 32
 * px, into one QIcon. Render scales the painter by size / 16, so the same drawing fills either
 * size. ToolIconNames lists the table's names in table order. AppIcon paints its own
 * disc-and-stars image at seven sizes with the same helpers.
 */
#include "app/forms/toolicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <utility>

namespace {

// One flat palette for every image. Thin lines sit on half units and thick ones on whole
// units, so that they fall on whole pixels at 16 and at 32 px.
const QColor Ink(0x37, 0x47, 0x4f);
const QColor Muted(0x9e, 0xa7, 0xad);
const QColor Blue(0x1e, 0x88, 0xe5);
const QColor Glass(0xe3, 0xf2, 0xfd);
const QColor Red(0xe5, 0x39, 0x35);
const QColor Orange(0xfb, 0x8c, 0x00);
const QColor Amber(0xf9, 0xa8, 0x25);
const QColor Yellow(0xfd, 0xd8, 0x35);
const QColor Lime(0x7c, 0xb3, 0x42);
const QColor Green(0x43, 0xa0, 0x47);
const QColor Purple(0x8e, 0x24, 0xaa);
const QColor Pink(0xec, 0x40, 0x7a);
const QColor Teal(0x00, 0x89, 0x7b);

using TDraw = void (*)(QPainter&);

// Round caps and joins keep short strokes and corners soft at both pixel sizes.
QPen Line(const QColor& colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The edge is always one unit wide, so a dot's outline is as thick as the thin lines.
void Dot(QPainter& p, QPointF centre, qreal radius, const QColor& fill, const QColor& edge = Ink)
{
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
}

void Stroke(QPainter& p, std::initializer_list<QPointF> points, const QPen& pen)
{
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The brush is cleared first, so a polyline never picks up the previous fill colour.
    p.drawPolyline(points.begin(), int(points.size()));
}

void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c, const QColor& fill)
{
    const QPointF points[] = { a, b, c };
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPolygon(points, 3);
}

// A magnifier: the lens at the upper left, the handle towards the lower right corner.
void Magnifier(QPainter& p, QPointF centre, qreal radius)
{
    // Multiplying by 0.7071 moves the handle's start from the centre to the lens rim along the
    // diagonal, and 0.8 reaches a little past it. For radius 5 at (7, 7) the handle runs from
    // about (11.3, 11.3) to (14.5, 14.5). The lens is drawn afterwards and covers the handle's
    // inner end.
    const qreal reach = radius * 0.7071 + 0.8;
    Stroke(p, { centre + QPointF(reach, reach), QPointF(14.5, 14.5) }, Line(Ink, 2.5));
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(Glass);
    p.drawEllipse(centre, radius, radius);
}

// The letter A of the name images.
void LetterA(QPainter& p, const QColor& colour)
{
    QPen pen = Line(colour, 2);
    // A miter join gives the A a sharp apex, and flat caps end its legs square on the baseline.
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    Stroke(p, { { 1.5, 14 }, { 6, 2.5 }, { 10.5, 14 } }, pen);
    Stroke(p, { { 3.5, 10 }, { 8.5, 10 } }, pen);
}

// Four systems in the corners of the image, each in its own colour.
void FourSystems(QPainter& p, const QColor (&colours)[4])
{
    // Only three links are drawn, from 0 to 1, from 0 to 2 and from 1 to 3, so the two lower
    // systems are not joined to each other.
    const QPointF at[] = { { 3.5, 4.5 }, { 12, 3.5 }, { 4, 12 }, { 12.5, 12 } };
    p.setPen(QPen(Muted, 1));
    p.drawLine(at[0], at[1]);
    p.drawLine(at[0], at[2]);
    p.drawLine(at[1], at[3]);
    for (int i = 0; i < 4; ++i)
        Dot(p, at[i], 2.5, colours[i], colours[i].darker(150));
}

// Three systems joined by three jumps, each jump in its own colour.
void ThreeJumps(QPainter& p, const QColor (&colours)[3])
{
    const QPointF a(3, 13), b(8, 3), c(13, 13);
    Stroke(p, { a, b }, Line(colours[0], 2.2));
    Stroke(p, { b, c }, Line(colours[1], 2.2));
    Stroke(p, { c, a }, Line(colours[2], 2.2));
    // The dots are drawn after the three jumps, so they cover the joints where the lines meet.
    for (QPointF at : { a, b, c })
        Dot(p, at, 1.8, Ink);
}

// A route across the image in the map's route colour.
void Route(QPainter& p, std::initializer_list<QPointF> points)
{
    Stroke(p, points, Line(Amber, 2));
    // Both end dots dereference the list, so a route needs at least one point.
    Dot(p, *points.begin(), 1.8, Yellow, Amber.darker(140));
    Dot(p, *(points.end() - 1), 1.8, Yellow, Amber.darker(140));
}

// A shield with a chevron pointing up or down.
void Shield(QPainter& p, const QColor& fill, bool up)
{
    QPainterPath shield;
    shield.moveTo(8, 1);
    shield.lineTo(14, 3.5);
    shield.cubicTo(14, 9.5, 11.5, 13, 8, 15);
    shield.cubicTo(4.5, 13, 2, 9.5, 2, 3.5);
    shield.closeSubpath();
    p.setPen(QPen(fill.darker(130), 1));
    p.setBrush(fill);
    p.drawPath(shield);
    QPen pen = Line(Qt::white, 2);
    // Pointing up puts the tip at 5 and the arms at 9.5; pointing down mirrors this with the tip
    // at 10.5 and the arms at 6.
    const qreal tip = up ? 5 : 10.5, base = up ? 9.5 : 6;
    Stroke(p, { { 5, base }, { 8, tip }, { 11, base } }, pen);
}

void CursorPan(QPainter& p)
{
    // The two bars are drawn first and the four arrowheads and the centre dot go on top of them.
    Stroke(p, { { 8, 3.5 }, { 8, 12.5 } }, QPen(Ink, 2));
    Stroke(p, { { 3.5, 8 }, { 12.5, 8 } }, QPen(Ink, 2));
    Triangle(p, { 8, 0.5 }, { 4.5, 4.5 }, { 11.5, 4.5 }, Ink);
    Triangle(p, { 8, 15.5 }, { 4.5, 11.5 }, { 11.5, 11.5 }, Ink);
    Triangle(p, { 0.5, 8 }, { 4.5, 4.5 }, { 4.5, 11.5 }, Ink);
    Triangle(p, { 15.5, 8 }, { 11.5, 4.5 }, { 11.5, 11.5 }, Ink);
    Dot(p, { 8, 8 }, 2, Blue, Blue.darker(130));
}

void CursorZoom(QPainter& p)
{
    QPen dashed(Ink, 1, Qt::CustomDashLine, Qt::FlatCap);
    // Dash lengths are counted in pen widths, so with a 1-unit pen this gives 2 units on and 1
    // unit off.
    dashed.setDashPattern({ 2, 1 });
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    // The 1-unit line sits on half units from 0.5 to 10.5, so it falls on whole pixels.
    p.drawRect(QRectF(0.5, 0.5, 10, 10));
    // The lens sits at the box's lower right corner and overlaps it.
    Magnifier(p, { 9.5, 9.5 }, 3.5);
}

void HotTrack(QPainter& p)
{
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 6.25, 6.25);
    Dot(p, { 8, 8 }, 3, Red, Red.darker(140));
}

void DrawJumps(QPainter& p)
{
    Stroke(p, { { 3.5, 12.5 }, { 12.5, 3.5 } }, Line(Blue, 2));
    Dot(p, { 3.5, 12.5 }, 2.5, Blue);
    Dot(p, { 12.5, 3.5 }, 2.5, Blue);
}

void DrawConstBox(QPainter& p)
{
    p.setPen(QPen(Blue, 1));
    // An alpha of 110 keeps the box fill see-through, so the map behind it shows.
    p.setBrush(QColor(0xbb, 0xde, 0xfb, 110));
    p.drawRect(QRectF(0.5, 0.5, 15, 15));
    Stroke(p, { { 4.5, 5 }, { 11, 4.5 }, { 7.5, 11.5 } }, QPen(Muted, 1));
    for (QPointF at : { QPointF(4.5, 5), QPointF(11, 4.5), QPointF(7.5, 11.5) })
        Dot(p, at, 1.8, Ink, Ink);
}

void ShowNames(QPainter& p)
{
    LetterA(p, Ink);
    // The dot marks names on, in contrast to the struck-through A below.
    Dot(p, { 13, 12.5 }, 2, Blue);
}

void SmartNames(QPainter& p)
{
    LetterA(p, Ink);
    QPainterPath star; // a four-pointed spark
    star.moveTo(12.5, 1);
    star.quadTo(13, 4, 15.5, 4.5);
    star.quadTo(13, 5, 12.5, 8);
    star.quadTo(12, 5, 9.5, 4.5);
    star.quadTo(12, 4, 12.5, 1);
    p.setPen(QPen(Orange.darker(120), 0.5));
    p.setBrush(Orange);
    p.drawPath(star);
}

void NoNames(QPainter& p)
{
    LetterA(p, Muted);
    // The muted A with a red stroke across it marks names off.
    Stroke(p, { { 2, 14 }, { 14, 2 } }, Line(Red, 2));
}

void SysClrRegion(QPainter& p)
{
    FourSystems(p, { Pink, Blue, Amber, Purple });
}

void SysClrSec(QPainter& p)
{
    FourSystems(p, { Red, Orange, Yellow, Green });
}

void JmpClrType(QPainter& p)
{
    ThreeJumps(p, { Blue, Purple, Orange });
}

void JmpClrSec(QPainter& p)
{
    ThreeJumps(p, { Red, Green, Yellow });
}

void RouteZoom(QPainter& p)
{
    const QPen corner = QPen(Ink, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    Stroke(p, { { 1, 4.5 }, { 1, 1 }, { 4.5, 1 } }, corner);
    Stroke(p, { { 11.5, 1 }, { 15, 1 }, { 15, 4.5 } }, corner);
    Stroke(p, { { 1, 11.5 }, { 1, 15 }, { 4.5, 15 } }, corner);
    Stroke(p, { { 11.5, 15 }, { 15, 15 }, { 15, 11.5 } }, corner);
    Route(p, { { 4.5, 11.5 }, { 7, 6.5 }, { 9.5, 9.5 }, { 11.5, 4.5 } });
}

void RouteNames(QPainter& p)
{
    Route(p, { { 2, 14 }, { 6.5, 11 }, { 10, 13 }, { 14, 9.5 } });
    Stroke(p, { { 6.5, 11 }, { 6.5, 1.5 } }, QPen(Ink, 1.2, Qt::SolidLine, Qt::FlatCap));
    Triangle(p, { 7, 1.5 }, { 14, 4 }, { 7, 6.5 }, Red);
}

void ShowCharacters(QPainter& p)
{
    QPainterPath body;
    // The rounded rectangle reaches down to 18.5, past the 16-unit grid. Cutting it at 15 leaves
    // flat shoulders with a straight lower edge.
    body.addRoundedRect(QRectF(2.5, 9.5, 11, 9), 4.5, 4.5);
    QPainterPath clip;
    clip.addRect(QRectF(0, 0, 16, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawPath(body.intersected(clip));
    p.setPen(QPen(Qt::white, 1));
    // A white ring drawn over the body forms the head.
    p.drawEllipse(QPointF(8, 5), 3.5, 3.5);
}

void MyStation(QPainter& p)
{
    Stroke(p, { { 2, 8 }, { 14, 8 } }, QPen(Ink, 1.5));
    p.setPen(QPen(Blue.darker(130), 1));
    p.setBrush(Blue);
    p.drawRect(QRectF(0.5, 4.5, 2.5, 7));
    p.drawRect(QRectF(13, 4.5, 2.5, 7));
    // The teal disc goes over the middle of the line, and the white ring is then drawn inside it.
    Dot(p, { 8, 8 }, 4.5, Teal, Teal.darker(140));
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 2.25, 2.25);
}

void PreferEqual(QPainter& p)
{
    // The dashed curve is a longer path next to the direct route drawn over it.
    QPen detour(Muted.darker(115), 1.2, Qt::CustomDashLine, Qt::FlatCap);
    detour.setDashPattern({ 1.5, 1.2 });
    p.setPen(detour);
    p.setBrush(Qt::NoBrush);
    QPainterPath around;
    around.moveTo(3, 13);
    around.cubicTo(0, 4, 4, 1.5, 13, 3);
    p.drawPath(around);
    Route(p, { { 3, 13 }, { 13, 3 } });
}

void PreferHigh(QPainter& p)
{
    Shield(p, Green, true);
}

void PreferLow(QPainter& p)
{
    Shield(p, Red, false);
}

void Zoom100(QPainter& p)
{
    Magnifier(p, { 7, 7 }, 5);
    Stroke(p, { { 4, 5 }, { 10, 5 } }, QPen(Ink, 2, Qt::SolidLine, Qt::FlatCap));
    Stroke(p, { { 4, 9 }, { 10, 9 } }, QPen(Ink, 2, Qt::SolidLine, Qt::FlatCap));
}

void ZoomOUT(QPainter& p)
{
    Magnifier(p, { 7, 7 }, 5);
    Stroke(p, { { 4, 7 }, { 10, 7 } }, QPen(Ink, 2, Qt::SolidLine, Qt::FlatCap));
}

void ZoomIN(QPainter& p)
{
    // Reuses the minus sign and adds a vertical bar to turn it into a plus.
    ZoomOUT(p);
    Stroke(p, { { 7, 4 }, { 7, 10 } }, QPen(Ink, 2, Qt::SolidLine, Qt::FlatCap));
}

void SupportUs(QPainter& p)
{
    QPainterPath heart;
    heart.moveTo(8, 14.5);
    heart.cubicTo(3, 11, 0.5, 8, 1, 5);
    heart.cubicTo(1.5, 1.5, 6, 0.5, 8, 4);
    heart.cubicTo(10, 0.5, 14.5, 1.5, 15, 5);
    heart.cubicTo(15.5, 8, 13, 11, 8, 14.5);
    p.setPen(QPen(Red.darker(130), 1));
    p.setBrush(Red);
    p.drawPath(heart);
}

// The order here is the order ToolIconNames returns. ToolIcon scans it from the start and compares
// names exactly, with letter case, so if a name appeared twice only its first entry would ever be
// drawn.
const std::pair<const char*, TDraw> Images[] = {
    { "acCursorPan", CursorPan },
    { "acCursorZoom", CursorZoom },
    { "acHotTrack", HotTrack },
    { "acDrawJumps", DrawJumps },
    { "acDrawConstBox", DrawConstBox },
    { "acShowNames", ShowNames },
    { "acSmartNames", SmartNames },
    { "acNoNames", NoNames },
    { "acSysClrRegion", SysClrRegion },
    { "acSysClrSec", SysClrSec },
    { "acJmpClrType", JmpClrType },
    { "acJmpClrSec", JmpClrSec },
    { "acRouteZoom", RouteZoom },
    { "acRouteNames", RouteNames },
    { "acShowCharacters", ShowCharacters },
    { "acMyStation", MyStation },
    { "acPreferEqual", PreferEqual },
    { "acPreferHigh", PreferHigh },
    { "acPreferLow", PreferLow },
    { "acZoom100", Zoom100 },
    { "acZoomOUT", ZoomOUT },
    { "acZoomIN", ZoomIN },
    { "acSupportUs", SupportUs },
};

QPixmap Render(TDraw draw, int size)
{
    QPixmap pixmap(size, size);
    // The fill makes everything outside the shapes transparent rather than undefined.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // At 32 px the factor is 2, so a thin line on 7.5 units lands on pixel 15 and stays sharp.
    p.scale(size / 16.0, size / 16.0);
    draw(p);
    return pixmap;
}

} // namespace

QIcon ToolIcon(const QString& actionName)
{
    for (const auto& [name, draw] : Images) {
        if (actionName != QLatin1String(name))
            continue;
        QIcon icon;
        // Adding both sizes lets QIcon choose the 32 px image on high-DPI screens instead of
        // scaling up the 16 px one.
        icon.addPixmap(Render(draw, 16));
        icon.addPixmap(Render(draw, 32));
        return icon;
    }
    // An unknown name gives a null icon rather than an error.
    return {};
}

QStringList ToolIconNames()
{
    QStringList names;
    for (const auto& image : Images)
        names << QLatin1String(image.first);
    return names;
}

QIcon AppIcon()
{
    QIcon icon;
    // Repeats Render's setup inline because this image is not one of the table's drawing
    // functions.
    for (int size : { 16, 24, 32, 48, 64, 128, 256 }) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 16.0, size / 16.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x0d, 0x1b, 0x3e));
        p.drawEllipse(QPointF(8, 8), 7.5, 7.5);
        const QPointF stars[] = { { 4.5, 10.5 }, { 7.5, 5 }, { 11.5, 7.5 }, { 10, 11.5 } };
        // Repeating the first star closes the outline into a loop.
        Stroke(p, { stars[0], stars[1], stars[2], stars[3], stars[0] }, Line(QColor(0x4f, 0xc3, 0xf7), 0.9));
        for (const QPointF& star : stars)
            Dot(p, star, 1.3, Yellow, Yellow);
        // Painting must end before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
