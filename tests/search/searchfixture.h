#pragma once
// The tiny generated universe in a throw-away home, loaded with its jumps, stations and agents and
// attached to a session, for the search and inspector windows.
#include "app/uSession.h"
#include "base/uDatabase.h"
#include "model/uGalaxy.h"
#include "routing/uDijkstra.h"
#include "routing/uLoaders.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

struct SearchUniverse {
    testsupport::TempHome home;
    std::unique_ptr<TDbConnection> map, custom;
    std::unique_ptr<TGalaxy> galaxy;
    TSession session;
    QStringList log; // the session's log lines
    QString error;

    SearchUniverse()
    {
        map = TDbConnection::Open(home.file(QStringLiteral("map.db")), TOpenMode::ExistingOnly, &error);
        custom = TDbConnection::Open(home.file(QStringLiteral("custom.db")), TOpenMode::ExistingOnly, &error);
        if (!map || !custom)
            qFatal("cannot open the fixture: %s", qPrintable(error));
        load();
        QObject::connect(&session, &TSession::LogLine, [this](const QString& line) { log << line; });
    }
    ~SearchUniverse()
    {
        session.AttachGalaxy(nullptr); // the windows save and let go first
        galaxy.reset();
    }

    // Loads the universe afresh from both databases and hands it to the session.
    void load()
    {
        session.AttachGalaxy(nullptr);
        galaxy = std::make_unique<TGalaxy>(home.path());
        galaxy->MapConnection = map->Db();
        galaxy->CustomConnection = custom->Db();
        galaxy->Load();
        LoadJumps(*galaxy, galaxy->MapConnection, {});
        BuildRouteGraph(*galaxy, {});
        galaxy->Graph->SetSuspended(false);
        TLoadHandlers handlers(*galaxy, {});
        handlers.StationsLoaded(
            LoadStationsAndAgents(*galaxy, map->Db(), custom->Db(), [] { return false; }));
        session.AttachGalaxy(galaxy.get());
    }

    TGalaxy& g() const { return *galaxy; }
    TSystem* sys(const QString& name) const
    {
        TSystem* s = galaxy->SystemByName(name);
        if (!s)
            qFatal("no system %s", qPrintable(name));
        return s;
    }

    // Runs a statement on custom.db: each row as its columns joined by ",", the rows by "|".
    QString query(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery q(custom->Db());
        q.prepare(sql);
        for (const QVariant& value : values)
            q.addBindValue(value);
        if (!q.exec())
            return QStringLiteral("error");
        QStringList rows;
        while (q.next()) {
            QStringList columns;
            for (int i = 0; i < q.record().count(); ++i)
                columns << q.value(i).toString();
            rows << columns.join(QLatin1Char(','));
        }
        return rows.join(QLatin1Char('|'));
    }
    // Makes every write to table fail, as a locked or full database would.
    void failWrites(const QString& table) const
    {
        for (const char* op : { "INSERT", "UPDATE", "DELETE" })
            query(QStringLiteral(
                "CREATE TRIGGER fail_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                      .arg(table, QLatin1String(op)));
    }
    void allowWrites(const QString& table) const
    {
        for (const char* op : { "INSERT", "UPDATE", "DELETE" })
            query(QStringLiteral("DROP TRIGGER fail_%1_%2").arg(table, QLatin1String(op)));
    }
};

// Text a user may type into a note or a group name: quotes, percent signs, backslashes, line
// breaks, placeholders and emoji.
inline const QString HostileText = QStringLiteral("say \"hi\" it's 100% %1 %s \\n back\\slash\n"
                                                  "第二行 ?? :name $1 ' or 1=1 -- \t end 🚀👩‍🚀");
