// qormap-cli closest: the nearest station of every other region.
#include "cli/cliparts.h"

#include "analysis/uAnalysisSolver.h"

namespace cli {

namespace {

    // Each step may end the command with ExitError: a bad argument before anything is opened, then
    // the universe, then an unknown system name. Only after all three pass does the analysis run
    // and the rows print.
    int RunClosest(const TCliContext& context, const QStringList& args)
    {
        TClosestRequest request;
        QString error;
        if (!ParseClosestArgs(args, request, &error))
            return UsageError(context, QStringLiteral("closest"), error);
        // Stations loads the stations and their operations, which the market test in Analyse
        // reads; Routing would leave them out.
        const TCommandUniverse universe = OpenCommandUniverse(context, TUniverseParts::Stations);
        if (!universe)
            return ExitError;
        TGalaxy& galaxy = *universe->Galaxy;
        // A one-name list reuses the shared report, which lists the closest known names. Once this
        // passes, FindSystem below cannot come back null.
        if (!AllNamesKnown(context, galaxy, UnknownNames(galaxy, QStringList { request.System })))
            return ExitError;
        // Sets --prefer and reloads only the stored exclusions, so the jump counts follow the
        // requested security preference.
        ResetRouting(galaxy, request.Preference);
        TAnalysisSolver solver;
        const std::vector<TClosestRow> rows
            = Analyse(galaxy, solver, FindSystem(galaxy, request.System), request.Market);
        PrintRows(context, request.Json, ClosestJson(rows), ClosestText(rows));
        return ExitOk;
    }

} // namespace

const TCommand& ClosestCommand()
{
    // Built once on first call; ParseClosestArgs splits arguments against this same option list.
    static const TCommand command {
        .Name = QStringLiteral("closest"),
        .Operands = QStringLiteral("SYSTEM"),
        .Options = {
            { .Name = QStringLiteral("no-market"), .Help = QStringLiteral("any station, not only those with a market") },
            PreferOption(QStringLiteral("shortest (default), high or low security")),
            JsonOption(QStringLiteral("print the rows as a JSON array")),
        },
        .Summary = QStringLiteral("Prints the nearest station of every other region from SYSTEM."),
        .Intro = QStringLiteral(
            "One row per region other than SYSTEM's: the region, the system of its nearest station,\n"
            "the jumps as the window shows them (systems on the path, both ends counted), the\n"
            "system's security and the station. Regions that cannot be reached have no row.\n"),
        .Run = RunClosest,
    };
    return command;
}

bool ParseClosestArgs(const QStringList& args, TClosestRequest& request, QString* error)
{
    TArgs parsed;
    if (!SplitArgs(ClosestCommand(), args, parsed, error))
        return false;
    // Exactly one operand. With "closest A B" the message names "B", the first extra one.
    if (parsed.Positional.size() != 1)
        return Fail(error,
            parsed.Positional.isEmpty()
                ? QStringLiteral("closest needs a system")
                : QStringLiteral("unexpected argument \"%1\"").arg(parsed.Positional[1]));
    // Starts from defaults, so nothing from an earlier parse survives. Market stays true unless
    // --no-market is given.
    request = TClosestRequest();
    request.System = parsed.Positional.first();
    request.Market = !parsed.Flags.contains(QStringLiteral("no-market"));
    request.Json = parsed.Flags.contains(QStringLiteral("json"));
    return TakePreference(parsed, request.Preference, error);
}

// Rows keep the order Analyse returned. Security goes out as a number parsed from its text, so it
// matches the text table.
QJsonArray ClosestJson(const std::vector<TClosestRow>& rows)
{
    QJsonArray array;
    for (const TClosestRow& row : rows) {
        QJsonObject entry;
        entry[QStringLiteral("region")] = row.Region ? row.Region->Name : QStringLiteral("unknown");
        entry[QStringLiteral("system")] = row.System->Name;
        entry[QStringLiteral("jumps")] = row.Jumps;
        entry[QStringLiteral("security")] = SecurityText(row.System->Security).toDouble();
        entry[QStringLiteral("station")] = row.Station->Name;
        array.append(entry);
    }
    return array;
}

// Table pads each column but the last to its widest cell.
QString ClosestText(const std::vector<TClosestRow>& rows)
{
    std::vector<QStringList> table;
    for (const TClosestRow& row : rows)
        table.push_back({ row.Region ? row.Region->Name : QStringLiteral("unknown"), row.System->Name,
            QString::number(row.Jumps), SecurityText(row.System->Security), row.Station->Name });
    return Table(table);
}

} // namespace cli
