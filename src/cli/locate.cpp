// qormap-cli locate: where each character is, from the game clients' logs.
#include "cli/cliparts.h"

#include "app/settings.h"
#include "base/uIniFile.h"
#include "tracking/qorPaths.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>

#include <algorithm>

namespace cli {

namespace {

    // Prints the character when it is not ignored and its system is not the one printed last.
    void PrintMove(const TCliContext& context, const TGalaxy& galaxy, bool json, const QString& name,
        QHash<QString, QString>& printed)
    {
        const int i = CharacterIndex(galaxy, name);
        // A character the galaxy does not know, or one marked ignored, prints nothing.
        if (i < 0 || galaxy.Characters.Object(i)->Ignored)
            return;
        const TLocatedCharacter moved = LocatedCharacterAt(galaxy, i);
        // Keyed by the case-folded name, so names that differ only in letter case share one entry.
        // A new entry starts empty, so a new character with a system name is printed.
        QString& last = printed[moved.Character.toCaseFolded()];
        if (last == moved.SystemName)
            return;
        last = moved.SystemName;
        if (json)
            context.Out << QJsonDocument(LocatedJson(moved)).toJson(QJsonDocument::Compact) << '\n';
        else
            context.Out << LocatedText({ moved });
        // Flushed at once, so each move appears while the event loop keeps running in follow mode.
        context.Out.flush();
    }

    int RunLocate(const TCliContext& context, const QStringList& args)
    {
        TLocateRequest request;
        QString error;
        if (!ParseLocateArgs(args, context.Home, request, &error))
            return UsageError(context, QStringLiteral("locate"), error);
        // Folders come from the operands or the home folder's list. With neither there is nothing
        // to watch.
        if (request.Folders.isEmpty()) {
            context.Err << "error: no client folders: name them or list them in "
                        << QDir(request.Home).filePath(ClientFoldersFileName) << '\n';
            return ExitError;
        }
        const TCommandUniverse universe = OpenCommandUniverse(context);
        if (!universe)
            return ExitError;
        TGalaxy& galaxy = *universe->Galaxy;
        TCharacterTracker tracker(galaxy);
        tracker.IgnoredCharacters = request.Ignored;
        // The tracker's problems go to err as they arrive, flushed, so they show even during a
        // long wait.
        QObject::connect(&tracker, &TCharacterTracker::Problem, &tracker, [&context](const QString& text) {
            context.Err << text << '\n';
            context.Err.flush();
        });
        // Only lines starting with "thread: " are reported. Other lines from starting the monitors
        // are dropped.
        for (const QString& line : tracker.StartMonitors(request.Folders, request.Days))
            if (line.startsWith(QLatin1String("thread: "))) // a folder without logs
                context.Err << line << '\n';
        if (tracker.MonitorCount() == 0) {
            context.Err << "error: no client folder holds capture/gamelogs/\n";
            return ExitError;
        }
        QEventLoop loop;
        // The connection is made before the check, so a finish signalled afterwards still ends the
        // wait. When the scans are already done, the loop is skipped.
        QObject::connect(&tracker, &TCharacterTracker::InitialScansFinished, &loop, &QEventLoop::quit);
        if (!tracker.InitialScansDone())
            loop.exec();
        const std::vector<TLocatedCharacter> located = LocatedCharacters(galaxy);
        if (request.Json)
            context.Out << QJsonDocument(LocatedJson(located)).toJson(QJsonDocument::Indented);
        else
            context.Out << LocatedText(located);
        context.Out.flush();
        if (!request.Follow)
            return ExitOk;
        QHash<QString, QString> printed;
        // Seeded with the first list, so follow mode prints only later changes.
        for (const TLocatedCharacter& c : located)
            printed.insert(c.Character.toCaseFolded(), c.SystemName);
        QObject::connect(&tracker, &TCharacterTracker::CharactersChanged, &tracker,
            [&context, &galaxy, &printed, json = request.Json](const TMonitorReading& reading) {
                PrintMove(context, galaxy, json, reading.Reading.CharacterName, printed);
            });
        // The same loop and tracker keep running. The command's status is whatever value the loop
        // ends with.
        return loop.exec(); // until interrupted
    }

} // namespace

const TCommand& LocateCommand()
{
    static const TCommand command {
        .Name = QStringLiteral("locate"),
        .Operands = QStringLiteral("[FOLDER...]"),
        .Options = {
            { .Name = QStringLiteral("days"), .Kind = TOptionKind::Value, .Value = QStringLiteral("N"),
                .Help = QStringLiteral("read logs written in the last N days only; 0 reads all\n(default: limitDays of vudoza.cfg, else 30)") },
            JsonOption(QStringLiteral("print an array of {\"character\", \"system\", \"region\"}")),
            { .Name = QStringLiteral("follow"), .Help = QStringLiteral("keep watching after the first list and print one more line (one JSON\nobject a line with --json) each time a character moves, until interrupted") },
        },
        .Forms = { QStringLiteral("[days] [json] [follow] [FOLDER...]") },
        .Summary = QStringLiteral("Prints where each character is, from the logs of the game client folders: "
                                  "one line per character with its system and region."),
        .Intro = QStringLiteral(
            "FOLDERs are client installation folders holding capture/gamelogs/; without them the\n"
            "folders of qorclient.cfg in the home folder serve. Characters of ignorechar.cfg are\n"
            "left out. A system name that matches no system reads \"unknown system\".\n"
            "The home folder holds map.db, qorclient.cfg and ignorechar.cfg.\n"),
        .Notes = QStringLiteral(
            "Exit status: 0, or 1 when no client folder has logs or the universe cannot be read.\n"),
        .Run = RunLocate,
    };
    return command;
}

bool ParseLocateArgs(const QStringList& args, const QString& home, TLocateRequest& request, QString* error)
{
    request = TLocateRequest();
    TArgs parsed;
    if (!SplitArgs(LocateCommand(), args, parsed, error))
        return false;
    const QStringList days = parsed.Values.value(QStringLiteral("days"));
    // More than one --days is refused rather than letting the last one win.
    if (days.size() > 1)
        return Fail(error, QStringLiteral("--days may be given once"));
    request.Home = home;
    if (days.isEmpty()) {
        TSettings settings;
        // Without --days, the limit comes from the settings file in the home folder.
        LoadSettings(TIniFile(QDir(request.Home).filePath(SettingsFileName)), settings);
        request.Days = settings.DayLimit;
    } else {
        bool ok = false;
        // toLongLong accepts a sign, so "-5" parses, but it refuses text like "7d". For example,
        // "-5" is clamped to -1, and a very large number to MaxScanDays.
        const qlonglong count = days[0].toLongLong(&ok);
        if (!ok)
            return Fail(error, QStringLiteral("--days takes a whole number, not \"%1\"").arg(days[0]));
        // Beyond a century every log counts; below zero none does.
        request.Days = qint32(std::clamp<qlonglong>(count, -1, MaxScanDays));
    }
    const TTrackingFiles files = LoadTrackingFiles(request.Home);
    // Operand folders replace the configured list entirely. The ignored characters always come
    // from the home folder's file.
    request.Folders = parsed.Positional.isEmpty() ? files.ClientFolders : parsed.Positional;
    request.Ignored = files.IgnoredCharacters;
    request.Json = parsed.Flags.contains(QStringLiteral("json"));
    request.Follow = parsed.Flags.contains(QStringLiteral("follow"));
    return true;
}

TLocatedCharacter LocatedCharacterAt(const TGalaxy& galaxy, int index)
{
    const TCharacterLocation& character = *galaxy.Characters.Object(index);
    // the value part holds the name as reported, also when no system carries it
    const QString reported = galaxy.Characters.Key(index).mid(character.Name.size() + 1);
    return { character.Name, character.System ? character.System->Name : reported, character.System };
}

std::vector<TLocatedCharacter> LocatedCharacters(const TGalaxy& galaxy)
{
    std::vector<TLocatedCharacter> located;
    // Characters are listed in the galaxy's order of characters.
    for (int i = 0; i < galaxy.Characters.Count(); ++i) {
        // ignored characters, and the placeholders of those that never reported, are left out
        if (!galaxy.Characters.Object(i)->Ignored && !galaxy.Characters.Key(i).endsWith(QLatin1Char('=')))
            located.push_back(LocatedCharacterAt(galaxy, i));
    }
    return located;
}

QString LocatedText(const std::vector<TLocatedCharacter>& located)
{
    // Names are padded to the widest one. A negative field width in arg pads on the right, so
    // names align to the left. For example, with a widest name of 7 characters, every system
    // starts in column 10.
    qsizetype width = 0;
    for (const TLocatedCharacter& c : located)
        width = std::max(width, c.Character.size());
    QString text;
    for (const TLocatedCharacter& c : located)
        text += QStringLiteral("%1  %2  %3\n")
                    .arg(c.Character, int(-width))
                    .arg(c.SystemName, c.System ? RegionName(*c.System) : QStringLiteral("unknown system"));
    return text;
}

QJsonObject LocatedJson(const TLocatedCharacter& located)
{
    QJsonObject json;
    json[QStringLiteral("character")] = located.Character;
    json[QStringLiteral("system")] = located.SystemName;
    // Without a matched system, region is JSON null rather than a string.
    json[QStringLiteral("region")] = located.System ? QJsonValue(RegionName(*located.System)) : QJsonValue();
    return json;
}

QJsonArray LocatedJson(const std::vector<TLocatedCharacter>& located)
{
    QJsonArray array;
    for (const TLocatedCharacter& c : located)
        array.append(LocatedJson(c));
    return array;
}

} // namespace cli
