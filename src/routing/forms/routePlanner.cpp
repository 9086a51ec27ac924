/*
 * Implements the route planner window around a TSession. The constructor builds two tabs, one with
 * the plan list over the route list and one with the exclusion list. It wires the buttons, context
 * menus and a key filter to handlers, and subscribes to the session's change signals, which
 * rebuild each list. Handlers take the chosen system from item data and pass commands to the
 * session rather than editing rows. TPlanListBox turns drag and drop within itself into three
 * callbacks that the form uses to move plan entries. Dialogs and messages go through replaceable
 * std::function members, and exceptions from session calls are reported through Guarded.
 */
#include "routing/forms/routePlanner.h"

#include "app/forms/common/guard.h"
#include "app/forms/common/reportlist.h"
#include "app/forms/mydialog.h"
#include "app/uSession.h"
#include "routing/forms/Exclude.h"
#include "routing/forms/loadRoute.h"
#include "routing/uPermute.h"
#include "routing/uRoute.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragMoveEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// An integer, not a pointer: item data is serialised when an item is dragged.
QVariant SystemData(TSystem* system)
{
    // ItemSystem reverses this with reinterpret_cast; a null system is stored as 0 and comes back
    // as null.
    return QVariant::fromValue(quintptr(system));
}

QToolButton* SpeedButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& hint)
{
    // The hint serves as both the tooltip and the status-bar text.
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    button->setStatusTip(hint);
    return button;
}

} // namespace

// ---------------------------------------------------------------- TPlanListBox

TPlanListBox::TPlanListBox(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    // Drags and drops are enabled on the same list, so entries can only be moved within it.
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

void TPlanListBox::startDrag(Qt::DropActions)
{
    const QModelIndexList indexes = selectedIndexes();
    if (indexes.isEmpty())
        return;
    // The dragged row is handed over before the drag runs, because dropEvent only learns the
    // target row.
    if (OnStartDrag)
        OnStartDrag(indexes.first().row());
    // The drop moves the entry itself; whatever the drag returns, no row is removed here.
    auto* drag = new QDrag(this);
    drag->setMimeData(model()->mimeData(indexes));
    // exec blocks until the drop or cancel, and its result is not used.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void TPlanListBox::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags that started in this list are accepted; anything from outside is ignored.
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TPlanListBox::dragMoveEvent(QDragMoveEvent* event)
{
    // The row is -1 when the pointer is over no item; without an OnDragOver callback every
    // position is refused.
    const int row = indexAt(event->position().toPoint()).row();
    if (OnDragOver && OnDragOver(event->source(), row))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TPlanListBox::dropEvent(QDropEvent* event)
{
    // A drop from another source is refused before any callback runs.
    if (event->source() != this) {
        event->ignore();
        return;
    }
    const int row = indexAt(event->position().toPoint()).row();
    if (OnDragDrop)
        OnDragDrop(row);
    // The drop is accepted as a move, but the reordering itself is left to OnDragDrop.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// ---------------------------------------------------------------- TRouteForm

TRouteForm::TRouteForm(TSession& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("RouteForm"));
    setWindowTitle(tr("航线面板"));
    resize(260, 480);

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    tabPlanner = new QWidget;
    tabPlanner->setObjectName(QStringLiteral("tabPlanner"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    // addTab reparents the two page widgets, so the tab widget owns them.
    pages->addTab(tabPlanner, tr("航线"));
    pages->addTab(TabSheet2, tr("排除列表"));
    pages->setCurrentWidget(tabPlanner);

    SpeedButton1 = SpeedButton(tabPlanner, "SpeedButton1", QStyle::SP_TrashIcon, tr("删除所有航标"));
    SpeedButton5 = SpeedButton(tabPlanner, "SpeedButton5", QStyle::SP_DialogSaveButton, tr("保存航线"));
    SpeedButton6 = SpeedButton(tabPlanner, "SpeedButton6", QStyle::SP_DialogOpenButton, tr("载入航线"));
    SpeedButton7 = SpeedButton(tabPlanner, "SpeedButton7", QStyle::SP_BrowserReload, tr("优化航线"));
    SpeedButton2 = SpeedButton(tabPlanner, "SpeedButton2", QStyle::SP_MediaPlay, tr("计算和显示航线"));
    SpeedButton3 = SpeedButton(tabPlanner, "SpeedButton3", QStyle::SP_FileDialogContentsView, tr("显示航线"));
    SpeedButton4 = SpeedButton(tabPlanner, "SpeedButton4", QStyle::SP_DialogResetButton, tr("清除航线"));
    connect(SpeedButton1, &QToolButton::clicked, this, &TRouteForm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TRouteForm::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TRouteForm::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TRouteForm::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TRouteForm::SpeedButton5Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TRouteForm::SpeedButton6Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &TRouteForm::SpeedButton7Click);

    planList = new TPlanListBox(tabPlanner);
    planList->setObjectName(QStringLiteral("planList"));
    planList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The three callbacks route the list box's drag events to the form's own handlers.
    planList->OnStartDrag = [this](int index) { planListStartDrag(index); };
    planList->OnDragOver = [this](QObject* source, int row) { return planListDragOver(source, row); };
    planList->OnDragDrop = [this](int row) { planListDragDrop(row); };
    // The filter gives the plan list its Delete key; the route list and the exclusion list are
    // filtered the same way for Ctrl+C and Delete.
    planList->installEventFilter(this);
    connect(planList, &QListWidget::itemClicked, this, &TRouteForm::planListClick);
    connect(planList, &QListWidget::itemDoubleClicked, this, &TRouteForm::planListDblClick);
    // RefreshPlanList sets a check state on every new row, which fires itemChanged; m_filling
    // keeps that rebuild from writing each check mark back, so only a user's toggle reaches
    // SetPlanEntryFixed.
    connect(planList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_filling)
            m_session.SetPlanEntryFixed(planList->row(item), item->checkState() == Qt::Checked);
    });

    routelist = ReportList(tabPlanner, "routelist", { tr("星系"), tr("安全等级") });
    // Extended selection lets a subset of route rows be chosen for copying.
    routelist->setSelectionMode(QAbstractItemView::ExtendedSelection);
    routelist->installEventFilter(this);
    connect(routelist, &QTreeWidget::itemSelectionChanged, this, &TRouteForm::routelistSelectItem);
    connect(routelist, &QTreeWidget::itemDoubleClicked, this, &TRouteForm::routelistDblClick);

    excludeList = ReportList(TabSheet2, "excludeList", { tr("星系"), tr("类型"), tr("原因") });
    excludeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    excludeList->installEventFilter(this);
    connect(excludeList, &QTreeWidget::itemSelectionChanged, this, &TRouteForm::excludeListSelectItem);
    connect(excludeList, &QTreeWidget::itemDoubleClicked, this, &TRouteForm::excludeListDblClick);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Delete1 is kept so SetPlanControlsEnabled can disable it during optimisation.
    Delete1 = PopupMenu1->addAction(tr("删除"), this, &TRouteForm::Delete1Click);
    Selectonmap1 = PopupMenu1->addAction(tr("在地图上显示"), this, &TRouteForm::Selectonmap1Click);
    PopupMenu1->addSeparator();
    addtoexcludelist1 = PopupMenu1->addAction(tr("加入排除列表"), this, &TRouteForm::addtoexcludelist1Click);
    // For scroll areas the requested position is in viewport coordinates, so it is mapped from the
    // viewport.
    connect(planList, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { PopupMenu1->popup(planList->viewport()->mapToGlobal(pos)); });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Selectonmap2 = PopupMenu2->addAction(tr("在地图上显示"), this, &TRouteForm::Selectonmap2Click);
    PopupMenu2->addSeparator();
    AddtoExcludelist2 = PopupMenu2->addAction(tr("加入排除列表"), this, &TRouteForm::AddtoExcludelist2Click);
    PopupMenu2->addSeparator();
    CopyRoute1 = PopupMenu2->addAction(tr("复制航线"), this, &TRouteForm::CopyRoute1Click);
    // The shortcut is shown on the menu entry; the event filter below makes Ctrl+C work inside the
    // route list.
    CopyRoute1->setShortcut(QKeySequence::Copy);
    connect(routelist, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { PopupMenu2->popup(routelist->viewport()->mapToGlobal(pos)); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    for (QToolButton* b :
        { SpeedButton1, SpeedButton5, SpeedButton6, SpeedButton7, SpeedButton2, SpeedButton3, SpeedButton4 })
        buttons->addWidget(b);
    buttons->addStretch();
    auto* splitter = new QSplitter(Qt::Vertical, tabPlanner);
    splitter->addWidget(planList);
    splitter->addWidget(routelist);
    auto* plannerLayout = new QVBoxLayout(tabPlanner);
    plannerLayout->setContentsMargins(2, 2, 2, 2);
    plannerLayout->addLayout(buttons);
    plannerLayout->addWidget(splitter);
    auto* excludeLayout = new QVBoxLayout(TabSheet2);
    excludeLayout->setContentsMargins(2, 2, 2, 2);
    excludeLayout->addWidget(excludeList);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);

    // Both dialogs are created once and reused, and they are parented to the form, which deletes
    // them with it.
    ExcludeForm = new TExcludeForm(this);
    LoadRouteForm = new TLoadRouteForm(this);

    ExecExclude = [](TExcludeForm& dialog) { return dialog.exec() == QDialog::Accepted; };
    AskDescription = [this](QString& text) {
        bool ok = false;
        text = QInputDialog::getText(this, QStringLiteral("save route"), QStringLiteral("description"),
            QLineEdit::Normal, QString(), &ok);
        return ok;
    };
    ExecLoadRoute = [](TLoadRouteForm& dialog) { return dialog.exec() == QDialog::Accepted; };
    ShowMessage = [this](const QString& text) { ShowInfo(text, this); };

    // With no galaxy the three lists are emptied at once, so no row keeps a system pointer from
    // the galaxy that was dropped.
    connect(&m_session, &TSession::GalaxyChanged, this, [this](TGalaxy* galaxy) {
        LoadRouteForm->SetGalaxy(galaxy);
        if (!galaxy) {
            planList->clear();
            routelist->clear();
            excludeList->clear();
        }
    });
    connect(&m_session, &TSession::PlanChanged, this, &TRouteForm::RefreshPlanList);
    connect(&m_session, &TSession::RouteChanged, this, &TRouteForm::RefreshRouteList);
    connect(&m_session, &TSession::ExclusionsChanged, this, &TRouteForm::RefreshExclusionRows);
    connect(&m_session, &TSession::ExclusionEditRequested, this, &TRouteForm::ShowExcludeDialog);
    // The plan's editing controls are disabled for as long as the optimiser runs.
    connect(&m_session, &TSession::OptimisingChanged, this,
        [this](bool running) { SetPlanControlsEnabled(!running); });
    // The signals only report later changes, so the galaxy and all three lists are synchronised
    // once here.
    LoadRouteForm->SetGalaxy(m_session.Galaxy());
    RefreshPlanList();
    RefreshRouteList();
    RefreshExclusionRows();
}

TRouteForm::~TRouteForm() = default;

TGalaxy* TRouteForm::Galaxy() const
{
    return m_session.Galaxy();
}

const TPlan& TRouteForm::Plan() const
{
    return m_session.Plan();
}

const std::vector<TExclusion>& TRouteForm::Exclusions() const
{
    return m_session.Exclusions();
}

bool TRouteForm::Optimising() const
{
    return m_session.Optimising();
}

bool TRouteForm::Guarded(const std::function<void()>& action)
{
    return ::Guarded(action, ShowMessage);
}

// ---- the plan

void TRouteForm::RefreshPlanList()
{
    m_filling = true;
    // The scope guard clears m_filling even if the rebuild throws.
    const auto done = qScopeGuard([this] { m_filling = false; });
    planList->clear();
    for (const TPlanEntry& entry : m_session.Plan().Entries()) {
        // An entry's own text takes precedence over its system's name; an entry with neither shows
        // an empty row.
        const QString text = !entry.Text.isEmpty() ? entry.Text
            : entry.System                         ? entry.System->Name
                                                   : QString();
        auto* item = new QListWidgetItem(text, planList);
        item->setFlags(
            Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setCheckState(entry.Fixed ? Qt::Checked : Qt::Unchecked);
        // The system pointer may be null and is then stored as 0.
        item->setData(Qt::UserRole, SystemData(entry.System));
    }
    planList->update();
}

void TRouteForm::SetStart(TSystem* system)
{
    m_session.SetStart(system);
}

void TRouteForm::SetEnd(TSystem* system)
{
    m_session.SetEnd(system);
}

void TRouteForm::AddWaypoint(TSystem* system)
{
    m_session.AddWaypoint(system);
}

void TRouteForm::SetPlanEntries(std::vector<TPlanEntry> entries)
{
    m_session.SetPlanEntries(std::move(entries));
}

std::unique_ptr<TRoute> TRouteForm::BuildPlanRoute() const
{
    return ::BuildPlanRoute(m_session.Plan());
}

void TRouteForm::LoadPlan(const TRoute& route)
{
    m_session.LoadPlan(route);
}

int TRouteForm::SelectedPlanIndex() const
{
    const QListWidgetItem* item = planList->currentItem();
    // A current row that is not selected counts as no selection and gives -1.
    return item && item->isSelected() ? planList->currentRow() : -1;
}

TSystem* TRouteForm::SelectedPlanSystem() const
{
    const int index = SelectedPlanIndex();
    const TPlan& plan = m_session.Plan();
    // The index is checked against the plan, so a list row without a matching entry gives null.
    return index >= 0 && index < plan.Count() ? plan.At(index).System : nullptr;
}

TSystem* TRouteForm::ItemSystem(const QTreeWidgetItem* item)
{
    // A null item, or data holding 0, gives null.
    return item ? reinterpret_cast<TSystem*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

// ---- the route

void TRouteForm::RefreshRouteList()
{
    routelist->setUpdatesEnabled(false);
    // The scope guard turns repainting back on even if RouteRows throws.
    const auto resume = qScopeGuard([this] { routelist->setUpdatesEnabled(true); });
    routelist->clear();
    for (TSystem* system : m_session.RouteRows()) {
        auto* item = new QTreeWidgetItem(routelist, { system->Name, SecurityText(system->Security) });
        item->setData(0, Qt::UserRole, SystemData(system));
    }
}

void TRouteForm::Recalculate(bool zoom)
{
    // The busy object's lifetime covers the whole session call.
    TBusyCursor busy;
    m_session.Recalculate(zoom);
}

std::vector<TSystem*> TRouteForm::RowsToCopy() const
{
    std::vector<TSystem*> rows;
    // Rows are visited top to bottom, so the selected systems keep their route order.
    for (int i = 0; i < routelist->topLevelItemCount(); ++i)
        if (const QTreeWidgetItem* item = routelist->topLevelItem(i); item->isSelected())
            rows.push_back(ItemSystem(item));
    // With nothing selected every row is copied; the result is empty only when the list is.
    if (rows.empty())
        for (int i = 0; i < routelist->topLevelItemCount(); ++i)
            rows.push_back(ItemSystem(routelist->topLevelItem(i)));
    return rows;
}

void TRouteForm::CopyRoute1Click()
{
    const std::vector<TSystem*> rows = RowsToCopy();
    // An empty route list leaves the clipboard untouched.
    if (rows.empty())
        return;
    // The data carries three formats: a line of names, tab-separated text and an HTML table; the
    // clipboard takes ownership of it.
    auto* data = new QMimeData;
    data->setText(RouteLineText(rows));
    data->setData(QStringLiteral("text/tab-separated-values"), RouteTableText(rows).toUtf8());
    QString html = QStringLiteral("<table>");
    // Each line is escaped before tabs become cell boundaries, so the inserted tags are not
    // escaped; for example the line "A\t0.5" becomes "<tr><td>A</td><td>0.5</td></tr>".
    for (const QString& line : RouteTableText(rows).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        html += QStringLiteral("<tr><td>")
            + line.toHtmlEscaped().replace(QLatin1Char('\t'), QStringLiteral("</td><td>"))
            + QStringLiteral("</td></tr>");
    data->setHtml(html + QStringLiteral("</table>"));
    QGuiApplication::clipboard()->setMimeData(data);
}

// ---- exclusions

void TRouteForm::RefreshExcludeList()
{
    Guarded([this] { m_session.RefreshExclusions(); });
}

void TRouteForm::RefreshExclusionRows()
{
    // The rows are rebuilt from the session's list, taking each exclusion's system as present.
    excludeList->clear();
    for (const TExclusion& e : m_session.Exclusions()) {
        auto* item = new QTreeWidgetItem(excludeList, { e.System->Name, e.Type, e.Reason });
        item->setData(0, Qt::UserRole, SystemData(e.System));
    }
}

void TRouteForm::EditExclusion(TSystem* system)
{
    m_session.EditExclusion(system);
}

void TRouteForm::ShowExcludeDialog(TSystem* system)
{
    // A null system opens no dialog.
    if (!system)
        return;
    // The dialog starts from the preset derived from the system's current exclusion, if any.
    ExcludeForm->Setup(system->Name, ExclusionPreset(m_session.Exclusions(), system));
    // The exclusion is saved only when the dialog is confirmed, with the chosen type turned into a
    // threshold by ThresholdOf.
    if (ExecExclude && ExecExclude(*ExcludeForm)) {
        const qint32 threshold = ThresholdOf(ExcludeForm->Type());
        const QString reason = ExcludeForm->Reason();
        Guarded([&] { m_session.SaveExclusion(system, threshold, reason); });
    }
    // The route is recalculated without zooming even after a cancel or a failed save.
    Recalculate(false);
}

void TRouteForm::RemoveExclusion(TSystem* system)
{
    Guarded([&] { m_session.RemoveExclusion(system); });
}

// ---- the optimiser

void TRouteForm::SetPlanControlsEnabled(bool enabled)
{
    // Only the plan list, the clear, load and optimise buttons and the delete action are toggled;
    // save, calculate, show and clear-route stay usable.
    for (QWidget* w : std::initializer_list<QWidget*> { planList, SpeedButton1, SpeedButton6, SpeedButton7 })
        w->setEnabled(enabled);
    Delete1->setEnabled(enabled);
}

void TRouteForm::Optimise()
{
    // The message callback checks the QPointer, so nothing is reported if the form is destroyed
    // while the session is optimising.
    QPointer<TRouteForm> self(this);
    TBusyCursor busy;
    m_session.Optimise([self](const QString& text) {
        if (self && self->ShowMessage)
            self->ShowMessage(text);
    });
}

// ---- handlers

void TRouteForm::SpeedButton1Click()
{
    m_session.ClearPlan();
}

void TRouteForm::SpeedButton2Click()
{
    // At least two entries, a start and a finish, are needed before a route is calculated.
    if (m_session.Plan().Count() < 2) {
        if (ShowMessage)
            ShowMessage(QStringLiteral("please specify at least a start and finish system"));
        return;
    }
    Recalculate(true);
}

void TRouteForm::SpeedButton3Click()
{
    m_session.ZoomToRoute();
}

void TRouteForm::SpeedButton4Click()
{
    m_session.ClearRoute();
}

void TRouteForm::SpeedButton5Click()
{
    // An empty plan would be stored as a route without systems.
    if (m_session.Plan().Count() == 0) {
        if (ShowMessage)
            ShowMessage(QStringLiteral("the route plan is empty: nothing to save"));
        return;
    }
    QString description;
    // A missing hook or a cancelled input aborts the save.
    if (!AskDescription || !AskDescription(description))
        return;
    const std::unique_ptr<TRoute> route = BuildPlanRoute();
    // The entered description becomes the saved route's name; the ID SaveRoute returns is not
    // used.
    route->Name = description;
    Guarded([&] { LoadRouteForm->SaveRoute(*route); });
}

void TRouteForm::SpeedButton6Click()
{
    // Loading is refused during optimisation and when no galaxy is loaded.
    if (m_session.Optimising() || !m_session.Galaxy())
        return;
    // The galaxy is set again before the dialog opens, so it reads routes from the current one.
    LoadRouteForm->SetGalaxy(m_session.Galaxy());
    if (!ExecLoadRoute || !ExecLoadRoute(*LoadRouteForm))
        return;
    // The selection is read after the dialog closes; the route is still owned by the dialog, and
    // LoadPlan only receives a reference to it.
    if (const TRoute* route = LoadRouteForm->SelectedRoute())
        LoadPlan(*route);
}

void TRouteForm::SpeedButton7Click()
{
    if (m_session.Optimising())
        return;
    // Status slot 1 shows the running text first and is later overwritten with the outcome.
    m_session.ShowStatus(1, OptimisingText());
    QElapsedTimer timer;
    timer.start();
    QPointer<TRouteForm> self(this);
    TSession* session = &m_session;
    // alive becomes null if the session is destroyed during the run; the status is then left
    // alone.
    QPointer<TSession> alive(session);
    TBusyCursor busy;
    const bool finished = session->Optimise([self](const QString& text) {
        if (self && self->ShowMessage)
            self->ShowMessage(text);
    });
    // A stopped run is no result: it never reports itself as finished.
    if (!alive)
        return;
    // A finished run shows its elapsed time and, when the session has a quality text, that text
    // after two spaces; a stopped run shows only "optimisation stopped".
    QString text = finished ? OptimiseTimeText(timer.elapsed()) : QStringLiteral("optimisation stopped");
    if (finished && !session->OptimiseQuality().isEmpty())
        text += QStringLiteral("  ") + session->OptimiseQuality();
    session->ShowStatus(1, text);
}

void TRouteForm::planListClick()
{
    if (TSystem* system = SelectedPlanSystem())
        m_session.SelectSystem(system);
}

void TRouteForm::planListDblClick()
{
    Selectonmap1Click();
}

void TRouteForm::Selectonmap1Click()
{
    if (TSystem* system = SelectedPlanSystem())
        m_session.CentreOn(system);
}

void TRouteForm::Selectonmap2Click()
{
    if (TSystem* system = ItemSystem(routelist->currentItem()))
        m_session.CentreOn(system);
}

void TRouteForm::routelistDblClick()
{
    Selectonmap2Click();
}

void TRouteForm::routelistSelectItem()
{
    const QList<QTreeWidgetItem*> selected = routelist->selectedItems();
    // Only the first selected row selects a system, so an extended selection selects its topmost
    // row.
    if (TSystem* system = selected.isEmpty() ? nullptr : ItemSystem(selected.first()); system)
        m_session.SelectSystem(system);
}

void TRouteForm::excludeListSelectItem()
{
    const QList<QTreeWidgetItem*> selected = excludeList->selectedItems();
    if (TSystem* system = selected.isEmpty() ? nullptr : ItemSystem(selected.first()); system)
        m_session.SelectSystem(system);
}

void TRouteForm::Delete1Click()
{
    const int index = SelectedPlanIndex();
    // Nothing is removed during optimisation or without a selected entry.
    if (m_session.Optimising() || index < 0)
        return;
    m_session.RemovePlanEntry(index);
}

void TRouteForm::addtoexcludelist1Click()
{
    if (TSystem* system = SelectedPlanSystem())
        EditExclusion(system);
}

void TRouteForm::AddtoExcludelist2Click()
{
    if (TSystem* system = ItemSystem(routelist->currentItem()))
        EditExclusion(system);
}

void TRouteForm::excludeListDblClick()
{
    if (TSystem* system = ItemSystem(excludeList->currentItem()))
        EditExclusion(system);
}

bool TRouteForm::eventFilter(QObject* watched, QEvent* event)
{
    // Accepting the ShortcutOverride makes Ctrl+C arrive as a key press in the route list instead
    // of firing a shortcut; returning false lets the event go on.
    if (watched == routelist && event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        event->accept(); // Ctrl+C in the route list copies the route, whatever else holds the keys
        return false;
    }
    if (watched == routelist && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        // The key press is consumed here so the tree does not also handle Ctrl+C.
        CopyRoute1Click();
        return true;
    }
    // Delete acts on key release, in the plan list on the selected entry and in the exclusion list
    // on the current row; the event still passes on.
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        if (watched == planList)
            Delete1Click();
        else if (watched == excludeList)
            if (TSystem* system = ItemSystem(excludeList->currentItem()))
                RemoveExclusion(system);
    }
    return QWidget::eventFilter(watched, event);
}

// ---- drag and drop

void TRouteForm::planListStartDrag(int index)
{
    // The dragged index is kept for planListDragDrop, which receives only the target row.
    m_dragIndex = index;
}

bool TRouteForm::planListDragOver(QObject* source, int row)
{
    if (source != planList)
        return false;
    // The current row follows the pointer as a drop marker; over no row the selection is cleared.
    if (row >= 0)
        planList->setCurrentRow(row);
    else
        planList->clearSelection();
    return true;
}

void TRouteForm::planListDragDrop(int row)
{
    const int from = m_dragIndex;
    // The index is reset before the checks, so a refused drop cannot reuse a stale source.
    m_dragIndex = -1;
    // Nothing happens during optimisation, on a drop below the last row, or when the session
    // refuses the move; after a move the entry is reselected at its new row.
    if (m_session.Optimising() || row < 0 || !m_session.MovePlanEntry(from, row))
        return;
    planList->setCurrentRow(row);
}
