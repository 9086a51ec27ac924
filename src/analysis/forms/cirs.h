#pragma once
// The closest inter-region window: from a start system (the selected one, a character's, or one
// handed over by the region central window), the nearest station of every other region, and the
// round trip through the chosen stations handed to the route planner.
#include "analysis/uAnalysisSolver.h"
#include "analysis/uClosestRegions.h"

#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTreeWidget;
class TSession;

class TCIRSform : public QWidget {
    Q_OBJECT
public:
    explicit TCIRSform(TSession& session, QWidget* parent = nullptr);

    // Rebuilds the start list: the selected-system entry, then one per character location.
    void FormShow();
    void Analyse(TSystem* start);
    void PlanTrip();
    // The region central window's request: an entry for system appended and selected, then Analyse.
    void AnalyseFrom(TSystem* system);
    // The start list's entries, in the order of cbCharacter.
    const std::vector<TStartEntry>& StartList() const { return m_entries; }

    // Messages (the message dialog unless replaced).
    std::function<void(const QString&)> ShowMessage;

    // Components.
    QComboBox* cbCharacter;
    QCheckBox* cbMarket;
    QPushButton* BitBtn1; // search
    QPushButton* BitBtn3; // plan the trip
    QTreeWidget* stationList;
    QPushButton* BitBtn2; // close

public slots:
    void BitBtn1Click();
    void BitBtn3Click();
    void BitBtn2Click();
    void stationListSelectItem();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const TStartEntry* SelectedEntry() const;

    TSession& m_session;
    TAnalysisSolver m_solver;
    std::vector<TStartEntry> m_entries;
};
