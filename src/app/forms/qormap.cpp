// The entry routine: creates the windows, shows the main window, runs the load sequence and
// the message loop.
#include "analysis/forms/cirs.h"
#include "analysis/forms/region3D.h"
#include "analysis/forms/regionCentral.h"
#include "app/forms/main.h"
#include "app/forms/splash.h"
#include "app/forms/toolicons.h"
#include "app/forms/windowlist.h"
#include "app/language.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/uPositioner.h"
#include "app/uSession.h"
#include "mapview/forms/map.h"
#include "mapview/forms/showRegions.h"
#include "mapview/forms/systemColors.h"
#include "mapview/uMapView.h"
#include "model/uGalaxy.h"
#include "online/forms/implantManage.h"
#include "online/uOnline.h"
#include "routing/forms/routePlanner.h"
#include "routing/uDijkstra.h"
#include "routing/uLoaders.h"
#include "search/forms/agentProps.h"
#include "search/forms/manageGroups.h"
#include "search/forms/search.h"
#include "search/forms/searchAgent.h"
#include "search/forms/stationProps.h"
#include "search/forms/stationSearch.h"
#include "search/forms/systemProps.h"
#include "tracking/forms/qorPaths.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The windows created after the main window, in this order; each window joins the list as
// it arrives: TSplashForm, TMapForm, TSearchForm, TSystemProps, TLoadRouteForm, TExcludeForm,
// TSearchAgentForm, TQORPathForm, TStationSearchForm, TCIRSform, TRouteForm,
// TAgentPropsForm, TStationPropsForm, TShowRegionForm, TmanageGroupsForm, TSystemColorForm,
// TRegion3dForm, TRegionCentralForm, TimplantUpdateForm, TreportImplantForm.
using TFormCreator = std::function<QWidget*(TMainForm&)>;
const std::vector<TFormCreator>& AutoCreateForms()
{
    static const std::vector<TFormCreator> forms = {
        [](TMainForm& main) -> QWidget* {
            auto* splash = new TSplashForm(GetVersionInfo(QStringLiteral("FileVersion")));
            splash->setObjectName(QStringLiteral("SplashForm"));
            splash->Loading = [&main] { return main.Loading; };
            main.SplashForm = splash;
            return splash;
        },
        [](TMainForm& main) -> QWidget* {
            auto* map = new TMapForm(*main.Session);
            main.AddToolWindow(
                { map, QStringLiteral("MapForm"), TagStoreAll, main.acWindowMap2D, TLayoutPlace::Map, true });
            return map;
        },
        [](TMainForm& main) -> QWidget* {
            auto* search = new TSearchForm(*main.Session);
            main.AddToolWindow({ search, QStringLiteral("SearchForm"), TagNotStored });
            return search;
        },
        // The inspector's close step saves the shown system before the model goes.
        [](TMainForm& main) -> QWidget* {
            auto* props = new TSystemProps(*main.Session);
            main.AddToolWindow({ props, QStringLiteral("SystemProps"), TagStoreAll, main.acWindowSystem,
                TLayoutPlace::System, true, [props] { props->FormClose(); } });
            return props;
        },
        // The planner's own load-route and exclude dialogs live inside it. The agent search opens
        // the implant window with the report address of the settings.
        [](TMainForm& main) -> QWidget* {
            auto* agents = new TSearchAgentForm(*main.Session);
            TWindowList::MakeFloating(agents, &main);
            agents->OpenImplantWindow = [&main, agents] {
                TimplantUpdateForm implants(agents);
                implants.SetGalaxy(main.Galaxy());
                implants.ReportURL = main.Online ? main.Online->Settings.ImplantReportURL : QString();
                implants.exec();
            };
            main.AddToolWindow({ agents, QStringLiteral("SearchAgentForm"), TagBoundsOnly, nullptr,
                TLayoutPlace::AgentSearch });
            return agents;
        },
        [](TMainForm& main) -> QWidget* {
            // a modal dialog: no layout entry, no Window-menu item
            auto* paths = new TQORPathForm(*main.Session, &main);
            main.AddToolWindow({ paths, QStringLiteral("QORPathForm"), TagNotStored });
            return paths;
        },
        [](TMainForm& main) -> QWidget* {
            auto* stations = new TStationSearchForm(*main.Session);
            TWindowList::MakeFloating(stations, &main);
            main.AddToolWindow({ stations, QStringLiteral("StationSearchForm"), TagNotStored, nullptr,
                TLayoutPlace::StationSearch });
            return stations;
        },
        [](TMainForm& main) -> QWidget* {
            auto* cirs = new TCIRSform(*main.Session);
            TWindowList::MakeFloating(cirs, &main);
            main.AddToolWindow({ cirs, QStringLiteral("CIRSform"), TagStoreAll, main.acCIRS });
            // The region central window hands over a central system.
            QObject::connect(
                main.Session, &TSession::ClosestRegionsRequested, cirs, [&main, cirs](TSystem* system) {
                    main.WindowList->ShowWindow(cirs, true);
                    cirs->AnalyseFrom(system);
                });
            return cirs;
        },
        [](TMainForm& main) -> QWidget* {
            auto* route = new TRouteForm(*main.Session);
            main.AddToolWindow({ route, QStringLiteral("RouteForm"), TagStoreAll, main.acWindowRoute,
                TLayoutPlace::Route, true });
            return route;
        },
        // The inspectors' close steps save the shown agent and station before the model goes.
        [](TMainForm& main) -> QWidget* {
            auto* agent = new TAgentPropsForm(*main.Session);
            main.AddToolWindow({ agent, QStringLiteral("AgentPropsForm"), TagStoreAll, nullptr,
                TLayoutPlace::Agent, true, [agent] { agent->FormClose(); } });
            return agent;
        },
        [](TMainForm& main) -> QWidget* {
            auto* station = new TStationPropsForm(*main.Session);
            main.AddToolWindow({ station, QStringLiteral("StationPropsForm"), TagStoreAll, nullptr,
                TLayoutPlace::Station, true, [station] { station->FormClose(); } });
            return station;
        },
        [](TMainForm& main) -> QWidget* {
            auto* regions = new TShowRegionForm(*main.Session);
            TWindowList::MakeFloating(regions, &main);
            main.AddToolWindow(
                { regions, QStringLiteral("ShowRegionForm"), TagStoreAll, main.acShowRegions });
            return regions;
        },
        [](TMainForm& main) -> QWidget* {
            auto* groups = new TmanageGroupsForm(*main.Session, &main);
            main.AddToolWindow({ groups, QStringLiteral("manageGroupsForm"), TagNotStored });
            return groups;
        },
        [](TMainForm& main) -> QWidget* {
            // opened by acSystemColors: no layout entry, no Window-menu item
            auto* colours = new TSystemColorForm(*main.Session, &main);
            main.AddToolWindow({ colours, QStringLiteral("SystemColorForm"), TagNotStored });
            return colours;
        },
        [](TMainForm& main) -> QWidget* {
            auto* region3d = new TRegion3dForm(*main.Session);
            TWindowList::MakeFloating(region3d, &main);
            main.AddToolWindow({ region3d, QStringLiteral("Region3dForm"), TagBoundsOnly, main.acRegion3D,
                TLayoutPlace::Region3D });
            return region3d;
        },
        [](TMainForm& main) -> QWidget* {
            auto* central = new TRegionCentralForm(*main.Session, main.AppFolder);
            TWindowList::MakeFloating(central, &main);
            main.AddToolWindow(
                { central, QStringLiteral("RegionCentralForm"), TagStoreAll, main.acRegionCentral });
            return central;
        },
    };
    return forms;
}

// Tool windows go before the main window, which they may hang from as MDI children.
void FreeForms(std::vector<QPointer<QWidget>>& forms)
{
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        delete it->data();
    forms.clear();
}

// Scripted runs (demo and screenshot): a route planned once loading is complete, and a picture
// of the main window.
struct TScript {
    QString From, To, Screenshot;
    QString Search; // a system search typed in, its first hit selected and pictured too
    QString RegionShot; // a picture of the region central window
    QString Region3dShot; // a picture of the 3D region map on the route's start region
    int Zoom = 0; // the map's scale as its legend gives it, about the start; 0 zooms to the route
    int Status = 0;
};

// The map on the left and the planner on the right of the main window's client area.
void ArrangeForPicture(TMainForm& main)
{
    main.showNormal();
    main.resize(1280, 800);
    const QRect area = main.MdiArea->viewport()->rect();
    const int side = 300;
    // Only the map and the planner: the panels the default layout opens would cover the map.
    for (QMdiSubWindow* window : main.MdiArea->subWindowList())
        if (window->widget() != main.MapForm && window->widget() != main.RouteForm)
            window->hide();
    if (main.MapForm && qobject_cast<QMdiSubWindow*>(main.MapForm->parentWidget()))
        main.MapForm->parentWidget()->setGeometry(0, 0, area.width() - side, area.height());
    if (main.RouteForm && qobject_cast<QMdiSubWindow*>(main.RouteForm->parentWidget()))
        main.RouteForm->parentWidget()->setGeometry(area.width() - side, 0, side, area.height());
}

// With a search: the inspector above the planner on the right, the first hit selected.
void ShowSearch(TMainForm& main, const QString& text)
{
    if (!main.SearchForm || !main.SystemProps)
        return;
    const QRect area = main.MdiArea->viewport()->rect();
    const int side = 300;
    if (QWidget* frame = qobject_cast<QMdiSubWindow*>(main.SystemProps->parentWidget())) {
        frame->show();
        frame->setGeometry(area.width() - side, 0, side, area.height() / 2);
        if (main.RouteForm && qobject_cast<QMdiSubWindow*>(main.RouteForm->parentWidget()))
            main.RouteForm->parentWidget()->setGeometry(
                area.width() - side, area.height() / 2, side, area.height() - area.height() / 2);
    }
    main.SearchForm->show();
    main.SearchForm->edSystem->setText(text);
    if (QTreeWidgetItem* first = main.SearchForm->SystemList->topLevelItem(0))
        main.SearchForm->SystemList->setCurrentItem(first);
}

// The main window, with the search window laid over the map's lower left corner when it shows.
QImage Picture(TMainForm& main)
{
    QImage picture = main.grab().toImage();
    if (main.SearchForm && main.SearchForm->isVisible()) {
        QPainter painter(&picture);
        const QPixmap search = main.SearchForm->grab();
        painter.drawPixmap(16, picture.height() - search.height() - 48, search);
        painter.setPen(Qt::gray);
        painter.drawRect(
            16, picture.height() - search.height() - 48, search.width() - 1, search.height() - 1);
    }
    return picture;
}

void Fail(TMainForm& main, TScript& script, const QString& message)
{
    std::fprintf(stderr, "qormap: %s\n", message.toLocal8Bit().constData());
    script.Status = 2;
    main.close();
}

bool PlanRoute(TMainForm& main, TScript& script)
{
    TSystem* from = main.Galaxy()->SystemByName(script.From);
    TSystem* to = main.Galaxy()->SystemByName(script.To);
    if (!from || !to) {
        Fail(main, script,
            QStringLiteral("cannot plan a route from \"%1\" to \"%2\"").arg(script.From, script.To));
        return false;
    }
    main.Session->SetStart(from);
    main.Session->SetEnd(to);
    main.Session->ZoomToRoute(); // the map shows the whole route
    if (script.Zoom > 0) {
        TGalaxy& galaxy = *main.Galaxy();
        ShowAllSystems(galaxy); // the legend's 100 %
        if (script.Zoom != 100) // the start keeps its place on the screen
            ZoomAt(galaxy, from->MapX, from->MapY, script.Zoom / 100.0);
    }
    // The mouse rests on the destination (on the start when zoomed about it): its ring, its
    // region's outline, the status text.
    if (main.MapForm) {
        const QPoint p = Projection(*main.Galaxy()).ToScreen(script.Zoom > 100 ? *from : *to);
        main.MapForm->MouseMove(Qt::NoButton, Qt::NoModifier, p.x(), p.y());
    }
    return true;
}

// The region central window with its first region selected, so that the jump list and chart show.
void ShotRegionCentral(TMainForm& main, TScript& script)
{
    const TWindowList::TWindow* window = main.WindowList->Find(QStringLiteral("RegionCentralForm"));
    auto* central = window ? qobject_cast<TRegionCentralForm*>(window->Form.data()) : nullptr;
    if (!central) {
        Fail(main, script, QStringLiteral("no region central window"));
        return;
    }
    main.WindowList->ShowWindow(central, true);
    central->resize(900, 560);
    if (QTreeWidgetItem* first = central->regionList->topLevelItem(0))
        central->regionList->setCurrentItem(first);
    QTimer::singleShot(500, &main, [&main, &script, central] {
        if (!central->grab().save(script.RegionShot)) {
            Fail(main, script, QStringLiteral("cannot write %1").arg(script.RegionShot));
            return;
        }
        main.close();
    });
}

// The 3D region map on the region of the route's start (or of the first system), the route drawn.
void Shot3dRegion(TMainForm& main, TScript& script)
{
    auto* region3d = main.Region3dForm.data();
    TSystem* start = main.Session->Plan().Count() > 0 ? main.Session->Plan().Systems().front()
                                                      : main.Galaxy()->Systems[0];
    if (!region3d || !start) {
        Fail(main, script, QStringLiteral("no 3D region window"));
        return;
    }
    main.WindowList->ShowWindow(region3d, true);
    region3d->resize(900, 640);
    main.Session->SelectSystem(start);
    QTimer::singleShot(1000, &main, [&main, &script, region3d] {
        if (!region3d->grab().save(script.Region3dShot)) {
            Fail(main, script, QStringLiteral("cannot write %1").arg(script.Region3dShot));
            return;
        }
        main.close();
    });
}

// The windows take their places first, so that the route is zoomed for the final map size;
// each step lets the previous one lay out and paint.
void RunScript(TMainForm& main, TScript& script)
{
    if (!script.RegionShot.isEmpty()) {
        QTimer::singleShot(200, &main, [&main, &script] { ShotRegionCentral(main, script); });
        return;
    }
    if (!script.Screenshot.isEmpty())
        ArrangeForPicture(main);
    QTimer::singleShot(200, &main, [&main, &script] {
        if (!script.From.isEmpty() && !PlanRoute(main, script))
            return;
        if (!script.Region3dShot.isEmpty()) {
            Shot3dRegion(main, script);
            return;
        }
        if (!script.Search.isEmpty())
            ShowSearch(main, script.Search);
        if (script.Screenshot.isEmpty())
            return;
        QTimer::singleShot(300, &main, [&main, &script] {
            if (!Picture(main).save(script.Screenshot)) {
                Fail(main, script, QStringLiteral("cannot write %1").arg(script.Screenshot));
                return;
            }
            main.close();
        });
    });
}

// The error of a background loader that has ended on one; empty while none has.
QString LoaderError(TMainForm& main)
{
    if (!main.Galaxy())
        return {};
    for (const auto& thread : main.Galaxy()->Loaders)
        if (const auto* loader = qobject_cast<const TLoaderThread*>(thread.get()))
            if (loader->isFinished() && !loader->Error().isEmpty())
                return loader->Error();
    return {};
}

// Runs the script once the background loaders have finished; a loader that fails ends the run
// at once (a failed jump load never completes it), and it gives up after two minutes.
void StartScript(TMainForm& main, TScript& script)
{
    auto started = std::make_shared<bool>(false);
    auto failed = [&main, &script, started] {
        const QString error = LoaderError(main);
        if (*started || error.isEmpty())
            return false;
        *started = true;
        Fail(main, script, QStringLiteral("the universe did not finish loading: %1").arg(error));
        return true;
    };
    auto run = [&main, &script, started, failed] {
        if (*started || failed())
            return;
        *started = true;
        RunScript(main, script);
    };
    auto* watch = new QTimer(&main);
    QObject::connect(watch, &QTimer::timeout, &main, [watch, started, failed] {
        if (*started || failed())
            watch->stop();
    });
    watch->start(100);
    if (main.Session->LoadFinished()) {
        run();
        return;
    }
    QObject::connect(main.Session, &TSession::LoadCompleted, &main, run, Qt::QueuedConnection);
    QTimer::singleShot(120000, &main, [&main, &script, started] {
        if (!*started)
            Fail(main, script, QStringLiteral("the universe did not finish loading"));
    });
}

// The command-line options, so that --help and --version can be answered without a display.
struct TOptions {
    QCommandLineParser Parser;
    QCommandLineOption Home { QStringLiteral("home"),
        QStringLiteral("Application folder holding map.db, custom.db and the settings files "
                       "(default: the executable's folder when it holds map.db, else the user's data "
                       "folder, created on first start)."),
        QStringLiteral("DIR") };
    QCommandLineOption Lang { QStringLiteral("lang"),
        QStringLiteral("The language of the windows for this run: zh (Chinese, the default) or en (English); "
                       "without it, the choice kept in vudoza.cfg."),
        QStringLiteral("zh|en") };
    QCommandLineOption Quit { QStringLiteral("quit-after-load"),
        QStringLiteral("Close the main window as soon as the universe has loaded, saving as at a normal "
                       "close (for scripted runs).") };
    QCommandLineOption From { QStringLiteral("route-from"),
        QStringLiteral("With --route-to: once loading is complete, plan the route between the two systems "
                       "(for scripted runs)."),
        QStringLiteral("SYSTEM") };
    QCommandLineOption To { QStringLiteral("route-to"), QStringLiteral("See --route-from."),
        QStringLiteral("SYSTEM") };
    QCommandLineOption Search { QStringLiteral("search"),
        QStringLiteral("Once loading is complete, search systems for TEXT and show the first hit in the "
                       "system inspector (for scripted runs)."),
        QStringLiteral("TEXT") };
    QCommandLineOption RegionShot { QStringLiteral("region-screenshot"),
        QStringLiteral("Once loading is complete, save a picture of the region central window with its first "
                       "region selected to FILE and close (for scripted runs)."),
        QStringLiteral("FILE") };
    QCommandLineOption Region3dShot { QStringLiteral("region3d-screenshot"),
        QStringLiteral(
            "Once loading is complete (and the route planned), save a picture of the 3D region map "
            "on the start's region to FILE and close (for scripted runs)."),
        QStringLiteral("FILE") };
    QCommandLineOption Zoom { QStringLiteral("zoom"),
        QStringLiteral(
            "With --route-from: show the map at PERCENT as its legend gives it (100: every "
            "system) about the route's start, instead of zoomed to the route (for scripted runs)."),
        QStringLiteral("PERCENT") };
    QCommandLineOption Screenshot { QStringLiteral("screenshot"),
        QStringLiteral("Once loading is complete (and the route planned), save a picture of the main window "
                       "to FILE and close (for scripted runs)."),
        QStringLiteral("FILE") };

    TOptions()
    {
        Parser.setApplicationDescription(
            QStringLiteral("QOR MAP: the universe map, route planner, searches and character tracking."));
        Parser.addHelpOption();
        Parser.addVersionOption();
        for (const QCommandLineOption* option :
            { &Home, &Lang, &Quit, &From, &To, &Search, &Zoom, &Screenshot, &RegionShot, &Region3dShot })
            Parser.addOption(*option);
    }
};

void SetNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("qormap"));
    QCoreApplication::setApplicationVersion(GetVersionInfo(QStringLiteral("FileVersion")));
}

// --help and --version print and end the run before any window system is touched.
void AnswerInformationOptions(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--") // what follows is no option
            return;
        if (arg == "-h" || arg == "--help" || arg == "-?" || arg == "--help-all" || arg == "-v"
            || arg == "--version") {
            QCoreApplication core(argc, argv);
            SetNames();
            TOptions options;
            options.Parser.process(core); // prints and exits
            return;
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // 1. Initialise the application.
    AnswerInformationOptions(argc, argv);
    QApplication app(argc, argv);
    SetNames();
    QApplication::setWindowIcon(AppIcon());
    TOptions options;
    options.Parser.process(app); // refuses unknown options
    const QCommandLineParser& parser = options.Parser;
    const QCommandLineOption& homeOption = options.Home;
    const QCommandLineOption& quitOption = options.Quit;
    TScript script { parser.value(options.From), parser.value(options.To), parser.value(options.Screenshot),
        parser.value(options.Search), parser.value(options.RegionShot), parser.value(options.Region3dShot) };
    if (script.From.isEmpty() != script.To.isEmpty()) {
        std::fprintf(stderr, "qormap: --route-from and --route-to go together\n");
        return 2;
    }
    if (parser.isSet(options.Zoom)) {
        bool ok = false;
        script.Zoom = parser.value(options.Zoom).toInt(&ok);
        if (!ok || script.Zoom < 1 || script.Zoom > 100000 || script.From.isEmpty()) {
            std::fprintf(stderr, "qormap: --zoom takes a percentage from 1 to 100000, with --route-from\n");
            return 2;
        }
    }
    // An empty --home would quietly mean the current folder, a file would fail later as a missing map.db.
    if (parser.isSet(homeOption) && parser.value(homeOption).isEmpty()) {
        std::fprintf(stderr, "qormap: --home needs a folder\n");
        return 2;
    }
    if (parser.isSet(homeOption) && QFileInfo(parser.value(homeOption)).isFile()) {
        std::fprintf(stderr, "qormap: --home \"%s\" is a file, not a folder\n",
            parser.value(homeOption).toLocal8Bit().constData());
        return 2;
    }
    const std::optional<TLanguage> chosenLanguage
        = parser.isSet(options.Lang) ? ParseLanguage(parser.value(options.Lang)) : std::nullopt;
    if (parser.isSet(options.Lang) && !chosenLanguage) {
        std::fprintf(stderr, "qormap: --lang takes zh or en\n");
        return 2;
    }
    THome home = ChooseHome(parser.value(homeOption), QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    QString homeError;
    if (!PrepareHome(home, &homeError)) {
        ReportFatal(QStringLiteral("qormap: %1").arg(homeError));
        return 1;
    }
    const QString appFolder = home.Folder;
    // The language is set before any window is made, so every caption is translated once.
    const TLanguage language
        = chosenLanguage.value_or(StoredLanguage(TIniFile(QDir(appFolder).filePath(SettingsFileName))));
    QString languageError;
    if (!InstallTranslators(language, &languageError))
        std::fprintf(stderr, "qormap: %s\n", languageError.toLocal8Bit().constData());

    // 2. Create the windows, the main window first; creating it opens the databases.
    TMainForm mainForm(appFolder);
    mainForm.HomeLines = HomeLogLines(home);
    auto fail = [&mainForm] {
        if (!mainForm.FatalDetail().isEmpty() && mainForm.FatalDetail() != mainForm.FatalMessage())
            std::fprintf(stderr, "qormap: %s\n", mainForm.FatalDetail().toLocal8Bit().constData());
        ReportFatal(mainForm.FatalText());
        return 1;
    };
    if (mainForm.Failed())
        return fail();
    std::vector<QPointer<QWidget>> forms;
    for (const TFormCreator& create : AutoCreateForms())
        forms.emplace_back(create(mainForm));

    // 3. Show the main window, load, close the splash.
    mainForm.Loading = true;
    mainForm.show();
    if (!mainForm.LoadSequence()) {
        FreeForms(forms);
        return fail();
    }
    if (mainForm.SplashForm)
        mainForm.SplashForm->close();
    if (parser.isSet(quitOption))
        QTimer::singleShot(0, &mainForm, &QWidget::close);
    else if (!script.From.isEmpty() || !script.Screenshot.isEmpty() || !script.Search.isEmpty()
        || !script.RegionShot.isEmpty() || !script.Region3dShot.isEmpty())
        StartScript(mainForm, script);

    // 4. The message loop runs until the main window closes.
    const int status = QApplication::exec();
    FreeForms(forms);
    return script.Status != 0 ? script.Status : status;
}
