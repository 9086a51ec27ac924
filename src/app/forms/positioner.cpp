/*
 * Restores, saves and defaults the window layout, with an ini file as the store. LoadLayout and
 * SaveLayout walk every registered window that has a form. They pass its frame record through
 * ReadWindowRecord or WriteWindowRecord. Each child widget whose "tag" property is TagStoreAll and
 * that has an object name gets its own section "<window>.<control>", holding a tab index, column
 * widths or a panel size. ApplyDefaultLayout switches the window style, measures the free area for
 * DefaultLayoutRects and moves each placed form's frame onto its rectangle. The only member state
 * is Screens, which LoadLayout uses to bring windows back onto a screen.
 */
#include "app/forms/positioner.h"
#include "app/forms/windowlist.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

namespace {

QList<QRect> ApplicationScreens()
{
    // The primary screen goes first and is skipped in the loop, so it appears once; with no
    // screens at all the list is empty.
    QList<QRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screens << primary->availableGeometry();
    for (QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen())
            screens << s->availableGeometry();
    return screens;
}

// Only tree and table views count as list views here; any other widget gets null, so LoadControl
// and SaveControl fall through to the panel-size branch.
QHeaderView* ColumnHeader(QWidget* control)
{
    if (auto* tree = qobject_cast<QTreeView*>(control))
        return tree->header();
    if (auto* table = qobject_cast<QTableView*>(control))
        return table->horizontalHeader();
    return nullptr;
}

// A panel in a splitter takes its size from the splitter; the neighbour gives or takes the
// difference.
void SetPanelSize(QWidget* panel, QSize size)
{
    auto* splitter = qobject_cast<QSplitter*>(panel->parentWidget());
    if (!splitter) {
        panel->resize(size);
        return;
    }
    QList<int> sizes = splitter->sizes();
    const int i = splitter->indexOf(panel);
    // The neighbour is the next panel, or the previous one for the last panel; a lone panel gives
    // -1 and is left alone.
    const int other = i + 1 < sizes.size() ? i + 1 : i - 1;
    const int wanted = splitter->orientation() == Qt::Horizontal ? size.width() : size.height();
    // The panel may not be in the splitter (indexOf gives -1), and a lone panel has no neighbour
    // to balance against.
    if (i < 0 || other < 0)
        return;
    // The neighbour absorbs the difference so the splitter's total stays the same, clamped at 0.
    // Example: sizes {200, 300}, panel 0 wanted 250 gives the neighbour 300 + 200 - 250 = 250.
    sizes[other] = std::max(0, sizes[other] + sizes[i] - wanted);
    sizes[i] = wanted;
    splitter->setSizes(sizes);
}

// The controls of a window that keep their own entries: dynamic property "tag" 1 and a name.
QList<QWidget*> TaggedControls(QWidget* form)
{
    QList<QWidget*> controls;
    // findChildren searches recursively, so controls nested in panels or pages are included too.
    for (QWidget* child : form->findChildren<QWidget*>())
        if (child->property("tag").toInt() == TagStoreAll && !child->objectName().isEmpty())
            controls << child;
    return controls;
}

void LoadControl(const TIniFile& ini, const QString& section, QWidget* control)
{
    if (auto* pages = qobject_cast<QTabWidget*>(control)) {
        pages->setCurrentIndex(ReadActivePage(ini, section, pages->count(), pages->currentIndex()));
    } else if (QHeaderView* header = ColumnHeader(control)) {
        // Starts from the current section widths, then resizes each section to the width
        // ReadColumnWidths returns for it.
        QList<int> widths;
        for (int i = 0; i < header->count(); ++i)
            widths << header->sectionSize(i);
        widths = ReadColumnWidths(ini, section, widths);
        for (int i = 0; i < widths.size(); ++i)
            header->resizeSection(i, widths[i]);
    } else {
        SetPanelSize(control, ReadPanelSize(ini, section, control->size()));
    }
}

void SaveControl(TIniFile& ini, const QString& section, QWidget* control)
{
    if (auto* pages = qobject_cast<QTabWidget*>(control)) {
        WriteActivePage(ini, section, pages->currentIndex());
    } else if (QHeaderView* header = ColumnHeader(control)) {
        QList<int> widths;
        for (int i = 0; i < header->count(); ++i)
            widths << header->sectionSize(i);
        WriteColumnWidths(ini, section, widths);
    } else {
        WritePanelSize(ini, section, control->size());
    }
}

TWindowRecord Record(QWidget* form)
{
    // Bounds and window states come from the frame (the MDI sub-window for a child), while
    // visibility is asked of the form through TWindowList.
    QWidget* frame = TWindowList::Frame(form);
    return { TPositioner::Bounds(frame), frame->isMaximized(), TWindowList::IsVisible(form),
        frame->isMinimized() };
}

} // namespace

TPositioner::TPositioner()
    : Screens(ApplicationScreens)
{
}

TPositioner& Positioner()
{
    // Created on the first call and shared for the rest of the process.
    static TPositioner positioner;
    return positioner;
}

QRect TPositioner::Bounds(QWidget* frame)
{
    // For a top-level window pos() is the outer frame's corner but size() is the client size,
    // matching what move() and resize() take.
    return QRect(frame->pos(), frame->size());
}

void TPositioner::SetFrameRect(QWidget* frame, const QRect& rect)
{
    // For a top-level window, decoration is the title bar and borders. Example: a frame of
    // 1010x790 around a client of 1000x760 gives 10x30, so an 800x600 rect resizes the client to
    // 790x570. For a child widget frameGeometry equals geometry, so decoration is 0.
    const QSize decoration = frame->frameGeometry().size() - frame->size();
    frame->move(rect.topLeft());
    frame->resize(rect.size() - decoration);
}

bool TPositioner::LoadLayout(const QString& fileName, TWindowList& windows) const
{
    if (!QFileInfo::exists(fileName))
        return false;
    const TIniFile ini(fileName);
    // A file that exists but could not be read returns false as well, so the caller falls back to
    // the default layout.
    if (!ini.LoadProblem().isEmpty())
        return false; // the default layout instead

    for (const TWindowList::TWindow& w : windows.Windows()) {
        QWidget* form = w.Form;
        if (!form)
            continue;
        // TagBoundsOnly windows get their bounds and maximised state back, but not their
        // visibility.
        if (w.Tag == TagStoreAll || w.Tag == TagBoundsOnly) {
            QWidget* frame = TWindowList::Frame(form);
            TWindowRecord record = Record(form);
            ReadWindowRecord(ini, w.Name, w.Tag, record);
            // A child is brought back into its MDI area once that has a size; a window onto a screen.
            QList<QRect> places;
            if (QMdiSubWindow* sub = TWindowList::SubWindow(form)) {
                if (sub->mdiArea() && sub->mdiArea()->isVisible())
                    places << sub->mdiArea()->viewport()->rect();
            } else {
                places = Screens();
            }
            record.Bounds = BringOnScreen(record.Bounds, places);
            // Maximised and minimised states are cleared first so move and resize apply to the
            // normal geometry; maximising is put back afterwards.
            frame->setWindowState(frame->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
            frame->move(record.Bounds.topLeft());
            frame->resize(record.Bounds.size());
            if (record.Maximized)
                frame->setWindowState(frame->windowState() | Qt::WindowMaximized);
            if (w.Tag == TagStoreAll) {
                // When the record is hidden, only the frame is hidden; when it is visible, the
                // form and its frame are both shown.
                if (record.Visible)
                    form->show();
                frame->setVisible(record.Visible);
            }
        }
        // Tagged controls are restored for every window, whatever the window's own tag.
        for (QWidget* control : TaggedControls(form))
            LoadControl(ini, w.Name + QLatin1Char('.') + control->objectName(), control);
    }
    windows.SyncActions();
    return true;
}

bool TPositioner::SaveLayout(const QString& fileName, TWindowList& windows, QString* error) const
{
    TIniFile ini(fileName);
    for (const TWindowList::TWindow& w : windows.Windows()) {
        if (!w.Form)
            continue;
        // Every window with a form is written, and WriteWindowRecord receives the tag to choose
        // its entries.
        WriteWindowRecord(ini, w.Name, w.Tag, Record(w.Form));
        for (QWidget* control : TaggedControls(w.Form))
            SaveControl(ini, w.Name + QLatin1Char('.') + control->objectName(), control);
    }
    return ini.SaveTo(fileName, error);
}

TDefaultLayout TPositioner::ApplyDefaultLayout(TWindowList& windows, bool mdiStyle, QMainWindow& mainWindow,
    QMdiArea& area, QWidget* toolBar, QWidget* statusBar) const
{
    QScreen* screen = mainWindow.screen();
    // Without a screen, 1024x768 at the origin stands in for both the available and the full
    // geometry.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect full = screen ? screen->geometry() : available;
    const auto maximise = [&mainWindow] {
        mainWindow.setWindowState((mainWindow.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    };

    TDefaultLayoutInput in;
    in.MdiStyle = mdiStyle;
    in.ScreenClient = available.size();
    in.ToolBarHeight = toolBar ? toolBar->height() : 0;
    // A hidden status bar takes up no height.
    in.StatusBarHeight = statusBar && !statusBar->isHidden() ? statusBar->height() : 0;
    if (!mdiStyle) {
        windows.SetStyle(false, &area, &mainWindow);
        if (QWidget* region3D = windows.FormAt(TLayoutPlace::Region3D))
            TWindowList::MakeFloating(region3D, &mainWindow);
        if (QLayout* layout = mainWindow.layout())
            layout->activate(); // without the MDI area the strip may shrink
        // 92 where the tool bar fits in one row; a narrower screen wraps it into more.
        const int frameWidth = mainWindow.frameGeometry().width() - mainWindow.width();
        // The strip is the tool bar's height for the client width plus 65, the same rule
        // ToolBarResize applies later.
        const int strip = ToolBarHeight(available.width() - frameWidth) + 65;
        mainWindow.setMaximumHeight(strip);
        maximise();
        // The strip's height is known before the window system has carried out the maximising.
        in.MainHeight = strip + mainWindow.frameGeometry().height() - mainWindow.height();
        in.FreeArea = FloatingFreeArea(available.topLeft(), available.width(), full.height(), in.MainHeight);
    } else {
        // A height limit below QWIDGETSIZE_MAX marks the main window as having been the floating
        // strip.
        const bool hadLimit = mainWindow.maximumHeight() < QWIDGETSIZE_MAX;
        mainWindow.setMinimumHeight(0);
        mainWindow.setMaximumHeight(QWIDGETSIZE_MAX);
        windows.SetStyle(true, &area, &mainWindow);
        if (QLayout* layout = mainWindow.layout()) {
            // The MDI area's size now: for a strip that is maximised (to the screen's height) the
            // size the window system will give it, which may arrive later.
            if (hadLimit) {
                maximise();
                const QSize frame = mainWindow.frameGeometry().size() - mainWindow.size();
                // The layout gets the maximised client size directly, so area.contentsRect()
                // already reflects it below.
                layout->setGeometry(QRect(QPoint(), available.size() - frame));
            } else {
                layout->activate();
            }
        }
        // The main window's client area holds the tool bar and status bar beside the MDI area.
        const QSize client = area.contentsRect().size();
        // The MDI area's height plus the tool bar and status bar heights gives the whole client
        // height.
        in.FreeArea = QRect(0, 0, client.width(), client.height() + in.ToolBarHeight + in.StatusBarHeight);
        in.MainHeight = mainWindow.frameGeometry().height();
    }

    const TDefaultLayout rects = DefaultLayoutRects(in);
    const std::pair<TLayoutPlace, QRect> places[] = { { TLayoutPlace::Map, rects.Map },
        { TLayoutPlace::System, rects.System }, { TLayoutPlace::Route, rects.Route },
        { TLayoutPlace::Agent, rects.Agent }, { TLayoutPlace::Station, rects.Station } };
    for (const auto& [place, rect] : places) {
        if (QWidget* form = windows.FormAt(place)) {
            // The form is shown in the normal state before SetFrameRect, so the rectangle is not
            // overridden by a maximised state.
            windows.ShowWindow(form, true); // in the normal state, so that the bounds hold
            SetFrameRect(TWindowList::Frame(form), rect);
        }
    }
    for (TLayoutPlace place : { TLayoutPlace::AgentSearch, TLayoutPlace::StationSearch })
        if (QWidget* form = windows.FormAt(place))
            TWindowList::Frame(form)->close();
    windows.SyncActions();
    return rects;
}

void TPositioner::ToolBarResize(QWidget* toolBar, QWidget* mainWindow) const
{
    const int height = ToolBarHeight(toolBar->width());
    // setFixedHeight is only called when the minimum or maximum differs from the computed height.
    if (toolBar->minimumHeight() != height || toolBar->maximumHeight() != height)
        toolBar->setFixedHeight(height);
    // Only the floating strip has a height limit, because the MDI style removes it in
    // ApplyDefaultLayout, so an MDI main window is skipped here.
    if (mainWindow && mainWindow->maximumHeight() < QWIDGETSIZE_MAX) {
        mainWindow->setMaximumHeight(height + 65);
        mainWindow->setMinimumHeight(height + 65);
    }
}
