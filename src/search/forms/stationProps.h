#pragma once
// The station inspector: one station's properties, services, agents, the jumps from every tracked
// character, and the user's office groups and note for it. Office group ticks are written at once;
// the note when another station is shown, when the window closes and when the application closes.
#include <QWidget>

#include <functional>

class QAction;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class TSession;
class TStation;

class TStationPropsForm : public QWidget {
    Q_OBJECT
public:
    explicit TStationPropsForm(TSession& session, QWidget* parent = nullptr);
    ~TStationPropsForm() override;

    // The station shown; null when the window is empty.
    TStation* Shown() const { return m_shown; }
    // Saves the shown station when it is not station, then shows station (null: empty); showing the
    // shown station again changes nothing. Unless keepSystem the system inspector follows. False
    // when the save failed: the message says so and the unsaved station stays shown.
    bool ShowStation(TStation* station, bool keepSystem);
    // Writes the note in memoOfficeComment as the station's note; throws EDatabaseError.
    void SaveStation(TStation* station);
    // Writes the station's office groups; throws EDatabaseError.
    void SaveOffices(TStation* station);
    // ShowStation(none): saves the shown station and empties the window.
    bool FormClose();
    // Refills the office group list for the shown station from the galaxy's groups.
    void FillOfficeGroups();

    // Messages (the message dialog unless replaced).
    std::function<void(const QString&)> ShowMessage;

    // Components.
    QTreeWidget* props;
    QTabWidget* PageControl;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4;
    QTreeWidget* facs;
    QTreeWidget* agentList;
    QTreeWidget* distList;
    QListWidget* cbOfficeGroup;
    QPlainTextEdit* memoOfficeComment;
    QLineEdit* edClipBrd; // hidden: the clipboard's way in
    QMenu* PopupMenu1;
    QAction* CopyValuetoClipboard1;

public slots:
    void cbOfficeGroupClickCheck();
    void agentListSelectItem();
    void CopyValuetoClipboard1Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Clear();
    // Saves the note and the office groups, reporting a failure; false when it failed.
    bool TrySave(TStation* station);

    TSession& m_session;
    TStation* m_shown = nullptr;
    bool m_refresh = false; // set while the window itself ticks cbOfficeGroup
};
