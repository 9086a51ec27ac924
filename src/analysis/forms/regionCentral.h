#pragma once
// The region central window: each region's central system from the precomputed jump tables, the
// jump list and chart of one central system, and the generator of the tables, which runs on a
// thread of its own while the window stays responsive.
#include "analysis/uAnalysisSolver.h"
#include "analysis/uRegionCentral.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>

class QAction;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TRegionCentralTask;
class TSession;

// The system's texts.
inline const QString ConfirmGenerateText = QStringLiteral(
    "Please note: this is very time-consuming. Recalculating is only required when the main map data has "
    "changed, of you have updated the system exlusions. do you want to continue?");
inline const QString GenerateCancelledText = QStringLiteral("Action cancelled, results will be ignored");
inline const QString RecalculateCaption = QStringLiteral("Recalculate");
inline const QString CancelCaption = QStringLiteral("Cancel");

class TRegionCentralForm : public QWidget {
    Q_OBJECT
public:
    // appFolder: where the generator writes regionCentral.xml, below which data/ holds the tables read
    // at start-up.
    TRegionCentralForm(TSession& session, const QString& appFolder, QWidget* parent = nullptr);
    ~TRegionCentralForm() override;

    void FillRegionList();
    void ShowJumpList(TSystem* central);
    // Confirms, then starts the generator (btnStart while it does not cancel).
    void GenerateRegionCentral();
    bool Generating() const;

    // Dialogs, replaceable for tests: Ask returns the message dialog's modal result.
    std::function<int(const QString& text, int buttons)> Ask;
    std::function<void(const QString&)> ShowMessage;
    // Tells when a generation has ended and its result is handled.
    std::function<void(const TCentralResult&)> OnGenerated;

    // Components.
    QTreeWidget* regionList;
    QCheckBox* cbMarketsOnly;
    QTreeWidget* jumpList;
    QCheckBox* cbWithMarket;
    QLabel* lblCentral;
    QChartView* chartView;
    QChart* chart;
    QMenu* PopupMenu1;
    QAction* SelectSystemonMap1;
    QAction* AddSystemtoRoutePlanner1;
    QAction* analysethissysteminCIRS1;
    QMenu* PopupMenu2;
    QAction* SelectSystemonMap2;
    QAction* AddSystemtoRoutePlanner2;
    QPushButton* btnStart;
    QProgressBar* progress;
    QProgressBar* rProgress;
    QLabel* rgnLabel;
    QLabel* calcLabel;
    QWidget* timePanel;
    QLabel* lblElapsed;
    QLabel* Label2;
    QComboBox* cbBasedOn;

public slots:
    void btnStartClick();
    void regionListSelectItem();
    void jumpListSelectItem();
    void cbWithMarketClick();
    void SelectSystemonMap1Click();
    void AddSystemtoRoutePlanner1Click();
    void analysethissysteminCIRS1Click();
    void SelectSystemonMap2Click();
    void AddSystemtoRoutePlanner2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void GenerationProgress(const TCentralProgress& progress);
    void GenerationFinished(const TCentralResult& result);
    void ShowGeneratorControls(bool show);
    void ClearJumpList();
    void UseNewTables(const TCentralResult& result);
    TSystem* SelectedCentral() const;
    TSystem* SelectedJumpSystem() const;

    TSession& m_session;
    QString m_appFolder;
    TAnalysisSolver m_solver;
    TRegionCentralTask* m_task;
    QTimer* m_clock;
    QElapsedTimer m_elapsed;
    bool m_filling = false;
    bool m_discard = false; // the galaxy changed while the generator ran
};
