/*
 * Builds a test galaxy by hand. Each helper creates a corporation, implant type or implant offer,
 * adds it to the matching keyed list of one TGalaxy, and hands back the raw pointer so tests can
 * link offers to their corporation and type.
 */
#pragma once
// A galaxy holding only corporations, implant types and implant offers.
#include "model/uGalaxy.h"

#include <memory>

namespace testsupport {

struct TImplantGalaxy {
    TGalaxy galaxy { QString() };

    TCorporation* Corporation(qint32 id, const QString& name) { return Named(galaxy.Corporations, id, name); }
    TImplantType* Type(qint32 id, const QString& name) { return Named(galaxy.ImplantTypes, id, name); }
    TImplant* Offer(TCorporation* corporation, TImplantType* type)
    {
        auto o = std::make_unique<TImplant>();
        o->Corporation = corporation;
        o->ImplantType = type;
        // The key is the count before adding, so the first offer gets "0" and the next "1".
        galaxy.ImplantOffers.Add(QString::number(galaxy.ImplantOffers.Count()), o.get());
        return o.release();
    }

private:
    template <class T> static T* Named(TKeyedList<T>& list, qint32 id, const QString& name)
    {
        auto object = std::make_unique<T>();
        object->ID = id;
        object->Name = name;
        list.Add(QString::number(id), object.get());
        return object.release();
    }
};

} // namespace testsupport
