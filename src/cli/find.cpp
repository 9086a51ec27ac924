// qormap-cli find: the systems the system search window finds.
#include "cli/cliparts.h"

#include "model/uUserData.h"

#include <QJsonDocument>

namespace cli {

namespace {

    int RunFind(const TCliContext& context, const QStringList& args)
    {
        TFindRequest request;
        QString error;
        // Arguments are checked before the universe is opened, so a usage error costs no file
        // access.
        if (!ParseFindArgs(args, request, &error))
            return UsageError(context, QStringLiteral("find"), error);
        const TCommandUniverse universe = OpenCommandUniverse(context);
        // A failed open ends the command with status 1. No further message is written here.
        if (!universe)
            return ExitError;
        TGalaxy& galaxy = *universe->Galaxy;
        systemsearch::TSystemCriteria criteria;
        try {
            // The routing load leaves the user's groups out.
            userdata::LoadGroups(galaxy);
            userdata::LoadSystemGroups(galaxy);
        } catch (const std::exception& e) {
            context.Err << "fatal: unable to read the groups: " << QString::fromUtf8(e.what()) << '\n';
            return ExitError;
        }
        if (!FindCriteria(galaxy, request, criteria, &error)) {
            context.Err << "error: " << error << '\n';
            return ExitError;
        }
        const std::vector<TSystem*> systems = systemsearch::SearchSystems(galaxy, criteria);
        // JSON is indented as a whole array. Plain output is tab-separated lines.
        if (request.Json)
            context.Out << QJsonDocument(FindJson(systems)).toJson(QJsonDocument::Indented);
        else
            context.Out << FindText(systems);
        return ExitOk;
    }


    // Backslashes are doubled first, so an escape added below cannot be confused with a backslash
    // from the text. "\r\n" is replaced before the lone "\n" and "\r", so a Windows line break
    // becomes a single "\n" rather than two. For example, "a\b" becomes "a\\b", and a line break
    // becomes the two characters backslash and n.
    QString OneLine(QString text)
    {
        text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
        text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        text.replace(QLatin1Char('\r'), QStringLiteral("\\n"));
        text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
        return text;
    }

} // namespace

const TCommand& FindCommand()
{
    // The form expands to "(--system TEXT | --constellation TEXT | --region TEXT | --note [TEXT] |
    // --group NAME... [--all-groups]) [--json]".
    static const TCommand command {
        .Name = QStringLiteral("find"),
        .Options = {
            { .Name = QStringLiteral("system"), .Kind = TOptionKind::Value, .Value = QStringLiteral("TEXT"),
                .Help = QStringLiteral("systems whose name contains TEXT, ignoring case") },
            { .Name = QStringLiteral("constellation"), .Kind = TOptionKind::Value, .Value = QStringLiteral("TEXT"),
                .Help = QStringLiteral("systems whose constellation's name contains TEXT") },
            { .Name = QStringLiteral("region"), .Kind = TOptionKind::Value, .Value = QStringLiteral("TEXT"),
                .Help = QStringLiteral("systems whose region's name contains TEXT\n(a TEXT of one character lists nothing, as in the window)") },
            { .Name = QStringLiteral("note"), .Kind = TOptionKind::OptionalValue, .Value = QStringLiteral("TEXT"),
                .Help = QStringLiteral("systems with a note; with TEXT, whose note contains it,\nignoring case") },
            { .Name = QStringLiteral("group"), .Kind = TOptionKind::List, .Value = QStringLiteral("NAME"),
                .Help = QStringLiteral("systems in at least one of the named groups; repeat --group\nor give several names after it"),
                .Missing = QStringLiteral("--group needs a group name") },
            { .Name = QStringLiteral("all-groups"), .Help = QStringLiteral("with --group: systems in every named group") },
            JsonOption(QStringLiteral("print an array of {system, security, constellation, region, note}")),
        },
        .Forms = { QStringLiteral("(system | constellation | region | note | group [all-groups]) [json]") },
        .Summary = QStringLiteral("Lists the systems the system search window finds: by name, constellation or "
                                  "region, by note, or by group."),
        .Intro = QStringLiteral("One kind of criterion is given.\n"),
        .Notes = QStringLiteral(
            "Plain output is one line per system, its fields separated by tabs, in the map's order.\n"
            "Exit status: 0, also when nothing is found; 1 on errors such as an unknown group.\n"),
        .Run = RunFind,
    };
    return command;
}

bool ParseFindArgs(const QStringList& args, TFindRequest& request, QString* error)
{
    using systemsearch::TSearchPage;
    request = TFindRequest();
    TArgs parsed;
    if (!SplitArgs(FindCommand(), args, parsed, error))
        return false;
    QStringList kinds; // the criteria given, to refuse a mix
    // Given lists each option once, so repeating one criterion counts as one kind. Modifiers and
    // --home are not criteria. For example, "--system a --region b" gives "--system, --region
    // cannot be combined".
    for (const QString& name : parsed.Given)
        if (name != QLatin1String("json") && name != QLatin1String("all-groups") && name != QLatin1String("home"))
            kinds << QStringLiteral("--") + name;
    if (kinds.isEmpty())
        return Fail(error,
            QStringLiteral("one of --system, --constellation, --region, --note or --group is required"));
    if (kinds.size() > 1)
        return Fail(error, QStringLiteral("%1 cannot be combined").arg(kinds.join(QStringLiteral(", "))));
    request.Json = parsed.Flags.contains(QStringLiteral("json"));
    request.AllGroups = parsed.Flags.contains(QStringLiteral("all-groups"));
    // The one kind left, without its dashes.
    const QString kind = kinds.first().mid(2);
    if (kind == QLatin1String("note")) {
        request.Page = TSearchPage::Notes;
        // --note without a text lists every system with a note
        request.AllNotes = !parsed.Values.contains(kind);
        request.NoteText = parsed.Last(kind);
    } else if (kind == QLatin1String("group")) {
        request.Page = TSearchPage::Group;
        request.Groups = parsed.Values.value(kind);
    } else {
        request.Page = TSearchPage::System;
        // Only the given one of these three is set; the other two stay empty, since no other kind
        // was allowed.
        request.SystemText = parsed.Last(QStringLiteral("system"));
        request.ConstText = parsed.Last(QStringLiteral("constellation"));
        request.RegionText = parsed.Last(QStringLiteral("region"));
    }
    // This is checked after the kind, so "--all-groups" alone fails first with the "is required"
    // error.
    if (request.AllGroups && request.Page != TSearchPage::Group)
        return Fail(error, QStringLiteral("--all-groups goes with --group"));
    return true;
}

bool FindCriteria(const TGalaxy& galaxy, const TFindRequest& request, systemsearch::TSystemCriteria& criteria,
    QString* error)
{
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
    // Names match exactly, with letter case, and the first group with the name is taken. Ticked
    // follows the order given, and a name repeated is added again.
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
            // The error lists every known group in quotes, or says "none" when there are no
            // groups.
            return Fail(error,
                QStringLiteral("unknown group \"%1\"; groups: %2")
                    .arg(name, known.isEmpty() ? QStringLiteral("none") : known.join(QStringLiteral(", "))));
        }
        criteria.Ticked.push_back(found);
    }
    return true;
}

QString FindText(const std::vector<TSystem*>& systems)
{
    QString text;
    for (const TSystem* system : systems) {
        // Each field is flattened with OneLine, so a multi-line note cannot break the
        // one-line-per-system format.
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
