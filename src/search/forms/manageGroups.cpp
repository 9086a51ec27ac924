/*
 * A modal dialog that lists the user's groups of one kind from the galaxy's custom database, with
 * buttons to create, rename, recolour and delete them. ShowSystemGroups or ShowOfficeGroups sets
 * Mode and fills the list. Fill reads the entries of TGroupKind(Mode) into m_entries and adds rows
 * in the same order, so Selected maps a row back to its entry by index. Each button gathers input
 * through the replaceable AskName, AskColour and Confirm callbacks and writes at once. Success and
 * failure both end in Fill, so the list shows what is stored.
 */
#include "search/forms/manageGroups.h"

#include "app/forms/common/guard.h"
#include "app/forms/common/reportlist.h"
#include "app/forms/mydialog.h"
#include "app/uSession.h"
#include "mapview/uColors.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using userdata::TGroupEntry;
using userdata::TGroupKind;

TmanageGroupsForm::TmanageGroupsForm(TSession& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("manageGroupsForm"));
    setWindowTitle(tr("分组管理"));
    setModal(true);
    resize(420, 320);

    list = ReportList(this, "list", { QStringLiteral("ID"), QStringLiteral("Name") });
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // No button becomes the default when it has focus, so Enter does not press New or Delete.
        b->setAutoDefault(false);
        return b;
    };
    BitBtn2 = button("BitBtn2", tr("新建"));
    BitBtn3 = button("BitBtn3", tr("编辑"));
    btnSetColor = button("btnSetColor", tr("设定颜色"));
    BitBtn4 = button("BitBtn4", tr("删除"));
    BitBtn1 = button("BitBtn1", tr("关闭"));
    connect(BitBtn2, &QPushButton::clicked, this, &TmanageGroupsForm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TmanageGroupsForm::BitBtn3Click);
    connect(btnSetColor, &QPushButton::clicked, this, &TmanageGroupsForm::btnSetColorClick);
    connect(BitBtn4, &QPushButton::clicked, this, &TmanageGroupsForm::BitBtn4Click);
    // Close only accepts: every change was already written when its button was pressed.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : { BitBtn2, BitBtn3, btnSetColor, BitBtn4 })
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);

    // text carries the starting value in and the answer out; it is overwritten even on cancel, but
    // callers then return without using it.
    AskName = [this](const QString& title, const QString& prompt, QString& text) {
        bool ok = false;
        text = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, text, &ok);
        return ok;
    };
    AskColour = [this](TColor& colour) {
        // The current colour goes into custom slot 0 so it can be picked again; an invalid result
        // means cancel and leaves colour untouched.
        QColorDialog::setCustomColor(0, ToQColor(colour));
        const QColor chosen = QColorDialog::getColor(ToQColor(colour), this);
        if (!chosen.isValid())
            return false;
        colour = FromQColor(chosen);
        return true;
    };
    Confirm = [this](const QString& question) {
        // Only an explicit Yes confirms.
        return MessageDialog(question, DialogButton::Yes | DialogButton::No, false, this) == ModalResult::Yes;
    };
    ShowMessage = [this](const QString& text) { ShowInfo(text, this); };
}

TmanageGroupsForm::~TmanageGroupsForm() = default;

QSqlDatabase TmanageGroupsForm::Db() const
{
    const TGalaxy* galaxy = m_session.Galaxy();
    // Without a galaxy a default-constructed, invalid QSqlDatabase is returned.
    return galaxy ? galaxy->CustomConnection : QSqlDatabase();
}

void TmanageGroupsForm::ShowSystemGroups()
{
    Mode = 0;
    // Only office groups carry a colour, so the colour button is disabled in mode 0;
    // btnSetColorClick checks Mode again.
    btnSetColor->setEnabled(false);
    setWindowTitle(tr("管理分组：星系"));
    Fill();
}

void TmanageGroupsForm::ShowOfficeGroups()
{
    Mode = 1;
    btnSetColor->setEnabled(true);
    setWindowTitle(tr("管理分组：空间站"));
    Fill();
}

void TmanageGroupsForm::Fill()
{
    list->clear();
    m_entries.clear();
    list->setColumnWidth(0, 40);
    list->setColumnWidth(1, Mode == 0 ? 200 : 250);
    list->headerItem()->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    // m_entries was cleared above, so a failed read leaves an empty list and shows the message.
    Guarded([this] { m_entries = userdata::ListGroups(Db(), TGroupKind(Mode)); }, ShowMessage);
    for (const TGroupEntry& entry : m_entries) {
        auto* item = new QTreeWidgetItem(list, { QString::number(entry.ID), entry.Name });
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        // Office groups show their colour in the row's own cell.
        if (entry.GroupKind == TGroupKind::Office)
            item->setBackground(0, ToQColor(entry.Color));
    }
}

TGroupEntry* TmanageGroupsForm::Selected()
{
    QTreeWidgetItem* item = list->currentItem();
    // A current row that is not selected counts as no selection. The bounds check covers a list
    // and an m_entries that are out of step.
    const int row = item && item->isSelected() ? list->indexOfTopLevelItem(item) : -1;
    return row >= 0 && row < int(m_entries.size()) ? &m_entries[std::size_t(row)] : nullptr;
}

void TmanageGroupsForm::SaveGroup(TGroupEntry& entry)
{
    userdata::SaveGroup(Db(), entry);
    // The refill picks up a new entry's ID and the stored order; when the write throws, this Fill
    // is skipped and Write's handler refills instead.
    Fill();
}

void TmanageGroupsForm::DeleteGroup(const TGroupEntry& entry)
{
    userdata::DeleteGroup(Db(), entry.GroupKind, entry.ID);
    Fill();
}

void TmanageGroupsForm::Write(const QString& name, const std::function<void()>& action)
{
    Guarded(action, [this, &name](const QString& error) {
        Fill(); // what is stored: the failed write changed nothing
        if (ShowMessage)
            ShowMessage(QStringLiteral("group \"%1\" was not saved: %2").arg(name, error));
    });
}

// ---------------------------------------------------------------- buttons

void TmanageGroupsForm::BitBtn2Click()
{
    QString name;
    if (!AskName || !AskName(QStringLiteral("New group"), QStringLiteral("group name"), name))
        return;
    // A new entry takes its kind from Mode; cancelling the colour of a new office group stops here
    // with nothing written.
    TGroupEntry entry { TGroupKind(Mode), name, -1, 0 };
    if (entry.GroupKind == TGroupKind::Office && (!AskColour || !AskColour(entry.Color)))
        return;
    // entry is captured by reference, so SaveGroup can set the ID it receives.
    Write(name, [&] { SaveGroup(entry); });
}

void TmanageGroupsForm::BitBtn3Click()
{
    TGroupEntry* selected = Selected();
    if (!selected)
        return;
    // The edit works on a copy, because Fill replaces m_entries and would leave selected dangling;
    // a cancelled or failed rename leaves the stored entry shown.
    TGroupEntry entry = *selected;
    QString name = entry.Name;
    if (!AskName || !AskName(QStringLiteral("Edit name"), QStringLiteral("group name"), name))
        return;
    entry.Name = name;
    Write(name, [&] { SaveGroup(entry); });
}

void TmanageGroupsForm::btnSetColorClick()
{
    TGroupEntry* selected = Selected();
    // Mode is checked again because this public slot can be called while system groups are shown.
    if (Mode != 1 || !selected)
        return;
    TGroupEntry entry = *selected;
    if (!AskColour || !AskColour(entry.Color))
        return;
    Write(entry.Name, [&] { SaveGroup(entry); });
}

void TmanageGroupsForm::BitBtn4Click()
{
    TGroupEntry* selected = Selected();
    if (!selected)
        return;
    // A copy is needed because the failure handler calls Fill, which replaces m_entries, before it
    // reads entry.Name.
    const TGroupEntry entry = *selected;
    if (!Confirm
        || !Confirm(QStringLiteral("do you want to delete group ") + entry.Name + QStringLiteral("?")))
        return;
    // The delete reports through its own handler so the message says "not deleted" rather than
    // Write's "not saved".
    Guarded([&] { DeleteGroup(entry); },
        [this, &entry](const QString& error) {
            Fill();
            if (ShowMessage)
                ShowMessage(QStringLiteral("group \"%1\" was not deleted: %2").arg(entry.Name, error));
        });
}
