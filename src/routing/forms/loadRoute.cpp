/*
 * Implements the saved-routes dialog. The constructor builds a single-selection list with OK,
 * Cancel and delete buttons. Each time the dialog is shown it is centred and reloaded from the
 * galaxy's custom connection. m_routes owns the loaded TRoute objects in the same order as the
 * list's top-level rows, so a row index maps straight to a route, and RefreshRoutes and
 * DeleteRoute keep the two in step. Failures on the show and delete paths go through Guarded to
 * ShowMessage instead of escaping.
 */
#include "routing/forms/loadRoute.h"

#include "app/forms/common/guard.h"
#include "app/forms/mydialog.h"
#include "model/uUserData.h"
#include "routing/uPlan.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

TLoadRouteForm::TLoadRouteForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("LoadRouteForm"));
    setWindowTitle(tr("载入航线"));
    resize(420, 300);

    routeList = new QTreeWidget(this);
    routeList->setObjectName(QStringLiteral("routeList"));
    routeList->setRootIsDecorated(false);
    routeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    routeList->setSelectionMode(QAbstractItemView::SingleSelection);
    routeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    routeList->setHeaderLabels({ tr("描述"), tr("起点"), tr("终点") });

    BitBtn1 = new QPushButton(tr("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(tr("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(tr("删除"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &TLoadRouteForm::BitBtn3Click);
    connect(routeList, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(routeList);
    layout->addLayout(buttons);

    // Confirm and ShowMessage are plain std::function members, so a test can swap them; the delete
    // handler only asks Confirm when one is set.
    Confirm = [this](const QString& text) {
        return MessageDialog(text, DialogButton::Yes | DialogButton::No, false, this) == ModalResult::Yes;
    };
    ShowMessage = [this](const QString& text) { ShowInfo(text, this); };
}

TLoadRouteForm::~TLoadRouteForm() = default;

void TLoadRouteForm::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Reloading on every show brings in routes saved since the last opening; a failing load is
    // reported while the dialog still opens.
    Guarded([this] { RefreshRoutes(); }, ShowMessage);
    QDialog::showEvent(event);
}

void TLoadRouteForm::RefreshRoutes()
{
    // The list and m_routes are both cleared before loading, so a failed load leaves both empty,
    // and with no galaxy nothing is loaded at all.
    routeList->setUpdatesEnabled(false);
    routeList->clear();
    m_routes.clear();
    try {
        if (m_galaxy)
            m_routes = userdata::LoadRoutes(m_galaxy->CustomConnection, *m_galaxy);
    } catch (...) {
        // Repainting is switched back on before the rethrow; otherwise a failed load would leave
        // the list frozen.
        routeList->setUpdatesEnabled(true);
        throw;
    }
    for (const auto& route : m_routes) {
        const TSavedRouteRow row = SavedRouteRow(*route);
        auto* item = new QTreeWidgetItem(routeList, { row.Description, row.Start, row.End });
        // The row's pointer stays valid only until the next refresh or delete, which destroys the
        // owning unique_ptr.
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(route.get())));
    }
    routeList->setUpdatesEnabled(true);
}

qint32 TLoadRouteForm::SaveRoute(const TRoute& route)
{
    if (!m_galaxy)
        return -1;
    return userdata::SaveRoute(m_galaxy->CustomConnection, route);
}

TRoute* TLoadRouteForm::RouteAt(int row) const
{
    // Any row outside 0..RouteCount()-1, including -1, gives null.
    return row >= 0 && row < RouteCount() ? m_routes[std::size_t(row)].get() : nullptr;
}

TRoute* TLoadRouteForm::SelectedRoute() const
{
    const QTreeWidgetItem* item = routeList->currentItem();
    // A current item can remain after the selection is cleared, so it must also be selected to
    // count.
    if (!item || !item->isSelected())
        return nullptr;
    return RouteAt(routeList->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)));
}

void TLoadRouteForm::DeleteRoute(TRoute* route)
{
    const auto it
        = std::find_if(m_routes.begin(), m_routes.end(), [route](const auto& r) { return r.get() == route; });
    // Only a pointer owned by m_routes is deleted; an unknown pointer or a missing galaxy does
    // nothing.
    if (it == m_routes.end() || !m_galaxy)
        return;
    // The database row goes first; if that throws, the list row and the TRoute stay, so the list
    // still matches what is stored.
    userdata::DeleteRoute(m_galaxy->CustomConnection, route->ID);
    // Because rows and m_routes share one order, the vector position is the list row to take; the
    // erase comes last because it destroys the route.
    const int row = int(it - m_routes.begin());
    delete routeList->takeTopLevelItem(row);
    m_routes.erase(it);
}

void TLoadRouteForm::BitBtn3Click()
{
    TRoute* route = SelectedRoute();
    if (!route)
        return;
    // With no selection the handler has already returned; a No answer also leaves everything
    // untouched.
    if (Confirm && !Confirm(QStringLiteral("do you want to permanently delete this route?")))
        return;
    Guarded([this, route] { DeleteRoute(route); }, ShowMessage);
}
