/*
 * Tests colour text parsing, the BGR conversion to and from QColor, and TColorObj's colour file.
 * init gives each test a fresh temporary folder whose colour file does not yet exist, so a test
 * either calls LoadFrom on the missing file, which writes the defaults, or writes its own content
 * first with writeFile. A test then calls LoadFrom before any GetColor, SetColor or Save. The
 * tests cover fallbacks to defaults, byte-exact saving, warnings raised once per load, an
 * unwritable folder, and Tidy's rewrite.
 */
#include "mapview/uColors.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The exact bytes LoadFrom writes for a missing file: 14 CR LF lines in the order ColorNames
// reports. Other tests derive expected files from it, as setColorWritesDecimalAndReloads does by
// replacing its Route line.
const QByteArray defaultFile = "Galaxy=$000000\r\n"
                               "Route=clYellow\r\n"
                               "RouteName=clOlive\r\n"
                               "System=$FF8000\r\n"
                               "RegionJump=$4080FF\r\n"
                               "ConstJump=$C08000\r\n"
                               "SysJump=$804000\r\n"
                               "Legend1=clFuchsia\r\n"
                               "Legend2=$00FF80FF\r\n"
                               "Block=$0000FF\r\n"
                               "Avoid=$0080FF\r\n"
                               "MouseOver=$FFFFFF\r\n"
                               "Character=clYellow\r\n"
                               "CharacterText=$FFFF80\r\n";

using testsupport::readFile;
using testsupport::writeFile;

} // namespace

class TestColors : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function, so every test starts with a new empty folder and the
    // previous QTemporaryDir is destroyed along with its folder.
    void init();

    void stringToColor_data();
    void stringToColor();
    void qColorConversion();

    void missingFileIsCreatedWithDefaults();
    void defaultColours_data();
    void defaultColours();
    void lookupFromFile_data();
    void lookupFromFile();
    void colorNamesInFileOrder();
    void roundTripIsByteExact();
    void setColorWritesDecimalAndReloads();
    void setColorAddsMissingName();
    void resetToDefaults();
    void badValueReportedOnceDefaultUsedFileUntouched();
    void unwritableFolderIsReported();
    void garbageFallsBackPerEntryAndIsRewrittenCleanly();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

void TestColors::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_file = ColorsFilePath(m_dir->path());
}

void TestColors::stringToColor_data()
{
    QTest::addColumn<QString>("text");
    // value_or(-1) in stringToColor turns "no colour" into -1. That cannot clash with a real
    // colour, because the rows below accept only 0 to 0xFFFFFF.
    QTest::addColumn<int>("expected"); // -1: no colour

    QTest::newRow("identifier") << "clYellow" << 0x00FFFF;
    QTest::newRow("identifier any case") << "CLRED" << 0x0000FF;
    QTest::newRow("last identifier") << "clCream" << 0xF0FBFF;
    // The hex digits after $ are kept as they are, in BGR order: 0xFF8000 is blue FF, green 80,
    // red 00, as qColorConversion confirms.
    QTest::newRow("hex is BGR") << "$FF8000" << 0xFF8000;
    // Eight digits are accepted only while the top byte is zero; $01FF80FF below is rejected.
    QTest::newRow("eight hex digits") << "$00FF80FF" << 0xFF80FF;
    QTest::newRow("lower-case hex") << "$ff8000" << 0xFF8000;
    QTest::newRow("0x hex") << "0x4080FF" << 0x4080FF;
    // Decimal 65535 is 0x00FFFF, the same value clYellow gives.
    QTest::newRow("decimal") << "65535" << 0x00FFFF;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("blanks around") << " 255 " << 255;
    QTest::newRow("unknown identifier") << "clPink" << -1;
    QTest::newRow("system colour") << "clBtnFace" << -1;
    QTest::newRow("text") << "red" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("dollar only") << "$" << -1;
    // A leading sign is rejected either way, minus or plus.
    QTest::newRow("negative") << "-16777201" << -1;
    QTest::newRow("sign") << "+5" << -1;
    QTest::newRow("high byte set") << "$01FF80FF" << -1;
    // 16777216 is 0x1000000, one past the largest 24-bit colour.
    QTest::newRow("too large decimal") << "16777216" << -1;
    QTest::newRow("bad hex digit") << "$FG0000" << -1;
}

void TestColors::stringToColor()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(StringToColor(text).value_or(-1), expected);
}

void TestColors::qColorConversion()
{
    // ToQColor reads the low byte as red, so 0x0000FF is pure red. FromQColor is the inverse: red
    // 0x56, green 0x34, blue 0x12 gives 0x123456.
    QCOMPARE(ToQColor(0x0000FF), QColor(255, 0, 0));
    QCOMPARE(ToQColor(0xFF8000), QColor(0, 0x80, 0xFF));
    QCOMPARE(ToQColor(0x123456), QColor(0x56, 0x34, 0x12));
    QCOMPARE(FromQColor(QColor(0x56, 0x34, 0x12)), 0x123456);
    // Qt::yellow is red 255, green 255, blue 0, which gives 0x00FFFF = 65535.
    QCOMPARE(FromQColor(Qt::yellow), 65535);
}

void TestColors::missingFileIsCreatedWithDefaults()
{
    TColorObj colours;
    QStringList warnings;
    colours.OnWarning = [&](const QString& w) { warnings << w; };
    colours.LoadFrom(m_file);
    QVERIFY(warnings.isEmpty());
    QCOMPARE(readFile(m_file), defaultFile);
    QCOMPARE(colours.FileName(), m_file);
    // The names follow the line order of defaultFile.
    QCOMPARE(colours.ColorNames(),
        QStringList({ "Galaxy", "Route", "RouteName", "System", "RegionJump", "ConstJump", "SysJump",
            "Legend1", "Legend2", "Block", "Avoid", "MouseOver", "Character", "CharacterText" }));
}

void TestColors::defaultColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("colour");

    QTest::newRow("Galaxy") << "Galaxy" << 0x000000;
    QTest::newRow("Route") << "Route" << 0x00FFFF;
    QTest::newRow("RouteName") << "RouteName" << 0x008080;
    QTest::newRow("System") << "System" << 0xFF8000;
    QTest::newRow("Legend1") << "Legend1" << 0xFF00FF;
    QTest::newRow("Legend2") << "Legend2" << 0xFF80FF;
    QTest::newRow("Block") << "Block" << 0x0000FF;
    QTest::newRow("CharacterText") << "CharacterText" << 0xFFFF80;
    // A name missing from the defaults still gets a colour: MyStation, or any unknown name, gives
    // white.
    QTest::newRow("MyStation is white") << "MyStation" << 0xFFFFFF;
    QTest::newRow("unknown is white") << "Nothing" << 0xFFFFFF;
}

void TestColors::defaultColours()
{
    QFETCH(QString, name);
    QFETCH(int, colour);
    TColorObj colours;
    colours.LoadFrom(m_file);
    QCOMPARE(colours.GetColor(name), colour);
}

void TestColors::lookupFromFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("colour");

    // With a one-line file, the named entry takes its file value. Every other name falls back to
    // its default, even though the file lacks it: System gives 0xFF8000 and Character gives
    // clYellow.
    QTest::newRow("single line: its name") << QByteArray("Route=clRed\r\n") << "Route" << 0x0000FF;
    QTest::newRow("single line: other default") << QByteArray("Route=clRed\r\n") << "System" << 0xFF8000;
    QTest::newRow("single line: named default") << QByteArray("Route=clRed\r\n") << "Character" << 0x00FFFF;
    QTest::newRow("lower-case name") << QByteArray("route=255\r\n") << "Route" << 255;
    QTest::newRow("upper-case name") << QByteArray("MYSTATION=$00FF00\r\n") << "MyStation" << 0x00FF00;
    QTest::newRow("blanks around") << QByteArray("Route = 255 \r\n") << "Route" << 255;
    // With a duplicate name, the first line wins.
    QTest::newRow("first of two lines") << QByteArray("Route=1\r\nRoute=2\r\n") << "Route" << 1;
    // An empty value falls back to Route's default, clYellow.
    QTest::newRow("empty value") << QByteArray("Route=\r\n") << "Route" << 0x00FFFF;
    QTest::newRow("line without name") << QByteArray("junk\r\nRoute=5\r\n") << "Route" << 5;
}

void TestColors::lookupFromFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QFETCH(int, colour);
    writeFile(m_file, content);
    TColorObj colours;
    colours.LoadFrom(m_file);
    QCOMPARE(colours.GetColor(name), colour);
    // Loading never rewrites an existing file, whatever it holds.
    QCOMPARE(readFile(m_file), content);
}

void TestColors::colorNamesInFileOrder()
{
    // A line without '=' or with an empty name ("=5") adds no name. A name is kept in the case it
    // is written ("myStation").
    writeFile(m_file, "junk\r\nRoute=clRed\r\n=5\r\nmyStation=0\r\n");
    TColorObj colours;
    colours.LoadFrom(m_file);
    QCOMPARE(colours.ColorNames(), QStringList({ "Route", "myStation" }));
}

void TestColors::roundTripIsByteExact()
{
    const QByteArray custom = "Galaxy=0\r\nRoute=clRed\r\nMyStation=$00FF00\r\nSystem=16744448\r\n";
    writeFile(m_file, custom);
    TColorObj colours;
    colours.LoadFrom(m_file);
    // Saving after an unchanged load writes the same bytes back, including decimal and $ values
    // and names outside the defaults.
    QVERIFY(colours.Save());
    QCOMPARE(readFile(m_file), custom);

    // Bare LF lines load alike and are written back with CR LF.
    writeFile(m_file, "Galaxy=0\nRoute=clRed\n");
    colours.LoadFrom(m_file);
    // CurrentList holds the lines without their line ends, whichever ends the file used.
    QCOMPARE(colours.CurrentList(), QStringList({ "Galaxy=0", "Route=clRed" }));
    QVERIFY(colours.Save());
    QCOMPARE(readFile(m_file), QByteArray("Galaxy=0\r\nRoute=clRed\r\n"));
}

void TestColors::setColorWritesDecimalAndReloads()
{
    TColorObj colours;
    colours.LoadFrom(m_file);
    // The new value is stored as decimal text in place of clYellow, and the Route line keeps its
    // position in the file.
    colours.SetColor("Route", FromQColor(Qt::yellow));
    QVERIFY(colours.Save());
    QByteArray expected = defaultFile;
    expected.replace("Route=clYellow\r\n", "Route=65535\r\n");
    QCOMPARE(readFile(m_file), expected);

    TColorObj next;
    QStringList warnings;
    next.OnWarning = [&](const QString& w) { warnings << w; };
    next.LoadFrom(m_file);
    QCOMPARE(next.GetColor("Route"), 65535);
    QCOMPARE(next.ColorNames().size(), 14);
    QVERIFY(warnings.isEmpty());
}

void TestColors::setColorAddsMissingName()
{
    writeFile(m_file, "Route=clRed\r\n");
    TColorObj colours;
    colours.LoadFrom(m_file);
    colours.SetColor("MyStation", 0x00FF00);
    // Names match without regard to case. "route" replaces the existing Route line and is written
    // as spelled in the call, while the new MyStation is added at the end: 0xFF0000 becomes
    // 16711680 and 0x00FF00 becomes 65280.
    colours.SetColor("route", 0xFF0000);
    QVERIFY(colours.Save());
    QCOMPARE(readFile(m_file), QByteArray("route=16711680\r\nMyStation=65280\r\n"));
    QCOMPARE(colours.GetColor("MyStation"), 0x00FF00);
    QCOMPARE(colours.GetColor("Route"), 0xFF0000);
}

void TestColors::resetToDefaults()
{
    writeFile(m_file, "Route=clRed\r\n");
    TColorObj colours;
    colours.LoadFrom(m_file);
    // ResetToDefaults changes only the values in memory. The file stays as it was until Save,
    // which then writes defaultFile exactly.
    colours.ResetToDefaults();
    QCOMPARE(colours.GetColor("Route"), 0x00FFFF);
    QCOMPARE(readFile(m_file), QByteArray("Route=clRed\r\n"));
    QVERIFY(colours.Save());
    QCOMPARE(readFile(m_file), defaultFile);
}

void TestColors::badValueReportedOnceDefaultUsedFileUntouched()
{
    const QByteArray content = "Route=clPink\r\nSystem=$00FF00\r\nMyStation=nonsense\r\n";
    writeFile(m_file, content);
    const QDateTime written = QFileInfo(m_file).lastModified();
    TColorObj colours;
    QStringList warnings;
    colours.OnWarning = [&](const QString& w) { warnings << w; };
    colours.LoadFrom(m_file);

    // Three rounds of lookups still give only two warnings, one for each bad entry per load.
    // System's $00FF00 is valid and is not reported. The bad values fall back to clYellow for
    // Route and white for MyStation.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(colours.GetColor("Route"), 0x00FFFF);
        QCOMPARE(colours.GetColor("System"), 0x00FF00);
        QCOMPARE(colours.GetColor("MyStation"), 0xFFFFFF);
    }
    QCOMPARE(warnings.size(), 2);
    QVERIFY2(warnings[0].contains("Route=clPink"), qPrintable(warnings[0]));
    QVERIFY2(warnings[1].contains("MyStation=nonsense"), qPrintable(warnings[1]));
    QCOMPARE(readFile(m_file), content);
    // The bad file is not rewritten: both its content and its modification time are unchanged.
    QCOMPARE(QFileInfo(m_file).lastModified(), written);

    // Loading again reports again; a mended value is not reported.
    colours.SetColor("Route", 255);
    QCOMPARE(colours.GetColor("Route"), 255);
    QCOMPARE(warnings.size(), 2);
    // A fresh load forgets both the earlier report and the in-memory repair, so looking up Route
    // warns again (count 3).
    colours.LoadFrom(m_file);
    colours.GetColor("Route");
    QCOMPARE(warnings.size(), 3);
}

void TestColors::unwritableFolderIsReported()
{
    TColorObj colours;
    QStringList warnings;
    colours.OnWarning = [&](const QString& w) { warnings << w; };
    // The folder does not exist, so the file cannot be created. One warning names the file,
    // defaults still answer lookups, and Save fails with an error that names the file.
    const QString file = ColorsFilePath(m_dir->filePath("no/such/folder"));
    colours.LoadFrom(file);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].contains(file), qPrintable(warnings[0]));
    QCOMPARE(colours.GetColor("Route"), 0x00FFFF);
    QString error;
    QVERIFY(!colours.Save(&error));
    QVERIFY(error.contains(file));
}

void TestColors::garbageFallsBackPerEntryAndIsRewrittenCleanly()
{
    // Holds a line without a name, a bad Route, a blank line, a duplicate route, a nameless "=7",
    // an empty MyStation and a bad Avoid.
    writeFile(m_file,
        "junk\r\nRoute=clPink\r\nSystem=$00FF00\r\n\r\nroute=5\r\n=7\r\nMyStation=\r\n"
        "Avoid=nonsense\r\n");
    TColorObj colours;
    colours.LoadFrom(m_file);
    // Route and Avoid fall back to their defaults, clYellow and $0080FF. The later "route=5" is
    // ignored because the first line wins.
    QCOMPARE(colours.GetColor("Route"), 0x00FFFF);
    QCOMPARE(colours.GetColor("System"), 0x00FF00);
    QCOMPARE(colours.GetColor("Avoid"), 0x0080FF);
    colours.SetColor("Galaxy", 255);
    // After Tidy and Save, the nameless, blank and duplicate lines are gone. Bad or empty values
    // are written as their default text (clYellow, clWhite, $0080FF), valid values stay, and
    // Galaxy is added at the end in decimal.
    colours.Tidy();
    QVERIFY(colours.Save());
    QCOMPARE(readFile(m_file),
        QByteArray(
            "Route=clYellow\r\nSystem=$00FF00\r\nMyStation=clWhite\r\nAvoid=$0080FF\r\nGalaxy=255\r\n"));

    TColorObj next;
    QStringList warnings;
    next.OnWarning = [&](const QString& w) { warnings << w; };
    next.LoadFrom(m_file);
    // Every name is looked up so that any value still bad would raise a warning; none does.
    for (const QString& name : next.ColorNames())
        next.GetColor(name);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('|')));
    QCOMPARE(next.GetColor("Galaxy"), 255);
    QCOMPARE(next.GetColor("Route"), 0x00FFFF);
}

QTEST_GUILESS_MAIN(TestColors)
#include "tst_colors.moc"
