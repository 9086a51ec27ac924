/*
 * Applies the region window's rules to the galaxy's region list. It builds a name-ordered copy of
 * the region pointers, sets or inverts every region's visibility, stores a region's colour in
 * memory and the map database, and tracks one pressed region whose Outlined flag is set on Press
 * and cleared on Release. Callers redraw when Press or Release returns true.
 */
#include "mapview/uRegionList.h"

#include "base/uDatabase.h"

#include <algorithm>

std::vector<TRegion*> SortedRegions(const TGalaxy& galaxy)
{
    std::vector<TRegion*> regions;
    regions.reserve(std::size_t(galaxy.Regions.Count()));
    for (const auto& entry : galaxy.Regions)
        regions.push_back(entry.Object);
    // A stable sort keeps regions whose names differ only in letter case in the galaxy's list
    // order.
    std::stable_sort(regions.begin(), regions.end(),
        [](const TRegion* a, const TRegion* b) { return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0; });
    return regions;
}

void SetAllRegionsVisible(TGalaxy& galaxy, bool visible)
{
    for (const auto& entry : galaxy.Regions)
        entry.Object->Visible = visible;
}

void InvertRegionVisibility(TGalaxy& galaxy)
{
    for (const auto& entry : galaxy.Regions)
        entry.Object->Visible = !entry.Object->Visible;
}

void SaveRegionColour(TGalaxy& galaxy, TRegion& region, TColor colour)
{
    region.Colour = colour;
    RunQuery(galaxy.MapConnection, QStringLiteral("update regions set color=? where regionID=?"),
        { colour, region.ID });
}

bool TRegionOutliner::Press(TRegion* region)
{
    // When Busy is set or the region is null, nothing changes and no redraw is asked for.
    if (Busy || !region)
        return false;
    region->Outlined = true;
    m_pressed = region;
    return true;
}

bool TRegionOutliner::Release()
{
    // Release only clears the flag. m_pressed keeps the region until Press or Forget replaces it.
    if (!m_pressed)
        return false;
    m_pressed->Outlined = false;
    return true;
}

void TRegionOutliner::Move(TGalaxy& galaxy)
{
    for (const auto& entry : galaxy.Regions)
        entry.Object->Outlined = false;
}

void TRegionOutliner::ClearForDialog(TRegion* selected)
{
    if (m_pressed)
        m_pressed->Outlined = false;
    if (selected)
        selected->Outlined = false;
}
