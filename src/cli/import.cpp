// qormap-cli import: a universe from CSV files into the home folder's map.db.
#include "app/uUniverseCsv.h"
#include "cli/cliparts.h"

#include <QDir>

#include <exception>

namespace cli {

namespace {

    int RunImport(const TCliContext& context, const QStringList& args)
    {
        const QString command = QStringLiteral("import");
        TArgs parsed;
        QString error;
        TImportOptions options;
        if (!SplitArgs(ImportCommand(), args, parsed, &error)
            || !TakeFolder(parsed, QStringLiteral("from"), options.From, &error))
            return UsageError(context, command, error);
        options.Home = context.Home;
        options.Replace = parsed.Flags.contains(QStringLiteral("replace"));
        // -1 means no progress has been written. A value of 0 or more later ends the terminal line
        // before any other output.
        int shown = -1; // the percentage on the terminal's line
        if (context.Progress)
            options.OnProgress = [&context, &shown](int done, int count) {
                // done is widened to 64 bits so that done * 100 cannot overflow, and a count of 0
                // reads as 100. For example, 3 of 8 gives 37. The line is rewritten with "\r" only
                // when the percentage changes.
                const int percent = count > 0 ? int(qint64(done) * 100 / count) : 100;
                if (percent != shown)
                    context.Err << "\rregion central tables: " << percent << " %" << Qt::flush;
                shown = percent;
            };
        try {
            const TImportReport report = ImportUniverse(options);
            if (shown >= 0)
                context.Err << '\n';
            for (const QString& line : report.Lines)
                context.Out << line << '\n';
            // The path is printed with the platform's separators, as map.db inside the home
            // folder.
            context.Out << "imported " << report.Systems << " systems into "
                        << QDir::toNativeSeparators(QDir(context.Home).filePath(QStringLiteral("map.db")))
                        << " with its region central tables\n";
        } catch (const std::exception& e) {
            // Ends the progress line, so the error does not share it.
            if (shown >= 0)
                context.Err << '\n';
            context.Err << "error: " << QString::fromUtf8(e.what()) << '\n';
            return ExitError;
        }
        return ExitOk;
    }

} // namespace

const TCommand& ImportCommand()
{
    static const TCommand command {
        .Name = QStringLiteral("import"),
        .Options = {
            { .Name = QStringLiteral("from"), .Kind = TOptionKind::Value, .Value = QStringLiteral("FOLDER"),
                .Help = QStringLiteral("the folder of CSV files, one per table of map.db") },
            { .Name = QStringLiteral("replace"), .Help = QStringLiteral("replace an existing map.db") },
        },
        .Forms = { QStringLiteral("from [replace]") },
        .Summary = QStringLiteral("Makes the home folder's map.db from CSV files, checked as the application loads it, "
                                  "with its region central tables."),
        .Notes = QStringLiteral(
            "Each file's first line names its columns (any order, any letter case); regions.csv,\n"
            "constellations.csv, solarSystems.csv and jumps.csv are required. The first error names the\n"
            "file, the line and the column and leaves the home folder as it was. custom.db is left alone.\n"
            "Exit status: 0 when imported, 1 on errors.\n"),
        .Run = RunImport,
    };
    return command;
}

} // namespace cli
