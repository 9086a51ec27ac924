#include "universegen.h"

#include "analysis/uProcessRegionCentral.h"
#include "analysis/uRegionCentral.h"
#include "base/uDatabase.h"
#include "model/uGalaxy.h"
#include "routing/uDijkstra.h"
#include "routing/uLoaders.h"

#include <QDir>

#include <exception>

namespace universegen {

QString regionCentralPath(const QString& dir)
{
    return RegionCentralDataPath(dir);
}

// The universe is read back the way the application reads it, so the tables are those its own
// generation would compute for it.
bool writeRegionCentral(const QString& dir, int threads, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    const QDir out(dir);
    const std::unique_ptr<TDbConnection> map
        = TDbConnection::Open(out.filePath(QStringLiteral("map.db")), TOpenMode::ExistingOnly, error);
    const std::unique_ptr<TDbConnection> custom
        = TDbConnection::Open(out.filePath(QStringLiteral("custom.db")), TOpenMode::ExistingOnly, error);
    if (!map || !custom)
        return false;
    TCentralResult result;
    try {
        TGalaxy galaxy { QString() };
        galaxy.MapConnection = map->Db();
        galaxy.CustomConnection = custom->Db();
        galaxy.Load();
        LoadJumps(galaxy, galaxy.MapConnection, {});
        BuildRouteGraph(galaxy, {});
        if (!galaxy.Graph) {
            *error = QStringLiteral("no route graph for the region central tables");
            return false;
        }
        galaxy.Graph->SetSuspended(false);
        TStationData stations
            = LoadStationsAndAgents(galaxy, galaxy.MapConnection, galaxy.CustomConnection, {});
        TLoadHandlers(galaxy, TLoaderHost {}).StationsLoaded(std::move(stations));
        TCentralOptions options;
        options.Threads = threads;
        result = GenerateRegionCentral(galaxy, options);
    } catch (const std::exception& e) {
        *error = QStringLiteral("region central tables: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
    if (!result.Error.isEmpty()) {
        *error = QStringLiteral("region central tables: %1").arg(result.Error);
        return false;
    }
    return WriteRegionCentral(
        regionCentralPath(dir), result.Data, QStringLiteral("qormap-genuniverse"), error);
}

} // namespace universegen
