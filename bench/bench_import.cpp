// The CSV import (ImportUniverse: read, check, write map.db in one transaction, load it back as the
// application does, move it into place) against the sqlite3 shell's .import of the same files into
// the same schema and indexes, alternated round by round in one run. Target: at most 3x.
// Usage: bench_import [--with-region-central] [FOLDER] — FOLDER holds the CSV files (e.g. those of
// qormap-genuniverse --scale 10 --csv FOLDER); without it the scale 10 universe is generated into a
// temporary folder first. --with-region-central also times one whole import with the region central
// tables, which at that scale take minutes.
// Run it pinned to one core (taskset -c 1) so that both sides get the same core.
#include "app/uUniverseCsv.h"
#include "model/uSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

constexpr int kRounds = 5;

[[noreturn]] void Die(const QString& message)
{
    std::fprintf(stderr, "bench_import: %s\n", qPrintable(message));
    std::exit(1);
}

double ProcessCpu()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double ChildrenCpu()
{
    rusage u {};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct TSample {
    double Wall = 0;
    double Cpu = 0;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The shell script that gives sqlite3 the same schema, the same files and the same indexes, with
// the journal and syncing switched off as the import writes its temporary file.
QByteArray ShellScript(const QString& folder)
{
    QByteArray script = "pragma journal_mode = off;\npragma synchronous = off;\n";
    for (const QString& statement : schema::mapCreateStatements())
        script += statement.toUtf8() + ";\n";
    for (const TCsvTableInfo& table : UniverseCsvTables())
        if (QFile::exists(QDir(folder).filePath(table.File)))
            script += ".import --csv --skip 1 '" + QDir(folder).filePath(table.File).toUtf8() + "' "
                + table.Table.toUtf8() + "\n";
    for (const QString& statement : schema::mapIndexStatements())
        script += statement.toUtf8() + ";\n";
    return script;
}

TSample RunShell(const QString& folder, const QString& db)
{
    QFile::remove(db);
    QElapsedTimer wall;
    const double cpu = ChildrenCpu();
    wall.start();
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), { QStringLiteral("-bail"), db });
    if (!sqlite.waitForStarted())
        Die(QStringLiteral("cannot start sqlite3"));
    sqlite.write(ShellScript(folder));
    sqlite.closeWriteChannel();
    if (!sqlite.waitForFinished(-1) || sqlite.exitCode() != 0)
        Die(QStringLiteral("sqlite3 failed: %1").arg(QString::fromUtf8(sqlite.readAllStandardError())));
    return { wall.nsecsElapsed() / 1e9, ChildrenCpu() - cpu };
}

// One import into an empty home; with the region central tables on one thread when asked.
TSample RunImport(const QString& folder, const QString& home, bool regionCentral = false, qint64* systems = nullptr)
{
    QFile::remove(QDir(home).filePath(QStringLiteral("map.db")));
    QElapsedTimer wall;
    const double cpu = ProcessCpu();
    wall.start();
    TImportOptions options;
    options.From = folder;
    options.Home = home;
    options.RegionCentral = regionCentral;
    options.Threads = 1;
    const TImportReport report = ImportUniverse(options);
    if (systems)
        *systems = report.Systems;
    return { wall.nsecsElapsed() / 1e9, ProcessCpu() - cpu };
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch;
    if (!scratch.isValid())
        Die(QStringLiteral("no temporary folder"));
    // Options meant for the other benchmark programs are passed over.
    QString folder;
    bool withRegionCentral = false;
    for (const QString& arg : app.arguments().mid(1)) {
        if (!arg.startsWith(QLatin1Char('-')))
            folder = arg;
        withRegionCentral = withRegionCentral || arg == QLatin1String("--with-region-central");
    }
    if (folder.isEmpty()) {
        folder = scratch.filePath(QStringLiteral("csv"));
        QProcess generator;
        generator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        generator.start(QStringLiteral(QORMAP_GENERATOR),
            { QStringLiteral("--scale"), QStringLiteral("10"), QStringLiteral("--csv"), folder });
        if (!generator.waitForFinished(-1) || generator.exitCode() != 0)
            Die(QStringLiteral("the universe generator failed"));
    }
    const QString home = scratch.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    const QString shellDb = scratch.filePath(QStringLiteral("shell.db"));

    std::vector<double> importWall, importCpu, shellWall, shellCpu;
    try {
        // One unmeasured round of each warms the page cache for both.
        RunImport(folder, home);
        RunShell(folder, shellDb);
        for (int round = 0; round < kRounds; ++round) {
            const TSample i = RunImport(folder, home);
            const TSample s = RunShell(folder, shellDb);
            importWall.push_back(i.Wall);
            importCpu.push_back(i.Cpu);
            shellWall.push_back(s.Wall);
            shellCpu.push_back(s.Cpu);
            std::printf("round %d: import %.3f s wall %.3f s cpu, sqlite3 .import %.3f s wall %.3f s cpu\n",
                round + 1, i.Wall, i.Cpu, s.Wall, s.Cpu);
        }
        if (withRegionCentral) {
            // The whole command's work once, with the region central tables, for the record.
            qint64 systems = 0;
            const TSample whole = RunImport(folder, home, true, &systems);
            std::printf("import with region central tables (1 thread): %.3f s wall %.3f s cpu, %lld systems\n",
                whole.Wall, whole.Cpu, static_cast<long long>(systems));
        }
    } catch (const std::exception& e) {
        Die(QString::fromUtf8(e.what()));
    }
    std::printf(
        "median of %d rounds: import %.3f s wall %.3f s cpu, sqlite3 .import %.3f s wall %.3f s cpu\n",
        kRounds, Median(importWall), Median(importCpu), Median(shellWall), Median(shellCpu));
    std::printf("import / sqlite3 .import = %.2f wall, %.2f cpu (target <= 3.00)\n",
        Median(importWall) / Median(shellWall), Median(importCpu) / Median(shellCpu));
    return 0;
}
