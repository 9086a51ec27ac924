// colors.cfg: any file gives a colour for every name the map asks for.
#include "fuzzsupport.h"
#include "mapview/uColors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::App();
    const QString path = fuzz::Scratch().filePath(QStringLiteral("colors.cfg"));
    fuzz::Write(path, fuzz::Bytes(data, size));
    TColorObj colours;
    colours.LoadFrom(path);
    for (const char* name : { "System", "Jump", "Background", "Route", "Region" })
        colours.GetColor(QLatin1String(name));
    return 0;
}
