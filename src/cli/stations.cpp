// qormap-cli stations: the stations the station search window finds.
#include "cli/cliparts.h"

namespace cli {

namespace {

    int RunStations(const TCliContext& context, const QStringList& args)
    {
        return RunItemSearch(context, QStringLiteral("stations"), args, ParseStationsArgs, StationCriteria,
            stationsearch::FindStations, stationsearch::StoreJumps, StationsJson, StationsText);
    }

} // namespace

const TCommand& StationsCommand()
{
    static const TCommand command {
        .Name = QStringLiteral("stations"),
        .Options = {
            { .Name = QStringLiteral("name"), .Kind = TOptionKind::Value, .Value = QStringLiteral("TEXT"),
                .Help = QStringLiteral("stations whose name contains TEXT") },
            { .Name = QStringLiteral("corporation"), .Kind = TOptionKind::Value, .Value = QStringLiteral("NAME"),
                .Help = QStringLiteral("stations of that corporation") },
            { .Name = QStringLiteral("region"), .Kind = TOptionKind::Value, .Value = QStringLiteral("NAME"),
                .Help = QStringLiteral("stations in that region") },
            { .Name = QStringLiteral("constellation"), .Kind = TOptionKind::Value, .Value = QStringLiteral("NAME"),
                .Help = QStringLiteral("stations in that constellation") },
            { .Name = QStringLiteral("security"), .Kind = TOptionKind::Value, .Value = QStringLiteral("OPN"),
                .Help = QStringLiteral("the security of the station's system (compared in tenths)") },
            { .Name = QStringLiteral("service"), .Kind = TOptionKind::List, .Value = QStringLiteral("NAME"),
                .Help = QStringLiteral("stations offering every named service; repeat --service or\ngive several names after it"),
                .Missing = QStringLiteral("--service needs a name") },
            { .Name = QStringLiteral("or"), .Help = QStringLiteral("combine the criteria with OR instead of AND") },
            { .Name = QStringLiteral("near"), .Kind = TOptionKind::Value, .Value = QStringLiteral("SYSTEM"),
                .Help = QStringLiteral("the jumps from each station's system to SYSTEM") },
            PreferOption(QStringLiteral("shortest (default), high or low security, for the jumps")),
            JsonOption(QStringLiteral("print an array of {station, system, security, region,\n"
                                      "corporation, jumps}; jumps is null without --near or a route")),
        },
        .Summary = QStringLiteral("Lists the stations the station search window finds, with the jumps to a system."),
        .Intro = QStringLiteral(
            "OPN is an operator and a number: =0.5, >0.4. The criteria combine with AND, or with\n"
            "OR after --or; the services are always all required. At least one criterion or service\n"
            "is required.\n"),
        .Notes = QStringLiteral("Exit status: 0, also when nothing is found; 1 on errors such as an unknown name.\n"),
        .Run = RunStations,
    };
    return command;
}

bool ParseStationsArgs(const QStringList& args, TStationsRequest& request, QString* error)
{
    // Resetting first means no value from an earlier call survives, whether parsing fails or an
    // option is simply absent.
    request = TStationsRequest();
    TArgs parsed;
    // The checks run in order and stop at the first failure: split the arguments against the
    // command's option table, then read the route preference, then the --security comparison; each
    // helper is given error to fill.
    if (!SplitArgs(StationsCommand(), args, parsed, error) || !TakePreference(parsed, request.Preference, error)
        || !TakeComparisons(parsed, { { QStringLiteral("security"), &request.Security } }, error))
        return false;
    // Value options are read with Last, while --service reads its whole list from Values, so every
    // name after a repeated --service or after one --service is kept.
    request.Name = parsed.Last(QStringLiteral("name"));
    request.Corporation = parsed.Last(QStringLiteral("corporation"));
    request.Region = parsed.Last(QStringLiteral("region"));
    request.Constellation = parsed.Last(QStringLiteral("constellation"));
    // For a container's value(), a missing key yields a default-constructed result, so without
    // --service the request gets an empty list.
    request.Services = parsed.Values.value(QStringLiteral("service"));
    request.Near = parsed.Last(QStringLiteral("near"));
    // The --or and --json options carry no value, so they only need to be present among the flags.
    request.Or = parsed.Flags.contains(QStringLiteral("or"));
    request.Json = parsed.Flags.contains(QStringLiteral("json"));
    return true;
}

bool StationCriteria(const TGalaxy& galaxy, const TStationsRequest& request,
    stationsearch::TStationCriteria& criteria, QString* error)
{
    // Resetting first means services from an earlier call are not appended to again.
    criteria = stationsearch::TStationCriteria();
    criteria.Name = request.Name;
    criteria.Or = request.Or;
    criteria.SecurityOp = request.Security.Op;
    criteria.Security = request.Security.Number;
    // The corporation, region and constellation names are looked up in that order, and the first
    // failing lookup ends the call with false.
    if (!LookupIn(galaxy.Corporations, QStringLiteral("corporation"), request.Corporation,
            criteria.Corporation, error)
        || !LookupIn(galaxy.Regions, QStringLiteral("region"), request.Region, criteria.Region, error)
        || !LookupIn(galaxy.Constellations, QStringLiteral("constellation"), request.Constellation,
            criteria.Constellation, error))
        return false;
    // Services keep the order they were given, and a name given twice is pushed twice; one failing
    // name returns false and leaves the services found before it in criteria.
    for (const QString& name : request.Services) {
        const TFacility* service = nullptr;
        if (!LookupIn(galaxy.Services, QStringLiteral("service"), name, service, error))
            return false;
        criteria.Services.push_back(service);
    }
    return true;
}

QString StationsText(const std::vector<TStation*>& stations, const std::vector<qint32>& jumps)
{
    QString text;
    // Each station gives one line, in the order of the stations vector, and JumpsCell fills the
    // jumps column for station i.
    for (std::size_t i = 0; i < stations.size(); ++i)
        text += Line(stationsearch::ResultRowTexts(*stations[i], JumpsCell(jumps, i)));
    return text;
}

QJsonArray StationsJson(const std::vector<TStation*>& stations, const std::vector<qint32>& jumps)
{
    QJsonArray rows;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        // The row reuses the search window's texts with an empty jumps cell: index 0 is the
        // station, 1 the region, 2 the system, 4 the corporation and 5 the security, and index 3
        // is not used here.
        const QStringList fields = stationsearch::ResultRowTexts(*stations[i], QString());
        QJsonObject row;
        row[QStringLiteral("station")] = fields[0];
        row[QStringLiteral("system")] = fields[2];
        row[QStringLiteral("security")] = fields[5].toDouble();
        row[QStringLiteral("region")] = fields[1];
        row[QStringLiteral("corporation")] = fields[4];
        // The jumps value comes from JumpsJson for the same index, and the option help says it is
        // null without --near or a route.
        row[QStringLiteral("jumps")] = JumpsJson(jumps, i);
        rows.append(row);
    }
    return rows;
}

} // namespace cli
