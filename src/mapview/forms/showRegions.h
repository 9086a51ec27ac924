#pragma once
// The region window: every region with a tick for showing it on the map, drawn in its colour on
// request; the colour can be changed (and is kept in the map database), and holding the mouse
// on a name outlines that region on the map.
#include "mapview/uRegionList.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TSession;

class TShowRegionForm : public QWidget {
    Q_OBJECT
public:
    explicit TShowRegionForm(TSession& session, QWidget* parent = nullptr);

    // Every region of the galaxy, by name, ticked when visible.
    void FillRegionList();
    TRegion* ItemRegion(const QListWidgetItem* item) const;

    // The colour dialog (false when cancelled), replaceable in tests.
    std::function<bool(TColor& colour)> AskColour;
    // Where a failed write is reported (the message dialog when empty).
    std::function<void(const QString&)> ShowMessage;
    const TRegionOutliner& Outliner() const { return m_outliner; }

    // Components.
    QListWidget* regionList;
    QPushButton* BitBtn1; // hide all
    QPushButton* BitBtn2; // show all
    QPushButton* BitBtn3; // invert
    QPushButton* BitBtn4; // change colour
    QCheckBox* cbUseColors;

public slots:
    void regionListClickCheck(QListWidgetItem* item);
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void cbUseColorsClick();
    void regionListMouseDown(QListWidgetItem* item);
    void regionListMouseUp();
    void regionListMouseMove();
    void regionListDblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ticks and item colours from the regions.
    void SyncItems();
    void Redraw();

    TSession& m_session;
    TRegionOutliner m_outliner;
};
