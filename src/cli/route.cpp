// qormap-cli route: the route from one system to another.
#include "cli/cliparts.h"

#include "routing/uRoute.h"

#include <QJsonDocument>

#include <algorithm>

namespace cli {

namespace {

    // Plans the route from FROM to TO through each --via in order and prints it as aligned rows or
    // as one JSON object. ParseRouteArgs fills the request, RunRoute hands it with PrintRoute to
    // RunOnUniverse, and PrintRoute calls PlanRoute and then RouteText or RouteJson. PlanRoute
    // raises the block threshold of the avoided and blocked systems in the loaded galaxy before
    // asking BuildCurrentRoute for the route. When there is no route, it reports the leg that
    // failed, taken from the end of the partial route and from galaxy.RouteList. Exit status is
    // ExitOk with a route and ExitUnreachable otherwise.
    int PrintRoute(const TCliContext& context, TGalaxy& galaxy, const TRouteRequest& request)
    {
        const TRouteResult result = PlanRoute(galaxy, request);
        if (request.Json)
            context.Out << QJsonDocument(RouteJson(request, result)).toJson(QJsonDocument::Indented);
        else
            context.Out << RouteText(result);
        if (result.Reachable)
            return ExitOk;
        // The failed leg is named only when both its ends are known; otherwise only the status
        // tells of the failure.
        if (result.LegFrom && result.LegTo)
            context.Err << "no route from " << result.LegFrom->Name << " to " << result.LegTo->Name << '\n';
        return ExitUnreachable;
    }

    int RunRoute(const TCliContext& context, const QStringList& args)
    {
        return RunOnUniverse(context, QStringLiteral("route"), args, ParseRouteArgs, PrintRoute);
    }

} // namespace

// Built once on first call as a function-local static; ParseRouteArgs asks for it on each parse.
const TCommand& RouteCommand()
{
    static const TCommand command {
        .Name = QStringLiteral("route"),
        .Operands = QStringLiteral("FROM TO"),
        .Options = {
            { .Name = QStringLiteral("via"), .Kind = TOptionKind::Value, .Value = QStringLiteral("SYSTEM"),
                .Repeats = true, .Help = QStringLiteral("pass through SYSTEM; repeat for more, in order") },
            PreferOption(QStringLiteral("shortest (default), high or low security")),
            { .Name = QStringLiteral("avoid"), .Kind = TOptionKind::Value, .Value = QStringLiteral("SYSTEM"),
                .Repeats = true, .Help = QStringLiteral("enter SYSTEM only when every way round costs more") },
            { .Name = QStringLiteral("block"), .Kind = TOptionKind::Value, .Value = QStringLiteral("SYSTEM"),
                .Repeats = true, .Help = QStringLiteral("never enter SYSTEM") },
            JsonOption(QStringLiteral("print the route as one JSON object")),
        },
        .Summary = QStringLiteral("Prints the route from FROM to TO: each system with its security and region, "
                                  "then the number of jumps."),
        .Notes = QStringLiteral(
            "The exclusions stored in custom.db apply as well; the given ones are not stored.\n"
            "Exit status: 0 with a route, 2 when there is none (\"DESTINATION UNREACHABLE\"),\n"
            "1 on errors such as an unknown system name.\n"),
        .Run = RunRoute,
    };
    return command;
}

bool ParseRouteArgs(const QStringList& args, TRouteRequest& request, QString* error)
{
    // Cleared first, so a failed parse leaves no fields from an earlier call.
    request = TRouteRequest();
    TArgs parsed;
    if (!SplitArgs(RouteCommand(), args, parsed, error) || !TakePreference(parsed, request.Preference, error))
        return false;
    const QStringList& positional = parsed.Positional;
    // Exactly two positionals; with more, the message names the third, the first extra one.
    if (positional.size() != 2)
        return Fail(error,
            positional.size() < 2 ? QStringLiteral("FROM and TO are required")
                                  : QStringLiteral("unexpected argument \"%1\"").arg(positional[2]));
    request.From = positional[0];
    request.To = positional[1];
    // Each list is empty when its option is not given; repeats keep the order given.
    request.Via = parsed.Values.value(QStringLiteral("via"));
    request.Avoid = parsed.Values.value(QStringLiteral("avoid"));
    request.Block = parsed.Values.value(QStringLiteral("block"));
    request.Json = parsed.Flags.contains(QStringLiteral("json"));
    return true;
}

// Every name the request uses, from the endpoints to the exclusions, is passed to the overload
// that takes a plain list.
QStringList UnknownNames(const TGalaxy& galaxy, const TRouteRequest& request)
{
    return UnknownNames(
        galaxy, QStringList { request.From, request.To } + request.Via + request.Avoid + request.Block);
}

TRouteResult PlanRoute(TGalaxy& galaxy, const TRouteRequest& request)
{
    // Reset for the preference first; the given exclusions are then raised on top of the state it
    // leaves.
    ResetRouting(galaxy, request.Preference);
    // Raises a threshold and never lowers it, since the larger of the effective threshold and the
    // given one is kept; so a system both avoided and blocked ends at the higher level whatever
    // the order. Names FindSystem cannot resolve are skipped.
    auto exclude = [&galaxy](const QStringList& names, qint32 threshold) {
        for (const QString& name : names)
            if (TSystem* system = FindSystem(galaxy, name))
                system->BlockThreshold = std::max(EffectiveThreshold(*system), threshold);
    };
    exclude(request.Avoid, AvoidedThreshold);
    exclude(request.Block, BlockedThreshold);

    // Plan order is FROM, each --via in the order given, then TO.
    std::vector<TSystem*> plan { FindSystem(galaxy, request.From) };
    for (const QString& name : request.Via)
        plan.push_back(FindSystem(galaxy, name));
    plan.push_back(FindSystem(galaxy, request.To));

    TRouteResult result;
    // BuildCurrentRoute fills Systems with the route it has built, which is what the failed-leg
    // logic below reads when it returns false.
    result.Reachable = BuildCurrentRoute(galaxy, plan, result.Systems);
    if (result.Reachable) {
        // A plan naming one system only: the route is that system, with no jump.
        if (result.Systems.empty())
            result.Systems.push_back(plan.front());
        return result;
    }
    // The failed leg starts where the route so far ends, and RouteList keeps its destination.
    result.LegFrom = result.Systems.empty() ? plan.front() : result.Systems.back();
    // Null when RouteList is empty, in which case RouteJson writes an empty name and PrintRoute
    // prints no leg.
    result.LegTo = galaxy.RouteList.IsEmpty() ? nullptr : galaxy.RouteList.Object(0);
    return result;
}

QString RouteText(const TRouteResult& result)
{
    // With no route the text is only the unreachable line; the partial route is not printed.
    if (!result.Reachable)
        return QStringLiteral("DESTINATION UNREACHABLE\n");
    qsizetype width = 0;
    for (const TSystem* system : result.Systems)
        width = std::max(width, system->Name.size());
    QString text;
    // Reserves about one row per system, the name width plus 32 characters for the other columns.
    text.reserve(qsizetype(result.Systems.size()) * (width + 32));
    for (const TSystem* system : result.Systems)
        AppendSystemRow(text, *system, width);
    // Jumps are one fewer than the systems, so a route of one system reads as 0 jumps.
    return text + JumpsText(qint64(result.Systems.size()) - 1) + QLatin1Char('\n');
}

QJsonObject RouteJson(const TRouteRequest& request, const TRouteResult& result)
{
    QJsonObject json;
    auto names = [](const QStringList& list) { return QJsonArray::fromStringList(list); };
    json[QStringLiteral("from")] = request.From;
    json[QStringLiteral("to")] = request.To;
    json[QStringLiteral("via")] = names(request.Via);
    json[QStringLiteral("prefer")] = PreferenceName(request.Preference);
    json[QStringLiteral("avoid")] = names(request.Avoid);
    json[QStringLiteral("block")] = names(request.Block);
    json[QStringLiteral("reachable")] = result.Reachable;
    // An unreachable result carries the message and the failed leg, with an empty name for any end
    // that is unknown, and no systems or jumps.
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
    // The same count as the text: systems less one.
    json[QStringLiteral("jumps")] = qint64(result.Systems.size()) - 1;
    return json;
}

} // namespace cli
