/*
 * Builds and runs the application's main window. The constructor makes the actions, menus, flowing
 * tool bar and status bar, wires the session's signals and calls FormCreate. FormCreate opens the
 * databases and records a fatal start error instead of throwing. LoadSequence must be called
 * afterwards. It runs the numbered start steps: settings, the galaxy and its loaders, the window
 * layout, region central data, tracking files and monitors. Closing runs FormClose once, saving
 * windows, tracking files, layout and settings before the galaxy is dropped. Checkable options
 * live in m_options, indexed by TOption, and their checked states are what settings save and
 * restore.
 */
#include "app/forms/main.h"

#include "analysis/forms/region3D.h"
#include "analysis/uProcessRegionCentral.h"
#include "app/forms/common/guard.h"
#include "app/forms/common/reportlist.h"
#include "app/forms/flowtoolbar.h"
#include "app/forms/mydialog.h"
#include "app/forms/positioner.h"
#include "app/forms/toolicons.h"
#include "app/forms/windowlist.h"
#include "app/startup.h"
#include "app/uPositioner.h"
#include "app/uSession.h"
#include "mapview/forms/map.h"
#include "mapview/forms/showRegions.h"
#include "mapview/forms/systemColors.h"
#include "mapview/uColors.h"
#include "mapview/uMapDraw.h"
#include "mapview/uMapView.h"
#include "model/uGalaxy.h"
#include "online/uOnline.h"
#include "routing/forms/routePlanner.h"
#include "routing/uLoaders.h"
#include "routing/uPermute.h"
#include "tracking/forms/qorPaths.h"
#include "tracking/qorPaths.h"
#include "search/forms/manageGroups.h"
#include "search/forms/search.h"
#include "search/forms/systemProps.h"
#include "search/uSystemSearch.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStringListModel>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <cstdio>
#include <tuple>

// Set by the constructor and cleared by the destructor only while it still points at that form.
TMainForm* MainForm = nullptr;

// On the offscreen platform no box is shown, and the stderr line written by ReportFatal is the
// only report.
TFatalReporter FatalReporter = [](const QString& message) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    QMessageBox::critical(nullptr, QStringLiteral("QOR MAP"), message);
};

void ReportFatal(const QString& message)
{
    // Written and flushed before any box appears, so the line is out even if the process ends
    // right after.
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    // The reporter is a replaceable global and may be empty, in which case only stderr gets the
    // message.
    if (FatalReporter)
        FatalReporter(message);
}

namespace {

void PrintError(const QString& message)
{
    std::fprintf(stderr, "qormap: %s\n", message.toLocal8Bit().constData());
}

// A menu entry with a shortcut of its own that runs action and follows its caption and state.
QAction* MenuEntry(QAction* action, const char* name, const QKeySequence& shortcut, QObject* parent)
{
    // A separate action lets the menu entry carry its own shortcut while the original keeps its
    // own. Both work application-wide.
    auto* entry = new QAction(action->text(), parent);
    entry->setObjectName(QLatin1String(name));
    entry->setShortcut(shortcut);
    entry->setShortcutContext(Qt::ApplicationShortcut);
    // Copies the caption, tip, enabled and visible state now and on every change of the action.
    // The entry is the connection's context, so the link ends with the entry.
    auto follow = [entry, action] {
        entry->setText(action->text());
        entry->setStatusTip(action->statusTip());
        entry->setEnabled(action->isEnabled());
        entry->setVisible(action->isVisible());
    };
    follow();
    QObject::connect(action, &QAction::changed, entry, follow);
    // Triggering the entry triggers the original, so the handlers connected to the original run.
    QObject::connect(entry, &QAction::triggered, action, &QAction::trigger);
    return entry;
}

// Adds runs of actions to a menu or tool bar with a separator between runs.
template <class Bar> void AddRuns(Bar* bar, std::initializer_list<QList<QAction*>> runs)
{
    // A separator goes only between runs; for example, five runs get four separators.
    bool first = true;
    for (const QList<QAction*>& run : runs) {
        if (!first)
            bar->addSeparator();
        bar->addActions(run);
        first = false;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation

TMainForm::TMainForm(const QString& appFolder, QWidget* parent)
    : QMainWindow(parent)
    , Session(new TSession(this))
    , WindowList(new TWindowList(this))
    , AppFolder(appFolder)
    , AppLog(QDir(appFolder).filePath(LogFileName))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowIcon(AppIcon());
    // Headless runs print start-up messages instead of showing a dialog.
    ShowStartupMessage = [this](const QString& text) {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            PrintError(text);
        else
            ShowInfo(text, this);
    };
    // Set before any widget is built, so code reached during construction can already use the
    // global pointer.
    MainForm = this;
    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(MdiArea);
    // The actions must exist first, because the menus and tool bar take the ac* pointers.
    CreateActions();
    CreateMenus();
    // CreateToolBar also adds the find field.
    CreateToolBar();
    CreateStatusBar();
    // SetStatusText indexes StatusPanels, which CreateStatusBar has just filled.
    connect(Session, &TSession::StatusText, this, &TMainForm::SetStatusText);
    connect(Session, &TSession::LogLine, this, &TMainForm::WriteLog);
    // A null galaxy empties the completion list.
    connect(Session, &TSession::GalaxyChanged, this, &TMainForm::FillFindCompletions);
    WindowList->Register({ this, QStringLiteral("MainForm"), TagStoreAll });
    // A close that came during an optimisation goes ahead once the optimiser has stopped.
    connect(Session, &TSession::OptimisingChanged, this, [this](bool running) {
        // The close is queued so it runs from the event loop after this signal has returned. The
        // second closeEvent then finds the optimiser stopped.
        if (!running && m_closeWhenIdle)
            QTimer::singleShot(0, this, &QWidget::close);
    });
    // The monitors report into the galaxy's character list: they stop before it goes.
    connect(Session, &TSession::GalaxyChanged, this, [this](TGalaxy* galaxy) {
        // Dropping the tracker stops its monitors while the galaxy's character list still exists.
        if (!galaxy)
            m_tracker.reset();
    });
    // Online services; their addresses come with the settings.
    Online = new TOnlineServices({}, GetVersionInfo(QStringLiteral("FileVersion")), this);
    Online->WriteLog = [this](const QString& text) { WriteLog(text); };
    Online->ShowMessage = [this](const QString& text) { ShowInfo(text, this); };
    Online->Ask = [this](const QString& text) {
        // Counts only a Yes as agreement; No or closing the dialog gives false.
        return AskWithLink(text, DialogButton::Yes | DialogButton::No, {}, true, {}, this)
            == ModalResult::Yes;
    };
    Online->Opener = DesktopUrlOpener();
    connect(Session, &TSession::CorporationPageRequested, this, &TMainForm::ShowCorporationPage);
    connect(Session, &TSession::FactionPageRequested, this, &TMainForm::ShowFactionPage);
    // Runs last; a failure here leaves the window built but with no databases, and LoadSequence
    // returns at once.
    FormCreate();
}

QString TMainForm::FatalText() const
{
    // For example, with m_fatal "X" and a file "F", the text is "X", a newline, then "F"; with no
    // file it is "X" alone.
    QString text = m_fatalFile.isEmpty() ? m_fatal : m_fatal + QLatin1Char('\n') + m_fatalFile;
    // A first start finds no universe: say how to make one.
    if (const QString help = m_fatal == FatalMapDatabase
                ? NoUniverseHelp(AppFolder, QCoreApplication::applicationDirPath())
                : QString();
        !help.isEmpty())
        text += QLatin1Char('\n') + help;
    return text;
}

TGalaxy* TMainForm::Galaxy() const
{
    return Session->Galaxy();
}

// Called as each tool window is made. The window list learns the form, and the typed pointers
// below remember it; a later form of the same type replaces the earlier pointer.
void TMainForm::AddToolWindow(const TWindowEntry& entry)
{
    WindowList->Register(entry);
    QWidget* form = entry.Form;
    form->setWindowIcon(windowIcon());
    // Widens list columns whose captions do not fit, which matters for the English captions.
    FitColumnCaptions(form);
    if (auto* map = qobject_cast<TMapForm*>(form))
        MapForm = map;
    if (auto* route = qobject_cast<TRouteForm*>(form))
        RouteForm = route;
    if (auto* paths = qobject_cast<TQORPathForm*>(form))
        QORPathForm = paths;
    if (auto* search = qobject_cast<TSearchForm*>(form))
        SearchForm = search;
    if (auto* props = qobject_cast<TSystemProps*>(form))
        SystemProps = props;
    if (auto* groups = qobject_cast<TmanageGroupsForm*>(form))
        ManageGroupsForm = groups;
    if (auto* regions = qobject_cast<TShowRegionForm*>(form))
        ShowRegionForm = regions;
    if (auto* colours = qobject_cast<TSystemColorForm*>(form))
        SystemColorForm = colours;
    if (auto* region3d = qobject_cast<TRegion3dForm*>(form)) {
        Region3dForm = region3d;
        // The anti-aliasing read by LoadSettings reaches the 3D window whichever of the two comes
        // first; LoadSettings applies it too if the window already exists.
        region3d->SetAntiAliasingByName(AntiAliasing);
    }
}

void TMainForm::ApplyDefaultLayout()
{
    Positioner().ApplyDefaultLayout(*WindowList, MDIStyle, *this, *MdiArea, ToolBar, StatusBar);
    // The map's back buffer follows its new size; the frame is drawn afresh.
    Redraw();
    // The Window menu's check marks follow the windows shown or hidden by the layout.
    WindowList->SyncActions();
}

TMainForm::~TMainForm()
{
    // Restores the override cursor if a load left it pushed.
    SetBusyCursor(false);
    Session->SetGalaxy(nullptr); // before the connections it uses
    // The region processor and the two databases go only after the galaxy that uses their
    // connections.
    RegionCentral.reset();
    custom.reset();
    map.reset();
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::FormCreate()
{
    Closing = false;
    setWindowTitle(MainCaption(GetVersionInfo(QStringLiteral("FileVersion"))));
    // Hints of every window go to status panel 2, as the application's hint event did.
    qApp->installEventFilter(this);
    SettingsPath = QDir(AppFolder).filePath(SettingsFileName);

    TStartupDatabases dbs = OpenDatabases(AppFolder);
    // On failure map, custom and RegionCentral stay null; the error, detail and file name wait for
    // FatalText.
    if (!dbs.Fatal.isEmpty()) {
        m_fatal = dbs.Fatal;
        m_fatalDetail = dbs.Detail;
        m_fatalFile = dbs.File;
        return;
    }
    map = std::move(dbs.Map);
    custom = std::move(dbs.Custom);
    m_customCreated = dbs.CustomCreated;
    RegionCentral = std::make_unique<TRCProcessor>();
    // The processor's log lines go to the application log.
    RegionCentral->OnLog = [this](const QString& text) { WriteLog(text); };
}

QAction* TMainForm::NewAction(
    const char* name, const QString& caption, const QString& hint, int group, bool checkable)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setStatusTip(hint);
    action->setToolTip(hint.isEmpty() ? caption : hint);
    // An action in a group is always checkable; for example, group 34 makes acWindowFloat and
    // acWindowMDI an exclusive pair.
    action->setCheckable(checkable || group != 0);
    if (group != 0)
        GroupFor(group)->addAction(action);
    addAction(action); // shortcuts work wherever the menus are
    return action;
}

QActionGroup* TMainForm::ActionGroup(int number) const
{
    // Linear lookup; null for a number with no group yet.
    for (const auto& [n, group] : m_groups)
        if (n == number)
            return group;
    return nullptr;
}

// One exclusive group per number, made the first time that number is asked for.
QActionGroup* TMainForm::GroupFor(int number)
{
    if (QActionGroup* group = ActionGroup(number))
        return group;
    auto* group = new QActionGroup(this);
    group->setObjectName(QStringLiteral("group%1").arg(number));
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    m_groups.emplace_back(number, group);
    return group;
}

bool TMainForm::EnableAction(const QString& name, bool enabled)
{
    // Finds actions by object name among the form's direct children. Those made by NewAction
    // qualify; actions added with QMenu::addAction belong to their menu and are not found. Returns
    // false for an unknown name.
    QAction* action = findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
    if (!action)
        return false;
    action->setEnabled(enabled);
    return true;
}

void TMainForm::CreateActions()
{
    // The checkable options come from the option table, with their groups and first states.
    for (const TOptionSpec& spec : OptionTable()) {
        // Option actions are always checkable and take their group number from the table.
        QAction* action = NewAction(spec.Action, tr(spec.Caption), tr(spec.Hint), spec.Group, true);
        action->setChecked(spec.Initial);
        // m_options is indexed by the option's enum value, which OptionStates and SetOptionStates
        // rely on.
        m_options[std::size_t(spec.Option)] = action;
        // triggered fires on user activation, not on setChecked, so restoring states with
        // SetOptionStates runs no option handler.
        connect(action, &QAction::triggered, this, [this, option = spec.Option] { OptionExecute(option); });
    }
    const auto option = [this](TOption o) { return m_options[std::size_t(o)]; };
    acDrawJumps = option(TOption::DrawJumps);
    acDrawConstBox = option(TOption::DrawConstBox);
    acShowNames = option(TOption::ShowNames);
    acSmartNames = option(TOption::SmartNames);
    acNoNames = option(TOption::NoNames);
    acSysClrRegion = option(TOption::SysClrRegion);
    acSysClrSec = option(TOption::SysClrSec);
    acJmpClrType = option(TOption::JmpClrType);
    acJmpClrSec = option(TOption::JmpClrSec);
    acRouteZoom = option(TOption::RouteZoom);
    acRouteNames = option(TOption::RouteNames);
    acCursorPan = option(TOption::CursorPan);
    acCursorZoom = option(TOption::CursorZoom);
    acPreferEqual = option(TOption::PreferEqual);
    acPreferHigh = option(TOption::PreferHigh);
    acPreferLow = option(TOption::PreferLow);
    acHotTrack = option(TOption::HotTrack);
    acShowCharacters = option(TOption::ShowCharacters);
    acMyStation = option(TOption::MyStation);
    acRegionHot = option(TOption::RegionHot);
    acExactOptimise = option(TOption::ExactOptimise);

    const bool check = true;
    acZoom100 = NewAction("acZoom100", tr("重置星图"), tr("重置星图为100%"));
    acSearchSystem = NewAction("acSearchSystem", tr("星系"), {});
    acSearchAgent = NewAction("acSearchAgent", tr("代理人"), {});
    acSearchStation = NewAction("acSearchStation", tr("空间站"), {});
    acQORpath = NewAction("acQORpath", tr("配置QOR客户端"), {});
    acZoomIN = NewAction("acZoomIN", tr("放大"), tr("放大星图"));
    acZoomOUT = NewAction("acZoomOUT", tr("缩小"), tr("缩小星图"));
    acCIRS = NewAction("acCIRS", tr("星域中最近的星系"), tr("查找星域中最近的星系"));
    acWindowMap2D = NewAction("acWindowMap2D", tr("平面星图"), tr("显示 / 隐藏星图窗口"), 0, check);
    acWindowSystem = NewAction("acWindowSystem", tr("星系面板"), {}, 0, check);
    acWindowRoute = NewAction("acWindowRoute", tr("航线面板"), {}, 0, check);
    acWindowDefaultLayout = NewAction("acWindowDefaultLayout", tr("默认版面"), tr("窗口定位使用默认版面"));
    acWindowFloat = NewAction("acWindowFloat", tr("浮动窗口风格"), {}, 34);
    acWindowMDI = NewAction("acWindowMDI", tr("多文档界面风格"), {}, 34);
    acSupportUs = NewAction("acSupportUs", tr("支持我们！"), {});
    acShowRegions = NewAction("acShowRegions", tr("显示 / 隐藏星域"), {});
    acGroupsSystem = NewAction("acGroupsSystem", tr("管理星系分组"), {});
    acGroupsOffice = NewAction("acGroupsOffice", tr("管理空间站分组"), {});
    acSystemColors = NewAction("acSystemColors", tr("星图颜色"), tr("改变星图颜色"));
    acCheckUpdate = NewAction("acCheckUpdate", tr("检查版本更新"), {});
    acRegion3D = NewAction("acRegion3D", tr("立体星图"), {});
    acRegionCentral = NewAction("acRegionCentral", tr("星域中央星系"), {});

    // Enabled once the loaders have read what they need.
    for (QAction* a : { acSearchSystem, acSearchAgent, acSearchStation, acCIRS, acRegion3D, acRegionCentral })
        a->setEnabled(false);
    // F5, F6, F7, F10 and F11 work application-wide on the actions themselves.
    const std::pair<QAction*, Qt::Key> keys[] = { { acCIRS, Qt::Key_F5 }, { acShowRegions, Qt::Key_F6 },
        { acRegionCentral, Qt::Key_F7 }, { acWindowMap2D, Qt::Key_F10 }, { acRegion3D, Qt::Key_F11 } };
    for (const auto& [action, key] : keys) {
        action->setShortcut(QKeySequence(key));
        action->setShortcutContext(Qt::ApplicationShortcut);
    }

    const std::pair<QAction*, void (TMainForm::*)()> handlers[] = {
        { acSearchSystem, &TMainForm::acSearchSystemExecute },
        { acSearchAgent, &TMainForm::acSearchAgentExecute },
        { acSearchStation, &TMainForm::acSearchStationExecute },
        { acCIRS, &TMainForm::acCIRSExecute },
        { acRegion3D, &TMainForm::acRegion3DExecute },
        { acRegionCentral, &TMainForm::acRegionCentralExecute },
        { acShowRegions, &TMainForm::acShowRegionsExecute },
        { acSystemColors, &TMainForm::acSystemColorsExecute },
        { acGroupsSystem, &TMainForm::acGroupsSystemExecute },
        { acGroupsOffice, &TMainForm::acGroupsOfficeExecute },
        { acQORpath, &TMainForm::acQORpathExecute },
        { acZoomIN, &TMainForm::acZoomINExecute },
        { acZoomOUT, &TMainForm::acZoomOUTExecute },
        { acZoom100, &TMainForm::acZoom100Execute },
        { acWindowDefaultLayout, &TMainForm::acWindowDefaultLayoutExecute },
        { acWindowFloat, &TMainForm::acWindowFloatExecute },
        { acWindowMDI, &TMainForm::acWindowMDIExecute },
        { acSupportUs, &TMainForm::acSupportUsExecute },
        { acCheckUpdate, &TMainForm::acCheckUpdateExecute },
    };
    // Each pair wires one action to its handler; actions left out of the table, such as
    // acWindowMap2D, get no handler here.
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this, handler);
}

void TMainForm::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto menu = [this](QMenu* parentMenu, const char* name, const QString& caption) {
        // A null parent puts the menu on the menu bar; otherwise it becomes a submenu.
        QMenu* m = parentMenu ? parentMenu->addMenu(caption) : menuBar()->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        return m;
    };

    File1 = menu(nullptr, "File1", tr("文件"));
    exit1 = File1->addAction(tr("退出"));
    exit1->setObjectName(QStringLiteral("exit1"));
    // Exit goes through close(), so closeEvent and its save steps run.
    connect(exit1, &QAction::triggered, this, &TMainForm::exit1Click);

    Map1 = menu(nullptr, "Map1", tr("星图"));
    Zoom1 = menu(Map1, "Zoom1", tr("缩放"));
    Zoom1->addActions({ acZoomIN, acZoomOUT, acZoom100 });
    Map1->addSeparator();
    AddRuns(Map1,
        { { acDrawJumps, acDrawConstBox }, { acHotTrack, acRegionHot, acShowCharacters, acMyStation },
            { acShowNames, acSmartNames, acNoNames }, { acSysClrRegion, acSysClrSec },
            { acJmpClrType, acJmpClrSec } });

    Route1 = menu(nullptr, "Route1", tr("航线"));
    AddRuns(Route1,
        { { acRouteNames, acRouteZoom }, { acPreferEqual, acPreferHigh, acPreferLow }, { acExactOptimise } });

    // The menu entries carry shortcuts of their own, apart from their actions'.
    Search1 = menu(nullptr, "Search1", tr("搜索"));
    // F1 to F3, and F4 below, belong to the menu entries, which trigger the original actions.
    Search1->addAction(MenuEntry(acSearchSystem, "SearchSystem1", QKeySequence(Qt::Key_F1), this));
    Search1->addAction(MenuEntry(acSearchAgent, "SearchAgent1", QKeySequence(Qt::Key_F2), this));
    Search1->addAction(MenuEntry(acSearchStation, "SearchStation1", QKeySequence(Qt::Key_F3), this));

    ools2 = menu(nullptr, "ools2", tr("工具"));
    ools2->addAction(MenuEntry(acCIRS, "CIRS1", QKeySequence(Qt::Key_F4), this));
    ools2->addActions({ acShowRegions, acRegionCentral });

    ools1 = menu(nullptr, "ools1", tr("设置"));
    AddRuns(ools1, { { acQORpath }, { acGroupsSystem, acGroupsOffice }, { acSystemColors } });
    ools1->addSeparator();
    Language1 = menu(ools1, "Language1", tr("语言 / Language"));
    // A new QActionGroup is exclusive, so exactly one language entry stays checked.
    auto* languages = new QActionGroup(this);
    for (auto [entry, language, name, caption] :
        { std::tuple { &acLanguageChinese, TLanguage::Chinese, "acLanguageChinese", tr("中文") },
            std::tuple { &acLanguageEnglish, TLanguage::English, "acLanguageEnglish", tr("英文") } }) {
        QAction* action = Language1->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        languages->addAction(action);
        // The language is only stored; it takes effect on the next start.
        connect(action, &QAction::triggered, this, [this, language] { ChooseLanguage(language); });
        *entry = action;
    }

    Window1 = menu(nullptr, "Window1", tr("窗口"));
    AddRuns(
        Window1, { { acWindowMap2D, acRegion3D, acWindowSystem, acWindowRoute }, { acWindowDefaultLayout } });
    WindowStyle1 = menu(Window1, "WindowStyle1", tr("窗口风格"));
    WindowStyle1->addActions({ acWindowFloat, acWindowMDI });

    Help1 = menu(nullptr, "Help1", tr("帮助"));
    Help1->addActions({ acSupportUs, acCheckUpdate });

    Debug1 = menu(nullptr, "Debug1", tr("调试"));
    galaxysize1 = Debug1->addAction(tr("宇宙尺寸"));
    galaxysize1->setObjectName(QStringLiteral("galaxysize1"));
    connect(galaxysize1, &QAction::triggered, this, &TMainForm::galaxysize1Click);
    // Hidden until LoadSequence finds the debug setting switched on.
    Debug1->menuAction()->setVisible(false);
}

void TMainForm::CreateToolBar()
{
    ToolBar = new TFlowToolBar(QStringLiteral("ToolBar"), this);
    addToolBar(ToolBar);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    connect(
        ToolBar, &TFlowToolBar::HeightChanged, this, [this] { Positioner().ToolBarResize(ToolBar, this); });
    ToolBar->setMovable(false);
    // ImageList1: images only on the bar, captions with the images in the menus.
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar->setIconSize(QSize(16, 16));
    // Icons are matched by object name among the form's direct children; names with no such action
    // are skipped.
    for (const QString& name : ToolIconNames())
        if (QAction* action = findChild<QAction*>(name, Qt::FindDirectChildrenOnly))
            action->setIcon(ToolIcon(name));
    AddRuns(ToolBar,
        { { acCursorPan, acCursorZoom, acHotTrack }, { acDrawJumps, acDrawConstBox },
            { acShowNames, acSmartNames, acNoNames }, { acSysClrRegion, acSysClrSec },
            { acJmpClrType, acJmpClrSec }, { acRouteZoom, acRouteNames, acShowCharacters, acMyStation },
            { acPreferEqual, acPreferHigh, acPreferLow } });

    // The security legend: the gradient box with its three labels above it.
    auto* legend = new QWidget(ToolBar);
    legend->setObjectName(QStringLiteral("SecPanel"));
    // The legend is a fixed 104 by 26 box. Labels 30 wide sit at x 4, 37 and 70, so "1.0" ends at
    // 100; the bar under them spans 4 to 100.
    legend->setFixedSize(104, 26);
    QFont small = legend->font();
    small.setPixelSize(10);
    auto label = [&](const char* name, const QString& text, int x, Qt::Alignment align) {
        auto* l = new QLabel(text, legend);
        l->setObjectName(QLatin1String(name));
        l->setFont(small);
        l->setAlignment(align);
        l->setGeometry(x, 2, 30, 12);
        return l;
    };
    Label7 = label("Label7", QStringLiteral("0.0"), 4, Qt::AlignLeft);
    Label9 = label("Label9", QStringLiteral("0.5"), 37, Qt::AlignHCenter);
    Label8 = label("Label8", QStringLiteral("1.0"), 70, Qt::AlignRight);
    SecBox = new QWidget(legend);
    SecBox->setObjectName(QStringLiteral("SecBox"));
    SecBox->setGeometry(4, 16, 96, 7);
    // The form's eventFilter paints the gradient whenever the box gets a Paint event.
    SecBox->installEventFilter(this);
    // addWidget wraps the legend in a QWidgetAction, which the flowing bar's NewItem asks for the
    // widget.
    ToolBar->addWidget(legend);

    ToolBar->addSeparator();
    ToolBar->addActions({ acZoom100, acZoomOUT, acZoomIN });
    ToolBar->addSeparator();
    auto* support = new QToolButton(ToolBar);
    support->setObjectName(QStringLiteral("SupportButton"));
    support->setAutoRaise(true);
    support->setToolButtonStyle(Qt::ToolButtonIconOnly);
    support->setIconSize(ToolBar->iconSize());
    support->setDefaultAction(acSupportUs);
    ToolBar->addWidget(support);
    // The find field is the bar's last item.
    CreateFindField();
}

void TMainForm::CreateFindField()
{
    ToolBar->addSeparator();
    FindSystemEdit = new QLineEdit(ToolBar);
    FindSystemEdit->setObjectName(QStringLiteral("FindSystemEdit"));
    FindSystemEdit->setPlaceholderText(tr("查找星系 (Ctrl+F)"));
    FindSystemEdit->setClearButtonEnabled(true);
    FindSystemEdit->setFixedWidth(160);
    // The string list model is refilled by FillFindCompletions whenever the galaxy changes.
    m_findCompleter = new QCompleter(new QStringListModel(this), this);
    m_findCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    // A case-insensitive substring match, so typing any part of a name offers it.
    m_findCompleter->setFilterMode(Qt::MatchContains);
    m_findCompleter->setCompletionMode(QCompleter::PopupCompletion);
    FindSystemEdit->setCompleter(m_findCompleter);
    ToolBar->addWidget(FindSystemEdit);
    connect(FindSystemEdit, &QLineEdit::returnPressed, this, &TMainForm::FindSystemEnter);
    // Picking a completion is the same as typing the name and pressing Enter.
    connect(m_findCompleter, qOverload<const QString&>(&QCompleter::activated), this,
        [this](const QString& name) {
            FindSystemEdit->setText(name);
            FindSystemEnter();
        });
    acFindSystem = new QAction(tr("查找星系"), this);
    acFindSystem->setObjectName(QStringLiteral("acFindSystem"));
    // Ctrl+F works from any window and focuses the field with its text selected, ready to be
    // overwritten.
    acFindSystem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    acFindSystem->setShortcutContext(Qt::ApplicationShortcut);
    addAction(acFindSystem);
    connect(acFindSystem, &QAction::triggered, this, [this] {
        FindSystemEdit->setFocus(Qt::ShortcutFocusReason);
        FindSystemEdit->selectAll();
    });
}

void TMainForm::FillFindCompletions(TGalaxy* galaxy)
{
    // The model is the QStringListModel made in CreateFindField.
    if (auto* model = qobject_cast<QStringListModel*>(m_findCompleter->model()))
        model->setStringList(galaxy ? systemsearch::SystemNames(*galaxy) : QStringList());
}

void TMainForm::FindSystemEnter()
{
    // Does nothing before the galaxy is loaded or after a failed start.
    if (!Galaxy())
        return;
    const systemsearch::TFindResult found = systemsearch::FindSystemText(*Galaxy(), FindSystemEdit->text());
    // On no match the message, if any, goes to panel 1; an empty message leaves the panel as it
    // was.
    if (!found.System) {
        if (!found.Message.isEmpty())
            SetStatusText(1, found.Message);
        return;
    }
    // The field shows the system's own name, which may differ from what was typed.
    FindSystemEdit->setText(found.System->Name);
    SetStatusText(1, QString());
    // The galaxy's selection is set before the session selects and shows the system.
    Galaxy()->SelectedSystem = found.System;
    SelectSystem(found.System);
    Session->ShowSystem(found.System);
}

void TMainForm::CreateStatusBar()
{
    StatusBar = statusBar();
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // Panels 0 and 1 are fixed at 100 and 250 pixels. Panel 2 is at least 50 and, with stretch 1,
    // takes the rest. Panel 1 carries status and progress text, and panel 2 the hints.
    const int widths[] = { 100, 250, 50 };
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(StatusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i < 2)
            panel->setFixedWidth(widths[i]);
        else
            panel->setMinimumWidth(widths[i]);
        StatusBar->addWidget(panel, i == 2 ? 1 : 0);
        StatusPanels[std::size_t(i)] = panel;
    }
    StatusPanels[0]->setAlignment(Qt::AlignCenter);
}

// ---------------------------------------------------------------------------------------------
// Start-up

bool TMainForm::LoadSequence()
{
    // Stops after a FormCreate that could not open the databases.
    if (Failed())
        return false;
    Loading = true;
    // Tracks the files made during this start so a failed load can remove them.
    TStartupFiles created(AppFolder);
    created.SetCustomCreated(m_customCreated);
    // The log of this run replaces the previous one only once the universe has loaded.
    AppLog.Hold();
    for (const QString& line : HomeLines)
        WriteLog(line);

    SecBox->repaint(); // 1
    LoadSettings(); // 2
    if (DebugMenu) // 3
        Debug1->menuAction()->setVisible(true);
    if (MapForm) // 4
        MapForm->RecreateSurface();
    try {
        // 5. The galaxy draws on the map window's surface.
        auto galaxy = std::make_unique<TGalaxy>(AppFolder, Session->Surface());
        galaxy->MapConnection = map->Db();
        galaxy->CustomConnection = custom->Db();
        galaxy->Observer.ShowStatus = [this](const QString& text) { SetStatusText(1, text); };
        galaxy->Observer.WriteLog = [this](const QString& text) { WriteLog(text); };
        galaxy->Observer.SetBusyCursor = [this](bool busy) { SetBusyCursor(busy); };
        LoadColourScheme(*galaxy);

        repaint(); // 6
        SecBox->repaint();

        LayoutPath = QDir(AppFolder).filePath(LayoutFileName); // 7
        // With no layout file yet, the window opens maximised.
        if (!QFileInfo::exists(LayoutPath)) {
            showMaximized();
            repaint();
        }
        const TIniFile layout(LayoutPath); // 8
        if (!layout.LoadProblem().isEmpty())
            ReportFileIgnored(layout.LoadProblem());
        // The window style defaults to MDI when the layout file lacks the key.
        MDIStyle = layout.ReadBool(QStringLiteral("application"), QStringLiteral("MDIstyle"), true);
        acWindowMDI->setChecked(MDIStyle);
        acWindowFloat->setChecked(!MDIStyle);

        galaxy->Load(); // 9
        // The session takes ownership of the galaxy; g refers to it from here on.
        Session->SetGalaxy(std::move(galaxy));
        TGalaxy& g = *Session->Galaxy();
        TLoaderHost host;
        host.ShowStatus = [this](const QString& text) { SetStatusText(1, text); };
        host.WriteLog = [this](const QString& text) { WriteLog(text); };
        host.EnableAction = [this](const QString& name, bool enabled) { EnableAction(name, enabled); };
        host.SetBusyCursor = [this](bool busy) { SetBusyCursor(busy); };
        host.Redraw = [this] { Redraw(); };
        // The last loader's end reaches the session, which later emits LoadCompleted.
        host.Finished = [session = Session] { session->NotifyLoadFinished(); };
        StartLoaders(g, std::move(host));
        ShowAllSystems(g); // the first view
    } catch (const std::exception& e) {
        AbandonStart(QString::fromUtf8(e.what()));
        // After AbandonStart the galaxy and databases are gone, and the files made by this start
        // are removed.
        created.RemoveCreated();
        return false;
    }
    // Without loaders nothing else ends the load's busy cursor.
    if (Galaxy()->Loaders.empty())
        SetBusyCursor(false);
    // Said once, at start, rather than losing the settings, the layout and the notes silently.
    const QString storeWarning = StoreWarning(AppFolder, custom->Db());
    if (!storeWarning.isEmpty()) {
        WriteLog(storeWarning);
        PrintError(storeWarning);
        SetStatusText(1, storeWarning);
        // The loaders' progress takes the panel meanwhile; the warning comes back when they end.
        connect(
            Session, &TSession::LoadCompleted, this, [this, storeWarning] { SetStatusText(1, storeWarning); },
            Qt::SingleShotConnection);
    }
    if (!m_settingsCorrected.isEmpty()) {
        WriteLog(QStringLiteral("vudoza.cfg: %1 out of range, reset to the default")
                     .arg(m_settingsCorrected.join(QStringLiteral(", "))));
        // Writing back at once leaves the file holding the values actually in use.
        SaveSettings();
    }
    if (!AppLog.Release())
        PrintError(AppLog.LastError());

    // 10. The region central tables; the start goes on without them.
    RegionCentral->Galaxy = Galaxy();
    // Only a missing file is reported, and the start goes on without the tables.
    if (RegionCentral->Load(RegionCentralDataPath(AppFolder)) == TRCProcessor::MissingFile) {
        WriteLog(RegionCentralNotFound);
        ShowStartupMessage(RegionCentralNotFound);
    }
    // 11. The show/hide regions window has filled its region list when the galaxy arrived.
    // 12. In the MDI style the tool windows are MDI children; the other tool windows join
    //     as they arrive. Otherwise the main window is a tool strip with floating windows.
    if (!MDIStyle)
        setMaximumHeight(ToolBar->height() + 65);
    WindowList->SetStyle(MDIStyle, MdiArea, this);
    // MDI child windows are shown once the style has made them children.
    for (const TWindowList::TWindow& w : WindowList->Windows())
        if (w.MdiChild && w.Form)
            WindowList->ShowWindow(w.Form, true);
    // 13. Window positions from layout.cfg, or the default layout.
    if (!Positioner().LoadLayout(LayoutPath, *WindowList))
        ApplyDefaultLayout();
    // 14. The agent search window is hidden.
    if (QWidget* search = WindowList->FormAt(TLayoutPlace::AgentSearch))
        WindowList->ShowWindow(search, false);
    // 15. The Window menu's check marks follow the windows.
    WindowList->SyncActions();
    // setChecked during LoadSettings ran no option handlers, so the restored options take effect
    // here.
    ApplyDisplayOptions(); // 16
    Redraw();
    if (CheckUpdateAtStart) // 17
        CheckForUpdateAtStartup();
    // 18. The system search window gets the galaxy and its group list here.
    // 19. The route planner gets the galaxy (whose custom connection it uses); the agent and
    //     station searches fill their criteria lists.
    Guarded([this] { Session->RefreshExclusions(); });
    LoadTrackingFiles(); // 20
    if (SplashForm) // 21
        SplashForm->close();
    // Monitors start only after the tracking files have given the folders and ignored characters.
    StartMonitors(); // 22
    Loading = false; // 23
    return true;
}

void TMainForm::AbandonStart(const QString& message)
{
    // The load's exception text becomes the fatal message; the detail from FormCreate no longer
    // applies.
    m_fatal = message;
    m_fatalDetail.clear();
    // The load reads the universe from map.db: a broken one ends the start.
    m_fatalFile = QDir::toNativeSeparators(QDir(AppFolder).filePath(MapDatabaseName));
    SetBusyCursor(false);
    // The galaxy goes before the databases its connections point to.
    Session->SetGalaxy(nullptr);
    custom.reset();
    map.reset();
    Loading = false;
}

// ---------------------------------------------------------------------------------------------
// Shutdown

void TMainForm::closeEvent(QCloseEvent* event)
{
    // The optimiser lets events run between its steps: freeing the galaxy under it would crash,
    // so the close stops it and goes ahead once it has returned.
    if (!m_closed && Session->Optimising()) {
        // The close is refused for now; the OptimisingChanged handler in the constructor closes
        // again once the optimiser reports it has stopped.
        m_closeWhenIdle = true;
        Session->StopOptimise();
        event->ignore();
        return;
    }
    // m_closed makes FormClose run once however many close events arrive. A failed start skips it,
    // having nothing loaded to save.
    if (!m_closed && !Failed()) {
        m_closed = true;
        FormClose();
    }
    event->accept();
}

void TMainForm::FormClose()
{
    // 1. The inspectors store their pending edits: each window's close step.
    Guarded([this] { WindowList->RunCloseSteps(); }, [](const QString& error) { PrintError(error); });
    if (Galaxy()) // 2
        Galaxy()->ShuttingDown = true;
    Closing = true;
    // 3. The monitors end first (a short wait: their reads stop at the next chunk), then the files.
    StopMonitors(2000);
    SaveTrackingFiles();
    // 4. MDIStyle and the window positions.
    if (!LayoutPath.isEmpty()) {
        QString error;
        // The positions are saved only if the style was written; either failure is reported once.
        if (!WriteWindowStyle(LayoutPath, MDIStyle, &error))
            ReportWriteFailure(error);
        else if (!Positioner().SaveLayout(LayoutPath, *WindowList, &error))
            ReportWriteFailure(error);
    }
    SaveSettings(); // 5
    // The galaxy is dropped last, after everything that reads from the windows or settings.
    Session->SetGalaxy(nullptr); // 6
}

// ---------------------------------------------------------------------------------------------
// Settings and display options

TOptionStates TMainForm::OptionStates() const
{
    TOptionStates states;
    // Walks every option in enum order and records the checked ones.
    for (std::size_t i = 0; i < OptionCount; ++i)
        if (m_options[i]->isChecked())
            states.SetChecked(TOption(i), true);
    return states;
}

void TMainForm::SetOptionStates(const TOptionStates& states)
{
    // Every option the states leave off is unchecked before any is checked, so clearing one member
    // of an exclusive group cannot undo a check made earlier.
    for (std::size_t i = 0; i < OptionCount; ++i)
        if (!states.Checked(TOption(i)))
            m_options[i]->setChecked(false);
    for (std::size_t i = 0; i < OptionCount; ++i)
        if (states.Checked(TOption(i)))
            m_options[i]->setChecked(true);
}

void TMainForm::LoadSettings()
{
    TSettings settings;
    // The current checks are the defaults, so options missing from the file keep the option
    // table's initial states.
    settings.Options = OptionStates();
    const TIniFile ini(SettingsPath);
    if (!ini.LoadProblem().isEmpty())
        ReportFileIgnored(ini.LoadProblem());
    // Returns the keys that were out of range and reset; LoadSequence logs them and saves the
    // file.
    m_settingsCorrected = ::LoadSettings(ini, settings);
    (StoredLanguage(ini) == TLanguage::English ? acLanguageEnglish : acLanguageChinese)->setChecked(true);
    SetOptionStates(settings.Options);
    DayLimit = settings.DayLimit;
    DebugMenu = settings.DebugMenu;
    CheckUpdateAtStart = settings.CheckUpdateAtStart;
    AntiAliasing = settings.AntiAliasing;
    // If the 3D window already exists it gets the setting now; AddToolWindow covers a later
    // window.
    if (Region3dForm)
        Region3dForm->SetAntiAliasingByName(AntiAliasing);
    Online->Settings = LoadOnlineSettings(ini);
    // The update check's address comes from the loaded online settings.
    CFG().UpdateURL = Online->Settings.VersionURL;
}

void TMainForm::SaveSettings()
{
    // Updating the file keeps what is not written here, the debug key among it.
    TIniFile ini(SettingsPath);
    if (!ini.LoadProblem().isEmpty())
        return; // said at start; the file is not ours to replace
    TSettings settings;
    settings.Options = OptionStates();
    settings.DayLimit = DayLimit;
    settings.DebugMenu = DebugMenu;
    settings.CheckUpdateAtStart = CheckUpdateAtStart;
    if (Region3dForm)
        AntiAliasing = Region3dForm->AntiAliasingName();
    settings.AntiAliasing = AntiAliasing;
    ::SaveSettings(ini, settings);
    QString error;
    if (!ini.SaveTo(SettingsPath, &error))
        ReportWriteFailure(error);
}

void TMainForm::ChooseLanguage(TLanguage language)
{
    TIniFile ini(SettingsPath);
    // Compared before the new value is stored, so re-choosing the current language gives no
    // restart notice.
    const bool changed = StoredLanguage(ini) != language;
    StoreLanguage(ini, language);
    QString error;
    // On a write error the error is shown and there is no restart notice.
    if (!ini.SaveTo(SettingsPath, &error)) {
        ShowInfo(error, this);
        return;
    }
    if (changed)
        ShowInfo(tr("新的语言在重新启动 QOR MAP 后生效。"), this);
}

void TMainForm::ApplyDisplayOptions()
{
    if (Galaxy())
        ::ApplyDisplayOptions(OptionStates(), *Galaxy());
    Session->SetExactOptimise(OptionStates().Checked(TOption::ExactOptimise));
}

void TMainForm::OptionExecute(TOption option)
{
    // Exact optimisation works without a galaxy, so it is handled before the galaxy check.
    if (option == TOption::ExactOptimise) {
        Session->SetExactOptimise(m_options[std::size_t(option)]->isChecked());
        return;
    }
    if (!Galaxy())
        return;
    // The preference changes the plan's route: like every plan command it waits for the optimiser.
    const std::pair<TOption, quint8> preferences[]
        = { { TOption::PreferEqual, 2 }, { TOption::PreferHigh, 0 }, { TOption::PreferLow, 1 } };
    // Only the preference clicked and now checked is sent; clicking the already checked one sends
    // the same value again.
    for (const auto& [preference, value] : preferences)
        if (option == preference) {
            if (m_options[std::size_t(option)]->isChecked())
                Session->SetPreference(value);
            return;
        }
    // ExecuteOption applies the option to the galaxy and says whether a redraw or a route
    // recalculation must follow.
    switch (ExecuteOption(option, m_options[std::size_t(option)]->isChecked(), *Galaxy())) {
    case TOptionFollowUp::Redraw:
        Redraw();
        break;
    case TOptionFollowUp::Recalculate:
        Session->Recalculate(true);
        break;
    case TOptionFollowUp::None:
        break;
    }
}

void TMainForm::Redraw()
{
    Session->Redraw();
}

void TMainForm::SelectSystem(TSystem* system)
{
    Session->SelectSystem(system);
}

bool TMainForm::FormMouseWheelUp()
{
    // Zooms in by 1.5 about the mouse position when the galaxy allows it; always reports the wheel
    // as handled.
    if (TGalaxy* g = Galaxy(); g && ZoomInAllowed(*g))
        ZoomAtSurfacePoint(*g, g->Mouse.MousePos, 1.5);
    return true;
}

void TMainForm::wheelEvent(QWheelEvent* event)
{
    // Only the upward turn is the main window's; whole notches, as on the map.
    m_wheelDelta += event->angleDelta().y();
    // Whole notches of 120. For example, two turns of 60 make one step. A turn of -240 gives -2
    // steps, no zoom, and resets the sum to 0.
    const int steps = m_wheelDelta / 120;
    m_wheelDelta -= steps * 120;
    for (int i = 0; i < steps; ++i)
        FormMouseWheelUp();
    // A downward turn is not accepted, so it can go on to the parent.
    event->setAccepted(event->angleDelta().y() > 0);
}

// ---------------------------------------------------------------------------------------------
// Status bar, log, cursor, legend

void TMainForm::SetStatusText(int panel, const QString& text)
{
    // at() throws for a panel outside 0 to 2.
    QLabel* label = StatusPanels.at(std::size_t(panel));
    label->setText(text);
    // Panel 1 repaints at once so progress text shows during long work that does not return to the
    // event loop.
    if (panel == 1)
        label->repaint();
}

QString TMainForm::StatusText(int panel) const
{
    return StatusPanels.at(std::size_t(panel))->text();
}

void TMainForm::ReportFileIgnored(const QString& problem)
{
    WriteLog(problem);
    PrintError(problem);
}

void TMainForm::ReportWriteFailure(const QString& error)
{
    WriteLog(error);
    PrintError(error);
    // One message however many files fail on a full disk; the log has each of them.
    if (!m_writeFailureShown && ShowStartupMessage) {
        m_writeFailureShown = true;
        ShowStartupMessage(error);
    }
}

void TMainForm::WriteLog(const QString& message)
{
    // A failing log write is printed to stderr with the log's error.
    if (!AppLog.WriteLog(message))
        PrintError(AppLog.LastError());
}

void TMainForm::SetBusyCursor(bool busy)
{
    // Override cursors stack, so m_busy keeps to at most one pushed busy cursor, and each restore
    // matches it.
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

void TMainForm::PaintSecurityLegend()
{
    QPainter p(SecBox);
    QLinearGradient gradient(0, 0, 100, 0);
    // The gradient runs from red at the left to green at the right, under the labels 0.0 to 1.0.
    gradient.setColorAt(0, QColor(255, 0, 0));
    gradient.setColorAt(1, QColor(0, 255, 0));
    p.fillRect(QRect(0, 0, 100, 32), gradient);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Every status tip in the application lands in panel 2 and is consumed, so the status bar's
    // own temporary message never covers the panels.
    if (event->type() == QEvent::StatusTip) {
        SetStatusText(2, static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    if (watched == SecBox && event->type() == QEvent::Paint) {
        PaintSecurityLegend();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Menu items and actions of later windows

void TMainForm::exit1Click()
{
    close();
}

void TMainForm::galaxysize1Click()
{
    if (Galaxy())
        ShowInfo(QStringLiteral("galaxy size: %1").arg(Galaxy()->SizeEstimate()), this);
}

// Search windows.
void TMainForm::acSearchSystemExecute()
{
    if (!SearchForm)
        return;
    SearchForm->show();
    SearchForm->raise();
    SearchForm->activateWindow();
}
void TMainForm::acSearchAgentExecute()
{
    // Goes through the window list, which shows the window correctly in either window style.
    if (QWidget* search = WindowList->FormAt(TLayoutPlace::AgentSearch))
        WindowList->ShowWindow(search, true);
}
void TMainForm::acSearchStationExecute()
{
    if (QWidget* search = WindowList->FormAt(TLayoutPlace::StationSearch))
        WindowList->ShowWindow(search, true);
}
// Region tools.
void TMainForm::acCIRSExecute()
{
}
void TMainForm::acRegion3DExecute()
{
}
void TMainForm::acRegionCentralExecute()
{
}
// Colour and region windows.
void TMainForm::acShowRegionsExecute()
{
}
void TMainForm::acSystemColorsExecute()
{
    if (!SystemColorForm || !Galaxy())
        return;
    SystemColorForm->show();
    SystemColorForm->raise();
    SystemColorForm->activateWindow();
}
// Group management: the window writes at once; the galaxy reloads that kind of group after it
// closes, and the windows showing groups follow (GroupsChanged).
void TMainForm::acGroupsSystemExecute()
{
    if (!ManageGroupsForm || !Galaxy())
        return;
    ManageGroupsForm->ShowSystemGroups();
    // The dialog is modal; the groups are reloaded only after it closes.
    ManageGroupsForm->exec();
    Guarded([this] { Session->ReloadSystemGroups(); });
}

void TMainForm::acGroupsOfficeExecute()
{
    if (!ManageGroupsForm || !Galaxy())
        return;
    ManageGroupsForm->ShowOfficeGroups();
    ManageGroupsForm->exec();
    Guarded([this] { Session->ReloadOfficeGroups(); });
}
// ---------------------------------------------------------------------------------------------
// Character tracking

void TMainForm::LoadTrackingFiles()
{
    const TTrackingFiles files = ::LoadTrackingFiles(AppFolder);
    for (const QString& problem : files.Problems)
        ReportFileIgnored(problem);
    // The originals are kept so SaveTrackingFiles can write them back alongside the current
    // values.
    ClientFolders = files.ClientFolders;
    IgnoredCharacters = files.IgnoredCharacters;
    m_trackingOriginals = files.Originals;
    // Resets the galaxy's character list with the ignored characters.
    if (Galaxy())
        ResetCharacters(*Galaxy(), IgnoredCharacters);
}

void TMainForm::SaveTrackingFiles()
{
    QString error;
    if (!::SaveTrackingFiles(AppFolder, { ClientFolders, IgnoredCharacters, {}, m_trackingOriginals }, &error))
        ReportWriteFailure(error);
}

void TMainForm::StartMonitors()
{
    if (!Galaxy())
        return;
    // One tracker per galaxy: it is made here once and dropped when the galaxy goes.
    if (!m_tracker) {
        m_tracker = std::make_unique<TCharacterTracker>(*Galaxy());
        connect(m_tracker.get(), &TCharacterTracker::CharactersChanged, Session,
            &TSession::NotifyCharactersChanged);
        connect(m_tracker.get(), &TCharacterTracker::Problem, this, &TMainForm::WriteLog);
    }
    // The ignored list is copied in before each start.
    m_tracker->IgnoredCharacters = IgnoredCharacters;
    for (const QString& line : m_tracker->StartMonitors(ClientFolders, DayLimit))
        WriteLog(line);
    // the list was emptied but for the ignored placeholders
    Session->NotifyCharactersChanged();
    Redraw();
}

bool TMainForm::StopMonitors(int waitMs)
{
    // True when there is no tracker to stop.
    return !m_tracker || m_tracker->StopMonitors(waitMs);
}

void TMainForm::ApplyQORPath(const TQORPathForm& form)
{
    // The monitors stop before the folders change.
    StopMonitors(-1);
    ClientFolders = form.Folders();
    // The ignored list is rebuilt from the galaxy's current characters before the restart.
    if (Galaxy())
        IgnoredCharacters = IgnoredFromCharacters(*Galaxy());
    DayLimit = form.Days();
    StartMonitors();
}

void TMainForm::acQORpathExecute()
{
    if (!QORPathForm || !Galaxy())
        return;
    QORPathForm->Fill(ClientFolders, DayLimit);
    // The new folders and day limit apply only when the dialog is accepted.
    if (QORPathForm->exec() == QDialog::Accepted)
        ApplyQORPath(*QORPathForm);
}

void TMainForm::acShowCharactersExecute()
{
    OptionExecute(TOption::ShowCharacters);
}
// Map window: zoom about the surface centre within the action limits; the view of all systems.
void TMainForm::acZoomINExecute()
{
    if (TGalaxy* g = Galaxy(); g && ZoomInAllowed(*g))
        ZoomAtCentre(*g, 1.5);
}

void TMainForm::acZoomOUTExecute()
{
    if (TGalaxy* g = Galaxy(); g && ZoomOutAllowed(*g))
        ZoomAtCentre(*g, 0.66);
}

void TMainForm::acZoom100Execute()
{
    if (Galaxy())
        ShowAllSystems(*Galaxy());
}
// Window layout. The Window menu's window items are the window list's.
void TMainForm::acWindowDefaultLayoutExecute()
{
    ApplyDefaultLayout();
}

void TMainForm::acWindowFloatExecute()
{
    // The new style's default layout follows at once; the exclusive group moves the check mark.
    MDIStyle = false;
    ApplyDefaultLayout();
}

void TMainForm::acWindowMDIExecute()
{
    MDIStyle = true;
    ApplyDefaultLayout();
}
// Online services.
void TMainForm::acSupportUsExecute()
{
    Online->ShowSupportPage();
}
void TMainForm::acCheckUpdateExecute()
{
    // False marks a check asked for from the menu, as against the one at start-up.
    StartVersionCheck(false);
}

void TMainForm::CheckForUpdateAtStartup()
{
    Online->CheckForUpdateAtStartup();
}

void TMainForm::StartVersionCheck(bool atStartup)
{
    Online->StartVersionCheck(atStartup);
}

void TMainForm::ShowCorporationPage(TCorporation* corporation)
{
    Online->ShowCorporationPage(corporation);
}

void TMainForm::ShowFactionPage(TFaction* faction)
{
    Online->ShowFactionPage(faction);
}
