#include "universegen.h"

#include "analysis/uProcessRegionCentral.h"
#include "app/uUniverseCsv.h"
#include "base/uDatabase.h"
#include "model/uGalaxy.h"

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
    try {
        const std::unique_ptr<TGalaxy> galaxy = LoadWholeUniverse(map->Db(), custom->Db());
        return WriteRegionCentralTables(
            *galaxy, regionCentralPath(dir), QStringLiteral("qormap-genuniverse"), threads, {}, error);
    } catch (const std::exception& e) {
        *error = QStringLiteral("region central tables: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace universegen
