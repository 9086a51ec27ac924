/*
 * Keeps a checklist of the session galaxy's regions in step with their Visible flags and colours,
 * and turns ticks, buttons and mouse presses into changes on the regions followed by a map redraw.
 * FillRegionList builds the items, each holding its TRegion pointer under Qt::UserRole, and
 * SyncItems then copies ticks and backgrounds from the regions. Both block the list's signals, so
 * rebuilding never feeds back into regionListClickCheck. Press, move and release on the list's
 * viewport reach the region outliner through the event filter. A galaxy change makes the outliner
 * forget its state before the list is rebuilt.
 */
#include "mapview/forms/showRegions.h"

#include "app/forms/common/guard.h"
#include "app/uSession.h"
#include "mapview/uColors.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Item background when colours are off, also given to the list's empty area so the two match.
constexpr TColor ListBackground = 0xFFF7EC;

} // namespace

TShowRegionForm::TShowRegionForm(TSession& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("ShowRegionForm"));
    setWindowTitle(tr("隐藏 / 显示星域"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    resize(240, 480);

    regionList = new QListWidget(this);
    regionList->setObjectName(QStringLiteral("regionList"));
    regionList->setSelectionMode(QAbstractItemView::SingleSelection);
    // The empty part of the list in the items' colour; Qt paints it double-buffered.
    QPalette palette = regionList->palette();
    palette.setColor(QPalette::Base, ToQColor(ListBackground));
    regionList->setPalette(palette);
    // The filter sees raw press, move and release on the viewport, which the item signals do not
    // report.
    regionList->viewport()->installEventFilter(this);

    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    BitBtn1 = button("BitBtn1", tr("隐藏全部"));
    BitBtn2 = button("BitBtn2", tr("显示全部"));
    BitBtn3 = button("BitBtn3", tr("反向选择"));
    BitBtn4 = button("BitBtn4", tr("改变颜色"));
    cbUseColors = new QCheckBox(tr("使用颜色"), this);
    cbUseColors->setObjectName(QStringLiteral("cbUseColors"));

    auto* panel = new QGridLayout;
    panel->addWidget(BitBtn1, 0, 0);
    panel->addWidget(BitBtn2, 0, 1);
    panel->addWidget(BitBtn3, 1, 0);
    panel->addWidget(BitBtn4, 1, 1);
    panel->addWidget(cbUseColors, 2, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(regionList, 1);
    layout->addLayout(panel);

    connect(regionList, &QListWidget::itemChanged, this, &TShowRegionForm::regionListClickCheck);
    connect(regionList, &QListWidget::itemDoubleClicked, this, &TShowRegionForm::regionListDblClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TShowRegionForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TShowRegionForm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TShowRegionForm::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TShowRegionForm::BitBtn4Click);
    connect(cbUseColors, &QCheckBox::clicked, this, &TShowRegionForm::cbUseColorsClick);
    // The outliner's state is dropped before the list is refilled with the new galaxy's regions.
    connect(&m_session, &TSession::GalaxyChanged, this, [this](TGalaxy*) {
        m_outliner.Forget();
        FillRegionList();
    });

    // Default colour prompt, using Qt's own dialog rather than the native one; an invalid result
    // means the dialog was cancelled, and colour is then left untouched.
    AskColour = [this](TColor& colour) {
        const QColor chosen
            = QColorDialog::getColor(ToQColor(colour), this, {}, QColorDialog::DontUseNativeDialog);
        if (!chosen.isValid())
            return false;
        colour = FromQColor(chosen);
        return true;
    };
}

TRegion* TShowRegionForm::ItemRegion(const QListWidgetItem* item) const
{
    // The pointer was stored as an integer in FillRegionList; a null item, as currentItem() gives
    // with nothing selected, yields nullptr.
    return item ? reinterpret_cast<TRegion*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

void TShowRegionForm::FillRegionList()
{
    // Without the blocker, clearing and later setCheckState calls would emit itemChanged and write
    // back into the regions.
    const QSignalBlocker blocker(regionList);
    regionList->clear();
    if (!m_session.Galaxy())
        return;
    // Items follow SortedRegions' order; this loop only makes them checkable, and the tick itself
    // comes from SyncItems.
    for (TRegion* region : SortedRegions(*m_session.Galaxy())) {
        auto* item = new QListWidgetItem(region->Name, regionList);
        item->setData(Qt::UserRole, QVariant::fromValue(quintptr(region)));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    SyncItems();
}

void TShowRegionForm::SyncItems()
{
    const QSignalBlocker blocker(regionList);
    for (int i = 0; i < regionList->count(); ++i) {
        QListWidgetItem* item = regionList->item(i);
        const TRegion* region = ItemRegion(item);
        item->setCheckState(region->Visible ? Qt::Checked : Qt::Unchecked);
        // The checkbox picks between each region's own colour and the common background.
        item->setBackground(ToQColor(cbUseColors->isChecked() ? region->Colour : ListBackground));
    }
}

void TShowRegionForm::Redraw()
{
    m_session.Redraw();
}

void TShowRegionForm::regionListClickCheck(QListWidgetItem* item)
{
    // An item without a region changes nothing and draws nothing.
    if (TRegion* region = ItemRegion(item)) {
        region->Visible = item->checkState() == Qt::Checked;
        Redraw();
    }
}

void TShowRegionForm::BitBtn1Click()
{
    if (!m_session.Galaxy())
        return;
    // Each bulk change updates the regions first, then the ticks from them, then the map.
    SetAllRegionsVisible(*m_session.Galaxy(), false);
    SyncItems();
    Redraw();
}

void TShowRegionForm::BitBtn2Click()
{
    if (!m_session.Galaxy())
        return;
    SetAllRegionsVisible(*m_session.Galaxy(), true);
    SyncItems();
    Redraw();
}

void TShowRegionForm::BitBtn3Click()
{
    if (!m_session.Galaxy())
        return;
    InvertRegionVisibility(*m_session.Galaxy());
    SyncItems();
    Redraw();
}

void TShowRegionForm::cbUseColorsClick()
{
    SyncItems();
}

void TShowRegionForm::regionListMouseDown(QListWidgetItem* item)
{
    // Press and Release report whether the outline changed, so the map is redrawn only then.
    if (m_outliner.Press(ItemRegion(item)))
        Redraw();
}

void TShowRegionForm::regionListMouseUp()
{
    if (m_outliner.Release())
        Redraw();
}

void TShowRegionForm::regionListMouseMove()
{
    // Move runs only with a galaxy, and its result never triggers a redraw here.
    if (m_session.Galaxy())
        m_outliner.Move(*m_session.Galaxy());
}

void TShowRegionForm::regionListDblClick()
{
    // A double click acts as the colour button, on the list's current item.
    BitBtn4Click();
}

void TShowRegionForm::BitBtn4Click()
{
    // The flag goes down however the dialog or the write ends.
    m_outliner.Busy = true;
    const auto done = qScopeGuard([this] { m_outliner.Busy = false; });
    TRegion* region = ItemRegion(regionList->currentItem());
    // ClearForDialog runs before the null checks, so it is called even when no region is selected
    // or there is no galaxy.
    m_outliner.ClearForDialog(region);
    TGalaxy* galaxy = m_session.Galaxy();
    if (!region || !galaxy)
        return;
    TColor colour = region->Colour;
    if (!AskColour(colour))
        return;
    // The new colour reaches the region, the list and the views before the database write, so they
    // keep it even when SaveRegionColour fails; Guarded runs the write with ShowMessage as its
    // reporter.
    region->Colour = colour;
    SyncItems();
    m_session.ApplyColours();
    Guarded([galaxy, region, colour] { SaveRegionColour(*galaxy, *region, colour); }, ShowMessage);
}

bool TShowRegionForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == regionList->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            regionListMouseDown(regionList->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
            break;
        case QEvent::MouseButtonRelease:
            regionListMouseUp();
            break;
        case QEvent::MouseMove:
            regionListMouseMove();
            break;
        default:
            break;
        }
    }
    // Events are not consumed here: the list still handles them after the outliner has seen them.
    return QWidget::eventFilter(watched, event);
}
