/*
 * Lists each region with its central system, average jump count and number of systems, and for the
 * selected row lists the central system's jump distances to other systems, with a bar chart
 * counting systems at each distance. FillRegionList builds the region rows from RankRegions.
 * Selecting a row sets off ShowJumpList, which rebuilds the jump list and the chart from JumpList.
 * btnStart both starts and cancels a TRegionCentralTask: its Progress signal feeds the bars, and
 * its Finished signal writes the tables and may install them as the data file. Rows hold raw
 * TSystem pointers into the session's galaxy, and the caption CancelCaption doubles as the
 * "generating" state that most handlers check.
 */
#include "analysis/forms/regionCentral.h"

#include "analysis/uProcessRegionCentral.h"
#include "analysis/uRegionCentralTask.h"
#include "app/forms/common/guard.h"
#include "app/forms/common/reportlist.h"
#include "app/forms/mydialog.h"
#include "app/uSession.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSplitter>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

const QString GeneratorName = QStringLiteral("QOR Map region central generator");

// The system pointer is stored as an integer in column 0's Qt::UserRole and is read back by
// ItemSystem. The row owns nothing, and the pointer is only good while the galaxy it came from is
// loaded.
QVariant SystemData(TSystem* system)
{
    return QVariant::fromValue(quintptr(system));
}

TSystem* ItemSystem(const QTreeWidgetItem* item)
{
    // A null item, meaning no current row, gives null, so every menu and selection handler that
    // calls this simply does nothing.
    return item ? reinterpret_cast<TSystem*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QProgressBar* NamedProgress(QWidget* parent, const char* name)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    // The bars show no text of their own; the counts appear in rgnLabel and calcLabel beside them.
    bar->setTextVisible(false);
    return bar;
}

QAction* MenuItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

TRegionCentralForm::TRegionCentralForm(TSession& session, const QString& appFolder, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_appFolder(appFolder)
    , m_task(new TRegionCentralTask(this))
    , m_clock(new QTimer(this))
{
    setObjectName(QStringLiteral("RegionCentralForm"));
    setWindowTitle(tr("星域中央星系"));
    resize(720, 520);

    // The four columns are region, central system, average jumps and system count; columns 2 and 3
    // get numeric sort keys in FillRegionList.
    regionList = ReportList(this, "regionList", { tr("星域"), tr("中央星系"), tr("平均跳数"), tr("星系数") });
    regionList->setSelectionBehavior(QAbstractItemView::SelectRows);
    EnableColumnSort(regionList);
    cbMarketsOnly = new QCheckBox(tr("仅显示有市场的"), this);
    cbMarketsOnly->setObjectName(QStringLiteral("cbMarketsOnly"));
    // Checked from the start, so the first fill passes true to RankRegions.
    cbMarketsOnly->setChecked(true);
    Label2 = NamedLabel(this, "Label2", tr("依据"));
    cbBasedOn = new QComboBox(this);
    cbBasedOn->setObjectName(QStringLiteral("cbBasedOn"));
    // Only the linear rule is defined; the list keeps its place for others.
    cbBasedOn->addItem(QStringLiteral("linear"));
    cbBasedOn->setCurrentIndex(0);
    // With a single rule there is nothing to choose, so the choice is not offered; an index change
    // would still refill the list through the connection below.
    Label2->hide();
    cbBasedOn->hide();
    btnStart = new QPushButton(tr("重新计算"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));

    lblCentral = NamedLabel(this, "lblCentral", CentralHeading());
    QFont bold = lblCentral->font();
    bold.setBold(true);
    lblCentral->setFont(bold);
    jumpList = ReportList(this, "jumpList", { tr("星系"), tr("跳数") });
    jumpList->setSelectionBehavior(QAbstractItemView::SelectRows);
    jumpList->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    EnableColumnSort(jumpList);
    cbWithMarket = new QCheckBox(tr("仅显示有市场的"), this);
    cbWithMarket->setObjectName(QStringLiteral("cbWithMarket"));

    // The chart is created without a parent; the QChartView made from it takes ownership.
    chart = new QChart;
    chart->legend()->hide();
    chart->setTitle(QString());
    chart->setMargins(QMargins(2, 2, 2, 2));
    chartView = new QChartView(chart, this);
    chartView->setObjectName(QStringLiteral("chart"));
    chartView->setRenderHint(QPainter::Antialiasing);
    chartView->setMinimumHeight(160);

    progress = NamedProgress(this, "progress");
    rProgress = NamedProgress(this, "rProgress");
    rgnLabel = NamedLabel(this, "rgnLabel");
    calcLabel = NamedLabel(this, "calcLabel");
    timePanel = new QWidget(this);
    timePanel->setObjectName(QStringLiteral("timePanel"));
    lblElapsed = NamedLabel(timePanel, "lblElapsed", QStringLiteral("00:00:00"));
    auto* timeLayout = new QHBoxLayout(timePanel);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    timeLayout->addWidget(lblElapsed);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    SelectSystemonMap1 = MenuItem(PopupMenu1, "SelectSystemonMap1", tr("在星图上选择星系"));
    AddSystemtoRoutePlanner1 = MenuItem(PopupMenu1, "AddSystemtoRoutePlanner1", tr("添加星系到航线"));
    analysethissysteminCIRS1
        = MenuItem(PopupMenu1, "analysethissysteminCIRS1", tr("分析本星系的星域中最近星系"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    SelectSystemonMap2 = MenuItem(PopupMenu2, "SelectSystemonMap2", tr("在星图上选择星系"));
    AddSystemtoRoutePlanner2 = MenuItem(PopupMenu2, "AddSystemtoRoutePlanner2", tr("添加星系到航线"));

    // Left the regions, right the jump list over its chart, the generator's controls below.
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(regionList, 1);
    auto* leftBar = new QHBoxLayout;
    leftBar->addWidget(cbMarketsOnly);
    leftBar->addWidget(Label2);
    leftBar->addWidget(cbBasedOn);
    leftBar->addStretch(1);
    leftBar->addWidget(btnStart);
    leftLayout->addLayout(leftBar);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(lblCentral);
    rightLayout->addWidget(jumpList, 1);
    rightLayout->addWidget(cbWithMarket);
    rightLayout->addWidget(chartView, 1);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    auto* generator = new QGridLayout;
    generator->addWidget(rgnLabel, 0, 0);
    generator->addWidget(progress, 0, 1);
    generator->addWidget(calcLabel, 1, 0);
    generator->addWidget(rProgress, 1, 1);
    generator->addWidget(timePanel, 0, 2, 2, 1);
    generator->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(generator);
    // The progress widgets stay hidden until GenerateRegionCentral shows them.
    ShowGeneratorControls(false);

    connect(cbMarketsOnly, &QCheckBox::clicked, this,
        [this] { Guarded([this] { FillRegionList(); }, ShowMessage); });
    connect(cbBasedOn, &QComboBox::currentIndexChanged, this,
        [this] { Guarded([this] { FillRegionList(); }, ShowMessage); });
    connect(cbWithMarket, &QCheckBox::clicked, this, &TRegionCentralForm::cbWithMarketClick);
    connect(regionList, &QTreeWidget::currentItemChanged, this, &TRegionCentralForm::regionListSelectItem);
    connect(jumpList, &QTreeWidget::currentItemChanged, this, &TRegionCentralForm::jumpListSelectItem);
    connect(regionList, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // The menu opens only when there is a current row, and its actions act on SelectedCentral
        // rather than on the point clicked.
        if (SelectedCentral())
            PopupMenu1->popup(regionList->viewport()->mapToGlobal(p));
    });
    connect(jumpList, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (SelectedJumpSystem())
            PopupMenu2->popup(jumpList->viewport()->mapToGlobal(p));
    });
    connect(SelectSystemonMap1, &QAction::triggered, this, &TRegionCentralForm::SelectSystemonMap1Click);
    connect(AddSystemtoRoutePlanner1, &QAction::triggered, this,
        &TRegionCentralForm::AddSystemtoRoutePlanner1Click);
    connect(analysethissysteminCIRS1, &QAction::triggered, this,
        &TRegionCentralForm::analysethissysteminCIRS1Click);
    connect(SelectSystemonMap2, &QAction::triggered, this, &TRegionCentralForm::SelectSystemonMap2Click);
    connect(AddSystemtoRoutePlanner2, &QAction::triggered, this,
        &TRegionCentralForm::AddSystemtoRoutePlanner2Click);
    connect(btnStart, &QPushButton::clicked, this, &TRegionCentralForm::btnStartClick);

    connect(m_task, &TRegionCentralTask::Progress, this, &TRegionCentralForm::GenerationProgress);
    connect(m_task, &TRegionCentralTask::Finished, this, &TRegionCentralForm::GenerationFinished);
    // The elapsed label is refreshed every 250 ms from m_elapsed. For example, 3 725 000 ms shows
    // as 01:02:05; QTime wraps after 24 hours.
    m_clock->setInterval(250);
    connect(m_clock, &QTimer::timeout, this, [this] {
        lblElapsed->setText(
            QTime(0, 0).addMSecs(int(m_elapsed.elapsed())).toString(QStringLiteral("hh:mm:ss")));
    });
    // The rows point into the model: they go with it, and a running generation stops first.
    connect(&m_session, &TSession::GalaxyChanged, this, [this](TGalaxy* galaxy) {
        // When the galaxy goes away entirely, a running task is cancelled and waited for before
        // the rows are cleared, because it was started on that galaxy.
        if (!galaxy && m_task->Running()) {
            m_task->Cancel();
            m_task->Wait();
        }
        // Tables of another universe are no use in this one.
        if (Generating())
            m_discard = true;
        regionList->clear();
        ClearJumpList();
    });
    // The market tests need the stations, which arrive after the window may have been shown.
    connect(&m_session, &TSession::LoadCompleted, this, [this] {
        // A hidden window is not refilled here; showEvent refills it the next time it is shown.
        if (isVisible() && !Generating())
            Guarded([this] { FillRegionList(); }, ShowMessage);
    });

    // ShowMessage and Ask are function members, so the reporting and question dialogs can be
    // replaced by whoever holds the form.
    ShowMessage = [this](const QString& text) { ::ShowInfo(text, this); };
    Ask = [this](const QString& text, int buttons) { return MessageDialog(text, buttons, false, this); };
}

TRegionCentralForm::~TRegionCentralForm()
{
    // The task is stopped and waited for before the form's widgets and members are destroyed.
    m_task->Cancel();
    m_task->Wait();
}

void TRegionCentralForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events from the window system, such as restoring a minimised window, do not
    // rebuild the list, and neither does a show during generation.
    if (!event->spontaneous() && !Generating())
        Guarded([this] { FillRegionList(); }, ShowMessage);
}

// ---- the region list

void TRegionCentralForm::ClearJumpList()
{
    jumpList->clear();
    chart->removeAllSeries();
    // axes() returns a list, so removing axes from the chart inside the loop does not disturb the
    // iteration.
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis); // hands the axis back to us
        delete axis;
    }
    // With no system, CentralHeading gives the heading shown when nothing is selected.
    lblCentral->setText(CentralHeading());
}

void TRegionCentralForm::FillRegionList()
{
    // The selection is remembered by its region rather than by its item, because the items are
    // recreated below; the row of the same region is made current again afterwards.
    const TRegion* selected = nullptr;
    if (TSystem* central = SelectedCentral())
        selected = central->Region;
    ClearJumpList();
    QTreeWidgetItem* again = nullptr;
    // m_filling makes regionListSelectItem ignore the currentItemChanged signals raised by clear
    // and insert. The scope guard resets it and re-enables updates even on the early return when
    // there is no galaxy.
    m_filling = true;
    regionList->setUpdatesEnabled(false);
    {
        const auto done = qScopeGuard([this] {
            m_filling = false;
            regionList->setUpdatesEnabled(true);
        });
        regionList->clear();
        const TGalaxy* galaxy = m_session.Galaxy();
        if (!galaxy)
            return;
        for (const TRegionRow& row : RankRegions(*galaxy, cbMarketsOnly->isChecked())) {
            auto* item = new TReportItem(regionList);
            item->setText(0, row.Region->Name);
            item->setText(1, row.Central->Name);
            item->setText(2, AverageText(row.Average));
            // The unformatted average is kept under SortKeyRole next to the formatted text, so the
            // key does not depend on how AverageText formats it.
            item->setData(2, SortKeyRole, row.Average);
            item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            item->setText(3, QString::number(row.Count));
            item->setData(3, SortKeyRole, row.Count);
            item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
            item->setData(0, Qt::UserRole, SystemData(row.Central));
            if (row.Region == selected)
                again = item;
        }
        // A sorted list stays sorted by its column.
        if (regionList->property("sorted").toBool())
            regionList->sortItems(regionList->sortColumn(), regionList->header()->sortIndicatorOrder());
    }
    // This runs after the guard has cleared m_filling, so the selection does reach
    // regionListSelectItem, which shows the jump list and selects the system in the session.
    if (again)
        regionList->setCurrentItem(again); // shows its jump list
}

void TRegionCentralForm::ShowJumpList(TSystem* central)
{
    ClearJumpList();
    const TGalaxy* galaxy = m_session.Galaxy();
    if (!central || !galaxy)
        return;
    lblCentral->setText(CentralHeading(central));
    // cbWithMarket decides whether JumpList keeps only systems with a market; m_solver is passed
    // through for the distances.
    const TJumpList list = JumpList(*galaxy, m_solver, central, cbWithMarket->isChecked());
    jumpList->setUpdatesEnabled(false);
    for (const TJumpRow& row : list.Rows) {
        auto* item = new TReportItem(jumpList);
        item->setText(0, row.System->Name);
        item->setText(1, QString::number(row.Jumps));
        item->setData(1, SortKeyRole, row.Jumps);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(0, Qt::UserRole, SystemData(row.System));
    }
    if (jumpList->property("sorted").toBool())
        jumpList->sortItems(jumpList->sortColumn(), jumpList->header()->sortIndicatorOrder());
    jumpList->setUpdatesEnabled(true);

    // One bar per distance from 1 to the largest, its height the systems at that distance.
    auto* bars = new QBarSet(QStringLiteral("jumps"));
    QStringList distances;
    qint32 highest = 0;
    // Bars run from distance 1 to MaxDistance, and index 0 of Histogram is not drawn. For example,
    // MaxDistance 3 with Histogram {1,4,7,2} gives bars 4, 7 and 2 labelled 1, 2 and 3, and
    // highest becomes 7.
    for (qint32 d = 1; d <= list.MaxDistance; ++d) {
        const qint32 count = list.Histogram[std::size_t(d)];
        *bars << count;
        distances << QString::number(d);
        highest = std::max(highest, count);
    }
    auto* series = new QBarSeries;
    series->append(bars);
    series->setLabelsVisible(false);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(distances);
    // Two-digit distances would otherwise be cut to an ellipsis on a crowded axis.
    x->setTruncateLabels(false);
    QFont small = x->labelsFont();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    x->setLabelsFont(small);
    auto* y = new QValueAxis;
    // The range is at least 0..1, so an empty histogram still gets an axis with height.
    y->setRange(0, std::max(1, highest));
    y->setLabelFormat(QStringLiteral("%d"));
    // Whole numbers of systems only.
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    // The interval is highest/5 rounded up and at least 1, giving about five ticks. For example,
    // highest 7 gives (7+4)/5 = 2 with ticks at 0, 2, 4 and 6, and highest 23 gives 5.
    y->setTickInterval(std::max(1, (highest + 4) / 5));
    // The axes must be in the chart before attachAxis can bind the series to them.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}

TSystem* TRegionCentralForm::SelectedCentral() const
{
    return ItemSystem(regionList->currentItem());
}

TSystem* TRegionCentralForm::SelectedJumpSystem() const
{
    return ItemSystem(jumpList->currentItem());
}

void TRegionCentralForm::regionListSelectItem()
{
    // Row changes caused by FillRegionList itself are ignored; it makes its remembered row current
    // after filling.
    if (m_filling)
        return;
    TSystem* central = SelectedCentral();
    if (!central)
        return;
    // The jump list is rebuilt before the session's selection changes, and a failure there is
    // reported without stopping the selection.
    Guarded([this, central] { ShowJumpList(central); }, ShowMessage);
    m_session.SelectSystem(central);
}

void TRegionCentralForm::jumpListSelectItem()
{
    if (TSystem* system = SelectedJumpSystem())
        m_session.SelectSystem(system);
}

void TRegionCentralForm::cbWithMarketClick()
{
    if (TSystem* central = SelectedCentral())
        Guarded([this, central] { ShowJumpList(central); }, ShowMessage);
}

void TRegionCentralForm::SelectSystemonMap1Click()
{
    if (TSystem* system = SelectedCentral()) {
        m_session.SelectSystem(system);
        m_session.CentreOn(system);
    }
}

void TRegionCentralForm::AddSystemtoRoutePlanner1Click()
{
    if (TSystem* system = SelectedCentral())
        m_session.AddWaypoint(system);
}

void TRegionCentralForm::analysethissysteminCIRS1Click()
{
    if (TSystem* system = SelectedCentral())
        m_session.AnalyseClosestRegions(system);
}

void TRegionCentralForm::SelectSystemonMap2Click()
{
    if (TSystem* system = SelectedJumpSystem()) {
        m_session.SelectSystem(system);
        m_session.CentreOn(system);
    }
}

void TRegionCentralForm::AddSystemtoRoutePlanner2Click()
{
    if (TSystem* system = SelectedJumpSystem())
        m_session.AddWaypoint(system);
}

// ---- the generator

bool TRegionCentralForm::Generating() const
{
    // The caption stays CancelCaption from start until GenerationFinished, which covers the gaps
    // before the task reports running and after it stops.
    return m_task->Running() || btnStart->text() == CancelCaption;
}

void TRegionCentralForm::btnStartClick()
{
    // A second click while generating only asks the task to cancel; the caption goes back in
    // GenerationFinished, once the task has finished.
    if (btnStart->text() == CancelCaption) {
        m_task->Cancel();
        ShowMessage(GenerateCancelledText);
        return;
    }
    GenerateRegionCentral();
}

void TRegionCentralForm::ShowGeneratorControls(bool show)
{
    for (QWidget* w : std::initializer_list<QWidget*> { progress, rProgress, calcLabel, rgnLabel, timePanel })
        w->setVisible(show);
}

void TRegionCentralForm::GenerateRegionCentral()
{
    const TGalaxy* galaxy = m_session.Galaxy();
    // Without a galaxy, or during a run, a click does nothing.
    if (!galaxy || Generating())
        return;
    // Nothing changes unless the user answers Yes.
    if (Ask(ConfirmGenerateText, DialogButton::Yes | DialogButton::No) != ModalResult::Yes)
        return;
    btnStart->setText(CancelCaption);
    regionList->clear();
    ClearJumpList();
    // The maximum is at least 1, because a 0..0 range would turn the QProgressBar into a busy
    // indicator.
    progress->setRange(0, std::max(1, int(galaxy->Regions.Count())));
    progress->setValue(0);
    rProgress->setValue(0);
    rgnLabel->clear();
    calcLabel->clear();
    lblElapsed->setText(QStringLiteral("00:00:00"));
    ShowGeneratorControls(true);
    // m_discard is reset for the new run; GalaxyChanged sets it if the galaxy changes during the
    // run.
    m_discard = false;
    m_elapsed.start();
    m_clock->start();
    m_task->Start(*galaxy);
}

void TRegionCentralForm::GenerationProgress(const TCentralProgress& p)
{
    // Progress that arrives after the caption has been restored is ignored.
    if (btnStart->text() != CancelCaption)
        return;
    progress->setRange(0, std::max(1, p.RegionCount));
    progress->setValue(p.Region);
    rProgress->setRange(0, std::max(1, p.RegionSystemCount));
    rProgress->setValue(p.RegionSystemsDone);
    rgnLabel->setText(
        QStringLiteral("region: %1/%2").arg(std::min(p.Region + 1, p.RegionCount)).arg(p.RegionCount));
    calcLabel->setText(QStringLiteral("calculating: %1 of %2 (%3)")
                           .arg(p.RegionSystemsDone)
                           .arg(p.RegionSystemCount)
                           .arg(p.Pairs));
}

void TRegionCentralForm::GenerationFinished(const TCentralResult& result)
{
    // The task is waited for before the result is used, so its work has ended.
    m_task->Wait();
    m_clock->stop();
    ShowGeneratorControls(false);
    timePanel->setVisible(true); // the time it took stays in view
    btnStart->setText(RecalculateCaption);
    // The guard calls OnGenerated with the result on every return path below: cancel, discard,
    // error, failed write and success.
    auto told = qScopeGuard([this, &result] {
        if (OnGenerated)
            OnGenerated(result);
    });
    // On these paths the region list, cleared when generation started, is not refilled here.
    if (result.Cancelled || m_discard)
        return; // the results are ignored: nothing is written
    if (!result.Error.isEmpty()) {
        ShowMessage(QStringLiteral("region central tables not computed: %1").arg(result.Error));
        return;
    }
    // The tables are first written to the output path; UseNewTables may then write them to the
    // data path as well.
    const QString output = RegionCentralOutputPath(m_appFolder);
    QString error;
    if (!WriteRegionCentral(output, result.Data, GeneratorName, &error)) {
        ShowMessage(error);
        return;
    }
    // The two steps are guarded separately, so a failure while applying the tables still lets the
    // list refill.
    Guarded([this, &result] { UseNewTables(result); }, ShowMessage);
    Guarded([this] { FillRegionList(); }, ShowMessage);
}

// The new file only takes effect as data/regionCentral.xml: on the user's word it goes there and the
// tables are used at once.
void TRegionCentralForm::UseNewTables(const TCentralResult& result)
{
    const QString output = RegionCentralOutputPath(m_appFolder);
    const QString data = RegionCentralDataPath(m_appFolder);
    const QString question = QStringLiteral(
        "The region central tables have been written to %1. Use them now? They then replace %2 for the "
        "next starts as well.")
                                 .arg(QDir::toNativeSeparators(output), QDir::toNativeSeparators(data));
    // Answering No leaves the file only at the output path and the loaded tables unchanged.
    if (Ask(question, DialogButton::Yes | DialogButton::No) != ModalResult::Yes)
        return;
    TGalaxy* galaxy = m_session.Galaxy();
    // The galaxy can be gone by the time the dialog is answered.
    if (!galaxy)
        return;
    QString error;
    if (!WriteRegionCentral(data, result.Data, GeneratorName, &error)) {
        ShowMessage(error);
        return;
    }
    // The tables are applied only after the data file is written, so a failed write leaves the
    // loaded tables as they were.
    ApplyRegionCentral(*galaxy, result.Data);
}
