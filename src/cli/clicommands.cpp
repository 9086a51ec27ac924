/*
 * Runs a command-line front end to the map. RunCli reads the options before the command (--help,
 * --home), finds the command by name in the static table of Commands, answers a command's --help,
 * and otherwise passes the rest of the arguments with a TCliContext to that command's run
 * function. Most commands follow one path: a parser fills a request through SplitArgs,
 * OpenUniverse loads map.db read-only and a copy of custom.db into a TGalaxy, the named systems
 * are checked, and a planner's result is printed by a Text or Json function. Routing state lives
 * on the galaxy, so each planner first calls ResetRouting. A SIGINT guard lets optimise stop early
 * and print its best order.
 */
#include "cli/clicommands.h"

#include "analysis/uProcessRegionCentral.h"
#include "app/settings.h"
#include "base/uIniFile.h"
#include "model/uSchema.h"
#include "model/uUserData.h"
#include "routing/uDijkstra.h"
#include "routing/uLoaders.h"
#include "routing/uPermute.h"
#include "routing/uRoute.h"
#include "tracking/qorPaths.h"

#include "app/settings.h"
#include "base/uIniFile.h"
#include "search/uSystemSearch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <exception>

namespace cli {

namespace {

    // Used in the help and usage texts, and passed to WriteRegionCentral as the name of the
    // writer.
    const QString ProgramName = QStringLiteral("qormap-cli");

    // Stores the message only when the caller gave somewhere to put it, and always returns false,
    // so a parser can end with a single return Fail(error, ...). The error pointer may be null.
    bool Fail(QString* error, const QString& message)
    {
        if (error)
            *error = message;
        return false;
    }

    // Opens an existing SQLite file read-only, so no statement can write to it.
    std::unique_ptr<TDbConnection> OpenReadOnly(const QString& path, QString* error)
    {
        // On failure Open has already set the reason through error, and the null result is
        // returned as it is.
        auto connection = TDbConnection::Open(path, TOpenMode::ReadOnly, error);
        if (!connection)
            return nullptr;
        QSqlDatabase db = connection->Db();
        // One shared lock held for the whole run instead of one per statement. The tables are read
        // once, front to back: a small page cache serves that as well as a large one or a mapping,
        // and keeps the file's pages out of the command's memory.
        QSqlQuery pragma(db);
        // In exclusive locking mode the lock taken by the first read is kept until the mode
        // changes. ReleaseLock undoes this once the universe is loaded.
        pragma.exec(QStringLiteral("pragma locking_mode = exclusive"));
        // A negative cache_size is a size in kibibytes, not a count of pages, so this asks for
        // about 256 KiB.
        pragma.exec(QStringLiteral("pragma cache_size = -256"));
        return connection;
    }

    // Ends the map connection's lock taken for the load: the application may write a region's
    // colour while a command computes.
    void ReleaseLock(const QSqlDatabase& db)
    {
        QSqlQuery query(db);
        // Changing the mode alone does not drop a lock that is already held. SQLite lets it go the
        // next time the file is accessed, which is why a read follows.
        query.exec(QStringLiteral("pragma locking_mode = normal"));
        query.exec(QStringLiteral("select count(1) from sqlite_master")); // the lock goes at the next read
    }

    // Why home cannot serve as the folder of the universe; empty when it can.
    QString HomeProblem(const QString& home)
    {
        // A path that exists must be a folder. A missing path is reported as such unless
        // FileProblem says "permission denied"; in that case no problem is reported here, and the
        // database opens that follow give their own reason.
        const QFileInfo info(home);
        if (info.exists() && !info.isDir())
            return QStringLiteral("the home \"%1\" is a file, not a folder").arg(home);
        if (!info.exists() && FileProblem(home) != QStringLiteral("permission denied"))
            return QStringLiteral("the home folder \"%1\" does not exist").arg(home);
        return {};
    }

    // An empty user database in memory: a home without custom.db has no stored exclusions.
    std::unique_ptr<TDbConnection> OpenEmptyCustom(QString* error)
    {
        // ":memory:" gives a private database that lives as long as the connection. The schema
        // call then creates the tables, so later queries on the user data find them empty instead
        // of missing. If the schema step fails, null is returned.
        auto connection = TDbConnection::Open(QStringLiteral(":memory:"), TOpenMode::CreateIfMissing, error);
        if (connection && !schema::ensureCustomSchema(connection->Db(), error))
            return nullptr;
        return connection;
    }

    // "--name value" or "--name=value"; advances i past what it used. False when the value is missing.
    bool OptionValue(const QStringList& args, int& i, const QString& name, QString& value, bool& matched)
    {
        // matched tells whether args[i] is this option at all. The function returns false only
        // when the option is given without "=" and no argument follows it. Example: {"--via","A"}
        // at i=0 gives "A" and i=2, and "--via=A" gives "A" and i=1. "--viaduct" neither starts
        // with "--via=" nor equals "--via", so matched stays false and i does not move.
        const QString& arg = args[i];
        const QString flag = QStringLiteral("--") + name;
        matched = false;
        if (arg.startsWith(flag + QLatin1Char('='))) {
            matched = true;
            // Everything after "=" is the value, and it may be empty: "--via=" gives an empty
            // value and still returns true.
            value = arg.mid(flag.size() + 1);
            ++i;
            return true;
        }
        // Not this option: i stays where it was, so the caller can try the next name on the same
        // argument.
        if (arg != flag)
            return true;
        matched = true;
        if (i + 1 >= args.size())
            return false;
        // The next argument is taken as the value whatever it looks like, so "--via --json" makes
        // "--json" the value of --via.
        value = args[i + 1];
        i += 2;
        return true;
    }

    // A command's arguments: the names in order, each option's values in order, the flags given.
    struct TArgs {
        // Arguments that are not options, in the order given, plus every argument after "--".
        QStringList Positional;
        // Keyed by option name without the dashes. Each list keeps the values in the order given,
        // and a missing key means the option was absent.
        QHash<QString, QStringList> Values;
        // Flag names without the dashes. A flag given twice is stored once.
        QSet<QString> Flags;
    };

    // Options take a value ("--name value" or "--name=value"), flags none; "--" ends the options.
    bool SplitArgs(const QStringList& args, const QStringList& options, const QStringList& flags,
        TArgs& parsed, QString* error)
    {
        // Clearing parsed first means a reused TArgs keeps nothing from an earlier call.
        parsed = TArgs();
        int i = 0;
        while (i < args.size()) {
            const QString& arg = args[i];
            // After "--" every remaining argument is positional, even one that starts with dashes.
            if (arg == QLatin1String("--")) {
                parsed.Positional += args.mid(i + 1);
                break;
            }
            // Only a double dash marks an option here, so a single-dash argument such as "-x" is
            // kept as a positional name.
            if (!arg.startsWith(QLatin1String("--"))) {
                parsed.Positional << arg;
                ++i;
                continue;
            }
            // Flags are matched by exact name before the options. "--json=1" is therefore no flag,
            // and unless an option is called "json" it ends as an unknown option.
            if (flags.contains(arg.mid(2))) {
                parsed.Flags.insert(arg.mid(2));
                ++i;
                continue;
            }
            bool matched = false;
            // The names are tried in order, and OptionValue advances i only on a match, so the
            // loop stops at the first one. Example: with options {"via","avoid"} and the argument
            // "--avoid=X", "via" does not match and "avoid" stores "X".
            for (const QString& option : options) {
                QString value;
                if (!OptionValue(args, i, option, value, matched))
                    return Fail(error, QStringLiteral("--%1 needs a value").arg(option));
                if (matched) {
                    parsed.Values[option] << value;
                    break;
                }
            }
            // No name took the argument, so i has not moved. Ending the parse here is also what
            // stops the outer loop from seeing the same argument again and again.
            if (!matched)
                return Fail(error, QStringLiteral("unknown option %1").arg(arg));
        }
        return true;
    }

    // Every --prefer value must be known; the last one given counts.
    bool TakePreference(const TArgs& parsed, quint8& preference, QString* error)
    {
        // The values are checked in the order given, and each known one overwrites preference, so
        // the last one counts. The first unknown value ends the parse. Without --prefer,
        // preference keeps the value the request started with.
        for (const QString& value : parsed.Values.value(QStringLiteral("prefer")))
            if (!PreferenceFromName(value, preference))
                return Fail(
                    error, QStringLiteral("--prefer takes shortest, high or low, not \"%1\"").arg(value));
        return true;
    }

    QString JumpsText(qint64 jumps)
    {
        // Only exactly 1 is singular, so 0 reads "0 jumps".
        return QStringLiteral("%1 %2").arg(jumps).arg(
            jumps == 1 ? QStringLiteral("jump") : QStringLiteral("jumps"));
    }

    QString RegionName(const TSystem& system)
    {
        // A system without a region prints "unknown", both in the rows and in JSON.
        return system.Region ? system.Region->Name : QStringLiteral("unknown");
    }

    // Appends "name  security  region", the name padded to width, and a line end. Plain appends:
    // a name holding "%2" must not be taken for a place of the next value.
    void AppendSystemRow(QString& text, const TSystem& system, qsizetype width)
    {
        // The layout is: the name padded to width, two spaces, the security right-aligned in four
        // characters, two spaces, then the region. Example: width 8, name "Abc" and security "0.5"
        // give "Abc", seven spaces, " 0.5", two spaces and the region.
        const QString security = SecurityText(system.Security);
        text += system.Name;
        // Taking the maximum with 0 keeps the count from going negative when a name is longer than
        // width.
        text.append(QString(std::max<qsizetype>(width - system.Name.size(), 0) + 2, QLatin1Char(' ')));
        text.append(QString(std::max<qsizetype>(4 - security.size(), 0), QLatin1Char(' ')));
        text += security;
        text += QLatin1String("  ");
        text += RegionName(system);
        text += QLatin1Char('\n');
    }

    QString SystemRow(const TSystem& system, qsizetype width)
    {
        QString row;
        AppendSystemRow(row, system, width);
        // Removes the line end that AppendSystemRow adds, so a caller such as OptimiseText can add
        // a suffix before its own line end.
        row.chop(1);
        return row;
    }

    QJsonObject SystemJson(const TSystem& system)
    {
        QJsonObject entry;
        entry[QStringLiteral("name")] = system.Name;
        entry[QStringLiteral("id")] = system.ID;
        // The security goes through SecurityText and back to a number, so the JSON value has the
        // same rounding as the text output.
        entry[QStringLiteral("security")] = SecurityText(system.Security).toDouble();
        entry[QStringLiteral("region")] = RegionName(system);
        return entry;
    }

    // Puts the galaxy's routing state back to the stored settings with the given preference. Each
    // planner calls it before adding the exclusions of one request, so every request starts from
    // custom.db alone.
    void ResetRouting(TGalaxy& galaxy, quint8 preference)
    {
        galaxy.SecurityPreference = preference;
        galaxy.LoadBlockThresholds(); // the stored exclusions, without those of an earlier request
    }

    const TCommand* FindCommand(const QString& name)
    {
        // A linear search of the static table. Names compare exactly, case included, and the
        // result is null when nothing matches.
        for (const TCommand& command : Commands())
            if (command.Name == name)
                return &command;
        return nullptr;
    }

    void WriteHelp(QTextStream& out)
    {
        // Written to standard output for --help and to standard error when no command is given.
        // Each command gets its synopsis and its summary on the next line.
        out << "Usage: " << ProgramName << " [--home DIR] COMMAND [ARGUMENTS]...\n\n"
            << "Commands:\n";
        for (const TCommand& command : Commands())
            out << "  " << command.Name << ' ' << command.Arguments << "\n      " << command.Summary << '\n';
        out << "\nOptions:\n"
            << "  --home DIR  the folder with map.db and custom.db (default: the program's folder when it\n"
            << "              holds map.db, else the application's folder in the user's data folder);\n"
            << "              nothing is written there\n"
            << "  --help      this text; COMMAND --help describes one command\n";
    }

    void WriteCommandHelp(QTextStream& out, const TCommand& command)
    {
        // The details are printed exactly as stored in the command table, after the summary.
        out << "Usage: " << ProgramName << " [--home DIR] " << command.Name << ' ' << command.Arguments
            << "\n\n"
            << command.Summary << "\n\n"
            << command.Details;
    }

    int UsageError(const TCliContext& context, const QString& command, const QString& message)
    {
        // Always returns ExitError, so a caller can return its result directly.
        context.Err << "error: " << message << "\nTry '" << ProgramName << ' ' << command << " --help'.\n";
        return ExitError;
    }

    // Frees the universe unless the process ends right after the command: freeing thousands of
    // model objects just before the exit costs more than the route.
    struct TUniverseRelease {
        // When true, the deleter does nothing and the memory is reclaimed by the process exit that
        // follows the command.
        bool LeaveToExit = false;
        void operator()(TUniverse* universe) const
        {
            if (!LeaveToExit)
                delete universe;
        }
    };
    using TCommandUniverse = std::unique_ptr<TUniverse, TUniverseRelease>;

    // The universe for a command; null after reporting why it could not be opened.
    TCommandUniverse OpenCommandUniverse(
        const TCliContext& context, TUniverseParts parts = TUniverseParts::Map)
    {
        QString error;
        // Failure prints the reason that OpenUniverse produced and still returns a holder, which
        // is empty. Callers test it before use.
        std::unique_ptr<TUniverse> universe = OpenUniverse(context.Home, &error, parts);
        if (!universe)
            context.Err << error << '\n';
        return TCommandUniverse(universe.release(), TUniverseRelease { context.LeaveToExit });
    }

    // Reports each unknown name with the closest known ones; true when there was none.
    bool AllNamesKnown(const TCliContext& context, const TGalaxy& galaxy, const QStringList& unknown)
    {
        // Every unknown name is reported, not just the first, so one run shows all the mistakes.
        // The list comes from UnknownNames, which holds each name once.
        for (const QString& name : unknown)
            context.Err << UnknownNameText(galaxy, name) << '\n';
        return unknown.isEmpty();
    }

    // Parses a command's request, opens the universe, checks every name of the request and runs the
    // command; reports what failed before.
    template <class TRequest>
    int RunOnUniverse(const TCliContext& context, const QString& command, const QStringList& args,
        bool (*parse)(const QStringList&, TRequest&, QString*),
        int (*run)(const TCliContext&, TGalaxy&, const TRequest&))
    {
        // The order matters. Arguments are parsed before the universe is opened, so a usage error
        // costs no database load, and the names are checked before run, so a planner can rely on
        // FindSystem finding every name of the request.
        TRequest request;
        QString error;
        if (!parse(args, request, &error))
            return UsageError(context, command, error);
        // Routes need neither the map's places nor the constellations.
        const TCommandUniverse universe = OpenCommandUniverse(context, TUniverseParts::Routing);
        if (!universe)
            return ExitError;
        TGalaxy& galaxy = *universe->Galaxy;
        if (!AllNamesKnown(context, galaxy, UnknownNames(galaxy, request)))
            return ExitError;
        return run(context, galaxy, request);
    }

    int PrintRoute(const TCliContext& context, TGalaxy& galaxy, const TRouteRequest& request)
    {
        // The exit status is 0 with a route and ExitUnreachable without one. The text and JSON
        // outputs say so as well.
        const TRouteResult result = PlanRoute(galaxy, request);
        if (request.Json)
            context.Out << QJsonDocument(RouteJson(request, result)).toJson(QJsonDocument::Indented);
        else
            context.Out << RouteText(result);
        if (result.Reachable)
            return ExitOk;
        // LegTo is null when the route list is empty. Then only the printed result tells that
        // there is no route.
        if (result.LegFrom && result.LegTo)
            context.Err << "no route from " << result.LegFrom->Name << " to " << result.LegTo->Name << '\n';
        return ExitUnreachable;
    }

    int PrintOptimised(const TCliContext& context, TGalaxy& galaxy, const TOptimiseRequest& request)
    {
        TPlan plan;
        QString error;
        // Errors in the plan, such as a repeated system or a --fixed name that is not in the plan,
        // are reported as usage errors with the command's help hint.
        if (!BuildOptimisePlan(galaxy, request, plan, &error))
            return UsageError(context, QStringLiteral("optimise"), error);
        TOptimiseWatch watch;
        // The guard installs the SIGINT handler only for this scope and puts the previous one back
        // when PrintOptimised returns. Stop polls the guard's flag.
        const TInterruptGuard interrupt;
        watch.Stop = [&interrupt] { return interrupt.Interrupted(); };
        bool progressShown = false;
        // Progress is drawn only when the caller set context.Progress. Otherwise watch.Progress
        // stays empty and OptimiseRoute shows nothing.
        if (context.Progress)
            watch.Progress = [&context, &progressShown](const QString& text) {
                // One line, rewritten in place; the blanks clear what a longer line left.
                context.Err << '\r' << text.leftJustified(72) << Qt::flush;
                // Records that the line was used, so it can be ended with a line break before any
                // other output.
                progressShown = true;
            };
        const TOptimiseResult result = OptimiseRoute(galaxy, plan, request.Preference, watch);
        // Ends the rewritten progress line, so the errors and the result start on lines of their
        // own.
        if (progressShown)
            context.Err << '\n';
        for (const QString& text : result.Errors)
            context.Err << "error while optimising: " << text << '\n';
        if (request.Json)
            context.Out << QJsonDocument(OptimiseJson(request, result)).toJson(QJsonDocument::Indented);
        else
            context.Out << OptimiseText(result);
        // An interruption takes precedence: the order is still printed, but the status is
        // ExitInterrupted even when that order has a route.
        if (!result.Final) {
            context.Err << "interrupted: the order printed is the best found so far, not final\n";
            return ExitInterrupted;
        }
        // JumpsAfter is -1 when some leg of the final order has no route.
        if (result.JumpsAfter >= 0)
            return ExitOk;
        context.Err << "no order of the plan has a route through every system\n";
        return ExitUnreachable;
    }

    // route and optimise share RunOnUniverse and differ only in the parser and the printer they
    // pass.
    int RunRoute(const TCliContext& context, const QStringList& args)
    {
        return RunOnUniverse(context, QStringLiteral("route"), args, ParseRouteArgs, PrintRoute);
    }

    int RunOptimise(const TCliContext& context, const QStringList& args)
    {
        return RunOnUniverse(context, QStringLiteral("optimise"), args, ParseOptimiseArgs, PrintOptimised);
    }

    // Needs no universe. It takes the json flag and exactly one file.
    int RunParseLog(const TCliContext& context, const QStringList& args)
    {
        const QString command = QStringLiteral("parse-log");
        TArgs parsed;
        QString error;
        if (!SplitArgs(args, {}, { QStringLiteral("json") }, parsed, &error))
            return UsageError(context, command, error);
        // With more than one positional argument, the message names the second one, which is the
        // first that was not expected.
        if (parsed.Positional.size() != 1)
            return UsageError(context, command,
                parsed.Positional.isEmpty()
                    ? QStringLiteral("FILE is required")
                    : QStringLiteral("unexpected argument \"%1\"").arg(parsed.Positional[1]));
        const QString& file = parsed.Positional[0];
        // isFile is false both for a missing path and for a folder, and both get the same message.
        if (!QFileInfo(file).isFile()) {
            context.Err << "error: no log file " << file << '\n';
            return ExitError;
        }
        TLogReader reader;
        const TLogReading reading = reader.Read(file);
        // A problem reported by the reader is printed, but the reading is printed anyway and the
        // status stays ExitOk.
        if (!reader.LastProblem().isEmpty())
            context.Err << reader.LastProblem() << '\n';
        if (parsed.Flags.contains(QStringLiteral("json")))
            context.Out << QJsonDocument(LogReadingJson(reading)).toJson(QJsonDocument::Indented);
        else
            context.Out << LogReadingText(reading);
        return ExitOk;
    }

    // Prints the character when it is not ignored and its system is not the one printed last.
    void PrintMove(const TCliContext& context, const TGalaxy& galaxy, bool json, const QString& name,
        QHash<QString, QString>& printed)
    {
        // printed maps a case-folded character name to the system last printed for it. Example:
        // "Bob" was printed in Abc. A new reading for "bob" in Abc prints nothing; one in Def
        // prints and stores Def.
        const int i = CharacterIndex(galaxy, name);
        // A negative index means the name is not among the galaxy's characters. Ignored characters
        // are skipped like unknown ones.
        if (i < 0 || galaxy.Characters.Object(i)->Ignored)
            return;
        const TLocatedCharacter moved = LocatedCharacterAt(galaxy, i);
        // For a character seen for the first time, operator[] adds an empty entry, and the
        // reference lets the new system be stored in place.
        QString& last = printed[moved.Character.toCaseFolded()];
        if (last == moved.SystemName)
            return;
        last = moved.SystemName;
        if (json)
            context.Out << QJsonDocument(LocatedJson(moved)).toJson(QJsonDocument::Compact) << '\n';
        else
            context.Out << LocatedText({ moved });
        // Each move is flushed at once, so a program reading a pipe sees it while the event loop
        // keeps running.
        context.Out.flush();
    }

    int RunLocate(const TCliContext& context, const QStringList& args)
    {
        TLocateRequest request;
        QString error;
        // The parser decides the home (the command's own --home, or the one given before the
        // command), the day limit, the folders and the ignored characters.
        if (!ParseLocateArgs(args, context.Home, request, &error))
            return UsageError(context, QStringLiteral("locate"), error);
        if (request.Folders.isEmpty()) {
            context.Err << "error: no client folders: name them or list them in "
                        << QDir(request.Home).filePath(ClientFoldersFileName) << '\n';
            return ExitError;
        }
        // Builds a context copy that carries request.Home, so the universe comes from the same
        // home as the client folder list.
        const TCommandUniverse universe
            = OpenCommandUniverse({ request.Home, context.Out, context.Err, context.LeaveToExit });
        if (!universe)
            return ExitError;
        TGalaxy& galaxy = *universe->Galaxy;
        TCharacterTracker tracker(galaxy);
        tracker.IgnoredCharacters = request.Ignored;
        // Problems are printed and flushed as they come, because in follow mode the event loop may
        // run until the process is interrupted.
        QObject::connect(&tracker, &TCharacterTracker::Problem, &tracker, [&context](const QString& text) {
            context.Err << text << '\n';
            context.Err.flush();
        });
        // Only the lines that start with "thread: " are printed. The others returned by
        // StartMonitors are dropped.
        for (const QString& line : tracker.StartMonitors(request.Folders, request.Days))
            if (line.startsWith(QLatin1String("thread: "))) // a folder without logs
                context.Err << line << '\n';
        // No monitor was started for any of the folders, so there is nothing to read.
        if (tracker.MonitorCount() == 0) {
            context.Err << "error: no client folder holds capture/gamelogs/\n";
            return ExitError;
        }
        // The loop is quit by InitialScansFinished. exec is skipped when the scans are already
        // done, so the loop does not wait for that signal.
        QEventLoop loop;
        QObject::connect(&tracker, &TCharacterTracker::InitialScansFinished, &loop, &QEventLoop::quit);
        if (!tracker.InitialScansDone())
            loop.exec();
        // The first listing is read from the galaxy's character table once the initial scans have
        // filled it.
        const std::vector<TLocatedCharacter> located = LocatedCharacters(galaxy);
        if (request.Json)
            context.Out << QJsonDocument(LocatedJson(located)).toJson(QJsonDocument::Indented);
        else
            context.Out << LocatedText(located);
        context.Out.flush();
        if (!request.Follow)
            return ExitOk;
        // Seeding printed with the first listing means follow mode prints only the changes that
        // come after it.
        QHash<QString, QString> printed;
        for (const TLocatedCharacter& c : located)
            printed.insert(c.Character.toCaseFolded(), c.SystemName);
        // The lambda captures locals by reference. They stay valid because the loop.exec below
        // returns only when the loop ends.
        QObject::connect(&tracker, &TCharacterTracker::CharactersChanged, &tracker,
            [&context, &galaxy, &printed, json = request.Json](const TMonitorReading& reading) {
                PrintMove(context, galaxy, json, reading.Reading.CharacterName, printed);
            });
        // Returns whatever exit code ends the loop.
        return loop.exec(); // until interrupted
    }

    int RunCheckUpdate(const TCliContext& context, const QStringList& args)
    {
        // Every argument must be exactly "--json". Giving it more than once is accepted, and
        // anything else is a usage error naming that argument.
        bool json = false;
        for (const QString& arg : args) {
            if (arg != QLatin1String("--json"))
                return UsageError(
                    context, QStringLiteral("check-update"), QStringLiteral("unexpected ") + arg);
            json = true;
        }
        if (!context.CheckVersion) {
            context.Err << "error: check-update is not available in this program\n";
            return ExitError;
        }
        // The settings are read from the home given before the command, since this command has no
        // --home of its own.
        const TOnlineSettings settings
            = LoadOnlineSettings(TIniFile(QDir(context.Home).filePath(SettingsFileName)));
        const TUpdateResult result
            = context.CheckVersion(settings, GetVersionInfo(QStringLiteral("FileVersion")));
        if (json) {
            // A fresh process has no request under way to be refused by.
            const TUpdateOutcome outcome
                = result.Outcome == TUpdateOutcome::Refused ? TUpdateOutcome::Unreachable : result.Outcome;
            const QJsonObject object { { QStringLiteral("outcome"), OutcomeName(outcome) },
                { QStringLiteral("latest"), result.Latest },
                { QStringLiteral("location"), result.Location } };
            context.Out << QJsonDocument(object).toJson(QJsonDocument::Indented);
        } else {
            context.Out << UpdateResultText(result) << '\n';
        }
        // Any error text goes to standard error in both modes, after the result.
        if (!result.Error.isEmpty())
            context.Err << result.Error << '\n';
        // Only Newer and UpToDate count as an answer. Refused, Unreachable and NotConfigured give
        // ExitError.
        const bool known
            = result.Outcome == TUpdateOutcome::Newer || result.Outcome == TUpdateOutcome::UpToDate;
        return known ? ExitOk : ExitError;
    }

    int RunFind(const TCliContext& context, const QStringList& args)
    {
        TFindRequest request;
        QString error;
        if (!ParseFindArgs(args, request, &error))
            return UsageError(context, QStringLiteral("find"), error);
        // Opens the universe with the default map parts, which include more than the routing load
        // used by route and optimise.
        const TCommandUniverse universe = OpenCommandUniverse(context);
        if (!universe)
            return ExitError;
        TGalaxy& galaxy = *universe->Galaxy;
        systemsearch::TSystemCriteria criteria;
        // Reading the groups can throw. The message then says fatal, and the command ends with
        // ExitError.
        try {
            // The routing load leaves the user's groups out.
            userdata::LoadGroups(galaxy);
            userdata::LoadSystemGroups(galaxy);
        } catch (const std::exception& e) {
            context.Err << "fatal: unable to read the groups: " << QString::fromUtf8(e.what()) << '\n';
            return ExitError;
        }
        // Turns group names into group objects. An unknown name fails with the list of known
        // groups.
        if (!FindCriteria(galaxy, request, criteria, &error)) {
            context.Err << "error: " << error << '\n';
            return ExitError;
        }
        // The systems are printed in the order SearchSystems returns them.
        const std::vector<TSystem*> systems = systemsearch::SearchSystems(galaxy, criteria);
        if (request.Json)
            context.Out << QJsonDocument(FindJson(systems)).toJson(QJsonDocument::Indented);
        else
            context.Out << FindText(systems);
        return ExitOk;
    }

    // The universe with its stations, from the --home given after the command when there is one.
    TCommandUniverse OpenStationUniverse(const TCliContext& context, const QString& home)
    {
        // The stations part makes OpenUniverse load everything and then the stations and agents. A
        // --home given after the command wins over the one given before it.
        QString error;
        std::unique_ptr<TUniverse> universe
            = OpenUniverse(home.isEmpty() ? context.Home : home, &error, TUniverseParts::Stations);
        if (!universe)
            context.Err << error << '\n';
        return TCommandUniverse(universe.release(), TUniverseRelease { context.LeaveToExit });
    }

    // The caller builds both the JSON rows and the text before the call, and only one of them is
    // printed.
    void PrintRows(const TCliContext& context, bool json, const QJsonArray& rows, const QString& text)
    {
        if (json)
            context.Out << QJsonDocument(rows).toJson(QJsonDocument::Indented);
        else
            context.Out << text;
    }

    int PrintRanking(
        const TCliContext& context, TGalaxy& galaxy, const TCentralRequest& request, const QString& home)
    {
        TRCProcessor reader(&galaxy);
        reader.OnLog = [&context](const QString& text) { context.Err << "warning: " << text << '\n'; };
        // Load returns 0 on success and MissingFile when the data file is absent. Any other value
        // ends the command with no message here beyond what OnLog printed as warnings.
        const qint32 loaded = reader.Load(RegionCentralDataPath(home));
        if (loaded == TRCProcessor::MissingFile) {
            context.Err << RegionCentralNotFound << '\n';
            return ExitError;
        }
        if (loaded != 0)
            return ExitError;
        // The rows come from the loaded data, and request.Markets is passed through to the
        // ranking.
        const std::vector<TRegionRow> rows = RankRegions(galaxy, request.Markets);
        PrintRows(context, request.Json, RankingJson(rows), RankingText(rows));
        return ExitOk;
    }

    int PrintJumpList(const TCliContext& context, TGalaxy& galaxy, const TCentralRequest& request)
    {
        TAnalysisSolver solver;
        // FindSystem finds the system here because RunCentral checked the name before calling
        // this.
        const TJumpList list
            = JumpList(galaxy, solver, FindSystem(galaxy, request.System), request.WithMarket);
        PrintRows(context, request.Json, JumpListJson(list), JumpListText(list));
        return ExitOk;
    }

    int Generate(const TCliContext& context, TGalaxy& galaxy, const TCentralRequest& request)
    {
        QElapsedTimer clock;
        clock.start();
        // Holds the region printed last. Callbacks for the same region are skipped, and so are
        // values at or past RegionCount, so at most one line is printed per region. Example:
        // callbacks for regions 0, 0 and 1 of 3 print "region: 1/3 ..." and "region: 2/3 ...".
        int reported = -1;
        TCentralOptions options;
        options.Threads = request.Threads;
        options.OnProgress = [&](const TCentralProgress& progress) {
            if (progress.Region == reported || progress.Region >= progress.RegionCount)
                return;
            reported = progress.Region;
            context.Err << QStringLiteral("region: %1/%2, systems %3 of %4, %5 pairs\n")
                               .arg(progress.Region + 1)
                               .arg(progress.RegionCount)
                               .arg(progress.SystemsDone)
                               .arg(progress.SystemCount)
                               .arg(progress.Pairs);
            context.Err.flush();
        };
        // A generation error ends the command before anything is written to the file.
        const TCentralResult result = GenerateRegionCentral(galaxy, options);
        if (!result.Error.isEmpty()) {
            context.Err << "error: " << result.Error << '\n';
            return ExitError;
        }
        QString error;
        // ProgramName is passed along with the data as the name of the writer.
        if (!WriteRegionCentral(request.File, result.Data, ProgramName, &error)) {
            context.Err << "error: " << error << '\n';
            return ExitError;
        }
        // The summary goes to standard error, like the progress. The milliseconds are divided by
        // 1000 and shown with two decimals: 12340 ms prints "12.34 s".
        context.Err << QStringLiteral("wrote %1: %2 regions, %3 pairs in %4 s\n")
                           .arg(request.File)
                           .arg(result.Data.Regions.size())
                           .arg(result.Pairs)
                           .arg(clock.elapsed() / 1000.0, 0, 'f', 2);
        return ExitOk;
    }

    int RunCentral(const TCliContext& context, const QStringList& args)
    {
        TCentralRequest request;
        QString error;
        if (!ParseCentralArgs(args, request, &error))
            return UsageError(context, QStringLiteral("central"), error);
        const TCommandUniverse universe = OpenStationUniverse(context, request.Home);
        if (!universe)
            return ExitError;
        TGalaxy& galaxy = *universe->Galaxy;
        // Applies --prefer for the jumps and generate modes. The ranking only reads the data file,
        // so the parser refuses --prefer there.
        ResetRouting(galaxy, request.Preference);
        switch (request.Mode) {
        case TCentralRequest::TMode::Ranking:
            // The data file is found in the command's own --home when one is given, otherwise in
            // the home given before the command.
            return PrintRanking(
                context, galaxy, request, request.Home.isEmpty() ? context.Home : request.Home);
        case TCentralRequest::TMode::Jumps:
            // Only the jumps mode names a system, and it is checked before any distances are
            // computed.
            if (!AllNamesKnown(context, galaxy, UnknownNames(galaxy, QStringList { request.System })))
                return ExitError;
            return PrintJumpList(context, galaxy, request);
        case TCentralRequest::TMode::Generate:
            return Generate(context, galaxy, request);
        }
        // Reached only when Mode holds a value outside the three listed.
        return ExitError;
    }

    int RunClosest(const TCliContext& context, const QStringList& args)
    {
        TClosestRequest request;
        QString error;
        if (!ParseClosestArgs(args, request, &error))
            return UsageError(context, QStringLiteral("closest"), error);
        const TCommandUniverse universe = OpenStationUniverse(context, request.Home);
        if (!universe)
            return ExitError;
        TGalaxy& galaxy = *universe->Galaxy;
        // The name is checked before the routing is reset, so an unknown system costs no routing
        // work.
        if (!AllNamesKnown(context, galaxy, UnknownNames(galaxy, QStringList { request.System })))
            return ExitError;
        ResetRouting(galaxy, request.Preference);
        TAnalysisSolver solver;
        // Market is true unless --no-market was given.
        const std::vector<TClosestRow> rows
            = Analyse(galaxy, solver, FindSystem(galaxy, request.System), request.Market);
        PrintRows(context, request.Json, ClosestJson(rows), ClosestText(rows));
        return ExitOk;
    }

    // The reference of --near (none without it); false after reporting an unknown name.
    bool NearSystem(const TCliContext& context, const TGalaxy& galaxy, const QString& near, TSystem*& system)
    {
        // system is cleared first, so it is null both without --near and after an unknown name.
        system = nullptr;
        if (near.isEmpty())
            return true;
        if (!AllNamesKnown(context, galaxy, UnknownNames(galaxy, QStringList { near })))
            return false;
        system = FindSystem(galaxy, near);
        return true;
    }

    // Opens the universe with its agents and stations, builds the criteria, finds the items and
    // their jumps, and prints the rows.
    template <class TRequest, class TCriteria, class TItem>
    int RunItemSearch(const TCliContext& context, const QString& command, const QStringList& args,
        bool (*parse)(const QStringList&, TRequest&, QString*),
        bool (*criteriaOf)(const TGalaxy&, const TRequest&, TCriteria&, QString*),
        std::vector<TItem*> (*find)(const TGalaxy&, const TCriteria&, QString*, const QLocale&),
        std::vector<qint32> (*storeJumps)(
            TGalaxy&, const TSystem*, const std::vector<TItem*>&, searchdistances::TDistanceStats*),
        QJsonArray (*json)(const std::vector<TItem*>&, const std::vector<qint32>&),
        QString (*text)(const std::vector<TItem*>&, const std::vector<qint32>&))
    {
        TRequest request;
        QString error;
        if (!parse(args, request, &error))
            return UsageError(context, command, error);
        // The empty home makes OpenStationUniverse use the home given before the command, since
        // these parsers read no --home.
        const TCommandUniverse universe = OpenStationUniverse(context, QString());
        if (!universe)
            return ExitError;
        TGalaxy& galaxy = *universe->Galaxy;
        TCriteria criteria;
        TSystem* near = nullptr;
        // The criteria are built before --near is checked, so a bad criterion is reported first.
        if (!criteriaOf(galaxy, request, criteria, &error)) {
            context.Err << "error: " << error << '\n';
            return ExitError;
        }
        if (!NearSystem(context, galaxy, request.Near, near))
            return ExitError;
        // Reset before the search and the jumps, so the --prefer of this request applies and no
        // exclusions from an earlier request remain.
        ResetRouting(galaxy, request.Preference);
        std::vector<TItem*> items;
        // The search can report a problem through error or by throwing. Both end in the same
        // "error:" line.
        try {
            // The search receives the C locale, independent of the user's settings.
            items = find(galaxy, criteria, &error, QLocale::c());
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (!error.isEmpty()) {
            context.Err << "error: " << error << '\n';
            return ExitError;
        }
        std::vector<qint32> jumps;
        // Without --near, jumps stays empty and the printers get no jump for any item.
        if (near)
            jumps = storeJumps(galaxy, near, items, nullptr);
        PrintRows(context, request.Json, json(items, jumps), text(items, jumps));
        return ExitOk;
    }

    // agents and stations differ only in the functions they hand to RunItemSearch.
    int RunAgents(const TCliContext& context, const QStringList& args)
    {
        return RunItemSearch(context, QStringLiteral("agents"), args, ParseAgentsArgs, AgentCriteria,
            agentsearch::FindAgents, agentsearch::StoreJumps, AgentsJson, AgentsText);
    }

    int RunStations(const TCliContext& context, const QStringList& args)
    {
        return RunItemSearch(context, QStringLiteral("stations"), args, ParseStationsArgs, StationCriteria,
            stationsearch::FindStations, stationsearch::StoreJumps, StationsJson, StationsText);
    }

} // namespace

// Built once, on first call. The order of the entries is the order of the --help listing. Each
// entry gives the name, the argument synopsis and the summary and details shown by --help, then
// the function that runs the command.
const std::vector<TCommand>& Commands()
{
    static const std::vector<TCommand> commands {
        { QStringLiteral("route"),
            QStringLiteral("FROM TO [--via SYSTEM]... [--prefer shortest|high|low] [--avoid SYSTEM]... "
                           "[--block SYSTEM]... [--json]"),
            QStringLiteral("Prints the route from FROM to TO: each system with its security and region, "
                           "then the number of jumps."),
            QStringLiteral(
                "Options:\n"
                "  --via SYSTEM     pass through SYSTEM; repeat for more, in order\n"
                "  --prefer WHAT    shortest (default), high or low security\n"
                "  --avoid SYSTEM   enter SYSTEM only when every way round costs more\n"
                "  --block SYSTEM   never enter SYSTEM\n"
                "  --json           print the route as one JSON object\n"
                "The exclusions stored in custom.db apply as well; the given ones are not stored.\n"
                "Exit status: 0 with a route, 2 when there is none (\"DESTINATION UNREACHABLE\"),\n"
                "1 on errors such as an unknown system name.\n"),
            RunRoute },
        { QStringLiteral("optimise"),
            QStringLiteral(
                "START WAYPOINT... [--end SYSTEM] [--fixed SYSTEM]... [--prefer shortest|high|low] "
                "[--json]"),
            QStringLiteral("Reorders the waypoints as the route planner's optimiser does and prints the "
                           "order, then the jumps before and after."),
            QStringLiteral(
                "The plan is START (checked), the WAYPOINTs unchecked in the order given, and the\n"
                "destination. Checked entries keep their places; the others are reordered between them\n"
                "to the fewest jumps.\n"
                "Options:\n"
                "  --end SYSTEM     the destination, checked; without it the last place is free too\n"
                "  --fixed SYSTEM   check SYSTEM's entries in the plan; repeat for more\n"
                "  --prefer WHAT    shortest (default), high or low security\n"
                "  --json           print the result as one JSON object\n"
                "The exclusions stored in custom.db apply. Jumps read \"unreachable\" when a leg has no\n"
                "route. Progress goes to standard error when it is a terminal; an interrupt (Ctrl+C)\n"
                "stops the search and prints the best order found so far, marked not final.\n"
                "Exit status: 0 with a route, 2 when no order has a route through every system,\n"
                "130 when interrupted, 1 on errors such as an unknown system name.\n"),
            RunOptimise },
        { QStringLiteral("parse-log"), QStringLiteral("FILE [--json]"),
            QStringLiteral("Prints the reading of one game log: the deciding line's kind, the character, "
                           "the system and location it names, its time and the line."),
            QStringLiteral(
                "Options:\n"
                "  --json   print the reading as one JSON object:\n"
                "           {\"kind\", \"character\", \"system\", \"location\", \"time\", \"line\"}\n"
                "The kind is leNone when no line tells where the character is.\n"
                "Exit status: 0 with a reading, 1 when FILE is no file.\n"),
            RunParseLog },
        { QStringLiteral("locate"), QStringLiteral("[--home DIR] [--days N] [--json] [--follow] [FOLDER...]"),
            QStringLiteral("Prints where each character is, from the logs of the game client folders: "
                           "one line per character with its system and region."),
            QStringLiteral(
                "FOLDERs are client installation folders holding capture/gamelogs/; without them the\n"
                "folders of qorclient.cfg in the home folder serve. Characters of ignorechar.cfg are\n"
                "left out. A system name that matches no system reads \"unknown system\".\n"
                "Options:\n"
                "  --home DIR   the folder with map.db, qorclient.cfg and ignorechar.cfg\n"
                "  --days N     read logs written in the last N days only; 0 reads all\n"
                "               (default: limitDays of vudoza.cfg, else 30)\n"
                "  --json       print an array of {\"character\", \"system\", \"region\"}\n"
                "  --follow     keep watching after the first list and print one more line (one JSON\n"
                "               object a line with --json) each time a character moves, until interrupted\n"
                "Exit status: 0, or 1 when no client folder has logs or the universe cannot be read.\n"),
            RunLocate },
        { QStringLiteral("check-update"), QStringLiteral("[--json]"),
            QStringLiteral("Asks the configured version address whether a newer version exists."),
            QStringLiteral(
                "The address is VersionURL in the [online] section of vudoza.cfg in the home folder.\n"
                "Prints \"newer VERSION LOCATION\", \"up-to-date VERSION\", \"unable to connect\" or\n"
                "\"not configured\".\n"
                "Options:\n"
                "  --json           print {\"outcome\", \"latest\", \"location\"}\n"
                "Exit status: 0 when newer or up to date, 1 otherwise.\n"),
            RunCheckUpdate },
        { QStringLiteral("find"),
            QStringLiteral("(--system TEXT | --constellation TEXT | --region TEXT | --note [TEXT] | "
                           "--group NAME... [--all-groups]) [--json]"),
            QStringLiteral(
                "Lists the systems the system search window finds: by name, constellation or region, "
                "by note, or by group."),
            QStringLiteral(
                "Options (one kind of criterion):\n"
                "  --system TEXT         systems whose name contains TEXT, ignoring case\n"
                "  --constellation TEXT  systems whose constellation's name contains TEXT\n"
                "  --region TEXT         systems whose region's name contains TEXT\n"
                "                        (a TEXT of one character lists nothing, as in the window)\n"
                "  --note [TEXT]         systems with a note; with TEXT, whose note contains it,\n"
                "                        ignoring case\n"
                "  --group NAME...       systems in at least one of the named groups; repeat --group\n"
                "                        or give several names after it\n"
                "  --all-groups          with --group: systems in every named group\n"
                "  --json                print an array of {system, security, constellation, region, note}\n"
                "Plain output is one line per system, its fields separated by tabs, in the map's order.\n"
                "Exit status: 0, also when nothing is found; 1 on errors such as an unknown group.\n"),
            RunFind },
        { QStringLiteral("central"),
            QStringLiteral(
                "[--markets] [--json] | --jumps SYSTEM [--with-market] [--prefer shortest|high|low] "
                "[--json] | --generate FILE [--prefer shortest|high|low] [--threads N]"),
            QStringLiteral(
                "Prints each region's central system from data/regionCentral.xml, the jump list of "
                "a central system, or writes the data file."),
            QStringLiteral(
                "Without --jumps or --generate: one row per region (region, central system, average\n"
                "jumps to the region's other systems, systems counted), from DIR/data/regionCentral.xml.\n"
                "  --markets        count and consider only systems with a market\n"
                "  --jumps SYSTEM   every reachable system of SYSTEM's region with its jumps from SYSTEM\n"
                "  --with-market    with --jumps: only systems with a market\n"
                "  --generate FILE  compute every system's tables and write them to FILE, with progress\n"
                "                   on standard error\n"
                "  --threads N      generator threads; 0 (default) uses every core\n"
                "  --prefer WHAT    shortest (default), high or low security, for the distances\n"
                "  --home DIR       the folder with map.db (also accepted before the command)\n"
                "  --json           print the rows as a JSON array\n"
                "Exit status: 0 on success, 1 on errors such as a missing data file or an unknown system.\n"),
            RunCentral },
        { QStringLiteral("closest"),
            QStringLiteral("SYSTEM [--no-market] [--prefer shortest|high|low] [--json]"),
            QStringLiteral("Prints the nearest station of every other region from SYSTEM."),
            QStringLiteral(
                "One row per region other than SYSTEM's: the region, the system of its nearest station,\n"
                "the jumps as the window shows them (systems on the path, both ends counted), the\n"
                "system's security and the station. Regions that cannot be reached have no row.\n"
                "  --no-market      any station, not only those with a market\n"
                "  --prefer WHAT    shortest (default), high or low security\n"
                "  --home DIR       the folder with map.db (also accepted before the command)\n"
                "  --json           print the rows as a JSON array\n"),
            RunClosest },
        { QStringLiteral("agents"),
            QStringLiteral(
                "[--name TEXT] [--faction NAME] [--corporation NAME] [--division NAME] [--region NAME] "
                "[--constellation NAME] [--level OPN] [--quality OPN] [--security OPN] [--standing OPN] "
                "[--implant NAME] [--or] [--near SYSTEM] [--prefer shortest|high|low] [--json]"),
            QStringLiteral("Lists the agents the agent search window finds, with the jumps to a system."),
            QStringLiteral(
                "OPN is an operator and a number: =3, >2, <0.5. The criteria combine with AND, or with\n"
                "OR after --or; at least one is required.\n"
                "  --name TEXT           agents whose name contains TEXT (% and _ match any text and\n"
                "                        any one character)\n"
                "  --faction, --corporation, --division, --region, --constellation NAME\n"
                "                        agents of that faction (of their corporation), corporation,\n"
                "                        division, or in that region or constellation\n"
                "  --level OPN, --quality OPN\n"
                "  --security OPN        the security of the agent's system (compared in tenths)\n"
                "  --standing OPN        the required standing, (level - 1) x 2 + quality x 0.05\n"
                "  --implant NAME        agents whose corporation offers the implant at their level\n"
                "  --near SYSTEM         the jumps from each agent's system to SYSTEM\n"
                "  --prefer WHAT         shortest (default), high or low security, for the jumps\n"
                "  --json                print an array of {agent, faction, corporation, division, level,\n"
                "                        quality, jumps, system, security, standing}; jumps is null\n"
                "                        without --near or without a route\n"
                "Plain output is one line per agent, the window's columns separated by tabs.\n"
                "Exit status: 0, also when nothing is found; 1 on errors such as an unknown name.\n"),
            RunAgents },
        { QStringLiteral("stations"),
            QStringLiteral("[--name TEXT] [--corporation NAME] [--region NAME] [--constellation NAME] "
                           "[--security OPN] [--service NAME...] [--or] [--near SYSTEM] "
                           "[--prefer shortest|high|low] [--json]"),
            QStringLiteral("Lists the stations the station search window finds, with the jumps to a system."),
            QStringLiteral(
                "OPN is an operator and a number: =0.5, >0.4. The criteria combine with AND, or with\n"
                "OR after --or; the services are always all required. At least one criterion or service\n"
                "is required.\n"
                "  --name TEXT           stations whose name contains TEXT\n"
                "  --corporation, --region, --constellation NAME\n"
                "  --security OPN        the security of the station's system (compared in tenths)\n"
                "  --service NAME...     stations offering every named service; repeat --service or\n"
                "                        give several names after it\n"
                "  --near SYSTEM         the jumps from each station's system to SYSTEM\n"
                "  --prefer WHAT         shortest (default), high or low security, for the jumps\n"
                "  --json                print an array of {station, system, security, region,\n"
                "                        corporation, jumps}; jumps is null without --near or a route\n"
                "Exit status: 0, also when nothing is found; 1 on errors such as an unknown name.\n"),
            RunStations },
    };
    return commands;
}

int RunCli(const QStringList& args, const QString& defaultHome, QTextStream& out, QTextStream& err,
    bool leaveToExit, bool progress, TVersionCheck checkVersion)
{
    // Reads the arguments before the command. --help or -h there prints the general help at once,
    // even if a command follows.
    QString home = defaultHome;
    int i = 0;
    while (i < args.size()) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            WriteHelp(out);
            return ExitOk;
        }
        bool matched = false;
        // A missing value, and an empty one such as "--home=", both give the same error.
        if (!OptionValue(args, i, QStringLiteral("home"), home, matched) || (matched && home.isEmpty())) {
            err << "error: --home needs a folder\n";
            return ExitError;
        }
        // OptionValue has already moved i past the option and its value.
        if (matched)
            continue;
        // Any other dash argument before the command is unknown. The first argument without a dash
        // is taken as the command.
        if (arg.startsWith(QLatin1Char('-'))) {
            err << "error: unknown option " << arg << "\nTry '" << ProgramName << " --help'.\n";
            return ExitError;
        }
        break;
    }
    // Without a command, the general help goes to standard error and the status is ExitError.
    if (i >= args.size()) {
        WriteHelp(err);
        return ExitError;
    }
    const TCommand* command = FindCommand(args[i]);
    if (!command) {
        err << "error: unknown command \"" << args[i] << "\"\nTry '" << ProgramName << " --help'.\n";
        return ExitError;
    }
    const QStringList rest = args.mid(i + 1);
    // --help or -h anywhere after the command prints that command's help instead of running it,
    // even when it stands where an option expects a value.
    if (rest.contains(QLatin1String("--help")) || rest.contains(QLatin1String("-h"))) {
        WriteCommandHelp(out, *command);
        return ExitOk;
    }
    // The context carries the resolved home and the caller's streams and switches to every
    // command.
    const TCliContext context { home, out, err, leaveToExit, progress, checkVersion };
    return command->Run(context, rest);
}

QString UpdateResultText(const TUpdateResult& result)
{
    // Refused prints the Unreachable name. Newer prints the version and the location, and
    // NotConfigured leaves the switch and uses OutcomeName.
    switch (result.Outcome) {
    case TUpdateOutcome::Newer:
        return QStringLiteral("newer %1 %2").arg(result.Latest, result.Location);
    case TUpdateOutcome::UpToDate:
        return QStringLiteral("up-to-date %1").arg(result.Latest);
    case TUpdateOutcome::Refused:
    case TUpdateOutcome::Unreachable:
        return OutcomeName(TUpdateOutcome::Unreachable);
    case TUpdateOutcome::NotConfigured:
        break;
    }
    return OutcomeName(result.Outcome);
}

std::unique_ptr<TUniverse> OpenUniverse(const QString& home, QString* error, TUniverseParts parts)
{
    // Sets the error when the caller gave a place for it, and returns an empty pointer. The partly
    // built universe is freed when the function returns.
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return std::unique_ptr<TUniverse>();
    };
    auto universe = std::make_unique<TUniverse>();
    const QString homeProblem = HomeProblem(home);
    if (!homeProblem.isEmpty())
        return fail(QStringLiteral("error: %1").arg(homeProblem));
    const QDir dir(home);
    QString reason;
    // map.db is opened read-only, with the exclusive locking mode set in OpenReadOnly, which keeps
    // its lock until ReleaseLock below.
    universe->Map = OpenReadOnly(dir.filePath(QStringLiteral("map.db")), &reason);
    if (!universe->Map)
        return fail(QStringLiteral("fatal: unable to open map database (%1)").arg(reason));
    // custom.db is copied in one short read, so the application's saves never wait for the
    // tool; an older file's missing tables and columns are added to the copy, empty.
    const QString customPath = dir.filePath(QStringLiteral("custom.db"));
    // Only "no such file" leads to the empty in-memory database. Any other problem is left to
    // OpenSnapshot, which reports its own reason.
    universe->Custom = FileProblem(customPath) == QStringLiteral("no such file")
        ? OpenEmptyCustom(&reason)
        : TDbConnection::OpenSnapshot(customPath, &reason);
    // A failing schema step resets Custom, so the single check below reports it, with the reason
    // from ensureCustomSchema.
    if (universe->Custom && !schema::ensureCustomSchema(universe->Custom->Db(), &reason))
        universe->Custom.reset();
    if (!universe->Custom)
        return fail(QStringLiteral("fatal: unable to open custom database (%1)").arg(reason));

    // Without a folder the galaxy keeps the default colours and writes no colors.cfg.
    universe->Galaxy = std::make_unique<TGalaxy>(QString());
    TGalaxy& galaxy = *universe->Galaxy;
    // The galaxy's folder is the home, and the two connections are handed to it before Load reads
    // through them.
    galaxy.AppFolder = home;
    galaxy.MapConnection = universe->Map->Db();
    galaxy.CustomConnection = universe->Custom->Db();
    try {
        // Routing needs no reference data; the market tests need the stations' operations.
        const bool withStations = parts == TUniverseParts::Stations;
        // The stations part loads Everything, the routing part loads RoutingOnly, and any other
        // part (Map) loads MapOnly.
        galaxy.Load(withStations                   ? TGalaxy::TLoadParts::Everything
                : parts == TUniverseParts::Routing ? TGalaxy::TLoadParts::RoutingOnly
                                                   : TGalaxy::TLoadParts::MapOnly);
        // The jumps are read into a local, used to build the route graph, and only then moved into
        // the galaxy.
        TJumpData jumps = ReadJumps(galaxy, galaxy.MapConnection, {});
        BuildRouteGraph(galaxy, jumps, {});
        AttachJumps(galaxy, std::move(jumps));
        galaxy.Graph->SetSuspended(false);
        // The stored exclusions are loaded after the graph is built and resumed. ResetRouting
        // reloads them the same way for each request.
        galaxy.LoadBlockThresholds();
        // Stations and agents are loaded only for the stations part, through the same handlers the
        // loaders use, with a default host.
        if (withStations)
            TLoadHandlers(galaxy, TLoaderHost {})
                .StationsLoaded(
                    LoadStationsAndAgents(galaxy, galaxy.MapConnection, galaxy.CustomConnection, {}));
    } catch (const std::exception& e) {
        return fail(
            QStringLiteral("fatal: unable to load the universe: %1").arg(QString::fromUtf8(e.what())));
    }
    // The lock is released only on success. On a failure the connection is closed together with
    // the universe.
    ReleaseLock(universe->Map->Db());
    return universe;
}

// These three forward to systemsearch, so the CLI matches system names the same way the system
// search does.
int EditDistance(const QString& a, const QString& b)
{
    return systemsearch::EditDistance(a, b);
}

TSystem* FindSystem(const TGalaxy& galaxy, const QString& name)
{
    return systemsearch::FindSystemByName(galaxy, name);
}

QStringList ClosestNames(const TGalaxy& galaxy, const QString& name, int count)
{
    return systemsearch::ClosestSystemNames(galaxy, name, count);
}

QString PreferenceName(quint8 preference)
{
    // Any value other than PreferHigh or PreferLow reads "shortest".
    switch (preference) {
    case PreferHigh:
        return QStringLiteral("high");
    case PreferLow:
        return QStringLiteral("low");
    default:
        return QStringLiteral("shortest");
    }
}

// Compares each preference's name exactly, case included, so "High" is refused. On failure
// preference is left as it was.
bool PreferenceFromName(const QString& name, quint8& preference)
{
    for (quint8 p : { quint8(PreferHigh), quint8(PreferLow), quint8(PreferShortest) })
        if (PreferenceName(p) == name) {
            preference = p;
            return true;
        }
    return false;
}

bool ParseRouteArgs(const QStringList& args, TRouteRequest& request, QString* error)
{
    // The request is reset first, so fields from an earlier parse never remain.
    request = TRouteRequest();
    TArgs parsed;
    if (!SplitArgs(args,
            { QStringLiteral("via"), QStringLiteral("avoid"), QStringLiteral("block"),
                QStringLiteral("prefer") },
            { QStringLiteral("json") }, parsed, error)
        || !TakePreference(parsed, request.Preference, error))
        return false;
    const QStringList& positional = parsed.Positional;
    // Exactly two positional arguments are needed. With three or more, the third is named as
    // unexpected.
    if (positional.size() != 2)
        return Fail(error,
            positional.size() < 2 ? QStringLiteral("FROM and TO are required")
                                  : QStringLiteral("unexpected argument \"%1\"").arg(positional[2]));
    request.From = positional[0];
    request.To = positional[1];
    // value() gives an empty list for an option that was not given. The order of the --via values
    // is the order of the stops.
    request.Via = parsed.Values.value(QStringLiteral("via"));
    request.Avoid = parsed.Values.value(QStringLiteral("avoid"));
    request.Block = parsed.Values.value(QStringLiteral("block"));
    request.Json = parsed.Flags.contains(QStringLiteral("json"));
    return true;
}

QStringList UnknownNames(const TGalaxy& galaxy, const QStringList& names)
{
    // Each unknown name is listed once, in the order first seen. Example: {"A","X","X"} with only
    // X unknown gives {"X"}.
    QStringList unknown;
    for (const QString& name : names)
        if (!FindSystem(galaxy, name) && !unknown.contains(name))
            unknown << name;
    return unknown;
}

QString ShortName(const QString& name)
{
    // A name up to MaxNameLength is quoted whole. A longer one shows its first 40 characters,
    // "..." and its length, for example ("..." (100 characters)) for a name of 100 characters.
    if (name.size() <= MaxNameLength)
        return QStringLiteral("\"%1\"").arg(name);
    return QStringLiteral("\"%1...\" (%2 characters)").arg(name.left(40)).arg(name.size());
}

QString UnknownNameText(const TGalaxy& galaxy, const QString& name)
{
    // A name longer than MaxNameLength skips the search for close names, since no system can match
    // it.
    if (name.size() > MaxNameLength)
        return QStringLiteral("error: unknown system %1; no system has so long a name").arg(ShortName(name));
    return QStringLiteral("error: unknown system %1; closest: %2")
        .arg(ShortName(name), ClosestNames(galaxy, name).join(QStringLiteral(", ")));
}

QStringList UnknownNames(const TGalaxy& galaxy, const TRouteRequest& request)
{
    // The names are checked in the order From, To, Via, Avoid, Block, so the errors come in that
    // order.
    return UnknownNames(
        galaxy, QStringList { request.From, request.To } + request.Via + request.Avoid + request.Block);
}

TRouteResult PlanRoute(TGalaxy& galaxy, const TRouteRequest& request)
{
    ResetRouting(galaxy, request.Preference);
    // A system's threshold becomes the larger of its current effective threshold and the given
    // one, so --avoid never lowers a block stored in custom.db. A system named by both --avoid and
    // --block ends at the larger of the two.
    auto exclude = [&galaxy](const QStringList& names, qint32 threshold) {
        for (const QString& name : names)
            if (TSystem* system = FindSystem(galaxy, name))
                system->BlockThreshold = std::max(EffectiveThreshold(*system), threshold);
    };
    exclude(request.Avoid, AvoidedThreshold);
    exclude(request.Block, BlockedThreshold);

    // The plan is From, then the --via systems in order, then To. FindSystem finds each of them,
    // since the caller checked the names.
    std::vector<TSystem*> plan { FindSystem(galaxy, request.From) };
    for (const QString& name : request.Via)
        plan.push_back(FindSystem(galaxy, name));
    plan.push_back(FindSystem(galaxy, request.To));

    TRouteResult result;
    // BuildCurrentRoute fills Systems with the route so far and returns whether every leg was
    // reached.
    result.Reachable = BuildCurrentRoute(galaxy, plan, result.Systems);
    if (result.Reachable) {
        // A plan naming one system only: the route is that system, with no jump.
        if (result.Systems.empty())
            result.Systems.push_back(plan.front());
        return result;
    }
    // The failed leg starts where the route so far ends, and RouteList keeps its destination.
    result.LegFrom = result.Systems.empty() ? plan.front() : result.Systems.back();
    // LegTo is null when the route list is empty.
    result.LegTo = galaxy.RouteList.IsEmpty() ? nullptr : galaxy.RouteList.Object(0);
    return result;
}

QString RouteText(const TRouteResult& result)
{
    if (!result.Reachable)
        return QStringLiteral("DESTINATION UNREACHABLE\n");
    // The width is the longest name on the route, so the security column lines up.
    qsizetype width = 0;
    for (const TSystem* system : result.Systems)
        width = std::max(width, system->Name.size());
    QString text;
    // Reserves about 32 characters beyond the name width for each row.
    text.reserve(qsizetype(result.Systems.size()) * (width + 32));
    for (const TSystem* system : result.Systems)
        AppendSystemRow(text, *system, width);
    // The jumps are the systems minus one, so a route of one system prints "0 jumps".
    return text + JumpsText(qint64(result.Systems.size()) - 1) + QLatin1Char('\n');
}

QJsonObject RouteJson(const TRouteRequest& request, const TRouteResult& result)
{
    // The request is echoed back first. Then either the unreachable leg follows, with an empty
    // name for a missing end, or the systems and the jumps.
    QJsonObject json;
    auto names = [](const QStringList& list) { return QJsonArray::fromStringList(list); };
    json[QStringLiteral("from")] = request.From;
    json[QStringLiteral("to")] = request.To;
    json[QStringLiteral("via")] = names(request.Via);
    json[QStringLiteral("prefer")] = PreferenceName(request.Preference);
    json[QStringLiteral("avoid")] = names(request.Avoid);
    json[QStringLiteral("block")] = names(request.Block);
    json[QStringLiteral("reachable")] = result.Reachable;
    if (!result.Reachable) {
        json[QStringLiteral("message")] = QStringLiteral("DESTINATION UNREACHABLE");
        QJsonObject leg;
        leg[QStringLiteral("from")] = result.LegFrom ? result.LegFrom->Name : QString();
        leg[QStringLiteral("to")] = result.LegTo ? result.LegTo->Name : QString();
        json[QStringLiteral("unreachableLeg")] = leg;
        return json;
    }
    QJsonArray systems;
    for (const TSystem* system : result.Systems)
        systems.append(SystemJson(*system));
    json[QStringLiteral("systems")] = systems;
    json[QStringLiteral("jumps")] = qint64(result.Systems.size()) - 1;
    return json;
}

// ---------------------------------------------------------------- optimise

bool ParseOptimiseArgs(const QStringList& args, TOptimiseRequest& request, QString* error)
{
    // The request is reset before the split, so a failed parse leaves it in its default state.
    request = TOptimiseRequest();
    TArgs parsed;
    if (!SplitArgs(args, { QStringLiteral("end"), QStringLiteral("fixed"), QStringLiteral("prefer") },
            { QStringLiteral("json") }, parsed, error)
        || !TakePreference(parsed, request.Preference, error))
        return false;
    const QStringList ends = parsed.Values.value(QStringLiteral("end"));
    // A second --end is refused rather than one of them winning.
    if (ends.size() > 1)
        return Fail(error, QStringLiteral("--end may be given once"));
    // "--end=" gives an empty value, which would otherwise read as no destination.
    if (ends.contains(QString()))
        return Fail(error, QStringLiteral("--end needs a value"));
    if (parsed.Positional.size() < 2)
        return Fail(error, QStringLiteral("START and at least one WAYPOINT are required"));
    request.Start = parsed.Positional[0];
    request.Waypoints = parsed.Positional.mid(1);
    // Without --end, value(0) gives an empty string, which means no destination: the last place of
    // the plan is free as well.
    request.End = ends.value(0);
    request.Fixed = parsed.Values.value(QStringLiteral("fixed"));
    request.Json = parsed.Flags.contains(QStringLiteral("json"));
    return true;
}

QStringList UnknownNames(const TGalaxy& galaxy, const TOptimiseRequest& request)
{
    // The end is checked only when given. The --fixed names are checked as well, so each unknown
    // one is reported with its close matches.
    QStringList names = QStringList { request.Start } + request.Waypoints;
    if (!request.End.isEmpty())
        names << request.End;
    return UnknownNames(galaxy, names + request.Fixed);
}

bool BuildOptimisePlan(const TGalaxy& galaxy, const TOptimiseRequest& request, TPlan& plan, QString* error)
{
    // The start is a fixed entry, the waypoints are free, and a given end is fixed.
    std::vector<TPlanEntry> entries { { FindSystem(galaxy, request.Start), true } };
    for (const QString& name : request.Waypoints)
        entries.push_back({ FindSystem(galaxy, name), false });
    if (!request.End.isEmpty())
        entries.push_back({ FindSystem(galaxy, request.End), true });
    // Guards against null systems, although RunOnUniverse has already checked every name.
    for (const TPlanEntry& entry : entries)
        if (!entry.System)
            return Fail(error, QStringLiteral("the plan names an unknown system"));
    // --fixed marks every entry of that system as fixed. A name that matches no entry of the plan
    // is an error.
    for (const QString& name : request.Fixed) {
        const TSystem* system = FindSystem(galaxy, name);
        bool planned = false;
        for (TPlanEntry& entry : entries)
            if (entry.System == system) {
                entry.Fixed = true;
                planned = true;
            }
        if (!planned)
            return Fail(error, QStringLiteral("--fixed \"%1\" is not in the plan").arg(name));
    }
    // Two entries of one system are refused when they are next to each other or when either of
    // them is free. Two fixed entries further apart are allowed: start A, waypoints B and C, end A
    // is a round trip, while start A followed by waypoint A is refused. Entries are counted from
    // 1, and only the first repeat of each entry is reported.
    QStringList repeats;
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t j = i + 1; j < entries.size(); ++j)
            if (entries[i].System == entries[j].System
                && (j == i + 1 || !entries[i].Fixed || !entries[j].Fixed)) {
                repeats << QStringLiteral("\"%1\" is entry %2 and %3")
                               .arg(entries[i].System->Name)
                               .arg(i + 1)
                               .arg(j + 1);
                break;
            }
    if (!repeats.isEmpty())
        return Fail(error,
            QStringLiteral("the plan repeats a system (%1); a system can be a waypoint once")
                .arg(repeats.join(QStringLiteral(", "))));
    plan.Assign(std::move(entries));
    return true;
}

TOptimiseResult OptimiseRoute(
    TGalaxy& galaxy, const TPlan& plan, quint8 preference, const TOptimiseWatch& watch)
{
    ResetRouting(galaxy, preference);
    // Turns a route length into jumps. Example: a length of 5 gives 4, a length of 0 gives 0, and
    // any negative length gives -1, which marks an order without a route.
    const auto jumps = [&galaxy](const TRoute& route) {
        const qint32 length = FullRouteLength(galaxy, route);
        return length < 0 ? -1 : std::max(length - 1, 0);
    };
    const std::unique_ptr<TRoute> route = BuildPlanRoute(plan);
    TOptimiseResult result;
    result.JumpsBefore = jumps(*route);
    TOptimiseOptions options;
    options.OnError = [&result](const QString& text) { result.Errors << text; };
    TOptimiseStats stats;
    options.Stats = &stats;
    // Starts at the original order's jumps and is updated by the galaxy's progress callback while
    // the optimiser runs.
    qint32 best = result.JumpsBefore;
    QElapsedTimer sinceShown;
    // Prints a progress line and restarts the timer, so the next line comes at least 500 ms later.
    const auto show = [&] {
        watch.Progress(OptimiseProgressText(best)
            + QStringLiteral(" (pass %1, %2 orders tried)").arg(stats.Passes).arg(stats.Candidates));
        sinceShown.start();
    };
    // Asked before every candidate, so it shows the progress too: ProcessEvents would have every
    // candidate check the routing state again. Once stopped, the segments still to come keep
    // their order.
    options.Stop = [&] {
        // Progress is shown only from here, at most every 500 ms, and only when a Progress
        // callback was given.
        if (watch.Progress && sinceShown.elapsed() >= 500)
            show();
        // Once Final is false, watch.Stop is not asked again, and every later call keeps returning
        // true.
        if (result.Final && watch.Stop && watch.Stop())
            result.Final = false;
        return !result.Final;
    };
    // The galaxy's callback is replaced only for this call and restored right after OptimisePlan.
    const auto previousProgress = galaxy.OnOptimiseProgress;
    if (watch.Progress) {
        // Shows a first line at once and starts the timer that the Stop callback reads.
        show();
        galaxy.OnOptimiseProgress = [&best](int jumps) { best = jumps; };
    }
    const TRoute optimised = OptimisePlan(galaxy, *route, options);
    galaxy.OnOptimiseProgress = previousProgress;
    // The order and its jumps come from the optimised route. After an interruption this is the
    // best order found so far.
    result.Order = PlanEntriesOf(optimised);
    result.JumpsAfter = jumps(optimised);
    return result;
}

namespace {

    QString JumpsOrUnreachable(qint32 jumps)
    {
        // Negative jumps, meaning no route, read "unreachable" in the text and null in JSON.
        return jumps < 0 ? QStringLiteral("unreachable") : JumpsText(jumps);
    }

    QJsonValue JumpsJson(qint32 jumps)
    {
        return jumps < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(jumps);
    }

} // namespace

QString OptimiseText(const TOptimiseResult& result)
{
    // The width is the longest name among the entries, so the rows line up, and fixed entries get
    // a "fixed" suffix.
    qsizetype width = 0;
    for (const TPlanEntry& entry : result.Order)
        width = std::max(width, entry.System->Name.size());
    QString text;
    for (const TPlanEntry& entry : result.Order)
        text += SystemRow(*entry.System, width)
            + (entry.Fixed ? QStringLiteral("  fixed\n") : QStringLiteral("\n"));
    // The before and after lines are padded by hand so the two values start in the same column.
    text += QStringLiteral("before: %1\nafter:  %2\n")
                .arg(JumpsOrUnreachable(result.JumpsBefore), JumpsOrUnreachable(result.JumpsAfter));
    if (!result.Final)
        text += QStringLiteral("not final: interrupted, the best order found so far\n");
    return text;
}

QJsonObject OptimiseJson(const TOptimiseRequest& request, const TOptimiseResult& result)
{
    QJsonObject json;
    json[QStringLiteral("start")] = request.Start;
    json[QStringLiteral("waypoints")] = QJsonArray::fromStringList(request.Waypoints);
    // The end is null when none was given.
    json[QStringLiteral("end")]
        = request.End.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(request.End);
    json[QStringLiteral("fixed")] = QJsonArray::fromStringList(request.Fixed);
    json[QStringLiteral("prefer")] = PreferenceName(request.Preference);
    QJsonArray order;
    for (const TPlanEntry& entry : result.Order) {
        QJsonObject system = SystemJson(*entry.System);
        system[QStringLiteral("fixed")] = entry.Fixed;
        order.append(system);
    }
    json[QStringLiteral("order")] = order;
    json[QStringLiteral("jumpsBefore")] = JumpsJson(result.JumpsBefore);
    json[QStringLiteral("jumpsAfter")] = JumpsJson(result.JumpsAfter);
    // reachable follows JumpsAfter alone: false when no order was found with a route.
    json[QStringLiteral("reachable")] = result.JumpsAfter >= 0;
    json[QStringLiteral("final")] = result.Final;
    return json;
}

// ---------------------------------------------------------------- find

bool ParseFindArgs(const QStringList& args, TFindRequest& request, QString* error)
{
    using systemsearch::TSearchPage;
    // The request is reset first. The arguments are read by hand, because --note takes an optional
    // value and --group takes several.
    request = TFindRequest();
    QStringList kinds; // the criteria given, to refuse a mix
    // Records each kind once, so repeating the same kind is no mix.
    const auto kind = [&kinds](const QString& name) {
        if (!kinds.contains(name))
            kinds << name;
    };
    int i = 0;
    while (i < args.size()) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--json")) {
            request.Json = true;
            ++i;
            continue;
        }
        if (arg == QLatin1String("--all-groups")) {
            request.AllGroups = true;
            ++i;
            continue;
        }
        // "--note=TEXT" and "--note TEXT" search for the text. When the next argument starts with
        // "--" or there is none, the request keeps its default for AllNotes. Example: "--note
        // --json" searches every note and prints JSON.
        if (arg == QLatin1String("--note") || arg.startsWith(QLatin1String("--note="))) {
            kind(QStringLiteral("--note"));
            request.Page = TSearchPage::Notes;
            if (arg.startsWith(QLatin1String("--note="))) {
                request.AllNotes = false;
                request.NoteText = arg.mid(7);
                ++i;
            } else if (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--"))) {
                request.AllNotes = false;
                request.NoteText = args[i + 1];
                i += 2;
            } else {
                ++i;
            }
            continue;
        }
        // "--group=NAME" takes one name. A bare --group takes every following argument up to the
        // next one that starts with "--".
        if (arg == QLatin1String("--group") || arg.startsWith(QLatin1String("--group="))) {
            kind(QStringLiteral("--group"));
            request.Page = TSearchPage::Group;
            if (arg.startsWith(QLatin1String("--group="))) {
                request.Groups << arg.mid(8);
                ++i;
                continue;
            }
            const qsizetype before = request.Groups.size();
            for (++i; i < args.size() && !args[i].startsWith(QLatin1String("--")); ++i)
                request.Groups << args[i];
            // Checked for this occurrence only, so a bare --group without names fails even when an
            // earlier --group gave some.
            if (request.Groups.size() == before)
                return Fail(error, QStringLiteral("--group needs a group name"));
            continue;
        }
        // The text criteria go through OptionValue, so unlike --note their value may start with
        // "--".
        const std::pair<const char*, QString*> texts[] = { { "system", &request.SystemText },
            { "constellation", &request.ConstText }, { "region", &request.RegionText } };
        bool matched = false;
        for (const auto& [name, target] : texts) {
            QString value;
            if (!OptionValue(args, i, QLatin1String(name), value, matched))
                return Fail(error, QStringLiteral("--%1 needs a value").arg(QLatin1String(name)));
            if (matched) {
                kind(QStringLiteral("--") + QLatin1String(name));
                request.Page = TSearchPage::System;
                *target = value;
                break;
            }
        }
        // Anything that matched none of the above fails. A dash argument is called an unknown
        // option, anything else an unexpected argument.
        if (!matched)
            return Fail(error,
                arg.startsWith(QLatin1String("--")) ? QStringLiteral("unknown option %1").arg(arg)
                                                    : QStringLiteral("unexpected argument \"%1\"").arg(arg));
    }
    // Exactly one kind of criterion is allowed. The same kind given again is fine, and for the
    // text kinds the last value wins.
    if (kinds.isEmpty())
        return Fail(error,
            QStringLiteral("one of --system, --constellation, --region, --note or --group is required"));
    if (kinds.size() > 1)
        return Fail(error, QStringLiteral("%1 cannot be combined").arg(kinds.join(QStringLiteral(", "))));
    // --all-groups needs the group page, so it is refused with any other kind and when no kind was
    // given.
    if (request.AllGroups && request.Page != TSearchPage::Group)
        return Fail(error, QStringLiteral("--all-groups goes with --group"));
    return true;
}

bool FindCriteria(const TGalaxy& galaxy, const TFindRequest& request, systemsearch::TSystemCriteria& criteria,
    QString* error)
{
    // The criteria are reset and then filled from the request field by field.
    criteria = systemsearch::TSystemCriteria();
    criteria.Page = request.Page;
    criteria.SystemText = request.SystemText;
    criteria.ConstText = request.ConstText;
    criteria.RegionText = request.RegionText;
    criteria.AllNotes = request.AllNotes;
    criteria.NoteText = request.NoteText;
    criteria.AnyGroup = false;
    criteria.Combine
        = request.AllGroups ? systemsearch::TGroupCombine::All : systemsearch::TGroupCombine::Any;
    // Group names are matched exactly, and the first group with that name is taken. Names named
    // twice are added twice, in the order given.
    for (const QString& name : request.Groups) {
        const Tgroup* found = nullptr;
        for (const auto& e : galaxy.Groups)
            if (e.Object->Name == name) {
                found = e.Object;
                break;
            }
        if (!found) {
            QStringList known;
            for (const auto& e : galaxy.Groups)
                known << QLatin1Char('"') + e.Object->Name + QLatin1Char('"');
            // The error lists every known group in quotes, or "none" when the galaxy has no
            // groups.
            return Fail(error,
                QStringLiteral("unknown group \"%1\"; groups: %2")
                    .arg(name, known.isEmpty() ? QStringLiteral("none") : known.join(QStringLiteral(", "))));
        }
        criteria.Ticked.push_back(found);
    }
    return true;
}

namespace {

    QString OneLine(QString text)
    {
        // The backslash goes first, so the escapes added after it are not doubled. "\r\n" is
        // replaced before the single "\n" and "\r", so a Windows line end becomes one "\n" escape
        // instead of two. Example: a, backslash, b, CR LF, c, tab, d reads a\\b\nc\td.
        text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
        text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        text.replace(QLatin1Char('\r'), QStringLiteral("\\n"));
        text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
        return text;
    }

} // namespace

// ---------------------------------------------------------------- interrupts

namespace {

    // Set by the SIGINT handler and read by TInterruptGuard::Interrupted. It is atomic because the
    // handler can run at any point in the polling thread's work.
    std::atomic<bool> InterruptSeen { false };

    // The handler only stores the flag. All other work happens in code that polls it.
    void NoteInterrupt(int)
    {
        InterruptSeen.store(true);
    }

} // namespace

// ---------------------------------------------------------------- central and closest

namespace {

    // The last value of an option given once or more; empty when not given.
    QString LastValue(const TArgs& parsed, const QString& option)
    {
        // value() gives an empty list when the option was not given, so the result is empty then.
        const QStringList values = parsed.Values.value(option);
        return values.isEmpty() ? QString() : values.last();
    }

    QString PaddedRow(const QStringList& cells, const std::vector<qsizetype>& widths)
    {
        // Every cell but the last is padded to its column's width, with two spaces between cells.
        // trimmed then removes the padding that an empty last cell would leave at the end.
        QString line;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                line += QStringLiteral("  ");
            const qsizetype width = widths[std::size_t(i)];
            line += i + 1 < cells.size() ? cells[i].leftJustified(width) : cells[i];
        }
        return line.trimmed() + QLatin1Char('\n');
    }

    QString Table(const std::vector<QStringList>& rows)
    {
        // The widths grow with the longest row, and each one is the longest cell in its column.
        // Example: {"Ab","1"} and {"Abcd","22"} print "Ab    1" and "Abcd  22".
        std::vector<qsizetype> widths;
        for (const QStringList& row : rows) {
            widths.resize(std::max(widths.size(), std::size_t(row.size())), 0);
            for (qsizetype i = 0; i < row.size(); ++i)
                widths[std::size_t(i)] = std::max(widths[std::size_t(i)], row[i].size());
        }
        QString text;
        for (const QStringList& row : rows)
            text += PaddedRow(row, widths);
        return text;
    }

} // namespace

QString FindText(const std::vector<TSystem*>& systems)
{
    QString text;
    // Each field is made single-line with OneLine and the fields are joined with tabs, so a note
    // holding tabs or line ends cannot break a row.
    for (const TSystem* system : systems) {
        QStringList fields = systemsearch::SystemRowTexts(*system);
        for (QString& field : fields)
            field = OneLine(field);
        text += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

QJsonArray FindJson(const std::vector<TSystem*>& systems)
{
    QJsonArray rows;
    for (const TSystem* system : systems) {
        // The fields are taken by position: system, security, constellation, region, note. The
        // security is turned back into a number.
        const QStringList fields = systemsearch::SystemRowTexts(*system);
        QJsonObject row;
        row[QStringLiteral("system")] = fields[0];
        row[QStringLiteral("security")] = fields[1].toDouble();
        row[QStringLiteral("constellation")] = fields[2];
        row[QStringLiteral("region")] = fields[3];
        row[QStringLiteral("note")] = fields[4];
        rows.append(row);
    }
    return rows;
}

} // namespace cli

// ---------------------------------------------------------------- tracking

namespace cli {

QJsonObject LogReadingJson(const TLogReading& reading)
{
    QJsonObject json;
    json[QStringLiteral("kind")] = LogLineKindName(reading.Kind);
    json[QStringLiteral("character")] = reading.CharacterName;
    json[QStringLiteral("system")] = reading.SystemName;
    json[QStringLiteral("location")] = reading.Location;
    // The time is written without a zone, in the same format as the text output.
    json[QStringLiteral("time")] = reading.Time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    json[QStringLiteral("line")] = reading.RawLine;
    return json;
}

QString LogReadingText(const TLogReading& reading)
{
    // The six fields are filled by one multi-argument arg call, so a "%" inside a field is not
    // read as a place for the next value.
    return QStringLiteral(
        "kind:      %1\ncharacter: %2\nsystem:    %3\nlocation:  %4\ntime:      %5\nline:      %6\n")
        .arg(LogLineKindName(reading.Kind), reading.CharacterName, reading.SystemName, reading.Location,
            reading.Time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), reading.RawLine);
}

bool ParseLocateArgs(const QStringList& args, const QString& home, TLocateRequest& request, QString* error)
{
    request = TLocateRequest();
    TArgs parsed;
    // --home and --days take values, and json and follow are flags. Anything else fails in
    // SplitArgs.
    if (!SplitArgs(args, { QStringLiteral("home"), QStringLiteral("days") },
            { QStringLiteral("json"), QStringLiteral("follow") }, parsed, error))
        return false;
    const QStringList homes = parsed.Values.value(QStringLiteral("home"));
    const QStringList days = parsed.Values.value(QStringLiteral("days"));
    if (homes.size() > 1 || days.size() > 1)
        return Fail(error, QStringLiteral("--home and --days may be given once"));
    // The command's own --home wins. Otherwise the home given before the command is used.
    request.Home = homes.value(0, home);
    if (days.isEmpty()) {
        TSettings settings;
        // Without --days, the limit comes from the settings file of the chosen home.
        LoadSettings(TIniFile(QDir(request.Home).filePath(SettingsFileName)), settings);
        request.Days = settings.DayLimit;
    } else {
        bool ok = false;
        request.Days = days[0].toInt(&ok);
        if (!ok)
            return Fail(error, QStringLiteral("--days takes a whole number, not \"%1\"").arg(days[0]));
    }
    const TTrackingFiles files = LoadTrackingFiles(request.Home);
    // Folders named on the command line replace the list from the home folder. The ignored
    // characters always come from the home folder.
    request.Folders = parsed.Positional.isEmpty() ? files.ClientFolders : parsed.Positional;
    request.Ignored = files.IgnoredCharacters;
    request.Json = parsed.Flags.contains(QStringLiteral("json"));
    request.Follow = parsed.Flags.contains(QStringLiteral("follow"));
    return true;
}

TLocatedCharacter LocatedCharacterAt(const TGalaxy& galaxy, int index)
{
    const TCharacterLocation& character = *galaxy.Characters.Object(index);
    // the value part holds the name as reported, also when no system carries it
    const QString reported = galaxy.Characters.Key(index).mid(character.Name.size() + 1);
    // The name of the matched system is used when there is one, otherwise the text as reported.
    return { character.Name, character.System ? character.System->Name : reported, character.System };
}

std::vector<TLocatedCharacter> LocatedCharacters(const TGalaxy& galaxy)
{
    std::vector<TLocatedCharacter> located;
    // A key that ends with "=" has nothing after the separator, which is how the placeholders of
    // characters that never reported are told apart.
    for (int i = 0; i < galaxy.Characters.Count(); ++i) {
        // ignored characters, and the placeholders of those that never reported, are left out
        if (!galaxy.Characters.Object(i)->Ignored && !galaxy.Characters.Key(i).endsWith(QLatin1Char('=')))
            located.push_back(LocatedCharacterAt(galaxy, i));
    }
    return located;
}

QString LocatedText(const std::vector<TLocatedCharacter>& located)
{
    qsizetype width = 0;
    // The width is the longest character name.
    for (const TLocatedCharacter& c : located)
        width = std::max(width, c.Character.size());
    QString text;
    for (const TLocatedCharacter& c : located)
        text += QStringLiteral("%1  %2  %3\n")
                    .arg(c.Character, int(-width))
                    .arg(c.SystemName, c.System ? RegionName(*c.System) : QStringLiteral("unknown system"));
    return text;
}

QJsonObject LocatedJson(const TLocatedCharacter& located)
{
    QJsonObject json;
    json[QStringLiteral("character")] = located.Character;
    json[QStringLiteral("system")] = located.SystemName;
    // The region is null when the reported name matched no system.
    json[QStringLiteral("region")] = located.System ? QJsonValue(RegionName(*located.System)) : QJsonValue();
    return json;
}

QJsonArray LocatedJson(const std::vector<TLocatedCharacter>& located)
{
    QJsonArray array;
    for (const TLocatedCharacter& c : located)
        array.append(LocatedJson(c));
    return array;
}

bool ParseCentralArgs(const QStringList& args, TCentralRequest& request, QString* error)
{
    TArgs parsed;
    // The split comes before the request is reset, so a failed split leaves the request as it was.
    if (!SplitArgs(args,
            { QStringLiteral("home"), QStringLiteral("jumps"), QStringLiteral("generate"),
                QStringLiteral("prefer"), QStringLiteral("threads") },
            { QStringLiteral("markets"), QStringLiteral("with-market"), QStringLiteral("json") }, parsed,
            error))
        return false;
    // The command takes no positional arguments, and the first one is named in the error.
    if (!parsed.Positional.isEmpty())
        return Fail(error, QStringLiteral("unexpected argument \"%1\"").arg(parsed.Positional.first()));
    request = TCentralRequest();
    request.Home = LastValue(parsed, QStringLiteral("home"));
    request.System = LastValue(parsed, QStringLiteral("jumps"));
    request.File = LastValue(parsed, QStringLiteral("generate"));
    request.Markets = parsed.Flags.contains(QStringLiteral("markets"));
    request.WithMarket = parsed.Flags.contains(QStringLiteral("with-market"));
    request.Json = parsed.Flags.contains(QStringLiteral("json"));
    // The mode follows from whether the option was given, not from its value. An empty value is
    // refused just below.
    const bool jumps = parsed.Values.contains(QStringLiteral("jumps"));
    const bool generate = parsed.Values.contains(QStringLiteral("generate"));
    if (jumps && generate)
        return Fail(error, QStringLiteral("--jumps and --generate do not go together"));
    if (jumps && request.System.isEmpty())
        return Fail(error, QStringLiteral("--jumps needs a system"));
    if (generate && request.File.isEmpty())
        return Fail(error, QStringLiteral("--generate needs a file"));
    // Jumps when --jumps was given, Generate when --generate was, and otherwise Ranking.
    request.Mode = jumps ? TCentralRequest::TMode::Jumps
        : generate       ? TCentralRequest::TMode::Generate
                         : TCentralRequest::TMode::Ranking;
    // Each flag and option is allowed only with the mode it belongs to, so a misplaced one fails
    // instead of being silently ignored.
    if (request.WithMarket && !jumps)
        return Fail(error, QStringLiteral("--with-market goes with --jumps"));
    if (request.Markets && request.Mode != TCentralRequest::TMode::Ranking)
        return Fail(error, QStringLiteral("--markets goes with the ranking only"));
    if (request.Json && generate)
        return Fail(error, QStringLiteral("--json does not go with --generate"));
    if (parsed.Values.contains(QStringLiteral("prefer")) && request.Mode == TCentralRequest::TMode::Ranking)
        return Fail(error,
            QStringLiteral("the ranking reads the data file: --prefer goes with --jumps or --generate"));
    if (parsed.Values.contains(QStringLiteral("threads"))) {
        if (!generate)
            return Fail(error, QStringLiteral("--threads goes with --generate"));
        bool ok = false;
        request.Threads = LastValue(parsed, QStringLiteral("threads")).toInt(&ok);
        // The last --threads value must be a whole number from 0 to 1024. The help text says 0
        // means every core.
        if (!ok || request.Threads < 0 || request.Threads > 1024)
            return Fail(error, QStringLiteral("--threads takes a number 0 .. 1024"));
    }
    // The preference is read last, so its errors come after those about the mode.
    return TakePreference(parsed, request.Preference, error);
}

bool ParseClosestArgs(const QStringList& args, TClosestRequest& request, QString* error)
{
    TArgs parsed;
    if (!SplitArgs(args, { QStringLiteral("home"), QStringLiteral("prefer") },
            { QStringLiteral("no-market"), QStringLiteral("json") }, parsed, error))
        return false;
    // Exactly one system is needed. With more, the second positional argument is named.
    if (parsed.Positional.size() != 1)
        return Fail(error,
            parsed.Positional.isEmpty()
                ? QStringLiteral("closest needs a system")
                : QStringLiteral("unexpected argument \"%1\"").arg(parsed.Positional[1]));
    request = TClosestRequest();
    request.Home = LastValue(parsed, QStringLiteral("home"));
    request.System = parsed.Positional.first();
    // Market is on by default and --no-market turns it off.
    request.Market = !parsed.Flags.contains(QStringLiteral("no-market"));
    request.Json = parsed.Flags.contains(QStringLiteral("json"));
    return TakePreference(parsed, request.Preference, error);
}

QJsonArray RankingJson(const std::vector<TRegionRow>& rows)
{
    QJsonArray array;
    for (const TRegionRow& row : rows) {
        QJsonObject entry;
        entry[QStringLiteral("region")] = row.Region->Name;
        entry[QStringLiteral("central")] = row.Central->Name;
        // The average goes through AverageText and back, so the JSON number has the same rounding
        // as the table.
        entry[QStringLiteral("average")] = AverageText(row.Average).toDouble();
        entry[QStringLiteral("count")] = row.Count;
        array.append(entry);
    }
    return array;
}

QString RankingText(const std::vector<TRegionRow>& rows)
{
    std::vector<QStringList> table;
    for (const TRegionRow& row : rows)
        table.push_back(
            { row.Region->Name, row.Central->Name, AverageText(row.Average), QString::number(row.Count) });
    return Table(table);
}

QJsonArray JumpListJson(const TJumpList& list)
{
    QJsonArray array;
    for (const TJumpRow& row : list.Rows) {
        QJsonObject entry;
        entry[QStringLiteral("system")] = row.System->Name;
        entry[QStringLiteral("jumps")] = row.Jumps;
        array.append(entry);
    }
    return array;
}

QString JumpListText(const TJumpList& list)
{
    std::vector<QStringList> table;
    // Two columns, system and jumps, aligned by Table.
    for (const TJumpRow& row : list.Rows)
        table.push_back({ row.System->Name, QString::number(row.Jumps) });
    return Table(table);
}

QJsonArray ClosestJson(const std::vector<TClosestRow>& rows)
{
    QJsonArray array;
    for (const TClosestRow& row : rows) {
        QJsonObject entry;
        // A row without a region shows "unknown", both in JSON and in the table.
        entry[QStringLiteral("region")] = row.Region ? row.Region->Name : QStringLiteral("unknown");
        entry[QStringLiteral("system")] = row.System->Name;
        entry[QStringLiteral("jumps")] = row.Jumps;
        entry[QStringLiteral("security")] = SecurityText(row.System->Security).toDouble();
        entry[QStringLiteral("station")] = row.Station->Name;
        array.append(entry);
    }
    return array;
}

QString ClosestText(const std::vector<TClosestRow>& rows)
{
    std::vector<QStringList> table;
    for (const TClosestRow& row : rows)
        table.push_back({ row.Region ? row.Region->Name : QStringLiteral("unknown"), row.System->Name,
            QString::number(row.Jumps), SecurityText(row.System->Security), row.Station->Name });
    return Table(table);
}

TInterruptGuard::TInterruptGuard()
{
    // The flag is cleared first, so an interrupt seen under an earlier guard does not stop this
    // run. The previous handler is kept for the destructor.
    InterruptSeen.store(false);
    m_previous = std::signal(SIGINT, NoteInterrupt);
}

TInterruptGuard::~TInterruptGuard()
{
    // If installing the handler failed, the default action is put back instead of an error value.
    std::signal(SIGINT, m_previous == SIG_ERR ? SIG_DFL : m_previous);
}

bool TInterruptGuard::Interrupted() const
{
    // Reads the flag that NoteInterrupt sets. It stays set until the next guard is constructed.
    return InterruptSeen.load();
}

} // namespace cli
