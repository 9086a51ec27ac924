// The entry routine: creates the windows, shows the main window, runs the load sequence and
// the message loop.
#include "app/forms/main.h"
#include "app/forms/splash.h"
#include "app/forms/toolicons.h"
#include "app/forms/windowlist.h"
#include "app/settings.h"
#include "app/uPositioner.h"
#include "app/uSession.h"
#include "mapview/forms/map.h"
#include "mapview/uMapView.h"
#include "model/uGalaxy.h"
#include "routing/forms/routePlanner.h"
#include "routing/uDijkstra.h"
#include "routing/uLoaders.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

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
        // TSearchForm, TSystemProps, TLoadRouteForm, TExcludeForm, TSearchAgentForm, TQORPathForm,
        // TStationSearchForm and TCIRSform go here as they arrive; the planner's own load-route
        // and exclude dialogs live inside it.
        [](TMainForm& main) -> QWidget* {
            auto* route = new TRouteForm(*main.Session);
            main.AddToolWindow({ route, QStringLiteral("RouteForm"), TagStoreAll, main.acWindowRoute,
                TLayoutPlace::Route, true });
            return route;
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
    int Status = 0;
};

// The map on the left and the planner on the right of the main window's client area.
void ArrangeForPicture(TMainForm& main)
{
    main.showNormal();
    main.resize(1280, 800);
    const QRect area = main.MdiArea->viewport()->rect();
    const int side = 300;
    if (main.MapForm && qobject_cast<QMdiSubWindow*>(main.MapForm->parentWidget()))
        main.MapForm->parentWidget()->setGeometry(0, 0, area.width() - side, area.height());
    if (main.RouteForm && qobject_cast<QMdiSubWindow*>(main.RouteForm->parentWidget()))
        main.RouteForm->parentWidget()->setGeometry(area.width() - side, 0, side, area.height());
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
    // The mouse rests on the destination: its ring, its region's outline, the status text.
    if (main.MapForm) {
        const QPoint p = Projection(*main.Galaxy()).ToScreen(*to);
        main.MapForm->MouseMove(Qt::NoButton, Qt::NoModifier, p.x(), p.y());
    }
    return true;
}

// The windows take their places first, so that the route is zoomed for the final map size;
// each step lets the previous one lay out and paint.
void RunScript(TMainForm& main, TScript& script)
{
    if (!script.Screenshot.isEmpty())
        ArrangeForPicture(main);
    QTimer::singleShot(200, &main, [&main, &script] {
        if (!script.From.isEmpty() && !PlanRoute(main, script))
            return;
        if (script.Screenshot.isEmpty())
            return;
        QTimer::singleShot(300, &main, [&main, &script] {
            if (!main.grab().save(script.Screenshot)) {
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
                       "(default: the executable's folder)."),
        QStringLiteral("DIR") };
    QCommandLineOption Quit { QStringLiteral("quit-after-load"),
        QStringLiteral("Close the main window as soon as the universe has loaded, saving as at a normal "
                       "close (for scripted runs).") };
    QCommandLineOption From { QStringLiteral("route-from"),
        QStringLiteral("With --route-to: once loading is complete, plan the route between the two systems "
                       "(for scripted runs)."),
        QStringLiteral("SYSTEM") };
    QCommandLineOption To { QStringLiteral("route-to"), QStringLiteral("See --route-from."),
        QStringLiteral("SYSTEM") };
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
        for (const QCommandLineOption* option : { &Home, &Quit, &From, &To, &Screenshot })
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
    TScript script { parser.value(options.From), parser.value(options.To), parser.value(options.Screenshot) };
    if (script.From.isEmpty() != script.To.isEmpty()) {
        std::fprintf(stderr, "qormap: --route-from and --route-to go together\n");
        return 2;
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
    const QString appFolder
        = QDir(parser.isSet(homeOption) ? parser.value(homeOption) : QCoreApplication::applicationDirPath())
              .absolutePath();

    // 2. Create the windows, the main window first; creating it opens the databases.
    TMainForm mainForm(appFolder);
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
    else if (!script.From.isEmpty() || !script.Screenshot.isEmpty())
        StartScript(mainForm, script);

    // 4. The message loop runs until the main window closes.
    const int status = QApplication::exec();
    FreeForms(forms);
    return script.Status != 0 ? script.Status : status;
}
