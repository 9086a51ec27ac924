// qormap-cli central: each region's central system, a central system's jump list, and the
// generator of the data file.
#include "cli/cliparts.h"

#include "analysis/uAnalysisSolver.h"
#include "analysis/uProcessRegionCentral.h"
#include "analysis/uRegionCentralTask.h"

#include <QElapsedTimer>

namespace cli {

namespace {

    int PrintRanking(
        const TCliContext& context, TGalaxy& galaxy, const TCentralRequest& request, const QString& home)
    {
        // Loads the region-central data file into the galaxy and ranks the regions from it. Load
        // warnings go to standard error, each prefixed with "warning:".
        TRCProcessor reader(&galaxy);
        reader.OnLog = [&context](const QString& text) { context.Err << "warning: " << text << '\n'; };
        const qint32 loaded = reader.Load(RegionCentralDataPath(home));
        // A missing data file gets its own message.
        if (loaded == TRCProcessor::MissingFile) {
            context.Err << RegionCentralNotFound << '\n';
            return ExitError;
        }
        // Any other non-zero load result fails. Nothing is printed here beyond what OnLog already
        // reported.
        if (loaded != 0)
            return ExitError;
        // request.Markets limits the ranking to systems with a market, as the --markets help
        // states.
        const std::vector<TRegionRow> rows = RankRegions(galaxy, request.Markets);
        PrintRows(context, request.Json, RankingJson(rows), RankingText(rows));
        return ExitOk;
    }

    int PrintJumpList(const TCliContext& context, TGalaxy& galaxy, const TCentralRequest& request)
    {
        TAnalysisSolver solver;
        // FindSystem's result is used without a null test. RunCentral has already checked the name
        // with AllNamesKnown before calling this.
        const TJumpList list
            = JumpList(galaxy, solver, FindSystem(galaxy, request.System), request.WithMarket);
        PrintRows(context, request.Json, JumpListJson(list), JumpListText(list));
        return ExitOk;
    }

    int Generate(const TCliContext& context, TGalaxy& galaxy, const TCentralRequest& request)
    {
        QElapsedTimer clock;
        clock.start();
        // Starts at -1 so the first progress report, for region 0, is printed.
        int reported = -1;
        TCentralOptions options;
        options.Threads = request.Threads;
        options.OnProgress = [&](const TCentralProgress& progress) {
            // One line per region: reports are skipped while the region index is unchanged, or
            // once it reaches RegionCount.
            if (progress.Region == reported || progress.Region >= progress.RegionCount)
                return;
            reported = progress.Region;
            // Regions are shown from 1: index 0 of 12 prints "region: 1/12".
            context.Err << QStringLiteral("region: %1/%2, systems %3 of %4, %5 pairs\n")
                               .arg(progress.Region + 1)
                               .arg(progress.RegionCount)
                               .arg(progress.SystemsDone)
                               .arg(progress.SystemCount)
                               .arg(progress.Pairs);
            // Flushed at once so each line appears while the generation is still running.
            context.Err.flush();
        };
        // The callback captures reported and context by reference, and both outlive this call.
        const TCentralResult result = GenerateRegionCentral(galaxy, options);
        if (!result.Error.isEmpty()) {
            context.Err << "error: " << result.Error << '\n';
            return ExitError;
        }
        QString error;
        // The file is written only after the generation succeeded, and ProgramName goes along with
        // the data.
        if (!WriteRegionCentral(request.File, result.Data, ProgramName, &error)) {
            context.Err << "error: " << error << '\n';
            return ExitError;
        }
        // Elapsed milliseconds are shown as seconds with two decimals: 12340 ms prints "12.34 s".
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
        // Arguments are parsed before the universe is opened, so usage errors show without loading
        // any data.
        if (!ParseCentralArgs(args, request, &error))
            return UsageError(context, QStringLiteral("central"), error);
        const TCommandUniverse universe = OpenCommandUniverse(context, TUniverseParts::Stations);
        if (!universe)
            return ExitError;
        TGalaxy& galaxy = *universe->Galaxy;
        // Routing is reset to the requested preference in every mode, before the switch picks the
        // action.
        ResetRouting(galaxy, request.Preference);
        switch (request.Mode) {
        case TCentralRequest::TMode::Ranking:
            return PrintRanking(context, galaxy, request, context.Home);
        case TCentralRequest::TMode::Jumps:
            // The system name is checked here because PrintJumpList relies on it being known.
            if (!AllNamesKnown(context, galaxy, UnknownNames(galaxy, QStringList { request.System })))
                return ExitError;
            return PrintJumpList(context, galaxy, request);
        case TCentralRequest::TMode::Generate:
            return Generate(context, galaxy, request);
        }
        // Reached only if Mode holds a value not handled in the switch.
        return ExitError;
    }

} // namespace

const TCommand& CentralCommand()
{
    // A function-local static, built on the first call. Forms lists the option combinations that
    // ParseCentralArgs accepts.
    static const TCommand command {
        .Name = QStringLiteral("central"),
        .Options = {
            { .Name = QStringLiteral("markets"), .Help = QStringLiteral("count and consider only systems with a market") },
            { .Name = QStringLiteral("jumps"), .Kind = TOptionKind::Value, .Value = QStringLiteral("SYSTEM"),
                .Help = QStringLiteral("every reachable system of SYSTEM's region with its jumps from SYSTEM") },
            { .Name = QStringLiteral("with-market"), .Help = QStringLiteral("with --jumps: only systems with a market") },
            { .Name = QStringLiteral("generate"), .Kind = TOptionKind::Value, .Value = QStringLiteral("FILE"),
                .Help = QStringLiteral("compute every system's tables and write them to FILE, with progress\non standard error") },
            { .Name = QStringLiteral("threads"), .Kind = TOptionKind::Value, .Value = QStringLiteral("N"),
                .Help = QStringLiteral("generator threads; 0 (default) uses every core") },
            PreferOption(QStringLiteral("shortest (default), high or low security, for the distances")),
            JsonOption(QStringLiteral("print the rows as a JSON array")),
        },
        .Forms = { QStringLiteral("[markets] [json]"), QStringLiteral("jumps [with-market] [prefer] [json]"),
            QStringLiteral("generate [prefer] [threads]") },
        .Summary = QStringLiteral("Prints each region's central system from data/regionCentral.xml, the jump list "
                                  "of a central system, or writes the data file."),
        .Intro = QStringLiteral(
            "Without --jumps or --generate: one row per region (region, central system, average\n"
            "jumps to the region's other systems, systems counted), from DIR/data/regionCentral.xml.\n"),
        .Notes = QStringLiteral(
            "Exit status: 0 on success, 1 on errors such as a missing data file or an unknown system.\n"),
        .Run = RunCentral,
    };
    return command;
}

bool ParseCentralArgs(const QStringList& args, TCentralRequest& request, QString* error)
{
    TArgs parsed;
    // Splits before resetting request, so a split failure leaves request as it was.
    if (!SplitArgs(CentralCommand(), args, parsed, error))
        return false;
    request = TCentralRequest();
    request.System = parsed.Last(QStringLiteral("jumps"));
    request.File = parsed.Last(QStringLiteral("generate"));
    request.Markets = parsed.Flags.contains(QStringLiteral("markets"));
    request.WithMarket = parsed.Flags.contains(QStringLiteral("with-market"));
    request.Json = parsed.Flags.contains(QStringLiteral("json"));
    // Presence is tested in Values rather than through the text, so an option given an empty value
    // can be told apart from one that is absent.
    const bool jumps = parsed.Values.contains(QStringLiteral("jumps"));
    const bool generate = parsed.Values.contains(QStringLiteral("generate"));
    // The checks run in a fixed order, and the first conflict returns its message: the two modes
    // exclude each other and each needs a value, then the flags are checked against the chosen
    // mode.
    if (jumps && generate)
        return Fail(error, QStringLiteral("--jumps and --generate do not go together"));
    if (jumps && request.System.isEmpty())
        return Fail(error, QStringLiteral("--jumps needs a system"));
    if (generate && request.File.isEmpty())
        return Fail(error, QStringLiteral("--generate needs a file"));
    // --jumps and --generate together were already refused above, so only one of them can pick the
    // mode here.
    request.Mode = jumps ? TCentralRequest::TMode::Jumps
        : generate       ? TCentralRequest::TMode::Generate
                         : TCentralRequest::TMode::Ranking;
    if (request.WithMarket && !jumps)
        return Fail(error, QStringLiteral("--with-market goes with --jumps"));
    if (request.Markets && request.Mode != TCentralRequest::TMode::Ranking)
        return Fail(error, QStringLiteral("--markets goes with the ranking only"));
    if (request.Json && generate)
        return Fail(error, QStringLiteral("--json does not go with --generate"));
    // The ranking takes its distances from the data file, so a routing preference has no effect on
    // it and is refused.
    if (parsed.Values.contains(QStringLiteral("prefer")) && request.Mode == TCentralRequest::TMode::Ranking)
        return Fail(error,
            QStringLiteral("the ranking reads the data file: --prefer goes with --jumps or --generate"));
    if (parsed.Values.contains(QStringLiteral("threads"))) {
        if (!generate)
            return Fail(error, QStringLiteral("--threads goes with --generate"));
        bool ok = false;
        request.Threads = parsed.Last(QStringLiteral("threads")).toInt(&ok);
        // "abc", -1 and 1025 are all refused, and 0 stands for every core.
        if (!ok || request.Threads < 0 || request.Threads > 1024)
            return Fail(error, QStringLiteral("--threads takes a number 0 .. 1024"));
    }
    // The preference is taken last, after every conflict check has passed.
    return TakePreference(parsed, request.Preference, error);
}

QJsonArray RankingJson(const std::vector<TRegionRow>& rows)
{
    QJsonArray array;
    for (const TRegionRow& row : rows) {
        QJsonObject entry;
        entry[QStringLiteral("region")] = row.Region->Name;
        entry[QStringLiteral("central")] = row.Central->Name;
        // The average goes through AverageText and back to a number, so the JSON shows the same
        // rounding as the table.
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
        // Jumps are written as JSON numbers, one object per reachable system.
        entry[QStringLiteral("jumps")] = row.Jumps;
        array.append(entry);
    }
    return array;
}

QString JumpListText(const TJumpList& list)
{
    std::vector<QStringList> table;
    for (const TJumpRow& row : list.Rows)
        table.push_back({ row.System->Name, QString::number(row.Jumps) });
    return Table(table);
}

} // namespace cli
