/*
 * Builds and drives the agent search window, with a criteria panel beside a result list on one tab
 * and the user's own agents on the other. Criteria() gathers the controls into a TAgentCriteria,
 * which RunAgentSearch hands to FindAgents; when a reference system is chosen in cbCloseTo, it
 * also adds a jumps column. Both lists share one slot per menu action. The context menu records
 * which list opened it in m_menuList, so MenuAgent reads the selection of that list, and column
 * clicks re-sort either list by caption. The session's GalaxyChanged signal empties both lists and
 * then refills or clears the drop-downs, and each show of the window refills cbCloseTo and the
 * my-agents list.
 */
#include "search/forms/searchAgent.h"

#include "app/forms/common/guard.h"
#include "app/forms/common/reportlist.h"
#include "app/forms/mydialog.h"
#include "app/uSession.h"
#include "mapview/uColors.h"
#include "search/forms/searchCommon.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace agentsearch;
using namespace searchforms;
using searchcriteria::TOperator;

TSearchAgentForm::TSearchAgentForm(TSession& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("SearchAgentForm"));
    setWindowTitle(tr("代理人搜索"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(820, 520);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The pages are created without a parent; addTab reparents them into PageControl, which then
    // owns them.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    myAgentSheet = new QWidget;
    myAgentSheet->setObjectName(QStringLiteral("myAgentSheet"));
    PageControl->addTab(TabSheet1, tr("搜索"));
    PageControl->addTab(myAgentSheet, tr("我的代理人"));

    AgentList = ReportList(TabSheet1, "AgentList", Captions(ResultColumns()));
    SetColumnWidths(AgentList, { 120, 100, 100, 100, 32, 32, 45, 70, 32 });
    // Header alignment does not carry over to rows, so AddAgentRow sets the same alignments again
    // on each AgentList item.
    for (int column : { 4, 5 })
        AgentList->headerItem()->setTextAlignment(column, Qt::AlignHCenter);
    for (int column : { 6, 9 })
        AgentList->headerItem()->setTextAlignment(column, Qt::AlignRight);
    auto* searchLayout = new QHBoxLayout(TabSheet1);
    searchLayout->addWidget(BuildCriteria());
    // The stretch factor of 1 gives the result list all spare width, while the criteria panel
    // keeps its size hint.
    searchLayout->addWidget(AgentList, 1);

    MyList = ReportList(myAgentSheet, "MyList", Captions(MyAgentColumns()));
    SetColumnWidths(MyList, { 120, 100, 100, 32, 32, 70, 32, 60, 150 });
    (new QVBoxLayout(myAgentSheet))->addWidget(MyList);

    // This text shows only until the first search or my-agents refresh replaces it with
    // FoundText(count).
    resultPanel = new QLabel(tr("没有找到"), this);
    resultPanel->setObjectName(QStringLiteral("resultPanel"));
    resultPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(PageControl, 1);
    layout->addWidget(resultPanel);

    // PopupMenu1 serves AgentList and PopupMenu2 serves MyList. Both menus call the same slots,
    // which find their agent through MenuAgent.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    setstart1 = PopupMenu1->addAction(tr("设为起点"), this, &TSearchAgentForm::setstart1Click);
    setend1 = PopupMenu1->addAction(tr("设为终点"), this, &TSearchAgentForm::setend1Click);
    setwaypoint1 = PopupMenu1->addAction(tr("添加航标"), this, &TSearchAgentForm::setwaypoint1Click);
    PopupMenu1->addSeparator();
    Selectonmap1 = PopupMenu1->addAction(tr("在星图上选择"), this, &TSearchAgentForm::Selectonmap1Click);
    PopupMenu1->addSeparator();
    BrowseTo1 = PopupMenu1->addMenu(tr("相关信息"));
    CorporationInformation1
        = BrowseTo1->addAction(tr("公司信息"), this, &TSearchAgentForm::CorporationInformation1Click);
    FactionInformation1
        = BrowseTo1->addAction(tr("势力信息"), this, &TSearchAgentForm::FactionInformation1Click);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    MenuItem1 = PopupMenu2->addAction(tr("设为起点"), this, &TSearchAgentForm::setstart1Click);
    MenuItem2 = PopupMenu2->addAction(tr("设为终点"), this, &TSearchAgentForm::setend1Click);
    MenuItem3 = PopupMenu2->addAction(tr("添加航标"), this, &TSearchAgentForm::setwaypoint1Click);
    PopupMenu2->addSeparator();
    MenuItem5 = PopupMenu2->addAction(tr("在星图上选择"), this, &TSearchAgentForm::Selectonmap1Click);
    PopupMenu2->addSeparator();
    MenuItem7 = PopupMenu2->addMenu(tr("相关信息"));
    MenuItem8 = MenuItem7->addAction(tr("公司信息"), this, &TSearchAgentForm::CorporationInformation1Click);
    MenuItem9 = MenuItem7->addAction(tr("势力信息"), this, &TSearchAgentForm::FactionInformation1Click);

    for (QTreeWidget* list : { AgentList, MyList }) {
        QMenu* menu = list == AgentList ? PopupMenu1 : PopupMenu2;
        // m_menuList must be set before PopupMenu1Popup runs, or the visibility and texts would
        // come from the other list's selection. The request position is in viewport coordinates,
        // so it is mapped from the viewport to global coordinates.
        connect(list, &QWidget::customContextMenuRequested, this, [this, list, menu](const QPoint& pos) {
            m_menuList = list;
            PopupMenu1Popup();
            menu->popup(list->viewport()->mapToGlobal(pos));
        });
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this, list] { AgentListSelectItem(list); });
        QHeaderView* header = list->header();
        header->setSectionsClickable(true);
        header->setSortIndicatorShown(true);
        // Sorting is done by AgentListColumnClick rather than the tree's own sorting, so that slot
        // also sets the sort indicator by hand.
        connect(header, &QHeaderView::sectionClicked, this,
            [this, list](int column) { AgentListColumnClick(list, column); });
    }
    connect(PageControl, &QTabWidget::currentChanged, this, &TSearchAgentForm::PageControlChange);

    // This default can be replaced from outside, because RunAgentSearch only calls whatever
    // ShowMessage holds.
    ShowMessage = [this](const QString& text) { ShowInfo(text, this); };
    // Rows hold agent pointers from the galaxy being replaced, so both lists are emptied before
    // anything else. With no galaxy the seven object lists are emptied, but the operator lists
    // keep their entries.
    connect(&m_session, &TSession::GalaxyChanged, this, [this](TGalaxy* galaxy) {
        AgentList->clear();
        MyList->clear();
        if (galaxy)
            FillCriteriaLists();
        else
            for (QComboBox* box :
                { cbFaction, cbCorporation, cbDivision, cbRegion, cbConstellation, cbImplant, cbCloseTo })
                box->clear();
    });
    // The currentChanged connection already exists, so this switch from the first tab runs
    // PageControlChange, and MyList is filled during construction.
    PageControl->setCurrentWidget(myAgentSheet);
}

TSearchAgentForm::~TSearchAgentForm() = default;

QWidget* TSearchAgentForm::BuildCriteria()
{
    auto* panel = new QWidget(TabSheet1);
    auto* form = new QGridLayout(panel);
    form->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    // Each row puts a label in column 0 and a control in column 1. A lone control spans columns 1
    // and 2; a second widget takes column 2.
    const auto addRow = [&](const QString& label, QWidget* a, QWidget* b = nullptr) {
        form->addWidget(new QLabel(label, panel), row, 0);
        form->addWidget(a, row, 1, 1, b ? 1 : 2);
        if (b)
            form->addWidget(b, row, 2);
        ++row;
    };
    edName = new QLineEdit(panel);
    edName->setObjectName(QStringLiteral("edName"));
    addRow(tr("名称"), edName);
    cbFaction = DropDown(panel, "cbFaction");
    addRow(tr("势力"), cbFaction);
    cbCorporation = DropDown(panel, "cbCorporation");
    addRow(tr("公司"), cbCorporation);
    cbDivision = DropDown(panel, "cbDivision");
    addRow(tr("部门"), cbDivision);
    cbRegion = DropDown(panel, "cbRegion");
    SpeedButton1 = SmallButton(panel, "SpeedButton1");
    addRow(tr("星域"), cbRegion, SpeedButton1);
    cbConstellation = DropDown(panel, "cbConstellation");
    SpeedButton2 = SmallButton(panel, "SpeedButton2");
    addRow(tr("星座"), cbConstellation, SpeedButton2);
    opLevel = OperatorList(panel, "opLevel");
    spinLevel = new QSpinBox(panel);
    spinLevel->setObjectName(QStringLiteral("spinLevel"));
    // Level accepts 0–99 and starts at 1; quality below accepts −999 to 999 and starts at 0.
    spinLevel->setRange(0, 99);
    spinLevel->setValue(1);
    addRow(tr("等级"), opLevel, spinLevel);
    opQuality = OperatorList(panel, "opQuality");
    spinQuality = new QSpinBox(panel);
    spinQuality->setObjectName(QStringLiteral("spinQuality"));
    spinQuality->setRange(-999, 999);
    addRow(tr("质量"), opQuality, spinQuality);
    opSec = OperatorList(panel, "opSec");
    cbSec = SecurityList(panel);
    addRow(tr("安全等级"), opSec, cbSec);
    opRS = OperatorList(panel, "opRS");
    edRS = new QLineEdit(panel);
    edRS->setObjectName(QStringLiteral("edRS"));
    addRow(tr("声望"), opRS, edRS);
    cbCloseTo = DropDown(panel, "cbCloseTo");
    addRow(tr("相对于"), cbCloseTo);
    cbImplant = DropDown(panel, "cbImplant");
    addRow(tr("植入体奖励"), cbImplant);
    // Both radio buttons share a parent, so they are mutually exclusive. Criteria reads only rbOR,
    // so AND is the result whenever OR is not ticked.
    rbAND = new QRadioButton(tr("且"), panel);
    rbAND->setObjectName(QStringLiteral("rbAND"));
    rbAND->setChecked(true);
    rbOR = new QRadioButton(tr("或"), panel);
    rbOR->setObjectName(QStringLiteral("rbOR"));
    form->addWidget(rbAND, row, 1);
    form->addWidget(rbOR, row++, 2);
    btnReset = new QPushButton(tr("重设"), panel);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    BitBtn2 = new QPushButton(tr("搜索"), panel);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    form->addWidget(btnReset, row, 1);
    form->addWidget(BitBtn2, row++, 2);
    // The link target is a bare "#"; activating it only emits linkActivated, which leads to
    // Label13Click.
    Label13 = new QLabel(
        tr("<a href=\"#\" style=\"color: navy\">请协助我们完善植入体数据库，点击这里进入</a>"), panel);
    Label13->setObjectName(QStringLiteral("Label13"));
    Label13->setWordWrap(true);
    form->addWidget(Label13, row++, 0, 1, 3);
    // Stretching the empty row after the last one pushes all criteria rows to the top of the
    // panel.
    form->setRowStretch(row, 1);

    connect(edName, &QLineEdit::textChanged, this, &TSearchAgentForm::edNameChange);
    // Every drop-down, including the operator lists and cbCloseTo, only updates its own highlight
    // here. No search runs until BitBtn2 is pressed, and the spin boxes, cbSec and edRS have no
    // handler at all.
    for (QComboBox* box : { cbFaction, cbCorporation, cbDivision, cbRegion, cbConstellation, opLevel,
             opQuality, opSec, opRS, cbCloseTo, cbImplant })
        connect(box, &QComboBox::currentIndexChanged, this, &TSearchAgentForm::cbFactionChange);
    connect(SpeedButton1, &QToolButton::clicked, this, &TSearchAgentForm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TSearchAgentForm::SpeedButton2Click);
    connect(btnReset, &QPushButton::clicked, this, &TSearchAgentForm::btnResetClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TSearchAgentForm::BitBtn2Click);
    connect(Label13, &QLabel::linkActivated, this, &TSearchAgentForm::Label13Click);
    return panel;
}

// ---------------------------------------------------------------- criteria

void TSearchAgentForm::FillCriteriaLists()
{
    // Without a galaxy the lists keep whatever entries they had.
    const TGalaxy* galaxy = m_session.Galaxy();
    if (!galaxy)
        return;
    FillItems(cbFaction, searchcriteria::CriteriaItems(galaxy->Factions));
    FillItems(cbRegion, searchcriteria::CriteriaItems(galaxy->Regions));
    FillItems(cbConstellation, searchcriteria::CriteriaItems(galaxy->Constellations));
    FillItems(cbCorporation, searchcriteria::CriteriaItems(galaxy->Corporations, /*keys=*/true));
    FillItems(cbDivision, searchcriteria::CriteriaItems(galaxy->Divisions));
    FillItems(cbImplant, ImplantItems(*galaxy));
    // Resetting after the refill leaves each list on its first entry with no highlight.
    btnResetClick();
}

void TSearchAgentForm::btnResetClick()
{
    edName->clear();
    for (QComboBox* box : { cbFaction, cbCorporation, cbDivision, cbRegion, cbConstellation, opLevel,
             opQuality, opSec, opRS, cbCloseTo, cbImplant }) {
        // An empty list gets index −1, because index 0 does not exist. The spin boxes, cbSec, edRS
        // and the AND/OR choice keep their values.
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
        MarkActive(box, false);
    }
    MarkActive(edName, false);
}

void TSearchAgentForm::cbFactionChange()
{
    // Index 0 and −1 both count as inactive, so only a choice after the first entry is
    // highlighted. The cast also guards against a null sender when the slot is called directly.
    if (auto* box = qobject_cast<QComboBox*>(sender()))
        MarkActive(box, box->currentIndex() > 0);
}

void TSearchAgentForm::edNameChange()
{
    MarkActive(edName, !edName->text().isEmpty());
}

TAgentCriteria TSearchAgentForm::Criteria() const
{
    TAgentCriteria c;
    c.Name = edName->text();
    c.Faction = ChosenObject<TFaction>(cbFaction);
    c.Corporation = ChosenObject<TCorporation>(cbCorporation);
    c.Division = ChosenObject<TDivision>(cbDivision);
    c.Region = ChosenObject<TRegion>(cbRegion);
    c.Constellation = ChosenObject<TConstellation>(cbConstellation);
    c.LevelOp = OperatorOf(opLevel);
    c.Level = spinLevel->value();
    c.QualityOp = OperatorOf(opQuality);
    c.Quality = spinQuality->value();
    c.SecurityOp = OperatorOf(opSec);
    c.Security = cbSec->currentText();
    c.StandingOp = OperatorOf(opRS);
    c.Standing = edRS->text();
    c.Implant = ChosenObject<TImplantType>(cbImplant);
    c.Or = rbOR->isChecked();
    return c;
}

TSystem* TSearchAgentForm::ReferenceSystem() const
{
    return ReferenceOf(m_session, cbCloseTo);
}

void TSearchAgentForm::SpeedButton1Click()
{
    // This does nothing unless a reference entry past index 0 is chosen. In that case it copies
    // that system's region into cbRegion; the constellation button below does the same for
    // cbConstellation.
    if (const TSystem* system = cbCloseTo->currentIndex() > 0 ? ReferenceSystem() : nullptr)
        ChooseObject(cbRegion, system->Region);
}

void TSearchAgentForm::SpeedButton2Click()
{
    if (const TSystem* system = cbCloseTo->currentIndex() > 0 ? ReferenceSystem() : nullptr)
        ChooseObject(cbConstellation, system->Constellation);
}

// ---------------------------------------------------------------- searching

void TSearchAgentForm::BitBtn2Click()
{
    RunAgentSearch();
}

void TSearchAgentForm::RunAgentSearch()
{
    TGalaxy* galaxy = m_session.Galaxy();
    // Repaints are held off while rows are cleared and added, and allowed again only after the
    // busy cursor's scope closes.
    AgentList->setUpdatesEnabled(false);
    AgentList->clear();
    int count = 0;
    {
        TBusyCursor busy;
        // The standing text is rewritten in the field itself, but only when an operator is chosen,
        // so the user sees the form that was searched.
        if (opRS->currentIndex() > 0)
            edRS->setText(RewriteStanding(edRS->text()));
        QString error;
        std::vector<TAgent*> agents;
        // Without a galaxy, agents stays empty and the status reports zero found. FindAgents can
        // also report a message through error, which is shown after the guarded call.
        Guarded([&] {
            if (galaxy)
                agents = FindAgents(*galaxy, Criteria(), &error);
        });
        if (!error.isEmpty() && ShowMessage)
            ShowMessage(error);
        std::vector<qint32> jumps;
        const bool withJumps = galaxy && cbCloseTo->currentIndex() > 0;
        // The loop below reads jumps[i] for each agents[i], so it relies on StoreJumps giving one
        // entry per agent in the same order.
        if (withJumps)
            jumps = StoreJumps(*galaxy, ReferenceSystem(), agents);
        for (std::size_t i = 0; i < agents.size(); ++i) {
            // With no reference each jumps cell is a single space; for example, three hits give
            // three blank cells and FoundText(3).
            const QString cell = withJumps ? searchdistances::JumpsText(jumps[i]) : QStringLiteral(" ");
            AddAgentRow(AgentList, agents[i], ResultRowTexts(*agents[i], cell));
        }
        count = int(agents.size());
    }
    AgentList->setUpdatesEnabled(true);
    resultPanel->setText(FoundText(count));
}

void TSearchAgentForm::AddAgentRow(QTreeWidget* list, TAgent* agent, const QStringList& texts)
{
    auto* item = new QTreeWidgetItem(list, texts);
    // Column 0's UserRole holds the agent pointer that SelectedAgent reads back.
    item->setData(0, Qt::UserRole, PointerData(agent));
    if (list == AgentList) {
        for (int column : { 4, 5 })
            item->setTextAlignment(column, Qt::AlignHCenter | Qt::AlignVCenter);
        for (int column : { 6, 9 })
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TSearchAgentForm::RefreshMyAgents()
{
    MyList->clear();
    int count = 0;
    if (const TGalaxy* galaxy = m_session.Galaxy())
        for (TAgent* agent : MyAgents(*galaxy)) {
            AddAgentRow(MyList, agent, MyAgentRowTexts(*agent));
            ++count;
        }
    // This overwrites the status line, so the count shown after a refresh is that of the user's
    // agents, not of the last search.
    resultPanel->setText(FoundText(count));
}

void TSearchAgentForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // FormShow runs on every show, so reopening the window refreshes the reference list and
    // MyList.
    FormShow();
}

void TSearchAgentForm::FormShow()
{
    if (const TGalaxy* galaxy = m_session.Galaxy())
        FillCloseTo(cbCloseTo, *galaxy, tr("当前选择星系"));
    RefreshMyAgents();
}

void TSearchAgentForm::PageControlChange()
{
    // Returning to the search tab leaves the list and the status text as they were.
    if (PageControl->currentWidget() == myAgentSheet)
        RefreshMyAgents();
}

// ---------------------------------------------------------------- lists

TAgent* TSearchAgentForm::SelectedAgent(const QTreeWidget* list) const
{
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    // With several rows selected, only the first one counts.
    return selected.isEmpty() ? nullptr : PointerOf<TAgent>(selected.first()->data(0, Qt::UserRole));
}

void TSearchAgentForm::AgentListSelectItem(QTreeWidget* list)
{
    if (TAgent* agent = SelectedAgent(list))
        m_session.ShowAgent(agent, false, false);
}

void TSearchAgentForm::AgentListColumnClick(QTreeWidget* list, int column)
{
    const QString caption = (list == AgentList ? ResultColumns() : MyAgentColumns()).value(column);
    // m_sortColumn and m_ascending are shared by both lists. For example, clicking a caption gives
    // ascending order, clicking it again gives descending, and then clicking another caption gives
    // ascending. A column past the captions yields an empty caption.
    m_ascending = caption == m_sortColumn ? !m_ascending : true;
    m_sortColumn = caption;
    SortRows<TAgent>(list, [this](const TAgent& a, const TAgent& b) {
        return CompareAgents(a, b, m_sortColumn, m_ascending) < 0;
    });
    list->header()->setSortIndicator(column, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

TAgent* TSearchAgentForm::MenuAgent() const
{
    // Before any menu has opened, m_menuList is null and AgentList is used.
    return SelectedAgent(m_menuList ? m_menuList : AgentList);
}

void TSearchAgentForm::PopupMenu1Popup()
{
    const TAgent* agent = MenuAgent();
    const TSystem* system = agent ? agent->System : nullptr;
    // When no row is selected or the agent has no system, the route and map actions of both menus
    // are hidden. The corporation and faction entries stay visible.
    for (QAction* action :
        { setstart1, setend1, setwaypoint1, Selectonmap1, MenuItem1, MenuItem2, MenuItem3, MenuItem5 })
        action->setVisible(system != nullptr);
    if (!system)
        return;
    // Only PopupMenu1's four actions get the system name in their text; PopupMenu2's keep their
    // fixed captions.
    setstart1->setText(tr("将 %1 设为起点").arg(system->Name));
    setend1->setText(tr("将 %1 设为终点").arg(system->Name));
    setwaypoint1->setText(tr("将 %1 添加为航标").arg(system->Name));
    Selectonmap1->setText(QStringLiteral("select %1 on map").arg(system->Name));
}

void TSearchAgentForm::setstart1Click()
{
    // The slot checks the agent and its system again, because either menu can trigger it.
    if (const TAgent* agent = MenuAgent(); agent && agent->System)
        m_session.SetStart(agent->System);
}

void TSearchAgentForm::setend1Click()
{
    if (const TAgent* agent = MenuAgent(); agent && agent->System)
        m_session.SetEnd(agent->System);
}

void TSearchAgentForm::setwaypoint1Click()
{
    if (const TAgent* agent = MenuAgent(); agent && agent->System)
        m_session.AddWaypoint(agent->System);
}

void TSearchAgentForm::Selectonmap1Click()
{
    if (const TAgent* agent = MenuAgent(); agent && agent->System)
        SelectOnMap(m_session, agent->System);
}

void TSearchAgentForm::CorporationInformation1Click()
{
    if (const TAgent* agent = MenuAgent())
        m_session.ShowCorporationPage(agent->Corporation);
}

void TSearchAgentForm::FactionInformation1Click()
{
    // The faction comes from the agent's corporation through CorporationFaction.
    if (const TAgent* agent = MenuAgent())
        m_session.ShowFactionPage(agent->CorporationFaction());
}

void TSearchAgentForm::Label13Click()
{
    // When no implant window is supplied, the link does nothing.
    if (OpenImplantWindow)
        OpenImplantWindow();
}
