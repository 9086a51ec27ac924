#pragma once
// The main window: the MDI frame with the main menu, the tool bar and the status bar; it
// opens the databases, runs the load sequence, owns the galaxy and saves the settings.
#include "app/language.h"
#include "app/settings.h"
#include "base/applog.h"
#include "base/uDatabase.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QActionGroup;
class QCompleter;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QToolBar;
class TGalaxy;
class TCharacterTracker;
class TMapForm;
class TQORPathForm;
class TOnlineServices;
class TCorporation;
class TFaction;
class TRouteForm;
class TSearchForm;
class TSystemProps;
class TmanageGroupsForm;
class TRegion3dForm;
class TShowRegionForm;
class TSystemColorForm;
class TFlowToolBar;
class TRCProcessor;
class TSession;
class TWindowList;
struct TWindowEntry;
class TSystem;

// Receives a fatal start-up message. The default shows a message box, except on the
// offscreen platform where nobody could answer it.
using TFatalReporter = std::function<void(const QString&)>;
extern TFatalReporter FatalReporter;
// Writes message to the error stream, then hands it to FatalReporter.
void ReportFatal(const QString& message);

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Runs FormCreate: opens the databases of appFolder. On failure Failed() is set and the
    // caller ends the application without showing, loading or saving anything.
    explicit TMainForm(const QString& appFolder, QWidget* parent = nullptr);
    ~TMainForm() override;

    bool Failed() const { return !m_fatal.isEmpty(); }
    // The message that ends the application, e.g. "fatal: unable to open map database".
    const QString& FatalMessage() const { return m_fatal; }
    const QString& FatalDetail() const { return m_fatalDetail; }
    // The file that failed, and what the fatal dialog shows: the message with the file under it.
    const QString& FatalFile() const { return m_fatalFile; }
    QString FatalText() const;

    // The start-up after the window is shown; false when it failed (see FatalMessage), in
    // which case the galaxy and both connections are gone and nothing has been written.
    bool LoadSequence();

    void LoadSettings();
    void SaveSettings();
    void ApplyDisplayOptions();
    TOptionStates OptionStates() const;
    void SetOptionStates(const TOptionStates& states);
    QAction* OptionAction(TOption option) const { return m_options[std::size_t(option)]; }

    // Application log VUDoza.log.
    void WriteLog(const QString& message);
    // A settings or list file left aside at start: logged and on the error stream.
    void ReportFileIgnored(const QString& problem);
    // A file not written (full disk, special file): logged, and said in a message once.
    void ReportWriteFailure(const QString& error);
    const QStringList& LogLines() const { return AppLog.Lines(); }

    // Status bar panels: 0 the system under the mouse, 1 progress, 2 the hint.
    // Panel 1 is repainted at once, so it shows during long work on the GUI thread.
    void SetStatusText(int panel, const QString& text);
    QString StatusText(int panel) const;

    void SetBusyCursor(bool busy);
    // The map's Redraw; does nothing until the galaxy exists.
    void Redraw();
    // Makes a system current through the session: the system inspector shows it and, once
    // loading is complete, the 3D region view switches to its region.
    void SelectSystem(TSystem* system);
    // The main window's wheel-up rule: zoom in about the map point under the last mouse
    // position over the map while ZoomPercent is above 2. Reports the wheel handled either way.
    bool FormMouseWheelUp();
    // Registers a window created by the entry routine with the window list (layout name and
    // tag, Window-menu action, default place, MDI child or not, close step). MDI children become
    // sub-windows or floating windows in the load sequence.
    void AddToolWindow(const TWindowEntry& entry);
    // The galaxy, through the session; null before the load and after shutdown.
    TGalaxy* Galaxy() const;
    // Paints the security legend SecBox.
    void PaintSecurityLegend();

    // Character tracking. Reads qorclient.cfg and ignorechar.cfg into ClientFolders and
    // IgnoredCharacters, with a placeholder character per ignored name.
    void LoadTrackingFiles();
    // Writes both files; a failure is reported, not thrown.
    void SaveTrackingFiles();
    // (Re)starts one monitor per client folder with logs; writes the monitors' log lines.
    void StartMonitors();
    // Asks the monitors to end and waits for them at most waitMs; false when one is still running.
    bool StopMonitors(int waitMs);
    // The client-folder dialog's OK: new folders, the ignored characters from the dialog's marks,
    // the day limit, and the monitors started again.
    void ApplyQORPath(const TQORPathForm& form);
    // The tracker of the current galaxy; null before StartMonitors and after the galaxy goes.
    TCharacterTracker* Tracker() const { return m_tracker.get(); }
    // Online services: the version check and the web pages ([online] in vudoza.cfg).
    void CheckForUpdateAtStartup();
    void StartVersionCheck(bool atStartup);
    void ShowCorporationPage(TCorporation* corporation);
    void ShowFactionPage(TFaction* faction);

    // Components.
    QMdiArea* MdiArea = nullptr;
    TFlowToolBar* ToolBar = nullptr; // wraps into rows on a narrow window
    QStatusBar* StatusBar = nullptr;
    std::array<QLabel*, 3> StatusPanels {};
    QWidget* SecBox = nullptr;
    QLabel* Label7 = nullptr; // "0.0"
    QLabel* Label9 = nullptr; // "0.5"
    QLabel* Label8 = nullptr; // "1.0"
    QMenu *File1 = nullptr, *Map1 = nullptr, *Zoom1 = nullptr, *Route1 = nullptr, *Search1 = nullptr,
          *ools2 = nullptr, *ools1 = nullptr, *Window1 = nullptr, *WindowStyle1 = nullptr, *Help1 = nullptr,
          *Debug1 = nullptr, *Language1 = nullptr;
    QAction *exit1 = nullptr, *galaxysize1 = nullptr;
    // The language entries of the settings menu: checked is the stored choice, written at once
    // and applied at the next start.
    QAction *acLanguageChinese = nullptr, *acLanguageEnglish = nullptr;

    // ActionList1.
    QAction *acDrawJumps, *acDrawConstBox, *acShowNames, *acSmartNames, *acNoNames, *acSysClrRegion,
        *acSysClrSec, *acJmpClrType, *acJmpClrSec, *acRouteZoom, *acRouteNames, *acCursorPan, *acCursorZoom,
        *acZoom100, *acPreferEqual, *acPreferHigh, *acPreferLow, *acHotTrack, *acSearchSystem, *acSearchAgent,
        *acSearchStation, *acShowCharacters, *acQORpath, *acZoomIN, *acZoomOUT, *acCIRS, *acWindowMap2D,
        *acWindowSystem, *acWindowRoute, *acWindowDefaultLayout, *acWindowFloat, *acWindowMDI, *acSupportUs,
        *acShowRegions, *acMyStation, *acExactOptimise, *acGroupsSystem, *acGroupsOffice, *acSystemColors, *acCheckUpdate,
        *acRegion3D, *acRegionCentral, *acRegionHot;
    // Enables or disables the action of that object name ("acSearchSystem", ...); the loaders
    // open the searches and the region tools this way. False when there is no such action.
    bool EnableAction(const QString& name, bool enabled);
    // Exclusive groups by their number (1, 2, 3, 4, 6, 34); nullptr for any other number.
    QActionGroup* ActionGroup(int number) const;

    // The databases: map.db and custom.db.
    std::unique_ptr<TDbConnection> map;
    std::unique_ptr<TDbConnection> custom;

    // State. The session owns the galaxy and the routing state; windows talk through it.
    TSession* const Session;
    // Every window, registered once; layout.cfg, the Window menu and the close steps follow it.
    TWindowList* const WindowList;
    QString AppFolder;
    QStringList HomeLines; // why AppFolder: the first lines of the run's log
    QString SettingsPath;
    QString LayoutPath;
    TAppLog AppLog;
    QStringList ClientFolders;
    QStringList IgnoredCharacters; // compared without letter case
    bool MDIStyle = true;
    qint32 DayLimit = 30;
    bool DebugMenu = false;
    bool CheckUpdateAtStart = true;
    QString AntiAliasing = QStringLiteral("2x"); // [OpenGL] AntiAliasing, as the 3D region window has it
    bool Loading = false;
    bool Closing = false;
    QPointer<QWidget> SplashForm; // closed at the end of the load sequence
    QPointer<TMapForm> MapForm;
    QPointer<TRouteForm> RouteForm;
    QPointer<TQORPathForm> QORPathForm;
    TOnlineServices* Online = nullptr; // settings from LoadSettings
    QPointer<TSearchForm> SearchForm;
    QPointer<TSystemProps> SystemProps;
    QPointer<TmanageGroupsForm> ManageGroupsForm;
    QPointer<TShowRegionForm> ShowRegionForm;
    QPointer<TSystemColorForm> SystemColorForm;
    QPointer<TRegion3dForm> Region3dForm; // takes AntiAliasing and gives it back for the settings
    // The tool bar's find field: completes system names; Enter selects and centres.
    QLineEdit* FindSystemEdit = nullptr;
    QAction* acFindSystem = nullptr; // Ctrl+F focuses the field
    // The reader of data/regionCentral.xml, which the load sequence runs once.
    std::unique_ptr<TRCProcessor> RegionCentral;
    // Messages of the load sequence that do not end it (the message dialog; on the offscreen
    // platform, where nobody could answer it, the error stream).
    std::function<void(const QString&)> ShowStartupMessage;

public slots:
    void OptionExecute(TOption option);
    void exit1Click();
    void galaxysize1Click();
    void ChooseLanguage(TLanguage language);

    // Handlers of actions whose windows arrive later; each does nothing until then.
    void acSearchSystemExecute();
    void acSearchAgentExecute();
    void acSearchStationExecute();
    void acCIRSExecute();
    void acRegion3DExecute();
    void acRegionCentralExecute();
    void acShowRegionsExecute();
    void acSystemColorsExecute();
    void acGroupsSystemExecute();
    void acGroupsOfficeExecute();
    void acQORpathExecute();
    void acShowCharactersExecute();
    void acZoomINExecute();
    void acZoomOUTExecute();
    void acZoom100Execute();
    void acWindowDefaultLayoutExecute();
    void acWindowFloatExecute();
    void acWindowMDIExecute();
    void acSupportUsExecute();
    void acCheckUpdateExecute();
    // The find field's Enter: the named system is selected and the map centred on it; otherwise
    // the status bar says what the text matches.
    void FindSystemEnter();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    QAction* NewAction(
        const char* name, const QString& caption, const QString& hint, int group = 0, bool checkable = false);
    QActionGroup* GroupFor(int number);
    void AbandonStart(const QString& message);
    // The default arrangement in the current style, then a fresh map surface and frame.
    void ApplyDefaultLayout();
    void CreateFindField();
    void FillFindCompletions(TGalaxy* galaxy);

    std::array<QAction*, OptionCount> m_options {};
    std::vector<std::pair<int, QActionGroup*>> m_groups;
    QString m_fatal;
    QString m_fatalDetail;
    QString m_fatalFile;
    bool m_closed = false;
    bool m_closeWhenIdle = false; // a close came while the optimiser ran
    bool m_busy = false;
    bool m_customCreated = false;
    bool m_writeFailureShown = false;
    QList<std::pair<QString, QByteArray>> m_trackingOriginals; // the list files' lines as read
    QStringList m_settingsCorrected; // vudoza.cfg keys read back to their defaults, written at start
    int m_wheelDelta = 0; // eighths of a degree not yet turned into a zoom step
    std::unique_ptr<TCharacterTracker> m_tracker;
    QCompleter* m_findCompleter = nullptr;
};

// The one main window of the process; null before it is created and after it is gone.
extern TMainForm* MainForm;
