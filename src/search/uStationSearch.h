#pragma once
// What the station search finds: the statement built from its criteria, the service filter (always
// every ticked service), the rows of its lists, the user's own stations and the sort keys.
#include "search/uSearchCriteria.h"
#include "search/uSearchDistances.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace stationsearch {

using searchcriteria::TOperator;
using searchcriteria::TSqlStatement;

struct TStationCriteria {
    QString Name; // contained in the station's name; empty: any
    const TCorporation* Corporation = nullptr;
    const TRegion* Region = nullptr;
    const TConstellation* Constellation = nullptr;
    TOperator SecurityOp = TOperator::Any;
    QString Security = QStringLiteral("1.0"); // an item of SecurityItems
    std::vector<const TFacility*> Services; // ticked: a station must offer every one
    bool Or = false; // criteria (not services) combine with OR instead of AND
};

// Builds the statement; false with error "no search criteria selected" when neither a criterion
// nor a service is chosen. With services alone there is no criteria part.
bool BuildStationStatement(const TStationCriteria& criteria, TSqlStatement& statement, QString* error,
    const QLocale& locale = QLocale());
// Whether the operation offers every service (none offered without an operation, unless none is asked).
bool OffersServices(const TOperation* operation, const std::vector<const TFacility*>& services);
// The stations of the statement's rows that pass the service filter and that the model knows, in
// database order; throws EDatabaseError.
std::vector<TStation*> RunStationStatement(
    const TGalaxy& galaxy, const TSqlStatement& statement, const std::vector<const TFacility*>& services);
std::vector<TStation*> FindStations(const TGalaxy& galaxy, const TStationCriteria& criteria, QString* error,
    const QLocale& locale = QLocale());

// The jumps of each station's system to reference, stored in the stations' JumpScratch.
std::vector<qint32> StoreJumps(TGalaxy& galaxy, const TSystem* reference,
    const std::vector<TStation*>& stations, searchdistances::TDistanceStats* stats = nullptr);

// The result list's columns and a row: name, region, system, the jumps cell as given, corporation,
// security ("0.0").
const QStringList& ResultColumns();
QStringList ResultRowTexts(const TStation& station, const QString& jumpsCell);
// "找到 %d 个空间站"
QString FoundText(int count);

// The user's own stations: every station with a note (in the order the notes are stored) and then
// every further station in an office group (in the systems' order). Count is the number listed
// that belong to at least one office group.
struct TMyStationRow {
    TStation* Station = nullptr;
    QString Groups; // office group names joined by ", "; a single blank without groups
    QString Note;
};
struct TMyStations {
    std::vector<TMyStationRow> Rows;
    int Count = 0;
};
TMyStations MyStations(const TGalaxy& galaxy, const QSqlDatabase& customDb);
const QStringList& MyStationColumns();
QStringList MyStationRowTexts(const TMyStationRow& row);

// The sort key of a column by its caption; unknown captions give one key for every station.
QVariant SortKey(const TStation& station, const QString& column);
int CompareStations(const TStation& a, const TStation& b, const QString& column, bool ascending);

// The service list's items in the galaxy's order.
std::vector<searchcriteria::TListItem> ServiceItems(const TGalaxy& galaxy);

} // namespace stationsearch
