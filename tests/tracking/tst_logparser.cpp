// The game log parser: line classification with its cuts, time stamps, the decision over a whole
// log with its look-backs, file encodings and bad files, and the incremental reader.
#include "testsupport.h"
#include "tracking/uLogparser.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using K = TLogLineKind;

namespace {

// Fixed clock value; a reading from a line without a valid time stamp gets this Time, as parseLine
// and timestamp check.
const QDateTime kNow(QDate(2001, 2, 3), QTime(4, 5, 6));
// kStamp is 24 characters, trailing blank included; kStampTime is what it parses to.
const QString kStamp = QStringLiteral("[ 2024.03.05 10:11:12 ] ");
const QDateTime kStampTime(QDate(2024, 3, 5), QTime(10, 11, 12));

// Replaces the parser's Clock so the fallback time is kNow instead of the current time.
TLogParser FixedParser()
{
    TLogParser p;
    p.Clock = [] { return kNow; };
    return p;
}

QString Line(const QString& message)
{
    return kStamp + message;
}

// Checks that every byte was written; a failing check returns from Append only.
void Append(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    QCOMPARE(f.write(data), data.size());
}

} // namespace

class TstLogParser : public QObject {
    Q_OBJECT

private slots:
    void parseLine_data();
    void parseLine();
    void otherNotices();
    void timestamp_data();
    void timestamp();
    void parseText_data();
    void parseText();
    void lineEnds_data();
    void lineEnds();
    void encodings_data();
    void encodings();
    void badFiles();
    void longLineWithoutEnd();
    void binaryGarbage();
    void incrementalEqualsWhole_data();
    void incrementalEqualsWhole();
    void incrementalDockingLookBack();
    void incrementalRereadsChangedFile();
    void kindNames();
    void readerReportsWhatItSkips();
    void namesInOtherEncodingsStayApart();
    void readerCancelled();

private:
    // One temporary folder for all slots; file names such as text.txt are overwritten from row to
    // row.
    QTemporaryDir m_dir;
};

void TstLogParser::parseLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("location");

    // Each row gives a line and the kind, system and location expected from it; system and
    // location default to empty.
    const auto row = [](const char* name, const QString& line, K kind, const QString& system = {},
                         const QString& location = {}) {
        QTest::newRow(name) << line << int(kind) << system << location;
    };
    row("autopilot engaged", Line("(notify) Autopilot engaged"), K::leAutopilotEngaged);
    // Phrases are matched regardless of case.
    row("autopilot engaged, upper case", Line("(NOTIFY) AUTOPILOT ENGAGED"), K::leAutopilotEngaged);
    // The two blanks after "to" and the " stargate" after the name are cut, leaving Aaa.
    row("autopilot warp to gate", Line("(notify) Autopilot warping to  Aaa stargate"),
        K::leAutopilotWarpToStargate, "Aaa");
    // The kind still comes out as a warp to a stargate, but no system is taken from the rest X.
    row("autopilot warp, short rest", Line("(notify) Stargate ahead: autopilot warping to X"),
        K::leAutopilotWarpToStargate, "");
    // Without a stargate the line is no warp to a gate; checking goes on and here finds nothing,
    // while the next row finds approaching.
    row("autopilot warp without gate goes on", Line("(notify) Autopilot warping to Bbb"), K::leNone);
    row("autopilot warp without gate, approaching",
        Line("(notify) Autopilot warping to Bbb, autopilot approaching"), K::leAutopilotApproaching);
    row("autopilot approaching", Line("(notify) Autopilot approaching Bbb"), K::leAutopilotApproaching);
    // The trailing blank and tab are trimmed from the system.
    row("autopilot jump", Line("(notify) Autopilot jumping to  Ccc \t"), K::leAutopilotJump, "Ccc");
    row("waypoint reached", Line("(notify) Autopilot: waypoint reached"), K::leWaypointReached);
    row("other autopilot text", Line("(notify) Autopilot disengaged"), K::leNone);
    // The waypoint phrase counts only in an autopilot line.
    row("waypoint without autopilot", Line("(notify) Waypoint reached"), K::leNone);
    row("dock accepted", Line("(notify) Your docking request has been accepted. Towing."), K::leDockAccepted);
    // Location is the text between "dock at " and " station"; the system Aaa comes from its start,
    // while the dashless location in the next row gives no system.
    row("dock requested", Line("(notify) Requested to dock at Aaa IV - Moon 1 - Plant station"),
        K::leDockRequested, "Aaa", "Aaa IV - Moon 1 - Plant");
    row("dock requested, no dash", Line("(notify) Requested to dock at Lone Outpost station"),
        K::leDockRequested, "", "Lone Outpost");
    row("docking perimeter, any case", Line("(notify) SETTING course to Docking PERIMETER"),
        K::leDockingPerimeter);
    row("warp to gate", Line("(notify) Warping to stargate (Ddd) now"), K::leWarpToStargate, "Ddd");
    // The bracketed name is taken as it stands, its leading blank included.
    row("warp to gate, name not trimmed", Line("(notify) Warping to stargate ( Eee Fff)"),
        K::leWarpToStargate, " Eee Fff");
    // Without the closing bracket the kind stays but the name is empty.
    row("warp to gate, no closing bracket", Line("(notify) Warping to stargate (Ddd"), K::leWarpToStargate,
        "");
    // This notice holds "warping to" yet is classed as another notice, not as a warp.
    row("cannot navigate before warping", Line("(notify) You can't navigate while warping to Aaa"),
        K::leOtherNotice);
    // Same split as for docking: the whole target as location, Aaa as system.
    row("warp to station", Line("(notify) Warping to Aaa IV - Moon 1 - Plant"), K::leWarping, "Aaa",
        "Aaa IV - Moon 1 - Plant");
    // A target without a dash gives neither system nor location.
    row("warp to a plain target", Line("(notify) Warping to Bbb planet"), K::leWarping, "");
    // Without the blank after "to" the rest Bbb is still taken as system, but no location.
    row("warp target without blank", Line("(notify) Warping toBbb"), K::leWarping, "Bbb");
    row("unknown notify", Line("(notify) The market is closed"), K::leNone);
    row("combat", Line("(combat) 12 damage from a drone"), K::leCombat);
    // The combat tag after the notify tag is not looked at, and the unknown notify text gives
    // none.
    row("notify wins over combat", Line("(notify) (combat) target lost"), K::leNone);
    row("undocking", Line("(None) Undocking from Aaa IV - Moon 1 - Plant to Aaa solar system."),
        K::leUndocking, "Aaa", "Aaa IV - Moon 1 - Plant");
    // With no "to" after it the location runs to the line end.
    row("undocking, no to", Line("(None) Undocking from Aaa IV - Moon 1 - Plant"), K::leUndocking, "Aaa",
        "Aaa IV - Moon 1 - Plant");
    // The cut is at the first lower-case "to", here inside Factory, so "Fac" is left; the capital
    // To is not searched for.
    row("undocking, to inside a word, To ignored",
        Line("(None) Undocking from Aaa IV - Moon 1 - Factory To Bbb"), K::leUndocking, "Aaa",
        "Aaa IV - Moon 1 - Fac");
    // The system is the word after "in", here followed by " solar system".
    row("stargate jump", Line("(None) Jumping to stargate (Bbb) in Aaa solar system"), K::leStargateJump,
        "Aaa");
    // A name with nothing after it gives no system.
    row("stargate jump, name at line end", Line("(None) Jumping to stargate (Bbb) in Aaa"), K::leStargateJump,
        "");
    row("unknown none line", Line("(None) Session changed"), K::leNone);
    // Without a message tag such as (None) nothing is recognised.
    row("no message kind", Line("Jumping to stargate (Bbb) in Aaa solar system"), K::leNone);
    row("non-ASCII system", Line("(None) Jumping to stargate (Bbb) in Ærø solar system"), K::leStargateJump,
        QStringLiteral("Ærø"));
}

void TstLogParser::parseLine()
{
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(QString, system);
    QFETCH(QString, location);
    const TLogReading r = FixedParser().ParseLogLine(line);
    // A single line never carries a character name; Time is the stamp's when the line starts with
    // '[', else kNow.
    QCOMPARE(int(r.Kind), kind);
    QCOMPARE(r.SystemName, system);
    QCOMPARE(r.Location, location);
    QCOMPARE(r.RawLine, line);
    QVERIFY(r.CharacterName.isEmpty());
    QCOMPARE(r.Time, line.startsWith('[') ? kStampTime : kNow);
}

void TstLogParser::otherNotices()
{
    const char* const notices[] = { "Loading the Missile into the launcher",
        "loading the torpedo into a tube", "You cannot load or unload now", "Training of the skill is done",
        "Trade with Bob?", "Please wait while ship is entering hangar", "Desired speed altered",
        "Your cargo hold is full", "The laser deactivates as it finds its asteroid gone",
        "You have initiated aggression against a drone" };
    for (const char* notice : notices) {
        // The first two phrases differ in the case of their first letter, and both must be
        // recognised; under a (question) tag the same text gives none.
        const TLogReading r = FixedParser().ParseLogLine(Line("(notify) " + QString::fromLatin1(notice)));
        QVERIFY2(r.Kind == K::leOtherNotice, notice);
        // the same text outside a notice is nothing
        QCOMPARE(
            FixedParser().ParseLogLine(Line("(question) " + QString::fromLatin1(notice))).Kind, K::leNone);
    }
}

void TstLogParser::timestamp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("valid") << "[ 2024.03.05 10:11:12 ]" << kStampTime;
    QTest::newRow("leap day") << "[ 2024.02.29 00:00:00 ]" << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
    // 2023 is no leap year, so its 29 February is rejected while that of 2024 is accepted.
    QTest::newRow("no leap day") << "[ 2023.02.29 00:00:00 ]" << kNow;
    QTest::newRow("month 13") << "[ 2024.13.05 10:11:12 ]" << kNow;
    QTest::newRow("hour 25") << "[ 2024.03.05 25:11:12 ]" << kNow;
    // Each field is range-checked, and a rejected stamp gives the clock's time, not a partial
    // date.
    QTest::newRow("hour 24") << "[ 2024.03.05 24:00:00 ]" << kNow;
    QTest::newRow("second 60") << "[ 2024.03.05 10:11:60 ]" << kNow;
    QTest::newRow("year 0") << "[ 0000.03.05 10:11:12 ]" << kNow;
    QTest::newRow("letter in year") << "[ 2O24.03.05 10:11:12 ]" << kNow;
    QTest::newRow("signed part") << "[ 2024.-3.05 10:11:12 ]" << kNow;
    QTest::newRow("no opening bracket") << "2024.03.05 10:11:12 ]" << kNow;
    QTest::newRow("no closing bracket") << "[ 2024.03.05 10:11:12" << kNow;
    QTest::newRow("too short") << "[ 2024.03]" << kNow;
    QTest::newRow("empty brackets") << "[]" << kNow;
    QTest::newRow("empty") << "" << kNow;
}

void TstLogParser::timestamp()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QCOMPARE(FixedParser().ParseLogTimestamp(text), expected);
}

void TstLogParser::parseText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("rawLine");

    // The Listener line is indented by two blanks and still gives Bob Smith.
    const QString header
        = QStringLiteral("------\r\n  Gamelog\r\n  Listener: Bob Smith\r\n  Session started\r\n------\r\n");
    const QString jumpA = Line("(None) Jumping to stargate (Bbb) in Aaa solar system");
    const QString jumpC = Line("(None) Jumping to stargate (Ddd) in Ccc solar system");
    const QString request = Line("(notify) Requested to dock at Aaa IV - Moon 1 - Plant station");
    const QString accepted = Line("(notify) Your docking request has been accepted.");
    const QString notice = Line("(notify) Desired speed altered");
    const QString unknown = Line("(notify) Something happened");
    const QString combat = Line("(combat) 40 damage");
    // Joins with CR LF and ends the last line too.
    const auto text = [](const QStringList& lines) { return lines.join("\r\n") + "\r\n"; };

    // No text at all gives leEmptyLog; a single empty line, the last row, gives none.
    QTest::newRow("empty text") << QString() << int(K::leEmptyLog) << ""
                                << ""
                                << ""
                                << "";
    // Lines are walked from the newest back; nothing here decides, so the reading falls back to
    // the first line, "------".
    QTest::newRow("header only") << header << int(K::leNone) << ""
                                 << ""
                                 << "Bob Smith"
                                 << "------";
    QTest::newRow("newest line decides") << header + text({ jumpA, jumpC }) << int(K::leStargateJump) << "Ccc"
                                         << ""
                                         << "Bob Smith" << jumpC;
    // Notices, unknown lines and empty lines are passed over on the walk back.
    QTest::newRow("walk past notices and unknown lines")
        << header + text({ jumpA, notice, unknown, "", notice }) << int(K::leStargateJump) << "Aaa"
        << ""
        << "Bob Smith" << jumpA;
    // With no decision the first line's own reading is kept, which here is the notice.
    QTest::newRow("only notices: the first line") << text({ notice, unknown }) << int(K::leOtherNotice) << ""
                                                  << ""
                                                  << "" << notice;
    // Combat is not passed over: it decides even with a jump further back.
    QTest::newRow("combat ends the walk")
        << header + text({ jumpA, combat, notice }) << int(K::leCombat) << ""
        << ""
        << "Bob Smith" << combat;
    QTest::newRow("autopilot engaged ends the walk")
        << header + text({ jumpA, Line("(notify) Autopilot engaged") }) << int(K::leAutopilotEngaged) << ""
        << ""
        << "Bob Smith" << Line("(notify) Autopilot engaged");
    QTest::newRow("docking perimeter ends the walk")
        << header + text({ jumpA, Line("(notify) setting COURSE to docking perimeter") })
        << int(K::leDockingPerimeter) << ""
        << ""
        << "Bob Smith" << Line("(notify) setting COURSE to docking perimeter");
    // The newest deciding line is the acceptance; it looks back past unknown, jump and notice
    // lines to the request and takes its system, location and raw line, while the kind stays
    // accepted.
    QTest::newRow("acceptance finds its request")
        << header + text({ jumpC, request, notice, jumpA, unknown, accepted, notice })
        << int(K::leDockAccepted) << "Aaa"
        << "Aaa IV - Moon 1 - Plant"
        << "Bob Smith" << request;
    // An acceptance with no request before it gives none and falls back to the first line, indent
    // kept.
    QTest::newRow("acceptance without request")
        << text({ "  Listener: Ann", jumpA, accepted }) << int(K::leNone) << ""
        << ""
        << "Ann"
        << "  Listener: Ann";
    QTest::newRow("acceptance on the first line") << text({ accepted }) << int(K::leNone) << ""
                                                  << ""
                                                  << "" << accepted;
    // The look-back reaches the very first line.
    QTest::newRow("request on the first line")
        << text({ request, accepted }) << int(K::leDockAccepted) << "Aaa"
        << "Aaa IV - Moon 1 - Plant"
        << "" << request;
    // No line end at all: the single line decides.
    QTest::newRow("decision on the first line") << jumpA << int(K::leStargateJump) << "Aaa"
                                                << ""
                                                << "" << jumpA;
    // The name begins ten characters after where "Listener" begins, the length of "Listener: "; in
    // "Listener:Bob" that skips the B, giving ob.
    QTest::newRow("missing blank after Listener")
        << text({ "Listener:Bob", jumpA }) << int(K::leStargateJump) << "Aaa"
        << ""
        << "ob" << jumpA;
    QTest::newRow("first Listener counts")
        << text({ "Listener: Ann", "Listener: Bob", jumpA }) << int(K::leStargateJump) << "Aaa"
        << ""
        << "Ann" << jumpA;
    // The lower-case line is no Listener line, so the later Bob counts.
    QTest::newRow("Listener is case-sensitive")
        << text({ "listener: Ann", "Listener: Bob", jumpA }) << int(K::leStargateJump) << "Aaa"
        << ""
        << "Bob" << jumpA;
    // An empty name stays empty; the next line is not taken as the name.
    QTest::newRow("Listener without name does not take the next line")
        << text({ "Listener:", jumpA }) << int(K::leStargateJump) << "Aaa"
        << ""
        << "" << jumpA;
    // The name is trimmed, the raw line is not.
    QTest::newRow("name at the end of text") << QStringLiteral("Listener: Bob ") << int(K::leNone) << ""
                                             << ""
                                             << "Bob"
                                             << "Listener: Bob ";
    QTest::newRow("non-ASCII name") << text({ QStringLiteral("Listener: Åsa Ødegård"), jumpA })
                                    << int(K::leStargateJump) << "Aaa"
                                    << "" << QStringLiteral("Åsa Ødegård") << jumpA;
    QTest::newRow("one empty line") << QStringLiteral("\r\n") << int(K::leNone) << ""
                                    << ""
                                    << ""
                                    << "";
}

// Each row is checked three ways, from the text, from a file holding its UTF-8, and through
// TLogReader, and all must give equal readings.
void TstLogParser::parseText()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, system);
    QFETCH(QString, location);
    QFETCH(QString, character);
    QFETCH(QString, rawLine);
    const TLogParser parser = FixedParser();
    const TLogReading r = parser.ParseLogText(text);
    QCOMPARE(int(r.Kind), kind);
    QCOMPARE(r.SystemName, system);
    QCOMPARE(r.Location, location);
    QCOMPARE(r.CharacterName, character);
    QCOMPARE(r.RawLine, rawLine);
    // An empty log has no time to check.
    if (kind != int(K::leEmptyLog))
        QCOMPARE(r.Time, rawLine.startsWith('[') ? kStampTime : kNow);

    // The file gives the same reading.
    const QString path = m_dir.filePath("text.txt");
    testsupport::writeFile(path, text.toUtf8());
    QCOMPARE(parser.ParseLogFile(path), r);
    TLogReader reader;
    // The reader has its own Clock; giving it the parser's makes fallback times equal.
    reader.Clock = parser.Clock;
    QCOMPARE(reader.Read(path), r);
}

void TstLogParser::lineEnds_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("system");
    const QByteArray jumpA = Line("(None) Jumping to stargate (Bbb) in Aaa solar system").toUtf8();
    const QByteArray notice = Line("(notify) Desired speed altered").toUtf8();
    const QByteArray combat = Line("(combat) 40 damage").toUtf8();
    // Every row must give the same jump reading with CR LF, LF or CR ends.
    for (const char* end : { "\r\n", "\n", "\r" }) {
        const QByteArray e(end);
        const QByteArray name = e == "\r\n" ? "CR LF" : e == "\n" ? "LF" : "CR";
        QTest::newRow((name + ", ended").constData())
            << QByteArray("Listener: Bob" + e + jumpA + e + notice + e) << "Bob"
            << "Aaa";
        QTest::newRow((name + ", unended").constData())
            << QByteArray("Listener: Bob" + e + jumpA + e + notice) << "Bob"
            << "Aaa";
        // Trailing empty lines are passed over on the walk back.
        QTest::newRow((name + ", blank lines").constData())
            << QByteArray("Listener: Bob" + e + jumpA + e + e + e) << "Bob"
            << "Aaa";
        // a deciding line that the line end separates from what follows
        QTest::newRow((name + ", combat split off").constData())
            << QByteArray("Listener: Bob" + e + combat + e + jumpA) << "Bob"
            << "Aaa";
    }
    // CR, then LF CR as two breaks with an empty line between, then CR LF LF at the end.
    QTest::newRow("mixed") << QByteArray("Listener: Bob\r" + jumpA + "\n\r" + notice + "\r\n\n") << "Bob"
                           << "Aaa";
    QTest::newRow("LF CR is two breaks") << QByteArray("Listener: Bob\n\r" + jumpA + "\n\r") << "Bob"
                                         << "Aaa";
}

void TstLogParser::lineEnds()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, character);
    QFETCH(QString, system);
    const QString path = m_dir.filePath("ends.txt");
    testsupport::writeFile(path, data);
    const TLogParser parser = FixedParser();
    const TLogReading r = parser.ParseLogFile(path);
    QCOMPARE(r.Kind, K::leStargateJump);
    QCOMPARE(r.CharacterName, character);
    QCOMPARE(r.SystemName, system);
    QCOMPARE(r.Time, kStampTime);
    // The same bytes decoded as UTF-8 and parsed as text must give the file's reading.
    QCOMPARE(parser.ParseLogText(QString::fromUtf8(data)), r);
}

void TstLogParser::encodings_data()
{
    QTest::addColumn<QByteArray>("data");
    // Name and system are non-ASCII, so a wrong decoding would show in the compared names.
    const QString text = QStringLiteral("Listener: Åsa Ødegård\r\n")
        + Line(QStringLiteral("(None) Jumping to stargate (Bbb) in Ærø solar system\r\n"));
    const auto encode = [&text](QStringConverter::Encoding e) {
        // WriteBom puts a byte-order mark before the text.
        QStringEncoder encoder(e, QStringEncoder::Flag::WriteBom);
        return QByteArray(encoder.encode(text));
    };
    // Plain UTF-8 without a mark.
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with BOM") << encode(QStringConverter::Utf8);
    QTest::newRow("UTF-16 LE") << encode(QStringConverter::Utf16LE);
    QTest::newRow("UTF-16 BE") << encode(QStringConverter::Utf16BE);
}

void TstLogParser::encodings()
{
    QFETCH(QByteArray, data);
    const QString path = m_dir.filePath("enc.txt");
    testsupport::writeFile(path, data);
    // Pass 0 uses the parser, pass 1 a fresh reader; the reader keeps its default Clock, which
    // does not matter since the stamp gives the time.
    for (int pass = 0; pass < 2; ++pass) {
        TLogReader reader;
        const TLogReading r = pass == 0 ? FixedParser().ParseLogFile(path) : reader.Read(path);
        QCOMPARE(r.Kind, K::leStargateJump);
        QCOMPARE(r.CharacterName, QStringLiteral("Åsa Ødegård"));
        QCOMPARE(r.SystemName, QStringLiteral("Ærø"));
        QCOMPARE(r.Time, kStampTime);
    }
}

void TstLogParser::badFiles()
{
    // A file that cannot be read gives the default reading, while an empty one gives leEmptyLog.
    const TLogParser parser = FixedParser();
    // missing
    QCOMPARE(parser.ParseLogFile(m_dir.filePath("missing.txt")), TLogReading {});
    // a folder
    QCOMPARE(parser.ParseLogFile(m_dir.path()), TLogReading {});
    // empty, or nothing but a byte-order mark: no lines, so no name either
    const QString empty = m_dir.filePath("empty.txt");
    // Zero bytes, the UTF-8 mark and the UTF-16 little-endian mark, each of which must count as
    // empty.
    for (const QByteArray& data : { QByteArray(), QByteArray("\xEF\xBB\xBF"), QByteArray("\xFF\xFE") }) {
        testsupport::writeFile(empty, data);
        QCOMPARE(parser.ParseLogFile(empty).Kind, K::leEmptyLog);
        TLogReader reader;
        QCOMPARE(reader.Read(empty).Kind, K::leEmptyLog);
    }
#ifdef Q_OS_UNIX
    // a pipe that nobody writes would block a plain open for good
    const QString fifo = m_dir.filePath("pipe.txt");
    // mkfifo returns 0 on success; mode 0600 lets only the owner read and write.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The call must return, with the default reading, instead of hanging.
    QCOMPARE(parser.ParseLogFile(fifo), TLogReading {});
    TLogReader reader;
    QCOMPARE(reader.Read(fifo), TLogReading {});
#endif
}

void TstLogParser::longLineWithoutEnd()
{
    // 10 MB without any line end; the deciding phrase stands at its very end
    QByteArray data("Listener: Bob\r\n");
    // 10 MiB of x with no line end, so the Jumping phrase and all before it form one line.
    data += QByteArray(10 * 1024 * 1024, 'x');
    data += " (None) Jumping to stargate (Bbb) in Aaa solar system";
    const QString path = m_dir.filePath("long.txt");
    testsupport::writeFile(path, data);
    const TLogReading r = FixedParser().ParseLogFile(path);
    QCOMPARE(r.Kind, K::leStargateJump);
    QCOMPARE(r.SystemName, QStringLiteral("Aaa"));
    QCOMPARE(r.CharacterName, QStringLiteral("Bob"));
    QCOMPARE(r.Time, kNow); // the text before the first ']' is no time stamp
    // The raw line is all but the first line: "Listener: Bob" is 13 characters plus CR LF, 15
    // bytes, and every later byte is ASCII, one byte per character.
    QCOMPARE(r.RawLine.size(), data.size() - 15);
}

void TstLogParser::binaryGarbage()
{
    // Seed 7 makes the garbage the same on every run.
    QRandomGenerator random(7);
    QByteArray garbage(2 * 1024 * 1024, Qt::Uninitialized);
    // Fills 2 MiB as 524288 words of 32 bits.
    random.fillRange(reinterpret_cast<quint32*>(garbage.data()), garbage.size() / 4);
    const QString path = m_dir.filePath("garbage.txt");
    testsupport::writeFile(path, garbage);
    const TLogParser parser = FixedParser();
    const TLogReading r = parser.ParseLogFile(path);
    QCOMPARE(r.Kind, K::leNone);
    QVERIFY(r.SystemName.isEmpty());
    // garbage before a real log end does not hide it
    const QByteArray tail
        = "\nListener: Bob\n" + Line("(None) Jumping to stargate (Bbb) in Aaa x\n").toUtf8();
    testsupport::writeFile(path, garbage + tail);
    const TLogReading r2 = parser.ParseLogFile(path);
    QCOMPARE(r2.Kind, K::leStargateJump);
    QCOMPARE(r2.SystemName, QStringLiteral("Aaa"));
    // The character is found although its Listener line stands after 2 MiB of garbage.
    QCOMPARE(r2.CharacterName, QStringLiteral("Bob"));
}

void TstLogParser::incrementalEqualsWhole_data()
{
    // Eight fixed seeds give eight reproducible random logs.
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : { 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u })
        QTest::addRow("seed %u", seed) << seed;
}

void TstLogParser::incrementalEqualsWhole()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    // Character lines, deciding lines, a docking request and its acceptance, notices, a line
    // without a stamp and an empty line, picked at random.
    const QStringList pool = { "Listener: Bob", "Listener: Ann",
        Line("(None) Jumping to stargate (Bbb) in Aaa x"), Line("(None) Jumping to stargate (Aaa) in Ccc x"),
        Line("(notify) Requested to dock at Ddd V - Yard station"),
        Line("(notify) Your docking request has been accepted."), Line("(notify) Desired speed altered"),
        Line("(combat) 3 damage"), Line("(notify) Autopilot engaged"),
        Line("(None) Undocking from Eee I - Hub to x"), Line("(notify) Warping to Fff II - Dock"),
        "noise without stamp", "" };
    const char* const ends[] = { "\r\n", "\n", "\r" };
    // the log as it will be written, then cut into random appends (through lines and line ends)
    QByteArray full;
    // Half the logs start with a UTF-8 byte-order mark.
    if (random.bounded(2))
        full += "\xEF\xBB\xBF";
    // 40 to 99 lines.
    const int lines = 40 + int(random.bounded(60));
    for (int i = 0; i < lines; ++i)
        full += pool.at(random.bounded(int(pool.size()))).toUtf8() + ends[random.bounded(3)];

    const QString path = m_dir.filePath(QStringLiteral("grow%1.txt").arg(seed));
    // Starts from an empty file so the reader sees the log grow from nothing.
    testsupport::writeFile(path, {});
    const TLogParser parser = FixedParser();
    TLogReader reader;
    reader.Clock = parser.Clock;
    int incremental = 0;
    for (qsizetype at = 0; at < full.size();) {
        // 1 to 120 bytes, no more than is left, so pieces can split a line, a CR LF pair or the
        // mark.
        const qsizetype step = std::min<qsizetype>(full.size() - at, 1 + random.bounded(120));
        Append(path, full.mid(at, step));
        at += step;
        const TLogReading whole = parser.ParseLogFile(path);
        const TLogReading part = reader.Read(path);
        // After each piece the reader's result must equal a whole-file parse.
        QCOMPARE(part, whole);
        incremental += reader.LastReadIncremental() ? 1 : 0;
    }
    // At least one read must have taken the incremental path, or only whole reads would have been
    // compared.
    QVERIFY(incremental > 0);
}

// The request stands about 280 KB before the acceptance: each of the 5000 notice lines is 24 stamp
// characters, 30 message characters and CR LF, 56 bytes.
void TstLogParser::incrementalDockingLookBack()
{
    const QString path = m_dir.filePath("dock.txt");
    QByteArray log = "Listener: Bob\r\n"
        + Line("(notify) Requested to dock at Aaa IV - Moon 1 - Plant station\r\n").toUtf8();
    for (int i = 0; i < 5000; ++i)
        log += Line("(notify) Desired speed altered\r\n").toUtf8();
    log += Line("(None) Jumping to stargate (Bbb) in Ccc x\r\n").toUtf8();
    testsupport::writeFile(path, log);
    TLogReader reader;
    reader.Clock = [] { return kNow; };
    // The first read is whole; the newest deciding line is the Ccc jump.
    QCOMPARE(reader.Read(path).SystemName, QStringLiteral("Ccc"));
    Append(path, Line("(notify) Your docking request has been accepted.\r\n").toUtf8());
    // the look-back passes the jump line and reaches the request far back in the part read before
    TLogReading r = reader.Read(path);
    // The acceptance is handled incrementally although its request lies in the part read before.
    QVERIFY(reader.LastReadIncremental());
    QCOMPARE(r.Kind, K::leDockAccepted);
    QCOMPARE(r.Location, QStringLiteral("Aaa IV - Moon 1 - Plant"));
    QCOMPARE(r.SystemName, QStringLiteral("Aaa"));
    QCOMPARE(r.RawLine, Line("(notify) Requested to dock at Aaa IV - Moon 1 - Plant station"));
    // a short line appended reads far less than the file
    Append(path, Line("(notify) Desired speed altered\r\n").toUtf8());
    // Size taken after the append, about 280 KB, so a quarter is about 70 KB.
    const qint64 size = QFileInfo(path).size();
    r = reader.Read(path);
    QVERIFY(reader.LastReadIncremental());
    QCOMPARE(r.Kind, K::leDockAccepted);
    // The incremental read must stay under a quarter of the file; the message prints the actual
    // byte count.
    QVERIFY2(reader.LastBytesRead() < size / 4, qPrintable(QString::number(reader.LastBytesRead())));
}

// Each change below must be noticed and answered with a whole read that equals a fresh parse.
void TstLogParser::incrementalRereadsChangedFile()
{
    const TLogParser parser = FixedParser();
    const QString path = m_dir.filePath("changed.txt");
    const QByteArray jumpA = Line("(None) Jumping to stargate (Bbb) in Aaa x\r\n").toUtf8();
    const QByteArray jumpC = Line("(None) Jumping to stargate (Ddd) in Ccc x\r\n").toUtf8();
    testsupport::writeFile(path, "Listener: Bob\r\n" + jumpA + jumpA);
    TLogReader reader;
    reader.Clock = parser.Clock;
    // The first read sets up the reader's state for this file.
    QCOMPARE(reader.Read(path).SystemName, QStringLiteral("Aaa"));

    // shrank
    testsupport::writeFile(path, "Listener: Ann\r\n" + jumpC);
    // The file shrank, so the state from the earlier read cannot apply.
    QCOMPARE(reader.Read(path), parser.ParseLogFile(path));
    QVERIFY(!reader.LastReadIncremental());
    // Reading the unchanged file again keeps the new character.
    QCOMPARE(reader.Read(path).CharacterName, QStringLiteral("Ann"));

    // rewritten larger with another beginning
    testsupport::writeFile(path, "Listener: Cid\r\n" + jumpA + jumpA + jumpA);
    // Larger than before, but its start differs from what was read.
    QCOMPARE(reader.Read(path), parser.ParseLogFile(path));
    QVERIFY(!reader.LastReadIncremental());

    // rewritten in place, larger, with the same first bytes and the same bytes at the old end
    const QByteArray speed = Line("(notify) Desired speed altered\r\n").toUtf8();
    // jumpA and jumpC are of equal length, so the new file has the same head and the same bytes at
    // the old size; only the middle differs.
    const QByteArray head = "Listener: Cid\r\n" + speed + speed;
    testsupport::writeFile(path, head + jumpA + speed + speed);
    QCOMPARE(reader.Read(path).SystemName, QStringLiteral("Aaa"));
    testsupport::writeFile(path, head + jumpC + speed + speed + speed);
    QCOMPARE(reader.Read(path).SystemName, QStringLiteral("Ccc"));
    // Despite the matching head and end, the changed middle is noticed.
    QVERIFY(!reader.LastReadIncremental());

    // replaced by another file holding the same text and more
    const QString other = m_dir.filePath("other.txt");
    testsupport::writeFile(other, "Listener: Cid\r\n" + jumpA + jumpA + jumpA + jumpC);
    // Another file takes the name; it starts with the same Listener line as the file read before.
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::rename(other, path));
    const TLogReading r = reader.Read(path);
    QVERIFY(!reader.LastReadIncremental());
    QCOMPARE(r.SystemName, QStringLiteral("Ccc"));
    QCOMPARE(r, parser.ParseLogFile(path));

    // gone: nothing, and the next file of that name is read whole
    QVERIFY(QFile::remove(path));
    // A missing file gives the default reading, and the next file of that name is read whole.
    QCOMPARE(reader.Read(path), TLogReading {});
    testsupport::writeFile(path, "Listener: Dan\r\n" + jumpC);
    QCOMPARE(reader.Read(path).CharacterName, QStringLiteral("Dan"));
    QVERIFY(!reader.LastReadIncremental());
}

void TstLogParser::kindNames()
{
    // Values are pinned because KindFilter selects kinds by bit position, 1 shifted by the value.
    QCOMPARE(int(K::leDockRequested), 0);
    QCOMPARE(int(K::leAutopilotJump), 7);
    QCOMPARE(int(K::leAutopilotEngaged), 9);
    QCOMPARE(int(K::leOtherNotice), 16);
    QCOMPARE(LogLineKindName(K::leStargateJump), QStringLiteral("leStargateJump"));
    QCOMPARE(LogLineKindName(K::leOtherNotice), QStringLiteral("leOtherNotice"));
    // Value 8 has no name, so an empty string comes back.
    QVERIFY(LogLineKindName(TLogLineKind(8)).isEmpty());
}

// Two names that differ only in bytes that are not UTF-8 are two characters, shown as Latin-1.
void TstLogParser::namesInOtherEncodingsStayApart()
{
    const QByteArray jump = Line("(None) Jumping to stargate (Bbb) in Aaa x\r\n").toUtf8();
    const QString first = m_dir.filePath("first.txt"), second = m_dir.filePath("second.txt");
    // \xF6 and \xFC are not valid UTF-8 here, and the checks read them as ö and ü in Latin-1.
    testsupport::writeFile(first, "Listener: J\xF6rg\r\n" + jump);
    testsupport::writeFile(second, "Listener: J\xFCrg\r\n" + jump);
    // Separate readers, so neither file's state touches the other.
    TLogReader a, b;
    QCOMPARE(a.Read(first).CharacterName, QStringLiteral("Jörg"));
    QCOMPARE(b.Read(second).CharacterName, QStringLiteral("Jürg"));
    // The parser gives the same Latin-1 name as the reader.
    QCOMPARE(TLogParser().ParseLogFile(second).CharacterName, QStringLiteral("Jürg"));
}

void TstLogParser::readerReportsWhatItSkips()
{
    TLogReader reader;
    // nothing to read: the reason names the file
    const QString missing = m_dir.filePath("missing.txt");
    QCOMPARE(reader.Read(missing), TLogReading {});
    // Each reason starts with the file's path and a colon.
    QVERIFY2(reader.LastProblem().startsWith(missing + ": "), qPrintable(reader.LastProblem()));
    // A folder gives the default reading with its own reason.
    QCOMPARE(reader.Read(m_dir.path()), TLogReading {});
    QVERIFY2(reader.LastProblem().endsWith(": not a regular file"), qPrintable(reader.LastProblem()));

    // a line too long to hold is passed over and said so; the older lines still decide
    const QString path = m_dir.filePath("huge.txt");
    {
        // The block scope closes the file, so all of it is written before the read.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Listener: Bob\r\n" + Line("(None) Jumping to stargate (Bbb) in Aaa x\r\n").toUtf8());
        const QByteArray block(1024 * 1024, 'x');
        // 65 blocks of 1 MiB with no line end form one line just over 64 MiB after the jump.
        for (int i = 0; i < 65; ++i)
            f.write(block);
    }
    const TLogReading r = reader.Read(path);
    QCOMPARE(r.SystemName, QStringLiteral("Aaa"));
    // The parser on the same file gives the same reading.
    QCOMPARE(r, FixedParser().ParseLogFile(path));
    QVERIFY2(reader.LastProblem().endsWith(": 1 line(s) longer than 64 MB skipped"),
        qPrintable(reader.LastProblem()));
    // Removes the 65 MiB file before the next write to the same name.
    QVERIFY(QFile::remove(path));

    // a sound log leaves nothing to say
    testsupport::writeFile(
        path, "Listener: Bob\r\n" + Line("(None) Jumping to stargate (Bbb) in Aaa x\r\n").toUtf8());
    QCOMPARE(reader.Read(path).SystemName, QStringLiteral("Aaa"));
    // The same reader reported the long line just before, so LastProblem speaks of the last read
    // only.
    QVERIFY(reader.LastProblem().isEmpty());
}

void TstLogParser::readerCancelled()
{
    const QString path = m_dir.filePath("cancel.txt");
    const QByteArray jump = Line("(None) Jumping to stargate (Bbb) in Aaa x\r\n").toUtf8();
    testsupport::writeFile(path, "Listener: Bob\r\n" + jump);
    TLogReader reader;
    QCOMPARE(reader.Read(path).SystemName, QStringLiteral("Aaa"));
    // a stop request: no reading, nothing reported, and the state is forgotten
    bool stop = true;
    // The callback reads stop by reference, so changing stop below takes effect without setting it
    // again.
    reader.Cancelled = [&stop] { return stop; };
    // Makes the file grow, so without the stop this read could be incremental.
    Append(path, jump);
    QCOMPARE(reader.Read(path), TLogReading {});
    QVERIFY(reader.LastProblem().isEmpty());
    stop = false;
    QCOMPARE(reader.Read(path).SystemName, QStringLiteral("Aaa"));
    // The cancelled read dropped the file's state, so this read is whole.
    QVERIFY(!reader.LastReadIncremental());
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstLogParser)
#include "tst_logparser.moc"
