/*
 * Dialog for editing the client folder list, which characters are shown, and the log day limit.
 * Fill loads these and snapshots every character's ignored flag into m_before. Ticking a character
 * changes the live galaxy at once and redraws. Closing with any result other than Accepted writes
 * the snapshot back. The caller reads Folders and Days after acceptance.
 */
#include "tracking/forms/qorPaths.h"

#include "app/uSession.h"
#include "model/uGalaxy.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

TQORPathForm::TQORPathForm(TSession& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("QORPathForm"));
    setWindowTitle(tr("指定QOR客户端安装路径"));
    // Kept in a std::function so the file choice can be swapped without opening a real file
    // dialog.
    OpenDialog1 = [this] {
        return QFileDialog::getOpenFileName(
            this, {}, QStringLiteral("qor.exe"), tr("QOR客户端 (qor.exe);;应用程序 (*.exe);;所有文件 (*)"));
    };
    // Sets the object name and returns the same pointer with its own type, so each widget is
    // created and named in one expression.
    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    Label1 = named(new QLabel(tr("QOR客户端安装路径"), this), "Label1");
    pathList = named(new QListWidget(this), "pathList");
    BitBtn2 = named(new QPushButton(tr("添加"), this), "BitBtn2");
    BitBtn3 = named(new QPushButton(tr("删除"), this), "BitBtn3");
    Label2 = named(new QLabel(tr("显示以下人物"), this), "Label2");
    lbIgnore = named(new QListWidget(this), "lbIgnore");
    Label3 = named(new QLabel(tr("扫描最近"), this), "Label3");
    spinDays = named(new QSpinBox(this), "spinDays");
    // Uses the full int range so that any stored day limit, even a negative one, shows unchanged
    // instead of being clamped by QSpinBox's default range.
    spinDays->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    spinDays->setValue(10);
    Label4 = named(new QLabel(tr("天"), this), "Label4");
    auto* buttons = new QDialogButtonBox(this);
    BitBtn1 = named(buttons->addButton(tr("确定"), QDialogButtonBox::AcceptRole), "BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn4 = named(buttons->addButton(tr("取消"), QDialogButtonBox::RejectRole), "BitBtn4");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(BitBtn2, &QPushButton::clicked, this, &TQORPathForm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TQORPathForm::BitBtn3Click);
    connect(lbIgnore, &QListWidget::itemChanged, this, &TQORPathForm::lbIgnoreClickCheck);

    auto* folderButtons = new QVBoxLayout;
    folderButtons->addWidget(BitBtn2);
    folderButtons->addWidget(BitBtn3);
    folderButtons->addStretch();
    auto* folders = new QHBoxLayout;
    folders->addWidget(pathList, 1);
    folders->addLayout(folderButtons);
    auto* days = new QHBoxLayout;
    days->addWidget(Label3);
    days->addWidget(spinDays);
    days->addWidget(Label4);
    days->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(folders);
    layout->addWidget(Label2);
    layout->addWidget(lbIgnore);
    layout->addLayout(days);
    layout->addWidget(buttons);
    setFixedSize(420, 400);
}

void TQORPathForm::Fill(const QStringList& clientFolders, qint32 dayLimit)
{
    // Stays set while items are added and checked, so lbIgnoreClickCheck ignores the itemChanged
    // signals this raises.
    m_filling = true;
    pathList->clear();
    pathList->addItems(clientFolders);
    spinDays->setValue(dayLimit);
    lbIgnore->clear();
    m_before.clear();
    if (const TGalaxy* galaxy = m_session.Galaxy()) {
        m_before = IgnoredFlags(*galaxy);
        for (const auto& [name, ignored] : m_before) {
            auto* item = new QListWidgetItem(name, lbIgnore);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Checked means shown, so the check state is the inverse of the ignored flag.
            item->setCheckState(ignored ? Qt::Unchecked : Qt::Checked);
        }
    }
    m_filling = false;
}

QStringList TQORPathForm::Folders() const
{
    QStringList folders;
    for (int i = 0; i < pathList->count(); ++i)
        folders << pathList->item(i)->text();
    return folders;
}

qint32 TQORPathForm::Days() const
{
    return spinDays->value();
}

void TQORPathForm::BitBtn2Click()
{
    const QString file = OpenDialog1 ? OpenDialog1() : QString();
    if (file.isEmpty())
        return;
    QStringList folders = Folders();
    // The folder is the chosen path up to its last separator. An empty folder or one already
    // listed (exact text) is not added. The Folders() copy serves only that test and supplies the
    // appended text.
    if (AddClientFolder(folders, FolderOfFile(file)))
        pathList->addItem(folders.last());
}

void TQORPathForm::BitBtn3Click()
{
    // Deleting the item removes it from the list; with no current item, nothing is deleted.
    delete pathList->currentItem();
}

void TQORPathForm::lbIgnoreClickCheck(QListWidgetItem* item)
{
    TGalaxy* galaxy = m_session.Galaxy();
    // Flags change at once, and the galaxy is redrawn only when a flag actually changed.
    if (m_filling || !item || !galaxy)
        return;
    // acts on the live characters at once; by name, since the list may have changed meanwhile
    if (SetIgnoredFlags(*galaxy, { { item->text(), item->checkState() != Qt::Checked } }))
        m_session.Redraw();
}

// Accepting keeps the live changes made while ticking. Restoring redraws only when some flag
// really differed from the snapshot.
void TQORPathForm::done(int result)
{
    // Cancel leaves the characters as they were when the dialog opened.
    if (result != QDialog::Accepted && m_session.Galaxy() && SetIgnoredFlags(*m_session.Galaxy(), m_before))
        m_session.Redraw();
    QDialog::done(result);
}
