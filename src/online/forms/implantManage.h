#pragma once
// The implant management window: the corporations' implant offers as a tree or a sortable list,
// with the reports "this corporation offers implants" and "I doubt this entry".
#include "base/functions.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QTreeWidget;
class TCorporation;
class TGalaxy;
class TImplant;

class TimplantUpdateForm : public QDialog {
    Q_OBJECT
public:
    explicit TimplantUpdateForm(QWidget* parent = nullptr);

    void SetGalaxy(TGalaxy* galaxy) { m_galaxy = galaxy; }

    QString ReportURL; // the report script; empty: reports are off
    QString CheckValue = SystemDriveSerial();
    UrlOpener Opener; // the desktop's browser unless replaced
    std::function<bool(const QString&)> Confirm; // Yes/No question
    std::function<void(const QString&)> ShowMessage;
    // Opens the report window for a corporation (modal unless replaced).
    std::function<void(TCorporation*)> OpenReport;

    QLabel *Label1, *Label2, *Label3;
    QToolButton* SpeedButton1; // list form
    QToolButton* SpeedButton2; // tree form
    QTreeWidget* tree;
    QTreeWidget* list;
    QPushButton* BitBtn1; // OK
    QPushButton* BitBtn2; // "这个公司提供植入体"
    QPushButton* BitBtn3; // "我怀疑此项数据"

    bool TreeShown() const;
    // The corporation and the implant of the selection in the view shown; null when none.
    TCorporation* SelectedCorporation() const;
    TImplant* SelectedImplant() const;

public slots:
    void FormShow();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TGalaxy* m_galaxy = nullptr;
    QStackedLayout* m_views;
};
