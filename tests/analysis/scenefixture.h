#pragma once
// A small galaxy laid out by hand for the 3D region map: regions with constellations, systems at
// chosen coordinates, gates both ways or one way. Bounds x 0..100, z 0..100, y 0..90, so a
// system's scene x is 500000 - MapX (negative past x = 50).
#include "model/uGalaxy.h"

#include <memory>

struct TSceneGalaxy {
    TGalaxy galaxy { QString() };

    TSceneGalaxy()
    {
        galaxy.SystemSlots.assign(200, nullptr);
        galaxy.Bounds.MinX = 0;
        galaxy.Bounds.MaxX = 100;
        galaxy.Bounds.MinZ = 0;
        galaxy.Bounds.MaxZ = 100;
        galaxy.Bounds.MinY = 0;
        galaxy.Bounds.MaxY = 90;
    }

    TRegion* Region(const QString& name, TColor colour = 0x0000FF)
    {
        auto region = std::make_unique<TRegion>();
        region->ID = 10000001 + galaxy.Regions.Count();
        region->Name = name;
        region->Colour = colour;
        TRegion* raw = region.get();
        galaxy.Regions.Add(name, std::move(region));
        return raw;
    }

    TConstellation* Constellation(TRegion* region, const QString& name)
    {
        auto constellation = std::make_unique<TConstellation>();
        constellation->ID = 20000001 + galaxy.Constellations.Count();
        constellation->Name = name;
        constellation->Region = region;
        TConstellation* raw = constellation.get();
        galaxy.Constellations.Add(name, std::move(constellation));
        return raw;
    }

    TSystem* System(TConstellation* c, const QString& name, double x, double z, double y = 45)
    {
        const qint32 id = FirstSystemID + galaxy.Systems.Count();
        return galaxy.AddSystem(id, name, x, z, y, c->Region->ID, c->ID, 0.5, -1, 1.0);
    }

    // Gates are added after all systems (the galaxy regroups its links per system).
    void Gate(TSystem* a, TSystem* b, bool bothWays = true)
    {
        galaxy.AddJump(a, b);
        if (bothWays)
            galaxy.AddJump(b, a);
    }
};
