// The search criteria: typed numbers and names give a statement whose bound values are in range,
// or a plain refusal.
#include "cli/clicommands.h"
#include "fuzzsupport.h"
#include "search/uAgentSearch.h"
#include "search/uStationSearch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::App();
    // One fuzzed string feeds the comparison, the names and both numeric values, so every parser
    // sees the same input.
    const QString text = QString::fromUtf8(fuzz::Bytes(data, size));
    cli::TComparison comparison;
    // Only the absence of crashes is checked; the result is ignored.
    cli::ParseComparison(text, comparison);

    agentsearch::TAgentCriteria agents;
    agents.Name = text;
    agents.StandingOp = searchcriteria::TOperator::Greater;
    agents.Standing = text;
    agents.SecurityOp = searchcriteria::TOperator::Less;
    agents.Security = text;
    searchcriteria::TSqlStatement statement;
    QString error;
    // The C locale is passed so the run does not depend on the machine's locale.
    if (agentsearch::BuildAgentStatement(agents, statement, &error, QLocale::c())) {
        for (const QVariant& value : std::as_const(statement.Values))
            if (value.typeId() == QMetaType::LongLong)
                fuzz::Require(qAbs(value.toLongLong()) <= 1000, "a standing out of range is bound");
    } else {
        // A refusal must give a non-empty message containing no "SELECT", so SQL text never
        // reaches the user.
        fuzz::Require(!error.isEmpty() && !error.contains(QLatin1String("SELECT")), "a refusal without a plain message");
    }
    stationsearch::TStationCriteria stations;
    stations.Name = text;
    stations.SecurityOp = searchcriteria::TOperator::Equal;
    stations.Security = text;
    // Reuses statement and error from the agent build; only a crash fails here.
    stationsearch::BuildStationStatement(stations, statement, &error, QLocale::c());
    return 0;
}
