#pragma once
// The default generated universe for benchmarks: generated once into a temporary folder (or kept), loaded
// with its jumps and the route graph open for solving. Any failure aborts with a message.
#include "base/uDatabase.h"
#include "model/uGalaxy.h"
#include "routing/uDijkstra.h"
#include "routing/uLoaders.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

[[noreturn]] inline void BenchFail(const char* program, const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    std::abort();
}

class TBenchUniverse {
public:
    // generator: the path of qormap-genuniverse; program names the caller in failure messages;
    // scale: the generator's --scale (1 is its default universe).
    // With QORMAP_BENCH_DATA set, the universe is kept in that folder's scale<scale> folder and
    // generated only when it is not there yet, so expensive scales are made once per machine.
    TBenchUniverse(const QString& generator, const char* program, double scale = 1.0)
    {
        const QByteArray kept = qgetenv("QORMAP_BENCH_DATA");
        if (!kept.isEmpty()) {
            m_path = QDir(QString::fromLocal8Bit(kept)).filePath(QStringLiteral("scale%1").arg(scale));
        } else {
            m_dir = std::make_unique<QTemporaryDir>();
            if (!m_dir->isValid())
                BenchFail(program, "no temporary folder");
            m_path = m_dir->path();
        }
        if (m_dir || !QFileInfo::exists(File("map.db"))) {
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(generator,
                { QStringLiteral("--out"), m_path, QStringLiteral("--scale"), QString::number(scale) });
            if (!process.waitForFinished(-1) || process.exitCode() != 0)
                BenchFail(program, "the universe generator failed");
        }
        QString error;
        m_map = TDbConnection::Open(File("map.db"), TOpenMode::ExistingOnly, &error);
        m_custom = TDbConnection::Open(File("custom.db"), TOpenMode::ExistingOnly, &error);
        if (!m_map || !m_custom)
            BenchFail(program, error.toStdString());
        m_galaxy = std::make_unique<TGalaxy>(QString());
        TGalaxy& g = *m_galaxy;
        g.MapConnection = m_map->Db();
        g.CustomConnection = m_custom->Db();
        g.Load();
        LoadJumps(g, g.MapConnection, {});
        BuildRouteGraph(g, {});
        g.Graph->SetSuspended(false);
    }
    ~TBenchUniverse() { m_galaxy.reset(); } // before the connections it reads through

    TGalaxy& Galaxy() { return *m_galaxy; }
    QString Home() const { return m_path; }
    QString File(const char* name) const { return QDir(m_path).filePath(QString::fromLatin1(name)); }

private:
    std::unique_ptr<QTemporaryDir> m_dir; // none when the universe is kept
    QString m_path;
    std::unique_ptr<TDbConnection> m_map;
    std::unique_ptr<TDbConnection> m_custom;
    std::unique_ptr<TGalaxy> m_galaxy;
};
