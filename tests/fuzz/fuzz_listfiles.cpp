// The list files: whatever qorclient.cfg holds, writing the lists back unchanged gives the same
// lists when read again, and no line is lost.
#include "fuzzsupport.h"
#include "tracking/qorPaths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::App();
    const QString folder = fuzz::Scratch().path();
    fuzz::Write(folder + QStringLiteral("/") + ClientFoldersFileName, fuzz::Bytes(data, size));
    fuzz::Write(folder + QStringLiteral("/") + IgnoredCharactersFileName, fuzz::Bytes(data, size));
    const TTrackingFiles files = LoadTrackingFiles(folder);
    fuzz::Require(SaveTrackingFiles(folder, files), "the lists cannot be written back");
    const TTrackingFiles again = LoadTrackingFiles(folder);
    fuzz::Require(again.ClientFolders == files.ClientFolders, "client folders changed on the way back");
    fuzz::Require(again.IgnoredCharacters == files.IgnoredCharacters, "ignored characters changed on the way back");
    return 0;
}
