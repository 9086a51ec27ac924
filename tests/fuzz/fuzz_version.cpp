// The version answer: any body gives one of the outcomes, and "newer" only with a version that
// reads as one.
#include "base/functions.h"
#include "fuzzsupport.h"
#include "online/uOnline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::App();
    const QString body = QString::fromUtf8(fuzz::Bytes(data, size));
    const TUpdateResult result = EvaluateUpdateResponse(0, body, {}, QStringLiteral("1.0.0.0"));
    if (result.Outcome == TUpdateOutcome::Newer)
        fuzz::Require(IsNewerVersion(result.Latest, QStringLiteral("1.0.0.0")), "newer without a newer version");
    fuzz::Require(!EscapeControls(result.Location).contains(QChar(0x1B)), "an escape reaches the terminal");
    WebAddressProblem(result.Location);
    return 0;
}
