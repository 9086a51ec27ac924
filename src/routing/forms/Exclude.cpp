/*
 * Shows the exclusion dialog for one system: its name read-only, a choice between avoiding and
 * blocking it, and a reason. Setup fills the fields from a preset before the dialog is shown, and
 * Type and Reason read the choice back after it closes; OK and Cancel close it through accept and
 * reject.
 */
#include "routing/forms/Exclude.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TExcludeForm::TExcludeForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ExcludeForm"));
    setWindowTitle(tr("排除星系"));

    edSystem = new QLineEdit(this);
    edSystem->setObjectName(QStringLiteral("edSystem"));
    edSystem->setReadOnly(true);
    edType = new QComboBox(this);
    edType->setObjectName(QStringLiteral("edType"));
    // Setup and Type use the item index as the integer value of TExclusionType, so the items'
    // order must follow the enum's values.
    edType->addItems({ tr("避免"), tr("排除") });
    edDescription = new QLineEdit(this);
    edDescription->setObjectName(QStringLiteral("edDescription"));

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(tr("确定"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = buttons->addButton(tr("取消"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(tr("星系"), edSystem);
    form->addRow(tr("类型"), edType);
    form->addRow(tr("原因"), edDescription);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void TExcludeForm::Setup(const QString& systemName, const TExclusionPreset& preset)
{
    edSystem->setText(systemName);
    edType->setCurrentIndex(int(preset.Type));
    edDescription->setText(preset.Reason);
}

TExclusionType TExcludeForm::Type() const
{
    // Only the index equal to Block reads as Block; every other index, including -1 for no
    // selection, gives Avoid.
    return edType->currentIndex() == int(TExclusionType::Block) ? TExclusionType::Block
                                                                : TExclusionType::Avoid;
}

QString TExcludeForm::Reason() const
{
    // The reason as typed, untrimmed; it may be empty.
    return edDescription->text();
}
