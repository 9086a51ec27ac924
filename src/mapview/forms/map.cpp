/*
 * A map window hosts a TMapBox surface that copies its back-buffer image to the screen and passes
 * raw mouse, wheel, key and leave events to TMapForm. The form turns those events into panning,
 * zooming, hover tracking, selection and a popup menu, all acting on the session's current
 * TGalaxy. The form keeps both the galaxy's Surface and the session's surface pointing at its box.
 * It repoints them when the galaxy changes or the box is rebuilt, and clears them on destruction
 * only if they still point at that box. Menu actions work on the selected system or on the region
 * under the mouse when the menu opened.
 */
#include "mapview/forms/map.h"

#include "app/forms/common/guard.h"
#include "app/uSession.h"

#include "mapview/uMapDraw.h"
#include "mapview/uMapOverlays.h"
#include "mapview/uMapView.h"
#include "model/uGalaxy.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdlib>

namespace {

// One step in and one step out multiply the scale by 1.5 × 0.66 = 0.99, so they do not return
// exactly to the old scale.
constexpr double WheelZoomIn = 1.5;
constexpr double WheelZoomOut = 0.66;
constexpr int WheelStep = 120; // eighths of a degree in one notch of a standard wheel
constexpr double DragZoomPixels = 50; // both-button drag: 2 % of scale per pixel

} // namespace

// The pixel is turned into map coordinates through the current projection, so the point under the
// mouse stays put while the scale changes.
void ZoomAtSurfacePoint(TGalaxy& galaxy, QPoint point, double factor)
{
    const TMapProjection p = Projection(galaxy);
    ZoomAt(galaxy, p.MapXAt(point.x()), p.MapYAt(point.y()), factor);
}

// ---------------------------------------------------------------------------------------------
// The surface

TMapBox::TMapBox(TMapForm& form)
    : QWidget(&form)
    , m_form(form)
{
    setObjectName(QStringLiteral("box"));
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel comes from the back buffer
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true); // hovering needs moves without a button
    // Strong focus lets the surface take keyboard input for KeyDown, and MapHasFocus decides
    // whether the wheel zooms.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    setMinimumSize(1, 1);
}

void TMapBox::Present()
{
    // update only schedules a paint, so several presents before the next paint give a single
    // repaint.
    ++m_presentCount;
    update();
}

void TMapBox::SetScreenCursor(TMapCursor cursor)
{
    // If the cursor has not changed, setCursor is not called again.
    if (cursor == m_cursor)
        return;
    m_cursor = cursor;
    switch (cursor) {
    case TMapCursor::Move:
        setCursor(Qt::SizeAllCursor);
        break;
    case TMapCursor::Drag:
        setCursor(Qt::DragMoveCursor);
        break;
    case TMapCursor::Default: // the surface's own cursor shows again
    case TMapCursor::CrossHair:
        setCursor(Qt::CrossCursor);
        break;
    }
}

void TMapBox::SetHint(const QString& text, bool show)
{
    // When neither the text nor the shown state changes, the visible tip is left alone.
    if (text == m_hint && show == m_hintShown)
        return;
    m_hint = text;
    m_hintShown = show;
    // A tip already on screen follows the mouse to the next system or goes.
    if (!QToolTip::isVisible())
        return;
    if (show)
        QToolTip::showText(QCursor::pos(), text, this);
    else
        QToolTip::hideText();
}

void TMapBox::ShowStatus(const QString& text)
{
    m_form.Session().ShowStatus(0, text);
}

bool TMapBox::event(QEvent* event)
{
    // Returning true keeps QWidget's own tooltip handling away, so only m_hint is shown, and only
    // while m_hintShown is set.
    if (event->type() == QEvent::ToolTip) {
        if (m_hintShown)
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), m_hint, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void TMapBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Before the first non-empty resize the image is null, so the exposed area is filled with the
    // galaxy background colour.
    if (m_image.isNull())
        painter.fillRect(event->rect(), QColor(ToRgb(Renderer().Colours.Galaxy)));
    else
        painter.drawImage(event->rect(), m_image, event->rect());
}

void TMapBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // For an empty size the buffer is dropped and FormResize is not called, so nothing is drawn
    // until the size is non-empty again.
    if (size().isEmpty()) {
        m_image = QImage();
        return;
    }
    // Every resize makes a fresh buffer of the new size, filled with the background, and then asks
    // the form to redraw into it.
    m_image = QImage(size(), QImage::Format_RGB32);
    m_image.fill(QColor(ToRgb(Renderer().Colours.Galaxy)));
    m_form.FormResize();
}

void TMapBox::mousePressEvent(QMouseEvent* event)
{
    // The pop-up menu opens when a right click ends, unless the left button joined in.
    if (event->button() == Qt::RightButton)
        m_rightClick = !(event->buttons() & Qt::LeftButton);
    else
        m_rightClick = false;
    const QPoint p = event->position().toPoint();
    m_form.MouseDown(event->button(), p.x(), p.y());
}

void TMapBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_form.MouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

void TMapBox::mouseReleaseEvent(QMouseEvent* event)
{
    m_form.MouseUp();
    // The menu opens only if the press was a right click without the left button and the left
    // button is still up at release; the flag is cleared after every release.
    if (event->button() == Qt::RightButton && m_rightClick && !(event->buttons() & Qt::LeftButton))
        m_form.ShowPopup(event->globalPosition().toPoint());
    m_rightClick = false;
}

void TMapBox::wheelEvent(QWheelEvent* event)
{
    // Fine-grained wheels and touch pads add up to whole notches; each notch is one zoom step.
    m_wheelDelta += event->angleDelta().y();
    // Integer division truncates toward zero. For example, deltas of 40, 40 and 50 give 0, 0 and
    // then 1 step, with 10 carried over; a total of -130 gives -1 step with -10 kept.
    const int steps = m_wheelDelta / WheelStep;
    m_wheelDelta -= steps * WheelStep;
    const bool up = steps > 0;
    // With focus, the event counts as handled even when there are no whole steps yet, so a partial
    // notch is not passed to the parent.
    bool handled = m_form.MapHasFocus();
    for (int i = 0; i < std::abs(steps); ++i) {
        // The form's wheel handlers return false only without focus. UnhandledWheel then zooms in,
        // but it returns false for a downward step, so that wheel event stays unaccepted.
        bool done = up ? m_form.FormMouseWheelUp() : m_form.FormMouseWheelDown();
        if (!done)
            done = m_form.UnhandledWheel(up);
        handled = handled || done;
    }
    event->setAccepted(handled);
}

void TMapBox::contextMenuEvent(QContextMenuEvent* event)
{
    // Mouse clicks open the menu on release (mouseReleaseEvent); the menu key opens it here.
    if (event->reason() == QContextMenuEvent::Keyboard)
        m_form.ShowPopup(event->globalPos());
    event->accept();
}

void TMapBox::keyPressEvent(QKeyEvent* event)
{
    // Keys that KeyDown does not take go to QWidget's default handling.
    if (!m_form.KeyDown(event->key()))
        QWidget::keyPressEvent(event);
}

void TMapBox::leaveEvent(QEvent* event)
{
    m_form.MouseLeave();
    QWidget::leaveEvent(event);
}

// ---------------------------------------------------------------------------------------------
// The window

TMapForm::TMapForm(TSession& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("MapForm"));
    setWindowTitle(tr("平面星图"));
    resize(619, 611);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each action gets an object name and a connection to its member slot, and it is returned so
    // the form can keep it for PopupMenu1Popup.
    auto item = [this](const char* name, const QString& caption, void (TMapForm::*handler)()) {
        QAction* action = PopupMenu1->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    setstart1 = item("setstart1", tr("设为起点"), &TMapForm::setstart1Click);
    setend1 = item("setend1", tr("设为终点"), &TMapForm::setend1Click);
    setwaypoint1 = item("setwaypoint1", tr("添加航标"), &TMapForm::setwaypoint1Click);
    PopupMenu1->addSeparator();
    AddtoExcludeList1 = item("AddtoExcludeList1", tr("添加到排除列表"), &TMapForm::AddtoExcludeList1Click);
    RemovefromExcludelist1
        = item("RemovefromExcludelist1", tr("从排除列表删除"), &TMapForm::RemovefromExcludelist1Click);
    PopupMenu1->addSeparator();
    Zoomtosystem1 = item("Zoomtosystem1", tr("显示星系"), &TMapForm::Zoomtosystem1Click);
    zoomtoregion1 = item("zoomtoregion1", tr("显示星域"), &TMapForm::zoomtoregion1Click);
    Onlyshowthisregion1
        = item("Onlyshowthisregion1", tr("仅显示本星域"), &TMapForm::Onlyshowthisregion1Click);
    Hidethisregion1 = item("Hidethisregion1", tr("不显示本星域"), &TMapForm::Hidethisregion1Click);
    ShowAllRegions1 = item("ShowAllRegions1", tr("显示所有星域"), &TMapForm::ShowAllRegions1Click);
    PopupMenu1->addSeparator();
    ResetMap1 = item("ResetMap1", tr("重置星图"), &TMapForm::ResetMap1Click);

    // The box is created before SetGalaxy runs, so the current galaxy's Surface is set to a real
    // box; later galaxies arrive through GalaxyChanged.
    RecreateSurface();
    connect(&m_session, &TSession::GalaxyChanged, this, &TMapForm::SetGalaxy);
    SetGalaxy(m_session.Galaxy());
}

TMapForm::~TMapForm()
{
    // Only a Surface that still points at this box is cleared, so a surface set by someone else is
    // left alone.
    if (m_galaxy && m_galaxy->Surface == box)
        m_galaxy->Surface = nullptr;
    // The session may already be gone when the main window frees its children.
    if (m_sessionAlive && m_session.Surface() == box)
        m_session.SetSurface(nullptr);
}

void TMapForm::RecreateSurface()
{
    // The galaxy and the session are repointed to the new box before the old one is deleted, so
    // neither is left pointing at a freed widget.
    TMapBox* old = box;
    box = new TMapBox(*this);
    if (m_galaxy)
        m_galaxy->Surface = box;
    m_session.SetSurface(box);
    if (old) {
        // The old box is still a child of the form, so it is deleted explicitly once it is out of
        // the layout.
        delete layout()->replaceWidget(old, box); // the layout hands its old item back to us
        delete old;
    } else {
        layout()->addWidget(box);
    }
}

void TMapForm::SetGalaxy(TGalaxy* galaxy)
{
    // Passing the same galaxy again keeps its Surface. Passing nullptr detaches the old galaxy and
    // leaves the form with no galaxy, and every handler then returns early.
    if (m_galaxy && m_galaxy != galaxy && m_galaxy->Surface == box)
        m_galaxy->Surface = nullptr;
    m_galaxy = galaxy;
    if (m_galaxy)
        m_galaxy->Surface = box;
}

void TMapForm::FormResize()
{
    if (m_galaxy && box && box->CanDraw())
        Redraw(*m_galaxy);
}

bool TMapForm::MapHasFocus() const
{
    return box && box->hasFocus();
}

bool TMapForm::FormMouseWheelUp()
{
    if (!MapHasFocus())
        return false;
    // No lower limit here: the wheel zooms in until the view is one map unit wide.
    if (m_galaxy)
        ZoomAtSurfacePoint(*m_galaxy, m_galaxy->Mouse.MousePos, WheelZoomIn);
    return true;
}

bool TMapForm::FormMouseWheelDown()
{
    if (!MapHasFocus())
        return false;
    // At the zoom-out limit the step is still reported as handled, so the wheel does nothing
    // rather than reaching the parent.
    if (m_galaxy && ZoomOutAllowed(*m_galaxy))
        ZoomAtSurfacePoint(*m_galaxy, m_galaxy->Mouse.MousePos, WheelZoomOut);
    return true;
}

void TMapForm::GiveFocus()
{
    if (!box || box->hasFocus())
        return;
    // A floating map window takes the focus as a whole window, but only from our own windows.
    QWidget* active = QApplication::activeWindow();
    if (active && active != window())
        activateWindow();
    // The focus is set even when no window needed activating, so hovering alone gives the map its
    // wheel and keys.
    box->setFocus(Qt::MouseFocusReason);
}

void TMapForm::MouseDown(Qt::MouseButton button, int x, int y)
{
    // Middle and other buttons are ignored entirely, which also leaves DownPoint and LastMouse
    // unchanged.
    if (!m_galaxy || (button != Qt::LeftButton && button != Qt::RightButton))
        return;
    TGalaxy& g = *m_galaxy;
    // A system under the point wins over a region, and a region is shown only once loading has
    // completed.
    if (TSystem* s = SystemAt(g, x, y)) {
        g.SelectedSystem = s;
        m_session.SelectSystem(s);
    } else if (g.LoadComplete && g.HotRegion) {
        m_session.ShowRegion(g.HotRegion);
    }
    // DownPoint anchors the zoom rectangle, while LastMouse is the base for the pan and drag-zoom
    // deltas of the next move.
    g.Mouse.DownPoint = QPoint(x, y);
    g.Mouse.LastMouse = QPoint(x, y);
}

void TMapForm::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y)
{
    if (!m_galaxy)
        return;
    TGalaxy& g = *m_galaxy;
    GiveFocus();
    g.Mouse.MousePos = QPoint(x, y);

    // Region hot-tracking. Only the outline shows the hot region, so without it the frame
    // would not change.
    TRegion* const wasHot = g.HotRegion;
    // The hot region is updated on every move, but it causes a redraw only with no buttons or
    // modifiers held and region hot-tracking on.
    g.HotRegion = RegionAt(g, x, y);
    const bool regionRedraw = g.HotRegion != wasHot && buttons == Qt::NoButton && modifiers == Qt::NoModifier
        && g.Display.RegionHotTrack;

    if ((buttons & Qt::LeftButton) && (buttons & Qt::RightButton)) {
        // For example, moving 10 px down gives 1 - 10/50 = 0.8 (zoom out) and 10 px up gives 1.2.
        // A 50 px jump down gives 0, which returns before LastMouse moves, so the next move is
        // measured from the old point.
        const double factor = 1.0 - (y - g.Mouse.LastMouse.y()) / DragZoomPixels;
        // 0 or below would empty or mirror the view; 1 would leave it as it is.
        if (factor <= 0)
            return;
        if (factor != 1.0) {
            if (const TSystem* s = g.SelectedSystem)
                ZoomAt(g, s->MapX, s->MapY, factor);
            else
                ZoomAtCentre(g, factor);
        }
        g.Mouse.LastMouse = QPoint(x, y);
    } else if (buttons & Qt::LeftButton) {
        if (!g.ViewState.ZoomRectMode) {
            box->SetScreenCursor(TMapCursor::Move);
            PanByPixels(g, x - g.Mouse.LastMouse.x(), y - g.Mouse.LastMouse.y());
            g.Mouse.LastMouse = QPoint(x, y);
        } else {
            box->SetScreenCursor(TMapCursor::Drag);
            // The rectangle runs from the press point to the mouse. It is drawn with FullDetail
            // off for a quick frame, and FullDetail is then switched back on.
            g.ViewState.ZoomRect = TIntRect { g.Mouse.DownPoint.x(), g.Mouse.DownPoint.y(), x, y };
            g.ViewState.FullDetail = false;
            Redraw(g);
            g.ViewState.FullDetail = true;
        }
    } else {
        // One frame shows both a new hot region and a new hot system.
        if (!HoverAt(g, x, y) && regionRedraw)
            Redraw(g);
    }
}

void TMapForm::MouseUp()
{
    if (!m_galaxy)
        return;
    TGalaxy& g = *m_galaxy;
    // A Left of MaxInt means no zoom rectangle is pending.
    if (g.ViewState.ZoomRect.Left != MaxInt)
        ZoomToSurfaceRect(g, g.ViewState.ZoomRect); // also drops ZoomRect
    else
        Redraw(g); // the full frame, jumps included, after a pan
    box->SetScreenCursor(TMapCursor::Default);
}

void TMapForm::MouseLeave()
{
    if (!m_galaxy)
        return;
    TGalaxy& g = *m_galaxy;
    // Whether a redraw is needed is worked out before the hot pointers are cleared, so one happens
    // only if tracking was showing something.
    const bool redraw = (g.Display.HotTrack && g.HotSystem) || (g.Display.RegionHotTrack && g.HotRegion);
    g.HotSystem = nullptr;
    g.HotRegion = nullptr;
    box->SetHint(QString(), false);
    m_session.ShowStatus(0, QString());
    if (redraw)
        Redraw(g);
}

bool TMapForm::KeyDown(int key)
{
    if (!m_galaxy)
        return false;
    TGalaxy& g = *m_galaxy;
    // One key press moves the map by an eighth of the surface.
    const QSize size = SurfaceSize(g);
    // For example, an 800×400 surface pans 100 px sideways or 50 px vertically, and a surface
    // narrower than 8 px still moves 1 px.
    const int dx = std::max(1, size.width() / 8), dy = std::max(1, size.height() / 8);
    switch (key) {
    case Qt::Key_Left:
        PanByPixels(g, dx, 0);
        break;
    case Qt::Key_Right:
        PanByPixels(g, -dx, 0);
        break;
    case Qt::Key_Up:
        PanByPixels(g, 0, dy);
        break;
    case Qt::Key_Down:
        PanByPixels(g, 0, -dy);
        break;
    // Plus and Equal both zoom in. The key is consumed even at the limit, and these cases return
    // before the final Redraw.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        if (ZoomInAllowed(g))
            ZoomAtCentre(g, WheelZoomIn);
        return true;
    case Qt::Key_Minus:
        if (ZoomOutAllowed(g))
            ZoomAtCentre(g, WheelZoomOut);
        return true;
    case Qt::Key_Home:
        ShowAllSystems(g);
        return true;
    default:
        return false;
    }
    Redraw(g); // a pan draws without jumps; the key's frame is a full one
    return true;
}

bool TMapForm::UnhandledWheel(bool up)
{
    // Without focus only upward steps zoom in at the mouse; downward ones are left to the parent.
    if (!up)
        return false;
    if (m_galaxy && ZoomInAllowed(*m_galaxy))
        ZoomAtSurfacePoint(*m_galaxy, m_galaxy->Mouse.MousePos, WheelZoomIn);
    return true;
}

void TMapForm::ShowPopup(QPoint globalPos)
{
    // The items are updated for the current selection before the menu is shown.
    PopupMenu1Popup();
    PopupMenu1->popup(globalPos);
}

void TMapForm::PopupMenu1Popup()
{
    const TSystem* s = m_galaxy ? m_galaxy->SelectedSystem : nullptr;
    // The system items are hidden when no system is selected; the region items below are handled
    // on their own.
    for (QAction* a :
        { setstart1, setend1, setwaypoint1, RemovefromExcludelist1, AddtoExcludeList1, Zoomtosystem1 })
        a->setVisible(s != nullptr);
    if (s) {
        setstart1->setText(tr("将 %1 设为起点").arg(s->Name));
        setend1->setText(tr("将 %1 设为终点").arg(s->Name));
        setwaypoint1->setText(tr("将 %1 添加为航标").arg(s->Name));
        // A BlockThreshold of 1 or less offers Add, otherwise Remove, so exactly one of the two
        // shows for a selected system.
        AddtoExcludeList1->setVisible(s->BlockThreshold <= 1);
        RemovefromExcludelist1->setVisible(!AddtoExcludeList1->isVisible());
    }
    // The region items follow whichever region was hot when the menu opened; Show all regions and
    // Reset map are never hidden.
    const bool hot = m_galaxy && m_galaxy->HotRegion;
    for (QAction* a : { Onlyshowthisregion1, Hidethisregion1, zoomtoregion1 })
        a->setVisible(hot);
}

void TMapForm::PlannerCommand(void (TSession::*command)(TSystem*))
{
    if (!m_galaxy || !m_galaxy->SelectedSystem)
        return;
    TSession& session = m_session;
    // The system is captured before the call, so the session method gets the selection as it was
    // when the item was clicked.
    TSystem* const system = m_galaxy->SelectedSystem;
    Guarded([&session, command, system] { (session.*command)(system); });
}

void TMapForm::setstart1Click()
{
    PlannerCommand(&TSession::SetStart);
}
void TMapForm::setend1Click()
{
    PlannerCommand(&TSession::SetEnd);
}
void TMapForm::setwaypoint1Click()
{
    PlannerCommand(&TSession::AddWaypoint);
}
void TMapForm::AddtoExcludeList1Click()
{
    PlannerCommand(&TSession::EditExclusion);
}
void TMapForm::RemovefromExcludelist1Click()
{
    PlannerCommand(&TSession::RemoveExclusion);
}

void TMapForm::Zoomtosystem1Click()
{
    if (m_galaxy)
        ShowSystem(*m_galaxy, m_galaxy->SelectedSystem);
}

void TMapForm::zoomtoregion1Click()
{
    if (m_galaxy && m_galaxy->HotRegion)
        ZoomToRegion(*m_galaxy, m_galaxy->HotRegion);
}

void TMapForm::Hidethisregion1Click()
{
    if (!m_galaxy || !m_galaxy->HotRegion)
        return;
    m_galaxy->HotRegion->Visible = false;
    Redraw(*m_galaxy);
}

void TMapForm::Onlyshowthisregion1Click()
{
    if (!m_galaxy || !m_galaxy->HotRegion)
        return;
    // Every region is made visible only if it is the hot one, so regions hidden before become
    // visible again when they are the hot one.
    for (const auto& e : m_galaxy->Regions)
        e.Object->Visible = e.Object == m_galaxy->HotRegion;
    Redraw(*m_galaxy);
}

void TMapForm::ShowAllRegions1Click()
{
    if (!m_galaxy)
        return;
    for (const auto& e : m_galaxy->Regions)
        e.Object->Visible = true;
    Redraw(*m_galaxy);
}

void TMapForm::ResetMap1Click()
{
    if (!m_galaxy)
        return;
    ShowAllSystems(*m_galaxy); // acZoom100: the view of all systems
    // All regions are made visible again and the map redraws, through the same slot as the menu
    // item.
    ShowAllRegions1Click();
}
