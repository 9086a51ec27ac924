/*
 * Tests the system colour window and the region window against a galaxy that init builds: a
 * temporary folder holding the colour scheme, a new map database with a regions table, and five
 * regions stored both in that table and in the galaxy. Both forms are made on the session before
 * the galaxy is attached. AskColour, Confirm and ShowMessage replace the dialogs with lambdas, so
 * each test drives the button handlers directly and chooses the answer. cleanup destroys the forms
 * first and the database last.
 */
#include "app/uSession.h"
#include "base/uDatabase.h"
#include "mapview/forms/showRegions.h"
#include "mapview/forms/systemColors.h"
#include "mapview/uColors.h"
#include "model/uGalaxy.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using testsupport::readFile;

// Five regions ("Epsilon" .. "Alpha", added out of order) in a galaxy whose colour scheme lives
// in a temporary folder and whose map database holds their colours.
class TestColorWindows : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void colourListShowsSchemeWithSwatches();
    void pickedColourWrittenDecimalAndReloads();
    void defaultsAfterConfirmation();
    void regionListSortedAndTicked();
    void hideShowAndInvert();
    void colourChangeWrittenToMapDatabase();
    void outliningAfterColourChange_data();
    void outliningAfterColourChange();

private:
    QListWidgetItem* Item(const QString& name) const;
    qint64 StoredColour(const QString& name) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDbConnection> m_map;
    std::unique_ptr<TGalaxy> m_galaxy;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TSystemColorForm> m_colours;
    std::unique_ptr<TShowRegionForm> m_regions;
};

void TestColorWindows::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QString error;
    m_map = TDbConnection::Open(m_dir->filePath("map.db"), TOpenMode::CreateIfMissing, &error);
    QVERIFY2(m_map, qPrintable(error));
    RunQuery(m_map->Db(), "create table regions (regionID INTEGER, regionName TEXT, color INTEGER)");
    m_galaxy = std::make_unique<TGalaxy>(m_dir->path());
    m_galaxy->MapConnection = m_map->Db();
    LoadColourScheme(*m_galaxy);
    // The names are added out of order and in mixed case, so the region list's own sorting shows
    // in regionListSortedAndTicked.
    const QStringList names { "Epsilon", "beta", "Delta", "Alpha", "gamma" };
    for (int i = 0; i < names.size(); ++i) {
        auto region = std::make_unique<TRegion>();
        region->ID = 10000001 + i;
        region->Name = names[i];
        // Colours are multiples of 0x102030: Delta (i = 2) gets 0x102030 * 3 and Alpha (i = 3)
        // gets 0x102030 * 4, the values checked later.
        region->Colour = 0x102030 * (i + 1);
        RunQuery(m_map->Db(), "insert into regions values (?, ?, ?)",
            { region->ID, region->Name, region->Colour });
        m_galaxy->Regions.Add(names[i], std::move(region));
    }
    m_session = std::make_unique<TSession>();
    m_colours = std::make_unique<TSystemColorForm>(*m_session);
    m_regions = std::make_unique<TShowRegionForm>(*m_session);
    m_session->AttachGalaxy(m_galaxy.get());
}

// Objects are destroyed in the reverse order of init. The galaxy holds the map database handle, so
// the connection closes last.
void TestColorWindows::cleanup()
{
    m_regions.reset();
    m_colours.reset();
    m_session.reset();
    m_galaxy.reset();
    m_map.reset();
}

QListWidgetItem* TestColorWindows::Item(const QString& name) const
{
    const auto found = m_regions->regionList->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

qint64 TestColorWindows::StoredColour(const QString& name) const
{
    // Reads the stored colour straight from the database, to check what a form wrote there.
    return QueryScalar(m_map->Db(), "select color from regions where regionName = ?", { name }).toLongLong();
}

void TestColorWindows::colourListShowsSchemeWithSwatches()
{
    m_colours->FormShow();
    QCOMPARE(m_colours->windowTitle(), QStringLiteral("星系颜色"));
    // One row for each of the 14 default entries. Row 1 is Route, and its swatch in column 1 shows
    // clYellow as Qt::yellow.
    QCOMPARE(m_colours->list->topLevelItemCount(), 14);
    QTreeWidgetItem* route = m_colours->list->topLevelItem(1);
    QCOMPARE(route->text(0), QStringLiteral("Route"));
    QCOMPARE(route->background(1).color(), QColor(Qt::yellow));
}

void TestColorWindows::pickedColourWrittenDecimalAndReloads()
{
    m_colours->FormShow();
    m_colours->list->setCurrentItem(m_colours->list->topLevelItem(1));
    // Stands in for the colour dialog; returning true means a colour was picked. QColor(0, 0, 255)
    // is blue, which FromQColor turns into 0xFF0000 = 16711680.
    m_colours->AskColour = [](TColor& colour) {
        colour = FromQColor(QColor(0, 0, 255));
        return true;
    };
    QSignalSpy changed(m_session.get(), &TSession::ColoursChanged);
    m_colours->listDblClick();
    QCOMPARE(changed.count(), 1);
    const QString file = ColorsFilePath(m_dir->path());
    // The CR LF on both sides makes the match a whole line, not the prefix of a longer value.
    QVERIFY(readFile(file).contains("\r\nRoute=16711680\r\n"));
    QCOMPARE(m_colours->list->topLevelItem(1)->background(1).color(), QColor(0, 0, 255));
    TColorObj reloaded;
    reloaded.LoadFrom(file);
    QCOMPARE(reloaded.GetColor("Route"), 0xFF0000);

    // A cancelled dialog changes nothing.
    m_colours->AskColour = [](TColor&) { return false; };
    m_colours->listDblClick();
    QCOMPARE(changed.count(), 1);
}

void TestColorWindows::defaultsAfterConfirmation()
{
    const QString file = ColorsFilePath(m_dir->path());
    const QByteArray defaults = readFile(file);
    // A non-default Route is saved first, so a revert has something to undo.
    m_galaxy->Colours->SetColor("Route", 255);
    QVERIFY(m_galaxy->Colours->Save());
    QString asked;
    // Records the question and refuses, so nothing may change.
    m_colours->Confirm = [&asked](const QString& question) {
        asked = question;
        return false;
    };
    m_colours->BitBtn2Click();
    QCOMPARE(asked, QStringLiteral("do you want to revert to the default colors?"));
    QCOMPARE(m_galaxy->Colours->GetColor("Route"), 255);
    m_colours->Confirm = [](const QString&) { return true; };
    m_colours->BitBtn2Click();
    QCOMPARE(m_galaxy->Colours->GetColor("Route"), 0x00FFFF);
    // After the confirmed revert, the file again holds exactly the bytes LoadColourScheme first
    // wrote.
    QCOMPARE(readFile(file), defaults);
}

void TestColorWindows::regionListSortedAndTicked()
{
    m_galaxy->Regions.Find("Delta")->Visible = false;
    m_regions->FillRegionList();
    QStringList names;
    for (int i = 0; i < m_regions->regionList->count(); ++i)
        names << m_regions->regionList->item(i)->text();
    // The list sorts without regard to case, and each tick follows the region's Visible flag.
    QCOMPARE(names, QStringList({ "Alpha", "beta", "Delta", "Epsilon", "gamma" }));
    QCOMPARE(Item("Delta")->checkState(), Qt::Unchecked);
    QCOMPARE(Item("beta")->checkState(), Qt::Checked);
    // Changing the tick alone updates the region's Visible flag.
    Item("beta")->setCheckState(Qt::Unchecked); // a click on the tick
    QVERIFY(!m_galaxy->Regions.Find("beta")->Visible);
}

void TestColorWindows::hideShowAndInvert()
{
    // BitBtn1 hides every region and BitBtn2 shows every region again.
    m_regions->BitBtn1->click();
    for (const auto& e : m_galaxy->Regions)
        QVERIFY(!e.Object->Visible);
    m_regions->BitBtn2->click();
    for (const auto& e : m_galaxy->Regions)
        QVERIFY(e.Object->Visible);
    QCOMPARE(Item("Alpha")->checkState(), Qt::Checked);

    // Three of five visible: inverting leaves the other two visible.
    Item("Alpha")->setCheckState(Qt::Unchecked);
    Item("gamma")->setCheckState(Qt::Unchecked);
    // BitBtn3 flips Visible for each region, so the two hidden regions become the only visible
    // ones.
    m_regions->BitBtn3->click();
    QStringList visible;
    for (const auto& e : m_galaxy->Regions)
        if (e.Object->Visible)
            visible << e.Object->Name;
    QCOMPARE(visible, QStringList({ "Alpha", "gamma" }));
    QCOMPARE(Item("Alpha")->checkState(), Qt::Checked);
    QCOMPARE(Item("Delta")->checkState(), Qt::Unchecked);
}

void TestColorWindows::colourChangeWrittenToMapDatabase()
{
    m_regions->cbUseColors->click();
    m_regions->regionList->setCurrentItem(Item("Delta"));
    m_regions->AskColour = [](TColor& colour) {
        colour = 0x00FF80;
        return true;
    };
    // Only Delta's row in the database changes; Alpha keeps its 0x102030 * 4, and Delta's list
    // item is repainted in the new colour.
    m_regions->BitBtn4->click();
    QCOMPARE(m_galaxy->Regions.Find("Delta")->Colour, 0x00FF80);
    QCOMPARE(StoredColour("Delta"), 0x00FF80);
    QCOMPARE(StoredColour("Alpha"), 0x102030 * 4);
    QCOMPARE(Item("Delta")->background().color(), ToQColor(0x00FF80));
}

void TestColorWindows::outliningAfterColourChange_data()
{
    QTest::addColumn<int>("outcome"); // 0 picked, 1 cancelled, 2 the write fails
    QTest::newRow("picked") << 0;
    QTest::newRow("cancelled") << 1;
    QTest::newRow("write fails") << 2;
}

void TestColorWindows::outliningAfterColourChange()
{
    QFETCH(int, outcome);
    TRegion* delta = m_galaxy->Regions.Find("Delta");
    TRegion* beta = m_galaxy->Regions.Find("beta");
    // Pressing on an item outlines its region, and releasing removes the outline.
    m_regions->regionListMouseDown(Item("Delta"));
    QVERIFY(delta->Outlined);
    m_regions->regionListMouseUp();
    QVERIFY(!delta->Outlined);

    m_regions->regionList->setCurrentItem(Item("Delta"));
    m_regions->regionListMouseDown(Item("Delta")); // a double click's press: no outline behind the dialog
    bool outlinedBehindDialog = true;
    // Records whether Delta is outlined at the moment the dialog would open; that must be false in
    // every outcome.
    m_regions->AskColour = [outcome, delta, &outlinedBehindDialog](TColor& colour) {
        outlinedBehindDialog = delta->Outlined;
        colour = 0x0000FF;
        return outcome != 1;
    };
    // Dropping the table makes the database write fail.
    if (outcome == 2)
        RunQuery(m_map->Db(), "drop table regions");
    QStringList messages;
    m_regions->ShowMessage = [&messages](const QString& text) { messages << text; };
    m_regions->BitBtn4Click();
    QVERIFY(!outlinedBehindDialog);
    // A failed write is reported; the colour stays for this run.
    QCOMPARE(messages.size(), outcome == 2 ? 1 : 0);
    // A cancel keeps the colour set in init, 0x102030 * 3, while a pick keeps 0x0000FF in memory
    // whether or not the write succeeded.
    QCOMPARE(delta->Colour, outcome == 1 ? 0x102030 * 3 : 0x0000FF);

    m_regions->regionListMouseDown(Item("beta"));
    QVERIFY(beta->Outlined);
    // After the dialog, outlining still works as usual, and moving the mouse clears the outline.
    m_regions->regionListMouseMove();
    QVERIFY(!beta->Outlined);
}

QTEST_MAIN(TestColorWindows)
#include "tst_colorwindows.moc"
