/*
 * A dialog lists the implants that corporations' agents give, in two views: a tree under one root
 * node and a sortable two-column list. Two checkable buttons in an exclusive group pick which view
 * a stacked layout shows. Every time the dialog is shown, both views are rebuilt from
 * BuildImplantTree on m_galaxy, and each item carries a raw corporation or implant pointer under a
 * data role. The selection helpers read that pointer back from whichever view is visible. The
 * action buttons go through the function members Opener, Confirm, ShowMessage and OpenReport,
 * which are set in the constructor and can be replaced.
 */
#include "online/forms/implantManage.h"

#include "app/forms/common/reportlist.h"
#include "app/forms/mydialog.h"
#include "model/uGalaxy.h"
#include "online/forms/reportImplant.h"
#include "online/uImplantReport.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Tree nodes and list rows carry their corporation or implant.
constexpr int CorporationRole = Qt::UserRole + 10;
constexpr int ImplantRole = Qt::UserRole + 11;

// A null item, or one without the role, yields nullptr, because an invalid QVariant converts to a
// null void*.
template <class T> T* Attached(const QTreeWidgetItem* item, int role)
{
    return item ? static_cast<T*>(item->data(0, role).value<void*>()) : nullptr;
}

// The item stores only the pointer and does not own the object; it stays valid only while the
// model keeps it.
void Attach(QTreeWidgetItem* item, int role, void* object)
{
    item->setData(0, role, QVariant::fromValue(object));
}

// Implant nodes carry no CorporationRole; the corporation is reached through implant->Corporation
// instead.
QTreeWidgetItem* ImplantNode(TImplant* implant)
{
    auto* node = new QTreeWidgetItem({ implant->ImplantType->Name });
    Attach(node, ImplantRole, implant);
    return node;
}

} // namespace

TimplantUpdateForm::TimplantUpdateForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("implantUpdateForm"));
    setWindowTitle(tr("植入体管理"));
    setMinimumWidth(640);
    resize(680, 460);

    Label1 = new QLabel(tr("下表列出了各公司的代理人任务所奖励的植入体。"), this);
    Label2 = new QLabel(
        tr("如果您发现某个公司奖励的植入体不在表中，请选中该公司，点击“这个公司提供植入体”向我们报告。"),
        this);
    Label3 = new QLabel(tr("如果您认为某项数据有误，请选中它，点击“我怀疑此项数据”。"), this);
    for (QLabel* label : { Label1, Label2, Label3 })
        label->setWordWrap(true);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(tr("列表"));
    SpeedButton1->setToolTip(tr("列表形式显示"));
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(tr("树型"));
    SpeedButton2->setToolTip(tr("树型结构显示"));
    // A QButtonGroup is exclusive by default, so exactly one of the two view buttons is checked at
    // any time.
    auto* group = new QButtonGroup(this);
    for (QToolButton* button : { SpeedButton1, SpeedButton2 }) {
        button->setCheckable(true);
        group->addButton(button);
    }
    SpeedButton2->setChecked(true);

    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setHeaderHidden(true);
    list = ReportList(this, "list", { tr("公司"), tr("植入体") });
    list->setColumnWidth(0, 300);
    list->setColumnWidth(1, 300);
    EnableColumnSort(list);

    BitBtn1 = new QPushButton(tr("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(tr("这个公司提供植入体"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(tr("我怀疑此项数据"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));

    // The stack holds the tree and the list, and SpeedButton1Click chooses between them by widget,
    // not by index.
    m_views = new QStackedLayout;
    m_views->addWidget(tree);
    m_views->addWidget(list);
    auto* tools = new QHBoxLayout;
    tools->addWidget(SpeedButton1);
    tools->addWidget(SpeedButton2);
    tools->addStretch();
    auto* side = new QVBoxLayout;
    side->addWidget(BitBtn2);
    side->addWidget(BitBtn3);
    side->addStretch();
    side->addWidget(BitBtn1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(m_views, 1);
    middle->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    for (QLabel* label : { Label1, Label2, Label3 })
        layout->addWidget(label);
    layout->addLayout(tools);
    layout->addLayout(middle, 1);

    connect(SpeedButton1, &QToolButton::clicked, this, &TimplantUpdateForm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TimplantUpdateForm::SpeedButton2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &TimplantUpdateForm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TimplantUpdateForm::BitBtn3Click);

    Opener = DesktopUrlOpener();
    Confirm = [this](const QString& text) {
        return MessageDialog(text, DialogButton::Yes | DialogButton::No, false, this) == ModalResult::Yes;
    };
    ShowMessage = [this](const QString& text) { ShowInfo(text, this); };
    // The report form is modal and built fresh on each click, taking the ReportURL, CheckValue and
    // Opener values current at that moment.
    OpenReport = [this](TCorporation* corporation) {
        TreportImplantForm report(this);
        report.SetGalaxy(m_galaxy);
        report.ReportCorporation = corporation;
        report.ReportURL = ReportURL;
        report.CheckValue = CheckValue;
        report.Opener = Opener;
        report.exec();
    };
}

void TimplantUpdateForm::showEvent(QShowEvent* event)
{
    // The views are filled before the base class shows the dialog, so each showing starts from
    // fresh data and any earlier selection is lost.
    FormShow();
    QDialog::showEvent(event);
}

void TimplantUpdateForm::FormShow()
{
    tree->clear();
    list->clear();
    auto* root = new QTreeWidgetItem(tree, { tr("植入体") });
    // Without a galaxy, only the empty root node appears.
    if (m_galaxy) {
        const TImplantTree implants = BuildImplantTree(*m_galaxy);
        for (const TImplantTree::Node& node : implants.Corporations) {
            auto* item = new QTreeWidgetItem(root, { node.Corporation->Name });
            Attach(item, CorporationRole, node.Corporation);
            for (TImplant* implant : node.Implants)
                item->addChild(ImplantNode(implant));
        }
        // Offers of a corporation without a node stand at the top level.
        for (TImplant* implant : implants.TopLevel)
            tree->addTopLevelItem(ImplantNode(implant));
        // With sorting off, rows go in as implants.Rows lists them.
        list->setSortingEnabled(false);
        for (TImplant* implant : implants.Rows) {
            auto* row = new TReportItem(list, { implant->Corporation->Name, implant->ImplantType->Name });
            Attach(row, ImplantRole, implant);
        }
    }
    root->setExpanded(true);
    // This applies the buttons' current check state to the stack, whichever button is checked.
    SpeedButton1Click();
}

bool TimplantUpdateForm::TreeShown() const
{
    // The tree counts as shown whenever the list button is unchecked.
    return !SpeedButton1->isChecked();
}

void TimplantUpdateForm::SpeedButton1Click()
{
    m_views->setCurrentWidget(TreeShown() ? static_cast<QWidget*>(tree) : list);
}

void TimplantUpdateForm::SpeedButton2Click()
{
    // Both buttons share one handler because the check state alone decides the view.
    SpeedButton1Click();
}

TImplant* TimplantUpdateForm::SelectedImplant() const
{
    // In the tree, the root and corporation nodes have no ImplantRole, so selecting them yields
    // nullptr.
    return TreeShown() ? Attached<TImplant>(tree->currentItem(), ImplantRole)
                       : Attached<TImplant>(list->currentItem(), ImplantRole);
}

TCorporation* TimplantUpdateForm::SelectedCorporation() const
{
    if (TImplant* implant = SelectedImplant())
        return implant->Corporation;
    // List rows carry only implants, so in list view this returns nullptr unless an implant row is
    // current; in the tree, a corporation node gives its corporation and the root gives nullptr.
    return TreeShown() ? Attached<TCorporation>(tree->currentItem(), CorporationRole) : nullptr;
}

void TimplantUpdateForm::BitBtn2Click()
{
    // With nothing usable selected, the click does nothing and shows no message.
    if (TCorporation* corporation = SelectedCorporation())
        OpenReport(corporation);
}

void TimplantUpdateForm::BitBtn3Click()
{
    TImplant* implant = SelectedImplant();
    if (!implant)
        return;
    // The checks run in a fixed order: selection, then a non-blank ReportURL, then confirmation. A
    // whitespace-only address shows the message and never asks the question.
    if (ReportURL.trimmed().isEmpty()) {
        ShowMessage(ReportsNotConfigured);
        return;
    }
    if (!Confirm(QStringLiteral("Do you want to advise to have this implant removed from the database?")))
        return;
    // The report address is built from the corporation's ID, the implant type's ID and CheckValue,
    // and it is opened through Opener.
    ShellOpen(DoubtedImplantReport(ReportURL, implant->Corporation->ID, implant->ImplantType->ID, CheckValue),
        {}, Opener);
}
