// qormap-cli agents: the agents the agent search window finds.
#include "cli/cliparts.h"

namespace cli {

namespace {

    int RunAgents(const TCliContext& context, const QStringList& args)
    {
        // Gives the shared item-search driver the agent-specific pieces: the parser, the
        // translation to search criteria, the search and jump functions, and the JSON and plain
        // formatters defined below. Its result is the exit status.
        return RunItemSearch(context, QStringLiteral("agents"), args, ParseAgentsArgs, AgentCriteria,
            agentsearch::FindAgents, agentsearch::StoreJumps, AgentsJson, AgentsText);
    }

} // namespace

const TCommand& AgentsCommand()
{
    // Built once, on the first call, as a function-local static, so every call returns the same
    // table. The option names here are the keys ParseAgentsArgs reads from the split arguments.
    static const TCommand command {
        .Name = QStringLiteral("agents"),
        .Options = {
            { .Name = QStringLiteral("name"), .Kind = TOptionKind::Value, .Value = QStringLiteral("TEXT"),
                .Help = QStringLiteral("agents whose name contains TEXT (% and _ match any text and\nany one character)") },
            { .Name = QStringLiteral("faction"), .Kind = TOptionKind::Value, .Value = QStringLiteral("NAME"),
                .Help = QStringLiteral("agents of that faction (of their corporation)") },
            { .Name = QStringLiteral("corporation"), .Kind = TOptionKind::Value, .Value = QStringLiteral("NAME"),
                .Help = QStringLiteral("agents of that corporation") },
            { .Name = QStringLiteral("division"), .Kind = TOptionKind::Value, .Value = QStringLiteral("NAME"),
                .Help = QStringLiteral("agents of that division") },
            { .Name = QStringLiteral("region"), .Kind = TOptionKind::Value, .Value = QStringLiteral("NAME"),
                .Help = QStringLiteral("agents in that region") },
            { .Name = QStringLiteral("constellation"), .Kind = TOptionKind::Value, .Value = QStringLiteral("NAME"),
                .Help = QStringLiteral("agents in that constellation") },
            { .Name = QStringLiteral("level"), .Kind = TOptionKind::Value, .Value = QStringLiteral("OPN"),
                .Help = QStringLiteral("the agent's level") },
            { .Name = QStringLiteral("quality"), .Kind = TOptionKind::Value, .Value = QStringLiteral("OPN"),
                .Help = QStringLiteral("the agent's quality") },
            { .Name = QStringLiteral("security"), .Kind = TOptionKind::Value, .Value = QStringLiteral("OPN"),
                .Help = QStringLiteral("the security of the agent's system (compared in tenths)") },
            { .Name = QStringLiteral("standing"), .Kind = TOptionKind::Value, .Value = QStringLiteral("OPN"),
                .Help = QStringLiteral("the required standing, (level - 1) x 2 + quality x 0.05") },
            { .Name = QStringLiteral("implant"), .Kind = TOptionKind::Value, .Value = QStringLiteral("NAME"),
                .Help = QStringLiteral("agents whose corporation offers the implant at their level") },
            { .Name = QStringLiteral("or"), .Help = QStringLiteral("combine the criteria with OR instead of AND") },
            { .Name = QStringLiteral("near"), .Kind = TOptionKind::Value, .Value = QStringLiteral("SYSTEM"),
                .Help = QStringLiteral("the jumps from each agent's system to SYSTEM") },
            PreferOption(QStringLiteral("shortest (default), high or low security, for the jumps")),
            JsonOption(QStringLiteral("print an array of {agent, faction, corporation, division, level,\n"
                                      "quality, jumps, system, security, standing}; jumps is null\n"
                                      "without --near or without a route")),
        },
        .Summary = QStringLiteral("Lists the agents the agent search window finds, with the jumps to a system."),
        .Intro = QStringLiteral(
            "OPN is an operator and a number: =3, >2, <0.5. The criteria combine with AND, or with\n"
            "OR after --or; at least one is required.\n"),
        .Notes = QStringLiteral(
            "Plain output is one line per agent, the window's columns separated by tabs.\n"
            "Exit status: 0, also when nothing is found; 1 on errors such as an unknown name.\n"),
        .Run = RunAgents,
    };
    return command;
}

bool ParseAgentsArgs(const QStringList& args, TAgentsRequest& request, QString* error)
{
    // Reset first so a failed parse never leaves values from an earlier call.
    request = TAgentsRequest();
    TArgs parsed;
    // Splitting is checked against AgentsCommand's option table, then the preference and the four
    // OPN comparisons are taken, each bound to its request field by name. The first step to fail
    // stops here with error set and the text fields below left empty.
    if (!SplitArgs(AgentsCommand(), args, parsed, error) || !TakePreference(parsed, request.Preference, error)
        || !TakeComparisons(parsed,
            { { QStringLiteral("level"), &request.Level }, { QStringLiteral("quality"), &request.Quality },
                { QStringLiteral("security"), &request.Security },
                { QStringLiteral("standing"), &request.Standing } },
            error))
        return false;
    // Name options are copied as given. They are resolved against the galaxy only in
    // AgentCriteria, so an unknown name is not an error at this point.
    request.Name = parsed.Last(QStringLiteral("name"));
    request.Faction = parsed.Last(QStringLiteral("faction"));
    request.Corporation = parsed.Last(QStringLiteral("corporation"));
    request.Division = parsed.Last(QStringLiteral("division"));
    request.Region = parsed.Last(QStringLiteral("region"));
    request.Constellation = parsed.Last(QStringLiteral("constellation"));
    request.Implant = parsed.Last(QStringLiteral("implant"));
    request.Near = parsed.Last(QStringLiteral("near"));
    // Flags are only present or absent; they take no value.
    request.Or = parsed.Flags.contains(QStringLiteral("or"));
    request.Json = parsed.Flags.contains(QStringLiteral("json"));
    return true;
}

bool AgentCriteria(const TGalaxy& galaxy, const TAgentsRequest& request,
    agentsearch::TAgentCriteria& criteria, QString* error)
{
    // Reset first, then names are resolved in the order faction, corporation, division, region,
    // constellation and implant. The first unknown name stops with error set and leaves the later
    // fields at their defaults.
    criteria = agentsearch::TAgentCriteria();
    criteria.Name = request.Name;
    criteria.Or = request.Or;
    if (!LookupIn(galaxy.Factions, QStringLiteral("faction"), request.Faction, criteria.Faction, error)
        || !LookupIn(galaxy.Corporations, QStringLiteral("corporation"), request.Corporation,
            criteria.Corporation, error)
        || !LookupIn(galaxy.Divisions, QStringLiteral("division"), request.Division, criteria.Division, error)
        || !LookupIn(galaxy.Regions, QStringLiteral("region"), request.Region, criteria.Region, error)
        || !LookupIn(galaxy.Constellations, QStringLiteral("constellation"), request.Constellation,
            criteria.Constellation, error))
        return false;
    if (!request.Implant.isEmpty()) {
        // The implant is looked up only when one was given, among ImplantItems, and the generic
        // item pointer is cast back to TImplantType.
        criteria.Implant = static_cast<const TImplantType*>(
            Lookup(agentsearch::ImplantItems(galaxy), QStringLiteral("implant"), request.Implant, error));
        // A null result stops here, with error as Lookup left it.
        if (!criteria.Implant)
            return false;
    }
    // Operators are copied for all four comparisons. Only security and standing keep their numbers
    // as given.
    criteria.LevelOp = request.Level.Op;
    criteria.QualityOp = request.Quality.Op;
    criteria.SecurityOp = request.Security.Op;
    criteria.Security = request.Security.Number;
    criteria.StandingOp = request.Standing.Op;
    criteria.Standing = request.Standing.Number;
    // Level and quality numbers go through WholeNumber last, so they can still fail after every
    // other field was filled in.
    return WholeNumber(request.Level, "level", criteria.Level, error)
        && WholeNumber(request.Quality, "quality", criteria.Quality, error);
}

QString AgentsText(const std::vector<TAgent*>& agents, const std::vector<qint32>& jumps)
{
    QString text;
    // One line per agent. The whole jumps list and the index go to JumpsCell, which makes the text
    // for that agent's jumps column.
    for (std::size_t i = 0; i < agents.size(); ++i)
        text += Line(agentsearch::ResultRowTexts(*agents[i], JumpsCell(jumps, i)));
    return text;
}

QJsonArray AgentsJson(const std::vector<TAgent*>& agents, const std::vector<qint32>& jumps)
{
    QJsonArray rows;
    for (std::size_t i = 0; i < agents.size(); ++i) {
        const TAgent& agent = *agents[i];
        // Row texts are built with an empty jumps cell. Fields 4 to 6 are not used: level and
        // quality come from the agent as numbers, and jumps comes from JumpsJson.
        const QStringList fields = agentsearch::ResultRowTexts(agent, QString());
        QJsonObject row;
        row[QStringLiteral("agent")] = fields[0];
        row[QStringLiteral("faction")] = fields[1];
        row[QStringLiteral("corporation")] = fields[2];
        row[QStringLiteral("division")] = fields[3];
        row[QStringLiteral("level")] = agent.Level;
        row[QStringLiteral("quality")] = agent.Quality;
        row[QStringLiteral("jumps")] = JumpsJson(jumps, i);
        row[QStringLiteral("system")] = fields[7];
        // Security and standing are parsed back from their display texts, so the JSON numbers
        // carry the same rounding as the plain output. A text that does not parse becomes 0.
        row[QStringLiteral("security")] = fields[8].toDouble();
        row[QStringLiteral("standing")] = fields[9].toDouble();
        rows.append(row);
    }
    return rows;
}

} // namespace cli
