// qormap-cli export: the home folder's map.db as CSV files, one per table.
#include "app/uUniverseCsv.h"
#include "cli/cliparts.h"

#include <exception>

namespace cli {

namespace {

    int RunExport(const TCliContext& context, const QStringList& args)
    {
        const QString command = QStringLiteral("export");
        TArgs parsed;
        QString error, to;
        // A failing split and a failing --to check both end in the same usage error, carrying the
        // message left in error.
        if (!SplitArgs(ExportCommand(), args, parsed, &error)
            || !TakeFolder(parsed, QStringLiteral("to"), to, &error))
            return UsageError(context, command, error);
        try {
            // Each line the export returns is printed on its own line. The replace flag decides
            // whether existing files are overwritten.
            for (const QString& line :
                ExportUniverse(context.Home, to, parsed.Flags.contains(QStringLiteral("replace"))))
                context.Out << line << '\n';
        } catch (const std::exception& e) {
            // Any std::exception from the export becomes one error line and exit status 1. Its
            // text is decoded as UTF-8.
            context.Err << "error: " << QString::fromUtf8(e.what()) << '\n';
            return ExitError;
        }
        return ExitOk;
    }

} // namespace

const TCommand& ExportCommand()
{
    // "to [replace]" expands to "--to FOLDER [--replace]". replace keeps the default Flag kind.
    static const TCommand command {
        .Name = QStringLiteral("export"),
        .Options = {
            { .Name = QStringLiteral("to"), .Kind = TOptionKind::Value, .Value = QStringLiteral("FOLDER"),
                .Help = QStringLiteral("the folder to write the CSV files into (created if missing)") },
            { .Name = QStringLiteral("replace"), .Help = QStringLiteral("replace existing files") },
        },
        .Forms = { QStringLiteral("to [replace]") },
        .Summary = QStringLiteral("Writes the home folder's map.db as CSV files, one per table, as import reads them."),
        .Notes = QStringLiteral("Exit status: 0 when written, 1 on errors.\n"),
        .Run = RunExport,
    };
    return command;
}

} // namespace cli
