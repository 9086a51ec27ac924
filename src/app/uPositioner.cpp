/*
 * Reads and writes a window's, list view's, panel's and page control's layout entries through a
 * TIniFile, and computes window geometry from plain numbers. Every read goes through Integer and
 * then ReadAtLeast, ReadPlace or a range check, so a missing, unparsable or out-of-range entry
 * leaves the caller's current value in place and no value grows past MaxExtent. Writers store the
 * values as given. DefaultLayoutRects, FloatingFreeArea, the tool bar rules, FlowRows and
 * BringOnScreen touch no file and depend only on their arguments.
 */
#include "app/uPositioner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString Application = QStringLiteral("application");
const QString MdiKey = QStringLiteral("MDIstyle");

// The key's integer when present and readable.
std::optional<qint32> Integer(const TIniFile& ini, const QString& section, const QString& key)
{
    // A missing key and text that ParseInteger rejects both give nullopt.
    const std::optional<QString> text = ini.Value(section, key);
    return text ? TIniFile::ParseInteger(*text) : std::nullopt;
}

// No screen is this large; window bounds beyond it would overflow a rectangle's arithmetic.
constexpr int MaxExtent = 1 << 20;

// At least minimum, or current; never more than MaxExtent.
int ReadAtLeast(const TIniFile& ini, const QString& section, const QString& key, int minimum, int current)
{
    const std::optional<qint32> value = Integer(ini, section, key);
    // With minimum 1, a stored 0 keeps current, and a stored 5000000 is capped to 1048576.
    return value && *value >= minimum ? std::min(*value, MaxExtent) : current;
}

// A place on a screen, brought within MaxExtent either way.
int ReadPlace(const TIniFile& ini, const QString& section, const QString& key, int current)
{
    // A missing key falls back to current before the clamp, so an out-of-range current is clamped
    // as well.
    return std::clamp(Integer(ini, section, key).value_or(current), -MaxExtent, MaxExtent);
}

QString ColumnKey(int column)
{
    return QStringLiteral("columnWidth%1").arg(column);
}

// Distance from p to the nearest point of r (0 inside).
double Distance(QPoint p, const QRect& r)
{
    // dx is 0 while p.x lies between left() and right(); right() is the last pixel column, left +
    // width - 1.
    const int dx = std::max({ r.left() - p.x(), 0, p.x() - r.right() });
    const int dy = std::max({ r.top() - p.y(), 0, p.y() - r.bottom() });
    return std::hypot(double(dx), double(dy));
}

// rect shrunk to fit the screen s and moved into it.
QRect Fit(const QRect& rect, const QRect& s)
{
    const QSize size(std::min(rect.width(), s.width()), std::min(rect.height(), s.height()));
    // Because size.width() never exceeds s.width(), the upper bound is never below s.left(). For
    // example, a 400-wide rect at 1800 on a screen from 0 to 1920 moves to 1520.
    const int left = std::clamp(rect.left(), s.left(), s.left() + s.width() - size.width());
    const int top = std::clamp(rect.top(), s.top(), s.top() + s.height() - size.height());
    return QRect(QPoint(left, top), size);
}

} // namespace

void ReadWindowRecord(const TIniFile& ini, const QString& section, int tag, TWindowRecord& record)
{
    // Any other tag, TagNotStored included, leaves record untouched.
    if (tag != TagStoreAll && tag != TagBoundsOnly)
        return;
    QRect& b = record.Bounds;
    // The record's current bounds act as the default for each key on its own.
    b = QRect(ReadPlace(ini, section, QStringLiteral("left"), b.left()),
        ReadPlace(ini, section, QStringLiteral("top"), b.top()),
        ReadAtLeast(ini, section, QStringLiteral("width"), 1, b.width()),
        ReadAtLeast(ini, section, QStringLiteral("height"), 1, b.height()));
    // Any stored value other than 1 clears Maximized; a missing or unreadable key keeps it.
    if (const std::optional<qint32> max = Integer(ini, section, QStringLiteral("maximize")))
        record.Maximized = *max == 1;
    if (tag == TagStoreAll)
        record.Visible = ini.ReadBool(section, QStringLiteral("visible"), record.Visible);
}

void WriteWindowRecord(TIniFile& ini, const QString& section, int tag, const TWindowRecord& record)
{
    if (tag != TagStoreAll && tag != TagBoundsOnly)
        return;
    ini.WriteBool(section, QStringLiteral("maximize"), record.Maximized);
    // Under TagBoundsOnly this writes false whatever Visible holds.
    ini.WriteBool(section, QStringLiteral("visible"), tag == TagStoreAll && record.Visible);
    // maximize and visible are already written; skipping the bounds leaves whatever bounds the
    // file held before.
    if (record.Maximized || record.Minimized)
        return;
    ini.WriteInteger(section, QStringLiteral("left"), record.Bounds.left());
    ini.WriteInteger(section, QStringLiteral("top"), record.Bounds.top());
    ini.WriteInteger(section, QStringLiteral("width"), record.Bounds.width());
    ini.WriteInteger(section, QStringLiteral("height"), record.Bounds.height());
}

QList<int> ReadColumnWidths(const TIniFile& ini, const QString& section, const QList<int>& current)
{
    QList<int> widths = current;
    for (int i = 0; i < widths.size(); ++i)
        widths[i] = ReadAtLeast(ini, section, ColumnKey(i), 0, widths[i]);
    return widths;
}

void WriteColumnWidths(TIniFile& ini, const QString& section, const QList<int>& widths)
{
    for (int i = 0; i < widths.size(); ++i)
        ini.WriteInteger(section, ColumnKey(i), widths[i]);
}

QSize ReadPanelSize(const TIniFile& ini, const QString& section, QSize current)
{
    return { ReadAtLeast(ini, section, QStringLiteral("width"), 0, current.width()),
        ReadAtLeast(ini, section, QStringLiteral("height"), 0, current.height()) };
}

void WritePanelSize(TIniFile& ini, const QString& section, QSize size)
{
    ini.WriteInteger(section, QStringLiteral("width"), size.width());
    ini.WriteInteger(section, QStringLiteral("height"), size.height());
}

int ReadActivePage(const TIniFile& ini, const QString& section, int pageCount, int current)
{
    const std::optional<qint32> page = Integer(ini, section, QStringLiteral("activePage"));
    // With pageCount 0 no page is in range, so current always comes back.
    return page && *page >= 0 && *page < pageCount ? *page : current;
}

void WriteActivePage(TIniFile& ini, const QString& section, int page)
{
    ini.WriteInteger(section, QStringLiteral("activePage"), page);
}

bool ReadWindowStyle(const TIniFile& ini)
{
    return ini.ReadBool(Application, MdiKey, true);
}

bool ReadWindowStyle(const QString& fileName)
{
    return ReadWindowStyle(TIniFile(fileName));
}

void WriteWindowStyle(TIniFile& ini, bool mdiStyle)
{
    ini.WriteBool(Application, MdiKey, mdiStyle);
}

bool WriteWindowStyle(const QString& fileName, bool mdiStyle, QString* error)
{
    // The existing file is loaded first so that SaveTo writes its other entries back with the
    // flag.
    TIniFile ini(fileName);
    WriteWindowStyle(ini, mdiStyle);
    return ini.SaveTo(fileName, error);
}

TDefaultLayout DefaultLayoutRects(const TDefaultLayoutInput& in)
{
    const int W = in.FreeArea.width();
    const int H = in.FreeArea.height();
    TDefaultLayout l;
    const auto below = [&](int side) {
        // The route planner's height if the map is side pixels tall.
        return in.MdiStyle ? H - in.ToolBarHeight - side - in.StatusBarHeight - 8
                           : in.ScreenClient.height() - side - in.MainHeight;
    };
    int side = int(std::lround(0.4 * W));
    // Take MDI with W 1000, H 500, a 27-pixel tool bar and a 20-pixel status bar. Side 400 leaves
    // 45 below, so side becomes max(100, 400 - 55) = 345 and below becomes 100.
    if (below(side) < MinRouteHeight) // a wide, low area: the map gives way
        side = std::max(MinRouteHeight, side - (MinRouteHeight - below(side)));
    // Once side stops at MinRouteHeight, below may still be short; the route keeps 100 anyway.
    const int routeHeight = std::max(below(side), MinRouteHeight);
    l.Map = QRect(in.FreeArea.topLeft(), QSize(side, side));
    l.System = QRect(l.Map.left() + l.Map.width(), l.Map.top(), W - l.Map.width() - 8, l.Map.height());
    l.Route = QRect(l.Map.left(), l.Map.top() + l.Map.height(), l.Map.width(), routeHeight);
    // Station takes what Agent leaves, so the two always sum to System's width; 591 splits into
    // 296 and 295.
    const int agentWidth = int(std::lround(l.System.width() / 2.0));
    l.Agent = QRect(l.System.left(), l.System.top() + l.System.height(), agentWidth, l.Route.height());
    l.Station = QRect(l.Agent.left() + l.Agent.width(), l.Agent.top(), l.System.width() - l.Agent.width(),
        l.Agent.height());
    return l;
}

QRect FloatingFreeArea(QPoint screenTopLeft, int screenClientWidth, int screenHeight, int mainHeight)
{
    return QRect(
        screenTopLeft.x(), screenTopLeft.y() + mainHeight, screenClientWidth, screenHeight - 2 * mainHeight);
}

int ToolBarHeight(int width)
{
    // Width 500 gives 2 rows, so 27 + 30 = 57.
    return 27 + ToolBarRowPitch * (ToolBarRows(width) - 1);
}

int ToolBarRows(int width)
{
    // 445 gives 3 rows, 446 through 816 give 2, and 817 gives 1.
    return width < 446 ? 3 : width <= 816 ? 2 : 1;
}

QList<int> FlowRows(const QList<int>& itemWidths, int width, int rows)
{
    // Greedy filling up to a row capacity; the smallest capacity that needs no more than
    // `rows` rows balances them.
    auto fill = [&itemWidths](int capacity) {
        QList<int> row;
        int current = 0, used = 0;
        for (int w : itemWidths) {
            // The used > 0 test puts an item wider than capacity alone in its row, never after an
            // empty one.
            if (used > 0 && used + w > capacity) {
                ++current;
                used = 0;
            }
            used += w;
            row << current;
        }
        return row;
    };
    auto count = [](const QList<int>& row) { return row.isEmpty() ? 0 : row.last() + 1; };
    int total = 0;
    for (int w : itemWidths)
        total += w;
    // If the full width already needs too many rows, no narrower capacity can need fewer.
    if (count(fill(width)) > rows)
        return fill(width); // even the full width needs more rows
    // No capacity below the average per row can fit in rows rows, which gives the lower bound;
    // max(rows, 1) avoids dividing by zero. Widths {100,100,100,100} in 400 and 2 rows search
    // between 200 and 400 and settle on 200, giving rows {0,0,1,1}.
    int low = std::min(width, int(std::ceil(double(total) / std::max(rows, 1)))), high = width;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        // A larger capacity never needs more rows, so the binary search finds the smallest
        // capacity that fits.
        if (count(fill(mid)) <= rows)
            high = mid;
        else
            low = mid + 1;
    }
    return fill(high);
}

QRect BringOnScreen(const QRect& rect, const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return rect;
    const QRect title(rect.left(), rect.top(), rect.width(), TitleBarHeight);
    const int needed = std::min(rect.width(), 100);
    for (const QRect& s : screens) {
        const QRect part = s.intersected(title);
        // A screen must hold the whole strip height and at least needed pixels of its width on its
        // own.
        if (part.height() != title.height() || part.width() < needed)
            continue;
        // The first qualifying screen in list order decides the result.
        if (rect.width() <= s.width() && rect.height() <= s.height())
            return rect;
        return Fit(rect, s); // from a larger screen
    }
    // The screen sharing most of the window, else the one nearest its centre; the first
    // (primary) on a tie.
    const QRect* target = &screens.first();
    qint64 bestArea = -1;
    double bestDistance = std::numeric_limits<double>::max();
    for (const QRect& s : screens) {
        const QRect part = s.intersected(rect);
        // qint64 keeps the product of two large sides from overflowing.
        const qint64 area = part.isEmpty() ? 0 : qint64(part.width()) * part.height();
        const double distance = Distance(rect.center(), s);
        // Starting at -1 guarantees the first screen is taken; the strict comparisons keep earlier
        // screens on a tie.
        if (area > bestArea || (area == bestArea && distance < bestDistance)) {
            target = &s;
            bestArea = area;
            bestDistance = distance;
        }
    }
    return Fit(rect, *target);
}
