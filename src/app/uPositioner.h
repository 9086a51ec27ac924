#pragma once
// The rules of window position memory in layout.cfg, free of windows: what one window, list
// view, panel or page control reads and writes, the window style flag, the default
// arrangement, the tool bar's height rule and bringing a saved window back onto a screen.
#include "base/uIniFile.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// Window tags: what a window keeps in layout.cfg.
inline constexpr int TagNotStored = 0; // nothing
inline constexpr int TagStoreAll = 1; // bounds, maximize and visible
inline constexpr int TagBoundsOnly = -1; // bounds and maximize; visible written 0, never read

// One window's entries: its normal bounds (left, top, width, height), maximised, visible.
struct TWindowRecord {
    QRect Bounds;
    bool Maximized = false;
    bool Visible = false;
    bool Minimized = false; // not stored; like a maximised window it keeps its saved bounds
    bool operator==(const TWindowRecord&) const = default;
};

// Reads the window's section into record: keys that are missing or unreadable, and a width or
// height below 1, keep the record's values; visible is read for TagStoreAll only. Tag 0 reads
// nothing.
void ReadWindowRecord(const TIniFile& ini, const QString& section, int tag, TWindowRecord& record);
// Writes maximize, visible (0 for TagBoundsOnly) and, unless maximised or minimised, the
// bounds: such a window keeps its last normal bounds in the file. Tag 0 writes nothing.
void WriteWindowRecord(TIniFile& ini, const QString& section, int tag, const TWindowRecord& record);

// A list view's columnWidth0..n; a missing or negative width keeps the current one.
QList<int> ReadColumnWidths(const TIniFile& ini, const QString& section, const QList<int>& current);
void WriteColumnWidths(TIniFile& ini, const QString& section, const QList<int>& widths);
// A panel's width and height; a missing or negative value keeps the current one.
QSize ReadPanelSize(const TIniFile& ini, const QString& section, QSize current);
void WritePanelSize(TIniFile& ini, const QString& section, QSize size);
// A page control's activePage; a missing value or one outside 0..pageCount-1 keeps current.
int ReadActivePage(const TIniFile& ini, const QString& section, int pageCount, int current);
void WriteActivePage(TIniFile& ini, const QString& section, int page);

// MDIstyle of section application: true for the MDI style, the default.
bool ReadWindowStyle(const TIniFile& ini);
bool ReadWindowStyle(const QString& fileName); // a missing file gives true
void WriteWindowStyle(TIniFile& ini, bool mdiStyle);
// Keeps the file's other lines; false (and error) when it cannot be written.
bool WriteWindowStyle(const QString& fileName, bool mdiStyle, QString* error = nullptr);

// The default arrangement's inputs, in pixels.
struct TDefaultLayoutInput {
    bool MdiStyle = true;
    QRect FreeArea; // see FloatingFreeArea; in the MDI style the main window's client area
    QSize ScreenClient; // the screen's full-screen client area
    int MainHeight = 0; // the main window's height
    int ToolBarHeight = 0;
    int StatusBarHeight = 0;
};
// Frames of the map (M), system inspector (S), route planner (R), agent (A) and station (T)
// inspectors.
struct TDefaultLayout {
    QRect Map, System, Route, Agent, Station;
};
// M: 0.4 of the free width, square, at the free area's corner; S right of it up to 8 pixels
// before the edge; R below M down to the free area's foot (the tool bar, status bar and 8
// pixels off in the MDI style; the screen's client foot when floating); A and T halve the
// room below S. Where that leaves R under MinRouteHeight the map's side shrinks (not below
// MinRouteHeight) so that R keeps it.
inline constexpr int MinRouteHeight = 100;
TDefaultLayout DefaultLayoutRects(const TDefaultLayoutInput& input);
// The floating style's free area below the main strip: from left, top + mainHeight, the
// client width across, screenHeight - 2 * mainHeight high. left and top place it on its screen.
QRect FloatingFreeArea(QPoint screenTopLeft, int screenClientWidth, int screenHeight, int mainHeight);

// The tool bar's height for its width: 87 below 446, 57 up to 816, 27 from 817; its rows of
// buttons: 3, 2, 1.
int ToolBarHeight(int width);
int ToolBarRows(int width);
inline constexpr int ToolBarRowPitch = 30; // 27 + 30 per further row

// Splits items of the given widths, in order, into at most `rows` rows no wider than `width`,
// as evenly as they go; returns each item's row. Where even one item per row cannot fit in
// `rows` rows, the surplus opens further rows.
QList<int> FlowRows(const QList<int>& itemWidths, int width, int rows);

// Height of the strip at a window's top that must stay reachable to move it.
inline constexpr int TitleBarHeight = 24;
// A window (frame rect) whose title bar strip is not fully reachable, over at least
// min(width, 100) pixels, on any of the screens (available geometries, the primary first) is
// moved onto the screen sharing most of it, else the nearest, shrunk to fit; one larger than
// the screen holding its title bar is shrunk onto that screen; others come back unchanged.
// No screens: unchanged.
QRect BringOnScreen(const QRect& rect, const QList<QRect>& screens);
