#pragma once
// The region window's rules: the regions in name order, showing and hiding them on the map, the
// outline while the mouse is held on a name, and a region's colour kept in the map database.
#include "model/uGalaxy.h"

#include <vector>

// Every region of the galaxy by name (letter case ignored).
std::vector<TRegion*> SortedRegions(const TGalaxy& galaxy);
void SetAllRegionsVisible(TGalaxy& galaxy, bool visible);
void InvertRegionVisibility(TGalaxy& galaxy);

// Sets the region's colour and writes it to the map database; throws EDatabaseError when the
// write fails, leaving the new colour in memory for this run.
void SaveRegionColour(TGalaxy& galaxy, TRegion& region, TColor colour);

// The outline while the mouse button is held on a region's name. Each operation returns true
// when the map must be redrawn.
class TRegionOutliner {
public:
    // Set while the colour dialog is open: a press then outlines nothing.
    bool Busy = false;

    bool Press(TRegion* region);
    bool Release();
    // Moving the mouse clears every outline without a redraw.
    void Move(TGalaxy& galaxy);
    // Before the colour dialog opens: no outline stays behind it.
    void ClearForDialog(TRegion* selected);
    // The galaxy goes: nothing is remembered.
    void Forget() { m_pressed = nullptr; }
    TRegion* Pressed() const { return m_pressed; }

private:
    TRegion* m_pressed = nullptr;
};
