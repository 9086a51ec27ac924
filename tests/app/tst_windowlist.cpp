/*
 * Tests the window list, the layout positioner and the wrapping tool bar against real Qt widgets.
 * THost builds a main window with an MDI area, a tool bar and a status bar, registers it and seven
 * forms with a TWindowList, applies a style and shows five of the forms. The layout tests save
 * from one host into a QTemporaryDir and destroy that host. They then check the written text and
 * load the file into a fresh host, so the values read back cannot come from live widgets. The tool
 * bar tests size a bare main window and check the rows, heights and button placement that result.
 */
#include "app/forms/flowtoolbar.h"
#include "app/forms/positioner.h"
#include "app/forms/windowlist.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>
#include <set>
#include <stdexcept>

#include "testsupport.h"

namespace {

// A main window with an MDI area, a wrapping tool bar and a status bar, and the tool windows
// registered as the application registers them.
struct THost {
    // Declared before list, so it is destroyed after list and after every other member.
    QMainWindow main;
    // Owned by main through the parent; the constructor makes it the central widget.
    QMdiArea* area = new QMdiArea(&main);
    TFlowToolBar* toolBar = new TFlowToolBar(QStringLiteral("ToolBar"), &main);
    // Registering the main window and the seven forms brings the count checked in
    // registeringTwiceIsRefused to eight.
    TWindowList list;
    QAction* acWindowMap2D = new QAction(QStringLiteral("平面星图"), &main);
    QAction* acWindowSystem = new QAction(QStringLiteral("星系面板"), &main);
    QAction* acWindowRoute = new QAction(QStringLiteral("航线面板"), &main);
    // Filled in by the constructor; the forms are created without a parent and are owned through
    // forms.
    QWidget *map, *system, *route, *agent, *station, *region3D, *agentSearch;
    // These four point into the route form's children and are set only by RouteForm.
    QTreeWidget* routelist = nullptr;
    QTreeWidget* excludeList = nullptr;
    QTabWidget* pages = nullptr;
    QWidget* panel = nullptr;
    // Guarded pointers, so a form already destroyed elsewhere reads as null and the destructor's
    // delete does nothing for it.
    QList<QPointer<QWidget>> forms;

    explicit THost(bool mdi = true)
    {
        // The object names here and in Form become the section names of the saved layout, such as
        // [MapForm].
        main.setObjectName(QStringLiteral("MainForm"));
        main.setCentralWidget(area);
        main.addToolBar(toolBar);
        main.statusBar()->showMessage(QStringLiteral("ready"));
        // The forms must exist before Register is called with them below.
        map = Form("MapForm");
        system = Form("SystemProps");
        route = RouteForm();
        agent = Form("AgentPropsForm");
        station = Form("StationPropsForm");
        region3D = Form("Region3dForm");
        agentSearch = Form("SearchAgentForm");
        // The main window is registered first, with no action and no layout place.
        list.Register({ &main, {}, TagStoreAll });
        // The empty name falls back to the form's object name, as the duplicate-name check in
        // registeringTwiceIsRefused shows; the tool-window actions are tied to their forms here.
        list.Register({ map, {}, TagStoreAll, acWindowMap2D, TLayoutPlace::Map, true });
        list.Register({ system, {}, TagStoreAll, acWindowSystem, TLayoutPlace::System, true });
        list.Register({ route, {}, TagStoreAll, acWindowRoute, TLayoutPlace::Route, true });
        list.Register({ agent, {}, TagStoreAll, nullptr, TLayoutPlace::Agent, true });
        list.Register({ station, {}, TagStoreAll, nullptr, TLayoutPlace::Station, true });
        // The two TagBoundsOnly windows get no trailing flag; hiddenWindowStartsHidden shows their
        // saved visibility is written as 0 and ignored on load.
        list.Register({ region3D, {}, TagBoundsOnly, nullptr, TLayoutPlace::Region3D });
        list.Register({ agentSearch, {}, TagBoundsOnly, nullptr, TLayoutPlace::AgentSearch });
        // The main window is sized and shown before SetStyle, so MDI children and floating tool
        // windows attach to a visible parent.
        main.resize(1000, 700);
        main.show();
        list.SetStyle(mdi, area, &main);
        // Only these five are shown; region3D and agentSearch start hidden.
        for (QWidget* form : { map, system, route, agent, station })
            list.ShowWindow(form, true);
    }
    ~THost()
    {
        // Deleting the forms in the destructor body runs before list and main are destroyed, so no
        // form outlives the list that tracks it.
        for (const QPointer<QWidget>& form : forms)
            delete form.data();
    }

    // Each form starts parentless at 300 by 200, with its name used both as object name and as
    // title.
    QWidget* Form(const char* name)
    {
        auto* form = new QWidget;
        form->setObjectName(QLatin1String(name));
        form->setWindowTitle(QLatin1String(name));
        form->resize(300, 200);
        forms << form;
        return form;
    }

    // The route planner's tagged controls: a list view, the page control and a panel; its
    // exclude list carries no tag.
    QWidget* RouteForm()
    {
        // The tag property set to 1 marks which child controls have their state saved;
        // controlsRoundTrip checks both the tagged and the untagged case.
        QWidget* form = Form("RouteForm");
        pages = new QTabWidget(form);
        pages->setObjectName(QStringLiteral("pages"));
        pages->setProperty("tag", 1);
        // Created without a parent; addTab below reparents it into the page control.
        routelist = new QTreeWidget;
        routelist->setObjectName(QStringLiteral("routelist"));
        routelist->setProperty("tag", 1);
        routelist->setColumnCount(3);
        // Without this the last column would stretch to fill the header, and the saved width of
        // column 2 would not survive the round trip.
        routelist->header()->setStretchLastSection(false);
        excludeList = new QTreeWidget;
        excludeList->setObjectName(QStringLiteral("excludeList"));
        excludeList->setColumnCount(3);
        pages->addTab(routelist, QStringLiteral("航线"));
        pages->addTab(excludeList, QStringLiteral("排除列表"));
        panel = new QWidget(form);
        panel->setObjectName(QStringLiteral("Panel1"));
        panel->setProperty("tag", 1);
        // Placed low in the 300 by 200 form so its own size can be saved and restored.
        panel->setGeometry(0, 150, 200, 40);
        return form;
    }
};

// Returns the MDI sub-window that wraps a form; tests expect null when the form floats.
QMdiSubWindow* Sub(QWidget* form)
{
    return TWindowList::SubWindow(form);
}

void Flush()
{
    // Runs pending deleteLater requests now, so a close that deleted a window would show up before
    // the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString FileOf(const QTemporaryDir& dir)
{
    // Every save and load in a test goes to this one file inside its temporary directory.
    return dir.filePath(QStringLiteral("layout.cfg"));
}

} // namespace

// QtTest runs the slots in declaration order; a slot ending in _data supplies the rows for the
// slot of the same name.
class TestWindowList : public QObject {
    Q_OBJECT

private slots:
    void registeringTwiceIsRefused();
    void closeStepsRunInOrder();
    void closedMdiChildComesBack();
    void uncheckingMinimisesMdiChild();
    void closedFloatingWindowComesBack();
    void styleSwitchKeepsWindowsAndVisibility();
    void hiddenWindowStartsHidden();
    void maximisedWindowKeepsNormalBounds_data();
    void maximisedWindowKeepsNormalBounds();
    void offScreenWindowComesBack();
    void controlsRoundTrip();
    void defaultLayoutMdi();
    void defaultLayoutFloating();
    void toolBarWrapsIntoRows_data();
    void toolBarWrapsIntoRows();
    void floatingStripFollowsToolBar();
};

void TestWindowList::registeringTwiceIsRefused()
{
    THost host;
    QWidget other;
    other.setObjectName(QStringLiteral("Other"));
    // Refused cases, in order: the same widget under a new name, another widget under a name
    // already taken, a second window for a taken layout place, a null widget, and a tag value
    // outside the known ones.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, host.list.Register({ host.map, QStringLiteral("Map2") }));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, host.list.Register({ &other, QStringLiteral("MapForm") }));
    QVERIFY_THROWS_EXCEPTION(
        std::logic_error, host.list.Register({ &other, {}, TagStoreAll, nullptr, TLayoutPlace::Route }));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, host.list.Register({ nullptr, QStringLiteral("None") }));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, host.list.Register({ &other, {}, 2 }));
    // Eight is the main window plus the seven forms; a refused call must leave no partial entry
    // behind.
    QCOMPARE(host.list.Windows().size(), std::size_t(8)); // nothing of the refused ones stayed
    // Registering the new widget with an accepted tag then succeeds, so the earlier refusals were
    // about the arguments, not the widget.
    host.list.Register({ &other, {}, TagNotStored });
    QCOMPARE(host.list.Find(QStringLiteral("Other"))->Form, &other);
}

void TestWindowList::closeStepsRunInOrder()
{
    TWindowList list;
    QWidget a, b, c;
    QStringList steps;
    // Close steps run in registration order, here A, B, C, and the middle one throws.
    list.Register({ &a, QStringLiteral("A"), 0, nullptr, TLayoutPlace::None, false, [&] { steps << "A"; } });
    list.Register({ &b, QStringLiteral("B"), 0, nullptr, TLayoutPlace::None, false, [&] {
                       steps << "B";
                       throw std::runtime_error("B failed");
                   } });
    list.Register({ &c, QStringLiteral("C"), 0, nullptr, TLayoutPlace::None, false, [&] { steps << "C"; } });
    // The exception from B still reaches the caller, but only after C has run.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, list.RunCloseSteps());
    QCOMPARE(steps, QStringList({ "A", "B", "C" })); // a failing step does not stop the others
    // A second call runs no step, so the steps are consumed by the first call even when one of
    // them failed.
    list.RunCloseSteps();
    QCOMPARE(steps.size(), 3); // once only
}

void TestWindowList::closedMdiChildComesBack()
{
    THost host;
    QMdiSubWindow* sub = Sub(host.route);
    QVERIFY(sub);
    QVERIFY(host.acWindowRoute->isChecked());
    // Closing an MDI child hides it and clears its menu action's check mark.
    QVERIFY(sub->close());
    QVERIFY(!TWindowList::IsVisible(host.route));
    QVERIFY(!host.acWindowRoute->isChecked());
    Flush();
    // The same sub-window pointer survives the deferred deletes, so closing did not destroy the
    // frame.
    QCOMPARE(Sub(host.route), sub); // closing hid it, nothing was deleted
    // Triggering the action brings the child back in its normal state, neither minimised nor
    // maximised.
    host.acWindowRoute->trigger();
    QVERIFY(sub->isVisible());
    QVERIFY(host.route->isVisible());
    QVERIFY(!sub->isMinimized() && !sub->isMaximized());
    QVERIFY(host.acWindowRoute->isChecked());
}

void TestWindowList::uncheckingMinimisesMdiChild()
{
    THost host;
    QMdiSubWindow* sub = Sub(host.map);
    // In the MDI style, unchecking minimises the child instead of hiding it, so it stays visible
    // as an icon.
    host.acWindowMap2D->trigger();
    QVERIFY(sub->isMinimized());
    QVERIFY(sub->isVisible());
    QVERIFY(!host.acWindowMap2D->isChecked());
    // State changes made outside the action, here a restore and a minimise, update the check mark
    // too.
    sub->showNormal(); // restored by the user: the check mark follows
    QVERIFY(host.acWindowMap2D->isChecked());
    sub->showMinimized();
    QVERIFY(!host.acWindowMap2D->isChecked());
    host.acWindowMap2D->trigger();
    QVERIFY(!sub->isMinimized());
    QVERIFY(host.acWindowMap2D->isChecked());
}

void TestWindowList::closedFloatingWindowComesBack()
{
    // Floating style: each form becomes a top-level tool window that stays on top and keeps the
    // main window as its parent.
    THost host(false);
    QWidget* map = host.map;
    QVERIFY(map->isWindow());
    QCOMPARE(map->parentWidget(), &host.main);
    QVERIFY(map->windowFlags().testFlags(Qt::Tool | Qt::WindowStaysOnTopHint));
    QVERIFY(host.acWindowMap2D->isChecked());
    // Closing a floating window unchecks its action; two triggers then show it and hide it again.
    QVERIFY(map->close());
    Flush();
    QVERIFY(!host.acWindowMap2D->isChecked());
    host.acWindowMap2D->trigger();
    QVERIFY(map->isVisible());
    QVERIFY(host.acWindowMap2D->isChecked());
    host.acWindowMap2D->trigger();
    QVERIFY(map->isHidden());
    QVERIFY(!host.acWindowMap2D->isChecked());
}

void TestWindowList::styleSwitchKeepsWindowsAndVisibility()
{
    THost host;
    // Closed before the switches; the default layout below shows it again, as checked further
    // down.
    host.route->close(); // the hidden planner stays hidden through the switches
    Positioner().ApplyDefaultLayout(
        host.list, false, host.main, *host.area, host.toolBar, host.main.statusBar());
    Flush();
    // After the floating default layout no MDI child is left, and each of the five forms is a
    // window parented to the main window.
    QVERIFY(host.area->subWindowList().isEmpty());
    for (QWidget* form : { host.map, host.system, host.route, host.agent, host.station }) {
        QVERIFY(form->isWindow());
        QCOMPARE(form->parentWidget(), &host.main);
    }
    Positioner().ApplyDefaultLayout(
        host.list, true, host.main, *host.area, host.toolBar, host.main.statusBar());
    Flush();
    // Back in the MDI style the five forms are MDI children again, and the 3D window stays out of
    // the MDI area.
    QCOMPARE(host.area->subWindowList().size(), 5);
    QVERIFY(Sub(host.map));
    QCOMPARE(Sub(host.map)->mdiArea(), host.area);
    QVERIFY(host.map->isVisible());
    QVERIFY(!host.region3D->isWindow() || host.region3D->parentWidget() == &host.main);
    QVERIFY(!Sub(host.region3D)); // the 3D window never becomes an MDI child
    QVERIFY(host.acWindowMap2D->isChecked());
    // The default layout shows the planner again.
    QVERIFY(host.route->isVisible());
    // Switching to the style in force changes nothing.
    QMdiSubWindow* sub = Sub(host.map);
    // Setting the style already in force keeps the same sub-window, so nothing is rebuilt.
    host.list.SetStyle(true, host.area, &host.main);
    QCOMPARE(Sub(host.map), sub);
    // Kept hidden through a plain style switch.
    host.acWindowRoute->trigger();
    host.route->close();
    host.list.SetStyle(false, host.area, &host.main);
    QVERIFY(host.route->isHidden());
    QVERIFY(host.map->isVisible());
    host.list.SetStyle(true, host.area, &host.main);
    QVERIFY(!TWindowList::IsVisible(host.route));
    QVERIFY(TWindowList::IsVisible(host.map));
    // The sub-window takes the main window's icon; comparing cache keys checks it is the same icon
    // data.
    QVERIFY(Sub(host.map)->windowIcon().cacheKey() == host.main.windowIcon().cacheKey());
}

void TestWindowList::hiddenWindowStartsHidden()
{
    // The directory outlives the first host, so the file is still there when the second host loads
    // it.
    QTemporaryDir dir;
    {
        THost host(false);
        host.route->close();
        host.region3D->show(); // tag -1: written as 0 anyway
        host.agentSearch->hide();
        QVERIFY(Positioner().SaveLayout(FileOf(dir), host.list));
    }
    const QByteArray text = testsupport::readFile(FileOf(dir));
    // The saved text is INI-like with CRLF line ends, and maximize comes before visible in each
    // window's section.
    QVERIFY(text.contains("[RouteForm]\r\nmaximize=0\r\nvisible=0\r\n"));
    QVERIFY(text.contains("[Region3dForm]\r\nmaximize=0\r\nvisible=0\r\n"));
    QVERIFY(text.contains("[MapForm]\r\nmaximize=0\r\nvisible=1\r\n"));

    THost next(false);
    next.region3D->show();
    next.agentSearch->hide();
    // A fresh host shows the planner, so a hidden planner after loading can only come from the
    // file.
    QVERIFY(next.route->isVisible());
    QVERIFY(Positioner().LoadLayout(FileOf(dir), next.list));
    QVERIFY(next.route->isHidden());
    QVERIFY(!next.acWindowRoute->isChecked());
    QVERIFY(next.map->isVisible());
    // Region3dForm was saved with visible=0 yet stays shown, and agentSearch stays hidden, because
    // TagBoundsOnly windows keep their current visibility.
    QVERIFY(next.region3D->isVisible()); // tag -1 keeps its own visibility either way
    QVERIFY(next.agentSearch->isHidden());
    // A missing file makes LoadLayout return false.
    QVERIFY(!Positioner().LoadLayout(dir.filePath(QStringLiteral("none.cfg")), next.list));
}

void TestWindowList::maximisedWindowKeepsNormalBounds_data()
{
    QTest::addColumn<bool>("mdi");
    QTest::newRow("mdi child") << true;
    QTest::newRow("floating window") << false;
}

// Runs once as an MDI child and once as a floating window, using the rows from the data slot.
void TestWindowList::maximisedWindowKeepsNormalBounds()
{
    QFETCH(bool, mdi);
    QTemporaryDir dir;
    // The normal bounds set before maximising; the file must keep these and not the maximised
    // size.
    const QRect normal(40, 30, 320, 240);
    {
        THost host(mdi);
        // The test moves, sizes and maximises whatever Frame returns for the map form.
        QWidget* frame = TWindowList::Frame(host.map);
        frame->move(normal.topLeft());
        frame->resize(normal.size());
        QVERIFY(Positioner().SaveLayout(FileOf(dir), host.list));
        frame->showMaximized();
        QVERIFY(frame->isMaximized());
        // The second save overwrites the first; the normal bounds are remembered while maximised.
        QVERIFY(Positioner().SaveLayout(FileOf(dir), host.list));
    }
    const QByteArray text = testsupport::readFile(FileOf(dir));
    QVERIFY(text.contains(
        "[MapForm]\r\nmaximize=1\r\nvisible=1\r\nleft=40\r\ntop=30\r\nwidth=320\r\nheight=240\r\n"));
    THost next(mdi);
    QVERIFY(Positioner().LoadLayout(FileOf(dir), next.list));
    QWidget* frame = TWindowList::Frame(next.map);
    // The loaded window comes back maximised and checked, and restoring it gives exactly the saved
    // normal rectangle.
    QVERIFY(frame->isMaximized());
    QVERIFY(next.acWindowMap2D->isChecked());
    frame->showNormal();
    QCOMPARE(TPositioner::Bounds(frame), normal);
}

void TestWindowList::offScreenWindowComesBack()
{
    QTemporaryDir dir;
    // The map lies far past the screen, and the planner starts 900 pixels left of it with no
    // visible key.
    testsupport::writeFile(FileOf(dir),
        "[MapForm]\r\nleft=5000\r\ntop=4000\r\nwidth=400\r\nheight=300\r\nvisible=1\r\n"
        "[RouteForm]\r\nleft=-900\r\ntop=20\r\nwidth=300\r\nheight=200\r\n");
    TPositioner positioner;
    // Replaces the screen query with one 1024 by 768 screen, so the clamping is the same on any
    // machine.
    positioner.Screens = [] { return QList<QRect> { { 0, 0, 1024, 768 } }; };
    THost host(false);
    QVERIFY(positioner.LoadLayout(FileOf(dir), host.list));
    // The map is pushed back so its far edges meet the screen's: left 1024 - 400 = 624, top 768 -
    // 300 = 468, with its size kept.
    QCOMPARE(TPositioner::Bounds(host.map), QRect(624, 468, 400, 300));
    // Only the offending coordinate moves: left goes from -900 to 0, while top 20 and the size
    // stay.
    QCOMPARE(TPositioner::Bounds(host.route), QRect(0, 20, 300, 200));
    // An MDI child from a larger main window comes back into the MDI area.
    THost mdi;
    // The same file loaded into an MDI host puts both children inside the MDI viewport.
    QVERIFY(positioner.LoadLayout(FileOf(dir), mdi.list));
    const QRect area = mdi.area->viewport()->rect();
    QVERIFY(area.contains(TPositioner::Bounds(Sub(mdi.map))));
    QVERIFY(area.contains(TPositioner::Bounds(Sub(mdi.route))));
}

void TestWindowList::controlsRoundTrip()
{
    QTemporaryDir dir;
    {
        THost host;
        // Three columns of the tagged list, one of the untagged list, the second page and the
        // panel's size are changed before saving.
        host.routelist->header()->resizeSection(0, 150);
        host.routelist->header()->resizeSection(1, 70);
        host.routelist->header()->resizeSection(2, 55);
        host.excludeList->header()->resizeSection(0, 99);
        host.pages->setCurrentIndex(1);
        host.panel->resize(230, 64);
        QVERIFY(Positioner().SaveLayout(FileOf(dir), host.list));
    }
    const QByteArray text = testsupport::readFile(FileOf(dir));
    // Control sections are named form.control, with columnWidthN keys for lists, activePage for
    // page controls and width and height for other controls.
    QVERIFY(
        text.contains("[RouteForm.routelist]\r\ncolumnWidth0=150\r\ncolumnWidth1=70\r\ncolumnWidth2=55\r\n"));
    QVERIFY(text.contains("[RouteForm.pages]\r\nactivePage=1\r\n"));
    QVERIFY(text.contains("[RouteForm.Panel1]\r\nwidth=230\r\nheight=64\r\n"));
    // The untagged exclude list writes nothing, so its width of 99 is not restored below.
    QVERIFY(!text.contains("excludeList")); // no tag, no entries
    THost next;
    QVERIFY(Positioner().LoadLayout(FileOf(dir), next.list));
    QCOMPARE(next.routelist->header()->sectionSize(0), 150);
    QCOMPARE(next.routelist->header()->sectionSize(1), 70);
    QCOMPARE(next.routelist->header()->sectionSize(2), 55);
    QVERIFY(next.excludeList->header()->sectionSize(0) != 99);
    QCOMPARE(next.pages->currentIndex(), 1);
    QCOMPARE(next.panel->size(), QSize(230, 64));
}

void TestWindowList::defaultLayoutMdi()
{
    THost host;
    host.agentSearch->show();
    host.main.resize(1000, 700);
    // A height limit as left by the floating style; the MDI default layout must remove it.
    host.main.setMaximumHeight(200); // a strip from the floating style: the limit goes
    const TDefaultLayout l = Positioner().ApplyDefaultLayout(
        host.list, true, host.main, *host.area, host.toolBar, host.main.statusBar());
    QCOMPARE(host.main.maximumHeight(), QWIDGETSIZE_MAX);
    QVERIFY(host.main.isMaximized());
    const QSize area = host.area->contentsRect().size();
    // The tool bar's height follows from its width through ToolBarHeight.
    QCOMPARE(host.toolBar->height(), ToolBarHeight(host.toolBar->width()));
    // The main window's client area is the MDI area with the tool bar and status bar.
    const int side = int(std::lround(0.4 * area.width()));
    QCOMPARE(l.Map, QRect(0, 0, side, side));
    // For that area, System runs from x 320 with width 800 - 320 - 8 = 472, and Route runs from y
    // 320 with height 500 - 320 - 8 = 172.
    QCOMPARE(l.System, QRect(side, 0, area.width() - side - 8, side));
    QCOMPARE(l.Route, QRect(0, side, side, area.height() - side - 8));
    QCOMPARE(l.Agent.topLeft(), QPoint(side, side));
    QCOMPARE(l.Agent.height(), l.Route.height());
    // Agent shares Route's top and height, and Station's right edge lines up with System's.
    QCOMPARE(l.Station.right(), l.System.right());
    const std::pair<QWidget*, QRect> frames[] = { { host.map, l.Map }, { host.system, l.System },
        { host.route, l.Route }, { host.agent, l.Agent }, { host.station, l.Station } };
    for (const auto& [form, rect] : frames) {
        QVERIFY(Sub(form));
        QCOMPARE(Sub(form)->geometry(), rect);
        QVERIFY(form->isVisible());
    }
    // The default layout hides the agent search form even though it was shown just before.
    QVERIFY(host.agentSearch->isHidden());
    QVERIFY(host.acWindowMap2D->isChecked() && host.acWindowSystem->isChecked()
        && host.acWindowRoute->isChecked());
}

void TestWindowList::defaultLayoutFloating()
{
    THost host;
    const QRect screen = host.main.screen()->availableGeometry();
    const QRect full = host.main.screen()->geometry();
    const TDefaultLayout l = Positioner().ApplyDefaultLayout(
        host.list, false, host.main, *host.area, host.toolBar, host.main.statusBar());
    // 92 on a screen wide enough for one row of the tool bar; the offscreen screen is 800 wide.
    const int strip = ToolBarHeight(screen.width()) + 65;
    QCOMPARE(host.main.maximumHeight(), strip);
    QVERIFY(host.main.isMaximized());
    // The height of the window frame is added to the strip, since the forms go below the main
    // window's outer edge.
    const int top = strip + host.main.frameGeometry().height() - host.main.height(); // the frame included
    const int side = int(std::lround(0.4 * screen.width()));
    QCOMPARE(l.Map, QRect(screen.left(), screen.top() + top, side, side));
    QCOMPARE(l.System, QRect(screen.left() + side, screen.top() + top, screen.width() - side - 8, side));
    // Route fills the rest of the available height, so its bottom meets the screen's usable
    // bottom, as the next line checks.
    QCOMPARE(l.Route, QRect(screen.left(), screen.top() + top + side, side, screen.height() - side - top));
    QCOMPARE(l.Route.top() + l.Route.height(), screen.top() + screen.height());
    QVERIFY(full.height() >= screen.height());
    const std::pair<QWidget*, QRect> frames[] = { { host.map, l.Map }, { host.system, l.System },
        { host.route, l.Route }, { host.agent, l.Agent }, { host.station, l.Station } };
    for (const auto& [form, rect] : frames) {
        QVERIFY(form->isWindow());
        QVERIFY(form->windowFlags().testFlags(Qt::Tool | Qt::WindowStaysOnTopHint));
        // Floating forms are placed by their frame geometry, while MDI children are placed by the
        // sub-window's geometry.
        QCOMPARE(form->frameGeometry(), rect);
        QVERIFY(form->isVisible());
    }
    // The 3D window also becomes a stay-on-top tool window of the main window, though it is not
    // placed.
    QVERIFY(host.region3D->windowFlags().testFlags(Qt::Tool | Qt::WindowStaysOnTopHint));
    QCOMPARE(host.region3D->parentWidget(), &host.main);
}

void TestWindowList::toolBarWrapsIntoRows_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("rows");
    // Height grows 30 per extra row from 27: 1 row gives 27, 2 give 57 and 3 give 87. Width 817
    // still fits one row and 816 wraps.
    QTest::newRow("1024") << 1024 << 27 << 1;
    QTest::newRow("817") << 817 << 27 << 1;
    QTest::newRow("816") << 816 << 57 << 2;
    QTest::newRow("500") << 500 << 57 << 2;
    QTest::newRow("445") << 445 << 87 << 3;
}

void TestWindowList::toolBarWrapsIntoRows()
{
    QFETCH(int, width);
    QMainWindow main;
    auto* bar = new TFlowToolBar(QStringLiteral("ToolBar"), &main);
    bar->setIconSize(QSize(16, 16));
    main.addToolBar(bar);
    main.setCentralWidget(new QWidget);
    // As the main window's bar: 22 buttons in runs, the legend, three more, a widget button.
    QPixmap image(16, 16);
    image.fill(Qt::darkBlue);
    const QIcon icon(image);
    QList<QAction*> actions;
    for (int run : { 3, 2, 3, 2, 2, 4, 3 }) {
        for (int i = 0; i < run; ++i)
            actions << bar->addAction(icon, QStringLiteral("a%1").arg(actions.size()));
        bar->addSeparator();
    }
    auto* legend = new QWidget;
    // A fixed 104 by 26 widget must keep its size when the bar wraps.
    legend->setFixedSize(104, 26);
    bar->addWidget(legend);
    bar->addSeparator();
    for (int i = 0; i < 3; ++i)
        actions << bar->addAction(icon, QStringLiteral("z%1").arg(i));
    auto* support = new QToolButton;
    support->setAutoRaise(true);
    support->setIconSize(QSize(16, 16));
    support->setIcon(icon);
    QAction* supportAction = bar->addWidget(support);
    main.resize(width, 300);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QCOMPARE(bar->width(), width);
    QTEST(bar->height(), "height");
    QTEST(bar->Rows(), "rows");
    std::set<int> rowTops;
    for (QAction* action : actions) {
        QWidget* button = bar->widgetForAction(action);
        QVERIFY(button && button->isVisible());
        // The action's text names the button that falls outside the bar.
        QVERIFY2(bar->rect().contains(button->geometry()), qPrintable(action->text()));
        // Counting the distinct button tops gives the number of rows actually laid out, checked
        // against Rows below.
        rowTops.insert(button->y());
    }
    QVERIFY(bar->rect().contains(legend->geometry()));
    QCOMPARE(legend->size(), QSize(104, 26));
    QCOMPARE(bar->widgetForAction(supportAction), support);
    QVERIFY(bar->rect().contains(support->geometry()));
    QTEST(int(rowTops.size()), "rows");
    // A hidden action leaves no gap; showing it again brings its button back.
    actions[0]->setVisible(false);
    QVERIFY(!bar->widgetForAction(actions[0])->isVisible());
    QCOMPARE(bar->widgetForAction(actions[1])->x(), 2);
    actions[0]->setVisible(true);
    QVERIFY(bar->widgetForAction(actions[0])->isVisible());
    // Every action added, in order, has its place on the bar.
    QCOMPARE(bar->actions().last(), supportAction);
    for (QAction* action : bar->actions())
        QVERIFY(bar->widgetForAction(action));
}

void TestWindowList::floatingStripFollowsToolBar()
{
    QMainWindow main;
    auto* bar = new TFlowToolBar(QStringLiteral("ToolBar"), &main);
    main.addToolBar(bar);
    main.setCentralWidget(new QWidget);
    // A height limit marks the floating style, so ToolBarResize pins the main window's height to
    // the tool bar.
    main.setMaximumHeight(92);
    QObject::connect(
        bar, &TFlowToolBar::HeightChanged, &main, [&] { Positioner().ToolBarResize(bar, &main); });
    main.resize(500, 92);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // At width 500 the bar wraps to two rows, so the limits become 57 + 65 = 122 for both minimum
    // and maximum.
    QCOMPARE(bar->height(), 57); // a tool bar 500 wide
    QCOMPARE(main.maximumHeight(), 57 + 65);
    QCOMPARE(main.minimumHeight(), 57 + 65);
    main.resize(900, 122);
    // Widening to 900 gives one row, so the limits drop to 27 + 65 = 92.
    QTRY_COMPARE(bar->height(), 27);
    QCOMPARE(main.maximumHeight(), 92);
    // Without a height limit (the MDI style) the main window keeps its own.
    main.setMinimumHeight(0);
    main.setMaximumHeight(QWIDGETSIZE_MAX);
    main.resize(400, 600);
    QTRY_COMPARE(bar->height(), 87);
    QCOMPARE(main.maximumHeight(), QWIDGETSIZE_MAX);
    QCOMPARE(main.minimumHeight(), 0);
}

// The macro builds the application object and runs every slot; the moc include is needed for
// Q_OBJECT in a source file.
QTEST_MAIN(TestWindowList)
#include "tst_windowlist.moc"
