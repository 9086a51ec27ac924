/*
 * Turns each command's declaration into parsing, usage lines and help text. Commands() builds the
 * list of commands once, and CommandNamed looks one up by its exact name. RunCli takes --home and
 * --help before the command name, picks the command, and answers --help anywhere after the name.
 * It runs SplitArgs on the rest only to find a later --home, then passes the rest unchanged to the
 * command's Run, which parses it again. Synopsis and Help render the same TOption and TCommand
 * data that SplitArgs parses by, and Expanded rewrites the option names of a Forms line.
 */
#include "cli/command.h"

#include "cli/cliparts.h"

#include <QRegularExpression>

#include <algorithm>

namespace cli {

namespace {

    // Accepted by every command before or after its name.
    const TOption HomeOption { .Name = QStringLiteral("home"), .Kind = TOptionKind::Value,
        .Value = QStringLiteral("DIR"), .Missing = QStringLiteral("--home needs a folder") };

    // HomeOption is checked before the command's own options, so every command accepts --home
    // without declaring it. The pointer returned points into the static HomeOption or into the
    // command's Options vector, so it is valid as long as the command is.
    const TOption* OptionNamed(const TCommand& command, const QString& name)
    {
        if (name == HomeOption.Name)
            return &HomeOption;
        for (const TOption& option : command.Options)
            if (option.Name == name)
                return &option;
        return nullptr;
    }

    // "--via SYSTEM", "--json", "--group NAME...", "--note [TEXT]".
    QString Written(const TOption& option, bool forSynopsis)
    {
        const QString flag = QStringLiteral("--") + option.Name;
        // A synopsis prefers Choices when set, for example "--mode shortest|high|low", while the
        // help column keeps the Value name.
        const QString value = forSynopsis && !option.Choices.isEmpty() ? option.Choices : option.Value;
        switch (option.Kind) {
        case TOptionKind::Flag:
            break;
        case TOptionKind::Value:
            return flag + QLatin1Char(' ') + value;
        case TOptionKind::List:
            return flag + QLatin1Char(' ') + value + QStringLiteral("...");
        case TOptionKind::OptionalValue:
            return flag + QStringLiteral(" [") + value + QLatin1Char(']');
        }
        // Flag options leave the switch and come here, as just the dashed name.
        return flag;
    }

    // For example, a repeating Value option named via with Value SYSTEM gives "[--via SYSTEM]...".
    QString Optional(const TOption& option)
    {
        return QLatin1Char('[') + Written(option, true) + QLatin1Char(']')
            + (option.Repeats ? QStringLiteral("...") : QString());
    }

    // A form with its option names written out; an unknown name stays as it is (a test finds it).
    QString Expanded(const TCommand& command, const QString& form)
    {
        // Group 1 matches a bracketed lower-case name such as "[replace]". Group 2 matches a bare
        // lower-case word that touches no word character or dash, so upper-case operands like
        // FOLDER and parts of longer words stay untouched. The expression is static, so it is
        // compiled once.
        static const QRegularExpression word(
            QStringLiteral(R"(\[([a-z][a-z-]*)\]|(?<![\w-])([a-z][a-z-]*)(?![\w-]))"));
        QString text;
        qsizetype done = 0;
        for (auto it = word.globalMatch(form); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            // Text between matches, such as parentheses, bars and operands, is copied unchanged.
            text += form.mid(done, match.capturedStart() - done);
            done = match.capturedEnd();
            // A bracketed match captures group 1 only, so hasCaptured(1) tells an optional option
            // from a required one. For example, export's "to [replace]" becomes "--to FOLDER
            // [--replace]".
            const bool optional = match.hasCaptured(1);
            const TOption* option = OptionNamed(command, match.captured(optional ? 1 : 2));
            if (!option)
                text += match.captured();
            else
                text += optional ? Optional(*option) : Written(*option, true);
        }
        // The text after the last match, or the whole form when nothing matched.
        return text + form.mid(done);
    }

    // Writes, for each command, one line per synopsis form and then its summary indented below
    // them.
    void WriteHelp(QTextStream& out)
    {
        out << "Usage: " << ProgramName << " [--home DIR] COMMAND [ARGUMENTS]...\n\n"
            << "Commands:\n";
        for (const TCommand& command : Commands()) {
            for (const QString& form : command.Synopsis())
                out << "  " << command.Name << ' ' << form << '\n';
            out << "      " << command.Summary << '\n';
        }
        out << "\nOptions:\n"
            << "  --home DIR  the folder with map.db and custom.db (default: the program's folder when it\n"
            << "              holds map.db, else the application's folder in the user's data folder);\n"
            << "              nothing is written there; also accepted after the command\n"
            << "  --help      this text; COMMAND --help describes one command\n";
    }

} // namespace

// Values.value gives an empty list for an option that was never given and for a flag, so both
// yield an empty string.
QString TArgs::Last(const QString& option) const
{
    const QStringList values = Values.value(option);
    return values.isEmpty() ? QString() : values.last();
}

// With Forms, each line is expanded. Otherwise there is a single line: the operands, then every
// option in brackets. For example, Operands "FROM TO" and a json flag give "FROM TO [--json]".
// With neither operands nor options, the one line is empty.
QStringList TCommand::Synopsis() const
{
    if (!Forms.isEmpty()) {
        QStringList lines;
        for (const QString& form : Forms)
            lines << Expanded(*this, form);
        return lines;
    }
    QStringList words;
    if (!Operands.isEmpty())
        words << Operands;
    for (const TOption& option : Options)
        words << Optional(option);
    return { words.join(QLatin1Char(' ')) };
}

QString TCommand::Help() const
{
    QString text;
    const QStringList forms = Synopsis();
    for (qsizetype i = 0; i < forms.size(); ++i)
        text += (i == 0 ? QStringLiteral("Usage: ") : QStringLiteral("   or: ")) + ProgramName
            + QStringLiteral(" [--home DIR] ") + Name + QLatin1Char(' ') + forms[i] + QLatin1Char('\n');
    // Intro comes directly before "Options:", so a non-empty Intro supplies its own closing line
    // break.
    text += QLatin1Char('\n') + Summary + QStringLiteral("\n\n") + Intro;
    // The column is measured on the help form, so Value is used and not Choices.
    qsizetype width = 0;
    for (const TOption& option : Options)
        width = std::max(width, Written(option, false).size());
    text += QStringLiteral("Options:\n");
    // Help text starts after two spaces and a field padded to width + 3, which is column width +
    // 5. Continuation lines get the same indent. For example, if the longest option is "--via
    // SYSTEM" (12 characters), each help starts after 17 characters, and a line break in Help is
    // followed by 17 spaces.
    const QString indent(width + 5, QLatin1Char(' '));
    for (const TOption& option : Options) {
        QString help = option.Help;
        help.replace(QLatin1Char('\n'), QLatin1Char('\n') + indent);
        text += QStringLiteral("  ") + Written(option, false).leftJustified(width + 3) + help + QLatin1Char('\n');
    }
    return text + Notes;
}

// Built on the first call. Each XCommand() returns its own static declaration, which is copied
// into this vector. The order of the list is the order the general help uses.
const std::vector<TCommand>& Commands()
{
    static const std::vector<TCommand> commands { RouteCommand(), OptimiseCommand(), ParseLogCommand(),
        LocateCommand(), CheckUpdateCommand(), FindCommand(), CentralCommand(), ClosestCommand(),
        AgentsCommand(), StationsCommand(), ImportCommand(), ExportCommand() };
    return commands;
}

// Exact, case-sensitive match on the name. The pointer points into the static vector, so it stays
// valid for the life of the program.
const TCommand* CommandNamed(const QString& name)
{
    for (const TCommand& command : Commands())
        if (command.Name == name)
            return &command;
    return nullptr;
}

bool SplitArgs(const TCommand& command, const QStringList& args, TArgs& parsed, QString* error)
{
    // parsed is reset first, so nothing from an earlier call survives, including on failure.
    parsed = TArgs();
    const auto operand = [&](const QString& arg) {
        if (command.Operands.isEmpty())
            return Fail(error, QStringLiteral("unexpected argument \"%1\"").arg(arg));
        parsed.Positional << arg;
        return true;
    };
    int i = 0;
    while (i < args.size()) {
        const QString& arg = args[i];
        // After "--", every remaining argument is an operand, even one that starts with dashes.
        if (arg == QLatin1String("--")) {
            for (++i; i < args.size(); ++i)
                if (!operand(args[i]))
                    return false;
            break;
        }
        // Anything not starting with "--" is an operand, including single-dash words such as "-x".
        if (!arg.startsWith(QLatin1String("--"))) {
            if (!operand(arg))
                return false;
            ++i;
            continue;
        }
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        // The name is the text between "--" and the first "=". For example, "--via=Jita" gives
        // name "via" with the inline value "Jita"; "--json" gives "json" with eq at -1.
        const QString name = arg.mid(2, eq < 0 ? -1 : eq - 2);
        const TOption* option = OptionNamed(command, name);
        // A flag written with "=", such as "--json=1", is refused as an unknown option.
        if (!option || (option->Kind == TOptionKind::Flag && eq >= 0))
            return Fail(error, QStringLiteral("unknown option %1").arg(arg));
        // Given keeps each option once, in the order it first appeared.
        if (!parsed.Given.contains(name))
            parsed.Given << name;
        const QString missing
            = option->Missing.isEmpty() ? QStringLiteral("--%1 needs a value").arg(name) : option->Missing;
        // This creates an entry in Values even for flags. The Flag and bare OptionalValue cases
        // remove it again, so that Values.contains means a value was given.
        QStringList& values = parsed.Values[name];
        switch (option->Kind) {
        case TOptionKind::Flag:
            parsed.Values.remove(name);
            parsed.Flags.insert(name);
            ++i;
            break;
        // The next argument is taken even when it looks like an option. For example, "--via
        // --json" gives the value "--json". Only running out of arguments is an error.
        case TOptionKind::Value:
            if (eq >= 0) {
                values << arg.mid(eq + 1);
                ++i;
            } else if (i + 1 < args.size()) {
                values << args[i + 1];
                i += 2;
            } else {
                return Fail(error, missing);
            }
            break;
        case TOptionKind::List: {
            // The count before this occurrence is kept so that each occurrence must add at least
            // one name, even when an earlier --group already gave some.
            const qsizetype before = values.size();
            if (eq >= 0)
                values << arg.mid(eq + 1);
            // Names are collected up to the next argument starting with "--", which includes "--"
            // itself. For example, "--group a b --json" gives ["a", "b"].
            for (++i; i < args.size() && !args[i].startsWith(QLatin1String("--")); ++i)
                values << args[i];
            if (values.size() == before)
                return Fail(error, missing);
            break;
        }
        case TOptionKind::OptionalValue:
            // Without a value the option is a flag.
            if (eq >= 0) {
                values << arg.mid(eq + 1);
                ++i;
            } else if (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--"))) {
                values << args[i + 1];
                i += 2;
            } else {
                // An earlier occurrence's value is kept, so "--note x --note" still has "x" and
                // also sets the flag.
                if (values.isEmpty())
                    parsed.Values.remove(name);
                parsed.Flags.insert(name);
                ++i;
            }
            break;
        }
    }
    return true;
}

int RunCli(const QStringList& args, const QString& defaultHome, QTextStream& out, QTextStream& err,
    bool leaveToExit, bool progress, TVersionCheck checkVersion)
{
    QString home = defaultHome;
    int i = 0;
    while (i < args.size()) {
        const QString& arg = args[i];
        // --help or -h before the command name prints the general help to out and succeeds.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            WriteHelp(out);
            return ExitOk;
        }
        bool matched = false;
        // On a match, the loop continues without moving i itself. A --home with an empty folder is
        // refused just as a missing one is.
        if (!OptionValue(args, i, QStringLiteral("home"), home, matched) || (matched && home.isEmpty())) {
            err << "error: --home needs a folder\n";
            return ExitError;
        }
        if (matched)
            continue;
        // Any other argument starting with a dash before the command is an error, so the command
        // name is the first argument without a dash.
        if (arg.startsWith(QLatin1Char('-'))) {
            err << "error: unknown option " << arg << "\nTry '" << ProgramName << " --help'.\n";
            return ExitError;
        }
        break;
    }
    // Only options and no command: the general help goes to err, with exit status 1.
    if (i >= args.size()) {
        WriteHelp(err);
        return ExitError;
    }
    const TCommand* command = CommandNamed(args[i]);
    if (!command) {
        err << "error: unknown command \"" << args[i] << "\"\nTry '" << ProgramName << " --help'.\n";
        return ExitError;
    }
    const QStringList rest = args.mid(i + 1);
    // --help or -h anywhere after the name wins, even as an option's value or after "--".
    if (rest.contains(QLatin1String("--help")) || rest.contains(QLatin1String("-h"))) {
        out << command->Help();
        return ExitOk;
    }
    // A --home after the command wins over one before it.
    TArgs parsed;
    QString error;
    // A failing split is ignored here; the command's own parse reports it. Only the last --home
    // value counts, and "--home=" gives an empty one that is refused.
    if (SplitArgs(*command, rest, parsed, &error) && parsed.Values.contains(HomeOption.Name)) {
        home = parsed.Last(HomeOption.Name);
        if (home.isEmpty()) {
            err << "error: --home needs a folder\n";
            return ExitError;
        }
    }
    // The context refers to out and err rather than owning them. Run receives the raw rest, not
    // parsed.
    const TCliContext context { home, out, err, leaveToExit, progress, checkVersion };
    return command->Run(context, rest);
}

} // namespace cli
