/*
 * Tests the loading and saving of user settings through TIniFile, and how option states drive the
 * galaxy's display fields. LoadSettings fills a TSettings from a file and returns the keys it had
 * to correct. SaveSettings writes a TSettings into a file, rewriting existing lines in place and
 * appending missing keys. ApplyDisplayOptions and ExecuteOption copy option states into a TGalaxy.
 * All options come from OptionTable, which gives each one its action, file key, group and file
 * default; options sharing a non-zero group exclude each other.
 */
#include "app/settings.h"
#include "model/uGalaxy.h"
#include "qormap_version.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Parses the text and loads it into a fresh TSettings, so each test states a file as a literal.
TSettings Loaded(const QByteArray& text)
{
    TSettings settings;
    LoadSettings(TIniFile::FromText(text), settings);
    return settings;
}

QString OptionName(TOption option)
{
    // The names follow TOption order, so an option's integer value indexes them, and the
    // static_assert stops the build if the table and OptionCount differ in length. These are
    // option names, not file keys: RegionHot is stored under RegionHotTrack.
    static const char* names[]
        = { "DrawJumps", "DrawConstBox", "ShowNames", "SmartNames", "NoNames", "SysClrRegion", "SysClrSec",
              "JmpClrType", "JmpClrSec", "RouteZoom", "RouteNames", "CursorPan", "CursorZoom", "PreferEqual",
              "PreferHigh", "PreferLow", "HotTrack", "ShowCharacters", "MyStation", "RegionHot", "ExactOptimise" };
    static_assert(std::size(names) == OptionCount);
    return QLatin1String(names[std::size_t(option)]);
}

// Names of the checked options (of grouped ones only, when asked), for readable comparisons.
QStringList CheckedNames(const TOptionStates& states, bool groupedOnly = false)
{
    QStringList result;
    // Scanning in option order fixes the order of the result, so two lists compare equal only when
    // the same options are checked; group 0 marks an option outside any group.
    for (std::size_t i = 0; i < OptionCount; ++i)
        if (states.Checked(TOption(i)) && (!groupedOnly || OptionGroup(TOption(i)) != 0))
            result << OptionName(TOption(i));
    return result;
}

// The exact bytes that a save of default settings produces in an empty file: sections in this
// order, CR LF line ends, a blank line between sections but none at the end, and the buttons keys
// in write order rather than option order.
const QByteArray DefaultFile = "[fileScan]\r\n"
                               "limitDays=30\r\n"
                               "\r\n"
                               "[buttons]\r\n"
                               "DrawJumps=0\r\n"
                               "HotTrack=1\r\n"
                               "ShowCharacters=1\r\n"
                               "DrawConstBox=0\r\n"
                               "MyStation=0\r\n"
                               "RouteZoom=1\r\n"
                               "RouteNames=1\r\n"
                               "SysClrRegion=1\r\n"
                               "PreferEqual=1\r\n"
                               "PreferHigh=0\r\n"
                               "PreferLow=0\r\n"
                               "ShowNames=0\r\n"
                               "SmartNames=1\r\n"
                               "CursorPan=1\r\n"
                               "JmpClrType=1\r\n"
                               "RegionHotTrack=1\r\n"
                               "ExactOptimise=0\r\n"
                               "\r\n"
                               "[application]\r\n"
                               "CheckForUpdateStartup=1\r\n"
                               "\r\n"
                               "[OpenGL]\r\n"
                               "AntiAliasing=2x\r\n";

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void optionTableIsWhole();
    void defaultsWhenFileMissing();
    void exclusiveGroups_data();
    void exclusiveGroups();
    void integers_data();
    void integers();
    void booleans_data();
    void booleans();
    void namesIgnoreCaseAndLineEnds();
    void writeOrderOfAFreshFile();
    void debugNeverWrittenButKept();
    void updateKeepsExistingLines();
    void roundTrip();
    void outOfRangeFallsBack_data();
    void outOfRangeFallsBack();
    void foreignLinesKeepTheirBytes();
    void saveReplacesFileWhole();
    void groupRule();
    void applyDisplayOptionsDefaults();
    void executeOption_data();
    void executeOption();
    void versionAndCaption();
};

void TestSettings::defaultsWhenFileMissing()
{
    QTemporaryDir dir;
    TSettings settings;
    settings.DayLimit = 7;
    settings.CheckUpdateAtStart = false;
    settings.AntiAliasing = QStringLiteral("none");
    // The path names a file in an empty temporary directory, so the file is missing; every preset
    // field is still replaced by its default.
    LoadSettings(TIniFile(dir.filePath(QStringLiteral("vudoza.cfg"))), settings);
    QCOMPARE(settings.DayLimit, 30);
    QCOMPARE(settings.DebugMenu, false);
    QCOMPARE(settings.CheckUpdateAtStart, true);
    QCOMPARE(settings.AntiAliasing, QStringLiteral("2x"));
    // DrawJumps starts checked in the window but defaults to off in the file.
    QCOMPARE(CheckedNames(settings.Options),
        QStringList({ "SmartNames", "SysClrRegion", "JmpClrType", "RouteZoom", "RouteNames", "CursorPan",
            "PreferEqual", "HotTrack", "ShowCharacters", "RegionHot" }));
}

void TestSettings::exclusiveGroups_data()
{
    // buttons holds lines of the buttons section. The other columns give the grouped options that
    // end up checked and what ApplyDisplayOptions then sets in the galaxy.
    QTest::addColumn<QByteArray>("buttons");
    QTest::addColumn<QStringList>("checkedOfGroups");
    QTest::addColumn<bool>("alwaysNames");
    QTest::addColumn<bool>("smartNames");
    QTest::addColumn<int>("preference");
    QTest::addColumn<bool>("zoomRect");

    // Only options of groups are listed in checkedOfGroups.
    QTest::newRow("both names on: the later key wins")
        << QByteArray("ShowNames=1\nSmartNames=1\n")
        << QStringList({ "SmartNames", "SysClrRegion", "JmpClrType", "CursorPan", "PreferEqual" }) << false
        << true << 2 << false;
    // NoNames has no key, so with both name keys off no names option is checked, and the galaxy
    // gets neither always nor smart names.
    QTest::newRow("both names off: no names")
        << QByteArray("ShowNames=0\nSmartNames=0\n")
        << QStringList({ "SysClrRegion", "JmpClrType", "CursorPan", "PreferEqual" }) << false << false << 2
        << false;
    QTest::newRow("always names") << QByteArray("ShowNames=1\nSmartNames=0\n")
                                  << QStringList({ "ShowNames", "SysClrRegion", "JmpClrType", "CursorPan",
                                         "PreferEqual" })
                                  << true << true << 2 << false;
    QTest::newRow("low security") << QByteArray("PreferEqual=0\nPreferHigh=0\nPreferLow=1\n")
                                  << QStringList({ "SmartNames", "SysClrRegion", "JmpClrType", "CursorPan",
                                         "PreferLow" })
                                  << false << true << 1 << false;
    // No preference option is checked, yet ApplyDisplayOptions still writes 2 over the starting 9.
    QTest::newRow("no preference leaves the shortest route")
        << QByteArray("PreferEqual=0\nPreferHigh=0\nPreferLow=0\n")
        << QStringList({ "SmartNames", "SysClrRegion", "JmpClrType", "CursorPan" }) << false << true << 2
        << false;
    QTest::newRow("high after equal wins")
        << QByteArray("PreferEqual=1\nPreferHigh=1\n")
        << QStringList({ "SmartNames", "SysClrRegion", "JmpClrType", "CursorPan", "PreferHigh" }) << false
        << true << 0 << false;
    // PreferEqual is missing, but its default of 1 counts as read, after which High and then Low
    // read as on; Low, the last, wins and gives preference 1.
    QTest::newRow("missing equal read as 1 then high and low")
        << QByteArray("PreferHigh=1\nPreferLow=1\n")
        << QStringList({ "SmartNames", "SysClrRegion", "JmpClrType", "CursorPan", "PreferLow" }) << false
        << true << 1 << false;
    // CursorZoom has no key, so CursorPan=0 leaves neither cursor option checked, yet applying
    // turns the zoom rectangle mode on.
    QTest::newRow("pan off: zoom rectangle")
        << QByteArray("CursorPan=0\n")
        << QStringList({ "SmartNames", "SysClrRegion", "JmpClrType", "PreferEqual" }) << false << true << 2
        << true;
    // In a two-option group with keys, turning one off checks its partner: SysClrRegion=0 checks
    // SysClrSec, and JmpClrType=0 checks JmpClrSec.
    QTest::newRow("colour pairs take the opposite")
        << QByteArray("SysClrRegion=0\nJmpClrType=0\n")
        << QStringList({ "SmartNames", "SysClrSec", "JmpClrSec", "CursorPan", "PreferEqual" }) << false
        << true << 2 << false;
}

void TestSettings::exclusiveGroups()
{
    QFETCH(QByteArray, buttons);
    QFETCH(QStringList, checkedOfGroups);
    QFETCH(bool, alwaysNames);
    QFETCH(bool, smartNames);
    QFETCH(bool, zoomRect);
    const TSettings settings = Loaded("[buttons]\n" + buttons);
    QCOMPARE(CheckedNames(settings.Options, true), checkedOfGroups);

    TGalaxy galaxy(QString(), nullptr);
    // Start away from the expected values so that applying must set them.
    galaxy.Display.AlwaysNames = !alwaysNames;
    galaxy.Display.SmartNames = !smartNames;
    galaxy.ViewState.ZoomRectMode = !zoomRect;
    // 9 is none of the preference values 0, 1 or 2 that the rows expect, so any of them proves
    // ApplyDisplayOptions wrote the field.
    galaxy.SecurityPreference = 9;
    ApplyDisplayOptions(settings.Options, galaxy);
    QCOMPARE(galaxy.Display.AlwaysNames, alwaysNames);
    // With always names, SmartNames is left as it was.
    QCOMPARE(galaxy.Display.SmartNames, alwaysNames ? !smartNames : smartNames);
    QTEST(int(galaxy.SecurityPreference), "preference");
    QCOMPARE(galaxy.ViewState.ZoomRectMode, zoomRect);
}

void TestSettings::integers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // Each text becomes the limitDays value; anything rejected reads as the default 30.
    QTest::newRow("decimal") << "45" << 45;
    QTest::newRow("hexadecimal") << "0x2D" << 45;
    QTest::newRow("hexadecimal upper X") << "0X2d" << 45;
    QTest::newRow("blanks around") << "  12  " << 12;
    QTest::newRow("no limit") << "0" << 0;
    QTest::newRow("largest") << "36500" << 36500;
    QTest::newRow("negative is out of range") << "-5" << 30;
    // 0xFFFFFFFF is read as a 32-bit value with its top bit set, which is negative and so falls
    // below the accepted range of 0 to 36500.
    QTest::newRow("top bit set is negative") << "0xFFFFFFFF" << 30;
    QTest::newRow("beyond a century") << "36501" << 30;
    QTest::newRow("empty") << "" << 30;
    QTest::newRow("prefix only") << "0x" << 30;
    QTest::newRow("letters") << "abc" << 30;
    QTest::newRow("trailing letters") << "12abc" << 30;
    // 99999999999 does not fit in 32 bits and is rejected rather than wrapped.
    QTest::newRow("too large") << "99999999999" << 30;
    QTest::newRow("hexadecimal too long") << "0x100000000" << 30;
    // Only a 0x or 0X prefix marks hexadecimal.
    QTest::newRow("dollar is not hexadecimal") << "$2D" << 30;
    QTest::newRow("hexadecimal with sign") << "0x-1" << 30;
}

void TestSettings::integers()
{
    QFETCH(QString, text);
    const TSettings settings = Loaded("[fileScan]\nlimitDays=" + text.toUtf8() + "\n");
    QTEST(settings.DayLimit, "expected");
}

void TestSettings::booleans_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("drawJumps");
    QTest::addColumn<bool>("hotTrack");
    // With no lines, DrawJumps reads as off and HotTrack as on, their file defaults.
    QTest::newRow("defaults") << QByteArray() << false << true;
    QTest::newRow("one and zero") << QByteArray("DrawJumps=1\nHotTrack=0\n") << true << false;
    // Any non-zero integer, negative ones included, counts as true.
    QTest::newRow("any non-zero is true") << QByteArray("DrawJumps=2\nHotTrack=-1\n") << true << true;
    QTest::newRow("hexadecimal") << QByteArray("DrawJumps=0x1\nHotTrack=0x0\n") << true << false;
    // Words are not accepted even when they spell a truth value; the default applies.
    QTest::newRow("unreadable gives the default")
        << QByteArray("DrawJumps=yes\nHotTrack=false\n") << false << true;
}

void TestSettings::booleans()
{
    QFETCH(QByteArray, line);
    const TSettings settings = Loaded("[buttons]\n" + line);
    QTEST(settings.Options.Checked(TOption::DrawJumps), "drawJumps");
    QTEST(settings.Options.Checked(TOption::HotTrack), "hotTrack");
}

void TestSettings::namesIgnoreCaseAndLineEnds()
{
    // Section and key names match whatever their letter case, blanks around keys and values are
    // dropped, the quotes around 4x are removed, and CR LF and LF line ends may be mixed.
    const TIniFile ini
        = TIniFile::FromText("\xEF\xBB\xBF[FILESCAN]\r\n  LIMITDAYS = 0x10 \r\n[Debug]\ndebug=1\n"
                             "[OpenGL]\nAntiAliasing=\"4x\"\n[buttons]\nDrawJumps");
    TSettings settings;
    LoadSettings(ini, settings);
    // The trimmed text 0x10 is read as hexadecimal 16.
    QCOMPARE(settings.DayLimit, 16);
    QCOMPARE(settings.DebugMenu, true);
    QCOMPARE(settings.AntiAliasing, QStringLiteral("4x"));
    QCOMPARE(settings.Options.Checked(TOption::DrawJumps), false); // a line without '=' is no key
}

void TestSettings::writeOrderOfAFreshFile()
{
    TIniFile ini;
    // Saving defaults into an empty file must give DefaultFile byte for byte, which fixes both
    // section and key order.
    SaveSettings(ini, Loaded(QByteArray()));
    QCOMPARE(ini.ToText(), DefaultFile);
}

void TestSettings::debugNeverWrittenButKept()
{
    TSettings settings = Loaded(QByteArray());
    settings.DebugMenu = true;
    TIniFile fresh;
    SaveSettings(fresh, settings);
    // DebugMenu is true, yet a save into an empty file writes no debug key.
    QVERIFY(!fresh.ToText().contains("debug"));

    const QByteArray withDebug = "[debug]\r\ndebug=1\r\n";
    TIniFile ini = TIniFile::FromText(withDebug);
    settings.DebugMenu = false;
    // DebugMenu is now false, but the existing section keeps debug=1: saving neither writes nor
    // removes that key, and the new sections follow it after a blank line.
    SaveSettings(ini, settings);
    QVERIFY(ini.ToText().startsWith(withDebug + "\r\n[fileScan]\r\n"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("debug"), QStringLiteral("debug"), 0), 1);
}

void TestSettings::updateKeepsExistingLines()
{
    // The file mixes a comment, a key in lower case, a key the settings do not know and LF line
    // ends.
    TIniFile ini = TIniFile::FromText("; my settings\n"
                                      "[buttons]\n"
                                      "smartnames=0\n"
                                      "Unknown=7\n"
                                      "\n"
                                      "[fileScan]\n"
                                      "limitDays=0x10\n");
    TSettings settings = Loaded(QByteArray());
    settings.DayLimit = 12;
    SaveSettings(ini, settings);
    const QByteArray text = ini.ToText();
    // Existing keys keep their place and spelling, new ones follow the section's last entry;
    // lines not written keep their bytes, LF ends among them.
    QVERIFY(text.startsWith("; my settings\n[buttons]\nsmartnames=1\r\nUnknown=7\nDrawJumps=0\r\n"));
    // Counting both spellings proves that smartnames was updated in place rather than added a
    // second time as SmartNames.
    QCOMPARE(text.count("martNames=") + text.count("martnames="), 1);
    // The new keys land before the blank line that closes buttons, and that blank keeps its LF.
    // The rewritten limitDays takes CR LF, and the sections missing from the file are appended in
    // DefaultFile's order.
    QVERIFY(text.contains("\r\nJmpClrType=1\r\nRegionHotTrack=1\r\nExactOptimise=0\r\n\n[fileScan]\nlimitDays=12\r\n\r\n"
                          "[application]\r\nCheckForUpdateStartup=1\r\n\r\n[OpenGL]\r\nAntiAliasing=2x\r\n"));
    QVERIFY(text.endsWith("AntiAliasing=2x\r\n"));
}

void TestSettings::roundTrip()
{
    // Every field here differs from its default, so a field that is not saved or not read back
    // shows up.
    TSettings settings;
    settings.DayLimit = 5;
    settings.CheckUpdateAtStart = false;
    settings.AntiAliasing = QStringLiteral("4xHQ");
    for (TOption o : { TOption::DrawJumps, TOption::NoNames, TOption::SysClrSec, TOption::JmpClrSec,
             TOption::CursorZoom, TOption::PreferHigh, TOption::MyStation })
        settings.Options.SetChecked(o, true);
    for (TOption o : { TOption::RouteZoom, TOption::HotTrack, TOption::RegionHot })
        settings.Options.SetChecked(o, false);
    TIniFile ini;
    SaveSettings(ini, settings);
    TSettings read = Loaded(ini.ToText());
    QCOMPARE(read.DayLimit, 5);
    QCOMPARE(read.CheckUpdateAtStart, false);
    QCOMPARE(read.AntiAliasing, QStringLiteral("4xHQ"));
    // Neither NoNames nor CursorZoom has a key: reading leaves them as they were, and their
    // groups' keyed options read as off.
    TOptionStates expected = settings.Options;
    expected.SetChecked(TOption::NoNames, false);
    expected.SetChecked(TOption::CursorZoom, false);
    QCOMPARE(CheckedNames(read.Options), CheckedNames(expected));
}

// A value out of range or unreadable reads as its default, is reported, and the file written
// afterwards holds the default in its place.
void TestSettings::outOfRangeFallsBack_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("corrected");
    QTest::addColumn<QByteArray>("written"); // a line of the file written back
    // A usable value keeps its original line, LF included, because the saved value equals the
    // file's; the lower-case 4xhq is not reported either.
    QTest::newRow("in range") << QByteArray("[fileScan]\nlimitDays=0\n[OpenGL]\nAntiAliasing=4xhq\n")
                              << QStringList() << QByteArray("limitDays=0\n");
    QTest::newRow("negative day limit") << QByteArray("[fileScan]\nlimitDays=-3\n")
                                        << QStringList { "limitDays" } << QByteArray("limitDays=30\r\n");
    QTest::newRow("unreadable day limit") << QByteArray("[fileScan]\nlimitDays=ten\n")
                                          << QStringList { "limitDays" } << QByteArray("limitDays=30\r\n");
    QTest::newRow("unknown anti-aliasing")
        << QByteArray("[OpenGL]\nAntiAliasing=8x\n") << QStringList { "AntiAliasing" }
        << QByteArray("AntiAliasing=2x\r\n");
    // The list is compared in order, so HotTrack must be reported before CheckForUpdateStartup.
    QTest::newRow("unreadable option and update check")
        << QByteArray("[buttons]\nHotTrack=yes\n[application]\nCheckForUpdateStartup=?\n")
        << QStringList { "HotTrack", "CheckForUpdateStartup" } << QByteArray("HotTrack=1\r\n");
}

void TestSettings::outOfRangeFallsBack()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, corrected);
    QFETCH(QByteArray, written);
    TIniFile ini = TIniFile::FromText(file);
    TSettings settings;
    // LoadSettings returns the names of the keys it replaced by defaults.
    QCOMPARE(LoadSettings(ini, settings), corrected);
    SaveSettings(ini, settings);
    QVERIFY2(ini.ToText().contains(written), ini.ToText().constData());
    TSettings again;
    // Reading the saved file again reports nothing, so every fallback value was written out.
    QCOMPARE(LoadSettings(TIniFile::FromText(ini.ToText()), again), QStringList());
}

// Lines the settings do not own keep their bytes: another encoding, LF ends, blanks, a last line
// without its end; a file that already says what the settings hold is written back unchanged.
void TestSettings::foreignLinesKeepTheirBytes()
{
    const QByteArray gbkComment = "; \xC9\xE8\xD6\xC3\xCE\xC4\xBC\xFE\n"; // a comment in GBK
    const QByteArray foreign = "[plugins]\n  path = C:\\\xB9\xA4\xBE\xDF  \nflag=\x80\xFF\r\n";
    QByteArray file = gbkComment + DefaultFile + foreign + "trailing line without end";
    TIniFile ini = TIniFile::FromText(file);
    TSettings settings;
    QCOMPARE(LoadSettings(ini, settings), QStringList());
    SaveSettings(ini, settings);
    // With settings that already match the file, saving changes no byte, not even a line end.
    QCOMPARE(ini.ToText(), file);

    settings.DayLimit = 7;
    SaveSettings(ini, settings);
    QByteArray expected = file;
    // Changing one value rewrites only its own line, and that line keeps its CR LF end.
    expected.replace("limitDays=30", "limitDays=7");
    QCOMPARE(ini.ToText(), expected);

    // A key added after the last line ends that line first.
    ini.WriteString(QStringLiteral("plugins"), QStringLiteral("new"), QStringLiteral("1"));
    QCOMPARE(ini.ToText(), expected + "\r\nnew=1\r\n");
}

void TestSettings::saveReplacesFileWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vudoza.cfg"));
    TIniFile ini;
    SaveSettings(ini, Loaded(QByteArray()));
    QVERIFY(ini.SaveTo(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), DefaultFile);
    QString error;
    // Saving into a directory that does not exist fails, and the error text names the target path.
    QVERIFY(!ini.SaveTo(dir.filePath(QStringLiteral("missing/vudoza.cfg")), &error));
    QVERIFY(error.contains(QLatin1String("missing/vudoza.cfg")));
}

void TestSettings::groupRule()
{
    // Initial() gives the states before any file is read, where DrawJumps is checked although its
    // file default is off.
    TOptionStates s = TOptionStates::Initial();
    QVERIFY(s.Checked(TOption::DrawJumps));
    // Checking NoNames unchecks both other name options.
    s.SetChecked(TOption::NoNames, true);
    QVERIFY(!s.Checked(TOption::SmartNames));
    QVERIFY(!s.Checked(TOption::ShowNames));
    s.SetChecked(TOption::NoNames, false);
    QVERIFY(!s.Checked(TOption::SmartNames)); // unchecking checks nothing else
    s.SetChecked(TOption::PreferLow, true);
    QVERIFY(s.Checked(TOption::PreferLow));
    QVERIFY(!s.Checked(TOption::PreferEqual));
    QVERIFY(s.Checked(TOption::CursorPan)); // other groups untouched
    // Group numbers matter only as equal or not; RegionHot, in group 0, belongs to no group.
    QCOMPARE(OptionGroup(TOption::CursorZoom), 4);
    QCOMPARE(OptionGroup(TOption::PreferHigh), 6);
    QCOMPARE(OptionGroup(TOption::RegionHot), 0);
}

void TestSettings::applyDisplayOptionsDefaults()
{
    TGalaxy galaxy(QString(), nullptr);
    galaxy.Display.DrawJumps = true;
    galaxy.Display.JumpColourMode = 2;
    galaxy.Display.SystemColourMode = 2;
    galaxy.Display.HotTrack = false;
    // DrawJumps, both colour modes and HotTrack start away from what the defaults give, so each
    // comparison shows that the field was written.
    ApplyDisplayOptions(Loaded(QByteArray()).Options, galaxy);
    QCOMPARE(galaxy.Display.DrawJumps, false);
    QCOMPARE(galaxy.Display.HotTrack, true);
    QCOMPARE(galaxy.Display.ShowCharacters, true);
    QCOMPARE(galaxy.Display.DrawConstBoxes, false);
    QCOMPARE(galaxy.Display.ShowMyStations, false);
    QCOMPARE(galaxy.Display.RouteZoom, true);
    QCOMPARE(galaxy.Display.RouteNames, true);
    QCOMPARE(galaxy.Display.RegionHotTrack, true);
    // SysClrRegion gives system colour mode 0, JmpClrType gives jump colour mode 1 and PreferEqual
    // gives preference 2, matching the executeOption rows.
    QCOMPARE(int(galaxy.Display.SystemColourMode), 0);
    QCOMPARE(int(galaxy.Display.JumpColourMode), 1);
    QCOMPARE(int(galaxy.SecurityPreference), 2);
    QCOMPARE(galaxy.Display.AlwaysNames, false);
    QCOMPARE(galaxy.Display.SmartNames, true);
    QCOMPARE(galaxy.ViewState.ZoomRectMode, false);
}

void TestSettings::executeOption_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("followUp");
    const int none = int(TOptionFollowUp::None), redraw = int(TOptionFollowUp::Redraw),
              recalc = int(TOptionFollowUp::Recalculate);
    // Each row names a galaxy field, as a key of the hash built in executeOption, and the value it
    // must hold after the option is executed.
    auto row = [](const char* tag, TOption o, bool checked, const char* field, int value, int follow) {
        QTest::newRow(tag) << int(o) << checked << QString::fromLatin1(field) << value << follow;
    };
    row("DrawJumps on", TOption::DrawJumps, true, "DrawJumps", 1, redraw);
    row("DrawJumps off", TOption::DrawJumps, false, "DrawJumps", 0, redraw);
    row("DrawConstBox", TOption::DrawConstBox, true, "DrawConstBoxes", 1, redraw);
    row("ShowNames", TOption::ShowNames, true, "AlwaysNames", 1, redraw);
    row("SmartNames sets smart", TOption::SmartNames, true, "SmartNames", 1, redraw);
    // Some options have rows for several fields, so the handler must set each of them: SmartNames
    // sets SmartNames and also clears AlwaysNames.
    row("SmartNames clears always", TOption::SmartNames, true, "AlwaysNames", 0, redraw);
    row("NoNames clears smart", TOption::NoNames, true, "SmartNames", 0, redraw);
    row("NoNames clears always", TOption::NoNames, true, "AlwaysNames", 0, redraw);
    row("SysClrRegion", TOption::SysClrRegion, true, "SystemColourMode", 0, redraw);
    row("SysClrSec", TOption::SysClrSec, true, "SystemColourMode", 2, redraw);
    row("JmpClrType", TOption::JmpClrType, true, "JumpColourMode", 1, redraw);
    row("JmpClrSec", TOption::JmpClrSec, true, "JumpColourMode", 2, redraw);
    // RouteZoom, HotTrack, RegionHot and the cursor options expect no follow-up, the preference
    // options expect Recalculate and the rest Redraw.
    row("RouteZoom without redraw", TOption::RouteZoom, false, "RouteZoom", 0, none);
    row("RouteNames", TOption::RouteNames, false, "RouteNames", 0, redraw);
    row("HotTrack without redraw", TOption::HotTrack, false, "HotTrack", 0, none);
    row("RegionHot without redraw", TOption::RegionHot, false, "RegionHotTrack", 0, none);
    row("ShowCharacters", TOption::ShowCharacters, false, "ShowCharacters", 0, redraw);
    row("MyStation", TOption::MyStation, true, "ShowMyStations", 1, redraw);
    row("CursorPan", TOption::CursorPan, true, "ZoomRectMode", 0, none);
    row("CursorZoom", TOption::CursorZoom, true, "ZoomRectMode", 1, none);
    row("PreferEqual", TOption::PreferEqual, true, "SecurityPreference", 2, recalc);
    row("PreferHigh", TOption::PreferHigh, true, "SecurityPreference", 0, recalc);
    row("PreferLow", TOption::PreferLow, true, "SecurityPreference", 1, recalc);
}

void TestSettings::executeOption()
{
    QFETCH(int, option);
    QFETCH(bool, checked);
    QFETCH(QString, field);
    QFETCH(int, value);
    TGalaxy galaxy(QString(), nullptr);
    // Start every field away from the expected value so the handler must set it.
    galaxy.Display.DrawJumps = galaxy.Display.DrawConstBoxes = galaxy.Display.AlwaysNames
        = galaxy.Display.SmartNames = galaxy.Display.RouteZoom = galaxy.Display.RouteNames
        = galaxy.Display.HotTrack = galaxy.Display.RegionHotTrack = galaxy.Display.ShowCharacters
        = galaxy.Display.ShowMyStations = galaxy.ViewState.ZoomRectMode = !value;
    // The mode fields start at 9 when 0 is expected and at 0 otherwise, so each one differs from
    // the expected value.
    galaxy.Display.SystemColourMode = galaxy.Display.JumpColourMode = galaxy.SecurityPreference
        = quint8(value == 0 ? 9 : 0);
    const TOptionFollowUp follow = ExecuteOption(TOption(option), checked, galaxy);
    const QHash<QString, int> fields = {
        { "DrawJumps", galaxy.Display.DrawJumps },
        { "DrawConstBoxes", galaxy.Display.DrawConstBoxes },
        { "AlwaysNames", galaxy.Display.AlwaysNames },
        { "SmartNames", galaxy.Display.SmartNames },
        { "RouteZoom", galaxy.Display.RouteZoom },
        { "RouteNames", galaxy.Display.RouteNames },
        { "HotTrack", galaxy.Display.HotTrack },
        { "RegionHotTrack", galaxy.Display.RegionHotTrack },
        { "ShowCharacters", galaxy.Display.ShowCharacters },
        { "ShowMyStations", galaxy.Display.ShowMyStations },
        { "ZoomRectMode", galaxy.ViewState.ZoomRectMode },
        { "SystemColourMode", galaxy.Display.SystemColourMode },
        { "JumpColourMode", galaxy.Display.JumpColourMode },
        { "SecurityPreference", galaxy.SecurityPreference },
    };
    // A misspelt field name in a row fails here instead of being compared against the default 0
    // that QHash::value gives.
    QVERIFY(fields.contains(field));
    QCOMPARE(fields.value(field), value);
    QTEST(int(follow), "followUp");
}

void TestSettings::versionAndCaption()
{
    const QString version = GetVersionInfo(QStringLiteral("FileVersion"));
    QCOMPARE(version, QStringLiteral(QORMAP_VERSION));
    // The version must have four dot-separated parts, and an unknown key gives an empty string.
    QCOMPARE(version.split(QLatin1Char('.')).size(), 4);
    QCOMPARE(GetVersionInfo(QStringLiteral("CompanyName")), QString());
    QCOMPARE(MainCaption(QStringLiteral("0.0.6.0")), QStringLiteral("QOR MAP v0.0.6.0"));
    // An empty version still keeps the caption prefix.
    QCOMPARE(MainCaption(QString()), QStringLiteral("QOR MAP v"));
    QCOMPARE(CFG().DialogFlag, false);
    QVERIFY(CFG().UpdateURL.isEmpty());
}

// The table every action and setting derives from: in option order, one action and at most one
// key each, every stored key read back from a file that flips it.
void TestSettings::optionTableIsWhole()
{
    QSet<QString> actions, keys;
    for (std::size_t i = 0; i < OptionCount; ++i) {
        const TOptionSpec& spec = OptionTable()[i];
        // The table is indexed by option, so entry i must describe option i.
        QCOMPARE(std::size_t(spec.Option), i);
        QVERIFY(!actions.contains(spec.Action));
        actions << spec.Action;
        // Options without a key, such as NoNames and CursorZoom, are checked only for a unique
        // action.
        if (!spec.IniKey)
            continue;
        QVERIFY(!keys.contains(spec.IniKey));
        keys << spec.IniKey;
        TIniFile ini;
        // Within a group the last key read as true wins: the others of the group are off.
        for (const TOptionSpec& other : OptionTable())
            if (other.IniKey && spec.Group != 0 && other.Group == spec.Group)
                ini.WriteBool("buttons", other.IniKey, false);
        // Each key is written as the opposite of its file default, so reading it must change the
        // state away from what the default gives.
        ini.WriteBool("buttons", spec.IniKey, !spec.IniDefault);
        TSettings settings;
        ::LoadSettings(ini, settings);
        QCOMPARE(settings.Options.Checked(spec.Option), !spec.IniDefault);
        TIniFile written;
        ::SaveSettings(written, settings);
        // Reading the saved file, with the default as the fallback, must still give the flipped
        // value, so the key is both written and read back.
        QCOMPARE(written.ReadBool("buttons", spec.IniKey, spec.IniDefault), !spec.IniDefault);
    }
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
