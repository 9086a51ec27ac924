// qormap-cli check-update: whether a newer version is offered.
#include "cli/cliparts.h"

#include "app/settings.h"
#include "base/functions.h"
#include "base/uIniFile.h"

#include <QDir>
#include <QJsonDocument>

namespace cli {

namespace {

    // Parses the arguments against this command's own option table, reads the online settings from
    // the home folder, asks the version check the program passed in, and prints one result either
    // as a JSON object or as a single line.
    int RunCheckUpdate(const TCliContext& context, const QStringList& args)
    {
        TArgs parsed;
        QString error;
        // A usage error returns before the availability check and before any settings are read.
        if (!SplitArgs(CheckUpdateCommand(), args, parsed, &error))
            return UsageError(context, QStringLiteral("check-update"), error);
        const bool json = parsed.Flags.contains(QStringLiteral("json"));
        // CheckVersion is supplied by the program that runs the CLI. When it is empty the command
        // ends with ExitError before the settings file is opened.
        if (!context.CheckVersion) {
            context.Err << "error: check-update is not available in this program\n";
            return ExitError;
        }
        // The settings file is looked up in context.Home, so a --home given before the command
        // decides which configuration is asked.
        const TOnlineSettings settings
            = LoadOnlineSettings(TIniFile(QDir(context.Home).filePath(SettingsFileName)));
        const TUpdateResult result
            = context.CheckVersion(settings, GetVersionInfo(QStringLiteral("FileVersion")));
        if (json) {
            // A fresh process has no request under way to be refused by.
            const TUpdateOutcome outcome
                = result.Outcome == TUpdateOutcome::Refused ? TUpdateOutcome::Unreachable : result.Outcome;
            const QJsonObject object { { QStringLiteral("outcome"), OutcomeName(outcome) },
                { QStringLiteral("latest"), result.Latest },
                { QStringLiteral("location"), result.Location } };
            context.Out << QJsonDocument(object).toJson(QJsonDocument::Indented);
        } else {
            context.Out << UpdateResultText(result) << '\n';
        }
        // An error text goes to standard error in both output modes, after the result on standard
        // output.
        if (!result.Error.isEmpty())
            context.Err << result.Error << '\n';
        // Refused, Unreachable and NotConfigured all end with ExitError. The JSON mapping of
        // Refused changes only the printed name, not the status.
        const bool known
            = result.Outcome == TUpdateOutcome::Newer || result.Outcome == TUpdateOutcome::UpToDate;
        return known ? ExitOk : ExitError;
    }

} // namespace

// The description is built on the first call. Every later call returns the same static object.
const TCommand& CheckUpdateCommand()
{
    static const TCommand command {
        .Name = QStringLiteral("check-update"),
        .Options = {
            JsonOption(QStringLiteral("print {\"outcome\", \"latest\", \"location\"}")),
        },
        .Summary = QStringLiteral("Asks the configured version address whether a newer version exists."),
        .Intro = QStringLiteral(
            "The address is VersionURL in the [online] section of vudoza.cfg in the home folder.\n"
            "Prints \"newer VERSION LOCATION\", \"up-to-date VERSION\", \"unable to connect\" or\n"
            "\"not configured\".\n"),
        .Notes = QStringLiteral("Exit status: 0 when newer or up to date, 1 otherwise.\n"),
        .Run = RunCheckUpdate,
    };
    return command;
}

// Refused prints the same text as Unreachable. Newer passes both of its strings through
// EscapeControls, UpToDate prints Latest unchanged, and NotConfigured leaves the switch and gets
// its name from OutcomeName.
QString UpdateResultText(const TUpdateResult& result)
{
    switch (result.Outcome) {
    case TUpdateOutcome::Newer:
        return QStringLiteral("newer %1 %2").arg(EscapeControls(result.Latest), EscapeControls(result.Location));
    case TUpdateOutcome::UpToDate:
        return QStringLiteral("up-to-date %1").arg(result.Latest);
    case TUpdateOutcome::Refused:
    case TUpdateOutcome::Unreachable:
        return OutcomeName(TUpdateOutcome::Unreachable);
    case TUpdateOutcome::NotConfigured:
        break;
    }
    return OutcomeName(result.Outcome);
}

} // namespace cli
