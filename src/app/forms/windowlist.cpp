/*
 * Tracks the application's tool windows and keeps each window's checkable menu action in step with
 * whether that window is on screen. Register checks an entry and stores it, links its action so
 * that toggling shows or hides the window, and calls Watch. Watch puts this object's event filter
 * on the form and on its MDI frame. Show, hide, state and parent events then re-sync the action.
 * SetStyle moves the MDI-capable windows between an MDI area and floating tool windows.
 * RunCloseSteps runs the registered close steps once.
 */
#include "app/forms/windowlist.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include <exception>
#include <stdexcept>

TWindowList::TWindowList(QObject* parent)
    : QObject(parent)
{
}

void TWindowList::Register(TWindowEntry entry)
{
    if (!entry.Form)
        throw std::invalid_argument("a window without a form cannot register");
    // A missing name falls back to the form's object name, and only if both are empty is the entry
    // rejected.
    if (entry.Name.isEmpty())
        entry.Name = entry.Form->objectName();
    if (entry.Name.isEmpty())
        throw std::invalid_argument("a window registers with a name");
    if (entry.Tag < -1 || entry.Tag > 1)
        throw std::invalid_argument("window tag must be -1, 0 or 1");
    if (Find(entry.Form))
        throw std::logic_error("window registered twice: " + entry.Name.toStdString());
    // Names are compared without letter case, so "Map" and "map" count as the same name.
    if (Find(entry.Name))
        throw std::logic_error("window name registered twice: " + entry.Name.toStdString());
    // Only None may be shared; every other layout place belongs to one window at most.
    if (entry.Place != TLayoutPlace::None && FormAt(entry.Place))
        throw std::logic_error(
            "two windows hold one place in the default layout: " + entry.Name.toStdString());

    // Closing only hides a window, so its Window-menu item can always bring it back.
    entry.Form->setAttribute(Qt::WA_DeleteOnClose, false);
    if (entry.Action) {
        entry.Action->setCheckable(true);
        connect(entry.Action, &QAction::triggered, this,
            [this, form = QPointer<QWidget>(entry.Form)](bool checked) {
                if (form)
                    ShowWindow(form, checked);
            });
    }
    m_windows.push_back({ entry.Form, entry.Name, entry.Tag, entry.Action, entry.Place, entry.MdiChild,
        std::move(entry.CloseStep) });
    Watch(entry.Form);
    // Syncing right away makes the check mark match the window's current state before any event
    // arrives.
    Sync(m_windows.back());
}

const TWindowList::TWindow* TWindowList::Find(const QWidget* form) const
{
    for (const TWindow& w : m_windows)
        if (w.Form == form)
            return &w;
    return nullptr;
}

const TWindowList::TWindow* TWindowList::Find(const QString& name) const
{
    for (const TWindow& w : m_windows)
        if (w.Name.compare(name, Qt::CaseInsensitive) == 0) // INI sections ignore letter case
            return &w;
    return nullptr;
}

QWidget* TWindowList::FormAt(TLayoutPlace place) const
{
    for (const TWindow& w : m_windows)
        if (w.Place == place && w.Form)
            return w.Form;
    return nullptr;
}

QMdiSubWindow* TWindowList::SubWindow(QWidget* form)
{
    // Inside an MDI area, a form's parent is its QMdiSubWindow; in any other case this returns
    // null.
    return form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
}

QWidget* TWindowList::Frame(QWidget* form)
{
    QMdiSubWindow* sub = SubWindow(form);
    return sub ? sub : form;
}

bool TWindowList::IsVisible(QWidget* form)
{
    // The test uses isHidden, which reports an explicit hide, not whether the window is on screen.
    // Both the form and its frame must pass.
    return form && !form->isHidden() && !Frame(form)->isHidden();
}

bool TWindowList::IsShown(QWidget* form)
{
    // A minimized MDI sub-window is visible but not shown, so its action stays unchecked.
    return IsVisible(form) && !Frame(form)->isMinimized();
}

void TWindowList::ShowWindow(QWidget* form, bool show)
{
    if (QMdiSubWindow* sub = SubWindow(form)) {
        if (show) {
            form->show(); // closing the sub-window hid its form too
            sub->showNormal();
            if (QMdiArea* area = sub->mdiArea())
                area->setActiveSubWindow(sub);
        } else if (IsVisible(form)) {
            // Turning off a docked window minimizes its frame rather than hiding it, and only when
            // it is visible now.
            sub->showMinimized();
        }
    } else if (show) {
        if (form->isMinimized())
            form->showNormal();
        else
            form->show();
        form->raise();
        form->activateWindow();
    } else {
        form->hide();
    }
    if (const TWindow* w = Find(form))
        Sync(*w);
}

void TWindowList::MakeFloating(QWidget* form, QWidget* mainWindow)
{
    const Qt::WindowFlags flags = Qt::Tool | Qt::WindowStaysOnTopHint;
    QMdiSubWindow* sub = SubWindow(form);
    // A form that already floats with these flags under the main window is left alone.
    if (!sub && form->parentWidget() == mainWindow && (form->windowFlags() & flags) == flags)
        return;
    // Visibility and size are taken before setParent, because reparenting hides the widget; both
    // are restored below.
    const bool visible = IsVisible(form);
    const QSize size = form->size();
    form->setParent(mainWindow, flags);
    if (sub) {
        if (QMdiArea* area = sub->mdiArea())
            area->removeSubWindow(sub);
        sub->deleteLater(); // empty now; later, as its own events may still be running
    }
    form->resize(size);
    form->setVisible(visible);
}

void TWindowList::SetStyle(bool mdi, QMdiArea* area, QWidget* mainWindow)
{
    // The empty MDI area would keep the floating strip from shrinking to the tool bar.
    if (area)
        area->setVisible(mdi);
    for (const TWindow& w : m_windows) {
        QWidget* form = w.Form;
        // Windows not marked MdiChild never move between styles.
        if (!form || !w.MdiChild)
            continue;
        if (!mdi) {
            MakeFloating(form, mainWindow);
            continue;
        }
        QMdiSubWindow* old = SubWindow(form);
        // Without an area there is nowhere to dock. A form already in this area stays where it is.
        if (!area || (old && old->mdiArea() == area))
            continue;
        const bool visible = IsVisible(form);
        if (old)
            MakeFloating(form, mainWindow); // out of another area first
        // The form is hidden before its flags change to a plain widget, so it can be embedded in
        // the new frame.
        form->hide();
        form->setWindowFlags(Qt::Widget);
        QMdiSubWindow* sub = area->addSubWindow(form);
        sub->setObjectName(w.Name + QStringLiteral("Frame"));
        // The sub-window's object name is the window name plus "Frame", for example "MapFrame".
        sub->setAttribute(Qt::WA_DeleteOnClose, false); // closing hides the window
        sub->setWindowIcon(mainWindow ? mainWindow->windowIcon() : QApplication::windowIcon());
        form->show();
        // The new frame takes over the visibility the form had before the move.
        sub->setVisible(visible);
        // Watching again adds the filter to the new sub-window.
        Watch(form);
        Sync(w);
    }
}

void TWindowList::SyncActions()
{
    for (const TWindow& w : m_windows)
        Sync(w);
}

void TWindowList::RunCloseSteps()
{
    if (m_closed)
        return;
    // The flag is set before any step runs, so a second call does nothing, even if this one
    // throws.
    m_closed = true;
    std::exception_ptr first;
    for (const TWindow& w : m_windows) {
        if (!w.CloseStep)
            continue;
        try {
            w.CloseStep();
        } catch (...) {
            // Each step still runs after an earlier one throws. Only the first exception is kept
            // and thrown once all steps are done; later ones are dropped.
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void TWindowList::Watch(QWidget* form)
{
    form->installEventFilter(this); // installing twice keeps one filter
    if (QMdiSubWindow* sub = SubWindow(form))
        sub->installEventFilter(this);
}

void TWindowList::Sync(const TWindow& window)
{
    // Nothing happens for an entry without an action.
    if (window.Action && window.Form)
        window.Action->setChecked(IsShown(window.Form));
}

bool TWindowList::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::WindowStateChange:
    case QEvent::ParentChange:
        for (const TWindow& w : m_windows) {
            if (!w.Form || (watched != w.Form && watched != SubWindow(w.Form)))
                continue;
            // A parent change on the form means it entered or left a sub-window, so the new frame
            // needs the filter too.
            if (event->type() == QEvent::ParentChange && watched == w.Form)
                Watch(w.Form); // a new frame
            Sync(w);
            break;
        }
        break;
    default:
        break;
    }
    // Events are only observed, never consumed, so the widgets still handle them as usual.
    return QObject::eventFilter(watched, event);
}
