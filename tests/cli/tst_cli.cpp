// qormap-cli run as a process on copies of the tiny universe, checked against the same core
// computation in process; and the command pieces (names, suggestions, arguments) directly.
#include "analysis/uProcessRegionCentral.h"
#include "base/uDatabase.h"
#include "cli/clicommands.h"
#include "routing/uRoute.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

#include <csignal>

namespace {

// code stays -1 when RunCliProcess gives up on the process, so that case differs from every real
// exit code.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// unprivileged: the tool runs as a user without rights to what root-owned test files deny
// (as root it drops to nobody; otherwise it is such a user already).
Run RunCliProcess(const QStringList& args, bool unprivileged = false)
{
    QProcess p;
    if (unprivileged)
        testsupport::RunUnprivileged(p);
    // QORMAP_CLI names the built tool; each test starts a fresh process.
    p.start(QStringLiteral(QORMAP_CLI), args);
    Run run;
    // A process that runs past 60 seconds or ends by a signal returns with code -1 and both
    // outputs empty, so the caller's exit-code comparison fails.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return run;
    run.code = p.exitCode();
    // Both outputs are read whole only after the process has finished, as UTF-8.
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

Run Route(const QString& home, const QStringList& args)
{
    // Prefixes the home and the command, so callers pass only the route's own arguments: {A, B,
    // "--json"} runs "--home HOME route A B --json".
    return RunCliProcess(QStringList { QStringLiteral("--home"), home, QStringLiteral("route") } + args);
}

// Every file under dir with its size, time and content hash.
QStringList Snapshot(const QString& dir)
{
    QStringList files;
    // Hidden and System are included so journals, -wal and -shm files are counted too; the walk
    // goes into subfolders.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QFileInfo info(path);
        // One entry per file: "name size mtime sha1". Any write changes the hash or the time, and
        // any new file adds an entry.
        files << QStringLiteral("%1 %2 %3 %4")
                     .arg(info.fileName())
                     .arg(info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch())
                     .arg(QString::fromLatin1(
                         QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex()));
    }
    // The iterator's order is not fixed, so the list is sorted before two snapshots are compared.
    files.sort();
    return files;
}

// Names of the files created or removed in dir while run ran, as seen by inotify: files that
// appear and vanish again are caught too.
QStringList FilesTouched(const QString& dir, const std::function<void()>& run)
{
    // The descriptor is non-blocking so the read loop below ends as soon as the queued events are
    // drained, instead of waiting for more.
    const int fd = ::inotify_init1(IN_NONBLOCK);
    // When inotify cannot be set up, a single marker entry is returned. A comparison with an empty
    // list then fails and does not pass quietly.
    if (fd < 0
        || ::inotify_add_watch(fd, QFile::encodeName(dir).constData(), IN_CREATE | IN_DELETE | IN_MOVED_TO)
            < 0)
        return { QStringLiteral("<no inotify>") };
    // run executes while the watch is live; the kernel queues the events until they are read
    // below.
    run();
    QStringList names;
    // The buffer is aligned for inotify_event so the cast below reads each header at a proper
    // alignment.
    alignas(inotify_event) char buffer[8192];
    // The outer loop reads until read returns 0 or -1. With IN_NONBLOCK, -1 means the queue is
    // empty.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            // Only events that carry a file name add an entry; the rest are skipped.
            if (event->len > 0)
                names << QString::fromLocal8Bit(event->name);
            // Each record is a header followed by len name bytes, padding included. With len 16
            // the next event starts sizeof(inotify_event) + 16 bytes on.
            p += sizeof(inotify_event) + event->len;
        }
    ::close(fd);
    return names;
}

// A device that stands for a terminal's standard error and raises SIGINT at its first write,
// as a user pressing Ctrl+C when the first progress line shows.
class InterruptingErr : public QIODevice {
public:
    // Opened write-only at once so a QTextStream on it can write without another call.
    InterruptingErr() { open(QIODevice::WriteOnly); }
    // Keeps every byte written, so a test can look for the interrupt message afterwards.
    QByteArray written;

protected:
    // Reading is refused with -1; the device is only written.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // The test is made before the append, so only the first write raises SIGINT. Later writes,
        // the interrupt message among them, are only stored.
        if (written.isEmpty())
            std::raise(SIGINT);
        written.append(data, size);
        // Reporting the whole size as written stops QTextStream from retrying the rest.
        return size;
    }
};

// The route text the command must print for the request, computed in process.
QString ExpectedText(cli::TUniverse& universe, const cli::TRouteRequest& request)
{
    // The in-process result that the tool's standard output must match character for character.
    return cli::RouteText(cli::PlanRoute(*universe.Galaxy, request));
}

// Only the endpoints and the preference are set; via, avoid, block and json keep TRouteRequest's
// defaults.
cli::TRouteRequest Request(const QString& from, const QString& to, quint8 preference = PreferShortest)
{
    cli::TRouteRequest request;
    request.From = from;
    request.To = to;
    request.Preference = preference;
    return request;
}

Run Optimise(const QString& home, const QStringList& args)
{
    // Same shape as Route: {A, B, C} runs "--home HOME optimise A B C".
    return RunCliProcess(QStringList { QStringLiteral("--home"), home, QStringLiteral("optimise") } + args);
}

// The optimise command's text: the systems in order with their check marks, then the jumps.
struct OptimiseOutput {
    // names and fixed are parallel lists, one entry per system line in printed order.
    QStringList names;
    QList<bool> fixed;
    QString before;
    QString after;
};

OptimiseOutput ParseOptimise(const QString& text)
{
    OptimiseOutput parsed;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Keeps the text after the first colon, so "before: 12 jumps" gives "12 jumps" and "after:
        // unreachable" gives "unreachable".
        if (line.startsWith(QLatin1String("before: ")))
            parsed.before = line.section(QLatin1Char(':'), 1).trimmed();
        else if (line.startsWith(QLatin1String("after: ")))
            parsed.after = line.section(QLatin1Char(':'), 1).trimmed();
        else {
            // The name is what precedes the first double space, so a name with single spaces, such
            // as "Sable Rock", stays whole.
            parsed.names << line.section(QLatin1String("  "), 0, 0).trimmed();
            // A line counts as checked when it ends with two spaces and "fixed".
            parsed.fixed << line.endsWith(QLatin1String("  fixed"));
        }
    }
    return parsed;
}

QStringList RouteNames(const QString& text)
{
    QStringList names;
    // Only system lines hold a double space. The final "N jumps" line and "DESTINATION
    // UNREACHABLE" hold none, so an unreachable result gives an empty list.
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.contains(QLatin1String("  ")))
            names << line.section(QLatin1String("  "), 0, 0).trimmed();
    return names;
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void editDistance_data();
    void editDistance();
    void closestNamesAndLookup();
    void arguments_data();
    void arguments();
    void knownRoute_data();
    void knownRoute();
    void routeTextTakesNamesLiterally();
    void jsonOutput();
    void unknownNameSuggestsClosest();
    void unreachableDestination();
    void avoidAndBlockChangeTheRoute();
    void storedExclusionsApply();
    void viaAndSameSystem();
    void helpListsCommands();
    void readmeSynopsisIsTheHelp();
    void importAndExport();
    void homeBeforeOrAfterTheCommand_data();
    void homeBeforeOrAfterTheCommand();
    void usageErrors();
    void missingMapIsFatal();
    void checkUpdateRunsInTheNetworkTool();
    void nothingWrittenToHome();
    void optimiseOrder_data();
    void optimiseOrder();
    void optimiseJson();
    void optimiseExact();
    void optimiseUnreachable();
    void optimiseUnknownNames();
    void parseLog();
    void locate();
    void locateFollow();
    void findArguments_data();
    void findArguments();
    void findRuns();
    void centralRanking();
    void centralJumpsAndClosest();
    void centralGenerate();
    void regionUsageErrors();
    void storesAreFreeAfterTheLoad();
    void leftJournalIsRolledBackAside();
    void customStoreForms_data();
    void customStoreForms();
    void homeMessages_data();
    void homeMessages();
    void longNameRejectedAtOnce();
    void repeatedEntries_data();
    void repeatedEntries();
    void optimiseProgressAndInterrupt();
    void interruptGuardRestoresHandler();

private:
    // Jumps of the route through names in that order as the route command builds it; -1 without one.
    int JumpsThrough(const QStringList& names, quint8 preference) const;
    // Stores a block of the named system in the home's custom.db.
    bool StoreBlock(const testsupport::TempHome& home, const QString& name) const;

    // The shared home most process runs point --home at; m_universe is opened from the same
    // folder, so the tool and the in-process core read the same files.
    std::unique_ptr<testsupport::TempHome> m_home;
    QTemporaryDir m_csv; // where export writes
    // The in-process universe that gives every expected text and the values the fields below are
    // derived from.
    std::unique_ptr<cli::TUniverse> m_universe;
    QString m_first; // the system with the smallest ID
    QString m_far; // the system farthest from it that is still reachable
    QString m_unreachable; // a system of a region no gate leads into
    QStringList m_direct; // the shortest route from m_first to m_far
    QString m_detour; // a system on it with a way round
};

void TestCli::initTestCase()
{
    m_home = std::make_unique<testsupport::TempHome>();
    QVERIFY(m_home->isValid());
    QString error;
    // On failure OpenUniverse returns null and fills error, which the next check prints.
    m_universe = cli::OpenUniverse(m_home->path(), &error);
    QVERIFY2(m_universe, qPrintable(error));

    const QSqlDatabase map = m_universe->Map->Db();
    // The system with the smallest ID is the start of most routes in these tests.
    m_first = QueryScalar(map, "select solarSystemName from solarSystems order by solarSystemID limit 1")
                  .toString();
    // The subquery lists every region entered by a jump from a different region. The first system,
    // by ID, of a region not in that list becomes m_unreachable.
    m_unreachable = QueryScalar(map,
        "select solarSystemName from solarSystems where regionID not in ("
        " select t.regionID from jumps j, solarSystems f, solarSystems t"
        " where f.solarSystemID = j.fromSolarSystemID and t.solarSystemID = j.toSolarSystemID"
        " and f.regionID <> t.regionID) order by solarSystemID limit 1")
                        .toString();
    QVERIFY(!m_first.isEmpty() && !m_unreachable.isEmpty());

    TGalaxy& galaxy = *m_universe->Galaxy;
    TSystem* first = galaxy.SystemByName(m_first);
    int longest = 0;
    // Scans every system for the longest path from m_first. The comparison is strict, so on a tie
    // the system met first is kept.
    for (const auto& e : galaxy.Systems) {
        const int length = PathLength(galaxy, first, e.Object);
        if (length > longest) {
            longest = length;
            m_far = e.Object->Name;
        }
    }
    // At least 5 jumps makes m_direct at least 6 names long, so m_direct[1] to m_direct[3] exist
    // and differ from both ends, which later tests index.
    QVERIFY(longest >= 5);

    // m_direct comes from the same in-process text the route command is compared with.
    m_direct = RouteNames(ExpectedText(*m_universe, Request(m_first, m_far)));
    // Tries only the systems between the ends: for 6 names, mid(1, 4) gives indices 1 to 4.
    for (const QString& middle : m_direct.mid(1, m_direct.size() - 2)) {
        cli::TRouteRequest request = Request(m_first, m_far);
        request.Block << middle;
        const QStringList round = RouteNames(ExpectedText(*m_universe, request));
        // A blocked middle system qualifies only if a route still exists without it. The first
        // such system becomes m_detour.
        if (!round.isEmpty() && !round.contains(middle)) {
            m_detour = middle;
            break;
        }
    }
    QVERIFY2(!m_detour.isEmpty(), "no system on the route has a way round");
}

void TestCli::editDistance_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("distance");
    // Each row is checked in both directions, so the expected distance holds whichever argument
    // comes first.
    QTest::newRow("same") << "Aldera"
                          << "Aldera" << 0;
    // Letters differing only in case cost nothing.
    QTest::newRow("case only") << "aldera"
                               << "ALDERA" << 0;
    QTest::newRow("one dropped") << "Aldra"
                                 << "Aldera" << 1;
    QTest::newRow("one changed") << "Kell"
                                 << "Kelp" << 1;
    // Two substitutions: e to i and l to t.
    QTest::newRow("two changed") << "Kell"
                                 << "Kilt" << 2;
    // Against an empty string the distance is the other string's length, here 3.
    QTest::newRow("empty") << ""
                           << "Esk" << 3;
    // Two added characters count 2, not their length in UTF-8 bytes.
    QTest::newRow("wide characters") << "天穹"
                                     << "天穹星域" << 2;
}

void TestCli::editDistance()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, distance);
    QCOMPARE(cli::EditDistance(a, b), distance);
    QCOMPARE(cli::EditDistance(b, a), distance);
}

void TestCli::closestNamesAndLookup()
{
    const TGalaxy& galaxy = *m_universe->Galaxy;
    // Lowercasing changes nothing for a distance that ignores case, and removing the second
    // character leaves the typo exactly 1 from m_far.
    QString typo = m_far.toLower();
    typo.remove(1, 1);
    const QStringList closest = cli::ClosestNames(galaxy, typo, 3);
    // Three names are asked for and three must come back, the nearest first.
    QCOMPARE(closest.size(), 3);
    QCOMPARE(closest.first(), m_far);
    // The later suggestions are ordered by rising distance, and none matches the typo exactly.
    QVERIFY(cli::EditDistance(typo, closest[1]) >= 1);
    QVERIFY(cli::EditDistance(typo, closest[1]) <= cli::EditDistance(typo, closest[2]));

    QCOMPARE(cli::FindSystem(galaxy, m_far)->Name, m_far);
    // Lookup ignores case, so an upper-cased name finds the same system.
    QCOMPARE(cli::FindSystem(galaxy, m_far.toUpper())->Name, m_far);
    // FindSystem does no fuzzy matching: the typo finds nothing.
    QVERIFY(!cli::FindSystem(galaxy, typo));
}

void TestCli::arguments_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("valid");
    // route: from|to|via|avoid|block|preference|json; optimise: start|waypoints|end|fixed|preference|json
    QTest::addColumn<QString>("parsed");

    const QString route = QStringLiteral("route");
    // In the expected strings the default preference shows as 2, low as 1 and high as 0, and json
    // as 0 or 1.
    QTest::newRow("route: plain") << route << QStringList { "A", "B" } << true << "A|B||||2|0";
    // Options and the two names may be interleaved; repeated --via and --block add to their lists
    // in the order given; the "=" form and the separate value act alike.
    QTest::newRow("route: everything") << route
                                       << QStringList { "--prefer", "high", "A", "--via", "V1", "--avoid=X",
                                              "B", "--via=V2", "--block", "Y", "--json", "--block", "Z" }
                                       << true << "A|B|V1,V2|X|Y,Z|0|1";
    QTest::newRow("route: prefer low")
        << route << QStringList { "A", "B", "--prefer=low" } << true << "A|B||||1|0";
    // "--" ends the options, so a later "--odd" is taken as the destination's name.
    QTest::newRow("route: name like an option")
        << route << QStringList { "A", "--", "--odd" } << true << "A|--odd||||2|0";
    // A route needs exactly two names, and one or three are refused.
    QTest::newRow("route: one name") << route << QStringList { "A" } << false << "";
    QTest::newRow("route: three names") << route << QStringList { "A", "B", "C" } << false << "";
    QTest::newRow("route: bad preference")
        << route << QStringList { "A", "B", "--prefer", "safe" } << false << "";
    QTest::newRow("route: missing value") << route << QStringList { "A", "B", "--via" } << false << "";
    QTest::newRow("route: unknown option") << route << QStringList { "A", "B", "--fast" } << false << "";

    const QString optimise = QStringLiteral("optimise");
    QTest::newRow("optimise: plain") << optimise << QStringList { "A", "B" } << true << "A|B|||2|0";
    // The names after the start are waypoints in the order given; both --fixed forms add to the
    // fixed list.
    QTest::newRow("optimise: everything")
        << optimise
        << QStringList { "--prefer", "low", "A", "B", "--fixed", "B", "C", "--end=D", "--json", "--fixed=C" }
        << true << "A|B,C|D|B,C|1|1";
    QTest::newRow("optimise: name like an option")
        << optimise << QStringList { "A", "--", "--odd" } << true << "A|--odd|||2|0";
    // A start and an --end with no waypoint is refused.
    QTest::newRow("optimise: start only") << optimise << QStringList { "A", "--end", "B" } << false << "";
    QTest::newRow("optimise: end twice")
        << optimise << QStringList { "A", "B", "--end", "C", "--end", "D" } << false << "";
    // An empty --end= value is refused, not taken as no end.
    QTest::newRow("optimise: empty end") << optimise << QStringList { "A", "B", "--end=" } << false << "";
    QTest::newRow("optimise: missing value")
        << optimise << QStringList { "A", "B", "--fixed" } << false << "";
    QTest::newRow("optimise: bad preference")
        << optimise << QStringList { "A", "B", "--prefer", "safe" } << false << "";
    // A route-only option such as --via is unknown to optimise.
    QTest::newRow("optimise: route option")
        << optimise << QStringList { "A", "B", "--via", "C" } << false << "";
}

void TestCli::arguments()
{
    QFETCH(QString, command);
    QFETCH(QStringList, args);
    QFETCH(bool, valid);
    QFETCH(QString, parsed);
    // Both parsers fill request and report failure through their return value and error.
    QString error;
    QStringList fields;
    bool ok = false;
    if (command == QLatin1String("route")) {
        cli::TRouteRequest request;
        ok = cli::ParseRouteArgs(args, request, &error);
        // The fields are joined in the column's order, so one string comparison checks every
        // parsed value.
        fields = QStringList { request.From, request.To, request.Via.join(','), request.Avoid.join(','),
            request.Block.join(','), QString::number(request.Preference), QString::number(request.Json) };
    } else {
        cli::TOptimiseRequest request;
        ok = cli::ParseOptimiseArgs(args, request, &error);
        fields = QStringList { request.Start, request.Waypoints.join(','), request.End,
            request.Fixed.join(','), QString::number(request.Preference), QString::number(request.Json) };
    }
    QCOMPARE(ok, valid);
    // On refusal only a non-empty message is required; the half-filled request is ignored.
    if (!valid)
        QVERIFY(!error.isEmpty());
    else
        QCOMPARE(fields.join('|'), parsed);
}

void TestCli::knownRoute_data()
{
    QTest::addColumn<QString>("prefer");
    QTest::addColumn<int>("preference");
    // An empty prefer means no --prefer is passed, which must act as PreferShortest.
    QTest::newRow("default") << QString() << int(PreferShortest);
    QTest::newRow("shortest") << "shortest" << int(PreferShortest);
    QTest::newRow("high") << "high" << int(PreferHigh);
    QTest::newRow("low") << "low" << int(PreferLow);
}

// The printed route is the core's route: one line per system, then the jumps.
void TestCli::knownRoute()
{
    QFETCH(QString, prefer);
    QFETCH(int, preference);
    QStringList args { m_first, m_far };
    // The option is added only when the row names a preference.
    if (!prefer.isEmpty())
        args << "--prefer" << prefer;
    const Run run = Route(m_home->path(), args);
    QCOMPARE(run.code, 0);
    QVERIFY(run.err.isEmpty());
    // The whole output must equal the in-process text for the same preference.
    const QString expected = ExpectedText(*m_universe, Request(m_first, m_far, quint8(preference)));
    QCOMPARE(run.out, expected);

    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    const QStringList names = RouteNames(run.out);
    QCOMPARE(names.first(), m_first);
    QCOMPARE(names.last(), m_far);
    // The last line counts the jumps, one fewer than the systems: 7 names give "7 jumps"... no, "6
    // jumps".
    QCOMPARE(lines.last(), QStringLiteral("%1 jumps").arg(names.size() - 1));
    const TSystem* first = m_universe->Galaxy->SystemByName(m_first);
    // The first system's line ends with its security text, two spaces and its region's name.
    QVERIFY(lines.first().endsWith(cli::SecurityText(first->Security) + "  " + first->Region->Name));
}

// Names and regions are data: "%1" or "%2" in them is printed as it stands, and the columns line up.
void TestCli::routeTextTakesNamesLiterally()
{
    TRegion region;
    // Names with "%1" and "%2" check that the text is not run through QString::arg, which would
    // replace them.
    region.Name = QStringLiteral("R%1");
    TSystem a(nullptr), b(nullptr);
    a.Name = QStringLiteral("A%2B");
    a.Security = 0.45;
    b.Name = QStringLiteral("C");
    b.Security = -0.1;
    // Both systems share one region, so each line ends with the same "R%1".
    a.Region = b.Region = &region;
    cli::TRouteResult result;
    result.Reachable = true;
    result.Systems = { &a, &b };
    // Names are padded to the longest (4 here) and security is right-aligned in a four-character
    // column: 0.45 prints as " 0.5", -0.1 as "-0.1". One jump is singular.
    QCOMPARE(cli::RouteText(result), QStringLiteral("A%2B   0.5  R%1\nC     -0.1  R%1\n1 jump\n"));
}

void TestCli::jsonOutput()
{
    // The plain run gives the expected order of names for the JSON run below.
    const Run text = Route(m_home->path(), { m_first, m_far, "--prefer", "high" });
    const Run run = Route(m_home->path(), { m_first, m_far, "--prefer", "high", "--json" });
    QCOMPARE(run.code, 0);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    QVERIFY2(doc.isObject(), qPrintable(error.errorString()));
    const QJsonObject json = doc.object();
    QCOMPARE(json["reachable"].toBool(), true);
    QCOMPARE(json["prefer"].toString(), QStringLiteral("high"));
    QCOMPARE(json["from"].toString(), m_first);
    QCOMPARE(json["to"].toString(), m_far);
    const QJsonArray systems = json["systems"].toArray();
    // jumps is one fewer than the number of system entries.
    QCOMPARE(json["jumps"].toInt(), systems.size() - 1);

    QStringList names;
    for (const QJsonValue& v : systems) {
        const QJsonObject s = v.toObject();
        names << s["name"].toString();
        const TSystem* system = m_universe->Galaxy->SystemByName(s["name"].toString());
        QVERIFY(system);
        QCOMPARE(s["id"].toInt(), system->ID);
        QCOMPARE(s["region"].toString(), system->Region->Name);
        // The JSON security is compared with the printed text read back as a number, so both forms
        // give the same rounded value.
        QCOMPARE(s["security"].toDouble(), cli::SecurityText(system->Security).toDouble());
    }
    QCOMPARE(names, RouteNames(text.out));

    const Run unreachable = Route(m_home->path(), { m_first, m_unreachable, "--json" });
    // An unreachable destination exits 2 but still writes a JSON object, naming the leg that
    // failed.
    QCOMPARE(unreachable.code, 2);
    const QJsonObject none = QJsonDocument::fromJson(unreachable.out.toUtf8()).object();
    QCOMPARE(none["reachable"].toBool(), false);
    QCOMPARE(none["message"].toString(), QStringLiteral("DESTINATION UNREACHABLE"));
    QCOMPARE(none["unreachableLeg"].toObject()["to"].toString(), m_unreachable);
}

void TestCli::unknownNameSuggestsClosest()
{
    QString typo = m_far;
    // One inserted letter leaves the typo at distance 1 from m_far, so m_far must head the
    // suggestions.
    typo.insert(2, QLatin1Char('q'));
    const Run run = Route(m_home->path(), { m_first, typo });
    QCOMPARE(run.code, 1);
    // A name error writes nothing to standard output, only the message on standard error.
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(QStringLiteral("unknown system \"%1\"").arg(typo)), qPrintable(run.err));
    // The suggestions follow "closest: " and are separated by ", ".
    const QString suggestions = run.err.section(QLatin1String("closest: "), 1).trimmed();
    QCOMPARE(suggestions.split(QStringLiteral(", ")).first(), m_far);

    // Every unknown name is reported, an unknown exclusion too.
    const Run two = Route(m_home->path(), { "Nowhere1", m_far, "--avoid", "Nowhere2" });
    QCOMPARE(two.code, 1);
    QVERIFY(two.err.contains("\"Nowhere1\""));
    QVERIFY(two.err.contains("\"Nowhere2\""));

    // Names are matched ignoring case.
    const Run lower = Route(m_home->path(), { m_first.toLower(), m_far.toUpper() });
    QCOMPARE(lower.code, 0);
    QCOMPARE(RouteNames(lower.out).last(), m_far);
}

void TestCli::unreachableDestination()
{
    const Run run = Route(m_home->path(), { m_first, m_unreachable });
    QCOMPARE(run.code, 2);
    QCOMPARE(run.out, QStringLiteral("DESTINATION UNREACHABLE\n"));
    // The message on standard error names the system that could not be reached.
    QVERIFY(run.err.contains(m_unreachable));

    // Blocking the destination makes it unreachable as well.
    const Run blocked = Route(m_home->path(), { m_first, m_far, "--block", m_far });
    QCOMPARE(blocked.code, 2);
    QCOMPARE(blocked.out, QStringLiteral("DESTINATION UNREACHABLE\n"));
}

// A system on the route, avoided or blocked, moves the route off it, exactly as the core computes it.
void TestCli::avoidAndBlockChangeTheRoute()
{
    // The same check runs once for --avoid and once for --block.
    for (const char* option : { "--avoid", "--block" }) {
        const Run run = Route(m_home->path(), { m_first, m_far, option, m_detour });
        QCOMPARE(run.code, 0);
        cli::TRouteRequest request = Request(m_first, m_far);
        (QByteArray(option) == "--avoid" ? request.Avoid : request.Block) << m_detour;
        QCOMPARE(run.out, ExpectedText(*m_universe, request));
        const QStringList names = RouteNames(run.out);
        QVERIFY(!names.contains(m_detour));
        QCOMPARE(names.first(), m_first);
        QCOMPARE(names.last(), m_far);
    }
    // Nothing was stored: the next run takes the direct route again.
    QCOMPARE(RouteNames(Route(m_home->path(), { m_first, m_far }).out), m_direct);
}

// An exclusion stored in custom.db applies without being named.
void TestCli::storedExclusionsApply()
{
    // A fresh home, so the stored block does not reach the shared m_home used by other tests.
    testsupport::TempHome home;
    QVERIFY(StoreBlock(home, m_detour));
    const Run run = Route(home.path(), { m_first, m_far });
    QCOMPARE(run.code, 0);
    QVERIFY(!RouteNames(run.out).contains(m_detour));
    // The route must really change, not merely miss m_detour by chance.
    QVERIFY(RouteNames(run.out) != m_direct);
    cli::TRouteRequest request = Request(m_first, m_far);
    request.Block << m_detour;
    // A stored block gives the same text as the same block given on the command line.
    QCOMPARE(run.out, ExpectedText(*m_universe, request));

    // A stored block stays a block when the command line only asks to avoid.
    const Run avoid = Route(home.path(), { m_first, m_far, "--avoid", m_detour });
    QCOMPARE(avoid.out, run.out);
}

void TestCli::viaAndSameSystem()
{
    const QStringList& direct = m_direct;
    // For 6 names, size / 2 picks index 3.
    const QString middle = direct[direct.size() / 2];
    // Vias are visited in order: first to far, back to middle, then on to far again, so m_far
    // appears twice and the route is longer than the direct one.
    const Run via = Route(m_home->path(), { m_first, m_far, "--via", m_far, "--via", middle });
    QCOMPARE(via.code, 0);
    cli::TRouteRequest request = Request(m_first, m_far);
    request.Via = QStringList { m_far, middle };
    QCOMPARE(via.out, ExpectedText(*m_universe, request));
    QVERIFY(RouteNames(via.out).size() > direct.size());
    QCOMPARE(RouteNames(via.out).count(m_far), 2);

    // The same system as start and destination gives a single line and "0 jumps".
    const Run same = Route(m_home->path(), { m_first, m_first });
    QCOMPARE(same.code, 0);
    QCOMPARE(RouteNames(same.out), QStringList { m_first });
    QVERIFY(same.out.endsWith("0 jumps\n"));

    const Run unreachableVia = Route(m_home->path(), { m_first, m_far, "--via", m_unreachable });
    QCOMPARE(unreachableVia.code, 2);
    // The message names the leg that fails, here from the start to the unreachable via.
    QVERIFY(unreachableVia.err.contains(QStringLiteral("from %1 to %2").arg(m_first, m_unreachable)));
}

void TestCli::helpListsCommands()
{
    const Run help = RunCliProcess({ "--help" });
    QCOMPARE(help.code, 0);
    QVERIFY(help.out.contains("--home DIR"));
    // Each synopsis form must be its own line in the general help, indented two spaces and led by
    // the command's name.
    for (const cli::TCommand& command : cli::Commands()) {
        const QStringList forms = command.Synopsis();
        for (const QString& form : forms)
            QVERIFY2(help.out.contains("\n  " + command.Name + ' ' + form + '\n'), qPrintable(form));
        // Every declared option is in the synopsis and in the command's help; a form names only
        // declared options.
        const Run commandHelp = RunCliProcess({ command.Name, "--help" });
        QCOMPARE(commandHelp.code, 0);
        QVERIFY(
            commandHelp.out.startsWith("Usage: qormap-cli [--home DIR] " + command.Name + ' ' + forms[0]));
        const QString synopsis = forms.join('\n');
        // Rejects a bare word in brackets such as "[json]": options in a synopsis are written with
        // their dashes.
        QVERIFY2(!synopsis.contains(QRegularExpression(R"(\[[a-z][a-z-]*\])")), qPrintable(synopsis));
        for (const cli::TOption& option : command.Options) {
            // A flag is written "--name]" (closed right after its name), an option with a value
            // "--name " followed by a placeholder.
            const QString written = "--" + option.Name + (option.Kind == cli::TOptionKind::Flag ? "]" : " ");
            QVERIFY2(synopsis.contains(written), qPrintable(command.Name + ": " + written));
            QVERIFY2(commandHelp.out.contains("\n  --" + option.Name), qPrintable(option.Name));
        }
    }

    const Run routeHelp = RunCliProcess({ "route", "--help" });
    QCOMPARE(routeHelp.code, 0);
    QVERIFY(routeHelp.out.contains("--prefer"));
    QVERIFY(routeHelp.out.contains("DESTINATION UNREACHABLE"));

    const Run optimiseHelp = RunCliProcess({ "optimise", "--help" });
    QCOMPARE(optimiseHelp.code, 0);
    QVERIFY(optimiseHelp.out.contains("--fixed SYSTEM"));
    QVERIFY(optimiseHelp.out.contains("--end SYSTEM"));
}

// The README's synopsis of the tool (continuation lines joined) is the command list of --help.
void TestCli::readmeSynopsisIsTheHelp()
{
    // QORMAP_README names the README the tool is built with.
    QFile readme(QStringLiteral(QORMAP_README));
    QVERIFY(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(readme.readAll());
    // Finds the first ```sh fence after the command-line heading; 6 is the length of "```sh\n".
    const qsizetype open = text.indexOf("```sh\n", text.indexOf("## The command line"));
    const qsizetype close = text.indexOf("```", open + 6);
    QVERIFY(open >= 0 && close > open);
    const QString prefix = QStringLiteral("qormap-cli [--home DIR] ");
    QStringList documented;
    bool continues = false;
    for (const QString& line : text.mid(open + 6, close - open - 6).split('\n')) {
        // A line starting with a space right after a documented line continues it and is joined
        // with one space; any other line ends it.
        if (continues && line.startsWith(' ')) {
            documented.last() += ' ' + line.trimmed();
            continue;
        }
        continues = line.startsWith(prefix);
        if (continues)
            documented << line.trimmed();
    }

    const Run help = RunCliProcess({ "--help" });
    QCOMPARE(help.code, 0);
    QStringList listed;
    // The command list is the text after "Commands:\n" up to the next blank line.
    const QString commands = help.out.section("Commands:\n", 1).section("\n\n", 0, 0);
    for (const QString& line : commands.split('\n'))
        if (line.startsWith("  ") && !line.startsWith("   "))
            listed << prefix + line.mid(2);
    QVERIFY(!listed.isEmpty());
    if (documented != listed) {
        // What the README should hold, wrapped as it is.
        QString block;
        for (const QString& line : listed) {
            QString row;
            for (const QString& word : line.split(' ')) {
                // A row takes words until the next would pass 100 characters. At least one word
                // per row is kept, so a word longer than 100 cannot loop.
                if (!row.trimmed().isEmpty() && row.size() + 1 + word.size() > 100) {
                    block += row + '\n';
                    // A continuation row begins with ten spaces, and the joining space comes
                    // before its first word.
                    row = QString(10, ' ');
                }
                row += (row.isEmpty() ? QString() : QStringLiteral(" ")) + word;
            }
            block += row + '\n';
        }
        qWarning().noquote() << "README synopsis:\n" + block;
    }
    QCOMPARE(documented, listed);
}

void TestCli::importAndExport()
{
    // The tiny universe out as CSV files and into a fresh folder: the same routes.
    testsupport::TempHome home;
    QTemporaryDir csv, fresh;
    // Here --home comes after the command's own arguments.
    const Run exported = RunCliProcess({ "export", "--to", csv.path(), "--home", home.path() });
    // The export must report solarSystems.csv among the files it wrote.
    QVERIFY2(exported.code == cli::ExitOk && exported.out.contains("solarSystems.csv: "),
        qPrintable(exported.err));
    const Run imported = RunCliProcess({ "--home", fresh.path(), "import", "--from", csv.path() });
    QVERIFY2(imported.code == cli::ExitOk, qPrintable(imported.err));
    QVERIFY2(imported.out.contains(
                 QRegularExpression("^imported \\d+ systems into ", QRegularExpression::MultilineOption)),
        qPrintable(imported.out));
    // The route between two of the tiny universe's systems must be the same from the imported copy
    // as from the original.
    QCOMPARE(Route(fresh.path(), { "Aldera", "Pyke" }).out, Route(home.path(), { "Aldera", "Pyke" }).out);

    // Refused: an existing map.db without --replace, a bad value with its file, line and column, a
    // missing --from; each leaves the folder as it was.
    const QStringList before = Snapshot(fresh.path());
    const Run again = RunCliProcess({ "import", "--from", csv.path(), "--home", fresh.path() });
    QVERIFY2(again.code == cli::ExitError && again.err.contains("already exists (use --replace"),
        qPrintable(again.err));
    const QString systems = QDir(csv.path()).filePath("solarSystems.csv");
    const int line = int(testsupport::readFile(systems).count('\n')) + 1;
    QFile file(systems);
    QVERIFY(file.open(QIODevice::Append));
    // A row whose security column holds "abc".
    file.write("30000999,Odd,20000001,10000001,0,0,0,abc,,\r\n");
    file.close();
    // --replace lets this run past the existing map.db, so only the bad value can refuse it.
    const Run bad = RunCliProcess({ "import", "--from", csv.path(), "--home", fresh.path(), "--replace" });
    QCOMPARE(bad.code, cli::ExitError);
    QCOMPARE(
        bad.err, QStringLiteral("error: solarSystems.csv:%1: security 'abc' is not a number\n").arg(line));
    const Run usage = RunCliProcess({ "import", "--home", fresh.path() });
    QVERIFY2(usage.code == cli::ExitError && usage.err.contains("--from FOLDER is required"),
        qPrintable(usage.err));
    QCOMPARE(Snapshot(fresh.path()), before);
}

// --home names the home folder before or after the command, for every command alike; after it,
// it wins over one before.
void TestCli::homeBeforeOrAfterTheCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("route") << "route" << QStringList { m_first, m_far };
    QTest::newRow("optimise") << "optimise" << QStringList { m_first, m_far };
    QTest::newRow("parse-log") << "parse-log" << QStringList { m_home->file("nothing.txt") };
    QTest::newRow("locate") << "locate" << QStringList {};
    QTest::newRow("check-update") << "check-update" << QStringList {};
    QTest::newRow("find") << "find" << QStringList { "--system", m_first.left(2) };
    QTest::newRow("central") << "central" << QStringList { "--json" };
    QTest::newRow("closest") << "closest" << QStringList { m_first };
    QTest::newRow("agents") << "agents" << QStringList { "--level", ">0" };
    QTest::newRow("stations") << "stations" << QStringList { "--security", ">0" };
    QTest::newRow("import") << "import" << QStringList { "--from", m_home->file("no such folder") };
    QTest::newRow("export") << "export" << QStringList { "--to", m_csv.path(), "--replace" };
}

void TestCli::homeBeforeOrAfterTheCommand()
{
    QFETCH(QString, command);
    QFETCH(QStringList, args);
    // The twelve rows above match the twelve commands; adding a command makes this count fail
    // until a row is added.
    QCOMPARE(cli::Commands().size(), std::size_t(12)); // a new command gets a row
    const QString home = m_home->path();
    const Run before = RunCliProcess(QStringList { "--home", home, command } + args);
    // Each command must print something, so the comparisons below do not pass on two empty
    // outputs.
    QVERIFY2(!before.out.isEmpty() || !before.err.isEmpty(), qPrintable(command));
    // The run may fail for its own reasons, but not because --home before the command was misread.
    QVERIFY2(!before.err.contains("unknown option") && !before.err.contains("Try '"), qPrintable(before.err));
    const QString elsewhere = m_home->file("nowhere");
    // Three placements: --home after the arguments, "--home=" right after the command, and a later
    // --home overriding an earlier one that names a folder that is not there.
    for (const QStringList& line : { QStringList { command } + args + QStringList { "--home", home },
             QStringList { command, "--home=" + home } + args,
             QStringList { "--home", elsewhere, command } + args + QStringList { "--home", home } }) {
        const Run after = RunCliProcess(line);
        QCOMPARE(after.code, before.code);
        QCOMPARE(after.out, before.out);
        QCOMPARE(after.err, before.err);
    }
}

void TestCli::usageErrors()
{
    // No arguments, an unknown command, an unknown global option, --home without a value, a route
    // with one name and an unknown preference: each must exit 1 with stdout empty.
    for (const QStringList& args : { QStringList {}, QStringList { "fly" }, QStringList { "--colour" },
             QStringList { "--home" }, QStringList { "--home", m_home->path(), "route", m_first },
             QStringList { "--home", m_home->path(), "route", m_first, m_far, "--prefer", "safe" } }) {
        const Run run = RunCliProcess(args);
        QCOMPARE(run.code, 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY(!run.err.isEmpty());
    }
}

void TestCli::missingMapIsFatal()
{
    testsupport::TempHome home(false, true);
    const Run run = Route(home.path(), { m_first, m_far });
    QCOMPARE(run.code, 1);
    // A home without a readable map ends the run with this message before any route is planned.
    QVERIFY2(run.err.startsWith("fatal: unable to open map database"), qPrintable(run.err));

    // Without a --home the program's own folder holds no universe, so the application's folder in
    // the user's data folder serves, which the tool reads but never makes: the error names it.
    const QString data
        = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath("qormap");
    // Records whether the user's data folder was there before, so the check below can tell the
    // tool did not create it.
    const bool existed = QFileInfo::exists(data);
    const Run noHome = RunCliProcess({ "route", m_first, m_far });
    QCOMPARE(noHome.code, 1);
    QVERIFY2(noHome.err.contains(data), qPrintable(noHome.err));
    QCOMPARE(QFileInfo::exists(data), existed);
}

// check-update runs in the twin that links the network library (here it finds no address to ask);
// a copy of the tool without its twin says it cannot start it.
void TestCli::checkUpdateRunsInTheNetworkTool()
{
    testsupport::TempHome home;
    // This home names no version address, so the run ends with "not configured" and exit 1.
    const Run run = RunCliProcess({ "--home", home.path(), "check-update" });
    QCOMPARE(run.code, 1);
    QCOMPARE(run.out, QStringLiteral("not configured\n"));

    QTemporaryDir alone;
    // A copy of the tool alone in an empty folder, with nothing beside it.
    const QString copy = alone.filePath(QStringLiteral("qormap-cli"));
    QVERIFY(QFile::copy(QStringLiteral(QORMAP_CLI), copy));
    QProcess p;
    p.start(copy, { "--home", home.path(), "check-update" });
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // The message names the network tool's path in the copy's own folder.
    QVERIFY2(
        err.contains("cannot start " + alone.filePath(QStringLiteral("qormap-cli-net"))), qPrintable(err));
}

void TestCli::nothingWrittenToHome()
{
    testsupport::TempHome full;
    testsupport::TempHome mapOnly(true, false);
    // map.db becomes readable by its owner only, so an attempt to open it for writing is refused.
    QFile::setPermissions(full.file("map.db"), QFileDevice::ReadOwner);
    const QStringList before = Snapshot(full.path());
    const QStringList beforeMapOnly = Snapshot(mapOnly.path());
    // Blocking the destination exits 2; the unreachable case must not write either.
    QCOMPARE(Route(full.path(), { m_first, m_far, "--block", m_far }).code, 2);
    QCOMPARE(Route(full.path(), { m_first, m_far, "--avoid", m_far, "--json" }).code, 0);
    // Optimise runs with --fixed and with --end and --json cover both output paths.
    QCOMPARE(Optimise(full.path(), { m_first, m_far, m_direct[1], "--fixed", m_far }).code, 0);
    QCOMPARE(Optimise(full.path(), { m_first, m_far, m_direct[1], "--end", m_direct[2], "--json" }).code, 0);
    QCOMPARE(Optimise(mapOnly.path(), { m_first, m_far, m_direct[1] }).code, 0);
    QCOMPARE(
        Route(mapOnly.path(), { m_first, m_far }).out, ExpectedText(*m_universe, Request(m_first, m_far)));
    // Names, sizes, times and hashes all match, so no file in either home was written, added or
    // removed.
    QCOMPARE(Snapshot(full.path()), before);
    QCOMPARE(Snapshot(mapOnly.path()), beforeMapOnly);
    // No custom.db may appear in the home that lacks one.
    QVERIFY(!QFileInfo::exists(mapOnly.file("custom.db")));
}

int TestCli::JumpsThrough(const QStringList& names, quint8 preference) const
{
    // The first and last names become the endpoints and the rest the vias: {A, B, C, D} is a route
    // from A to D via B and C.
    cli::TRouteRequest request = Request(names.first(), names.last(), preference);
    request.Via = names.mid(1, names.size() - 2);
    const cli::TRouteResult result = cli::PlanRoute(*m_universe->Galaxy, request);
    // Jumps are systems minus one, and -1 marks an unreachable route.
    return result.Reachable ? int(result.Systems.size()) - 1 : -1;
}

// Waypoints named out of their order along the direct route from m_first to m_far.
bool TestCli::StoreBlock(const testsupport::TempHome& home, const QString& name) const
{
    QString error;
    // ExistingOnly requires custom.db to be in the home already; on failure the helper returns
    // false.
    auto custom = TDbConnection::Open(home.file("custom.db"), TOpenMode::ExistingOnly, &error);
    if (!custom)
        return false;
    // name must be a system of m_universe, whose ID is stored with BlockedThreshold.
    RunQuery(custom->Db(), "insert into systemBlocks (systemID, tresHold, description) values (?, ?, ?)",
        { m_universe->Galaxy->SystemByName(name)->ID, BlockedThreshold, "test" });
    return true;
}

void TestCli::optimiseOrder_data()
{
    QTest::addColumn<QStringList>("waypoints");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("fixed");
    QTest::addColumn<QString>("prefer");
    QTest::addColumn<QStringList>("expected"); // empty: any order at most as long
    QTest::addColumn<bool>("shorter");

    // m_direct is a shortest route, so visiting near, middle and m_far in that order costs exactly
    // the direct length.
    const QString near = m_direct[1];
    const QString middle = m_direct[m_direct.size() / 2];
    // Given in reverse; with no --end the last place is free, so the best order runs along the
    // direct route.
    QTest::newRow("reversed, free last place")
        << QStringList { m_far, middle, near } << QString() << QStringList {} << QString()
        << QStringList { m_first, near, middle, m_far } << true;
    // m_far is the --end and stays last; the two waypoints given in reverse must be put in route
    // order.
    QTest::newRow("checked destination") << QStringList { middle, near } << m_far << QStringList {}
                                         << QString() << QStringList { m_first, near, middle, m_far } << true;
    // m_far is checked in lower case, so --fixed matching ignores case; it keeps second place and
    // only middle and near may swap.
    QTest::newRow("checked waypoint stays")
        << QStringList { m_far, near, middle } << QString() << QStringList { m_far.toLower() } << QString()
        << QStringList { m_first, m_far, middle, near } << true;
    // Already in route order: the result is the same order with no fewer jumps.
    QTest::newRow("already in order") << QStringList { near, middle, m_far } << QString() << QStringList {}
                                      << QString() << QStringList { m_first, near, middle, m_far } << false;
    // Under the high preference no exact order is required, only one no longer than the given
    // order.
    QTest::newRow("prefer high") << QStringList { m_far, middle, near } << QString() << QStringList {}
                                 << "high" << QStringList {} << false;
}

// The order keeps every system, the checked ones in their places, and needs at most as many
// jumps as the given order; the jumps printed are those of the route through each order.
void TestCli::optimiseOrder()
{
    QFETCH(QStringList, waypoints);
    QFETCH(QString, end);
    QFETCH(QStringList, fixed);
    QFETCH(QString, prefer);
    QFETCH(QStringList, expected);
    QFETCH(bool, shorter);

    // args is what the tool gets; plan is the order as given, with the end appended when there is
    // one.
    QStringList args = QStringList { m_first } + waypoints;
    QStringList plan = args;
    if (!end.isEmpty()) {
        args << "--end" << end;
        plan << end;
    }
    for (const QString& name : fixed)
        args << "--fixed" << name;
    quint8 preference = PreferShortest;
    if (!prefer.isEmpty()) {
        args << "--prefer" << prefer;
        QVERIFY(cli::PreferenceFromName(prefer, preference));
    }
    QList<bool> planFixed;
    // The start is always checked, the last entry too when --end was given, and any name in fixed,
    // ignoring case. For the checked-destination row {first, middle, near, far} gives {true,
    // false, false, true}.
    for (int i = 0; i < plan.size(); ++i)
        planFixed << (i == 0 || (!end.isEmpty() && i == plan.size() - 1)
            || fixed.contains(plan[i], Qt::CaseInsensitive));

    const Run run = Optimise(m_home->path(), args);
    QCOMPARE(run.code, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    const OptimiseOutput out = ParseOptimise(run.out);
    // Sorted copies compare as multisets, so the output keeps every system exactly as often as
    // given.
    QStringList sortedOut = out.names, sortedPlan = plan;
    sortedOut.sort();
    sortedPlan.sort();
    QCOMPARE(sortedOut, sortedPlan);
    QCOMPARE(out.fixed, planFixed);
    // A checked system must stay in the place it was given.
    for (int i = 0; i < plan.size(); ++i)
        if (planFixed[i])
            QCOMPARE(out.names[i], plan[i]);
    if (!expected.isEmpty())
        QCOMPARE(out.names, expected);

    // Both lengths are recomputed in process under the same preference and must match the printed
    // "before" and "after" lines.
    const int before = JumpsThrough(plan, preference);
    const int after = JumpsThrough(out.names, preference);
    QVERIFY(after >= 0);
    QCOMPARE(out.before, QStringLiteral("%1 jumps").arg(before));
    QCOMPARE(out.after, QStringLiteral("%1 jumps").arg(after));
    QVERIFY(after <= before);
    if (shorter)
        QVERIFY(after < before);
}

void TestCli::optimiseJson()
{
    // Start m_first, waypoints m_far and m_direct[1], end m_direct[2], low preference.
    const QStringList args { m_first, m_far, m_direct[1], "--end", m_direct[2], "--prefer", "low" };
    const Run text = Optimise(m_home->path(), args);
    const Run run = Optimise(m_home->path(), args + QStringList { "--json" });
    QCOMPARE(run.code, 0);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    QVERIFY2(doc.isObject(), qPrintable(error.errorString()));
    const QJsonObject json = doc.object();
    QCOMPARE(json["start"].toString(), m_first);
    // waypoints lists the free entries as given; the end is a separate field.
    QCOMPARE(json["waypoints"].toArray(), QJsonArray({ m_far, m_direct[1] }));
    QCOMPARE(json["end"].toString(), m_direct[2]);
    QCOMPARE(json["prefer"].toString(), QStringLiteral("low"));
    QCOMPARE(json["reachable"].toBool(), true);

    // The text run of the same arguments is the expectation: both forms must give the same order,
    // check marks and lengths.
    const OptimiseOutput expected = ParseOptimise(text.out);
    QStringList names;
    QList<bool> fixed;
    for (const QJsonValue& v : json["order"].toArray()) {
        const QJsonObject s = v.toObject();
        names << s["name"].toString();
        fixed << s["fixed"].toBool();
        QCOMPARE(s["id"].toInt(), m_universe->Galaxy->SystemByName(names.last())->ID);
    }
    QCOMPARE(names, expected.names);
    QCOMPARE(fixed, expected.fixed);
    QCOMPARE(QStringLiteral("%1 jumps").arg(json["jumpsBefore"].toInt()), expected.before);
    QCOMPARE(QStringLiteral("%1 jumps").arg(json["jumpsAfter"].toInt()), expected.after);

    // An unreachable plan exits 2; the JSON has null lengths, a null end when no --end was given,
    // and still lists the three given systems.
    const Run unreachable = Optimise(m_home->path(), { m_first, m_unreachable, m_direct[1], "--json" });
    QCOMPARE(unreachable.code, 2);
    const QJsonObject none = QJsonDocument::fromJson(unreachable.out.toUtf8()).object();
    QCOMPARE(none["reachable"].toBool(), false);
    QVERIFY(none["jumpsBefore"].isNull());
    QVERIFY(none["jumpsAfter"].isNull());
    QVERIFY(none["end"].isNull());
    QCOMPARE(none["order"].toArray().size(), 3);
}

// --exact proves the best order: never longer than the single moves', the text says 最优 with the
// bound, the JSON form adds lower_bound and optimal; without a route there is no bound.
void TestCli::optimiseExact()
{
    // Systems of the tiny universe: a start, eight waypoints and an --end.
    const QStringList args { "Aldera", "Tarn", "Brisk", "Pyke", "Kell", "Glint", "Umber", "Hestra", "Noll",
        "--end", "Sable Rock", "--prefer", "high" };
    const Run single = Optimise(m_home->path(), args);
    const Run exact = Optimise(m_home->path(), args + QStringList { "--exact" });
    QCOMPARE(exact.code, 0);
    const OptimiseOutput before = ParseOptimise(single.out);
    const QStringList lines = exact.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(lines.size() > 2);
    // The second-to-last line is the "after" line; its text after the colon reads like "14 jumps".
    const QString after = lines[lines.size() - 2].section(QLatin1Char(':'), 1).trimmed();
    // The leading numbers are compared: the exact search is never longer than the single-move
    // result.
    QVERIFY(after.section(QLatin1Char(' '), 0, 0).toInt()
        <= before.after.section(QLatin1Char(' '), 0, 0).toInt());
    // The last line repeats the after text as the bound, for example "(at least 14 jumps)".
    QCOMPARE(lines.last(), QStringLiteral("exact:  最优 (at least %1)").arg(after));

    const Run json = Optimise(m_home->path(), args + QStringList { "--exact", "--json" });
    const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
    // A lower bound equal to the length found proves the order optimal.
    QCOMPARE(o["lower_bound"].toInt(), o["jumpsAfter"].toInt());
    QCOMPARE(QStringLiteral("%1 jumps").arg(o["jumpsAfter"].toInt()), after);
    QVERIFY(o["optimal"].toBool());
    // Without --exact the JSON carries no lower_bound key at all.
    QVERIFY(!QJsonDocument::fromJson(Optimise(m_home->path(), args + QStringList { "--json" }).out.toUtf8())
                 .object()
                 .contains("lower_bound"));

    const Run none = Optimise(m_home->path(), { m_first, m_unreachable, m_direct[1], "--exact", "--json" });
    QCOMPARE(none.code, 2);
    const QJsonObject n = QJsonDocument::fromJson(none.out.toUtf8()).object();
    // With no route there is no bound, and the result is not marked optimal.
    QVERIFY(n["lower_bound"].isNull());
    QVERIFY(!n["optimal"].toBool());
}

// No order reaches a system no gate leads to: the plan is printed as given, both lengths unreachable.
void TestCli::optimiseUnreachable()
{
    const Run run = Optimise(m_home->path(), { m_first, m_unreachable, m_direct[1] });
    QCOMPARE(run.code, 2);
    // A message on standard error goes with the exit 2.
    QVERIFY(!run.err.isEmpty());
    const OptimiseOutput out = ParseOptimise(run.out);
    // The names come out in the order given, since no order can be measured.
    QCOMPARE(out.names, QStringList({ m_first, m_unreachable, m_direct[1] }));
    QCOMPARE(out.before, QStringLiteral("unreachable"));
    QCOMPARE(out.after, QStringLiteral("unreachable"));

    // A blocked waypoint stored in custom.db cannot be entered either.
    testsupport::TempHome home;
    // A block stored in a fresh home on m_far, which is a waypoint of the plan below.
    QVERIFY(StoreBlock(home, m_far));
    const Run blocked = Optimise(home.path(), { m_first, m_far, m_direct[1] });
    QCOMPARE(blocked.code, 2);
    QCOMPARE(ParseOptimise(blocked.out).after, QStringLiteral("unreachable"));
}

void TestCli::optimiseUnknownNames()
{
    QString typo = m_far;
    // One inserted letter, so m_far must head the suggestions.
    typo.insert(2, QLatin1Char('q'));
    const Run run = Optimise(m_home->path(), { m_first, m_direct[1], typo });
    QCOMPARE(run.code, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(QStringLiteral("unknown system \"%1\"").arg(typo)), qPrintable(run.err));
    QCOMPARE(
        run.err.section(QLatin1String("closest: "), 1).trimmed().split(QStringLiteral(", ")).first(), m_far);

    // Every unknown name is reported, in --end and --fixed too.
    const Run three
        = Optimise(m_home->path(), { "Nowhere1", m_far, "--end", "Nowhere2", "--fixed", "Nowhere3" });
    QCOMPARE(three.code, 1);
    for (const char* name : { "\"Nowhere1\"", "\"Nowhere2\"", "\"Nowhere3\"" })
        QVERIFY2(three.err.contains(name), qPrintable(three.err));

    // A known system that is not in the plan cannot be checked.
    const Run notPlanned = Optimise(m_home->path(), { m_first, m_direct[1], "--fixed", m_far });
    QCOMPARE(notPlanned.code, 1);
    QVERIFY(notPlanned.out.isEmpty());
    QVERIFY2(notPlanned.err.contains(m_far), qPrintable(notPlanned.err));
}

void TestCli::parseLog()
{
    // The log is written inside the shared home and removed at the end of this test.
    const QString path = m_home->file(QStringLiteral("log.txt"));
    testsupport::writeFile(path,
        "\xEF\xBB\xBFListener: Bob\r\n"
        "[ 2024.03.05 10:11:12 ] (notify) Requested to dock at Aaa IV - Moon 1 - Plant station\r\n"
        "[ 2024.03.05 10:11:13 ] (notify) Your docking request has been accepted.\r\n"
        "[ 2024.03.05 10:11:14 ] (notify) Desired speed altered\r\n");
    // parse-log is run without --home; only the file's path is given.
    Run run = RunCliProcess({ QStringLiteral("parse-log"), path, QStringLiteral("--json") });
    QCOMPARE(run.code, 0);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    // The kind comes from the acceptance line, while the location is taken from the request line
    // before it.
    QCOMPARE(json.value("kind").toString(), QStringLiteral("leDockAccepted"));
    QCOMPARE(json.value("character").toString(), QStringLiteral("Bob"));
    QCOMPARE(json.value("system").toString(), QStringLiteral("Aaa"));
    QCOMPARE(json.value("location").toString(), QStringLiteral("Aaa IV - Moon 1 - Plant"));
    // The time is that of the request line, written in ISO form.
    QCOMPARE(json.value("time").toString(), QStringLiteral("2024-03-05T10:11:12"));
    QVERIFY(json.value("line").toString().endsWith(QStringLiteral("Plant station")));
    // Exactly six keys: kind, character, system, location, time and line.
    QCOMPARE(json.keys().size(), 6);
    run = RunCliProcess({ QStringLiteral("parse-log"), path });
    QCOMPARE(run.code, 0);
    // The text form pads each label to a common column.
    QVERIFY(
        run.out.startsWith(QStringLiteral("kind:      leDockAccepted\ncharacter: Bob\nsystem:    Aaa\n")));
    // no file: an error; no line that tells the place: leNone
    run = RunCliProcess({ QStringLiteral("parse-log"), m_home->file(QStringLiteral("none.txt")) });
    QCOMPARE(run.code, 1);
    // a link that leads to itself is said as such; an unreadable log is an error
    const QString loop = m_home->file(QStringLiteral("loop.txt"));
    // A link that points to itself; opening it fails with a loop error, and the message must say
    // so.
    QVERIFY(QFile::link(loop, loop));
    run = RunCliProcess({ QStringLiteral("parse-log"), loop });
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains("symbolic link loop"), qPrintable(run.err));
    QVERIFY(QFile::remove(loop));
    // Only write permission is left, and the run is unprivileged, so reading fails even when the
    // tests run as root.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    run = RunCliProcess({ QStringLiteral("parse-log"), path }, true);
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(path), qPrintable(run.err));
    // Read and write are restored so writeFile can replace the content.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // The length 12 counts the literal's terminating zero byte too, so the file ends with a zero
    // byte.
    testsupport::writeFile(path, QByteArray("\x01\xFF garbage\n", 12));
    run = RunCliProcess({ QStringLiteral("parse-log"), path, QStringLiteral("--json") });
    // A file with no recognised line still gives a JSON object, with kind leNone.
    QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8()).object().value("kind").toString(),
        QStringLiteral("leNone"));
    QVERIFY(QFile::remove(path));
}

void TestCli::locate()
{
    testsupport::TempHome home;
    // A client folder whose name holds spaces and non-ASCII letters, so paths are passed through
    // unchanged.
    const QString client = home.file(QStringLiteral("Spiel Ordner Ærø")) + '/';
    QVERIFY(QDir().mkpath(client + "capture/gamelogs"));
    // Two logs: Bob in m_first and Ghost in a system the map does not know.
    testsupport::writeFile(client + "capture/gamelogs/b.txt", testsupport::trackingLog("Bob", m_first));
    testsupport::writeFile(client + "capture/gamelogs/a.txt", testsupport::trackingLog("Ghost", "Nowhere"));
    const QString missing = home.file(QStringLiteral("missing")) + '/';
    // qorclient.cfg lists the client folder and one that is not there, CRLF-separated.
    testsupport::writeFile(
        home.file(QStringLiteral("qorclient.cfg")), (client + "\r\n" + missing + "\r\n").toUtf8());
    const QString region = m_universe->Galaxy->SystemByName(m_first)->Region->Name;

    // the folders of qorclient.cfg; one without logs is said so
    Run run = RunCliProcess(
        { QStringLiteral("--home"), home.path(), QStringLiteral("locate"), QStringLiteral("--json") });
    QCOMPARE(run.code, 0);
    // The missing folder is reported on standard error while the run still exits 0.
    QVERIFY2(run.err.contains("thread: unable to set workfolder to " + missing), qPrintable(run.err));
    const QJsonArray located = QJsonDocument::fromJson(run.out.toUtf8()).array();
    QCOMPARE(located.size(), 2);
    QCOMPARE(located[0].toObject().value("character").toString(), QStringLiteral("Bob"));
    QCOMPARE(located[0].toObject().value("system").toString(), m_first);
    QCOMPARE(located[0].toObject().value("region").toString(), region);
    QCOMPARE(located[1].toObject().value("system").toString(), QStringLiteral("Nowhere"));
    // A system not in the map has a null region in JSON.
    QVERIFY(located[1].toObject().value("region").isNull());
    run = RunCliProcess({ QStringLiteral("locate"), QStringLiteral("--home"), home.path() });
    // The name column is padded to the longest name, "Ghost", so "Bob" is followed by four spaces.
    QCOMPARE(run.out, QStringLiteral("Bob    %1  %2\nGhost  Nowhere  unknown system\n").arg(m_first, region));

    // a folder given; ignorechar.cfg leaves its characters out; a negative day limit skips every log
    testsupport::writeFile(home.file(QStringLiteral("ignorechar.cfg")), "ghost\r\n");
    run = RunCliProcess({ QStringLiteral("locate"), QStringLiteral("--home"), home.path(), client });
    // A folder on the command line replaces those of qorclient.cfg; with only Bob, the name column
    // narrows to "Bob" and two spaces.
    QCOMPARE(run.out, QStringLiteral("Bob  %1  %2\n").arg(m_first, region));
    run = RunCliProcess({ QStringLiteral("locate"), QStringLiteral("--home"), home.path(),
        QStringLiteral("--days"), QStringLiteral("-1"), client });
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, QString());
    // the largest day limits count as a century
    for (const char* days : { "2147483647", "99999999999" }) {
        // Both the largest 32-bit value and one beyond it are accepted and give the same result as
        // any long limit.
        run = RunCliProcess({ QStringLiteral("locate"), QStringLiteral("--home"), home.path(),
            QStringLiteral("--days"), QLatin1String(days), client });
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringLiteral("Bob  %1  %2\n").arg(m_first, region));
    }
    // a log folder without logs is said so
    const QString empty = home.file(QStringLiteral("empty")) + '/';
    QVERIFY(QDir().mkpath(empty + "capture/gamelogs"));
    run = RunCliProcess({ QStringLiteral("locate"), QStringLiteral("--home"), home.path(), empty });
    QCOMPARE(run.code, 0);
    // The message gives the folder with the platform's separators.
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(empty + "capture/gamelogs/") + ": no logs"), qPrintable(run.err));
    // nothing to watch
    run = RunCliProcess({ QStringLiteral("locate"), QStringLiteral("--home"), home.path(), missing });
    QCOMPARE(run.code, 1);
    // A --days value that is not a number is refused.
    run = RunCliProcess({ QStringLiteral("locate"), QStringLiteral("--days"), QStringLiteral("many") });
    QCOMPARE(run.code, 1);
}

void TestCli::locateFollow()
{
    testsupport::TempHome home;
    const QString logs = home.file(QStringLiteral("client")) + "/capture/gamelogs/";
    QVERIFY(QDir().mkpath(logs));
    testsupport::writeFile(logs + "a.txt", testsupport::trackingLog("Bob", m_first));
    QProcess p;
    p.start(QStringLiteral(QORMAP_CLI),
        { QStringLiteral("--home"), home.path(), QStringLiteral("locate"), QStringLiteral("--follow"),
            QStringLiteral("--json"), home.file(QStringLiteral("client")) });
    QVERIFY(p.waitForStarted());
    QString out;
    // Collects standard output until text appears, 60 seconds pass or the process stops, waiting
    // 100 ms at a time; returns whether text was seen.
    const auto readUntil = [&](const QString& text) {
        QDeadlineTimer deadline(60000);
        while (!out.contains(text) && !deadline.hasExpired() && p.state() == QProcess::Running)
            if (p.waitForReadyRead(100))
                out += QString::fromUtf8(p.readAllStandardOutput());
        return out.contains(text);
    };
    // The first output is the JSON array of current locations, closed by "]\n", with one entry.
    QVERIFY2(readUntil(QStringLiteral("]\n")), qPrintable(out));
    QCOMPARE(QJsonDocument::fromJson(out.toUtf8()).array().size(), 1);
    // Cleared so the next parse sees only what the appended line causes.
    out.clear();
    // an appended line moves the character: one more JSON object on a line of its own
    QFile log(logs + "a.txt");
    QVERIFY(log.open(QIODevice::Append));
    log.write(testsupport::jumpLine(m_far));
    log.close();
    // A move is reported as one JSON object on its own line, ending "}\n".
    QVERIFY2(readUntil(QStringLiteral("}\n")), qPrintable(out));
    const QJsonObject moved = QJsonDocument::fromJson(out.trimmed().toUtf8()).object();
    QCOMPARE(moved.value("character").toString(), QStringLiteral("Bob"));
    QCOMPARE(moved.value("system").toString(), m_far);
    QCOMPARE(p.state(), QProcess::Running); // until interrupted
    // --follow never ends by itself, so the process is killed.
    p.kill();
    p.waitForFinished();
}

void TestCli::findArguments_data()
{
    QTest::addColumn<QStringList>("args");
    // page|system|constellation|region|allNotes|note|groups|allGroups|json; empty: refused
    QTest::addColumn<QString>("parsed");
    // Page 0 is a system-name search, 1 a group search and 2 a note search. The groups field
    // always ends with a comma, so an empty list shows ",".
    QTest::newRow("system") << QStringList { "--system", "al" } << "0|al|||1||,|0|0";
    QTest::newRow("constellation, json")
        << QStringList { "--json", "--constellation=Ma" } << "0||Ma||1||,|0|1";
    QTest::newRow("region") << QStringList { "--region", "天穹" } << "0|||天穹|1||,|0|0";
    QTest::newRow("every note") << QStringList { "--note", "--json" } << "2||||1||,|0|1";
    // A note search with text clears AllNotes; --note without text sets it.
    QTest::newRow("note text") << QStringList { "--note", "dock" } << "2||||0|dock|,|0|0";
    QTest::newRow("note text after =") << QStringList { "--note=--odd" } << "2||||0|--odd|,|0|0";
    // Every name after --group up to the next option belongs to it, so "B c" is one group name.
    QTest::newRow("groups after one option")
        << QStringList { "--group", "A", "B c", "--all-groups" } << "1||||1||A,B c,|1|0";
    QTest::newRow("groups repeated") << QStringList { "--group", "A", "--group=B" } << "1||||1||A,B,|0|0";
    // Rows with an empty parsed string must be refused with a message.
    QTest::newRow("nothing to find") << QStringList { "--json" } << "";
    QTest::newRow("two kinds") << QStringList { "--system", "al", "--note" } << "";
    QTest::newRow("all groups without groups") << QStringList { "--note", "--all-groups" } << "";
    QTest::newRow("group without a name") << QStringList { "--group", "--json" } << "";
    QTest::newRow("system without a value") << QStringList { "--system" } << "";
    QTest::newRow("stray argument") << QStringList { "--system", "al", "bl" } << "";
    QTest::newRow("unknown option") << QStringList { "--station", "x" } << "";
}

void TestCli::findArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, parsed);
    cli::TFindRequest request;
    QString error;
    const bool ok = cli::ParseFindArgs(args, request, &error);
    QCOMPARE(ok, !parsed.isEmpty());
    if (!ok) {
        QVERIFY(!error.isEmpty());
        return;
    }
    // Page is an enum-like value cast to int so it prints as its number.
    const QStringList fields { QString::number(int(request.Page)), request.SystemText, request.ConstText,
        request.RegionText, QString::number(request.AllNotes), request.NoteText,
        request.Groups.join(',') + ',', QString::number(request.AllGroups), QString::number(request.Json) };
    QCOMPARE(fields.join('|'), parsed);
}

void TestCli::findRuns()
{
    testsupport::TempHome home;
    // A note with quotes, a percent sign, a backslash, a newline, a tab and an emoji to test how
    // each output form escapes it.
    const QString note = QStringLiteral("say \"hi\" 100% \\ back\nsecond line\t🚀");
    {
        QString error;
        auto custom = TDbConnection::Open(home.file("custom.db"), TOpenMode::ExistingOnly, &error);
        QVERIFY2(custom, qPrintable(error));
        // Three groups with IDs 0 to 2.
        RunQuery(custom->Db(),
            "insert into groups (ID, name, description) values (0, 'A', ''), (1, 'B', ''), (2, 'C', '')");
        // System 30000001 is in A and B; 30000002 is in A, B and C.
        RunQuery(custom->Db(),
            "insert into systemGroups values (30000001, 0), (30000001, 1), (30000002, 0), "
            "(30000002, 1), (30000002, 2)");
        // Both systems get a note; the second holds "DOCK" in capitals to test case-insensitive
        // matching.
        RunQuery(custom->Db(),
            "insert into systemNotes values (30000001, 0, 0, ?), (30000002, 0, 0, 'quiet DOCK')", { note });
    }
    const QStringList before = Snapshot(home.path());
    // Each call runs find against this home, so the stored groups and notes apply.
    const auto find = [&home](const QStringList& args) {
        return RunCliProcess(QStringList { "--home", home.path(), "find" } + args);
    };
    // The name is the first tab-separated field of each plain line.
    const auto names = [](const QString& out) {
        QStringList list;
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
            list << line.section('\t', 0, 0);
        return list;
    };

    QStringList containing; // the map's order
    for (const auto& e : m_universe->Galaxy->Systems)
        if (e.Object->Name.contains("al", Qt::CaseInsensitive))
            containing << e.Object->Name;
    QVERIFY(containing.size() > 1);
    const Run system = find({ "--system", "AL" });
    QCOMPARE(system.code, 0);
    QCOMPARE(names(system.out), containing);
    // A plain line begins with the name, then the security to one decimal, then further
    // tab-separated fields.
    QVERIFY(system.out.startsWith("Aldera\t1.0\tTessa\tOrvane\t"));
    const Run one = find({ "--system", "a" });
    QCOMPARE(one.code, 0);
    QVERIFY(one.out.isEmpty()); // one character lists nothing

    // With --all-groups a system must be in every listed group: A and B match both systems, A and
    // C only Brisk.
    QCOMPARE(names(find({ "--group", "A", "B", "--all-groups" }).out), QStringList({ "Aldera", "Brisk" }));
    QCOMPARE(names(find({ "--group", "A", "--group", "C", "--all-groups" }).out), QStringList({ "Brisk" }));
    // Without --all-groups any listed group is enough, so C or B matches both.
    QCOMPARE(names(find({ "--group", "C", "B" }).out), QStringList({ "Aldera", "Brisk" }));
    QCOMPARE(names(find({ "--note", "dock" }).out), QStringList({ "Brisk" }));

    // Plain output keeps one line per system; JSON carries the note as stored.
    const Run notes = find({ "--note" });
    // Two notes give exactly two lines: the newline inside the note is escaped and does not split
    // the row.
    QCOMPARE(notes.out.count('\n'), 2);
    // In plain output a backslash is doubled and newline and tab are written as \n and \t; the
    // emoji stays as it is.
    QVERIFY(notes.out.contains("say \"hi\" 100% \\\\ back\\nsecond line\\t🚀"));
    const Run json = find({ "--note", "--json" });
    QCOMPARE(json.code, 0);
    const QJsonArray rows = QJsonDocument::fromJson(json.out.toUtf8()).array();
    QCOMPARE(rows.size(), 2);
    const QJsonObject first = rows[0].toObject();
    // QJsonObject sorts its keys, so this order is alphabetical, not the order written.
    QCOMPARE(first.keys(), QStringList({ "constellation", "note", "region", "security", "system" }));
    QCOMPARE(first["system"].toString(), QStringLiteral("Aldera"));
    QCOMPARE(first["note"].toString(), note);
    QCOMPARE(first["security"].toDouble(), 1.0);

    const Run unknown = find({ "--group", "Z" });
    QCOMPARE(unknown.code, 1);
    // An unknown group is refused, and the message lists every group that exists.
    QVERIFY2(
        unknown.err.contains("unknown group \"Z\"; groups: \"A\", \"B\", \"C\""), qPrintable(unknown.err));
    QCOMPARE(find({ "--system" }).code, 1);
    QCOMPARE(Snapshot(home.path()), before); // nothing written
}

// The ranking from the data file, as the region central window ranks it; without the file an error.
void TestCli::centralRanking()
{
    QString error;
    // Opens a universe that includes stations, which the region central data needs.
    const std::unique_ptr<cli::TUniverse> universe
        = cli::OpenUniverse(m_home->path(), &error, cli::TUniverseParts::Stations);
    QVERIFY2(universe, qPrintable(error));
    TRCProcessor reader(universe->Galaxy.get());
    // Loads the same data file the tool reads; Load must return 0.
    QCOMPARE(reader.Load(RegionCentralDataPath(m_home->path())), 0);
    for (const bool markets : { false, true }) {
        const std::vector<TRegionRow> rows = RankRegions(*universe->Galaxy, markets);
        QVERIFY(!rows.empty());
        QStringList args { "central", "--home", m_home->path(), "--json" };
        if (markets)
            args << "--markets";
        const Run run = RunCliProcess(args);
        QCOMPARE(run.code, 0);
        QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8()).array(), cli::RankingJson(rows));
        // Dropping index 3, "--json", gives the same run in text form, compared with RankingText
        // of the same rows.
        QCOMPARE(RunCliProcess(args.mid(0, 3) + args.mid(4)).out, cli::RankingText(rows));
    }
    const QJsonObject first = cli::RankingJson(RankRegions(*universe->Galaxy, false)).first().toObject();
    QCOMPARE(first.keys(), (QStringList { "average", "central", "count", "region" }));

    testsupport::TempHome bare;
    // A fresh home without the data file: the run must fail with exactly this message and no
    // output.
    QVERIFY(QFile::remove(RegionCentralDataPath(bare.path())));
    const Run missing = RunCliProcess({ "--home", bare.path(), "central" });
    QCOMPARE(missing.code, 1);
    QCOMPARE(missing.err, QString("error: regionCentral data not found\n"));
    QVERIFY(missing.out.isEmpty());
}

// The jump list and the nearest stations, as the windows compute them under the preference.
void TestCli::centralJumpsAndClosest()
{
    QString error;
    const std::unique_ptr<cli::TUniverse> universe
        = cli::OpenUniverse(m_home->path(), &error, cli::TUniverseParts::Stations);
    QVERIFY2(universe, qPrintable(error));
    TGalaxy& galaxy = *universe->Galaxy;
    TSystem* first = galaxy.SystemByName(m_first);
    // The preference is set on the galaxy before JumpList and Analyse, to match the "--prefer
    // high" of the runs.
    galaxy.SecurityPreference = PreferHigh;
    TAnalysisSolver solver;
    const TJumpList list = JumpList(galaxy, solver, first, false);
    QVERIFY(!list.Rows.empty());
    const Run jumps = RunCliProcess(
        { "--home", m_home->path(), "central", "--jumps", m_first, "--prefer", "high", "--json" });
    QCOMPARE(jumps.code, 0);
    QCOMPARE(QJsonDocument::fromJson(jumps.out.toUtf8()).array(), cli::JumpListJson(list));

    for (const bool market : { true, false }) {
        const std::vector<TClosestRow> rows = Analyse(galaxy, solver, first, market);
        QVERIFY(!rows.empty());
        QStringList args { "--home", m_home->path(), "closest", m_first, "--prefer", "high", "--json" };
        // Market stations are the default; --no-market asks for the other list.
        if (!market)
            args << "--no-market";
        const Run run = RunCliProcess(args);
        QCOMPARE(run.code, 0);
        const QJsonArray json = QJsonDocument::fromJson(run.out.toUtf8()).array();
        QCOMPARE(json, cli::ClosestJson(rows));
        QCOMPARE(json.first().toObject().keys(),
            (QStringList { "jumps", "region", "security", "station", "system" }));
    }
    // An unknown name with one extra letter is refused, and the suggestion names m_first.
    const Run unknown = RunCliProcess({ "--home", m_home->path(), "closest", m_first + "x" });
    QCOMPARE(unknown.code, 1);
    QVERIFY(unknown.err.contains("closest: " + m_first));
}

// The generated file holds the tables the universe generator wrote; progress goes to standard error.
void TestCli::centralGenerate()
{
    QTemporaryDir out;
    const QString file = out.filePath("regionCentral.xml");
    // One thread: every region is reported as it begins.
    const Run run
        = RunCliProcess({ "--home", m_home->path(), "central", "--generate", file, "--threads", "1" });
    // A successful generate writes nothing to standard output.
    QCOMPARE(run.code, 0);
    QVERIFY(run.out.isEmpty());
    // The tiny universe has three regions, so progress runs from 1/3 to 3/3.
    QVERIFY(run.err.contains("region: 1/3"));
    QVERIFY(run.err.contains("region: 3/3"));
    QVERIFY(run.err.contains("wrote " + file));
    // Cuts each file at its first "<!--" so a comment section is left out of the comparison.
    // Without one, indexOf gives -1 and left(-1) keeps the whole file.
    auto withoutComment = [](const QString& path) {
        QByteArray bytes = testsupport::readFile(path);
        return bytes.left(bytes.indexOf("<!--"));
    };
    QCOMPARE(withoutComment(file), withoutComment(RegionCentralDataPath(m_home->path())));
}

void TestCli::regionUsageErrors()
{
    const QString home = m_home->path();
    // Each of these is refused: --jumps with --generate, an unknown option, --prefer on a plain
    // ranking, a negative thread count, a stray name, closest with no or two names, an unknown
    // preference.
    for (const QStringList& args : { QStringList { "central", "--jumps", m_first, "--generate", "x" },
             QStringList { "central", "--with-market" }, QStringList { "central", "--prefer", "high" },
             QStringList { "central", "--generate", "x", "--threads", "-1" },
             QStringList { "central", m_first }, QStringList { "closest" },
             QStringList { "closest", m_first, m_far },
             QStringList { "closest", m_first, "--prefer", "safe" } }) {
        const Run run = RunCliProcess(QStringList { "--home", home } + args);
        QCOMPARE(run.code, 1);
        QVERIFY(run.out.isEmpty());
        // Every refusal starts with "error: " and leaves standard output empty.
        QVERIFY2(run.err.startsWith("error: "), qPrintable(run.err));
    }
}

// After the load the tool holds no lock: a writer that never waits saves to both files at once,
// and the tool goes on from what it read.
void TestCli::storesAreFreeAfterTheLoad()
{
    testsupport::TempHome home;
    QString error;
    // The universe is loaded first; the writes below happen after the load.
    const auto universe = cli::OpenUniverse(home.path(), &error);
    QVERIFY2(universe, qPrintable(error));
    const qint32 detour = universe->Galaxy->SystemByName(m_detour)->ID;
    // A block of m_detour at the largest 32-bit threshold in custom.db, and a change to every
    // region in map.db.
    const std::pair<const char*, QString> writes[] = {
        { "custom.db",
            QStringLiteral("insert into systemBlocks (systemID, tresHold) values (%1, 2147483647)")
                .arg(detour) },
        { "map.db", QStringLiteral("update regions set color = 255") },
    };
    for (const auto& [file, sql] : writes) {
        auto writer = TDbConnection::Open(home.file(file), TOpenMode::ExistingOnly, &error);
        QVERIFY2(writer, qPrintable(error));
        QSqlDatabase db = writer->Db();
        // Reopened with QSQLITE_BUSY_TIMEOUT=0, so a lock held by the loaded universe makes the
        // write fail at once, not wait.
        db.close();
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(db.open());
        try {
            // "begin immediate" takes the write lock straight away, so any lock held elsewhere
            // shows here.
            RunQuery(db, QStringLiteral("begin immediate"));
            RunQuery(db, sql);
            RunQuery(db, QStringLiteral("commit"));
        } catch (const EDatabaseError& e) {
            // A database error fails the test and names the file whose write was refused.
            QFAIL(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(file), QString::fromUtf8(e.what()))));
        }
    }
    // The loaded universe still routes the direct way through m_detour, so the block written after
    // the load is not seen.
    QCOMPARE(
        RouteNames(cli::RouteText(cli::PlanRoute(*universe->Galaxy, Request(m_first, m_far)))), m_direct);
}

// A writer that died mid-save left its journal and half-written pages: the tool reads the last
// commit (the stored block), and the home keeps both files as they were for the application's
// own rollback at its next start.
void TestCli::leftJournalIsRolledBackAside()
{
    testsupport::TempHome live;
    testsupport::TempHome crashed;
    // The committed state: a block on m_detour.
    QVERIFY(StoreBlock(live, m_detour));
    {
        QString error;
        auto writer = TDbConnection::Open(live.file("custom.db"), TOpenMode::ExistingOnly, &error);
        QVERIFY2(writer, qPrintable(error));
        const QSqlDatabase db = writer->Db();
        RunQuery(db, "pragma cache_size = 2"); // pages reach the file before the commit
        RunQuery(db, "begin");
        // Inside the open transaction the block is deleted, so the uncommitted state differs from
        // the last commit.
        RunQuery(db, "delete from systemBlocks");
        // 100 notes of 2000 characters each, about 200000 characters, far more than two cached
        // pages, so changed pages reach custom.db while the old pages sit in the journal.
        for (int i = 0; i < 100; ++i)
            RunQuery(db,
                "insert into systemNotes (systemID, noteType, entityID, noteText) values (?, 0, 0, ?)",
                { 30000001 + i, QString(2000, QLatin1Char('n')) });
        // Both files are copied mid-transaction, giving a home whose file and journal look as if
        // the writer had died.
        for (const char* file : { "custom.db", "custom.db-journal" }) {
            QFile::remove(crashed.file(file));
            QVERIFY(QFile::copy(live.file(file), crashed.file(file)));
        }
        // Rolls the live file back, so the live home ends at the last commit.
        RunQuery(db, "rollback");
    }
    // The copied custom.db must differ from the rolled-back one, which proves it holds uncommitted
    // pages.
    QVERIFY(
        testsupport::readFile(crashed.file("custom.db")) != testsupport::readFile(live.file("custom.db")));
    const QStringList before = Snapshot(crashed.path());
    const Run run = Route(crashed.path(), { m_first, m_far });
    QCOMPARE(run.code, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    // The route avoids m_detour, so the tool read the committed block, not the half-written
    // delete.
    QVERIFY(!RouteNames(run.out).contains(m_detour));
    QVERIFY(RouteNames(run.out).contains(m_far));
    // The crashed home is unchanged: the journal was not applied and no file was removed.
    QCOMPARE(Snapshot(crashed.path()), before);
}

// custom.db in the forms a user meets: the stored block applies, custom.db keeps its bytes and no
// file appears or goes in the home, even for a moment.
void TestCli::customStoreForms_data()
{
    QTest::addColumn<QStringList>("setup"); // run before the block is stored
    QTest::addColumn<bool>("writerOpen"); // the connection that stored it stays open during the run
    QTest::newRow("rollback journal") << QStringList() << false;
    // WAL mode with automatic checkpoints off, so the block stays only in the -wal file while the
    // writer is open.
    QTest::newRow("write-ahead log, writer open, block only in the log")
        << QStringList { "pragma journal_mode = wal", "pragma wal_autocheckpoint = 0" } << true;
    QTest::newRow("write-ahead log, closed") << QStringList { "pragma journal_mode = wal" } << false;
    // The dropped tables stand for a custom.db made before they existed.
    QTest::newRow("older file without tables")
        << QStringList { "drop table routes", "drop table routeSystems", "drop table \"groups\"" } << false;
    // Rebuilds systemBlocks and systemNotes with only some of their columns.
    QTest::newRow("older file without columns")
        << QStringList { "create table b as select systemID, tresHold from systemBlocks",
               "drop table systemBlocks", "alter table b rename to systemBlocks",
               "create table n as select systemID, noteText from systemNotes", "drop table systemNotes",
               "alter table n rename to systemNotes" }
        << false;
}

void TestCli::customStoreForms()
{
    QFETCH(QStringList, setup);
    QFETCH(bool, writerOpen);
    testsupport::TempHome home;
    QString error;
    auto writer = TDbConnection::Open(home.file("custom.db"), TOpenMode::ExistingOnly, &error);
    QVERIFY2(writer, qPrintable(error));
    for (const QString& sql : setup)
        RunQuery(writer->Db(), sql);
    // The block is stored after the setup, so each form holds it in its own way.
    RunQuery(writer->Db(), "insert into systemBlocks (systemID, tresHold) values (?, ?)",
        { m_universe->Galaxy->SystemByName(m_detour)->ID, BlockedThreshold });
    // Closing the writer ends its connection; only the open-writer row keeps it through the run.
    if (!writerOpen)
        writer.reset();
    // A -wal file must be present exactly while the writer is open.
    QCOMPARE(QFileInfo::exists(home.file("custom.db-wal")), writerOpen);

    const QStringList before = Snapshot(home.path());
    const QByteArray file = testsupport::readFile(home.file("custom.db"));
    const QByteArray log = testsupport::readFile(home.file("custom.db-wal"));
    Run run;
    // FilesTouched sees a file created and removed during the run, such as a journal or -shm,
    // which two snapshots could miss.
    const QStringList touched = FilesTouched(home.path(), [&] {
        run = Route(home.path(), { m_first, m_far });
    });
    QCOMPARE(run.code, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QVERIFY(!RouteNames(run.out).contains(m_detour));
    QVERIFY(RouteNames(run.out).contains(m_far));
    // Not one file was created, removed or moved into the home during the run.
    QCOMPARE(touched, QStringList());
    // The full snapshot is compared only without an open writer; the bytes of custom.db and its
    // log are compared in every case.
    if (!writerOpen) // an open writer's -shm holds the readers' marks
        QCOMPARE(Snapshot(home.path()), before);
    QCOMPARE(testsupport::readFile(home.file("custom.db")), file);
    QCOMPARE(testsupport::readFile(home.file("custom.db-wal")), log);
}

void TestCli::homeMessages_data()
{
    QTest::addColumn<QString>("home"); // file: a file; missing; denied: a folder nobody may enter;
                                       // mapDenied: map.db nobody may read; "" and "=": empty values
    QTest::addColumn<QString>("message");
    QTest::newRow("home is a file") << "file"
                                    << "is a file, not a folder";
    QTest::newRow("empty home") << ""
                                << "--home needs a folder";
    QTest::newRow("empty home after =") << "="
                                        << "--home needs a folder";
    QTest::newRow("missing home") << "missing"
                                  << "does not exist";
    QTest::newRow("folder without permission") << "denied"
                                               << "permission denied";
    QTest::newRow("map.db without permission") << "mapDenied"
                                               << "permission denied";
}

void TestCli::homeMessages()
{
    QFETCH(QString, home);
    QFETCH(QString, message);
    testsupport::TempHome temp;
    // Others may pass through the throw-away folder, so only the case's own denial counts.
    QFile::setPermissions(
        temp.path(), QFile::permissions(temp.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);
    QFile::setPermissions(
        temp.file("map.db"), QFile::permissions(temp.file("map.db")) | QFileDevice::ReadOther);
    QFile::setPermissions(
        temp.file("custom.db"), QFile::permissions(temp.file("custom.db")) | QFileDevice::ReadOther);
    // The "" row keeps this empty value; the others replace it.
    QStringList args { "--home", "" };
    if (home == "file") {
        args[1] = temp.file("map.db");
    } else if (home == "=") {
        // "--home=" as a single argument with an empty value.
        args = QStringList { "--home=" };
    } else if (home == "missing") {
        args[1] = temp.file("nowhere");
    } else if (home == "denied") {
        // A folder holding a map.db, whose permissions are then all removed.
        QVERIFY(QDir(temp.path()).mkdir("shut"));
        QVERIFY(QFile::copy(temp.file("map.db"), temp.file("shut/map.db")));
        QFile::setPermissions(temp.file("shut"), QFileDevice::Permissions());
        args[1] = temp.file("shut");
    } else if (home == "mapDenied") {
        // map.db keeps no permissions, while the home folder stays open.
        QFile::setPermissions(temp.file("map.db"), QFileDevice::Permissions());
        args[1] = temp.path();
    }
    // Unprivileged, so running the tests as root does not bypass the denied permissions.
    const Run run = RunCliProcess(args + QStringList { "route", m_first, m_far }, true);
    // Rights on shut are restored before the checks, since a failing QCOMPARE returns and would
    // leave a folder the temporary home could not remove.
    QFile::setPermissions(
        temp.file("shut"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(run.code, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // None of these cases may report "no such file"; each must give its own reason.
    QVERIFY2(!run.err.contains("no such file") || message == "no such file", qPrintable(run.err));
}

// A name far longer than any system's is refused with a short message, without the closest-name
// search over its whole length.
void TestCli::longNameRejectedAtOnce()
{
    // A name of 100000 characters, far longer than any system's.
    const QString longName(100000, QLatin1Char('x'));
    const Run run = Route(m_home->path(), { m_first, longName });
    QCOMPARE(run.code, 1);
    // The message stays under 300 characters, so the name is not echoed in full.
    QVERIFY(run.err.size() < 300);
    QVERIFY2(run.err.contains("(100000 characters)"), qPrintable(run.err));
    QVERIFY(!run.err.contains("closest"));

    // A name of exactly MaxNameLength characters is quoted whole.
    QCOMPARE(cli::ShortName(QString(cli::MaxNameLength, QLatin1Char('y'))),
        QStringLiteral("\"%1\"").arg(QString(cli::MaxNameLength, QLatin1Char('y'))));
    // One character more gives the count form; "(101 characters)" means MaxNameLength is 100 here.
    QVERIFY(cli::ShortName(QString(cli::MaxNameLength + 1, QLatin1Char('y'))).endsWith("(101 characters)"));
}

void TestCli::repeatedEntries_data()
{
    // Letters stand for systems: A the start, B and C on the way, D the farthest.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("repeat"); // in the message; empty: the plan is accepted
    QTest::newRow("twice in a row") << QStringList { "A", "B", "B" } << "\"B\" is entry 2 and 3";
    QTest::newRow("free twice apart") << QStringList { "A", "B", "C", "B" } << "\"B\" is entry 2 and 4";
    QTest::newRow("start again as a waypoint") << QStringList { "A", "B", "A" } << "\"A\" is entry 1 and 3";
    QTest::newRow("fixed twice in a row")
        << QStringList { "A", "B", "B", "--fixed", "B" } << "\"B\" is entry 2 and 3";
    // Ending where the plan starts is accepted.
    QTest::newRow("round trip") << QStringList { "A", "B", "C", "--end", "A" } << QString();
    // A checked system twice with another between is accepted, unlike the same twice in a row.
    QTest::newRow("fixed twice apart") << QStringList { "A", "B", "C", "B", "--fixed", "B" } << QString();
}

void TestCli::repeatedEntries()
{
    QFETCH(QStringList, args);
    QFETCH(QString, repeat);
    const QHash<QString, QString> names { { "A", m_first }, { "B", m_direct[1] }, { "C", m_direct[2] },
        { "D", m_far } };
    // Letters become real system names; other arguments such as "--fixed" stay as they are.
    for (QString& arg : args)
        arg = names.value(arg, arg);
    // The expected message names the real systems; only A and B appear in these messages.
    repeat.replace("\"A\"", "\"" + m_first + "\"").replace("\"B\"", "\"" + m_direct[1] + "\"");
    cli::TOptimiseRequest request;
    QString error;
    QVERIFY2(cli::ParseOptimiseArgs(args, request, &error), qPrintable(error));
    TPlan plan;
    // BuildOptimisePlan must fail exactly when the row expects a repeat message.
    QCOMPARE(cli::BuildOptimisePlan(*m_universe->Galaxy, request, plan, &error), repeat.isEmpty());
    if (repeat.isEmpty())
        return;
    QVERIFY2(error.contains(repeat), qPrintable(error));
    // The tool must refuse the same plan with the same message, exit 1 and no standard output.
    const Run run = Optimise(m_home->path(), args);
    QCOMPARE(run.code, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(repeat), qPrintable(run.err));
}

// Progress goes to standard error only when asked (a terminal); an interrupt at the first
// progress line ends the run with the order so far (here the given one), marked not final.
void TestCli::optimiseProgressAndInterrupt()
{
    // Start m_first and four waypoints out of route order, so the optimiser has work to report
    // progress on.
    const QStringList plan { m_first, m_far, m_direct[1], m_direct[3], m_direct[2] };
    const QStringList args = QStringList { "--home", m_home->path(), "optimise" } + plan;
    for (const bool progress : { false, true }) {
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        // The home comes through --home in args, so the separate home argument is empty; the last
        // argument turns progress on or off.
        QCOMPARE(cli::RunCli(args, QString(), outStream, errStream, false, progress), cli::ExitOk);
        outStream.flush();
        errStream.flush();
        // The progress line appears on standard error only when progress is asked for.
        QCOMPARE(err.contains("optimizing, current best: "), progress);
        QVERIFY(!out.contains("not final"));
    }

    // Standard error goes to a device that raises SIGINT at its first write, the first progress
    // line.
    InterruptingErr device;
    QString out;
    QTextStream outStream(&out), errStream(&device);
    // An interrupt ends the run with ExitInterrupted, not ExitOk.
    QCOMPARE(cli::RunCli(args, QString(), outStream, errStream, false, true), cli::ExitInterrupted);
    outStream.flush();
    errStream.flush();
    // The interrupt message reaches standard error after the first write that raised the signal.
    QVERIFY(device.written.contains("interrupted"));
    // Only the text before the "not final" line is parsed. The order equals the plan, since the
    // interrupt came before any better order was found.
    const OptimiseOutput parsed = ParseOptimise(out.section(QLatin1String("not final"), 0, 0));
    QCOMPARE(parsed.names, plan);
    QVERIFY(out.endsWith("not final: interrupted, the best order found so far\n"));

    InterruptingErr jsonDevice;
    QString json;
    QTextStream jsonStream(&json), jsonErr(&jsonDevice);
    QCOMPARE(cli::RunCli(args + QStringList { "--json" }, QString(), jsonStream, jsonErr, false, true),
        cli::ExitInterrupted);
    jsonStream.flush();
    // The JSON form marks the interrupted result with "final": false.
    QCOMPARE(QJsonDocument::fromJson(json.toUtf8()).object()["final"], QJsonValue(false));
}

namespace {
// Counts interrupts that reach the handler installed outside the guard; atomic because the signal
// handler updates it.
std::atomic<int> OuterInterrupts { 0 };
void CountInterrupt(int)
{
    ++OuterInterrupts;
}
} // namespace

void TestCli::interruptGuardRestoresHandler()
{
    // The counting handler is installed, and the one before it kept to put back at the end.
    const auto previous = std::signal(SIGINT, CountInterrupt);
    {
        // While the guard lives, SIGINT is caught by it: its flag is set and the outer counter
        // stays 0.
        const cli::TInterruptGuard guard;
        QVERIFY(!guard.Interrupted());
        std::raise(SIGINT);
        QVERIFY(guard.Interrupted());
        QCOMPARE(OuterInterrupts.load(), 0);
    }
    // After the guard is destroyed the counting handler is back, so this raise counts exactly
    // once.
    std::raise(SIGINT);
    QCOMPARE(OuterInterrupts.load(), 1);
    // Restores the handler the test process had before.
    std::signal(SIGINT, previous);
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
