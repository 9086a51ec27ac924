// The CSV reader and writer: every record read is written back and read again the same, values and
// empty values (NULL) alike; a text that is no table gives a plain error.
#include "base/uCsv.h"
#include "fuzzsupport.h"

#include <string>
#include <vector>

// Reads every record of the fuzz input, writes each straight into a buffer, then reads the buffer
// again and requires the same records in the same order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::App();
    // Keeps a field's text and its null flag together, so the defaulted == tells an empty text
    // apart from a NULL.
    struct TValue {
        std::string Text;
        bool Null;
        bool operator==(const TValue&) const = default;
    };
    std::vector<std::vector<TValue>> records;
    QByteArray written;
    try {
        TCsvReader reader(fuzz::Bytes(data, size), QStringLiteral("fuzz.csv"));
        TCsvWriter writer(written);
        while (reader.Next()) {
            std::vector<TValue> record;
            for (int i = 0; i < reader.Count(); ++i) {
                // IsNull is kept beside the text because a NULL and an empty value may both give
                // empty text.
                record.push_back({ std::string(reader.Field(i)), reader.IsNull(i) });
                if (reader.IsNull(i))
                    writer.Null();
                else
                    writer.Text(reader.Field(i));
            }
            writer.EndRecord();
            records.push_back(std::move(record));
        }
    } catch (const ECsvError& e) {
        fuzz::Require(std::string_view(e.what()).starts_with("fuzz.csv"), "an error that does not name the file");
        return 0;
    }
    // No catch here: an error while reading the writer's own output aborts the run and so becomes
    // a finding.
    TCsvReader again(written, QStringLiteral("again.csv"));
    std::size_t n = 0;
    while (again.Next()) {
        // Checked before records[n] is read, so an extra record fails here and is never compared
        // against a missing one.
        fuzz::Require(n < records.size(), "more records after the round trip");
        std::vector<TValue> record;
        for (int i = 0; i < again.Count(); ++i)
            record.push_back({ std::string(again.Field(i)), again.IsNull(i) });
        fuzz::Require(record == records[n], "a record changed on the round trip");
        ++n;
    }
    fuzz::Require(n == records.size(), "records lost on the round trip");
    return 0;
}
