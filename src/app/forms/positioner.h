#pragma once
// TPositioner: layout.cfg applied to the registered windows and their tagged controls, the
// default arrangement of the tool windows in either style, and the tool bar's height rule.
// One per process, reached through Positioner() (a function-local static); it keeps no
// state beside the screen list it measures against.
#include "app/uPositioner.h"

#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class QMainWindow;
class QMdiArea;
class QWidget;
class TWindowList;

class TPositioner {
public:
    TPositioner();

    // Available geometries of the screens, the primary first; the application's screens
    // unless replaced.
    std::function<QList<QRect>()> Screens;

    // Restores every registered window of tag 1 or -1 (bounds, maximised or normal state,
    // visibility for tag 1; a window off every screen comes back onto one) and every child
    // control whose dynamic property "tag" is 1: list views (QTreeView, QTableView) read
    // columnWidth<i>, page controls (QTabWidget) activePage, other widgets (panels) width and
    // height, in section "<window name>.<control name>". False when the file does not exist.
    bool LoadLayout(const QString& fileName, TWindowList& windows) const;
    // Writes the same entries with the current values into fileName, keeping its other lines.
    bool SaveLayout(const QString& fileName, TWindowList& windows, QString* error = nullptr) const;

    // The default arrangement on the main window's screen. Floating style: the main window
    // becomes a maximised strip 92 high and the MDI-capable windows and the 3D region window
    // separate windows above it. MDI style: the main window's height limits go (a strip is
    // maximised) and the MDI-capable windows become children of area. Then map, system, route,
    // agent and station windows take their places and show; the agent and station searches
    // close. Returns the frames' rectangles.
    TDefaultLayout ApplyDefaultLayout(TWindowList& windows, bool mdiStyle, QMainWindow& mainWindow,
        QMdiArea& area, QWidget* toolBar, QWidget* statusBar) const;

    // The tool bar takes its height from its width; a main window with a height limit (the
    // floating strip) gets maximum and minimum height = tool bar height + 65.
    void ToolBarResize(QWidget* toolBar, QWidget* mainWindow) const;

    // A frame's outer rectangle: a top-level window's frame position with its client size
    // (what move() and resize() take back), or an MDI sub-window's geometry.
    static QRect Bounds(QWidget* frame);
    // Puts a frame's outer edges on rect (a top-level window's own frame taken off its size).
    static void SetFrameRect(QWidget* frame, const QRect& rect);
};

TPositioner& Positioner();
