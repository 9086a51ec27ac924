#pragma once
// The route planner window: the plan (start, waypoints, destination) with its check marks, the
// computed route, the exclusion list of avoided and blocked systems, the optimiser and the saved
// routes. The plan and the route live in the session, which other windows drive; this window
// shows them and turns its controls into session commands.
#include "routing/uPlan.h"

#include <QListWidget>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TExcludeForm;
class TLoadRouteForm;
class TSession;

// The plan's list box: check marks, and drag and drop within itself, handed to the form.
class TPlanListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TPlanListBox(QWidget* parent = nullptr);

    std::function<void(int)> OnStartDrag; // index of the entry dragged
    std::function<bool(QObject*, int)> OnDragOver; // source, row under the mouse (-1: none)
    std::function<void(int)> OnDragDrop; // row under the mouse (-1: none)

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class TRouteForm : public QWidget {
    Q_OBJECT
public:
    explicit TRouteForm(TSession& session, QWidget* parent = nullptr);
    ~TRouteForm() override;

    TSession& Session() const { return m_session; }
    TGalaxy* Galaxy() const;

    // ---- operations other windows call (through the session)
    void SetStart(TSystem* system);
    void SetEnd(TSystem* system);
    void AddWaypoint(TSystem* system);
    void EditExclusion(TSystem* system);
    void RemoveExclusion(TSystem* system);
    void RefreshExcludeList();
    void Recalculate(bool zoom);
    void LoadPlan(const TRoute& route);
    std::unique_ptr<TRoute> BuildPlanRoute() const;
    // Reorders the plan's unchecked entries to the shortest route and loads the result.
    void Optimise();
    // Replaces the plan without calculating (the closest inter-region window fills it this way).
    void SetPlanEntries(std::vector<TPlanEntry> entries);

    const TPlan& Plan() const;
    const std::vector<TExclusion>& Exclusions() const;
    // While true the plan cannot change; plan commands from other windows wait until it ends.
    bool Optimising() const;
    // The route list's selected rows in route order, or every row when none is selected.
    std::vector<TSystem*> RowsToCopy() const;

    // Dialogs, replaceable for tests: each returns whether the user confirmed.
    std::function<bool(TExcludeForm&)> ExecExclude;
    std::function<bool(QString&)> AskDescription; // "save route" / "description"
    std::function<bool(TLoadRouteForm&)> ExecLoadRoute;
    // Messages and error reports (the message dialog unless replaced).
    std::function<void(const QString&)> ShowMessage;

    // Components.
    QTabWidget* pages;
    QWidget* tabPlanner;
    QWidget* TabSheet2;
    TPlanListBox* planList;
    QToolButton* SpeedButton1; // delete all waypoints
    QToolButton* SpeedButton5; // save
    QToolButton* SpeedButton6; // load
    QToolButton* SpeedButton7; // optimise
    QToolButton* SpeedButton2; // calculate and show
    QToolButton* SpeedButton3; // show route
    QToolButton* SpeedButton4; // clear route
    QTreeWidget* routelist;
    QTreeWidget* excludeList;
    QMenu* PopupMenu1;
    QAction* Delete1;
    QAction* Selectonmap1;
    QAction* addtoexcludelist1;
    QMenu* PopupMenu2;
    QAction* Selectonmap2;
    QAction* AddtoExcludelist2;
    QAction* CopyRoute1; // "复制航线"
    TExcludeForm* ExcludeForm;
    TLoadRouteForm* LoadRouteForm;

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void planListClick();
    void planListDblClick();
    void Selectonmap1Click();
    void Selectonmap2Click();
    void routelistDblClick();
    void routelistSelectItem();
    void excludeListSelectItem();
    void Delete1Click();
    void addtoexcludelist1Click();
    void AddtoExcludelist2Click();
    void excludeListDblClick();
    // Copies the rows to copy: one line of names as text, the table for spreadsheets.
    void CopyRoute1Click();

    // Drag and drop inside planList.
    void planListStartDrag(int index);
    bool planListDragOver(QObject* source, int row);
    void planListDragDrop(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RefreshPlanList();
    void RefreshRouteList();
    void RefreshExclusionRows();
    void SetPlanControlsEnabled(bool enabled);
    void ShowExcludeDialog(TSystem* system);
    int SelectedPlanIndex() const;
    TSystem* SelectedPlanSystem() const;
    static TSystem* ItemSystem(const QTreeWidgetItem* item);
    // Runs action; an exception's text goes to ShowMessage instead of through the event loop.
    bool Guarded(const std::function<void()>& action);

    TSession& m_session;
    int m_dragIndex = -1;
    bool m_filling = false;
};
