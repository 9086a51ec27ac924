/*
 * A tool window that searches the galaxy's systems by name, by group membership or by note,
 * depending on the tab shown, and lists the hits. Every change to a criterion ends in RunSearch.
 * RunSearch gathers the widgets into a TSystemCriteria, runs SearchSystems and fills SystemList
 * with rows that carry the system pointer in their data. Selecting a row selects the system in the
 * session. The context menu sets start, end or a waypoint from galaxy->SelectedSystem, which
 * PopupMenu1Popup assigns just before the menu opens. m_filling hides events the window causes
 * itself; m_clearing stops the three name fields from clearing each other in a loop.
 */
#include "search/forms/search.h"

#include "app/forms/common/guard.h"
#include "app/forms/common/reportlist.h"
#include "app/uSession.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace systemsearch;

namespace {

QVariant SystemData(TSystem* system)
{
    // The pointer travels as an integer in a QVariant and ItemSystem casts it back. Such rows must
    // go when the model goes, which the GalaxyChanged handler does.
    return QVariant::fromValue(quintptr(system));
}

TSystem* ItemSystem(const QTreeWidgetItem* item)
{
    return item ? reinterpret_cast<TSystem*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

Tgroup* ItemGroup(const QListWidgetItem* item)
{
    // There is no null check; this is used only on cbGroups items, and FillGroups sets this data
    // on each item it creates.
    return reinterpret_cast<Tgroup*>(item->data(Qt::UserRole).value<quintptr>());
}

} // namespace

TSearchForm::TSearchForm(TSession& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("SearchForm"));
    setWindowTitle(tr("星系搜索"));
    // A tool window kept on top stays over the map while the map is used.
    setWindowFlag(Qt::Tool);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(540, 420);

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    auto page = [this](const char* name, const QString& caption) {
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(name));
        Pages->addTab(w, caption);
        return w;
    };
    // Criteria casts Pages->currentIndex() straight to TSearchPage, so the tab order must match
    // that enum's order.
    tabSystem = page("tabSystem", tr("星系"));
    tabGroup = page("tabGroup", tr("组"));
    tabNotes = page("tabNotes", tr("注释"));

    auto edit = [](QWidget* parent, const char* name) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        e->setClearButtonEnabled(true);
        return e;
    };
    edRegion = edit(tabSystem, "edRegion");
    edConst = edit(tabSystem, "edConst");
    edSystem = edit(tabSystem, "edSystem");
    auto* names = new QFormLayout(tabSystem);
    names->addRow(tr("星域"), edRegion);
    names->addRow(tr("星座"), edConst);
    names->addRow(tr("星系"), edSystem);

    auto radio = [](QWidget* parent, const char* name, const QString& caption) {
        auto* r = new QRadioButton(caption, parent);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    rbAnyGroup = radio(tabGroup, "rbAnyGroup", tr("任何组"));
    rbGroupMember = radio(tabGroup, "rbGroupMember", tr("归属于："));
    rbAnyGroup->setChecked(true);
    cbGroups = new QListWidget(tabGroup);
    cbGroups->setObjectName(QStringLiteral("cbGroups"));
    cbAndOr = new QComboBox(tabGroup);
    cbAndOr->setObjectName(QStringLiteral("cbAndOr"));
    // Criteria casts the index straight to TGroupCombine, so index 0 is "or" and 1 is "and" only
    // as far as that enum's order agrees.
    cbAndOr->addItems({ tr("或"), tr("且") });
    cbAndOr->setCurrentIndex(0);
    auto* groupLayout = new QVBoxLayout(tabGroup);
    groupLayout->addWidget(rbAnyGroup);
    auto* memberRow = new QHBoxLayout;
    memberRow->addWidget(rbGroupMember);
    memberRow->addStretch();
    memberRow->addWidget(cbAndOr);
    groupLayout->addLayout(memberRow);
    groupLayout->addWidget(cbGroups);

    rbAllNotes = radio(tabNotes, "rbAllNotes", tr("全部注释"));
    rbNoteText = radio(tabNotes, "rbNoteText", tr("包含"));
    rbAllNotes->setChecked(true);
    edNote = edit(tabNotes, "edNote");
    auto* noteLayout = new QVBoxLayout(tabNotes);
    noteLayout->addWidget(rbAllNotes);
    auto* noteRow = new QHBoxLayout;
    noteRow->addWidget(rbNoteText);
    noteRow->addWidget(edNote);
    noteLayout->addLayout(noteRow);
    noteLayout->addStretch();

    SystemList
        = ReportList(this, "SystemList", { tr("星系"), tr("安全等级"), tr("星座"), tr("星域"), tr("注释") });
    SystemList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One width per header above, in the same order.
    const int widths[] = { 100, 32, 100, 100, 200 };
    for (int i = 0; i < 5; ++i)
        SystemList->setColumnWidth(i, widths[i]);
    searchStatus = new QLabel(tr("没有找到"), this);
    searchStatus->setObjectName(QStringLiteral("searchStatus"));
    searchStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    setstart1 = PopupMenu1->addAction(tr("设为起点"), this, &TSearchForm::setstart1Click);
    setend1 = PopupMenu1->addAction(tr("设为终点"), this, &TSearchForm::setend1Click);
    setwaypoint1 = PopupMenu1->addAction(tr("添加航标"), this, &TSearchForm::setwaypoint1Click);
    PopupMenu1->addSeparator();
    Selectonmap1 = PopupMenu1->addAction(tr("在星图上选择"), this, &TSearchForm::Selectonmap1Click);
    // PopupMenu1Popup runs before the menu shows, so the action texts and galaxy->SelectedSystem
    // match the selected row.
    connect(SystemList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        PopupMenu1Popup();
        PopupMenu1->popup(SystemList->viewport()->mapToGlobal(pos));
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    Pages->setMaximumHeight(170); // the hit list takes the rest
    layout->addWidget(Pages);
    layout->addWidget(SystemList, 1);
    layout->addWidget(searchStatus);

    connect(edSystem, &QLineEdit::textChanged, this, &TSearchForm::edSystemChange);
    connect(edConst, &QLineEdit::textChanged, this, &TSearchForm::edConstChange);
    connect(edRegion, &QLineEdit::textChanged, this, &TSearchForm::edRegionChange);
    connect(Pages, &QTabWidget::currentChanged, this, &TSearchForm::PagesChange);
    // clicked, unlike toggled, is not raised by setChecked, so SelectAndSearch does not start a
    // second search.
    for (QRadioButton* button : { rbAnyGroup, rbGroupMember, rbNoteText, rbAllNotes })
        connect(button, &QRadioButton::clicked, this, &TSearchForm::RunSearch);
    // itemChanged also fires when FillGroups sets check states; cbGroupsClick ignores those while
    // m_filling is set.
    connect(cbGroups, &QListWidget::itemChanged, this, &TSearchForm::cbGroupsClick);
    // activated fires only on a user choice, not on setCurrentIndex.
    connect(cbAndOr, &QComboBox::activated, this, &TSearchForm::cbAndOrChange);
    connect(edNote, &QLineEdit::textChanged, this, &TSearchForm::edNoteChange);
    connect(SystemList, &QTreeWidget::itemSelectionChanged, this, &TSearchForm::SystemListSelectItem);
    connect(SystemList, &QTreeWidget::itemDoubleClicked, this, &TSearchForm::SystemListDblClick);

    connect(&m_session, &TSession::GalaxyChanged, this, [this](TGalaxy*) {
        // With m_filling set, clearing the rows does not reach SystemListSelectItem, which would
        // otherwise deselect the system in the session.
        m_filling = true;
        const auto done = qScopeGuard([this] { m_filling = false; });
        SystemList->clear(); // its rows point into the model that goes
        searchStatus->setText(SearchStatusText(0));
        FillGroups();
    });
    connect(&m_session, &TSession::GroupsChanged, this, &TSearchForm::FillGroups);
    // The group list is filled once at construction; after that the session's signals refill it.
    FillGroups();
}

TSearchForm::~TSearchForm() = default;

// ---------------------------------------------------------------- searching

TSystemCriteria TSearchForm::Criteria() const
{
    TSystemCriteria c;
    c.Page = TSearchPage(Pages->currentIndex());
    c.SystemText = edSystem->text();
    c.ConstText = edConst->text();
    c.RegionText = edRegion->text();
    c.AnyGroup = rbAnyGroup->isChecked();
    // Ticked groups go into the criteria as the pointers FillGroups stored on the items.
    for (int i = 0; i < cbGroups->count(); ++i)
        if (const QListWidgetItem* item = cbGroups->item(i); item->checkState() == Qt::Checked)
            c.Ticked.push_back(ItemGroup(item));
    c.Combine = TGroupCombine(cbAndOr->currentIndex());
    c.AllNotes = rbAllNotes->isChecked();
    c.NoteText = edNote->text();
    return c;
}

bool TSearchForm::SystemMatches(const TSystem& system) const
{
    // The criteria are read fresh from the widgets on every call.
    return systemsearch::SystemMatches(system, Criteria());
}

void TSearchForm::RunSearch()
{
    TBusyCursor busy;
    m_filling = true;
    // The guard clears m_filling and turns updates back on however the method leaves.
    const auto done = qScopeGuard([this] {
        m_filling = false;
        SystemList->setUpdatesEnabled(true);
    });
    SystemList->clear();
    searchStatus->setText(SearchingText);
    // repaint draws the searching text at once, before the search holds up the event loop.
    searchStatus->repaint();
    SystemList->setUpdatesEnabled(false);
    std::vector<TSystem*> hits;
    if (const TGalaxy* galaxy = m_session.Galaxy())
        hits = SearchSystems(*galaxy, Criteria());
    // The rows are built off the list and added in one call while updates are off.
    QList<QTreeWidgetItem*> rows;
    rows.reserve(qsizetype(hits.size()));
    for (TSystem* system : hits) {
        auto* item = new QTreeWidgetItem(SystemRowTexts(*system));
        item->setData(0, Qt::UserRole, SystemData(system));
        rows << item;
    }
    SystemList->addTopLevelItems(rows);
    searchStatus->setText(SearchStatusText(int(rows.size())));
    // Listeners receive the same hit count that the status line shows.
    emit Searched(int(rows.size()));
}

void TSearchForm::FillGroups()
{
    m_filling = true;
    const auto done = qScopeGuard([this] { m_filling = false; });
    // Ticks are remembered by group ID (UserRole + 1) and matched again after the rebuild.
    // Example: group 7 ticked stays ticked after GroupsChanged; the tick of a group that is gone
    // is dropped.
    QSet<qint32> ticked;
    for (int i = 0; i < cbGroups->count(); ++i)
        if (cbGroups->item(i)->checkState() == Qt::Checked)
            ticked.insert(cbGroups->item(i)->data(Qt::UserRole + 1).toInt());
    cbGroups->clear();
    const TGalaxy* galaxy = m_session.Galaxy();
    // Without a galaxy the group list stays empty.
    if (!galaxy)
        return;
    for (const auto& e : galaxy->Groups) {
        auto* item = new QListWidgetItem(e.Object->Name, cbGroups);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(ticked.contains(e.Object->ID) ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, QVariant::fromValue(quintptr(e.Object)));
        item->setData(Qt::UserRole + 1, e.Object->ID);
    }
}

// ---------------------------------------------------------------- criteria events

void TSearchForm::NameChanged(QLineEdit* changed)
{
    // Clearing the other fields raises their textChanged, which comes back here; m_clearing makes
    // those calls return, so one edit runs one search.
    if (m_clearing)
        return;
    {
        m_clearing = true;
        const auto done = qScopeGuard([this] { m_clearing = false; });
        for (QLineEdit* other : { edSystem, edConst, edRegion })
            if (other != changed)
                other->clear();
    }
    RunSearch();
}

void TSearchForm::edSystemChange()
{
    NameChanged(edSystem);
}

void TSearchForm::edConstChange()
{
    NameChanged(edConst);
}

void TSearchForm::edRegionChange()
{
    NameChanged(edRegion);
}

void TSearchForm::PagesChange()
{
    RunSearch();
}

void TSearchForm::SelectAndSearch(QRadioButton* button)
{
    // The radio button matching the widget the user touched is chosen, so the search uses that
    // criterion.
    button->setChecked(true); // clicked is not raised by this
    RunSearch();
}

void TSearchForm::cbGroupsClick()
{
    // Check states set by FillGroups are not user ticks and start no search.
    if (!m_filling)
        SelectAndSearch(rbGroupMember);
}

void TSearchForm::cbAndOrChange()
{
    SelectAndSearch(rbGroupMember);
}

void TSearchForm::edNoteChange()
{
    SelectAndSearch(rbNoteText);
}

// ---------------------------------------------------------------- the list

TSystem* TSearchForm::SelectedSystem() const
{
    const QList<QTreeWidgetItem*> selected = SystemList->selectedItems();
    // Only the first selected row counts.
    return selected.isEmpty() ? nullptr : ItemSystem(selected.first());
}

void TSearchForm::SystemListSelectItem()
{
    // Clearing or filling the list is not a user selection and leaves the session alone.
    if (m_filling)
        return;
    // An empty selection deselects the system in the session too.
    if (TSystem* system = SelectedSystem())
        m_session.SelectSystem(system);
    else
        m_session.DeselectSystem();
}

void TSearchForm::SystemListDblClick()
{
    Selectonmap1Click();
}

void TSearchForm::PopupMenu1Popup()
{
    TSystem* system = SelectedSystem();
    if (TGalaxy* galaxy = m_session.Galaxy())
        galaxy->SelectedSystem = system;
    // Without a selected row only the map action stays visible.
    for (QAction* action : { setstart1, setend1, setwaypoint1 })
        action->setVisible(system != nullptr);
    if (!system)
        return;
    setstart1->setText(tr("将 %1 设为起点").arg(system->Name));
    setend1->setText(tr("将 %1 设为终点").arg(system->Name));
    setwaypoint1->setText(tr("将 %1 添加为航标").arg(system->Name));
}

void TSearchForm::setstart1Click()
{
    // The start is galaxy->SelectedSystem as set when the menu opened, which may differ from the
    // current row.
    if (const TGalaxy* galaxy = m_session.Galaxy())
        m_session.SetStart(galaxy->SelectedSystem);
}

void TSearchForm::setend1Click()
{
    if (const TGalaxy* galaxy = m_session.Galaxy())
        m_session.SetEnd(galaxy->SelectedSystem);
}

void TSearchForm::setwaypoint1Click()
{
    if (const TGalaxy* galaxy = m_session.Galaxy())
        m_session.AddWaypoint(galaxy->SelectedSystem);
}

void TSearchForm::Selectonmap1Click()
{
    TSystem* system = SelectedSystem();
    // A double-click or menu choice with no selected row does nothing.
    if (!system)
        return;
    m_session.SelectSystem(system);
    m_session.ShowSystem(system);
}
