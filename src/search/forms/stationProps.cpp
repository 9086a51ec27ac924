/*
 * Builds and drives the station inspector: a property list sits above tabs for services, agents,
 * jump distances, and office groups with a note. ShowStation is the path in. It saves the station
 * being left through TrySave, empties every list, refills them from the agentprops helpers, and
 * reads the note from the galaxy's CustomConnection. Session signals call ShowStation and
 * FillOfficeGroups, and unloading the galaxy calls FormClose. m_shown is the station on display;
 * m_refresh silences the group-tick handler while the form changes the group list itself.
 */
#include "search/forms/stationProps.h"

#include "app/forms/common/guard.h"
#include "app/forms/common/reportlist.h"
#include "app/forms/mydialog.h"
#include "app/uSession.h"
#include "model/uUserData.h"
#include "search/forms/searchCommon.h"
#include "search/uAgentProps.h"

#include <QCloseEvent>
#include <QLabel>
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

using namespace agentprops;
using namespace searchforms;

TStationPropsForm::TStationPropsForm(TSession& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("StationPropsForm"));
    setWindowTitle(tr("空间站面板"));
    resize(300, 360);

    props = ReportList(this, "props", { tr("属性"), tr("数值") });
    props->setColumnWidth(0, 80);
    props->setColumnWidth(1, 200);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Each tab page gets its own vertical layout, so later code can add to it through
    // TabSheetN->layout().
    auto page = [this](const char* name, const QString& caption) {
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(name));
        auto* layout = new QVBoxLayout(w);
        layout->setContentsMargins(2, 2, 2, 2);
        PageControl->addTab(w, caption);
        return w;
    };
    TabSheet1 = page("TabSheet1", tr("服务"));
    TabSheet2 = page("TabSheet2", tr("代理人"));
    TabSheet3 = page("TabSheet3", tr("距离"));
    TabSheet4 = page("TabSheet4", tr("分组和备注"));
    facs = ReportList(TabSheet1, "facs", { tr("服务") });
    TabSheet1->layout()->addWidget(facs);
    agentList = ReportList(TabSheet2, "agentList", { tr("名称"), tr("等级"), tr("质量") });
    agentList->setColumnWidth(0, 150);
    TabSheet2->layout()->addWidget(agentList);
    distList = ReportList(TabSheet3, "distList", { tr("至"), tr("星系"), tr("跳跃数") });
    distList->setColumnWidth(0, 100);
    distList->setColumnWidth(1, 100);
    distList->headerItem()->setTextAlignment(2, Qt::AlignRight);
    TabSheet3->layout()->addWidget(distList);
    cbOfficeGroup = new QListWidget(TabSheet4);
    cbOfficeGroup->setObjectName(QStringLiteral("cbOfficeGroup"));
    memoOfficeComment = new QPlainTextEdit(TabSheet4);
    memoOfficeComment->setObjectName(QStringLiteral("memoOfficeComment"));
    TabSheet4->layout()->addWidget(new QLabel(tr("分组"), TabSheet4));
    TabSheet4->layout()->addWidget(cbOfficeGroup);
    TabSheet4->layout()->addWidget(new QLabel(tr("备注"), TabSheet4));
    TabSheet4->layout()->addWidget(memoOfficeComment);
    // The groups-and-note tab is the one open at first.
    PageControl->setCurrentWidget(TabSheet4);
    edClipBrd = new QLineEdit(this);
    edClipBrd->setObjectName(QStringLiteral("edClipBrd"));
    // The hidden line edit is the route CopyValuetoClipboard1Click uses to put text on the
    // clipboard.
    edClipBrd->hide();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    CopyValuetoClipboard1
        = PopupMenu1->addAction(tr("复制数值"), this, &TStationPropsForm::CopyValuetoClipboard1Click);
    // The menu opens where the click was, mapped from the list's viewport to screen coordinates.
    connect(props, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { PopupMenu1->popup(props->viewport()->mapToGlobal(pos)); });

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(props);
    splitter->addWidget(PageControl);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // itemChanged also fires for check states the form sets itself, which is why
    // cbOfficeGroupClickCheck tests m_refresh.
    connect(cbOfficeGroup, &QListWidget::itemChanged, this, &TStationPropsForm::cbOfficeGroupClickCheck);
    connect(agentList, &QTreeWidget::itemSelectionChanged, this, &TStationPropsForm::agentListSelectItem);
    ShowMessage = [this](const QString& text) { ShowInfo(text, this); };

    // Selecting a station here keeps the system inspector where it is. StationShown passes its own
    // keepSystem value through.
    connect(&m_session, &TSession::StationSelected, this,
        [this](TStation* station) { ShowStation(station, true); });
    connect(&m_session, &TSession::StationShown, this, &TStationPropsForm::ShowStation);
    connect(&m_session, &TSession::GroupsChanged, this, &TStationPropsForm::FillOfficeGroups);
    // When the galaxy goes away, FormClose is tried first. m_shown and the lists are then dropped
    // whatever FormClose returned, so no pointer into the old galaxy stays on the form.
    connect(&m_session, &TSession::GalaxyChanged, this, [this](TGalaxy* galaxy) {
        if (!galaxy && m_shown)
            FormClose();
        if (!galaxy) {
            m_shown = nullptr;
            Clear();
        }
    });
}

TStationPropsForm::~TStationPropsForm() = default;

void TStationPropsForm::SaveStation(TStation* station)
{
    // The note is written only while both the station and a galaxy exist.
    if (TGalaxy* galaxy = m_session.Galaxy(); station && galaxy) {
        userdata::SaveStationNote(galaxy->CustomConnection, station->ID, NoteText(memoOfficeComment));
    }
}

void TStationPropsForm::SaveOffices(TStation* station)
{
    if (TGalaxy* galaxy = m_session.Galaxy(); station && galaxy)
        userdata::SaveStationOffices(galaxy->CustomConnection, *station);
}

bool TStationPropsForm::TrySave(TStation* station)
{
    QString error;
    // Guarded runs the saves and hands any error text to the second lambda. The note is written
    // first, so if that write throws, the groups are not written either.
    if (Guarded(
            [&] {
                SaveStation(station);
                SaveOffices(station);
            },
            [&error](const QString& text) { error = text; }))
        return true;
    // The log line carries the note text that could not be written.
    m_session.WriteLog(QStringLiteral("station inspector: %1 not saved: %2; note: %3")
                           .arg(station->Name, error, memoOfficeComment->toPlainText()));
    if (ShowMessage)
        ShowMessage(QStringLiteral("the note and office groups of %1 could not be saved: %2\n"
                                   "They are still shown here; showing another station tries again.")
                        .arg(station->Name, error));
    return false;
}

bool TStationPropsForm::ShowStation(TStation* station, bool keepSystem)
{
    TGalaxy* galaxy = m_session.Galaxy();
    // While no galaxy is loaded, or while it is shutting down, nothing is saved or shown.
    if (!galaxy || galaxy->ShuttingDown)
        return false;
    // If B is shown and saving it fails, a request for A returns false and B stays on screen with
    // its note as typed.
    if (m_shown && m_shown != station && !TrySave(m_shown))
        return false;
    // Showing the shown station again does not reread the note, so unsaved typing in the memo
    // survives.
    if (station && station == m_shown)
        return true;
    Clear();
    m_shown = station;
    if (!station)
        return true;
    for (const TPropRow& row : StationPropertyRows(*station))
        new QTreeWidgetItem(props, { row.Name, row.Value });
    // Only when keepSystem is false does the session select the station's system.
    if (!keepSystem && station->System)
        m_session.SelectSystem(station->System);
    for (const QString& name : StationServiceNames(*galaxy, *station))
        new QTreeWidgetItem(facs, { name });
    for (TAgent* agent : station->Agents) {
        auto* item = new QTreeWidgetItem(agentList, StationAgentRowTexts(*agent));
        // The agent pointer on column 0 is what agentListSelectItem reads back.
        item->setData(0, Qt::UserRole, PointerData(agent));
    }
    for (const TDistanceRow& row : DistanceRows(*galaxy, station->System)) {
        auto* item = new QTreeWidgetItem(distList, { row.Character, row.ReportedSystem, row.Jumps });
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    // This must run after m_shown is set, because FillOfficeGroups builds its ticks from m_shown.
    FillOfficeGroups();
    // If reading the note throws, the memo stays as Clear left it, empty.
    Guarded([&] {
        memoOfficeComment->setPlainText(userdata::ReadStationNote(galaxy->CustomConnection, station->ID));
    });
    return true;
}

bool TStationPropsForm::FormClose()
{
    return ShowStation(nullptr, true);
}

void TStationPropsForm::closeEvent(QCloseEvent* event)
{
    // The window closes even when the save fails. In that case the station stays in m_shown, ready
    // for the next attempt.
    FormClose();
    event->accept();
}

void TStationPropsForm::Clear()
{
    // While clearing, m_refresh stays set so the emptied group list does not reach
    // cbOfficeGroupClickCheck. The scope guard resets it even if a clear throws.
    m_refresh = true;
    const auto done = qScopeGuard([this] { m_refresh = false; });
    props->clear();
    facs->clear();
    agentList->clear();
    distList->clear();
    cbOfficeGroup->clear();
    memoOfficeComment->clear();
}

void TStationPropsForm::FillOfficeGroups()
{
    m_refresh = true;
    const auto done = qScopeGuard([this] { m_refresh = false; });
    cbOfficeGroup->clear();
    TGalaxy* galaxy = m_session.Galaxy();
    if (!m_shown || !galaxy)
        return;
    // Groups the reload dropped leave the station's list too.
    std::erase_if(m_shown->OfficeGroups,
        [galaxy](const TOfficeGroup* group) { return galaxy->OfficeGroups.IndexOfObject(group) < 0; });
    // Each galaxy group becomes a checkable item, ticked when the station lists it, and carries
    // its pointer for cbOfficeGroupClickCheck.
    for (const auto& e : galaxy->OfficeGroups) {
        auto* item = new QListWidgetItem(e.Object->Name, cbOfficeGroup);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        const auto& groups = m_shown->OfficeGroups;
        const bool member = std::find(groups.begin(), groups.end(), e.Object) != groups.end();
        item->setCheckState(member ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, PointerData(e.Object));
    }
}

void TStationPropsForm::cbOfficeGroupClickCheck()
{
    if (m_refresh || !m_shown)
        return;
    // The station's groups are rebuilt from every ticked item, in list order, and replace the old
    // list. A write error goes through Guarded and does not undo the change.
    std::vector<TOfficeGroup*> groups;
    for (int i = 0; i < cbOfficeGroup->count(); ++i)
        if (const QListWidgetItem* item = cbOfficeGroup->item(i); item->checkState() == Qt::Checked)
            groups.push_back(PointerOf<TOfficeGroup>(item->data(Qt::UserRole)));
    m_shown->OfficeGroups = std::move(groups);
    Guarded([this] { SaveOffices(m_shown); });
    // The system inspector's station list shows the new groups, the map the own-station marks.
    if (m_shown->System)
        m_session.SelectSystem(m_shown->System);
    m_session.Redraw();
}

void TStationPropsForm::agentListSelectItem()
{
    const QList<QTreeWidgetItem*> selected = agentList->selectedItems();
    // Only the first selected agent is shown.
    if (!selected.isEmpty())
        m_session.ShowAgent(PointerOf<TAgent>(selected.first()->data(0, Qt::UserRole)), true, true);
}

void TStationPropsForm::CopyValuetoClipboard1Click()
{
    const QTreeWidgetItem* item = props->currentItem();
    // Nothing is copied unless the current row is also selected. Only the value column is copied.
    if (!item || !item->isSelected())
        return;
    edClipBrd->setText(item->text(1));
    edClipBrd->selectAll();
    edClipBrd->copy();
}
