// qormap-cli optimise: the planner's waypoint optimiser over a plan given on the command line.
#include "cli/cliparts.h"

#include "routing/uPermute.h"
#include "routing/uRoute.h"

#include <QElapsedTimer>
#include <QJsonDocument>

#include <algorithm>

namespace cli {

namespace {

    // Reorders a plan's waypoints with the route planner's optimiser and prints the new order with
    // the jump counts before and after. ParseOptimiseArgs fills a request, RunOnUniverse hands it
    // to PrintOptimised, and PrintOptimised builds the plan with BuildOptimisePlan, runs
    // OptimiseRoute and prints through OptimiseText or OptimiseJson. OptimiseRoute resets the
    // galaxy's routing state for the chosen preference and swaps its own handler into
    // galaxy.OnOptimiseProgress only for the length of the search. A negative jump count means
    // unreachable at every stage. The exit status tests the interruption before reachability.
    int PrintOptimised(const TCliContext& context, TGalaxy& galaxy, const TOptimiseRequest& request)
    {
        TPlan plan;
        QString error;
        if (!BuildOptimisePlan(galaxy, request, plan, &error))
            return UsageError(context, QStringLiteral("optimise"), error);
        // watch.Stop polls the interrupt guard, which lives until this function returns, so an
        // interrupt at any point of the search becomes a stop request.
        TOptimiseWatch watch;
        const TInterruptGuard interrupt;
        watch.Stop = [&interrupt] { return interrupt.Interrupted(); };
        bool progressShown = false;
        // Without this, watch.Progress stays empty and OptimiseRoute neither draws progress nor
        // installs its progress handler on the galaxy.
        if (context.Progress)
            watch.Progress = [&context, &progressShown](const QString& text) {
                // One line, rewritten in place; the blanks clear what a longer line left.
                context.Err << '\r' << text.leftJustified(72) << Qt::flush;
                progressShown = true;
            };
        const TOptimiseResult result = OptimiseRoute(galaxy, plan, request.Preference, watch);
        // Ends the line that was being rewritten in place, so the error lines and the status
        // messages below start on a line of their own.
        if (progressShown)
            context.Err << '\n';
        for (const QString& text : result.Errors)
            context.Err << "error while optimising: " << text << '\n';
        if (request.Json)
            context.Out << QJsonDocument(OptimiseJson(request, result)).toJson(QJsonDocument::Indented);
        else
            context.Out << OptimiseText(result);
        // This runs before the reachability test, so an interrupted search exits with
        // ExitInterrupted even when the best order found so far has a route.
        if (!result.Final) {
            context.Err << "interrupted: the order printed is the best found so far, not final\n";
            return ExitInterrupted;
        }
        // JumpsAfter is -1 when some leg of the optimised order has no route; zero or more means
        // every leg has one.
        if (result.JumpsAfter >= 0)
            return ExitOk;
        context.Err << "no order of the plan has a route through every system\n";
        return ExitUnreachable;
    }

    int RunOptimise(const TCliContext& context, const QStringList& args)
    {
        return RunOnUniverse(context, QStringLiteral("optimise"), args, ParseOptimiseArgs, PrintOptimised);
    }

    // Maps the -1 that OptimiseRoute's jump counter gives for a missing route to the word
    // "unreachable"; any count of zero or more goes through JumpsText.
    QString JumpsOrUnreachable(qint32 jumps)
    {
        return jumps < 0 ? QStringLiteral("unreachable") : JumpsText(jumps);
    }

    // JSON shows the missing route as null, not as -1.
    QJsonValue JumpsOrNull(qint32 jumps)
    {
        return jumps < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(jumps);
    }

} // namespace

// Built once, on the first call, as a function-local static; ParseOptimiseArgs asks for it on
// every parse so that SplitArgs knows the options.
const TCommand& OptimiseCommand()
{
    static const TCommand command {
        .Name = QStringLiteral("optimise"),
        .Operands = QStringLiteral("START WAYPOINT..."),
        .Options = {
            { .Name = QStringLiteral("end"), .Kind = TOptionKind::Value, .Value = QStringLiteral("SYSTEM"),
                .Help = QStringLiteral("the destination, checked; without it the last place is free too") },
            { .Name = QStringLiteral("fixed"), .Kind = TOptionKind::Value, .Value = QStringLiteral("SYSTEM"), .Repeats = true,
                .Help = QStringLiteral("check SYSTEM's entries in the plan; repeat for more") },
            PreferOption(QStringLiteral("shortest (default), high or low security")),
            JsonOption(QStringLiteral("print the result as one JSON object")),
        },
        .Summary = QStringLiteral("Reorders the waypoints as the route planner's optimiser does and prints the "
                                  "order, then the jumps before and after."),
        .Intro = QStringLiteral(
            "The plan is START (checked), the WAYPOINTs unchecked in the order given, and the\n"
            "destination. Checked entries keep their places; the others are reordered between them\n"
            "to the fewest jumps.\n"),
        .Notes = QStringLiteral(
            "The exclusions stored in custom.db apply. Jumps read \"unreachable\" when a leg has no\n"
            "route. Progress goes to standard error when it is a terminal; an interrupt (Ctrl+C)\n"
            "stops the search and prints the best order found so far, marked not final.\n"
            "Exit status: 0 with a route, 2 when no order has a route through every system,\n"
            "130 when interrupted, 1 on errors such as an unknown system name.\n"),
        .Run = RunOptimise,
    };
    return command;
}

bool ParseOptimiseArgs(const QStringList& args, TOptimiseRequest& request, QString* error)
{
    // Clears the request first, so a call that fails part-way leaves nothing from an earlier call
    // behind.
    request = TOptimiseRequest();
    TArgs parsed;
    if (!SplitArgs(OptimiseCommand(), args, parsed, error) || !TakePreference(parsed, request.Preference, error))
        return false;
    const QStringList ends = parsed.Values.value(QStringLiteral("end"));
    // Only one destination can be given, so a second --end value is an error rather than
    // overriding the first.
    if (ends.size() > 1)
        return Fail(error, QStringLiteral("--end may be given once"));
    // An empty value, such as "--end=", is refused here; later code reads an empty End as no
    // destination at all.
    if (ends.contains(QString()))
        return Fail(error, QStringLiteral("--end needs a value"));
    // Two positionals at least: START and one WAYPOINT, since a plan with nothing to reorder has
    // no point.
    if (parsed.Positional.size() < 2)
        return Fail(error, QStringLiteral("START and at least one WAYPOINT are required"));
    request.Start = parsed.Positional[0];
    request.Waypoints = parsed.Positional.mid(1);
    // value(0) gives an empty string when --end is absent, which BuildOptimisePlan and
    // OptimiseJson treat as a free last place.
    request.End = ends.value(0);
    request.Fixed = parsed.Values.value(QStringLiteral("fixed"));
    request.Json = parsed.Flags.contains(QStringLiteral("json"));
    return true;
}

// Gathers every name the request uses, the --fixed ones included, and passes them to the overload
// that takes a plain list.
QStringList UnknownNames(const TGalaxy& galaxy, const TOptimiseRequest& request)
{
    QStringList names = QStringList { request.Start } + request.Waypoints;
    if (!request.End.isEmpty())
        names << request.End;
    return UnknownNames(galaxy, names + request.Fixed);
}

bool BuildOptimisePlan(const TGalaxy& galaxy, const TOptimiseRequest& request, TPlan& plan, QString* error)
{
    // The start is always the first entry and is always checked; waypoints go in unchecked, in the
    // order given.
    std::vector<TPlanEntry> entries { { FindSystem(galaxy, request.Start), true } };
    for (const QString& name : request.Waypoints)
        entries.push_back({ FindSystem(galaxy, name), false });
    // A given destination is appended checked; without one the last waypoint is just as free to
    // move as the others.
    if (!request.End.isEmpty())
        entries.push_back({ FindSystem(galaxy, request.End), true });
    // Any name that FindSystem cannot resolve gives a null system and fails the whole plan.
    for (const TPlanEntry& entry : entries)
        if (!entry.System)
            return Fail(error, QStringLiteral("the plan names an unknown system"));
    // --fixed checks every entry holding that system. Since no entry is null by now, an unknown
    // name matches nothing and fails as "not in the plan".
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
    // A system may appear twice only when both copies are checked and not next to each other. For
    // A(checked) B A(checked) this passes; for A B A with the last copy unchecked it reports
    // "entry 1 and 3". Entry numbers count from one, and the break keeps to the first later copy
    // of each entry.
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
    // The entries are moved into the plan; the local vector is not used afterwards.
    plan.Assign(std::move(entries));
    return true;
}

TOptimiseResult OptimiseRoute(
    TGalaxy& galaxy, const TPlan& plan, quint8 preference, const TOptimiseWatch& watch)
{
    // Routing state is reset for the preference before any route is measured, so both the before
    // and after counts use the same rules.
    ResetRouting(galaxy, preference);
    // A negative length means a missing leg and gives -1; otherwise jumps are the length less one,
    // clamped at zero. A length of 5 gives 4 jumps, and 0 gives 0.
    const auto jumps = [&galaxy](const TRoute& route) {
        const qint32 length = FullRouteLength(galaxy, route);
        return length < 0 ? -1 : std::max(length - 1, 0);
    };
    // The unoptimised route is measured first, for JumpsBefore.
    const std::unique_ptr<TRoute> route = BuildPlanRoute(plan);
    TOptimiseResult result;
    result.JumpsBefore = jumps(*route);
    TOptimiseOptions options;
    // Errors from the optimiser are gathered into the result; PrintOptimised prints them.
    options.OnError = [&result](const QString& text) { result.Errors << text; };
    TOptimiseStats stats;
    options.Stats = &stats;
    // best starts at the before count and is raised or lowered only through the galaxy's progress
    // handler set below.
    qint32 best = result.JumpsBefore;
    QElapsedTimer sinceShown;
    // Draws the current best count with the pass and candidate counts, then restarts the timer
    // that paces the next draw.
    const auto show = [&] {
        watch.Progress(OptimiseProgressText(best)
            + QStringLiteral(" (pass %1, %2 orders tried)").arg(stats.Passes).arg(stats.Candidates));
        sinceShown.start();
    };
    // Asked before every candidate, so it shows the progress too: ProcessEvents would have every
    // candidate check the routing state again. Once stopped, the segments still to come keep
    // their order.
    options.Stop = [&] {
        // Redraws at most once every 500 ms, however often the optimiser asks.
        if (watch.Progress && sinceShown.elapsed() >= 500)
            show();
        // Final is cleared at the first stop request and stays cleared, so watch.Stop is not asked
        // again and every later call returns true.
        if (result.Final && watch.Stop && watch.Stop())
            result.Final = false;
        return !result.Final;
    };
    // The galaxy's existing handler is saved and put back once OptimisePlan returns.
    const auto previousProgress = galaxy.OnOptimiseProgress;
    if (watch.Progress) {
        // Draws once before the search starts; this also starts sinceShown, which options.Stop
        // reads only when watch.Progress is set.
        show();
        galaxy.OnOptimiseProgress = [&best](int jumps) { best = jumps; };
    }
    const TRoute optimised = OptimisePlan(galaxy, *route, options);
    galaxy.OnOptimiseProgress = previousProgress;
    // Both the order and JumpsAfter come from the route that OptimisePlan returns, even when it
    // was stopped early.
    result.Order = PlanEntriesOf(optimised);
    result.JumpsAfter = jumps(optimised);
    return result;
}

// Pads each name to the longest in the order, so the following columns line up.
QString OptimiseText(const TOptimiseResult& result)
{
    qsizetype width = 0;
    for (const TPlanEntry& entry : result.Order)
        width = std::max(width, entry.System->Name.size());
    QString text;
    for (const TPlanEntry& entry : result.Order)
        text += SystemRow(*entry.System, width)
            + (entry.Fixed ? QStringLiteral("  fixed\n") : QStringLiteral("\n"));
    text += QStringLiteral("before: %1\nafter:  %2\n")
                .arg(JumpsOrUnreachable(result.JumpsBefore), JumpsOrUnreachable(result.JumpsAfter));
    if (!result.Final)
        text += QStringLiteral("not final: interrupted, the best order found so far\n");
    return text;
}

// Repeats the request as given next to the result, with the end as null when no destination was
// named.
QJsonObject OptimiseJson(const TOptimiseRequest& request, const TOptimiseResult& result)
{
    QJsonObject json;
    json[QStringLiteral("start")] = request.Start;
    json[QStringLiteral("waypoints")] = QJsonArray::fromStringList(request.Waypoints);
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
    json[QStringLiteral("jumpsBefore")] = JumpsOrNull(result.JumpsBefore);
    json[QStringLiteral("jumpsAfter")] = JumpsOrNull(result.JumpsAfter);
    // Derived from JumpsAfter alone: false whenever the optimised order has a leg without a route.
    json[QStringLiteral("reachable")] = result.JumpsAfter >= 0;
    json[QStringLiteral("final")] = result.Final;
    return json;
}

} // namespace cli
