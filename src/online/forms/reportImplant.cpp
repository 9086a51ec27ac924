/*
 * Builds the implant report dialog and turns its fields into one report address. Each show refills
 * the implant type list from the galaxy. Typing in a field checks the radio button of the
 * description that field belongs to. Submit picks the known or the unlisted report by the checked
 * button and opens the address through Opener. m_galaxy is read when the dialog is shown and
 * ReportCorporation when Submit is pressed; left null, the list stays empty or no report is made.
 */
#include "online/forms/reportImplant.h"

#include "app/forms/mydialog.h"
#include "model/uGalaxy.h"
#include "online/uImplantReport.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <vector>

TreportImplantForm::TreportImplantForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("reportImplantForm"));
    setWindowTitle(tr("报告植入体奖励"));

    edCorporation = new QLineEdit(this);
    edCorporation->setObjectName(QStringLiteral("edCorporation"));
    edCorporation->setReadOnly(true);

    GroupBox1 = new QGroupBox(tr("植入体描述"), this);
    rbAttr = new QRadioButton(tr("已知的插件："), GroupBox1);
    rbAttr->setObjectName(QStringLiteral("rbAttr"));
    rbAttr->setChecked(true);
    cbAttrImp = new QComboBox(GroupBox1);
    cbAttrImp->setObjectName(QStringLiteral("cbAttrImp"));
    edBonusKnown = new QLineEdit(GroupBox1);
    edBonusKnown->setObjectName(QStringLiteral("edBonusKnown"));
    rbOther = new QRadioButton(tr("未知"), GroupBox1);
    rbOther->setObjectName(QStringLiteral("rbOther"));
    edOtherName = new QLineEdit(GroupBox1);
    edOtherName->setObjectName(QStringLiteral("edOtherName"));
    edBonus = new QLineEdit(GroupBox1);
    edBonus->setObjectName(QStringLiteral("edBonus"));

    auto* group = new QGridLayout(GroupBox1);
    group->addWidget(rbAttr, 0, 0);
    group->addWidget(cbAttrImp, 0, 1, 1, 2);
    group->addWidget(new QLabel(tr("奖励（可选）："), GroupBox1), 1, 0);
    group->addWidget(edBonusKnown, 1, 1, 1, 2);
    group->addWidget(rbOther, 2, 0);
    group->addWidget(edOtherName, 2, 1, 1, 2);
    group->addWidget(new QLabel(tr("奖励："), GroupBox1), 3, 0);
    group->addWidget(edBonus, 3, 1);
    group->addWidget(new QLabel(tr("如：灵敏度 +2%"), GroupBox1), 3, 2);

    spinAgent = new QSpinBox(this);
    spinAgent->setObjectName(QStringLiteral("spinAgent"));
    // The full int range, so whatever level the user enters goes into the report unchanged; it
    // starts at 0.
    spinAgent->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    spinAgent->setValue(0);

    BitBtn1 = new QPushButton(tr("提交"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(tr("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto* fields = new QFormLayout;
    fields->addRow(tr("公司："), edCorporation);
    fields->addRow(GroupBox1);
    fields->addRow(tr("代理人等级"), spinAgent);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // textEdited fires only when the user types, not on setText, so filling fields from code never
    // flips the radio buttons; edBonus holds the bonus of the unlisted entry and so checks
    // rbOther, like the name field does.
    connect(cbAttrImp, &QComboBox::currentIndexChanged, this, &TreportImplantForm::cbAttrImpChange);
    connect(edBonusKnown, &QLineEdit::textEdited, this, &TreportImplantForm::edBonusKnownChange);
    connect(edOtherName, &QLineEdit::textEdited, this, &TreportImplantForm::edOtherNameChange);
    connect(edBonus, &QLineEdit::textEdited, this, &TreportImplantForm::edOtherNameChange);
    connect(BitBtn1, &QPushButton::clicked, this, &TreportImplantForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TreportImplantForm::BitBtn2Click);

    // Defaults that a caller may replace after construction; messages go to an information box
    // over this dialog.
    Opener = DesktopUrlOpener();
    ShowMessage = [this](const QString& text) { ShowInfo(text, this); };
}

void TreportImplantForm::showEvent(QShowEvent* event)
{
    // Runs before the base handler on every show, so the list always reflects the galaxy's current
    // implant types.
    FormShow();
    QDialog::showEvent(event);
}

void TreportImplantForm::FormShow()
{
    edCorporation->setText(ReportCorporation ? ReportCorporation->Name : QString());
    // Blocks cbAttrImp's signals until the method ends, so clearing, refilling and resetting the
    // list do not call cbAttrImpChange and check rbAttr.
    const QSignalBlocker quiet(cbAttrImp);
    cbAttrImp->clear();
    if (m_galaxy) {
        std::vector<TImplantType*> types;
        for (int i = 0; i < m_galaxy->ImplantTypes.Count(); ++i)
            types.push_back(m_galaxy->ImplantTypes[i]);
        // A stable sort by CompareSortKeys, so types whose names compare equal keep the model's
        // order; each item carries its type pointer as data for BitBtn1Click.
        std::stable_sort(types.begin(), types.end(), [](const TImplantType* a, const TImplantType* b) {
            return CompareSortKeys(a->Name, b->Name) < 0;
        });
        for (TImplantType* type : types)
            cbAttrImp->addItem(type->Name, QVariant::fromValue(static_cast<void*>(type)));
    }
    // No type is chosen after a show; the user has to pick one for a known report.
    cbAttrImp->setCurrentIndex(-1);
}

void TreportImplantForm::cbAttrImpChange()
{
    rbAttr->setChecked(true);
}

void TreportImplantForm::edBonusKnownChange()
{
    rbAttr->setChecked(true);
}

void TreportImplantForm::edOtherNameChange()
{
    rbOther->setChecked(true);
}

void TreportImplantForm::BitBtn1Click()
{
    // Index -1 means nothing is chosen, so no pointer is read; otherwise the item's data is the
    // pointer that FormShow stored.
    const auto* type = cbAttrImp->currentIndex() < 0
        ? nullptr
        : static_cast<const TImplantType*>(cbAttrImp->currentData().value<void*>());
    QString address;
    // The known report needs rbAttr and a chosen type. With rbAttr checked but no type, or with no
    // ReportCorporation, address stays empty and nothing is sent. The unlisted report is built
    // even when its name and bonus are empty.
    if (ReportCorporation && rbAttr->isChecked() && type)
        address = KnownImplantReport(
            ReportURL, ReportCorporation->ID, spinAgent->value(), type->ID, CheckValue, edBonusKnown->text());
    else if (ReportCorporation && rbOther->isChecked())
        address = UnlistedImplantReport(ReportURL, ReportCorporation->ID, spinAgent->value(), CheckValue,
            edOtherName->text(), edBonus->text());
    if (!address.isEmpty()) {
        // A blank ReportURL still yields a query-only address, so the check is made here: the user
        // is told that reports are not configured and the browser gets nothing.
        if (ReportURL.trimmed().isEmpty())
            ShowMessage(ReportsNotConfigured);
        else
            ShellOpen(address, {}, Opener); // whether the browser started is not reported
    }
    // Closes with accept in every case, whether or not a report went out.
    accept();
}

void TreportImplantForm::BitBtn2Click()
{
    reject();
}
