#pragma once
// Every window of the application, registered once: its layout name and tag, its Window-menu
// action, its place in the default layout, whether it joins the MDI style, and its close step.
// The list keeps each action's check mark on what is visible and shows or hides the window
// when the action is triggered.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

// A window's place in the default layout.
enum class TLayoutPlace { Map, System, Route, Agent, Station, Region3D, AgentSearch, StationSearch, None };

struct TWindowEntry {
    TWindowEntry(QWidget* form, QString name = {}, int tag = 0, QAction* action = nullptr,
        TLayoutPlace place = TLayoutPlace::None, bool mdiChild = false, std::function<void()> closeStep = {})
        : Form(form)
        , Name(std::move(name))
        , Tag(tag)
        , Action(action)
        , Place(place)
        , MdiChild(mdiChild)
        , CloseStep(std::move(closeStep))
    {
    }
    QWidget* Form = nullptr;
    QString Name; // the layout section, e.g. "MapForm"; empty: the form's object name
    int Tag = 0; // TagStoreAll, TagBoundsOnly or TagNotStored (app/uPositioner.h)
    QAction* Action = nullptr; // the Window-menu item; made checkable
    TLayoutPlace Place = TLayoutPlace::None;
    bool MdiChild = false; // an MDI child in the MDI style, a floating tool window otherwise
    std::function<void()> CloseStep; // run at shutdown
};

class TWindowList : public QObject {
    Q_OBJECT
public:
    struct TWindow {
        QPointer<QWidget> Form;
        QString Name;
        int Tag = 0;
        QPointer<QAction> Action;
        TLayoutPlace Place = TLayoutPlace::None;
        bool MdiChild = false;
        std::function<void()> CloseStep;
    };

    explicit TWindowList(QObject* parent = nullptr);

    // Throws std::logic_error when the form or its name is already registered, or another
    // window holds the same place; std::invalid_argument for a null form, an empty name or
    // a tag other than -1, 0, 1.
    void Register(TWindowEntry entry);
    const std::vector<TWindow>& Windows() const { return m_windows; }
    const TWindow* Find(const QWidget* form) const;
    const TWindow* Find(const QString& name) const;
    QWidget* FormAt(TLayoutPlace place) const; // nullptr when no window holds it

    // The QMdiSubWindow holding the form when it is an MDI child, else the form.
    static QWidget* Frame(QWidget* form);
    static QMdiSubWindow* SubWindow(QWidget* form);
    // Not hidden (a minimised MDI child counts as visible).
    static bool IsVisible(QWidget* form);
    // What the Window-menu check mark shows: visible and not minimised.
    static bool IsShown(QWidget* form);

    // The Window-menu rule. An MDI child: show restores it to the normal state, hide minimises
    // it; a closed (hidden) child comes back. Other windows: shown (un-minimised, raised) or
    // hidden.
    void ShowWindow(QWidget* form, bool show);
    // Moves every MdiChild window into a sub-window of area (mdi) or out into a floating tool
    // window above mainWindow, keeping its visibility and its size.
    void SetStyle(bool mdi, QMdiArea* area, QWidget* mainWindow);
    // Makes the form a separate window kept above mainWindow (leaving an MDI sub-window).
    static void MakeFloating(QWidget* form, QWidget* mainWindow);
    // Sets every action's check mark from its window.
    void SyncActions();
    // Runs each close step once, in registration order; all run even when one throws, and
    // the first exception is then rethrown.
    void RunCloseSteps();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QWidget* form);
    void Sync(const TWindow& window);

    std::vector<TWindow> m_windows;
    bool m_closed = false;
};
