#pragma once
// The agent inspector: one agent's properties, the user's note on it and the jumps from every
// tracked character. The note is edited in the model and written when another agent is shown, when
// the agent joins the user's own agents, and when the window or the application closes.
#include <QWidget>

#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class TAgent;
class TSession;

class TAgentPropsForm : public QWidget {
    Q_OBJECT
public:
    explicit TAgentPropsForm(TSession& session, QWidget* parent = nullptr);
    ~TAgentPropsForm() override;

    // The agent shown; null when the window is empty.
    TAgent* Shown() const { return m_shown; }
    // Saves the shown agent (also when it is agent), then shows agent (null: empty); unless
    // keepSystem the system inspector follows, unless keepStation the station inspector. False when
    // the save failed: the message says so and the unsaved agent stays shown.
    bool ShowAgent(TAgent* agent, bool keepSystem, bool keepStation);
    // Writes the agent's note and mark; throws EDatabaseError.
    void SaveAgent(TAgent* agent);
    // Saves the shown agent and empties the window (the shutdown step); false when the save failed.
    bool FormClose();

    // Messages (the message dialog unless replaced).
    std::function<void(const QString&)> ShowMessage;

    // Components.
    QTreeWidget* Props;
    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2;
    QPlainTextEdit* notes;
    QTreeWidget* distList;
    QLineEdit* edClipbrd; // hidden: the clipboard's way in
    QMenu* PopupMenu1;
    QAction *copyvaluetoclipboard1, *addMyAgents;
    QMenu* BrowseTo1;
    QAction *CorporationInformation1, *FactionInformation1;

public slots:
    void notesChange();
    void addMyAgentsClick();
    void copyvaluetoclipboard1Click();
    void CorporationInformation1Click();
    void FactionInformation1Click();

private:
    void Clear();
    // Saves agent, reporting a failure; false when it failed.
    bool TrySave(TAgent* agent);

    TSession& m_session;
    TAgent* m_shown = nullptr;
    bool m_refresh = false; // set while the window itself writes into notes
};
