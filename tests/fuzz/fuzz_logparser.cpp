// The log line parser, and the incremental reader against a whole-file parse: the input is split in
// two, the reader reads the first part and then the whole, and must agree with one parse of it.
#include "fuzzsupport.h"
#include "tracking/uLogparser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::App();
    const QByteArray input = fuzz::Bytes(data, size);
    TLogParser parser;
    parser.Clock = [] { return QDateTime(QDate(2024, 3, 5), QTime(10, 0)); };
    parser.ParseLogLine(QString::fromUtf8(input));

    const qsizetype cut = input.isEmpty() ? 0 : qsizetype(uchar(input[0])) * input.size() / 256;
    const QString path = fuzz::Scratch().filePath(QStringLiteral("log.txt"));
    fuzz::Write(path, input.left(cut));
    TLogReader reader;
    reader.Clock = parser.Clock;
    reader.Read(path);
    QFile file(path);
    if (!file.open(QIODevice::Append) || file.write(input.mid(cut)) != input.size() - cut)
        std::abort();
    file.close();
    const TLogReading incremental = reader.Read(path);
    fuzz::Require(incremental == parser.ParseLogFile(path), "the incremental read differs from a whole parse");
    return 0;
}
