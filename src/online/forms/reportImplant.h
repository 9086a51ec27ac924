#pragma once
// The implant report window: the user tells the maker's site that a corporation offers a known or
// an unlisted implant; the report is an address opened in the browser.
#include "base/functions.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TCorporation;
class TGalaxy;

inline const QString ReportsNotConfigured = QStringLiteral("implant reports not configured");

class TreportImplantForm : public QDialog {
    Q_OBJECT
public:
    explicit TreportImplantForm(QWidget* parent = nullptr);

    // The implant types offered in cbAttrImp come from galaxy.
    void SetGalaxy(TGalaxy* galaxy) { m_galaxy = galaxy; }

    TCorporation* ReportCorporation = nullptr; // set by the opener
    QString ReportURL; // the report script; empty: reports are off
    QString CheckValue = SystemDriveSerial();
    UrlOpener Opener; // the desktop's browser unless replaced
    std::function<void(const QString&)> ShowMessage;

    QLineEdit* edCorporation;
    QGroupBox* GroupBox1; // "植入体描述"
    QRadioButton* rbAttr;
    QComboBox* cbAttrImp;
    QLineEdit* edBonusKnown;
    QRadioButton* rbOther;
    QLineEdit* edOtherName;
    QLineEdit* edBonus;
    QSpinBox* spinAgent;
    QPushButton* BitBtn1; // "提交"
    QPushButton* BitBtn2; // cancel

public slots:
    void FormShow();
    void cbAttrImpChange();
    void edBonusKnownChange();
    void edOtherNameChange();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TGalaxy* m_galaxy = nullptr;
};
