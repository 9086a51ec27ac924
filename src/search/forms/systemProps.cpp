/*
 * Builds and runs the system inspector window for one system at a time: a property list, a note
 * editor, and tabs of jumps, group ticks, stations and agents. Context menus hand the chosen
 * system, station or agent to the session. InspectSystem is the single way in: it saves the system
 * shown before, then Clear empties every list and Fill rebuilds them step by step through
 * DisplayStep. Note and group edits write straight into the shown system's model object, and
 * m_refresh keeps the window's own filling from counting as an edit. Session signals drive the
 * rest: a selected system is inspected, a galaxy that goes away is saved and emptied, and changed
 * groups refill the current system.
 */
#include "search/forms/systemProps.h"

#include "app/forms/common/guard.h"
#include "app/forms/common/reportlist.h"
#include "app/forms/mydialog.h"
#include "app/uSession.h"
#include "model/uUserData.h"
#include "search/forms/searchCommon.h"
#include "search/uSystemProps.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace searchforms;
using namespace systemprops;

TSystemProps::TSystemProps(TSession& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("SystemProps"));
    setWindowTitle(tr("星系面板"));
    resize(260, 480);

    props = ReportList(this, "props", { tr("属性"), tr("数值") });
    props->setColumnWidth(0, 100);
    props->setColumnWidth(1, 100);
    notes = new QPlainTextEdit(this);
    notes->setObjectName(QStringLiteral("notes"));
    notes->setToolTip(QStringLiteral("notes for this system"));
    notes->setStatusTip(notes->toolTip());
    edClipBrd = new QLineEdit(this);
    edClipBrd->setObjectName(QStringLiteral("edClipBrd"));
    edClipBrd->hide();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The page helper gives each tab a tight vertical layout, so the list later added through
    // layout()->addWidget fills the page. Each list is created with its page as parent before it
    // is added.
    auto page = [this](const char* name) {
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(name));
        new QVBoxLayout(w);
        w->layout()->setContentsMargins(2, 2, 2, 2);
        return w;
    };
    JumpToTab = page("JumpToTab");
    GroupTab = page("GroupTab");
    stationSheet = page("stationSheet");
    agentSheet = page("agentSheet");
    JumpfromTab = page("JumpfromTab"); // never shown: nothing fills it
    lbJumpsFrom = new QListWidget(JumpfromTab);
    lbJumpsFrom->setObjectName(QStringLiteral("lbJumpsFrom"));
    PageControl1->addTab(JumpToTab, tr("跳跃"));
    PageControl1->addTab(GroupTab, tr("分组"));
    PageControl1->addTab(stationSheet, tr("空间站"));
    PageControl1->addTab(agentSheet, tr("代理人"));
    // addTab returns the new index, which setTabVisible uses at once to hide the tab while
    // lbJumpsFrom stays parented in it.
    PageControl1->setTabVisible(PageControl1->addTab(JumpfromTab, QStringLiteral("Jumps from")), false);
    // Neither Clear nor Fill ever changes the current tab, so the agents tab is what opens first
    // and stays on top until the user switches.
    PageControl1->setCurrentWidget(agentSheet);

    JTlist = ReportList(JumpToTab, "JTlist", { tr("星系"), tr("安全等级"), tr("星域"), tr("势力") });
    JTlist->setColumnWidth(0, 70);
    JTlist->setColumnWidth(1, 32);
    JTlist->setColumnWidth(2, 70);
    JumpToTab->layout()->addWidget(JTlist);
    cbGroups = new QListWidget(GroupTab);
    cbGroups->setObjectName(QStringLiteral("cbGroups"));
    GroupTab->layout()->addWidget(cbGroups);
    StationList = ReportList(stationSheet, "StationList", { tr("名称"), tr("公司"), tr("组") });
    StationList->setColumnWidth(0, 100);
    StationList->setColumnWidth(1, 150);
    StationList->setColumnWidth(2, 100);
    EnableColumnSort(StationList);
    stationSheet->layout()->addWidget(StationList);
    AgentList = ReportList(agentSheet, "AgentList",
        { tr("名称"), tr("等级"), tr("质量"), tr("公司"), tr("部门"), tr("空间站"), tr("势力") });
    // Only the first four agent columns get widths: 100 for the name, 150 for the corporation
    // (column 3), and 32 for level and quality. The division, station and faction columns keep
    // their default widths.
    for (int column : { 0, 1, 2, 3 })
        AgentList->setColumnWidth(column, column == 0 ? 100 : column == 3 ? 150 : 32);
    EnableColumnSort(AgentList);
    agentSheet->layout()->addWidget(AgentList);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MenuItem1 = PopupMenu1->addAction(tr("在星图上选择"), this, &TSystemProps::MenuItem1Click);
    AddtoRoutePlanner1 = PopupMenu1->addAction(tr("添加航标"), this, &TSystemProps::AddtoRoutePlanner1Click);
    PopupMenu1->addSeparator();
    MenuItem3 = PopupMenu1->addAction(tr("添加到排除列表"), this, &TSystemProps::MenuItem3Click);
    PopupMenu1->addSeparator();
    Copyvaluetoclipboard1
        = PopupMenu1->addAction(tr("复制数值"), this, &TSystemProps::Copyvaluetoclipboard1Click);
    // The menu pops up at the click point mapped from the list's viewport, because an item view
    // reports customContextMenuRequested positions in viewport coordinates.
    connect(props, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { PopupMenu1->popup(props->viewport()->mapToGlobal(pos)); });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Selectonmap2 = PopupMenu2->addAction(tr("在星图上选择"), this, &TSystemProps::Selectonmap2Click);
    PopupMenu2->addSeparator();
    AddtoExcludelist2
        = PopupMenu2->addAction(tr("添加到排除列表"), this, &TSystemProps::AddtoExcludelist2Click);
    connect(JTlist, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { PopupMenu2->popup(JTlist->viewport()->mapToGlobal(pos)); });

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    browseto1 = PopupMenu3->addMenu(tr("相关信息"));
    browseto1->setObjectName(QStringLiteral("browseto1"));
    CorporationInformation1
        = browseto1->addAction(tr("公司信息"), this, &TSystemProps::CorporationInformation1Click);
    FactionInformation1 = browseto1->addAction(tr("势力信息"), this, &TSystemProps::FactionInformation1Click);
    connect(AgentList, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { PopupMenu3->popup(AgentList->viewport()->mapToGlobal(pos)); });

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(props);
    splitter->addWidget(notes);
    splitter->addWidget(PageControl1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // These signals also fire while Clear and Fill write into notes and cbGroups; the slots ignore
    // them through m_refresh.
    connect(notes, &QPlainTextEdit::textChanged, this, &TSystemProps::notesChange);
    connect(cbGroups, &QListWidget::itemChanged, this, &TSystemProps::cbGroupsClickCheck);
    connect(StationList, &QTreeWidget::itemSelectionChanged, this, &TSystemProps::StationListSelectItem);
    connect(AgentList, &QTreeWidget::itemSelectionChanged, this, &TSystemProps::AgentListSelectItem);

    // This is the default message sink. A caller may replace ShowMessage, so InspectSystem checks
    // that it is set before calling it.
    ShowMessage = [this](const QString& text) { ShowInfo(text, this); };

    // Every system chosen elsewhere goes through InspectSystem, so the previous one is saved
    // first; if that save fails, the new system is not shown.
    connect(&m_session, &TSession::SystemSelected, this, [this](TSystem* system) { InspectSystem(system); });
    // The galaxy goes: what is shown is saved first, while its model still exists.
    connect(&m_session, &TSession::GalaxyChanged, this, [this](TGalaxy* galaxy) {
        // A save that failed at the close step has been reported and logged already.
        if (!galaxy && m_shown && !m_saveFailed)
            FormClose();
        // With no galaxy the window is emptied even after a failed save, because the shown
        // system's model is going away. m_shown is dropped so that no later save or edit touches
        // it.
        if (!galaxy) {
            m_shown = nullptr;
            Clear();
        }
    });
    // Calling InspectSystem with the system already shown skips the save and rebuilds every list,
    // so the group tab follows the galaxy's current groups.
    connect(&m_session, &TSession::GroupsChanged, this, [this] {
        if (m_shown)
            InspectSystem(m_shown);
    });
}

TSystemProps::~TSystemProps() = default;

// ---------------------------------------------------------------- showing and saving

void TSystemProps::SaveSystem(TSystem* system)
{
    // Without a system or its galaxy there is no custom connection to write to, so nothing is
    // saved and no error is raised.
    if (!system || !system->Galaxy)
        return;
    userdata::SaveSystem(system->Galaxy->CustomConnection, *system);
}

bool TSystemProps::InspectSystem(TSystem* system)
{
    // Only replacing a different shown system triggers a save. Showing the same system again, or
    // showing one in an empty window, goes straight to refilling. Guarded reports a failed action
    // through the handler's text and a false result.
    if (m_shown && m_shown != system) {
        TSystem* previous = m_shown;
        QString error;
        m_saveFailed
            = !Guarded([&] { SaveSystem(previous); }, [&error](const QString& text) { error = text; });
        if (m_saveFailed) {
            // The edits stay in the model and in the window; the log keeps the note as well.
            m_session.WriteLog(QStringLiteral("system inspector: %1 not saved: %2; note: %3")
                                   .arg(previous->Name, error, previous->Note));
            if (ShowMessage)
                ShowMessage(QStringLiteral("the note and groups of %1 could not be saved: %2\n"
                                           "They are still shown here; showing another system tries again.")
                                .arg(previous->Name, error));
            // Returning before Clear keeps the unsaved note and ticks in the window and in
            // m_shown, so the next InspectSystem or FormClose retries the same save. m_saveFailed
            // stays set for the galaxy handler.
            return false;
        }
    }
    Clear();
    m_shown = system;
    if (system)
        Fill(*system);
    return true;
}

bool TSystemProps::FormClose()
{
    return InspectSystem(nullptr);
}

void TSystemProps::closeEvent(QCloseEvent* event)
{
    // The close is accepted whether or not the save worked; a failure has already been reported by
    // InspectSystem, and the system stays in m_shown.
    FormClose();
    event->accept();
}

void TSystemProps::Clear()
{
    // m_refresh is held for the whole clear so that emptying notes and cbGroups is not written
    // back into the shown system. The scope guard resets it even if a clear throws.
    m_refresh = true;
    const auto done = qScopeGuard([this] { m_refresh = false; });
    props->clear();
    notes->clear();
    JTlist->clear();
    cbGroups->clear();
    StationList->clear();
    AgentList->clear();
    // The captions go back to their bare names because Fill appends counts to them.
    PageControl1->setTabText(PageControl1->indexOf(JumpToTab), tr("跳跃"));
    PageControl1->setTabText(PageControl1->indexOf(GroupTab), tr("分组"));
    PageControl1->setTabText(PageControl1->indexOf(stationSheet), tr("空间站"));
    PageControl1->setTabText(PageControl1->indexOf(agentSheet), tr("代理人"));
}

void TSystemProps::DisplayStep(const QString& step, const std::function<void()>& action)
{
    // A failing step is logged with its name and the system's name, and a short status line is
    // shown. The error goes no further, so the remaining steps of Fill still run.
    Guarded(action, [this, &step](const QString& error) {
        const QString name = m_shown ? m_shown->Name : QString();
        m_session.WriteLog(
            QStringLiteral("system inspector: showing the %1 of %2 failed: %3").arg(step, name, error));
        m_session.ShowStatus(1, QStringLiteral("the %1 of %2 could not be shown").arg(step, name));
    });
}

void TSystemProps::Fill(TSystem& s)
{
    // m_refresh covers every step, because setting check states and the note text emits the change
    // signals. Fill does not clear anything itself; it expects Clear to have run first, as
    // InspectSystem does, or rows would be added twice.
    m_refresh = true;
    const auto done = qScopeGuard([this] { m_refresh = false; });
    DisplayStep(QStringLiteral("groups"), [&] {
        const TGalaxy* galaxy = s.Galaxy;
        if (galaxy)
            for (const auto& e : galaxy->Groups) {
                auto* item = new QListWidgetItem(e.Object->Name, cbGroups);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
                const bool member = std::find(s.Groups.begin(), s.Groups.end(), e.Object) != s.Groups.end();
                item->setCheckState(member ? Qt::Checked : Qt::Unchecked);
                item->setData(Qt::UserRole, PointerData(e.Object));
            }
        // This caption counts the system's own groups, not the rows in the list.
        PageControl1->setTabText(
            PageControl1->indexOf(GroupTab), CountCaption(tr("分组"), int(s.Groups.size())));
    });
    DisplayStep(QStringLiteral("note"), [&] { notes->setPlainText(s.Note); });
    DisplayStep(QStringLiteral("properties"), [&] {
        // Properties are listed only when the system belongs to a galaxy, since SystemPropertyRows
        // takes one.
        if (s.Galaxy)
            for (const TPropRow& row : SystemPropertyRows(*s.Galaxy, s))
                new QTreeWidgetItem(props, { row.Name, row.Value });
    });
    DisplayStep(QStringLiteral("jumps"), [&] {
        PageControl1->setTabText(
            PageControl1->indexOf(JumpToTab), CountCaption(tr("跳跃"), int(s.Jumps.size())));
        for (const auto& jump : s.Jumps) {
            auto* item = new QTreeWidgetItem(JTlist, JumpRowTexts(jump));
            // The row keeps the jump's address so SelectedJumpTarget can read its Target later.
            item->setData(0, Qt::UserRole, PointerData(&jump));
        }
    });
    DisplayStep(QStringLiteral("stations"), [&] {
        for (TStation* station : s.Stations) {
            auto* item = new TReportItem(StationList, StationRowTexts(*station));
            item->setData(0, Qt::UserRole, PointerData(station));
        }
        // The station and agent captions count the rows actually added, so a step that fails
        // partway shows how many made it in.
        PageControl1->setTabText(PageControl1->indexOf(stationSheet),
            CountCaption(tr("空间站"), StationList->topLevelItemCount()));
    });
    DisplayStep(QStringLiteral("agents"), [&] {
        for (TAgent* agent : s.Agents) {
            auto* item = new TReportItem(AgentList, AgentRowTexts(*agent));
            const QVariantList keys = AgentRowKeys(*agent);
            // Each agent column gets its own value under SortKeyRole, so sorting can compare
            // something other than the shown text.
            for (int column = 0; column < keys.size(); ++column)
                item->setData(column, SortKeyRole, keys[column]);
            item->setData(0, Qt::UserRole, PointerData(agent));
        }
        PageControl1->setTabText(
            PageControl1->indexOf(agentSheet), CountCaption(tr("代理人"), AgentList->topLevelItemCount()));
    });
}

// ---------------------------------------------------------------- edits

void TSystemProps::notesChange()
{
    // Edits are ignored while the window fills itself and when nothing is shown. Otherwise every
    // change writes the note into the model at once; it reaches the database only at the next
    // save.
    if (m_refresh || !m_shown)
        return;
    m_shown->Note = NoteText(notes);
}

void TSystemProps::cbGroupsClickCheck()
{
    if (m_refresh || !m_shown)
        return;
    // The group list is rebuilt from all ticked rows in list order, which is the galaxy's group
    // order, and replaces the system's previous Groups as a whole.
    TCompactArray<Tgroup*> groups;
    for (int i = 0; i < cbGroups->count(); ++i)
        if (const QListWidgetItem* item = cbGroups->item(i); item->checkState() == Qt::Checked)
            groups.push_back(PointerOf<Tgroup>(item->data(Qt::UserRole)));
    m_shown->Groups = std::move(groups);
    PageControl1->setTabText(
        PageControl1->indexOf(GroupTab), CountCaption(tr("分组"), int(m_shown->Groups.size())));
}

// ---------------------------------------------------------------- menus

void TSystemProps::ShowOnMap(TSystem* system)
{
    if (!system)
        return;
    // The galaxy's selection is set before the session is asked to show the system.
    if (TGalaxy* galaxy = m_session.Galaxy())
        galaxy->SelectedSystem = system;
    m_session.ShowSystem(system);
}

void TSystemProps::MenuItem1Click()
{
    ShowOnMap(m_shown);
}

void TSystemProps::AddtoRoutePlanner1Click()
{
    if (m_shown)
        m_session.AddWaypoint(m_shown);
}

void TSystemProps::MenuItem3Click()
{
    if (m_shown)
        m_session.EditExclusion(m_shown);
}

void TSystemProps::Copyvaluetoclipboard1Click()
{
    // Only a current row that is also selected is copied. Its value column goes through the hidden
    // line edit's selectAll and copy to reach the clipboard.
    const QTreeWidgetItem* item = props->currentItem();
    if (!item || !item->isSelected())
        return;
    edClipBrd->setText(item->text(1));
    edClipBrd->selectAll();
    edClipBrd->copy();
}

TSystem* TSystemProps::SelectedJumpTarget() const
{
    const QTreeWidgetItem* item = JTlist->currentItem();
    // With no current row, or no stored jump, the result is null, which ShowOnMap and
    // AddtoExcludelist2Click both treat as nothing to do.
    const TJump* jump = item ? PointerOf<TJump>(item->data(0, Qt::UserRole)) : nullptr;
    return jump ? jump->Target : nullptr;
}

void TSystemProps::Selectonmap2Click()
{
    ShowOnMap(SelectedJumpTarget());
}

void TSystemProps::AddtoExcludelist2Click()
{
    if (TSystem* target = SelectedJumpTarget())
        m_session.EditExclusion(target);
}

void TSystemProps::StationListSelectItem()
{
    const QList<QTreeWidgetItem*> selected = StationList->selectedItems();
    // Only the first selected station goes to the session; an emptied selection, as after Clear,
    // sends nothing.
    if (!selected.isEmpty())
        m_session.SelectStation(PointerOf<TStation>(selected.first()->data(0, Qt::UserRole)));
}

void TSystemProps::AgentListSelectItem()
{
    const QList<QTreeWidgetItem*> selected = AgentList->selectedItems();
    if (selected.isEmpty())
        return;
    TAgent* agent = PointerOf<TAgent>(selected.first()->data(0, Qt::UserRole));
    m_session.SelectAgent(agent);
    // The agent is handed to the session first, then its station.
    m_session.SelectStation(agent->Station);
}

void TSystemProps::CorporationInformation1Click()
{
    const QTreeWidgetItem* item = AgentList->currentItem();
    // Both information entries act on the current agent row and do nothing when there is none.
    if (const TAgent* agent = item ? PointerOf<TAgent>(item->data(0, Qt::UserRole)) : nullptr)
        m_session.ShowCorporationPage(agent->Corporation);
}

void TSystemProps::FactionInformation1Click()
{
    const QTreeWidgetItem* item = AgentList->currentItem();
    if (const TAgent* agent = item ? PointerOf<TAgent>(item->data(0, Qt::UserRole)) : nullptr)
        m_session.ShowFactionPage(agent->CorporationFaction());
}
