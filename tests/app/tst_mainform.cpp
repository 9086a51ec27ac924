/*
 * Tests the main window and the built program. In-process slots build a TMainForm on a temporary
 * home (testsupport::TempHome) and check its actions, menus, toolbar, status panels, load sequence
 * and the settings, layout and log files it writes. Out-of-process slots start the program through
 * RunApp and judge its exit code, standard error and the home folder's files, often by comparing a
 * Snapshot taken before the run. The SQLite helpers alter or read fixture files through named
 * connections that each helper removes again. initTestCase routes FatalReporter into m_reported,
 * and OptimiserRun, defined after QTEST_MAIN, prepares a loaded planner for the optimiser slots.
 */
#include "analysis/uProcessRegionCentral.h"
#include "app/forms/flowtoolbar.h"
#include "app/forms/main.h"
#include "app/forms/windowlist.h"
#include "app/startup.h"
#include "app/uPositioner.h"
#include "app/uSession.h"
#include "mapview/forms/map.h"
#include "model/uGalaxy.h"
#include "model/uSchema.h"
#include "online/uOnline.h"
#include "qormap_version.h"
#include "routing/forms/routePlanner.h"
#include "routing/uDijkstra.h"
#include "routing/uPermute.h"
#include "fulldisk.h"
#include "testsupport.h"

#include <QActionGroup>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every file of a folder with its bytes: "writes nothing" means this does not change.
QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    // Only the folder's direct files, hidden ones included, keyed by bare name; subfolders are
    // left out. A file that cannot be opened maps to a marker, so two snapshots still agree while
    // it stays unreadable.
    QMap<QString, QByteArray> files;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile file(info.filePath());
        files.insert(
            info.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A missing or unopenable file gives an empty array, which callers cannot tell apart from an
    // empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only when the open succeeds and every byte is written; a short write counts as a
    // failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs statements on an SQLite file through a connection of its own, closed afterwards.
bool ExecSql(const QString& path, const QStringList& statements)
{
    bool ok = true;
    {
        // The connection lives in an inner scope so that the handle and its queries are gone
        // before removeDatabase, which Qt warns about while a connection is still in use.
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_mainform_edit"));
        db.setDatabaseName(path);
        ok = db.open();
        for (const QString& sql : statements) {
            QSqlQuery q(db);
            // After the first failure, or when open failed, the remaining statements are skipped
            // and the result stays false.
            if (ok && !q.exec(sql)) {
                qWarning() << sql << q.lastError().text();
                ok = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tst_mainform_edit"));
    return ok;
}

// The first column of the first row of a query on an SQLite file.
QString QueryScalarOn(const QString& path, const QString& sql)
{
    QString value;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_mainform_scalar"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            // An empty string also results when the open or the query fails or there is no row, so
            // callers cannot tell these apart.
            if (q.exec(sql) && q.next())
                value = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tst_mainform_scalar"));
    return value;
}

// Tables and their columns (lower case) of an SQLite file.
QMap<QString, QStringList> TablesOf(const QString& path)
{
    QMap<QString, QStringList> tables;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_mainform_read"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("select name from sqlite_master where type = 'table'"));
            while (q.next())
                tables.insert(q.value(0).toString().toLower(), {});
            for (auto it = tables.begin(); it != tables.end(); ++it) {
                QSqlQuery c(db);
                c.exec(QStringLiteral("pragma table_info(\"%1\")").arg(it.key()));
                while (c.next())
                    it.value() << c.value(1).toString().toLower();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tst_mainform_read"));
    return tables;
}

struct RunResult {
    // Holds -1 when the process crashed or was never started normally, so a crash is never
    // mistaken for an exit status.
    int exitCode = -1;
    // False when the program did not finish within the two-minute wait.
    bool finished = false;
    QString out;
    QString err;
};

// Runs the application; platform "" runs it as on a machine without any display. unprivileged:
// as a user without rights to root-owned test files (root drops to nobody for the run).
RunResult RunApp(
    const QStringList& args, const QString& platform = QStringLiteral("offscreen"), bool unprivileged = false)
{
    QProcess p;
    // Run as a user who lacks rights to the test files; as root the run drops to nobody.
    if (unprivileged)
        testsupport::RunUnprivileged(p);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no platform named, every variable that could point Qt at a display is removed, so the
    // run behaves as on a machine without one.
    if (platform.isEmpty()) {
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    }
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QORMAP_APP), args);
    RunResult r;
    r.finished = p.waitForFinished(120000);
    // A crash reports -1 instead of whatever exitCode holds after an abnormal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// A log's elapsed time: minutes, seconds and milliseconds, as in 00:01.234.
const QString Elapsed = QStringLiteral("\\d\\d:\\d\\d\\.\\d\\d\\d");

// The load's timing lines, oldest first.
QStringList ExpectedTimingPatterns()
{
    QStringList patterns;
    // Order matters: VerifyLoadLog matches the log against these patterns position by position, so
    // a new load step needs its pattern here in its place. Nine steps plus three system lines give
    // twelve timing patterns.
    for (const char* step : { "分组", "势力", "公司", "部门", "设施", "服务", "植入体", "星域", "星座" })
        patterns << QStringLiteral("载入%1使用了%2秒").arg(QString::fromUtf8(step), Elapsed);
    patterns << QStringLiteral(" >system query took %1").arg(Elapsed)
             << QStringLiteral(" >system process took %1").arg(Elapsed)
             << QStringLiteral("载入星系使用了%1秒").arg(Elapsed);
    return patterns;
}

// The load's log, oldest first: the timing lines, then the start-up update check, which has no
// address in a fresh folder.
QStringList ExpectedLoadLogPatterns()
{
    return ExpectedTimingPatterns() << QStringLiteral("update check not configured");
}

// Checks a VUDoza.log: time-stamped CR LF lines, newest first, whose messages, oldest first,
// are the first lines given (the application's: which home folder and why) and the load's lines.
void VerifyLoadLog(const QByteArray& bytes, const QStringList& first = {})
{
    // Every line ends in CR LF, so the split leaves one empty element after the last line, which
    // removeLast drops: "a\r\nb\r\n" gives a, b and an empty string.
    QVERIFY(bytes.endsWith("\r\n"));
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    lines.removeLast();
    const QStringList patterns = first + ExpectedLoadLogPatterns();
    // The count must match exactly, so an extra log line fails the check as much as a missing one.
    QCOMPARE(lines.size(), patterns.size());
    const QRegularExpression stamp(QStringLiteral("^(\\d{8} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}) (.*)$"));
    QString newer;
    for (int i = 0; i < lines.size(); ++i) {
        QVERIFY2(!lines[i].contains(QLatin1Char('\n')), qPrintable(lines[i]));
        const QRegularExpressionMatch m = stamp.match(lines[i]);
        QVERIFY2(m.hasMatch(), qPrintable(lines[i]));
        const QString pattern = QStringLiteral("^") + patterns[patterns.size() - 1 - i] + QStringLiteral("$");
        QVERIFY2(QRegularExpression(pattern).match(m.captured(2)).hasMatch(), qPrintable(lines[i]));
        // The fixed-width stamp makes string order the same as time order; equal stamps are
        // allowed.
        if (!newer.isEmpty())
            QVERIFY2(m.captured(1) <= newer, "lines must be newest first");
        newer = m.captured(1);
    }
}

// Turns a menu's or bar's actions into names: "|" for a separator, the submenu's object name for a
// submenu, the placed widget's name for a widget action when bar is given, otherwise the action's
// own object name.
QStringList MenuTokens(const QList<QAction*>& actions, TFlowToolBar* bar = nullptr)
{
    QStringList tokens;
    for (QAction* a : actions) {
        if (a->isSeparator())
            tokens << QStringLiteral("|");
        else if (a->menu())
            tokens << a->menu()->objectName();
        else if (bar && qobject_cast<QWidgetAction*>(a))
            tokens << bar->widgetForAction(a)->objectName(); // a widget placed on the bar
        else
            tokens << a->objectName();
    }
    return tokens;
}

// Records the text of a label each time it is painted.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QLabel* label)
        : m_label(label)
    {
        label->installEventFilter(this);
    }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only a non-empty text that differs from the last recorded one is added, so repeated
        // paints of the same status text count once.
        if (watched == m_label && event->type() == QEvent::Paint && !m_label->text().isEmpty()
            && (texts.isEmpty() || texts.back() != m_label->text()))
            texts << m_label->text();
        // Returning false lets the label paint as usual.
        return false;
    }

private:
    QLabel* m_label;
};

} // namespace

class TestMainForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void caption();
    void actionTable_data();
    void actionTable();
    void exclusiveGroups();
    void mainMenu();
    void menuEntriesWithOwnShortcuts();
    void toolBar();
    void toolBarImages();
    void securityLegend();
    void statusBarAndHints();
    void loadAndClose();
    void settingsDriveTheStart();
    void optionHandlers();
    void openDatabases();
    void fatalInProcess_data();
    void fatalInProcess();
    void fatalRuns_data();
    void fatalRuns();
    void firstStartHelp();
    void runCreatesMissingCustomDatabase();
    void runAddsMissingCustomTables();
    void runEndToEnd();
    void olderCustomDatabaseGainsColumns();
    void settingsCorrectedAtStart();
    void fullDiskAtCloseSaidOnce();
    void specialSettingsFilesIgnored();
    void unwritableHomeSaidOnce_data();
    void unwritableHomeSaidOnce();
    void scriptEndsWhenALoaderFails();
    void homeOptionErrors_data();
    void homeOptionErrors();
    void closeStopsTheOptimiser();
    void preferenceWaitsForTheOptimiser();
    void exactOptionProvesTheOrder();
    void closedWindowsComeBack();
    void helpAndVersion();
    void languageMenu();
    void findSystemField();
    void regionCentralAtStart_data();
    void regionCentralAtStart();

private:
    // Shared by every slot and never cleared; slots run in declaration order, so loadAndClose
    // checks it is still empty before any fatal slot has run.
    QStringList m_reported;
};

void TestMainForm::initTestCase()
{
    // Installed once before any slot, so every fatal message from an in-process form is collected
    // here.
    FatalReporter = [this](const QString& message) { m_reported << message; };
    // Every slot that builds a home relies on the fixture universe.
    QVERIFY(QFile::exists(testsupport::fixtureDir() + "/map.db"));
}

void TestMainForm::caption()
{
    testsupport::TempHome home;
    TMainForm form(home.path());
    QCOMPARE(form.windowTitle(), QStringLiteral("QOR MAP v" QORMAP_VERSION));
    // Constructing the form makes it the global MainForm.
    QCOMPARE(MainForm, &form);
    // The settings file is vudoza.cfg inside the home folder given to the constructor.
    QCOMPARE(form.SettingsPath, QDir(home.path()).filePath(QStringLiteral("vudoza.cfg")));
    QVERIFY(!form.Failed());
    QVERIFY(!form.Closing);
    QVERIFY(qobject_cast<QMdiArea*>(form.centralWidget()));
}

void TestMainForm::actionTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QKeySequence>("shortcut");
    // Group 0 stands for an action without a group; other numbers are those ActionGroup takes.
    // Enabled defaults to true and the shortcut to none.
    auto row = [](const char* name, const char* text, const char* hint, int group, bool checked,
                   bool enabled = true, QKeySequence key = {}) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(text) << QString::fromUtf8(hint)
                            << group << checked << enabled << key;
    };
    row("acDrawJumps", "显示跳跃", "在星图上显示所有跳跃", 0, true);
    row("acDrawConstBox", "显示星座范围", "以方框表示星座范围", 0, false);
    row("acShowNames", "始终显示名称", "始终显示星系名称", 1, false);
    row("acSmartNames", "智能显示名称", "智能显示星系名称", 1, true);
    row("acNoNames", "隐藏名称", "不显示星系名称", 1, false);
    row("acSysClrRegion", "星域颜色标识星系", "使用星域的颜色来标识星系", 2, true);
    row("acSysClrSec", "安全等级标识星系颜色", "使用安全等级颜色来标识星系", 2, false);
    row("acJmpClrType", "跳跃类型颜色来标识跳跃", "使用跳跃类型的颜色来标识跳跃", 3, true);
    row("acJmpClrSec", "安全等级颜色来标识跳跃", "使用安全等级颜色来标识跳跃", 3, false);
    row("acRouteZoom", "显示全部航线", "自动缩放到全部航线", 0, true);
    row("acRouteNames", "显示航标", "始终显示全部航标", 0, true);
    row("acCursorPan", "平移星图", "使用平移鼠标", 4, true);
    row("acCursorZoom", "选择缩放", "使用选择缩放矩形鼠标", 4, false);
    row("acZoom100", "重置星图", "重置星图为100%", 0, false);
    row("acPreferEqual", "最短航线", "最短航线", 6, true);
    row("acPreferHigh", "高安全等级航线", "高安全等级航线", 6, false);
    row("acPreferLow", "低安全等级航线", "低安全等级航线", 6, false);
    row("acHotTrack", "星系选择标识", "圆形标识被选择的星系", 0, true);
    row("acSearchSystem", "星系", "", 0, false, false);
    row("acSearchAgent", "代理人", "", 0, false, false);
    row("acSearchStation", "空间站", "", 0, false, false);
    row("acShowCharacters", "显示人物位置", "显示人物位置", 0, true);
    row("acQORpath", "配置QOR客户端", "", 0, false);
    row("acZoomIN", "放大", "放大星图", 0, false);
    row("acZoomOUT", "缩小", "缩小星图", 0, false);
    row("acCIRS", "星域中最近的星系", "查找星域中最近的星系", 0, false, false, QKeySequence(Qt::Key_F5));
    row("acWindowMap2D", "平面星图", "显示 / 隐藏星图窗口", 0, false, true, QKeySequence(Qt::Key_F10));
    row("acWindowSystem", "星系面板", "", 0, false);
    row("acWindowRoute", "航线面板", "", 0, false);
    row("acWindowDefaultLayout", "默认版面", "窗口定位使用默认版面", 0, false);
    row("acWindowFloat", "浮动窗口风格", "", 34, false);
    row("acWindowMDI", "多文档界面风格", "", 34, false);
    row("acSupportUs", "支持我们！", "", 0, false);
    row("acShowRegions", "显示 / 隐藏星域", "", 0, false, true, QKeySequence(Qt::Key_F6));
    row("acMyStation", "我的空间站", "显示我的空间站信息", 0, false);
    row("acGroupsSystem", "管理星系分组", "", 0, false);
    row("acGroupsOffice", "管理空间站分组", "", 0, false);
    row("acSystemColors", "星图颜色", "改变星图颜色", 0, false);
    row("acCheckUpdate", "检查版本更新", "", 0, false);
    row("acRegion3D", "立体星图", "", 0, false, false, QKeySequence(Qt::Key_F11));
    row("acRegionCentral", "星域中央星系", "", 0, false, false, QKeySequence(Qt::Key_F7));
    row("acRegionHot", "星域选择标识", "", 0, true);
    row("acExactOptimise", "精确优化", "优化航线时求证最优顺序", 0, false);
}

void TestMainForm::actionTable()
{
    QFETCH(QString, name);
    QFETCH(int, group);
    testsupport::TempHome home;
    TMainForm form(home.path());
    auto* action = form.findChild<QAction*>(name);
    QVERIFY(action);
    QTEST(action->text(), "text");
    QTEST(action->statusTip(), "hint");
    QTEST(action->isChecked(), "checked");
    QTEST(action->isEnabled(), "enabled");
    QTEST(action->shortcut(), "shortcut");
    // A grouped action must be checkable and belong to the form's exclusive group of that number.
    if (group == 0) {
        QVERIFY(!action->actionGroup());
    } else {
        QCOMPARE(action->actionGroup(), form.ActionGroup(group));
        QVERIFY(action->isCheckable());
        QVERIFY(action->actionGroup()->isExclusive());
    }
}

void TestMainForm::exclusiveGroups()
{
    testsupport::TempHome home;
    TMainForm form(home.path());
    QCOMPARE(form.ActionGroup(1)->actions(),
        QList<QAction*>({ form.acShowNames, form.acSmartNames, form.acNoNames }));
    QCOMPARE(form.ActionGroup(6)->actions(),
        QList<QAction*>({ form.acPreferEqual, form.acPreferHigh, form.acPreferLow }));
    // No action uses group 5, so ActionGroup gives null for it.
    QVERIFY(!form.ActionGroup(5));
    form.acNoNames->trigger();
    QVERIFY(form.acNoNames->isChecked());
    QVERIFY(!form.acSmartNames->isChecked());
    form.acNoNames->trigger(); // a checked radio item stays checked
    QVERIFY(form.acNoNames->isChecked());

    // The settings may leave a group with nothing checked.
    TOptionStates states = form.OptionStates();
    states.SetChecked(TOption::NoNames, false);
    form.SetOptionStates(states);
    QVERIFY(
        !form.acShowNames->isChecked() && !form.acSmartNames->isChecked() && !form.acNoNames->isChecked());
    QCOMPARE(form.OptionStates(), states);
}

void TestMainForm::mainMenu()
{
    testsupport::TempHome home;
    TMainForm form(home.path());
    // Tokens are the menus' object names as the form sets them; the titles below show the order in
    // the menu bar.
    QCOMPARE(MenuTokens(form.menuBar()->actions()),
        QStringList(
            { "File1", "Map1", "Route1", "Search1", "ools2", "ools1", "Window1", "Help1", "Debug1" }));
    QStringList titles;
    for (QAction* a : form.menuBar()->actions())
        titles << a->text();
    QCOMPARE(titles, QStringList({ "文件", "星图", "航线", "搜索", "工具", "设置", "窗口", "帮助", "调试" }));
    QCOMPARE(MenuTokens(form.File1->actions()), QStringList({ "exit1" }));
    QCOMPARE(form.exit1->text(), QStringLiteral("退出"));
    QCOMPARE(MenuTokens(form.Map1->actions()),
        QStringList({ "Zoom1", "|", "acDrawJumps", "acDrawConstBox", "|", "acHotTrack", "acRegionHot",
            "acShowCharacters", "acMyStation", "|", "acShowNames", "acSmartNames", "acNoNames", "|",
            "acSysClrRegion", "acSysClrSec", "|", "acJmpClrType", "acJmpClrSec" }));
    QCOMPARE(form.Zoom1->title(), QStringLiteral("缩放"));
    QCOMPARE(MenuTokens(form.Zoom1->actions()), QStringList({ "acZoomIN", "acZoomOUT", "acZoom100" }));
    QCOMPARE(MenuTokens(form.Route1->actions()),
        QStringList({ "acRouteNames", "acRouteZoom", "|", "acPreferEqual", "acPreferHigh", "acPreferLow", "|",
            "acExactOptimise" }));
    QCOMPARE(MenuTokens(form.ools1->actions()),
        QStringList({ "acQORpath", "|", "acGroupsSystem", "acGroupsOffice", "|", "acSystemColors", "|",
            "Language1" }));
    QCOMPARE(form.Language1->title(), QStringLiteral("语言 / Language"));
    QCOMPARE(MenuTokens(form.Language1->actions()), QStringList({ "acLanguageChinese", "acLanguageEnglish" }));
    QCOMPARE(MenuTokens(form.Window1->actions()),
        QStringList({ "acWindowMap2D", "acRegion3D", "acWindowSystem", "acWindowRoute", "|",
            "acWindowDefaultLayout", "WindowStyle1" }));
    QCOMPARE(form.WindowStyle1->title(), QStringLiteral("窗口风格"));
    QCOMPARE(MenuTokens(form.WindowStyle1->actions()), QStringList({ "acWindowFloat", "acWindowMDI" }));
    QCOMPARE(MenuTokens(form.Help1->actions()), QStringList({ "acSupportUs", "acCheckUpdate" }));
    QCOMPARE(MenuTokens(form.Debug1->actions()), QStringList({ "galaxysize1" }));
    QCOMPARE(form.galaxysize1->text(), QStringLiteral("宇宙尺寸"));
    // The debug menu exists but stays hidden unless the settings turn debug on, as
    // settingsDriveTheStart shows.
    QVERIFY(!form.Debug1->menuAction()->isVisible());
}

void TestMainForm::menuEntriesWithOwnShortcuts()
{
    testsupport::TempHome home;
    TMainForm form(home.path());
    // The Search menu holds its own three entries mirroring the acSearch actions: same text, their
    // own F1 to F3 shortcuts, enabled only while the target is, and triggering one fires the
    // target.
    const QList<QAction*> search = form.Search1->actions();
    QCOMPARE(search.size(), 3);
    const QList<QAction*> targets = { form.acSearchSystem, form.acSearchAgent, form.acSearchStation };
    const Qt::Key keys[] = { Qt::Key_F1, Qt::Key_F2, Qt::Key_F3 };
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(search[i]->text(), targets[i]->text());
        QCOMPARE(search[i]->shortcut(), QKeySequence(keys[i]));
        QVERIFY(!search[i]->isEnabled()); // follows its disabled action
        targets[i]->setEnabled(true);
        QVERIFY(search[i]->isEnabled());
        QSignalSpy spy(targets[i], &QAction::triggered);
        search[i]->trigger();
        QCOMPARE(spy.count(), 1);
    }
    // EnableAction finds an action by object name and returns false for an unknown name; the first
    // tools entry follows acCIRS.
    QVERIFY(form.EnableAction(QStringLiteral("acCIRS"), false));
    QVERIFY(!form.ools2->actions().value(0)->isEnabled());
    QVERIFY(form.EnableAction(QStringLiteral("acCIRS"), true));
    QVERIFY(!form.EnableAction(QStringLiteral("acNoSuchAction"), true));
    const QList<QAction*> tools = form.ools2->actions();
    QVERIFY(tools[0]->isEnabled());
    QCOMPARE(tools.size(), 3);
    QCOMPARE(tools[0]->text(), form.acCIRS->text());
    // The menu entry has F4 while acCIRS keeps F5, and either one fires acCIRS.
    QCOMPARE(tools[0]->shortcut(), QKeySequence(Qt::Key_F4));
    QCOMPARE(form.acCIRS->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(tools[1], form.acShowRegions);
    QCOMPARE(tools[2], form.acRegionCentral);
    QSignalSpy spy(form.acCIRS, &QAction::triggered);
    tools[0]->trigger();
    QCOMPARE(spy.count(), 1);
}

void TestMainForm::toolBar()
{
    testsupport::TempHome home;
    TMainForm form(home.path());
    // SecPanel, SupportButton and FindSystemEdit are widgets on the bar, so their names come from
    // the placed widgets through the bar argument.
    QCOMPARE(MenuTokens(form.ToolBar->actions(), form.ToolBar),
        QStringList({ "acCursorPan", "acCursorZoom", "acHotTrack", "|", "acDrawJumps", "acDrawConstBox", "|",
            "acShowNames", "acSmartNames", "acNoNames", "|", "acSysClrRegion", "acSysClrSec", "|",
            "acJmpClrType", "acJmpClrSec", "|", "acRouteZoom", "acRouteNames", "acShowCharacters",
            "acMyStation", "|", "acPreferEqual", "acPreferHigh", "acPreferLow", "SecPanel", "|", "acZoom100",
            "acZoomOUT", "acZoomIN", "|", "SupportButton", "|", "FindSystemEdit" }));
    auto* support = form.findChild<QToolButton*>(QStringLiteral("SupportButton"));
    QVERIFY(support);
    QCOMPARE(support->defaultAction(), form.acSupportUs);
    QVERIFY(support->autoRaise());
    // Buttons show the hint, or the caption where there is none.
    QCOMPARE(form.acDrawJumps->toolTip(), QStringLiteral("在星图上显示所有跳跃"));
    QCOMPARE(form.acSupportUs->toolTip(), QStringLiteral("支持我们！"));
}

void TestMainForm::toolBarImages()
{
    testsupport::TempHome home;
    TMainForm form(home.path());
    QCOMPARE(form.ToolBar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // The actions of the bar with their buttons, the support button's included.
    QList<std::pair<QAction*, QToolButton*>> buttons;
    for (QAction* a : form.ToolBar->actions()) {
        auto* button = qobject_cast<QToolButton*>(form.ToolBar->widgetForAction(a));
        if (button)
            buttons.append({ button->defaultAction(), button });
    }
    // Counting the tool buttons: 22 of the bar's tokens are plain actions, plus the support
    // button, gives 23; the security panel and the find field are not tool buttons.
    QCOMPARE(buttons.size(), 23);
    QCOMPARE(buttons.last().first, form.acSupportUs);
    QList<QImage> images;
    for (const auto& [action, button] : buttons) {
        const QByteArray name = action->objectName().toLatin1();
        QVERIFY2(!action->icon().isNull(), name.constData());
        QVERIFY2(action->icon().availableSizes().contains(QSize(32, 32)), name.constData());
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(button->iconSize(), QSize(16, 16));
        const QImage image = action->icon().pixmap(QSize(16, 16)).toImage();
        QCOMPARE(image.size(), QSize(16, 16));
        // Counts the pixels more than half opaque, out of 256; fewer than 20 would be a speck
        // rather than a picture.
        int inked = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                inked += qAlpha(image.pixel(x, y)) > 128;
        QVERIFY2(inked >= 20, name.constData()); // a picture, not a speck
        // QImage equality compares pixels, so two actions drawing the same icon fail here.
        QVERIFY2(!images.contains(image), name.constData()); // each action its own picture
        images << image;
    }

    // At 1024 pixels the whole bar fits in one row: nothing goes behind the overflow button.
    form.resize(1024, 700);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.width(), 1024);
    const QRect bar = form.ToolBar->rect();
    for (const auto& [action, button] : buttons) {
        QVERIFY2(button->isVisible(), qPrintable(action->objectName()));
        QVERIFY2(bar.contains(button->geometry()), qPrintable(action->objectName()));
        // Every button sits at the first button's height, so the bar has not wrapped.
        QCOMPARE(button->y(), buttons.first().second->y());
    }
    QWidget* legend = form.SecBox->parentWidget();
    QVERIFY(legend->isVisible());
    QVERIFY(bar.contains(legend->geometry()));
    for (QWidget* w : { form.SecBox, static_cast<QWidget*>(form.Label7), static_cast<QWidget*>(form.Label9),
             static_cast<QWidget*>(form.Label8) })
        QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
    form.close();
}

void TestMainForm::securityLegend()
{
    testsupport::TempHome home;
    TMainForm form(home.path());
    // The legend is a 96 by 7 strip: its leftmost pixel at mid-height must be nearly pure red and
    // its rightmost nearly pure green.
    QCOMPARE(form.SecBox->size(), QSize(96, 7));
    QCOMPARE(form.Label7->text(), QStringLiteral("0.0"));
    QCOMPARE(form.Label9->text(), QStringLiteral("0.5"));
    QCOMPARE(form.Label8->text(), QStringLiteral("1.0"));
    for (QLabel* label : { form.Label7, form.Label9, form.Label8 }) {
        QCOMPARE(label->parentWidget(), form.SecBox->parentWidget());
        // Each label sits above the strip, in the same container.
        QVERIFY(label->geometry().bottom() < form.SecBox->geometry().top());
    }
    QVERIFY(form.Label7->x() < form.Label9->x() && form.Label9->x() < form.Label8->x());
    const QImage image = form.SecBox->grab().toImage();
    const QColor left = image.pixelColor(0, 3);
    const QColor right = image.pixelColor(95, 3);
    QVERIFY2(left.red() > 240 && left.green() < 15, qPrintable(left.name()));
    QVERIFY2(right.green() > 230 && right.red() < 25, qPrintable(right.name()));
}

void TestMainForm::statusBarAndHints()
{
    testsupport::TempHome home;
    TMainForm form(home.path());
    QCOMPARE(form.StatusPanels[0]->width(), 100);
    QCOMPARE(form.StatusPanels[1]->width(), 250);
    QVERIFY(form.StatusPanels[2]->minimumWidth() >= 50);
    QCOMPARE(form.StatusPanels[0]->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    for (QLabel* panel : form.StatusPanels)
        QCOMPARE(panel->parentWidget(), form.statusBar());

    // The hint goes to the panel at index 2 rather than the status bar's message, which would hide
    // the panels.
    form.acDrawJumps->showStatusText(form.ToolBar);
    QCOMPARE(form.StatusText(2), QStringLiteral("在星图上显示所有跳跃"));
    QVERIFY(form.statusBar()->currentMessage().isEmpty()); // the panels stay in view
    QWidget other; // hints of any window reach the panel
    QStatusTipEvent tip(QStringLiteral("x"));
    QCoreApplication::sendEvent(&other, &tip);
    QCOMPARE(form.StatusText(2), QStringLiteral("x"));
    form.SetStatusText(0, QStringLiteral("Aldera"));
    QCOMPARE(form.StatusText(0), QStringLiteral("Aldera"));
}

void TestMainForm::loadAndClose()
{
    testsupport::TempHome home;
    const QString vudoza = home.file(QStringLiteral("vudoza.cfg"));
    const QString log = home.file(QStringLiteral("VUDoza.log"));
    TMainForm form(home.path());
    QVERIFY(!form.Failed());
    // Loading is set before the show and cleared by LoadSequence.
    form.Loading = true;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Recording starts after the window is exposed, so only paints during the load are counted.
    PaintRecorder panel1(form.StatusPanels[1]);
    QVERIFY(form.LoadSequence());
    QVERIFY(!form.Loading);
    QVERIFY(form.Galaxy());
    QVERIFY(form.Galaxy()->SystemCount > 0);
    // Each status text was painted as its step began, in the order of the steps.
    QCOMPARE(panel1.texts,
        QStringList({ "载入分组..", "载入势力..", "载入公司..", "载入部门..", "载入设施..", "载入服务..",
            "载入植入体..", "载入星域..", "载入星座..", "载入星系..", "工作中.." }));
    QCOMPARE(form.LayoutPath, home.file(QStringLiteral("layout.cfg")));
    QVERIFY(form.isMaximized()); // no layout.cfg yet
    QVERIFY(form.acWindowMDI->isChecked());
    QTRY_VERIFY(!QGuiApplication::overrideCursor()); // ended by the jump loader's completion
    QCOMPARE(form.LogLines().size(), ExpectedLoadLogPatterns().size());
    // Loading alone writes no settings; they are written at close.
    QVERIFY(!QFile::exists(vudoza));

    form.close();
    QVERIFY(form.Closing);
    QVERIFY(!form.Galaxy());
    // The expected file is whatever saving the defaults read from an empty ini produces, so the
    // test keeps up with the set of default keys without listing them.
    TIniFile expected;
    TSettings defaults;
    ::LoadSettings(TIniFile(), defaults);
    ::SaveSettings(expected, defaults);
    QCOMPARE(ReadAll(vudoza), expected.ToText());
    // The first bytes are pinned literally as well: CR LF line ends, a blank line between
    // sections, fileScan first.
    QVERIFY(ReadAll(vudoza).startsWith("[fileScan]\r\nlimitDays=30\r\n\r\n[buttons]\r\nDrawJumps=0\r\n"));
    VerifyLoadLog(ReadAll(log));
    // The style and the main window's place are kept for the next start.
    const TIniFile layout(home.file(QStringLiteral("layout.cfg")));
    QCOMPARE(layout.Value("application", "MDIstyle"), std::optional<QString>("1"));
    QCOMPARE(layout.Value("MainForm", "maximize"), std::optional<QString>("1"));
    QVERIFY(m_reported.isEmpty());
}

void TestMainForm::settingsDriveTheStart()
{
    testsupport::TempHome home;
    const QString vudoza = home.file(QStringLiteral("vudoza.cfg"));
    // Among these: limitDays given in hexadecimal, which must read as 10; an update check turned
    // off at start, so no update line may be logged; and online addresses that the session has to
    // adopt.
    QVERIFY(WriteAll(vudoza,
        "[debug]\r\ndebug=1\r\n"
        "[fileScan]\r\nlimitDays=0x0A\r\n"
        "[buttons]\r\nDrawJumps=1\r\nShowNames=1\r\nSmartNames=0\r\nSysClrRegion=0\r\nPreferEqual="
        "0\r\nPreferLow=1\r\n"
        "CursorPan=0\r\nRegionHotTrack=0\r\n"
        "[OpenGL]\r\nAntiAliasing=4x\r\n"
        "[application]\r\nCheckForUpdateStartup=0\r\n"
        "[online]\r\nVersionURL=http://127.0.0.1:9/v.php\r\nOperatorSite=https://op.example\r\n"));
    QVERIFY(WriteAll(home.file(QStringLiteral("layout.cfg")), "[application]\r\nMDIstyle=0\r\n"));
    TMainForm form(home.path());
    form.show();
    QVERIFY(form.LoadSequence());
    QCOMPARE(form.DayLimit, 10);
    QVERIFY(form.DebugMenu);
    QVERIFY(form.Debug1->menuAction()->isVisible());
    QVERIFY(!form.CheckUpdateAtStart);
    QVERIFY(!form.LogLines().join(QLatin1Char('\n')).contains(QLatin1String("update")));
    // The online settings come straight from the file's [online] section.
    QCOMPARE(form.Online->Settings.VersionURL, QStringLiteral("http://127.0.0.1:9/v.php"));
    QCOMPARE(form.Online->Settings.OperatorSite, QStringLiteral("https://op.example"));
    // Any window asks the session for a corporation's page; the main window opens it.
    QList<QUrl> opened;
    // The opener is replaced so no page is really opened; the session builds the address and the
    // main window passes it on.
    form.Online->Opener = [&opened](const QUrl& url) {
        opened << url;
        return true;
    };
    TCorporation corporation;
    corporation.ID = 1000035;
    form.Session->ShowCorporationPage(&corporation);
    // The address is OperatorSite followed by /corporations/c_, the corporation ID and .asp.
    QCOMPARE(opened, QList<QUrl> { QUrl("https://op.example/corporations/c_1000035.asp") });
    QCOMPARE(form.AntiAliasing, QStringLiteral("4x"));
    QVERIFY(form.acShowNames->isChecked() && !form.acSmartNames->isChecked());
    QVERIFY(form.acSysClrSec->isChecked() && !form.acSysClrRegion->isChecked());
    QVERIFY(form.acPreferLow->isChecked() && !form.acPreferEqual->isChecked());
    QVERIFY(!form.acCursorPan->isChecked());
    // MDIstyle=0 in layout.cfg selects the floating style.
    QVERIFY(!form.MDIStyle);
    QVERIFY(form.acWindowFloat->isChecked() && !form.acWindowMDI->isChecked());
    QVERIFY(!form.isMaximized()); // layout.cfg exists
    // In the floating style the main window's height is capped at the toolbar's height plus 65
    // pixels.
    QCOMPARE(form.maximumHeight(), form.ToolBar->height() + 65);
    const TGalaxy& g = *form.Galaxy();
    QVERIFY(g.Display.DrawJumps);
    QVERIFY(g.Display.AlwaysNames);
    // SysClrRegion=0 leaves the security colours, mode 2; PreferLow=1 gives preference 1;
    // CursorPan=0 turns on zoom-rectangle mode.
    QCOMPARE(int(g.Display.SystemColourMode), 2);
    QCOMPARE(int(g.SecurityPreference), 1);
    QVERIFY(g.ViewState.ZoomRectMode);
    QVERIFY(!g.Display.RegionHotTrack);

    form.close();
    const QByteArray written = ReadAll(vudoza);
    // Sections keep their order and limitDays is written back as 10, the value it was read as.
    QVERIFY(written.startsWith(
        "[debug]\r\ndebug=1\r\n[fileScan]\r\nlimitDays=10\r\n[buttons]\r\nDrawJumps=1\r\n"));
    // The debug key is written once, not added again beside the copy read from the file.
    QCOMPARE(written.count("debug="), 1);
    for (const char* line : { "\r\nShowNames=1\r\n", "\r\nSmartNames=0\r\n", "\r\nSysClrRegion=0\r\n",
             "\r\nPreferLow=1\r\n", "\r\nCursorPan=0\r\n", "\r\nAntiAliasing=4x\r\n",
             "\r\nCheckForUpdateStartup=0\r\n", "\r\nRegionHotTrack=0\r\n", "\r\nJmpClrType=1\r\n" })
        QVERIFY2(written.contains(line), line);
}

void TestMainForm::optionHandlers()
{
    testsupport::TempHome home;
    TMainForm form(home.path());
    form.show();
    QVERIFY(form.LoadSequence());
    TGalaxy& g = *form.Galaxy();
    // Each trigger changes the galaxy's display state at once, without a reload: security colours
    // set mode 2 for systems and for jumps alike.
    form.acSysClrSec->trigger();
    QCOMPARE(int(g.Display.SystemColourMode), 2);
    form.acJmpClrSec->trigger();
    QCOMPARE(int(g.Display.JumpColourMode), 2);
    form.acNoNames->trigger();
    QVERIFY(!g.Display.AlwaysNames && !g.Display.SmartNames);
    form.acShowNames->trigger();
    QVERIFY(g.Display.AlwaysNames);
    form.acPreferHigh->trigger();
    // The high-security preference is stored as 0, the low one as 1.
    QCOMPARE(int(g.SecurityPreference), 0);
    // The constructor checks acDrawJumps, but the default settings applied by the load turn it
    // off, so the trigger turns it on again.
    QVERIFY(!g.Display.DrawJumps);
    form.acDrawJumps->trigger();
    QVERIFY(g.Display.DrawJumps && form.acDrawJumps->isChecked());
    form.acCursorZoom->trigger();
    QVERIFY(g.ViewState.ZoomRectMode);
    form.acRouteZoom->trigger();
    // Route zoom starts on, so the trigger turns it off.
    QVERIFY(!g.Display.RouteZoom);
    form.close();
    const QByteArray written = ReadAll(home.file(QStringLiteral("vudoza.cfg")));
    // The close writes every changed option into vudoza.cfg.
    for (const char* line : { "\r\nDrawJumps=1\r\n", "\r\nSysClrRegion=0\r\n", "\r\nPreferHigh=1\r\n",
             "\r\nShowNames=1\r\n", "\r\nCursorPan=0\r\n", "\r\nRouteZoom=0\r\n", "\r\nJmpClrType=0\r\n" })
        QVERIFY2(written.contains(line), line);
}

void TestMainForm::openDatabases()
{
    // Here the home has map.db but no custom.db, as CustomCreated shows below.
    testsupport::TempHome home(true, false);
    {
        // The inner scope closes the databases before the second open.
        TStartupDatabases dbs = OpenDatabases(home.path());
        QVERIFY2(dbs.Fatal.isEmpty(), qPrintable(dbs.Detail));
        QVERIFY(dbs.Map && dbs.Custom);
        QVERIFY(dbs.CustomCreated);
    }
    TStartupDatabases again = OpenDatabases(home.path());
    QVERIFY(again.Fatal.isEmpty());
    // The second start finds the custom.db the first one made.
    QVERIFY(!again.CustomCreated);

    // A custom.db that cannot take the schema is removed again when this start made it.
    testsupport::TempHome readOnly(true, false);
    // The folder is made read and enter only; the probe shows whether the process ignores that, as
    // root does.
    QFile::setPermissions(readOnly.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString probe = readOnly.file(QStringLiteral("probe"));
    if (QFile(probe).open(QIODevice::WriteOnly)) {
        QFile::setPermissions(
            readOnly.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QSKIP("the folder stays writable (running as root)");
    }
    TStartupDatabases denied = OpenDatabases(readOnly.path());
    // Write permission is restored before any check, so the temporary folder can be removed even
    // when a check fails.
    QFile::setPermissions(
        readOnly.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(denied.Fatal, FatalCustomDatabase);
    QVERIFY(!denied.Map && !denied.Custom);
    // The custom.db this start made is removed again once the schema could not be applied.
    QVERIFY(!QFile::exists(readOnly.file(CustomDatabaseName)));
}

void TestMainForm::fatalInProcess_data()
{
    QTest::addColumn<bool>("withMap");
    QTest::addColumn<QByteArray>("mapBytes");
    QTest::addColumn<QByteArray>("customBytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing map") << false << QByteArray() << QByteArray() << FatalMapDatabase;
    QTest::newRow("map not SQLite") << true << QByteArray("plain text, not a database\n") << QByteArray()
                                    << FatalMapDatabase;
    // A page of filler bytes with no database header where custom.db should be.
    QTest::newRow("custom not a database")
        << true << QByteArray() << QByteArray(4096, '\x5a') << FatalCustomDatabase;
}

void TestMainForm::fatalInProcess()
{
    QFETCH(bool, withMap);
    QFETCH(QByteArray, mapBytes);
    QFETCH(QByteArray, customBytes);
    testsupport::TempHome home(withMap, true);
    if (!mapBytes.isEmpty())
        QVERIFY(WriteAll(home.file(MapDatabaseName), mapBytes));
    if (!customBytes.isEmpty())
        QVERIFY(WriteAll(home.file(CustomDatabaseName), customBytes));
    // A failed start must leave every file of the home as it was.
    const auto before = Snapshot(home.path());
    {
        TMainForm form(home.path());
        QVERIFY(form.Failed());
        QFETCH(QString, message);
        QCOMPARE(form.FatalMessage(), message);
        // The dialog names the file under the message, and without a universe how to make one.
        const QString file = message == FatalMapDatabase ? MapDatabaseName : CustomDatabaseName;
        const QString help = NoUniverseHelp(home.path(), QCoreApplication::applicationDirPath());
        QCOMPARE(help.isEmpty(), withMap);
        QCOMPARE(form.FatalText(),
            form.FatalMessage() + '\n' + QDir::toNativeSeparators(home.file(file)) + (withMap ? "" : '\n' + help));
        QVERIFY(!form.map && !form.custom);
        // A failed form never loads.
        QVERIFY(!form.LoadSequence());
        form.close();
        // Closing a failed form does not count as a closing of the loaded application.
        QVERIFY(!form.Closing);
    }
    QCOMPARE(Snapshot(home.path()), before);
}

void TestMainForm::fatalRuns_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing map.db") << "missing map" << FatalMapDatabase;
    QTest::newRow("map.db not SQLite") << "text map" << FatalMapDatabase;
    QTest::newRow("map.db unreadable") << "unreadable map"
                                       << "map.db: permission denied";
    QTest::newRow("map.db a folder") << "folder map" << FatalMapDatabase;
    QTest::newRow("custom.db not a database") << "text custom" << FatalCustomDatabase;
    QTest::newRow("map.db lacks a column") << "drop column"
                                           << "map database: missing solarSystems.luminosity";
    QTest::newRow("map.db lacks a table") << "drop table"
                                          << "map database: missing factions";
    QTest::newRow("system in a missing region") << "orphan region"
                                                << "refers to region 10999999";
    QTest::newRow("system in a missing constellation") << "orphan constellation"
                                                       << "refers to constellation 20999999";
}

void TestMainForm::fatalRuns()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // Every row except the missing map starts from a home with both databases.
    testsupport::TempHome home(kind != "missing map", true);
    const QString mapPath = home.file(MapDatabaseName);
    // A subquery naming the first system, used by the orphan rows.
    const QString firstSystem = QStringLiteral("(select min(solarSystemID) from solarSystems)");
    if (kind == "text map") {
        QVERIFY(WriteAll(mapPath, "not a database"));
    } else if (kind == "unreadable map") {
        // The run is unprivileged: it may enter the folder but not read map.db.
        QFile::setPermissions(
            home.path(), QFile::permissions(home.path()) | QFileDevice::ReadOther | QFileDevice::ExeOther);
        QFile::setPermissions(mapPath, QFileDevice::Permissions());
    } else if (kind == "folder map") {
        QVERIFY(QFile::remove(mapPath));
        QVERIFY(QDir(home.path()).mkdir(MapDatabaseName));
    } else if (kind == "text custom") {
        // The embedded NUL needs the explicit length: 15 bytes of header text, the NUL and 7 more
        // make 23.
        QVERIFY(WriteAll(home.file(CustomDatabaseName), QByteArray("SQLite format 2\0garbage", 23)));
    } else if (kind == "drop column") {
        QVERIFY(ExecSql(mapPath, { "alter table solarSystems drop column luminosity" }));
    } else if (kind == "drop table") {
        QVERIFY(ExecSql(mapPath, { "drop table factions" }));
    } else if (kind == "orphan region") {
        QVERIFY(ExecSql(
            mapPath, { "update solarSystems set regionID = 10999999 where solarSystemID = " + firstSystem }));
    } else if (kind == "orphan constellation") {
        QVERIFY(ExecSql(mapPath,
            { "update solarSystems set constellationID = 20999999 where solarSystemID = " + firstSystem }));
    }
    const auto before = Snapshot(home.path());

    const RunResult r = RunApp({ QStringLiteral("--home"), home.path(), QStringLiteral("--quit-after-load") },
        "offscreen", kind == "unreadable map");
    // Owner rights on map.db are restored so the folder can be cleaned up.
    QFile::setPermissions(mapPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(r.finished);
    QVERIFY2(r.exitCode > 0, qPrintable(r.err));
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // Only a missing universe brings the commands that make one.
    QCOMPARE(r.err.contains(QStringLiteral("--out %1").arg(home.path())), kind == "missing map");
    // No failed start may write into the home.
    QCOMPARE(Snapshot(home.path()), before);
}

void TestMainForm::firstStartHelp()
{
    // The programs are named by their path where the application finds them, the home folder
    // as a shell reads it.
    QTemporaryDir root;
    // Stub programs, made executable, where the help looks for them.
    QVERIFY(QDir(root.path()).mkpath("bin") && QDir(root.path()).mkpath("tools"));
    for (const char* program : { "bin/qormap-cli", "tools/qormap-genuniverse" }) {
        QVERIFY(WriteAll(root.filePath(program), "#!/bin/sh\n"));
        QVERIFY(QFile::setPermissions(root.filePath(program), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const QString home = root.filePath("Mia's universe");
    QVERIFY(QDir().mkpath(home));
    // The folder name holds an apostrophe, which shell quoting closes, escapes and reopens: it
    // becomes '\''.
    const QString quoted = "'" + root.filePath("Mia'\\''s universe") + "'";
    QCOMPARE(NoUniverseHelp(home, root.filePath("bin")),
        "还没有宇宙数据。用下面任一命令创建 map.db，然后重新启动：\n"
        "  生成演示宇宙：" + root.filePath("tools/qormap-genuniverse") + " --out " + quoted + "\n"
        "  导入 CSV 文件：" + root.filePath("bin/qormap-cli") + " import --from 文件夹 --home " + quoted);
    // Programs not found are named bare, for the search path.
    QVERIFY(NoUniverseHelp(home, root.filePath("elsewhere")).contains("：qormap-cli import"));
    // Once any map.db is present there is nothing to explain and the help is empty.
    QVERIFY(WriteAll(QDir(home).filePath(MapDatabaseName), "x"));
    QCOMPARE(NoUniverseHelp(home, root.filePath("bin")), QString());
}

void TestMainForm::runCreatesMissingCustomDatabase()
{
    testsupport::TempHome home(true, false);
    const RunResult r
        = RunApp({ QStringLiteral("--home"), home.path(), QStringLiteral("--quit-after-load") });
    QVERIFY(r.finished);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const auto tables = TablesOf(home.file(CustomDatabaseName));
    // Every schema table and column must exist; names are compared lower case because TablesOf
    // lowers them.
    for (const schema::TableSpec& table : schema::customTables()) {
        QVERIFY2(tables.contains(table.name.toLower()), qPrintable(table.name));
        for (const QString& column : table.columns)
            QVERIFY2(tables.value(table.name.toLower()).contains(column.toLower()),
                qPrintable(table.name + "." + column));
    }
    QVERIFY(QFile::exists(home.file(QStringLiteral("vudoza.cfg"))));
    QVERIFY(QFile::exists(home.file(QStringLiteral("VUDoza.log"))));
}

void TestMainForm::runAddsMissingCustomTables()
{
    testsupport::TempHome home(true, false);
    const QString customPath = home.file(CustomDatabaseName);
    const schema::TableSpec& first = schema::customTables().front();
    // custom.db starts with a table outside the schema holding one row, plus only the first schema
    // table.
    QVERIFY(ExecSql(customPath,
        { "create table keepme (a text)", "insert into keepme values ('still here')",
            schema::customCreateStatements().front() }));
    const RunResult r
        = RunApp({ QStringLiteral("--home"), home.path(), QStringLiteral("--quit-after-load") });
    QVERIFY(r.finished);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const auto tables = TablesOf(customPath);
    // The run adds the missing schema tables and keeps the extra one: schema tables plus one.
    QCOMPARE(tables.size(), schema::customTables().size() + 1);
    QVERIFY(tables.contains(first.name.toLower()));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("keep"));
    db.setDatabaseName(customPath);
    QVERIFY(db.open());
    {
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("select a from keepme")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("still here"));
    }
    db.close();
    // The handle is released before removeDatabase so the connection is not still in use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("keep"));
}

void TestMainForm::runEndToEnd()
{
    testsupport::TempHome home;
    const RunResult r
        = RunApp({ QStringLiteral("--home"), home.path(), QStringLiteral("--quit-after-load") });
    QVERIFY(r.finished);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(ReadAll(home.file(QStringLiteral("vudoza.cfg"))).startsWith("[fileScan]\r\nlimitDays=30\r\n"));
    // The application's first line names the home and why; it is escaped because the path may hold
    // regular-expression characters.
    VerifyLoadLog(ReadAll(home.file(QStringLiteral("VUDoza.log"))),
        { QRegularExpression::escape(QStringLiteral("home folder %1: given by --home").arg(home.path())) });
}

// Every custom table of an older file lacking its last column gets it back at start, with the
// rows it had; saves that write the column then work.
void TestMainForm::olderCustomDatabaseGainsColumns()
{
    testsupport::TempHome home;
    const QString customPath = home.file(CustomDatabaseName);
    // The row is inserted before any column is dropped, while systemBlocks still has all three
    // columns.
    QStringList statements { "insert into systemBlocks values (30000001, 10, 'kept')" };
    for (const schema::TableSpec& table : schema::customTables())
        statements
            << QStringLiteral("alter table \"%1\" drop column %2").arg(table.name, table.columns.last());
    QVERIFY(ExecSql(customPath, statements));
    QVERIFY(!TablesOf(customPath).value("systemblocks").contains("description"));
    {
        const TStartupDatabases dbs = OpenDatabases(home.path());
        QVERIFY2(dbs.Fatal.isEmpty(), qPrintable(dbs.Detail));
        RunQuery(dbs.Custom->Db(),
            "insert into systemBlocks (systemID, tresHold, description) values (?, ?, ?)",
            { 30000002, 10, "new" });
        // The kept row plus the new one make 2.
        QCOMPARE(
            QueryScalar(dbs.Custom->Db(), "select count(1) from systemBlocks where tresHold = 10").toInt(),
            2);
    }
    const auto tables = TablesOf(customPath);
    for (const schema::TableSpec& table : schema::customTables())
        for (const QString& column : table.columns)
            QVERIFY2(tables.value(table.name.toLower()).contains(column.toLower()),
                qPrintable(table.name + "." + column));
}

// A day limit out of range starts as the default and is written back at once; the settings file's
// other lines keep their bytes.
void TestMainForm::settingsCorrectedAtStart()
{
    testsupport::TempHome home;
    const QString vudoza = home.file(QStringLiteral("vudoza.cfg"));
    // A prefix the application does not write itself: bytes that are not UTF-8, LF line ends and
    // an unknown section; it must survive byte for byte.
    const QByteArray foreign = "; \xC9\xE8\xD6\xC3\n[plugins]\n path = x \n";
    QVERIFY(WriteAll(vudoza, foreign + "[fileScan]\r\nlimitDays=-3\r\n"));
    TMainForm form(home.path());
    form.show();
    QVERIFY(form.LoadSequence());
    QCOMPARE(form.DayLimit, 30);
    // The corrected value is written during the load, before any close.
    QVERIFY(ReadAll(vudoza).startsWith(foreign + "[fileScan]\r\nlimitDays=30\r\n"));
    QVERIFY(ReadAll(home.file(QStringLiteral("VUDoza.log"))).contains("vudoza.cfg: limitDays out of range"));
    form.close();
    QVERIFY(ReadAll(vudoza).startsWith(foreign + "[fileScan]\r\nlimitDays=30\r\n"));
}

// The disk fills up before the close: the settings, lists and layout stay as they were, and one
// message says so.
void TestMainForm::fullDiskAtCloseSaidOnce()
{
    testsupport::TempHome home;
    const QString vudoza = home.file(QStringLiteral("vudoza.cfg"));
    const QString clients = home.file(QStringLiteral("qorclient.cfg"));
    const QByteArray settings = "[online]\r\nVersionURL=http://127.0.0.1:1/v\r\n";
    QVERIFY(WriteAll(vudoza, settings));
    // The client list holds one client path, which must also stay unchanged.
    QVERIFY(WriteAll(clients, home.path().toUtf8() + "/client\r\n"));
    TMainForm form(home.path());
    QStringList shown;
    form.ShowStartupMessage = [&shown](const QString& text) { shown << text; };
    form.show();
    QVERIFY(form.LoadSequence());
    {
        // The close happens inside the scope of full, so every save of the close meets a full
        // disk; the checks run after the scope ends.
        testsupport::TFullDisk full(0);
        QVERIFY(full.IsActive());
        form.close();
    }
    // A single message for all files, not one for each failed save.
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains("the file was left as it was"), qPrintable(shown[0]));
    QCOMPARE(ReadAll(vudoza), settings);
    QCOMPARE(ReadAll(clients), home.path().toUtf8() + "/client\r\n");
    QVERIFY(!QFile::exists(home.file(QStringLiteral("layout.cfg"))));
}

// A pipe for the settings and a device for the layout: the start neither hangs nor runs on, says
// which files it left aside, and the close writes over neither.
void TestMainForm::specialSettingsFilesIgnored()
{
    testsupport::TempHome home;
    const QString vudoza = home.file(QStringLiteral("vudoza.cfg"));
    const QString layout = home.file(QStringLiteral("layout.cfg"));
    // Opening a FIFO for reading waits for a writer, so a start that read it like a file would
    // hang.
    QCOMPARE(::mkfifo(QFile::encodeName(vudoza).constData(), 0600), 0);
    // layout.cfg links to /dev/zero, which never reaches an end of file.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), layout));
    TMainForm form(home.path());
    form.ShowStartupMessage = [](const QString&) {};
    form.show();
    QVERIFY(form.LoadSequence());
    QCOMPARE(form.DayLimit, 30);
    const QByteArray log = ReadAll(home.file(QStringLiteral("VUDoza.log")));
    QVERIFY2(log.contains("vudoza.cfg ignored: not a regular file"), log.constData());
    QVERIFY(log.contains("layout.cfg ignored: not a regular file"));
    form.close();
    // The FIFO is still there and was not replaced by a regular file.
    QVERIFY(QFileInfo(vudoza).isFile() == false && QFileInfo(vudoza).exists());
    QCOMPARE(QFileInfo(layout).symLinkTarget(), QStringLiteral("/dev/zero"));
}

// A home (or only custom.db) the user cannot write: the start says so once and the run goes on;
// nothing in the home changes.
void TestMainForm::unwritableHomeSaidOnce_data()
{
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<QString>("message");
    QTest::newRow("home folder") << false << "settings, layout and notes will not be saved";
    QTest::newRow("custom.db") << true << "notes, groups, exclusions and routes will not be saved";
}

void TestMainForm::unwritableHomeSaidOnce()
{
    QFETCH(bool, folderWritable);
    QFETCH(QString, message);
    testsupport::TempHome home;
    // A first run leaves every file a run writes, so that only the saves are at stake.
    QCOMPARE(
        RunApp({ QStringLiteral("--home"), home.path(), QStringLiteral("--quit-after-load") }).exitCode, 0);
    // The run is as nobody when the test is root, else as the owner: that user's write bit decides.
    const QFileDevice::Permissions write
        = ::geteuid() == 0 ? QFileDevice::WriteOther : QFileDevice::WriteOwner;
    const QFileDevice::Permissions read
        = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QFileDevice::Permissions enter
        = read | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // In the custom.db row every file but custom.db keeps its write bit; in the home folder row
    // every file and the folder are read only.
    for (const QFileInfo& info : QDir(home.path()).entryInfoList(QDir::Files))
        QVERIFY(QFile::setPermissions(
            info.filePath(), folderWritable && info.fileName() != CustomDatabaseName ? read | write : read));
    QVERIFY(QFile::setPermissions(home.path(), folderWritable ? enter | write : enter));
    const auto before = Snapshot(home.path());

    const RunResult r = RunApp(
        { QStringLiteral("--home"), home.path(), QStringLiteral("--quit-after-load") }, "offscreen", true);
    // Owner write on the folder is restored so the folder can be cleaned up.
    QFile::setPermissions(home.path(), enter | QFileDevice::WriteOwner);
    QVERIFY(r.finished);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // Exactly one occurrence: the message is said once, not for each failed save.
    QCOMPARE(r.err.count(message), 1);
    // With an unwritable folder nothing may change; otherwise only custom.db is checked, since the
    // other files may be saved.
    if (!folderWritable)
        QCOMPARE(Snapshot(home.path()), before);
    else
        QCOMPARE(ReadAll(home.file(CustomDatabaseName)), before.value(CustomDatabaseName));
}

// The jumps cannot be read (a read of the table fails at its first row): a scripted run ends
// with the loader's message and a failure status instead of waiting.
void TestMainForm::scriptEndsWhenALoaderFails()
{
    testsupport::TempHome home;
    // The jumps table is renamed and replaced by a view whose condition takes the absolute value
    // of the smallest 64-bit integer, which SQLite rejects with an integer overflow when the first
    // row is read.
    QVERIFY(ExecSql(home.file(MapDatabaseName),
        { "alter table jumps rename to gates",
            "create view jumps as select fromSolarSystemID, toSolarSystemID from gates "
            "where abs(-9223372036854775807 - 1) > 0" }));
    // The first and last system names by sort order give a route that exists in any fixture.
    const QString first
        = QueryScalarOn(home.file(MapDatabaseName), "select min(solarSystemName) from solarSystems");
    const QString last
        = QueryScalarOn(home.file(MapDatabaseName), "select max(solarSystemName) from solarSystems");
    // Both a scripted route and a screenshot run must end with a failure instead of waiting for
    // the jumps.
    for (const QStringList& script : { QStringList { "--route-from", first, "--route-to", last },
             QStringList { "--screenshot", home.file("shot.png") } }) {
        const RunResult r = RunApp(QStringList { QStringLiteral("--home"), home.path() } + script);
        QVERIFY(r.finished);
        QVERIFY(r.exitCode != 0);
        QVERIFY2(r.err.contains("the universe did not finish loading: "), qPrintable(r.err));
        QVERIFY2(r.err.contains("integer overflow"), qPrintable(r.err));
    }
    // The failed screenshot run writes no image.
    QVERIFY(!QFileInfo::exists(home.file("shot.png")));
}

void TestMainForm::homeOptionErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // Each row is an option error; the program must exit with status 2.
    QTest::newRow("empty") << QStringList { "--home", "" } << "--home needs a folder";
    QTest::newRow("empty after =") << QStringList { "--home=" } << "--home needs a folder";
    QTest::newRow("a file") << QStringList { "--home", QStringLiteral(QORMAP_APP) }
                            << "is a file, not a folder";
    QTest::newRow("zoom without a route") << QStringList { "--zoom", "1000" } << "--zoom takes a percentage";
    QTest::newRow("unknown language") << QStringList { "--lang", "fr" } << "--lang takes zh or en";
    QTest::newRow("zoom of nothing") << QStringList { "--route-from", "A", "--route-to", "B", "--zoom", "0" }
                                     << "--zoom takes a percentage";
}

// --home says what is wrong with it before anything is opened, and writes nothing.
void TestMainForm::homeOptionErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // No home is chosen here, so the working folder is the one checked for writes.
    const auto before = Snapshot(QDir::currentPath());
    const RunResult r = RunApp(args + QStringList { QStringLiteral("--quit-after-load") });
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(Snapshot(QDir::currentPath()), before);
}

void TestMainForm::helpAndVersion()
{
    const RunResult version = RunApp({ QStringLiteral("--version") });
    QVERIFY(version.finished);
    QCOMPARE(version.exitCode, 0);
    QVERIFY2(version.out.contains(QStringLiteral(QORMAP_VERSION)), qPrintable(version.out));
    const RunResult help = RunApp({ QStringLiteral("--help") });
    QCOMPARE(help.exitCode, 0);
    for (const char* option : { "--home", "--quit-after-load", "--version" })
        QVERIFY2(help.out.contains(QLatin1String(option)), qPrintable(help.out));
    const RunResult wrong = RunApp({ QStringLiteral("--no-such-option") });
    QVERIFY(wrong.exitCode > 0);
    // Both answer where no window system can start.
    for (const char* option : { "--version", "--help", "-h" }) {
        // An empty platform removes every display variable.
        const RunResult headless = RunApp({ QString::fromLatin1(option) }, QString());
        QVERIFY2(headless.finished && headless.exitCode == 0, qPrintable(headless.err));
        QVERIFY(headless.out.contains(QStringLiteral("qormap")));
    }
}

// The settings menu keeps the choice in vudoza.cfg at once and says it applies at the next start;
// the entry of the language kept is checked at start.
void TestMainForm::languageMenu()
{
    testsupport::TempHome home;
    const QString vudoza = home.file(QStringLiteral("vudoza.cfg"));
    QStringList messages;
    {
        TMainForm form(home.path());
        form.show();
        QVERIFY(form.LoadSequence());
        QVERIFY(form.acLanguageChinese->isChecked());
        // The second English entry repeats the choice in force and brings no message, so four
        // triggers give three.
        for (QAction* entry :
            { form.acLanguageEnglish, form.acLanguageEnglish, form.acLanguageChinese, form.acLanguageEnglish }) {
            // A message box is answered as it shows.
            QTimer::singleShot(0, [&messages] {
                if (QWidget* w = QApplication::activeModalWidget()) {
                    for (const QLabel* label : w->findChildren<QLabel*>())
                        messages << label->text();
                    w->close();
                }
            });
            entry->trigger();
            // The choice is in vudoza.cfg as soon as the entry is chosen, before any close.
            QCOMPARE(TIniFile(vudoza).Value("application", "Language"),
                std::optional<QString>(entry == form.acLanguageEnglish ? "en" : "zh"));
        }
        QCOMPARE(messages.filter(QStringLiteral("重新启动")).size(), 3); // none for the unchanged choice
        form.close();
    }
    // Closing keeps the choice, and the next start checks it.
    QCOMPARE(TIniFile(vudoza).Value("application", "Language"), std::optional<QString>("en"));
    TMainForm again(home.path());
    again.show();
    QVERIFY(again.LoadSequence());
    QVERIFY(again.acLanguageEnglish->isChecked());
    again.close();
}

void TestMainForm::findSystemField()
{
    testsupport::TempHome home;
    TMainForm form(home.path());
    form.show();
    QVERIFY(form.LoadSequence());
    QList<TSystem*> selected;
    connect(form.Session, &TSession::SystemSelected, this, [&selected](TSystem* s) { selected << s; });
    QSignalSpy views(form.Session, &TSession::ViewChanged);
    QLineEdit* edit = form.FindSystemEdit;
    QVERIFY(edit);
    QCompleter* completer = edit->completer();
    QVERIFY(completer);
    QCOMPARE(completer->caseSensitivity(), Qt::CaseInsensitive);
    QCOMPARE(completer->filterMode(), Qt::MatchContains);
    // The completer's model holds one row for each system of the galaxy.
    QCOMPARE(completer->model()->rowCount(), form.Galaxy()->Systems.Count());

    // Completion while typing: every name containing the text, in any case.
    completer->setCompletionPrefix(QStringLiteral("ARB"));
    // "ARB" matches only Old Harbor in the fixture, case-insensitively and anywhere in the name.
    QCOMPARE(completer->completionCount(), 1);
    QCOMPARE(completer->currentCompletion(), QStringLiteral("Old Harbor"));

    edit->setText(QStringLiteral("brisk"));
    // Return looks the name up case-insensitively, selects the system, centres the map once and
    // puts the stored spelling in the field.
    QTest::keyClick(edit, Qt::Key_Return);
    TSystem* brisk = form.Galaxy()->SystemByName(QStringLiteral("Brisk"));
    QCOMPARE(selected, QList<TSystem*>({ brisk }));
    QCOMPARE(form.Galaxy()->SelectedSystem, brisk);
    QCOMPARE(views.size(), 1); // the map is centred on it
    QCOMPARE(edit->text(), QStringLiteral("Brisk"));

    edit->setText(QStringLiteral("Brizk"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(selected.size(), 1);
    // An unknown name selects nothing; panel 1 names the closest system instead.
    QVERIFY2(form.StatusText(1).startsWith(QStringLiteral("no system \"Brizk\"; closest: Brisk")),
        qPrintable(form.StatusText(1)));

    // Ctrl+F reaches the field from anywhere.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Focus is moved to the MDI area first, so the field's gaining focus is down to the action,
    // which also selects the text left from before.
    form.MdiArea->setFocus();
    form.acFindSystem->trigger();
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(edit->selectedText(), QStringLiteral("Brizk"));
    QCOMPARE(form.acFindSystem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
}

// The load reads data/regionCentral.xml into the systems; without it the start goes on after the
// message, and a broken file keeps what could be read and logs the rest.
void TestMainForm::regionCentralAtStart_data()
{
    // Apart from "missing", "generated" keeps the file the home provides, and any other value is
    // written as the file's content.
    QTest::addColumn<QByteArray>("file"); // "missing": no file
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("tables");
    QTest::newRow("generated") << QByteArray("generated") << QString() << true;
    QTest::newRow("missing") << QByteArray("missing") << QString("error: regionCentral data not found")
                             << false;
    // The XML breaks off inside the first region, so the file cannot be parsed to its end.
    QTest::newRow("truncated") << QByteArray("<regionCentral><region><regionID>1") << QString() << false;
}

void TestMainForm::regionCentralAtStart()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QFETCH(bool, tables);
    testsupport::TempHome home;
    // The home already holds a data file; each row keeps, removes or overwrites it.
    const QString data = RegionCentralDataPath(home.path());
    QVERIFY(QFile::exists(data));
    if (file == "missing")
        QVERIFY(QFile::remove(data));
    else if (file != "generated")
        testsupport::writeFile(data, file);
    TMainForm form(home.path());
    QStringList shown;
    form.ShowStartupMessage = [&shown](const QString& text) { shown << text; };
    form.Loading = true;
    form.show();
    QVERIFY(form.LoadSequence());
    QCOMPARE(shown, message.isEmpty() ? QStringList() : QStringList { message });
    // Loaded is true whenever a file was found, even a broken one.
    QCOMPARE(form.RegionCentral->Loaded, file != "missing");
    int withTables = 0;
    for (const auto& e : form.Galaxy()->Systems)
        withTables += e.Object->Jumps1.empty() ? 0 : 1;
    QCOMPARE(withTables, tables ? form.Galaxy()->Systems.Count() : 0);
    const QString log = QString::fromUtf8(testsupport::readFile(home.file("VUDoza.log")));
    QCOMPARE(log.contains("error: regionCentral data not found"), file == "missing");
    // An XML error is logged only when a file exists but is not the generated one.
    QCOMPARE(log.contains("XML error"), file != "missing" && file != "generated");
    form.close();
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"

namespace {

// A main window with a planner on the tiny universe, loaded, with a plan of five systems whose
// waypoints the optimiser can reorder.
struct OptimiserRun {
    // Members are initialised in declaration order, so home exists before form is built from its
    // path.
    testsupport::TempHome home;
    TMainForm form { home.path() };
    TRouteForm* planner = nullptr;
    QStringList messages;

    bool start()
    {
        // The planner's messages are collected here, so a run that opens a message box shows up in
        // messages.
        planner = new TRouteForm(*form.Session);
        planner->ShowMessage = [this](const QString& text) { messages << text; };
        form.AddToolWindow({ planner, QStringLiteral("RouteForm"), TagStoreAll, form.acWindowRoute,
            TLayoutPlace::Route, true });
        form.Loading = true;
        form.show();
        if (!form.LoadSequence())
            return false;
        // Routing opens once both loaders are done, whichever ends last.
        if (!QTest::qWaitFor([this] { return form.Session->LoadFinished(); }, 60000))
            return false;
        TGalaxy& g = *form.Galaxy();
        planner->SetStart(g.SystemByName(QStringLiteral("Aldera")));
        for (const char* name : { "Mirth", "Galloway", "Hestra" })
            planner->AddWaypoint(g.SystemByName(QString::fromLatin1(name)));
        planner->SetEnd(g.SystemByName(QStringLiteral("Tarn")));
        // Start, three waypoints and end make five systems.
        return planner->Plan().Count() == 5;
    }
    std::vector<TSystem*> plan() const { return planner->Plan().Systems(); }
    QStringList planNames() const
    {
        QStringList names;
        for (const TSystem* system : plan())
            names << system->Name;
        return names;
    }
    // Runs action once, at the optimiser's first progress report.
    void atFirstProgress(std::function<void()> action)
    {
        TGalaxy& g = *form.Galaxy();
        const auto progress = g.OnOptimiseProgress;
        auto done = std::make_shared<bool>(false);
        g.OnOptimiseProgress = [progress, action, done](int jumps) {
            progress(jumps);
            if (!*done) {
                *done = true;
                action();
            }
        };
    }
};

} // namespace

void TestMainForm::closeStopsTheOptimiser()
{
    OptimiserRun run;
    QVERIFY(run.start());
    const std::vector<TSystem*> before = run.plan();
    // A close arriving while the optimiser lets events run must not free the galaxy under it: it
    // stops the run, which keeps the plan as it was and does not report itself finished.
    bool galaxyAliveAfterClose = false;
    run.atFirstProgress([&] {
        run.form.close();
        galaxyAliveAfterClose = run.form.Galaxy() != nullptr;
    });
    // The click runs the optimiser to its end before returning; the close asked for during the
    // first progress report is held until then.
    run.planner->SpeedButton7Click();
    QVERIFY2(run.messages.isEmpty(), qPrintable(run.messages.join('\n')));
    QVERIFY(galaxyAliveAfterClose);
    QVERIFY(!run.planner->Optimising());
    QCOMPARE(run.plan(), before);
    // A stopped run reports itself as stopped rather than with its time.
    QCOMPARE(run.form.StatusText(1), QStringLiteral("optimisation stopped"));
    QTRY_VERIFY(run.form.Closing); // the close goes through once the optimiser has returned
    QVERIFY(!run.form.Galaxy());
    // The deferred close still saves the settings.
    QVERIFY(QFile::exists(run.home.file(QStringLiteral("vudoza.cfg"))));
}

void TestMainForm::preferenceWaitsForTheOptimiser()
{
    // The order an undisturbed run finds under the shortest preference.
    OptimiserRun quiet;
    QVERIFY(quiet.start());
    // The shortest preference is chosen explicitly so both runs start from the same one.
    quiet.form.acPreferEqual->trigger();
    quiet.planner->SpeedButton7Click();
    const QStringList expected = quiet.planNames();
    quiet.form.close();

    // Choosing another preference meanwhile neither ends the run early nor changes what it
    // measures: the run finishes as the quiet one did, then the preference applies.
    OptimiserRun run;
    QVERIFY(run.start());
    run.form.acPreferEqual->trigger();
    // The high-security preference is chosen while the optimiser is running.
    run.atFirstProgress([&] { run.form.acPreferHigh->trigger(); });
    run.planner->SpeedButton7Click();
    QCOMPARE(run.planNames(), expected);
    QVERIFY(run.form.StatusText(1).startsWith(QStringLiteral("优化航线使用了")));
    // After the run the new preference applies: high security is stored as 0.
    QCOMPARE(run.form.Galaxy()->SecurityPreference, quint8(0));
    run.form.close();
}

void TestMainForm::exactOptionProvesTheOrder()
{
    OptimiserRun run;
    QVERIFY(run.start());
    // Off by default: the optimiser says nothing of how good its order is.
    QVERIFY(!run.form.acExactOptimise->isChecked());
    run.planner->SpeedButton7Click();
    QVERIFY(!run.form.StatusText(1).contains(QStringLiteral("最优")));
    // The last entry of the Route menu is acExactOptimise, as mainMenu lists it.
    run.form.Route1->actions().last()->trigger();
    QVERIFY(run.form.acExactOptimise->isChecked());
    QVERIFY(run.form.Session->ExactOptimise());
    run.planner->SpeedButton7Click();
    QVERIFY(run.form.StatusText(1).startsWith(QStringLiteral("优化航线使用了")));
    // With the option on, the status text ends with two spaces and the word saying the order was
    // proved optimal.
    QVERIFY2(run.form.StatusText(1).endsWith(QStringLiteral("  最优")), qPrintable(run.form.StatusText(1)));
    run.form.close();
    // The option is kept in vudoza.cfg at close.
    QVERIFY(ReadAll(run.home.file(QStringLiteral("vudoza.cfg"))).contains("\r\nExactOptimise=1\r\n"));
}

// Closing the planner or the map hides them: the Window menu (and F10) bring them back with
// their check marks, the layout remembers a closed window for the next start, and switching the
// style there and back leaves the map inside the main window.
void TestMainForm::closedWindowsComeBack()
{
    testsupport::TempHome home;
    TMapForm* map = nullptr;
    TRouteForm* planner = nullptr;
    // Builds a map and a planner into the given form, shows it and loads; map and planner are
    // reassigned for each form.
    const auto open = [&](TMainForm& form) {
        map = new TMapForm(*form.Session);
        form.AddToolWindow(
            { map, QStringLiteral("MapForm"), TagStoreAll, form.acWindowMap2D, TLayoutPlace::Map, true });
        planner = new TRouteForm(*form.Session);
        form.AddToolWindow({ planner, QStringLiteral("RouteForm"), TagStoreAll, form.acWindowRoute,
            TLayoutPlace::Route, true });
        form.show();
        return form.LoadSequence();
    };
    {
        TMainForm form(home.path());
        QVERIFY(open(form));
        QVERIFY(form.acWindowRoute->isChecked());
        QVERIFY(form.acWindowMap2D->isChecked());
        // The planner's button hints reach the status bar, and go again with the mouse.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(planner->SpeedButton1, &enter);
        QCOMPARE(form.StatusText(2), QStringLiteral("删除所有航标"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(planner->SpeedButton1, &leave);
        QCOMPARE(form.StatusText(2), QString());
        // MDI frames carry the application's icon.
        QCOMPARE(TWindowList::Frame(planner)->windowIcon().cacheKey(), form.windowIcon().cacheKey());
        TWindowList::Frame(planner)->close();
        QVERIFY(!planner->isVisible());
        QVERIFY(!form.acWindowRoute->isChecked());
        form.acWindowRoute->trigger();
        QVERIFY(planner->isVisible());
        QVERIFY(form.acWindowRoute->isChecked());

        // F10 is the map's item.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        TWindowList::Frame(map)->close();
        QVERIFY(!form.acWindowMap2D->isChecked());
        QTest::keyClick(&form, Qt::Key_F10);
        QVERIFY(map->isVisible());
        QVERIFY(form.acWindowMap2D->isChecked());

        form.acWindowFloat->trigger();
        // In the floating style the map becomes a top-level window outside any MDI frame.
        QVERIFY(!qobject_cast<QMdiSubWindow*>(map->parentWidget()));
        QVERIFY(map->isWindow());
        form.acWindowMDI->trigger();
        QVERIFY(qobject_cast<QMdiSubWindow*>(map->parentWidget()));
        // Back in MDI style the map's frame sits in the MDI area's viewport, two levels below the
        // area itself.
        QCOMPARE(map->parentWidget()->parentWidget()->parentWidget(), static_cast<QWidget*>(form.MdiArea));

        // Closed at shutdown: hidden at the next start.
        TWindowList::Frame(planner)->close();
        form.close();
    }
    TMainForm form(home.path());
    QVERIFY(open(form));
    // The planner starts hidden because the layout recorded it as closed, while the map starts
    // visible.
    QVERIFY(!planner->isVisible());
    QVERIFY(!form.acWindowRoute->isChecked());
    QVERIFY(map->isVisible());
    form.acWindowRoute->trigger();
    QVERIFY(planner->isVisible());
    form.close();
}
