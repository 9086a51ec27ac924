#pragma once
// The station search window: stations by name, corporation, region, constellation, security and
// offered services (always every ticked one), found by one statement over the map database, with
// the jumps to a reference system; and the user's own stations (with a note or an office group).
#include "search/uStationSearch.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TSession;

class TStationSearchForm : public QWidget {
    Q_OBJECT
public:
    explicit TStationSearchForm(TSession& session, QWidget* parent = nullptr);
    ~TStationSearchForm() override;

    // Fills the drop-down lists and the service list from the galaxy, then resets the criteria.
    void FillCriteriaLists();
    stationsearch::TStationCriteria Criteria() const;
    void RunStationSearch();
    void RefreshMyStations();
    TSystem* ReferenceSystem() const;

    // Messages (the message dialog unless replaced).
    std::function<void(const QString&)> ShowMessage;

    // Components.
    QTabWidget* tabs;
    QWidget *TabSheet1, *myStations;
    QLineEdit* edName;
    QComboBox *cbCorporation, *cbRegion, *cbConstellation, *opSec, *cbSec, *cbCloseTo;
    QListWidget* facilityList;
    QRadioButton *rbAND, *rbOR;
    QToolButton *SpeedButton1, *SpeedButton2;
    QPushButton *btnReset, *BitBtn2;
    QTreeWidget *StationList, *MyList;
    QLabel* resultPanel;

public slots:
    void FormShow();
    void btnResetClick();
    void cbCorporationChange();
    void edNameChange();
    void facilityListClickCheck();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void BitBtn2Click();
    void tabsChange();
    void StationListSelectItem(QTreeWidget* list);
    void StationListColumnClick(int column);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildCriteria();

    TSession& m_session;
    QString m_sortColumn;
    bool m_ascending = true;
    bool m_filling = false; // set while the window ticks its own service list
};
