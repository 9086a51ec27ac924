// The region central file: any document is read as far as it goes without harm.
#include "analysis/uProcessRegionCentral.h"
#include "fuzzsupport.h"
#include "model/uGalaxy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::App();
    static TGalaxy galaxy { QString() };
    TRCProcessor processor(&galaxy);
    processor.Lines = fuzz::Bytes(data, size);
    processor.Parse();
    return 0;
}
