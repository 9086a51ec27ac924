// qormap-genuniverse: writes a fictional universe (map.db), an empty user database (custom.db) and
// the universe's region central tables (data/regionCentral.xml).
#include "universegen.h"

#include "app/uUniverseCsv.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

// Exit codes of main: kBadArguments (2) for every command-line problem reported through
// usageError, kWriteFailed (1) when writing the databases, the CSV files or the region central
// tables fails, and 0 on success.
constexpr int kBadArguments = 2;
constexpr int kWriteFailed = 1;

// Prints the message and a hint to run --help on stderr, then returns kBadArguments, so each
// argument check can end main with a single return.
int usageError(const QString& message)
{
    std::fprintf(stderr, "qormap-genuniverse: %s\nTry 'qormap-genuniverse --help'.\n", qPrintable(message));
    return kBadArguments;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qormap-genuniverse"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a fictional universe: DIR/map.db (regions, constellations, systems, gates, stations, agents and\n"
        "reference tables), DIR/custom.db (every user table, empty) and DIR/data/regionCentral.xml (each\n"
        "system's jumps to the other systems of its region). The same options always give the same files.\n"
        "The tiny preset (about 40 systems in 3 regions, one of them unreachable) is laid out by hand\n"
        "for test fixtures; --seed and --scale do not apply to it.\n"
        "With --csv it also writes the universe as one CSV file per table of map.db, as qormap-cli import\n"
        "reads them; --csv alone writes only those files."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder to write into (created if missing)."),
        QStringLiteral("DIR"));
    const QCommandLineOption presetOption(QStringLiteral("preset"),
        QStringLiteral("Universe to write: tiny or default (about 5,200 systems). Default: default."),
        QStringLiteral("tiny|default"), QStringLiteral("default"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
        QStringLiteral("Random seed of the default preset, 0 .. 2^64-1. Default: 1."), QStringLiteral("N"),
        QStringLiteral("1"));
    const QCommandLineOption scaleOption(QStringLiteral("scale"),
        QStringLiteral("Multiplies systems, regions, gates, stations and agents, 0.01 .. 50. Default: 1."),
        QStringLiteral("K"), QStringLiteral("1"));
    const QCommandLineOption csvOption(QStringLiteral("csv"),
        QStringLiteral("Folder to write the CSV files into (created if missing)."), QStringLiteral("FOLDER"));
    const QCommandLineOption forceOption(QStringLiteral("force"),
        QStringLiteral("Replace existing map.db, custom.db, data/regionCentral.xml and CSV files."));
    parser.addOptions({ outOption, presetOption, seedOption, scaleOption, csvOption, forceOption });

    // parse is used instead of process so that parse errors go through usageError and exit with
    // code 2; showHelp(0) prints the help and ends the program itself.
    if (!parser.parse(app.arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(helpOption))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    // QCommandLineParser accepts an option several times and value() returns only the last one, so
    // repeats are refused rather than silently dropping an earlier value; --force takes no value
    // and is left out of the check.
    for (const QCommandLineOption& o : { outOption, presetOption, seedOption, scaleOption, csvOption }) {
        if (parser.values(o).size() > 1)
            return usageError(QStringLiteral("--%1 given more than once").arg(o.names().first()));
    }

    const QString csv = parser.value(csvOption);
    // The parser already refuses --csv with no value at all, so this catches an explicitly empty
    // one such as --csv= or --csv "".
    if (parser.isSet(csvOption) && csv.isEmpty())
        return usageError(QStringLiteral("--csv needs a folder"));
    // Without --out the database is only a step on the way to the CSV files.
    QTemporaryDir scratch;
    // CSV-only run: --csv without --out writes the databases into the temporary folder, which
    // QTemporaryDir deletes when main returns, and the region central tables are skipped. scratch
    // is always created but checked only when it is needed.
    const bool onlyCsv = !parser.isSet(outOption) && !csv.isEmpty();
    if (onlyCsv && !scratch.isValid())
        return usageError(QStringLiteral("cannot make a temporary folder"));
    const QString out = onlyCsv ? scratch.path() : parser.value(outOption);
    // Reached when --out is missing or empty and no CSV-only run applies.
    if (out.isEmpty())
        return usageError(QStringLiteral("--out DIR or --csv FOLDER is required"));

    universegen::Options options;
    const QString preset = parser.value(presetOption);
    if (preset == QLatin1String("tiny"))
        options.preset = universegen::Preset::Tiny;
    else if (preset == QLatin1String("default"))
        options.preset = universegen::Preset::Default;
    else
        return usageError(QStringLiteral("unknown preset '%1' (expected tiny or default)").arg(preset));

    bool ok = false;
    // toULongLong covers the whole unsigned 64-bit range; text that is not a whole number in that
    // range leaves ok false.
    options.seed = parser.value(seedOption).toULongLong(&ok);
    if (!ok)
        return usageError(QStringLiteral("invalid seed '%1' (expected a whole number 0 .. 2^64-1)")
                              .arg(parser.value(seedOption)));
    options.scale = parser.value(scaleOption).toDouble(&ok);
    if (!ok || !std::isfinite(options.scale) || options.scale < 0.01 || options.scale > 50)
        return usageError(
            QStringLiteral("invalid scale '%1' (expected a number 0.01 .. 50)").arg(parser.value(scaleOption)));
    // Only an explicit --scale other than 1 is refused for tiny; the default value 1 passes, so
    // --preset tiny --scale 1 is accepted.
    if (options.preset == universegen::Preset::Tiny && parser.isSet(scaleOption) && options.scale != 1.0)
        return usageError(QStringLiteral("--scale does not apply to the tiny preset"));

    // The CSV targets are checked before generation, so a refused run costs no generation time;
    // each table file named by UniverseCsvTables is tested inside the CSV folder. The database
    // files are checked later by writeUniverse.
    if (!csv.isEmpty() && !parser.isSet(forceOption))
        for (const TCsvTableInfo& table : UniverseCsvTables())
            if (QFileInfo::exists(QDir(csv).filePath(table.File)))
                return usageError(QStringLiteral("%1 already exists (use --force to overwrite)")
                                      .arg(QDir(csv).filePath(table.File)));

    // One timer covers every phase; generated, written and exported hold cumulative milliseconds
    // and the report prints their differences. For example, generated 1200 and written 3500 print
    // generated in 1.20 s, written in 2.30 s.
    QElapsedTimer timer;
    timer.start();
    const universegen::Universe universe = universegen::generate(options);
    const qint64 generated = timer.elapsed();
    QString error;
    // --force is passed on so that writeUniverse may replace existing map.db and custom.db;
    // without it, writeUniverse refuses when those files or the region central file exist.
    if (!universegen::writeUniverse(universe, out, parser.isSet(forceOption), &error)) {
        std::fprintf(stderr, "qormap-genuniverse: %s\n", qPrintable(error));
        return kWriteFailed;
    }
    const qint64 written = timer.elapsed();
    if (!csv.isEmpty()) {
        try {
            // Reads back the database just written in out, so it must run after writeUniverse; its
            // failures arrive as exceptions rather than return values.
            ExportUniverse(out, csv, true);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "qormap-genuniverse: %s\n", e.what());
            return kWriteFailed;
        }
    }
    const qint64 exported = timer.elapsed();
    // The region central tables are computed from the map.db and custom.db written above, with 0
    // threads meaning one per core; in a CSV-only run they are skipped because out is the
    // temporary folder.
    if (!onlyCsv && !universegen::writeRegionCentral(out, 0, &error)) {
        // Tables of a replaced universe must not pass for this one's.
        QFile::remove(universegen::regionCentralPath(out));
        std::fprintf(stderr, "qormap-genuniverse: %s\n", qPrintable(error));
        return kWriteFailed;
    }
    // Sizes are cast to long long to match %lld. In a CSV-only run the CSV folder is reported,
    // since out is a temporary folder that is about to be deleted.
    std::printf("%s: %lld regions, %lld constellations, %lld systems, %lld gate links, %lld stations, "
                "%lld agents; generated in %.2f s, written in %.2f s",
        qPrintable(onlyCsv ? csv : out), static_cast<long long>(universe.regions.size()),
        static_cast<long long>(universe.constellations.size()), static_cast<long long>(universe.systems.size()),
        static_cast<long long>(universe.gates.size()), static_cast<long long>(universe.stations.size()),
        static_cast<long long>(universe.agents.size()), generated / 1000.0, (written - generated) / 1000.0);
    if (!csv.isEmpty())
        std::printf(", CSV files in %.2f s", (exported - written) / 1000.0);
    if (!onlyCsv)
        std::printf(", region central tables in %.2f s", (timer.elapsed() - exported) / 1000.0);
    std::printf("\n");
    return 0;
}
