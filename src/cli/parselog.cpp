// qormap-cli parse-log: what one game log says of its character.
#include "cli/cliparts.h"

#include "base/uFileIO.h"

#include <QJsonDocument>

namespace cli {

namespace {

    // Reads one game log and prints what it says of its character, as labelled text lines or as
    // one JSON object. RunParseLog parses its own arguments with SplitArgs against ParseLogCommand
    // and needs no universe. It first checks that FILE can be read, then reads it with a
    // TLogReader. The reader's problem text is printed whenever it is set, but only LastReadFailed
    // makes the exit status ExitError.
    int RunParseLog(const TCliContext& context, const QStringList& args)
    {
        const QString command = QStringLiteral("parse-log");
        TArgs parsed;
        QString error;
        if (!SplitArgs(ParseLogCommand(), args, parsed, &error))
            return UsageError(context, command, error);
        // Exactly one positional is allowed; when there are more, the message names the second,
        // the first extra one.
        if (parsed.Positional.size() != 1)
            return UsageError(context, command,
                parsed.Positional.isEmpty()
                    ? QStringLiteral("FILE is required")
                    : QStringLiteral("unexpected argument \"%1\"").arg(parsed.Positional[1]));
        const QString& file = parsed.Positional[0];
        // Checked before reading, so a missing or unreadable file gives ExitError with its reason
        // and the reader is never run.
        if (const QString problem = FileReadProblem(file); !problem.isEmpty()) {
            context.Err << "error: no log file " << file << ": " << problem << '\n';
            return ExitError;
        }
        TLogReader reader;
        const TLogReading reading = reader.Read(file);
        // A problem is printed even when the read succeeds, as a warning ahead of the reading.
        if (!reader.LastProblem().isEmpty())
            context.Err << reader.LastProblem() << '\n';
        if (reader.LastReadFailed()) {
            // The generic message appears only when the reader gave no reason, so a failed read
            // never goes unexplained.
            if (reader.LastProblem().isEmpty())
                context.Err << "error: " << file << " could not be read\n";
            return ExitError;
        }
        if (parsed.Flags.contains(QStringLiteral("json")))
            context.Out << QJsonDocument(LogReadingJson(reading)).toJson(QJsonDocument::Indented);
        else
            context.Out << LogReadingText(reading);
        return ExitOk;
    }

} // namespace

// Built once on first call as a function-local static and shared by RunParseLog's argument split.
const TCommand& ParseLogCommand()
{
    static const TCommand command {
        .Name = QStringLiteral("parse-log"),
        .Operands = QStringLiteral("FILE"),
        .Options = {
            JsonOption(QStringLiteral("print the reading as one JSON object:\n"
                                      "{\"kind\", \"character\", \"system\", \"location\", \"time\", \"line\"}")),
        },
        .Summary = QStringLiteral("Prints the reading of one game log: the deciding line's kind, the character, "
                                  "the system and location it names, its time and the line."),
        .Notes = QStringLiteral("The kind is leNone when no line tells where the character is.\n"
                                "Exit status: 0 with a reading, 1 when FILE is no file or cannot be read.\n"),
        .Run = RunParseLog,
    };
    return command;
}

// Holds the same six fields as LogReadingText, with the time in the same pattern, with no fraction
// of a second and no time zone.
QJsonObject LogReadingJson(const TLogReading& reading)
{
    QJsonObject json;
    json[QStringLiteral("kind")] = LogLineKindName(reading.Kind);
    json[QStringLiteral("character")] = reading.CharacterName;
    json[QStringLiteral("system")] = reading.SystemName;
    json[QStringLiteral("location")] = reading.Location;
    json[QStringLiteral("time")] = reading.Time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    json[QStringLiteral("line")] = reading.RawLine;
    return json;
}

// The labels are padded so every value starts in the same column.
QString LogReadingText(const TLogReading& reading)
{
    return QStringLiteral(
        "kind:      %1\ncharacter: %2\nsystem:    %3\nlocation:  %4\ntime:      %5\nline:      %6\n")
        .arg(LogLineKindName(reading.Kind), reading.CharacterName, reading.SystemName, reading.Location,
            reading.Time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), reading.RawLine);
}

} // namespace cli
