/*
 * Shows the galaxy's colour scheme as a two-column tree of names and swatches and edits it through
 * replaceable dialog callbacks. Both edits, one colour or the defaults, go through Apply, which
 * tidies and saves the scheme, hands it to the session's views and rebuilds the list. The list is
 * also rebuilt each time the dialog is shown. With no galaxy the list stays empty and the edit
 * slots return at once.
 */
#include "mapview/forms/systemColors.h"

#include "app/forms/mydialog.h"
#include "app/uSession.h"
#include "mapview/uColors.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TSystemColorForm::TSystemColorForm(TSession& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("SystemColorForm"));
    setWindowTitle(tr("星系颜色"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(260, 380);

    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("list"));
    list->setHeaderLabels({ tr("名称"), tr("颜色") });
    list->setRootIsDecorated(false);
    list->setColumnWidth(0, 100);
    list->header()->setStretchLastSection(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    Label1 = new QLabel(tr("双击名称修改"), this);
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), tr("关闭"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(tr("默认"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label1, 1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);

    connect(list, &QTreeWidget::itemDoubleClicked, this, &TSystemColorForm::listDblClick);
    // Close only accepts; every change has already been saved when it was made.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &TSystemColorForm::BitBtn2Click);

    // Same prompt as the region window: an invalid QColor means cancelled and leaves colour as it
    // was.
    AskColour = [this](TColor& colour) {
        const QColor chosen
            = QColorDialog::getColor(ToQColor(colour), this, {}, QColorDialog::DontUseNativeDialog);
        if (!chosen.isValid())
            return false;
        colour = FromQColor(chosen);
        return true;
    };
    Confirm = [this](const QString& question) {
        return MessageDialog(question, DialogButton::Yes | DialogButton::No, true, this) == ModalResult::Yes;
    };
    ShowMessage = [this](const QString& text) { ShowInfo(text, this); };
}

void TSystemColorForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

TColorObj* TSystemColorForm::Scheme() const
{
    const TGalaxy* galaxy = m_session.Galaxy();
    return galaxy ? galaxy->Colours.get() : nullptr;
}

void TSystemColorForm::FormShow()
{
    // The selected name is kept across the rebuild, so after an edit the same row stays selected.
    const QString current = list->currentItem() ? list->currentItem()->text(0) : QString();
    list->clear();
    TColorObj* scheme = Scheme();
    if (!scheme)
        return;
    for (const QString& name : scheme->ColorNames()) {
        auto* item = new QTreeWidgetItem(list, { name, QString() });
        // The second column's text stays blank; its background is the swatch.
        item->setBackground(1, ToQColor(scheme->GetColor(name)));
        if (name == current)
            list->setCurrentItem(item);
    }
}

void TSystemColorForm::listDblClick()
{
    TColorObj* scheme = Scheme();
    QTreeWidgetItem* item = list->currentItem();
    if (!scheme || !item)
        return;
    const QString name = item->text(0);
    // GetColor gives the value that is drawn, default included, so the dialog starts from what the
    // map shows.
    TColor colour = scheme->GetColor(name);
    if (!AskColour(colour))
        return;
    scheme->SetColor(name, colour);
    Apply();
}

void TSystemColorForm::BitBtn2Click()
{
    TColorObj* scheme = Scheme();
    // The question is only asked when a scheme exists.
    if (!scheme || !Confirm(QStringLiteral("do you want to revert to the default colors?")))
        return;
    scheme->ResetToDefaults();
    Apply();
}

void TSystemColorForm::Apply()
{
    TColorObj* scheme = Scheme();
    // Tidy before Save, so the file holds only lines a lookup can reach, with unconvertible values
    // replaced.
    scheme->Tidy();
    QString error;
    if (!scheme->Save(&error))
        ShowMessage(error); // the colours still apply for this run
    // FormShow comes last, so the swatches show the tidied values.
    m_session.ApplyColours();
    FormShow();
}
