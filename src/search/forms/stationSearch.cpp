/*
 * Builds and runs the station search window: criteria and results on one tab, the user's own
 * stations on another, and a found-count label below. Criteria reads the controls into a
 * TStationCriteria. RunStationSearch passes it to FindStations and, when cbCloseTo has a reference
 * entry chosen, adds jump counts from StoreJumps. Loading a galaxy refills the criteria lists and
 * unloading empties them; the reference list is refilled each time the window is shown. Controls
 * that narrow the search are coloured through MarkActive, and m_filling keeps the service-tick
 * handler quiet while the form sets ticks itself. Selecting a row in either list asks the session
 * to show that station.
 */
#include "search/forms/stationSearch.h"

#include "app/forms/common/guard.h"
#include "app/forms/common/reportlist.h"
#include "app/forms/mydialog.h"
#include "app/uSession.h"
#include "search/forms/searchCommon.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace stationsearch;
using namespace searchforms;

TStationSearchForm::TStationSearchForm(TSession& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("StationSearchForm"));
    setWindowTitle(tr("空间站搜索"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(860, 520);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    myStations = new QWidget;
    myStations->setObjectName(QStringLiteral("myStations"));
    tabs->addTab(TabSheet1, tr("搜索"));
    tabs->addTab(myStations, tr("我的空间站"));

    // The column names become translated captions. StationListColumnClick still looks columns up
    // by the untranslated names.
    StationList = ReportList(TabSheet1, "StationList", Captions(ResultColumns()));
    SetColumnWidths(StationList, { 250, 80, 80, 50, 150, 32 });
    // Column 3 is right aligned in the header and again in every result row that RunStationSearch
    // adds.
    StationList->headerItem()->setTextAlignment(3, Qt::AlignRight);
    auto* searchLayout = new QHBoxLayout(TabSheet1);
    searchLayout->addWidget(BuildCriteria());
    searchLayout->addWidget(StationList, 1);
    MyList = ReportList(myStations, "MyList", Captions(MyStationColumns()));
    SetColumnWidths(MyList, { 150, 120, 150, 250 });
    (new QVBoxLayout(myStations))->addWidget(MyList);

    resultPanel = new QLabel(tr("没有找到"), this);
    resultPanel->setObjectName(QStringLiteral("resultPanel"));
    resultPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(tabs, 1);
    layout->addWidget(resultPanel);

    // Both lists share one handler, which is told which list fired.
    for (QTreeWidget* list : { StationList, MyList })
        connect(
            list, &QTreeWidget::itemSelectionChanged, this, [this, list] { StationListSelectItem(list); });
    // Header clicks are handled by StationListColumnClick, which reorders rows itself through
    // SortRows.
    QHeaderView* header = StationList->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    connect(header, &QHeaderView::sectionClicked, this, &TStationSearchForm::StationListColumnClick);
    connect(tabs, &QTabWidget::currentChanged, this, &TStationSearchForm::tabsChange);

    ShowMessage = [this](const QString& text) { ShowInfo(text, this); };
    connect(&m_session, &TSession::GalaxyChanged, this, [this](TGalaxy* galaxy) {
        // The rows hold pointers into the galaxy that was current, so both lists are emptied on
        // any change before refilling.
        StationList->clear();
        MyList->clear();
        if (galaxy) {
            FillCriteriaLists();
            return;
        }
        for (QComboBox* box : { cbCorporation, cbRegion, cbConstellation, cbCloseTo })
            box->clear();
        facilityList->clear();
    });
}

TStationSearchForm::~TStationSearchForm() = default;

QWidget* TStationSearchForm::BuildCriteria()
{
    auto* panel = new QWidget(TabSheet1);
    auto* form = new QGridLayout(panel);
    form->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    // The label goes in column 0. Without b, a spans columns 1 and 2; with b, a takes column 1 and
    // b column 2.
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
    cbCorporation = DropDown(panel, "cbCorporation");
    addRow(tr("公司"), cbCorporation);
    cbRegion = DropDown(panel, "cbRegion");
    SpeedButton1 = SmallButton(panel, "SpeedButton1");
    addRow(tr("星域"), cbRegion, SpeedButton1);
    cbConstellation = DropDown(panel, "cbConstellation");
    SpeedButton2 = SmallButton(panel, "SpeedButton2");
    addRow(tr("星座"), cbConstellation, SpeedButton2);
    opSec = OperatorList(panel, "opSec");
    cbSec = SecurityList(panel);
    addRow(tr("安全等级"), opSec, cbSec);
    facilityList = new QListWidget(panel);
    facilityList->setObjectName(QStringLiteral("facilityList"));
    // The services label and list each span all three columns.
    form->addWidget(new QLabel(tr("服务（始终且）"), panel), row++, 0, 1, 3);
    form->addWidget(facilityList, row++, 0, 1, 3);
    cbCloseTo = DropDown(panel, "cbCloseTo");
    addRow(tr("相对于"), cbCloseTo);
    rbAND = new QRadioButton(tr("且"), panel);
    rbAND->setObjectName(QStringLiteral("rbAND"));
    rbAND->setChecked(true);
    rbOR = new QRadioButton(tr("或"), panel);
    rbOR->setObjectName(QStringLiteral("rbOR"));
    form->addWidget(rbAND, row, 1);
    form->addWidget(rbOR, row++, 2);
    btnReset = new QPushButton(tr("重置"), panel);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    BitBtn2 = new QPushButton(tr("搜索"), panel);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    form->addWidget(btnReset, row, 1);
    form->addWidget(BitBtn2, row++, 2);

    connect(edName, &QLineEdit::textChanged, this, &TStationSearchForm::edNameChange);
    // The three lists share one handler, which finds the changed box through sender().
    for (QComboBox* box : { cbCorporation, cbRegion, cbConstellation })
        connect(box, &QComboBox::currentIndexChanged, this, &TStationSearchForm::cbCorporationChange);
    connect(facilityList, &QListWidget::itemChanged, this, &TStationSearchForm::facilityListClickCheck);
    connect(SpeedButton1, &QToolButton::clicked, this, &TStationSearchForm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TStationSearchForm::SpeedButton2Click);
    connect(btnReset, &QPushButton::clicked, this, &TStationSearchForm::btnResetClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TStationSearchForm::BitBtn2Click);
    return panel;
}

// ---------------------------------------------------------------- criteria

void TStationSearchForm::FillCriteriaLists()
{
    const TGalaxy* galaxy = m_session.Galaxy();
    if (!galaxy)
        return;
    FillItems(cbRegion, searchcriteria::CriteriaItems(galaxy->Regions));
    FillItems(cbConstellation, searchcriteria::CriteriaItems(galaxy->Constellations));
    FillItems(cbCorporation, searchcriteria::CriteriaItems(galaxy->Corporations, /*keys=*/true));
    {
        // m_filling is set so the items added and ticked here do not run facilityListClickCheck;
        // the scope guard clears it again.
        m_filling = true;
        const auto done = qScopeGuard([this] { m_filling = false; });
        facilityList->clear();
        for (const searchcriteria::TListItem& service : ServiceItems(*galaxy)) {
            auto* item = new QListWidgetItem(service.Text, facilityList);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(Qt::Unchecked);
            item->setData(Qt::UserRole, PointerData(service.Object));
        }
    }
    // FillItems blocks signals, so the reset is what chooses item 0 in each list and clears the
    // active colours.
    btnResetClick();
}

void TStationSearchForm::btnResetClick()
{
    edName->clear();
    for (QComboBox* box : { cbRegion, cbConstellation, cbCorporation, opSec }) {
        // An empty box is set to -1 instead of 0. cbSec, cbCloseTo and the AND/OR choice keep
        // their values.
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
        MarkActive(box, false);
    }
    {
        m_filling = true;
        const auto done = qScopeGuard([this] { m_filling = false; });
        for (int i = 0; i < facilityList->count(); ++i)
            facilityList->item(i)->setCheckState(Qt::Unchecked);
    }
    MarkActive(edName, false);
    MarkActive(facilityList, false);
}

void TStationSearchForm::cbCorporationChange()
{
    // Index 0 is the no-choice item, so only a later item marks the box active.
    if (auto* box = qobject_cast<QComboBox*>(sender()))
        MarkActive(box, box->currentIndex() > 0);
}

void TStationSearchForm::edNameChange()
{
    MarkActive(edName, !edName->text().isEmpty());
}

void TStationSearchForm::facilityListClickCheck()
{
    if (m_filling)
        return;
    // Builds the full criteria only to count the ticked services.
    MarkActive(facilityList, !Criteria().Services.empty());
}

TStationCriteria TStationSearchForm::Criteria() const
{
    TStationCriteria c;
    c.Name = edName->text();
    c.Corporation = ChosenObject<TCorporation>(cbCorporation);
    c.Region = ChosenObject<TRegion>(cbRegion);
    c.Constellation = ChosenObject<TConstellation>(cbConstellation);
    c.SecurityOp = OperatorOf(opSec);
    // The security level is passed as the chosen item's text.
    c.Security = cbSec->currentText();
    for (int i = 0; i < facilityList->count(); ++i)
        if (const QListWidgetItem* item = facilityList->item(i); item->checkState() == Qt::Checked)
            c.Services.push_back(PointerOf<const TFacility>(item->data(Qt::UserRole)));
    c.Or = rbOR->isChecked();
    return c;
}

TSystem* TStationSearchForm::ReferenceSystem() const
{
    return ReferenceOf(m_session, cbCloseTo);
}

void TStationSearchForm::SpeedButton1Click()
{
    // Only a chosen reference entry can give a system. ChooseObject leaves cbRegion unchanged when
    // no item carries the region. A change fires cbCorporationChange, which marks the box active.
    if (const TSystem* system = cbCloseTo->currentIndex() > 0 ? ReferenceSystem() : nullptr)
        ChooseObject(cbRegion, system->Region);
}

void TStationSearchForm::SpeedButton2Click()
{
    if (const TSystem* system = cbCloseTo->currentIndex() > 0 ? ReferenceSystem() : nullptr)
        ChooseObject(cbConstellation, system->Constellation);
}

// ---------------------------------------------------------------- searching

void TStationSearchForm::BitBtn2Click()
{
    RunStationSearch();
}

void TStationSearchForm::RunStationSearch()
{
    TGalaxy* galaxy = m_session.Galaxy();
    // Updates stay off while the rows are added and are turned back on after the busy cursor's
    // scope ends.
    StationList->setUpdatesEnabled(false);
    StationList->clear();
    int count = 0;
    {
        TBusyCursor busy;
        QString error;
        std::vector<TStation*> stations;
        // Without a galaxy, stations stays empty and the label reads the count for 0.
        Guarded([&] {
            if (galaxy)
                stations = FindStations(*galaxy, Criteria(), &error);
        });
        if (!error.isEmpty() && ShowMessage)
            ShowMessage(error);
        // When item 0 of cbCloseTo is chosen, every jumps cell is a single space. Otherwise
        // jumps[i] belongs to stations[i].
        const bool withJumps = galaxy && cbCloseTo->currentIndex() > 0;
        std::vector<qint32> jumps;
        if (withJumps)
            jumps = StoreJumps(*galaxy, ReferenceSystem(), stations);
        for (std::size_t i = 0; i < stations.size(); ++i) {
            const QString cell = withJumps ? searchdistances::JumpsText(jumps[i]) : QStringLiteral(" ");
            auto* item = new QTreeWidgetItem(StationList, ResultRowTexts(*stations[i], cell));
            item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
            // The station pointer on column 0 is used both for selection and for sorting.
            item->setData(0, Qt::UserRole, PointerData(stations[i]));
        }
        count = int(stations.size());
    }
    StationList->setUpdatesEnabled(true);
    resultPanel->setText(FoundText(count));
}

void TStationSearchForm::RefreshMyStations()
{
    MyList->clear();
    int count = 0;
    if (const TGalaxy* galaxy = m_session.Galaxy())
        Guarded([&] {
            // The label shows mine.Count, not the number of rows added.
            const TMyStations mine = MyStations(*galaxy, galaxy->CustomConnection);
            for (const TMyStationRow& row : mine.Rows) {
                auto* item = new QTreeWidgetItem(MyList, MyStationRowTexts(row));
                item->setData(0, Qt::UserRole, PointerData(row.Station));
            }
            count = mine.Count;
        });
    resultPanel->setText(FoundText(count));
}

void TStationSearchForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // cbCloseTo is rebuilt each time the window is shown, which chooses its first entry again.
    FormShow();
}

void TStationSearchForm::FormShow()
{
    if (const TGalaxy* galaxy = m_session.Galaxy())
        FillCloseTo(cbCloseTo, *galaxy, tr("已选择的星系"));
    // The own-stations list is reread only while its tab is the current one.
    if (tabs->currentWidget() == myStations)
        RefreshMyStations();
}

void TStationSearchForm::tabsChange()
{
    if (tabs->currentWidget() == myStations)
        RefreshMyStations();
}

// ---------------------------------------------------------------- lists

void TStationSearchForm::StationListSelectItem(QTreeWidget* list)
{
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    // Only the first selected row is shown.
    if (!selected.isEmpty())
        m_session.ShowStation(PointerOf<TStation>(selected.first()->data(0, Qt::UserRole)), false);
}

void TStationSearchForm::StationListColumnClick(int column)
{
    // Column names come from ResultColumns. A column outside the list gives an empty name.
    const QString caption = ResultColumns().value(column);
    // A second click on the same column flips the order, and a new column starts ascending. For
    // example, clicking one column twice gives ascending, then descending.
    m_ascending = caption == m_sortColumn ? !m_ascending : true;
    m_sortColumn = caption;
    // The comparator reads m_sortColumn and m_ascending, which were set just above, and compares
    // the stations held in each row's column 0.
    SortRows<TStation>(StationList, [this](const TStation& a, const TStation& b) {
        return CompareStations(a, b, m_sortColumn, m_ascending) < 0;
    });
    StationList->header()->setSortIndicator(column, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}
