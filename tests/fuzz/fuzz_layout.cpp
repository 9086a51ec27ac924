// layout.cfg: any values give window bounds whose edges do not overflow, and lists within range.
#include "app/uPositioner.h"
#include "base/uIniFile.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::App();
    const TIniFile ini = TIniFile::FromText(fuzz::Bytes(data, size));
    // All three sections are read from the same text, so each read sees sections that are present
    // and sections that are missing.
    for (const char* section : { "RouteForm", "MainForm", "application" }) {
        TWindowRecord record;
        ReadWindowRecord(ini, QLatin1String(section), TagStoreAll, record);
        const QRect& b = record.Bounds;
        // The sums are taken in qint64 so the check itself cannot overflow: a left of INT_MAX with
        // a width of 1 gives INT_MAX + 1 and fails.
        fuzz::Require(qint64(b.left()) + b.width() <= qint64(INT_MAX) && qint64(b.top()) + b.height() <= qint64(INT_MAX),
            "window bounds overflow");
        ReadColumnWidths(ini, QLatin1String(section), { 10, 20, 30 });
        ReadPanelSize(ini, QLatin1String(section), QSize(100, 100));
        // With 3 pages, only 0, 1 or 2 may come back, whatever the file holds.
        const int page = ReadActivePage(ini, QLatin1String(section), 3, 0);
        fuzz::Require(page >= 0 && page < 3, "a page outside the window");
    }
    ReadWindowStyle(ini);
    return 0;
}
