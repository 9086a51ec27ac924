// The windows in English: every caption translated, and the longer English labels still fit.
#include "analysis/forms/cirs.h"
#include "analysis/forms/region3D.h"
#include "analysis/forms/regionCentral.h"
#include "app/forms/main.h"
#include "app/forms/windowlist.h"
#include "app/language.h"
#include "app/uPositioner.h"
#include "app/uSession.h"
#include "mapview/forms/map.h"
#include "mapview/forms/showRegions.h"
#include "mapview/forms/systemColors.h"
#include "online/forms/implantManage.h"
#include "online/forms/reportImplant.h"
#include "routing/forms/Exclude.h"
#include "routing/forms/loadRoute.h"
#include "routing/forms/routePlanner.h"
#include "search/forms/agentProps.h"
#include "search/forms/manageGroups.h"
#include "search/forms/search.h"
#include "search/forms/searchAgent.h"
#include "search/forms/stationProps.h"
#include "search/forms/stationSearch.h"
#include "search/forms/systemProps.h"
#include "testsupport.h"
#include "tracking/forms/qorPaths.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Tests for characters in three Unicode blocks: CJK symbols and punctuation, CJK unified
// ideographs, and halfwidth and fullwidth forms. A single such character anywhere in the text is
// enough.
bool HasChinese(const QString& text)
{
    // Static, so the pattern is compiled once and reused for every caption and database value
    // checked.
    static const QRegularExpression han(QStringLiteral("[\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return text.contains(han);
}

// The universe's own names (regions, services, divisions, … of the generated universe may be
// Chinese), longest first: data, not captions.
QStringList DataNames(const QStringList& files)
{
    // A set, so a name found in several tables or in both databases is kept only once.
    QSet<QString> names;
    for (const QString& file : files) {
        {
            // The connection name is reused for each file. The inner block ends the QSqlDatabase
            // handle before removeDatabase, because Qt keeps a connection in use while any handle
            // to it lives.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("data_names"));
            db.setDatabaseName(file);
            if (db.open()) {
                QSqlQuery tables(db);
                // Every table in the file is read; no table or column is named in advance.
                tables.exec(QStringLiteral("select name from sqlite_master where type = 'table'"));
                while (tables.next()) {
                    QSqlQuery rows(db);
                    // The table name is quoted so names with unusual characters still form a valid
                    // query, and "select *" lets every column be tested.
                    rows.exec(QStringLiteral("select * from \"%1\"").arg(tables.value(0).toString()));
                    while (rows.next())
                        for (int i = 0; i < rows.record().count(); ++i)
                            if (HasChinese(rows.value(i).toString()))
                                names.insert(rows.value(i).toString());
                }
            }
            db.close();
        }
        // Removing the connection frees the name for the next file.
        QSqlDatabase::removeDatabase(QStringLiteral("data_names"));
    }
    QStringList sorted(names.begin(), names.end());
    // Longest first, so a caption is stripped of a whole long name before a shorter name inside it
    // could split it. With the names "AB" and "A", the caption "AB" loses "AB"; if "A" went first,
    // "B" would be left and reported.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return sorted;
}

// Walks up the parent chain and builds the path from the top ancestor down. An unnamed object
// stands as its class name, so an unnamed label in a form named RouteForm reads
// "RouteForm/QLabel".
QString Where(const QObject* object)
{
    QStringList path;
    for (; object; object = object->parent())
        path.prepend(object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                                    : object->objectName());
    return path.join(QLatin1Char('/'));
}

// Every text a window shows of itself: titles, labels, buttons, tabs, headers, list choices,
// placeholders, menu entries and hints.
QStringList ChineseCaptions(const QWidget* window, const QStringList& dataNames)
{
    QStringList found;
    // Reports a text only if Chinese remains after every universe name is removed. A caption made
    // of a region name alone passes; one that still has other Chinese text is listed with its
    // place and kind.
    auto check = [&found, &dataNames](const QObject* where, const QString& what, const QString& text) {
        if (!HasChinese(text))
            return;
        QString caption = text;
        for (const QString& name : dataNames)
            caption.remove(name);
        if (HasChinese(caption))
            found << QStringLiteral("%1 %2: %3").arg(Where(where), what, text);
    };
    // The window itself is checked along with all of its descendants.
    std::vector<const QWidget*> widgets { window };
    for (const QWidget* child : window->findChildren<QWidget*>())
        widgets.push_back(child);
    for (const QWidget* w : widgets) {
        check(w, QStringLiteral("title"), w->windowTitle());
        check(w, QStringLiteral("tool tip"), w->toolTip());
        check(w, QStringLiteral("status tip"), w->statusTip());
        if (auto* label = qobject_cast<const QLabel*>(w))
            check(w, QStringLiteral("text"), label->text());
        if (auto* button = qobject_cast<const QAbstractButton*>(w))
            check(w, QStringLiteral("text"), button->text());
        if (auto* box = qobject_cast<const QGroupBox*>(w))
            check(w, QStringLiteral("title"), box->title());
        if (auto* edit = qobject_cast<const QLineEdit*>(w))
            check(w, QStringLiteral("placeholder"), edit->placeholderText());
        if (auto* menu = qobject_cast<const QMenu*>(w))
            check(w, QStringLiteral("menu"), menu->title());
        if (auto* tabs = qobject_cast<const QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                check(w, QStringLiteral("tab"), tabs->tabText(i));
        if (auto* combo = qobject_cast<const QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                check(w, QStringLiteral("choice"), combo->itemText(i));
        if (auto* tree = qobject_cast<const QTreeWidget*>(w))
            for (int i = 0; i < tree->columnCount(); ++i)
                check(w, QStringLiteral("column"), tree->headerItem()->text(i));
        // Actions attached to each widget, such as context menu entries.
        for (const QAction* action : w->actions()) {
            check(action, QStringLiteral("action"), action->text());
            check(action, QStringLiteral("action tip"), action->statusTip());
        }
    }
    // Every QAction owned anywhere under the window, including ones added to no widget. Only this
    // pass also reads the tool tip.
    for (const QAction* action : window->findChildren<QAction*>()) {
        check(action, QStringLiteral("action"), action->text());
        check(action, QStringLiteral("action tip"), action->statusTip());
        check(action, QStringLiteral("action tool tip"), action->toolTip());
    }
    return found;
}

// Labels that the layout gives less room than their text asks for, and header captions wider
// than their column.
QStringList Truncated(const QWidget* window)
{
    QStringList found;
    // Hidden buttons and buttons without text are skipped. A button counts as cut off when its
    // laid-out width is below the width its size hint asks for.
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window) || button->text().isEmpty())
            continue;
        if (button->width() < button->sizeHint().width())
            found << QStringLiteral("%1 \"%2\": %3 px of %4").arg(Where(button), button->text())
                         .arg(button->width()).arg(button->sizeHint().width());
    }
    for (const QTreeWidget* tree : window->findChildren<QTreeWidget*>()) {
        // Trees that are hidden or show no header have no captions to measure.
        if (!tree->isVisibleTo(window) || tree->isHeaderHidden())
            continue;
        const QHeaderView* header = tree->header();
        for (int i = 0; i < header->count(); ++i) {
            // The last column stretches to the list's edge and may run past it.
            if (header->isSectionHidden(i) || (header->stretchLastSection() && i == header->count() - 1))
                continue;
            // A section narrower than its size hint cannot show its whole header caption.
            if (header->sectionSize(i) < header->sectionSizeHint(i))
                found << QStringLiteral("%1 column \"%2\": %3 px of %4").arg(Where(tree), tree->headerItem()->text(i))
                             .arg(header->sectionSize(i)).arg(header->sectionSizeHint(i));
        }
    }
    return found;
}

} // namespace

class TestEnglish : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void noChineseCaption();
    void labelsFit();

private:
    // The application as its entry routine makes it, loaded, in the default layout.
    void Start();
    void Stop();

    // The temporary home gives the main window its folder; the universe databases are read from
    // it.
    std::unique_ptr<testsupport::TempHome> m_home;
    std::unique_ptr<TMainForm> m_main;
    // QPointer turns to null if a window is deleted elsewhere, for instance along with its parent.
    // The caption check skips such windows, and deleting a null pointer does nothing.
    std::vector<QPointer<QWidget>> m_windows;
};

void TestEnglish::initTestCase()
{
    QString error;
    // Translators are installed once, before any window is made, so each window builds its
    // captions in English.
    QVERIFY2(InstallTranslators(TLanguage::English, &error), qPrintable(error));
}

void TestEnglish::Start()
{
    m_home = std::make_unique<testsupport::TempHome>();
    m_main = std::make_unique<TMainForm>(m_home->path());
    QVERIFY(!m_main->Failed());
    TMainForm& main = *m_main;
    TSession& session = *main.Session;
    // Registers a form with the main window's tool window list and also keeps it for the checks
    // and for deletion in Stop.
    auto add = [&](QWidget* form, const char* tag, int store, QAction* action = nullptr,
                   TLayoutPlace place = TLayoutPlace::None, bool mdi = false) {
        main.AddToolWindow({ form, QLatin1String(tag), store, action, place, mdi });
        m_windows.emplace_back(form);
    };
    add(new TMapForm(session), "MapForm", TagStoreAll, main.acWindowMap2D, TLayoutPlace::Map, true);
    add(new TSearchForm(session), "SearchForm", TagNotStored);
    add(new TSystemProps(session), "SystemProps", TagStoreAll, main.acWindowSystem, TLayoutPlace::System, true);
    add(new TSearchAgentForm(session), "SearchAgentForm", TagBoundsOnly, nullptr, TLayoutPlace::AgentSearch);
    add(new TQORPathForm(session, &main), "QORPathForm", TagNotStored);
    add(new TStationSearchForm(session), "StationSearchForm", TagNotStored, nullptr, TLayoutPlace::StationSearch);
    add(new TCIRSform(session), "CIRSform", TagStoreAll, main.acCIRS);
    add(new TRouteForm(session), "RouteForm", TagStoreAll, main.acWindowRoute, TLayoutPlace::Route, true);
    add(new TAgentPropsForm(session), "AgentPropsForm", TagStoreAll, nullptr, TLayoutPlace::Agent, true);
    add(new TStationPropsForm(session), "StationPropsForm", TagStoreAll, nullptr, TLayoutPlace::Station, true);
    add(new TShowRegionForm(session), "ShowRegionForm", TagStoreAll, main.acShowRegions);
    add(new TmanageGroupsForm(session, &main), "manageGroupsForm", TagNotStored);
    add(new TSystemColorForm(session, &main), "SystemColorForm", TagNotStored);
    add(new TRegion3dForm(session), "Region3dForm", TagBoundsOnly, main.acRegion3D, TLayoutPlace::Region3D);
    add(new TRegionCentralForm(session, main.AppFolder), "RegionCentralForm", TagStoreAll, main.acRegionCentral);
    // These dialogs are only kept for the checks; they are not registered as tool windows.
    for (QWidget* dialog : std::initializer_list<QWidget*> { new TimplantUpdateForm(&main),
             new TreportImplantForm(&main), new TLoadRouteForm(&main), new TExcludeForm(&main) })
        m_windows.emplace_back(dialog);
    main.Loading = true;
    main.show();
    // The load must start, and the test then waits up to 60 seconds for the session to report it
    // finished.
    QVERIFY(main.LoadSequence());
    QTRY_VERIFY_WITH_TIMEOUT(session.LoadFinished(), 60000);
    main.acWindowDefaultLayout->trigger(); // Window > Default Layout
    // A system, an agent and a station shown fill the inspectors' lists and tabs.
    TGalaxy& galaxy = *main.Galaxy();
    // Assumes the loaded galaxy has at least one system. Only the first agent is shown, and only
    // when the galaxy has agents.
    session.SelectSystem(galaxy.Systems[0]);
    if (galaxy.Agents)
        for (const auto& entry : *galaxy.Agents) {
            session.ShowAgent(entry.Object, false, false);
            break;
        }
    // Lets queued updates from the selections reach the widgets before their texts are read.
    QCoreApplication::processEvents();
}

void TestEnglish::Stop()
{
    if (m_main)
        m_main->close();
    // Extra windows are deleted in reverse order of creation, before the main window. The
    // temporary home is released last, because the main window works in its folder.
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
        delete it->data();
    m_windows.clear();
    m_main.reset();
    m_home.reset();
}

void TestEnglish::noChineseCaption()
{
    Start();
    // Names are collected from both databases in the temporary home, as the loaded universe holds
    // them.
    const QStringList data = DataNames({ m_home->file(QStringLiteral("map.db")), m_home->file(QStringLiteral("custom.db")) });
    QVERIFY(!data.isEmpty()); // the check below would see the universe's names otherwise
    QStringList found = ChineseCaptions(m_main.get(), data);
    for (const QPointer<QWidget>& window : m_windows)
        if (window)
            found << ChineseCaptions(window, data);
    // Stop runs before the verdict, so a failing QVERIFY2 cannot return early and leave windows or
    // the temporary home behind.
    Stop();
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

void TestEnglish::labelsFit()
{
    Start();
    QStringList found = Truncated(m_main.get());
    // These forms are shown through the window list so their layouts get real sizes. The following
    // event processing applies the layout before measuring.
    for (const char* name : { "RouteForm", "SearchForm", "SearchAgentForm", "StationSearchForm", "SystemProps",
             "AgentPropsForm", "StationPropsForm" }) {
        const TWindowList::TWindow* entry = m_main->WindowList->Find(QLatin1String(name));
        // A missing entry or form fails the test, with the form's name as the message.
        QVERIFY2(entry && entry->Form, name);
        QWidget* window = entry->Form;
        m_main->WindowList->ShowWindow(window, true);
        QCoreApplication::processEvents();
        found << Truncated(window);
    }
    Stop();
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestEnglish)
#include "tst_english.moc"
