// The agents and stations commands' pieces: arguments, names looked up with suggestions, and the
// window's rows as text and JSON.
#include "cli/clicommands.h"

#include "base/functions.h"

#include <QJsonValue>

#include <algorithm>
#include <functional>

namespace cli {

namespace {

    // Turns the agents and stations commands' arguments into requests, resolves the names in them
    // against the galaxy into search criteria, and formats search results as tab-separated text or
    // JSON. ParseOptions walks the arguments against a TOptionTable whose entries point into the
    // request, so one parser serves both commands. AgentCriteria and StationCriteria then look
    // each name up, exact first and then ignoring case, and fail with the closest names as a
    // suggestion. Every function reports failure by returning false with the message left in error
    // through Fail, which accepts a null error. The row functions read jumps by row index whenever
    // it is non-empty, so it must then hold an entry for every row.
    bool Fail(QString* error, const QString& message)
    {
        if (error)
            *error = message;
        return false;
    }

    // One argument of a search command: "--name value", "--name=value" or a flag; names after
    // --service until the next option. False with error set on anything else.
    struct TOptionTable {
        // Each pair is an option name without its dashes and the request field it writes.
        std::vector<std::pair<QString, QString*>> Values;
        std::vector<std::pair<QString, TComparison*>> Comparisons;
        std::vector<std::pair<QString, bool*>> Flags;
        // List collects every argument after --ListName up to the next option; null when the
        // command has no such list.
        QStringList* List = nullptr; // --service
        QString ListName;
    };

    bool ParseOptions(const QStringList& args, const TOptionTable& table, quint8& preference, QString* error)
    {
        // i is advanced by each branch itself, since an option takes one, two or, for the list,
        // any number of arguments.
        int i = 0;
        while (i < args.size()) {
            const QString arg = args[i];
            if (!arg.startsWith(QLatin1String("--")))
                return Fail(error, QStringLiteral("unexpected argument \"%1\"").arg(arg));
            // For "--level=>2", eq is 7, so name is "level" and the value is ">2"; without '=',
            // name is the rest of the argument.
            const qsizetype eq = arg.indexOf(QLatin1Char('='));
            const QString name = arg.mid(2, eq < 0 ? -1 : eq - 2);
            const auto flag = std::find_if(
                table.Flags.begin(), table.Flags.end(), [&name](const auto& f) { return f.first == name; });
            // A flag matches only without '='. "--json=1" falls through, is found in neither
            // table, and fails as an unknown option.
            if (flag != table.Flags.end() && eq < 0) {
                *flag->second = true;
                ++i;
                continue;
            }
            // "--service A B --or" adds A and B; "--service=A B" adds both too. Nothing added at
            // all is an error.
            if (table.List && name == table.ListName) {
                const qsizetype before = table.List->size();
                if (eq >= 0)
                    *table.List << arg.mid(eq + 1);
                for (++i; i < args.size() && !args[i].startsWith(QLatin1String("--")); ++i)
                    *table.List << args[i];
                if (table.List->size() == before)
                    return Fail(error, QStringLiteral("--%1 needs a name").arg(name));
                continue;
            }
            QString value;
            if (eq >= 0) {
                value = arg.mid(eq + 1);
                ++i;
            } else if (i + 1 < args.size()) {
                value = args[i + 1];
                i += 2;
            } else {
                value.clear();
                ++i;
                const bool known = name == QLatin1String("prefer")
                    || std::any_of(table.Values.begin(), table.Values.end(),
                        [&](const auto& v) { return v.first == name; })
                    || std::any_of(table.Comparisons.begin(), table.Comparisons.end(),
                        [&](const auto& c) { return c.first == name; });
                return Fail(error,
                    known ? QStringLiteral("--%1 needs a value").arg(name)
                          : QStringLiteral("unknown option %1").arg(arg));
            }
            // --prefer is handled here for both commands rather than in the table, and is written
            // into preference.
            if (name == QLatin1String("prefer")) {
                if (!PreferenceFromName(value, preference))
                    return Fail(
                        error, QStringLiteral("--prefer takes shortest, high or low, not \"%1\"").arg(value));
                continue;
            }
            const auto text = std::find_if(
                table.Values.begin(), table.Values.end(), [&name](const auto& v) { return v.first == name; });
            // A repeated text option keeps its last value, since each one overwrites the field.
            if (text != table.Values.end()) {
                *text->second = value;
                continue;
            }
            const auto comparison = std::find_if(table.Comparisons.begin(), table.Comparisons.end(),
                [&name](const auto& c) { return c.first == name; });
            // A name found in no table, such as a misspelt option, ends the parse here.
            if (comparison == table.Comparisons.end())
                return Fail(error, QStringLiteral("unknown option %1").arg(arg));
            if (!ParseComparison(value, *comparison->second))
                return Fail(error,
                    QStringLiteral("--%1 takes an operator and a number such as =3, >2 or <0.5, not \"%2\"")
                        .arg(name, value));
        }
        return true;
    }

    // A whole number for level and quality.
    bool WholeNumber(const TComparison& comparison, const char* option, qint32& value, QString* error)
    {
        // Any means the option was not given; value is left as it was and this is no error.
        if (comparison.Op == searchcriteria::TOperator::Any)
            return true;
        bool ok = false;
        // toInt refuses fractions, so "--level=2.5" passes ParseComparison but fails here.
        value = comparison.Number.toInt(&ok);
        return ok
            || Fail(error,
                QStringLiteral("--%1 takes a whole number, not \"%2\"")
                    .arg(QLatin1String(option), comparison.Number));
    }

    // The object called name among items (exact, else ignoring case); null with error set when none.
    const void* Lookup(const std::vector<searchcriteria::TListItem>& items, const QString& kind,
        const QString& name, QString* error)
    {
        // An empty name is no filter rather than a failure: null is returned and error is not set.
        if (name.isEmpty())
            return nullptr;
        // The whole list is tried exactly before any case-insensitive match, so an exact name wins
        // over an earlier entry that differs only in case.
        for (const auto sensitivity : { Qt::CaseSensitive, Qt::CaseInsensitive })
            for (const searchcriteria::TListItem& item : items)
                if (item.Object && item.Text.compare(name, sensitivity) == 0)
                    return item.Object;
        // Entries with a null object take part in neither matching nor the suggestions.
        QStringList names;
        for (const searchcriteria::TListItem& item : items)
            if (item.Object)
                names << item.Text;
        Fail(error,
            QStringLiteral("unknown %1 \"%2\"; closest: %3")
                .arg(kind, name, systemsearch::ClosestNames(names, name).join(QStringLiteral(", "))));
        return nullptr;
    }

    // Builds the lookup items from each element's Name, then succeeds when the name was empty,
    // leaving object null, or when it was found.
    template <class T, bool Owns>
    bool LookupIn(const TKeyedList<T, Owns>& list, const QString& kind, const QString& name, const T*& object,
        QString* error)
    {
        std::vector<searchcriteria::TListItem> items;
        for (const auto& e : list)
            items.push_back({ e.Object->Name, e.Object });
        object = static_cast<const T*>(Lookup(items, kind, name, error));
        return name.isEmpty() || object;
    }

    // Null in JSON both when there are no distances at all and for a row whose count is NoJumps.
    QJsonValue JumpsJson(const std::vector<qint32>& jumps, std::size_t i)
    {
        if (jumps.empty() || jumps[i] == searchdistances::NoJumps)
            return QJsonValue::Null;
        return jumps[i];
    }

    // An empty cell when no distances were computed; otherwise JumpsText decides how the row's
    // count reads.
    QString JumpsCell(const std::vector<qint32>& jumps, std::size_t i)
    {
        return jumps.empty() ? QString() : searchdistances::JumpsText(jumps[i]);
    }

    // One row of text: the fields joined by tabs and ended with a newline.
    QString Line(const QStringList& fields)
    {
        return fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }

} // namespace

// The first character picks the operator and the rest, trimmed, must read as a number, which is
// kept as text. "=3" and "> 2" pass; "3" fails with no operator, and "=" and "=x" fail for want of
// a number. The comparison is reset first, so a failure leaves the default.
bool ParseComparison(const QString& text, TComparison& comparison)
{
    using searchcriteria::TOperator;
    comparison = TComparison();
    if (text.size() < 2)
        return false;
    const QChar op = text[0];
    const TOperator which = op == QLatin1Char('=') ? TOperator::Equal
        : op == QLatin1Char('>')                   ? TOperator::Greater
        : op == QLatin1Char('<')                   ? TOperator::Less
                                                   : TOperator::Any;
    bool ok = false;
    const QString number = text.mid(1).trimmed();
    // Only whether the text reads as a number matters; the value itself is discarded.
    number.toDouble(&ok);
    if (which == TOperator::Any || !ok)
        return false;
    comparison = { which, number };
    return true;
}

bool ParseAgentsArgs(const QStringList& args, TAgentsRequest& request, QString* error)
{
    request = TAgentsRequest();
    TOptionTable table;
    table.Values = { { QStringLiteral("name"), &request.Name },
        { QStringLiteral("faction"), &request.Faction },
        { QStringLiteral("corporation"), &request.Corporation },
        { QStringLiteral("division"), &request.Division }, { QStringLiteral("region"), &request.Region },
        { QStringLiteral("constellation"), &request.Constellation },
        { QStringLiteral("implant"), &request.Implant }, { QStringLiteral("near"), &request.Near } };
    table.Comparisons = { { QStringLiteral("level"), &request.Level },
        { QStringLiteral("quality"), &request.Quality }, { QStringLiteral("security"), &request.Security },
        { QStringLiteral("standing"), &request.Standing } };
    // The agents command has no list option, so table.List stays null and --service is unknown to
    // it.
    table.Flags = { { QStringLiteral("or"), &request.Or }, { QStringLiteral("json"), &request.Json } };
    return ParseOptions(args, table, request.Preference, error);
}

bool ParseStationsArgs(const QStringList& args, TStationsRequest& request, QString* error)
{
    request = TStationsRequest();
    TOptionTable table;
    table.Values = { { QStringLiteral("name"), &request.Name },
        { QStringLiteral("corporation"), &request.Corporation },
        { QStringLiteral("region"), &request.Region },
        { QStringLiteral("constellation"), &request.Constellation },
        { QStringLiteral("near"), &request.Near } };
    table.Comparisons = { { QStringLiteral("security"), &request.Security } };
    table.Flags = { { QStringLiteral("or"), &request.Or }, { QStringLiteral("json"), &request.Json } };
    // --service collects names into the request's list; StationCriteria resolves each of them.
    table.List = &request.Services;
    table.ListName = QStringLiteral("service");
    return ParseOptions(args, table, request.Preference, error);
}

bool AgentCriteria(const TGalaxy& galaxy, const TAgentsRequest& request,
    agentsearch::TAgentCriteria& criteria, QString* error)
{
    criteria = agentsearch::TAgentCriteria();
    criteria.Name = request.Name;
    criteria.Or = request.Or;
    // The names are resolved in this order, and the first one that fails stops the rest and leaves
    // its message in error.
    if (!LookupIn(galaxy.Factions, QStringLiteral("faction"), request.Faction, criteria.Faction, error)
        || !LookupIn(galaxy.Corporations, QStringLiteral("corporation"), request.Corporation,
            criteria.Corporation, error)
        || !LookupIn(galaxy.Divisions, QStringLiteral("division"), request.Division, criteria.Division, error)
        || !LookupIn(galaxy.Regions, QStringLiteral("region"), request.Region, criteria.Region, error)
        || !LookupIn(galaxy.Constellations, QStringLiteral("constellation"), request.Constellation,
            criteria.Constellation, error))
        return false;
    // Checked separately because Lookup returns null for an empty name too; without this test an
    // absent --implant would count as a failure.
    if (!request.Implant.isEmpty()) {
        criteria.Implant = static_cast<const TImplantType*>(
            Lookup(agentsearch::ImplantItems(galaxy), QStringLiteral("implant"), request.Implant, error));
        if (!criteria.Implant)
            return false;
    }
    // Operators are copied as given; security and standing keep their numbers as text, while level
    // and quality go through WholeNumber.
    criteria.LevelOp = request.Level.Op;
    criteria.QualityOp = request.Quality.Op;
    criteria.SecurityOp = request.Security.Op;
    criteria.Security = request.Security.Number;
    criteria.StandingOp = request.Standing.Op;
    criteria.Standing = request.Standing.Number;
    return WholeNumber(request.Level, "level", criteria.Level, error)
        && WholeNumber(request.Quality, "quality", criteria.Quality, error);
}

bool StationCriteria(const TGalaxy& galaxy, const TStationsRequest& request,
    stationsearch::TStationCriteria& criteria, QString* error)
{
    criteria = stationsearch::TStationCriteria();
    criteria.Name = request.Name;
    criteria.Or = request.Or;
    criteria.SecurityOp = request.Security.Op;
    criteria.Security = request.Security.Number;
    if (!LookupIn(galaxy.Corporations, QStringLiteral("corporation"), request.Corporation,
            criteria.Corporation, error)
        || !LookupIn(galaxy.Regions, QStringLiteral("region"), request.Region, criteria.Region, error)
        || !LookupIn(galaxy.Constellations, QStringLiteral("constellation"), request.Constellation,
            criteria.Constellation, error))
        return false;
    // Each service name is resolved in the order given; the first unknown one stops the lookup.
    for (const QString& name : request.Services) {
        const TFacility* service = nullptr;
        if (!LookupIn(galaxy.Services, QStringLiteral("service"), name, service, error))
            return false;
        criteria.Services.push_back(service);
    }
    return true;
}

QString AgentsText(const std::vector<TAgent*>& agents, const std::vector<qint32>& jumps)
{
    QString text;
    for (std::size_t i = 0; i < agents.size(); ++i)
        text += Line(agentsearch::ResultRowTexts(*agents[i], JumpsCell(jumps, i)));
    return text;
}

QJsonArray AgentsJson(const std::vector<TAgent*>& agents, const std::vector<qint32>& jumps)
{
    QJsonArray rows;
    for (std::size_t i = 0; i < agents.size(); ++i) {
        const TAgent& agent = *agents[i];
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
        row[QStringLiteral("security")] = fields[8].toDouble();
        row[QStringLiteral("standing")] = fields[9].toDouble();
        rows.append(row);
    }
    return rows;
}

QString StationsText(const std::vector<TStation*>& stations, const std::vector<qint32>& jumps)
{
    QString text;
    for (std::size_t i = 0; i < stations.size(); ++i)
        text += Line(stationsearch::ResultRowTexts(*stations[i], JumpsCell(jumps, i)));
    return text;
}

QJsonArray StationsJson(const std::vector<TStation*>& stations, const std::vector<qint32>& jumps)
{
    QJsonArray rows;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        // The indices follow ResultRowTexts' column order, which differs from the order of the
        // JSON keys; jumps come from the vector, not the texts.
        const QStringList fields = stationsearch::ResultRowTexts(*stations[i], QString());
        QJsonObject row;
        row[QStringLiteral("station")] = fields[0];
        row[QStringLiteral("system")] = fields[2];
        row[QStringLiteral("security")] = fields[5].toDouble();
        row[QStringLiteral("region")] = fields[1];
        row[QStringLiteral("corporation")] = fields[4];
        row[QStringLiteral("jumps")] = JumpsJson(jumps, i);
        rows.append(row);
    }
    return rows;
}

} // namespace cli
