#pragma once
// The system inspector: one system's properties, note, jumps, groups, stations and agents. The
// note and the group ticks are edited in the model and written to the custom database when
// another system is shown or the window closes; a write that fails keeps the system shown.
#include <QWidget>

#include <functional>

class QAction;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TGalaxy;
class TSession;
class TSystem;

class TSystemProps : public QWidget {
    Q_OBJECT
public:
    explicit TSystemProps(TSession& session, QWidget* parent = nullptr);
    ~TSystemProps() override;

    // The system shown; null when the window is empty.
    TSystem* Shown() const { return m_shown; }
    // Saves the shown system when it is not system, then shows system (null: empty). False when
    // the save failed: the message says so and the unsaved system stays shown.
    bool InspectSystem(TSystem* system);
    // Writes the system's note and groups in one transaction; throws EDatabaseError.
    void SaveSystem(TSystem* system);
    // Saves the shown system and empties the window; false when the save failed.
    bool FormClose();

    // Messages (the message dialog unless replaced).
    std::function<void(const QString&)> ShowMessage;

    // Components.
    QTreeWidget* props;
    QPlainTextEdit* notes;
    QLineEdit* edClipBrd; // hidden: the clipboard's way in
    QTabWidget* PageControl1;
    QWidget *JumpToTab, *GroupTab, *stationSheet, *agentSheet, *JumpfromTab;
    QListWidget* lbJumpsFrom;
    QTreeWidget* JTlist;
    QListWidget* cbGroups;
    QTreeWidget* StationList;
    QTreeWidget* AgentList;
    QMenu* PopupMenu1;
    QAction *MenuItem1, *AddtoRoutePlanner1, *MenuItem3, *Copyvaluetoclipboard1;
    QMenu* PopupMenu2;
    QAction *Selectonmap2, *AddtoExcludelist2;
    QMenu* PopupMenu3;
    QMenu* browseto1;
    QAction *CorporationInformation1, *FactionInformation1;

public slots:
    void notesChange();
    void cbGroupsClickCheck();
    void MenuItem1Click();
    void AddtoRoutePlanner1Click();
    void MenuItem3Click();
    void Copyvaluetoclipboard1Click();
    void Selectonmap2Click();
    void AddtoExcludelist2Click();
    void StationListSelectItem();
    void AgentListSelectItem();
    void CorporationInformation1Click();
    void FactionInformation1Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Clear();
    void Fill(TSystem& system);
    // Runs one display step; a failure is logged and the other steps still run.
    void DisplayStep(const QString& step, const std::function<void()>& action);
    TSystem* SelectedJumpTarget() const;
    void ShowOnMap(TSystem* system);

    TSession& m_session;
    TSystem* m_shown = nullptr;
    bool m_refresh = false; // set while the window itself writes into notes or cbGroups
    bool m_saveFailed = false; // the last save of the shown system failed
};
