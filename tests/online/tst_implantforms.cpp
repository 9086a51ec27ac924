// The implant management and report windows: tree and list, sorting, the reports they open.
#include "implantfixture.h"
#include "online/forms/implantManage.h"
#include "online/forms/reportImplant.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrlQuery>

namespace {

// Report address used to build the expected URLs; nothing is fetched, since Opener only records.
const QString Script = QStringLiteral("https://m.example/qor/submitImplant.php");

// Members start in declaration order, so g exists first. Corporations get ids 1 to 3, types 10 to
// 12, and the offers a, u and b are added in that order.
struct Fixture {
    testsupport::TImplantGalaxy g;
    TCorporation* alpha = g.Corporation(1, "alpha Works");
    TCorporation* unknown = g.Corporation(2, "unknown");
    TCorporation* beta = g.Corporation(3, "Beta Labs");
    TImplantType* memory = g.Type(10, "Memory");
    TImplantType* ocular = g.Type(11, "ocular");
    TImplantType* agility = g.Type(12, "Agility");
    TImplant* a = g.Offer(alpha, ocular);
    TImplant* u = g.Offer(unknown, memory);
    TImplant* b = g.Offer(beta, agility);
    // Every URL a form asks to open, in call order.
    QList<QUrl> opened;

    UrlOpener Opener()
    {
        // Captures this, so the fixture must outlive any form that holds the opener; it returns
        // true for every url.
        return [this](const QUrl& url) {
            opened << url;
            return true;
        };
    }
    // The report window for corporation, its browser recording here.
    void Prepare(TreportImplantForm& form, TCorporation* corporation, const QString& reportUrl)
    {
        form.SetGalaxy(&g.galaxy);
        form.ReportCorporation = corporation;
        form.ReportURL = reportUrl;
        form.CheckValue = QStringLiteral("0A0B0C0D");
        form.Opener = Opener();
    }
};

// Texts of one column over the top-level items only, which for the list are its rows.
QStringList Column(const QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

// Text as an input method commits it (how Chinese is typed).
void Type(QWidget* edit, const QString& text)
{
    // keyClicks sends key events; an input method event delivers the whole text at once.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(edit, &event);
}

} // namespace

class TestImplantForms : public QObject {
    Q_OBJECT
private slots:
    void treeAndList();
    void listSorting();
    void reportForSelectedCorporation();
    void doubtAsksThenReports();
    void reportKnownImplant();
    void reportWithoutTypeSendsNothing();
    void reportUnlistedImplant();
};

void TestImplantForms::treeAndList()
{
    Fixture f;
    TimplantUpdateForm form;
    form.SetGalaxy(&f.g.galaxy);
    form.FormShow();
    // Opens in tree view. The root holds the corporations with their implants, and one more
    // top-level item follows it.
    QVERIFY(form.TreeShown());
    QCOMPARE(form.tree->topLevelItemCount(), 2);
    QTreeWidgetItem* root = form.tree->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("植入体"));
    QVERIFY(root->isExpanded());
    // The corporation named "unknown" has no node: its implant stands at the top level.
    QCOMPARE(root->childCount(), 2);
    QCOMPARE(root->child(0)->text(0), QStringLiteral("alpha Works"));
    QCOMPARE(root->child(0)->child(0)->text(0), QStringLiteral("ocular"));
    QCOMPARE(root->child(1)->text(0), QStringLiteral("Beta Labs"));
    QCOMPARE(form.tree->topLevelItem(1)->text(0), QStringLiteral("Memory"));
    // The list has one row per offer, in the order the offers were added.
    QCOMPARE(Column(form.list, 0), QStringList({ "alpha Works", "unknown", "Beta Labs" }));

    // SpeedButton1 switches to the list, SpeedButton2 back to the tree.
    form.SpeedButton1->click();
    QVERIFY(!form.TreeShown());
    form.SpeedButton2->click();
    QVERIFY(form.TreeShown());
}

void TestImplantForms::listSorting()
{
    Fixture f;
    // A fourth offer with an empty type name, to show where empty names sort.
    f.g.Offer(f.beta, f.g.Type(13, ""));
    TimplantUpdateForm form;
    form.SetGalaxy(&f.g.galaxy);
    form.FormShow();
    QHeaderView* header = form.list->header();
    // Letter case does not count; an empty name goes after the others.
    header->sectionClicked(1);
    QCOMPARE(Column(form.list, 1), QStringList({ "Agility", "Memory", "ocular", "" }));
    header->sectionClicked(1);
    QCOMPARE(Column(form.list, 1), QStringList({ "", "ocular", "Memory", "Agility" }));
    // A new column starts ascending again; the two Beta Labs rows tie.
    header->sectionClicked(0);
    QCOMPARE(Column(form.list, 0), QStringList({ "alpha Works", "Beta Labs", "Beta Labs", "unknown" }));
}

void TestImplantForms::reportForSelectedCorporation()
{
    Fixture f;
    TimplantUpdateForm form;
    form.SetGalaxy(&f.g.galaxy);
    QList<TCorporation*> reported;
    form.OpenReport = [&](TCorporation* c) { reported << c; };
    form.FormShow();

    // Having nothing selected and having the root selected both open no report.
    form.BitBtn2->click(); // no selection
    form.tree->setCurrentItem(form.tree->topLevelItem(0)); // the root
    form.BitBtn2->click();
    QVERIFY(reported.isEmpty());
    // A corporation node reports itself, an implant node reports its offer's corporation, and a
    // list row reports its offer's corporation, here the second offer's.
    form.tree->setCurrentItem(form.tree->topLevelItem(0)->child(1)); // a corporation
    form.BitBtn2->click();
    form.tree->setCurrentItem(form.tree->topLevelItem(0)->child(0)->child(0)); // an implant
    form.BitBtn2->click();
    form.SpeedButton1->click();
    form.list->setCurrentItem(form.list->topLevelItem(1)); // a row
    form.BitBtn2->click();
    QCOMPARE(reported, QList<TCorporation*>({ f.beta, f.alpha, f.unknown }));
}

void TestImplantForms::doubtAsksThenReports()
{
    Fixture f;
    TimplantUpdateForm form;
    form.SetGalaxy(&f.g.galaxy);
    form.ReportURL = Script;
    form.CheckValue = QStringLiteral("0A0B0C0D");
    form.Opener = f.Opener();
    QStringList questions;
    bool yes = false;
    form.Confirm = [&](const QString& text) {
        questions << text;
        return yes;
    };
    form.FormShow();
    // Only an implant selection leads to the question; with a no answer nothing opens, and with a
    // yes the removal report opens.
    form.tree->setCurrentItem(form.tree->topLevelItem(0)->child(0)); // a corporation: no implant
    form.BitBtn3->click();
    QVERIFY(questions.isEmpty());
    form.tree->setCurrentItem(form.tree->topLevelItem(1)); // the unknown corporation's implant
    form.BitBtn3->click();
    QVERIFY(f.opened.isEmpty());
    yes = true;
    form.BitBtn3->click();
    QCOMPARE(
        questions, QStringList(2, "Do you want to advise to have this implant removed from the database?"));
    // corp and ID come from the selected offer: corporation id 2 and implant type id 10.
    QCOMPARE(f.opened, QList<QUrl> { QUrl(Script + "?corp=2&type=3&ID=10&check=0A0B0C0D") });
}

void TestImplantForms::reportKnownImplant()
{
    Fixture f;
    TreportImplantForm form;
    f.Prepare(form, f.beta, Script);
    form.show();
    QCOMPARE(form.edCorporation->text(), QStringLiteral("Beta Labs"));
    // The box lists all three types in name order, with nothing picked and the listed-type choice
    // checked.
    QCOMPARE(form.cbAttrImp->count(), 3);
    QCOMPARE(form.cbAttrImp->itemText(0), QStringLiteral("Agility"));
    QCOMPARE(form.cbAttrImp->itemText(2), QStringLiteral("ocular"));
    QCOMPARE(form.cbAttrImp->currentIndex(), -1);
    QVERIFY(form.rbAttr->isChecked());

    // Typing another name checks rbOther; picking a type from the box checks rbAttr again.
    QTest::keyClicks(form.edOtherName, "x");
    QVERIFY(form.rbOther->isChecked());
    form.cbAttrImp->setCurrentIndex(1); // Memory
    QVERIFY(form.rbAttr->isChecked());
    QTest::keyClicks(form.edBonusKnown, "Memory & Focus +1");
    form.spinAgent->setValue(4);
    // Sending hides the window and opens one report url.
    form.BitBtn1->click();
    QVERIFY(form.isHidden());
    QCOMPARE(f.opened.size(), 1);
    const QUrlQuery query(f.opened[0]);
    // type 1 marks a listed implant; level is the spin box value; ID is Memory's id 10.
    QCOMPARE(query.queryItemValue("type"), QStringLiteral("1"));
    QCOMPARE(query.queryItemValue("corp"), QStringLiteral("3"));
    QCOMPARE(query.queryItemValue("level"), QStringLiteral("4"));
    QCOMPARE(query.queryItemValue("ID"), QStringLiteral("10"));
    QCOMPARE(query.queryItemValue("check"), QStringLiteral("0A0B0C0D"));
    // The ampersand in the bonus text arrives as a plus sign.
    QCOMPARE(query.queryItemValue("bonus", QUrl::FullyDecoded), QStringLiteral("Memory + Focus +1"));
}

void TestImplantForms::reportWithoutTypeSendsNothing()
{
    Fixture f;
    TreportImplantForm form;
    f.Prepare(form, f.alpha, Script);
    form.show();
    // A bonus is given but no type is picked while rbAttr is checked: the window closes and no url
    // is opened.
    QTest::keyClicks(form.edBonusKnown, "Perception +3");
    QVERIFY(form.rbAttr->isChecked());
    form.BitBtn1->click();
    QVERIFY(form.isHidden());
    QVERIFY(f.opened.isEmpty());
}

void TestImplantForms::reportUnlistedImplant()
{
    Fixture f;
    TreportImplantForm form;
    // An empty report address; ShowMessage is replaced so the notice is recorded instead of shown.
    f.Prepare(form, f.alpha, {});
    QStringList messages;
    form.ShowMessage = [&](const QString& text) { messages << text; };
    form.show();
    Type(form.edOtherName, "灵敏 Filter");
    Type(form.edBonus, "灵敏度 +2%");
    // Reports are off until an address is configured.
    form.BitBtn1->click();
    QVERIFY(f.opened.isEmpty());
    QCOMPARE(messages, QStringList { ReportsNotConfigured });

    // Once the address is set, the same entries are sent. type 2 marks an unlisted implant, and
    // the Chinese text and the percent sign come back intact after decoding.
    form.ReportURL = Script;
    form.show();
    form.BitBtn1->click();
    QCOMPARE(f.opened.size(), 1);
    const QUrlQuery query(f.opened[0]);
    QCOMPARE(query.queryItemValue("type"), QStringLiteral("2"));
    QCOMPARE(query.queryItemValue("name", QUrl::FullyDecoded), QStringLiteral("灵敏 Filter"));
    QCOMPARE(query.queryItemValue("bonus", QUrl::FullyDecoded), QStringLiteral("灵敏度 +2%"));
    QCOMPARE(query.queryItemValue("check"), QStringLiteral("0A0B0C0D"));
}

QTEST_MAIN(TestImplantForms)
#include "tst_implantforms.moc"
