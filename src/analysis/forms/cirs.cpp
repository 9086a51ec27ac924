/*
 * Lets the user pick a start system and lists, for each row that ::Analyse returns, the region,
 * system, jump count, security and station, and turns the selected rows into a round trip for the
 * route planner. The start combo mirrors m_entries index for index. FormShow rebuilds both, and
 * AnalyseFrom appends to both. Each row keeps a raw station pointer, so a GalaxyChanged signal
 * clears the rows, the entries and the combo together. Analysis and trip planning run inside
 * Guarded with ShowMessage as the error sink. Row selection is passed on to the session.
 */
#include "analysis/forms/cirs.h"

#include "app/forms/common/guard.h"
#include "app/forms/common/reportlist.h"
#include "app/forms/mydialog.h"
#include "app/uSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The pointer travels as a plain integer in the row's UserRole data. It stays valid only while the
// galaxy lives, which is why the rows are cleared on GalaxyChanged.
QVariant StationData(TStation* station)
{
    return QVariant::fromValue(quintptr(station));
}

// A null item gives null. So does an item with no UserRole data, because an empty QVariant
// converts to the integer 0.
TStation* ItemStation(const QTreeWidgetItem* item)
{
    return item ? reinterpret_cast<TStation*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

// Builds a push button with one of the style's standard icons. The object name lets the button be
// found by name.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption, QStyle::StandardPixmap icon)
{
    auto* button = new QPushButton(parent->style()->standardIcon(icon), caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

// Builds the widgets and layouts, then wires the buttons, the list selection and the session's
// galaxy change.
TCIRSform::TCIRSform(TSession& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("CIRSform"));
    setWindowTitle(tr("星域中最近的星系"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    resize(560, 420);

    cbCharacter = new QComboBox(this);
    cbCharacter->setObjectName(QStringLiteral("cbCharacter"));
    cbCharacter->setMinimumWidth(160);
    cbMarket = new QCheckBox(tr("包含市场"), this);
    cbMarket->setObjectName(QStringLiteral("cbMarket"));
    cbMarket->setChecked(true);
    BitBtn1 = Button(this, "BitBtn1", tr("搜索"), QStyle::SP_FileDialogContentsView);
    BitBtn3 = Button(this, "BitBtn3", tr("计划航线"), QStyle::SP_ArrowRight);
    BitBtn2 = Button(this, "BitBtn2", tr("确定"), QStyle::SP_DialogOkButton);
    // Column indexes used by Analyse: 0 region, 1 system, 2 jumps, 3 security, 4 station.
    stationList = ReportList(
        this, "stationList", { tr("星域"), tr("星系"), tr("跳数"), tr("安全等级"), tr("空间站") });
    stationList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    stationList->setSelectionBehavior(QAbstractItemView::SelectRows);
    EnableColumnSort(stationList);

    auto* top = new QHBoxLayout;
    top->addWidget(cbCharacter, 1);
    top->addWidget(cbMarket);
    top->addWidget(BitBtn1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BitBtn3);
    bottom->addStretch(1);
    bottom->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(stationList, 1);
    layout->addLayout(bottom);

    connect(BitBtn1, &QPushButton::clicked, this, &TCIRSform::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TCIRSform::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TCIRSform::BitBtn2Click);
    connect(stationList, &QTreeWidget::itemSelectionChanged, this, &TCIRSform::stationListSelectItem);
    // The rows and the entries point into the model: they go with it.
    connect(&m_session, &TSession::GalaxyChanged, this, [this] {
        stationList->clear();
        m_entries.clear();
        cbCharacter->clear();
    });

    // The default sink shows a dialog. Guarded receives this same function, so replacing
    // ShowMessage also redirects error reports.
    ShowMessage = [this](const QString& text) { ::ShowInfo(text, this); };
}

void TCIRSform::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only shows that come from inside the application rebuild the start list. A show from the
    // window system, such as restoring from minimised, keeps the current choice.
    if (!event->spontaneous())
        FormShow();
}

void TCIRSform::FormShow()
{
    const TGalaxy* galaxy = m_session.Galaxy();
    // With no galaxy loaded, the list and the combo end up empty.
    m_entries = galaxy ? StartEntries(*galaxy) : std::vector<TStartEntry> {};
    cbCharacter->clear();
    for (const TStartEntry& entry : m_entries)
        cbCharacter->addItem(entry.Text);
    // Starts with nothing chosen, so SelectedEntry returns null until the user picks an entry.
    cbCharacter->setCurrentIndex(-1);
}

const TStartEntry* TCIRSform::SelectedEntry() const
{
    const int index = cbCharacter->currentIndex();
    // The combo reports -1 when nothing is chosen, and any index outside m_entries also gives
    // null, for example index 3 with three entries.
    return index >= 0 && index < int(m_entries.size()) ? &m_entries[std::size_t(index)] : nullptr;
}

void TCIRSform::AnalyseFrom(TSystem* system)
{
    if (!system)
        return;
    // Each call appends a new entry, even for a system already in the list. The entry stays until
    // the next FormShow or galaxy change.
    m_entries.push_back(SystemStartEntry(system));
    cbCharacter->addItem(m_entries.back().Text);
    cbCharacter->setCurrentIndex(cbCharacter->count() - 1);
    // Draws the new combo entry at once, before the analysis holds the event loop.
    repaint();
    Guarded([this, system] { Analyse(system); }, ShowMessage);
}

void TCIRSform::BitBtn1Click()
{
    // SearchStart chooses the start from the chosen entry or the session's selected system. A null
    // System comes with the message to show instead.
    const TStartChoice choice = SearchStart(SelectedEntry(), m_session.SelectedSystem());
    if (!choice.System) {
        ShowMessage(choice.Message);
        return;
    }
    Guarded([this, &choice] { Analyse(choice.System); }, ShowMessage);
}

void TCIRSform::Analyse(TSystem* start)
{
    const TGalaxy* galaxy = m_session.Galaxy();
    TBusyCursor busy;
    // Switching updates off avoids a redraw per inserted row. The scope guard switches them back
    // on at every exit, including the early return and an exception.
    stationList->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { stationList->setUpdatesEnabled(true); });
    stationList->clear();
    // The list is cleared before this check, so a missing galaxy or start leaves the list empty.
    if (!galaxy || !start)
        return;
    for (const TClosestRow& row : ::Analyse(*galaxy, m_solver, start, cbMarket->isChecked())) {
        // Records the row's jump count on the station object itself.
        row.Station->JumpScratch = row.Jumps;
        auto* item = new TReportItem(stationList);
        item->setText(0, row.Region ? row.Region->Name : QString());
        item->setText(1, row.System->Name);
        item->setText(2, QString::number(row.Jumps));
        // Sorting uses the number stored in SortKeyRole rather than the text, so 9 jumps sorts
        // before 10 instead of after it.
        item->setData(2, SortKeyRole, row.Jumps);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(3, SecurityText(row.System->Security));
        item->setData(3, SortKeyRole, row.System->Security);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(4, row.Station->Name);
        item->setData(0, Qt::UserRole, StationData(row.Station));
    }
    // New rows arrive in the order ::Analyse gives them, so a list the user has already sorted is
    // sorted again by its current column and direction.
    if (stationList->property("sorted").toBool())
        stationList->sortItems(stationList->sortColumn(), stationList->header()->sortIndicatorOrder());
}

void TCIRSform::PlanTrip()
{
    // The selected rows in list order.
    std::vector<TStation*> stations;
    // Walks the rows top to bottom so the stations keep the list's visible order, whatever order
    // the user selected them in.
    for (int i = 0; i < stationList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = stationList->topLevelItem(i);
        if (item->isSelected())
            if (TStation* station = ItemStation(item))
                stations.push_back(station);
    }
    if (stations.empty()) {
        ShowMessage(NoStationSelectedMessage);
        return;
    }
    // TripStart picks the trip's starting point from the same two sources as the search, and may
    // refuse with a message.
    const TStartChoice choice = TripStart(SelectedEntry(), m_session.SelectedSystem());
    if (!choice.System) {
        ShowMessage(choice.Message);
        return;
    }
    // The trip from ::PlanTrip is converted into plan entries and replaces the session's plan.
    m_session.SetPlanEntries(TripPlanEntries(::PlanTrip(choice.System, stations)));
    ShowMessage(TripLoadedMessage);
}

void TCIRSform::BitBtn3Click()
{
    Guarded([this] { PlanTrip(); }, ShowMessage);
}

void TCIRSform::BitBtn2Click()
{
    close();
}

void TCIRSform::stationListSelectItem()
{
    // Clearing the list also fires a selection change, and that case stops here.
    if (stationList->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem* item = stationList->currentItem();
    // With extended selection the current item can be unselected, for example after a Ctrl-click
    // removes it. In that case the first selected row is used.
    if (!item || !item->isSelected()) {
        const QList<QTreeWidgetItem*> selected = stationList->selectedItems();
        item = selected.isEmpty() ? nullptr : selected.first();
    }
    if (TStation* station = ItemStation(item))
        m_session.SelectStation(station);
}
