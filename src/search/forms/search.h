#pragma once
// The system search window: systems by name, constellation or region, by group or by note,
// filtered from the galaxy in memory. A selected hit goes to the inspector; the pop-up menu hands
// it to the route planner or shows it on the map.
#include "search/uSystemSearch.h"

#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class TGalaxy;
class TSession;
class TSystem;

class TSearchForm : public QWidget {
    Q_OBJECT
public:
    explicit TSearchForm(TSession& session, QWidget* parent = nullptr);
    ~TSearchForm() override;

    // Runs the search of the current page and fills the list.
    void RunSearch();
    // The criteria the controls hold now.
    systemsearch::TSystemCriteria Criteria() const;
    bool SystemMatches(const TSystem& system) const;
    // Refills cbGroups from the galaxy's groups; ticks of groups that remain stay.
    void FillGroups();
    // The system of the selected row, or null.
    TSystem* SelectedSystem() const;

    // Components.
    QTabWidget* Pages;
    QWidget *tabSystem, *tabGroup, *tabNotes;
    QLineEdit *edRegion, *edConst, *edSystem;
    QRadioButton *rbAnyGroup, *rbGroupMember;
    QListWidget* cbGroups;
    QComboBox* cbAndOr;
    QRadioButton *rbAllNotes, *rbNoteText;
    QLineEdit* edNote;
    QTreeWidget* SystemList;
    QLabel* searchStatus;
    QMenu* PopupMenu1;
    QAction *setstart1, *setend1, *setwaypoint1, *Selectonmap1;

signals:
    // A search ended with that many hits.
    void Searched(int hits);

public slots:
    void edSystemChange();
    void edConstChange();
    void edRegionChange();
    void PagesChange();
    void cbGroupsClick();
    void cbAndOrChange();
    void edNoteChange();
    void SystemListSelectItem();
    void SystemListDblClick();
    void PopupMenu1Popup();
    void setstart1Click();
    void setend1Click();
    void setwaypoint1Click();
    void Selectonmap1Click();

private:
    // Empties the other two name fields without their handlers running, then searches.
    void NameChanged(QLineEdit* changed);
    // Ticks the radio button without its click running a second search, then searches.
    void SelectAndSearch(QRadioButton* button);

    TSession& m_session;
    bool m_clearing = false; // set while one name field empties the others
    bool m_filling = false; // set while the window fills its own lists
};
