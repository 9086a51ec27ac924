// The INI reader and writer: any text comes back byte for byte, and a written value reads back.
#include "base/uIniFile.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::App();
    const QByteArray input = fuzz::Bytes(data, size);
    TIniFile ini = TIniFile::FromText(input);
    fuzz::Require(ini.ToText() == input, "an unchanged file is not written back as read");
    ini.ReadInteger(QStringLiteral("fileScan"), QStringLiteral("limitDays"), 30);
    const QString value = QString::fromUtf8(input.left(40)).simplified().remove(QLatin1Char('"'));
    ini.WriteString(QStringLiteral("online"), QStringLiteral("VersionURL"), value);
    const TIniFile back = TIniFile::FromText(ini.ToText());
    fuzz::Require(back.ReadString(QStringLiteral("online"), QStringLiteral("VersionURL"), QStringLiteral("-")) == value
            || value.contains(QLatin1Char('\'')),
        "a written value does not read back");
    return 0;
}
