#pragma once
// Galaxies for the analysis tests: one laid out by hand in a few lines (regions, systems, gates,
// stations with or without a market), and the tiny generated universe with its stations.
#include "model/uGalaxy.h"
#include "planfixture.h"
#include "routing/uDijkstra.h"
#include "routing/uLoaders.h"
#include "routing/uRoute.h"

#include <memory>

struct TBuiltGalaxy {
    TGalaxy galaxy { QString() };
    TOperation* marketOperation = nullptr; // offers the market service
    TOperation* plainOperation = nullptr; // does not

    TBuiltGalaxy()
    {
        galaxy.SystemSlots.assign(200, nullptr);
        galaxy.Stations = std::make_unique<TKeyedList<TStation>>();
        auto market = std::make_unique<TFacility>();
        market->ID = 1;
        market->Name = QStringLiteral("市场");
        galaxy.MarketService = market.get();
        galaxy.Services.Add(QStringLiteral("1"), std::move(market));
        marketOperation = AddOperation(1, 1 | 2);
        plainOperation = AddOperation(2, 2);
    }

    TOperation* AddOperation(qint32 id, qint32 services)
    {
        auto operation = std::make_unique<TOperation>();
        operation->ID = id;
        operation->Services = services;
        TOperation* raw = operation.get();
        galaxy.Operations.Add(QString::number(id), std::move(operation));
        return raw;
    }

    TRegion* Region(const QString& name)
    {
        auto region = std::make_unique<TRegion>();
        region->ID = 10000001 + galaxy.Regions.Count();
        region->Name = name;
        auto constellation = std::make_unique<TConstellation>();
        constellation->ID = 20000001 + galaxy.Constellations.Count();
        constellation->Name = name;
        constellation->Region = region.get();
        TRegion* raw = region.get();
        galaxy.Regions.Add(name, std::move(region));
        galaxy.Constellations.Add(name, std::move(constellation));
        return raw;
    }

    TSystem* System(TRegion* region, const QString& name, double security = 0.9)
    {
        const qint32 id = FirstSystemID + galaxy.Systems.Count();
        const TConstellation* constellation = galaxy.Constellations.Find(region->Name);
        return galaxy.AddSystem(id, name, id, id, 0, region->ID, constellation->ID, security, -1, 1.0);
    }

    static void Gate(TSystem* a, TSystem* b)
    {
        testsupport::TTestGalaxy::Gate(a, b);
        testsupport::TTestGalaxy::Gate(b, a);
    }

    // A station in system; operation null for one without a known operation.
    TStation* Station(TSystem* system, const QString& name, TOperation* operation)
    {
        auto station = std::make_unique<TStation>(&galaxy);
        station->ID = 60000001 + galaxy.Stations->Count();
        station->Name = name;
        station->System = system;
        station->Operation = operation;
        system->Stations.push_back(station.get());
        TStation* raw = station.get();
        galaxy.Stations->Add(QString::number(raw->ID), std::move(station));
        return raw;
    }

    // Builds the route graph from the gates and opens it for solving.
    void Open()
    {
        BuildRouteGraph(galaxy, {});
        galaxy.Graph->SetSuspended(false);
    }
};

// The tiny generated universe (or another generated one) with its jumps, route graph and stations.
struct TTinyWithStations : TinyUniverse {
    explicit TTinyWithStations(const QString& folder = {})
        : TinyUniverse(folder)
    {
        if (!ok())
            return;
        TStationData data = LoadStationsAndAgents(g(), g().MapConnection, g().CustomConnection, {});
        TLoadHandlers(g(), TLoaderHost {}).StationsLoaded(std::move(data));
    }
};
