#pragma once
// The agent search window: agents by name, faction, corporation, division, region, constellation,
// level, quality, security, required standing and implant, found by one statement over the map
// database, with the jumps to a reference system; and the user's own agents.
#include "search/uAgentSearch.h"

#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QPushButton;
class QTreeWidget;
class TSession;

class TSearchAgentForm : public QWidget {
    Q_OBJECT
public:
    explicit TSearchAgentForm(TSession& session, QWidget* parent = nullptr);
    ~TSearchAgentForm() override;

    // Fills the drop-down lists from the galaxy, then resets the criteria.
    void FillCriteriaLists();
    // The criteria the controls hold now.
    agentsearch::TAgentCriteria Criteria() const;
    // Runs the search and fills AgentList; the status line says how many were found.
    void RunAgentSearch();
    // Rebuilds the my-agents list.
    void RefreshMyAgents();
    // The reference system of the jumps column (none for "无", or when there is none).
    TSystem* ReferenceSystem() const;
    // The agent of the selected row of list; null when none.
    TAgent* SelectedAgent(const QTreeWidget* list) const;

    // Messages (the message dialog unless replaced) and the implant window (modal).
    std::function<void(const QString&)> ShowMessage;
    std::function<void()> OpenImplantWindow;

    // Components.
    QTabWidget* PageControl;
    QWidget *TabSheet1, *myAgentSheet;
    QLineEdit* edName;
    QComboBox *cbFaction, *cbCorporation, *cbDivision, *cbRegion, *cbConstellation;
    QComboBox *opLevel, *opQuality, *opSec, *opRS;
    QSpinBox *spinLevel, *spinQuality;
    QComboBox* cbSec;
    QLineEdit* edRS;
    QComboBox *cbCloseTo, *cbImplant;
    QRadioButton *rbAND, *rbOR;
    QToolButton *SpeedButton1, *SpeedButton2;
    QPushButton *btnReset, *BitBtn2;
    QLabel* Label13;
    QTreeWidget *AgentList, *MyList;
    QLabel* resultPanel;
    QMenu* PopupMenu1;
    QAction *setstart1, *setend1, *setwaypoint1, *Selectonmap1;
    QMenu* BrowseTo1;
    QAction *CorporationInformation1, *FactionInformation1;
    QMenu* PopupMenu2;
    QAction *MenuItem1, *MenuItem2, *MenuItem3, *MenuItem5;
    QMenu* MenuItem7;
    QAction *MenuItem8, *MenuItem9;

public slots:
    void FormShow();
    void btnResetClick();
    void cbFactionChange();
    void edNameChange();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void BitBtn2Click();
    void PageControlChange();
    void AgentListSelectItem(QTreeWidget* list);
    void AgentListColumnClick(QTreeWidget* list, int column);
    void PopupMenu1Popup();
    void setstart1Click();
    void setend1Click();
    void setwaypoint1Click();
    void Selectonmap1Click();
    void CorporationInformation1Click();
    void FactionInformation1Click();
    void Label13Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildCriteria();
    void AddAgentRow(QTreeWidget* list, TAgent* agent, const QStringList& texts);
    // The selected agent of the list whose menu is open (AgentList for PopupMenu1).
    TAgent* MenuAgent() const;

    TSession& m_session;
    QTreeWidget* m_menuList = nullptr;
    QString m_sortColumn; // caption of the column clicked last
    bool m_ascending = true;
};
