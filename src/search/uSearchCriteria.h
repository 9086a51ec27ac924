#pragma once
// What the agent and station searches share: the operator and security lists, the statement built
// from criteria (lines with bound values), the criteria lists' items, the reference system of the
// jumps column, and the sort rule of their result lists.
#include "model/uGalaxy.h"

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace searchcriteria {

// The operator lists' items: "任意" (no restriction), "等于", "大于", "小于".
enum class TOperator { Any = 0, Equal = 1, Greater = 2, Less = 3 };
const QStringList& OperatorItems();
// "=", ">" or "<"; empty for Any.
QString OperatorSymbol(TOperator op);
// "1.0", "0.9", ... "0.0".
const QStringList& SecurityItems();
// The security list's text as the statement compares it: ten times the number, rounded.
qint32 TenfoldSecurity(const QString& text, const QLocale& locale = QLocale());
// Why text is no security to compare with ("security must be a number from -1.0 to 1.0, not
// \"nan\""); empty when it is one. Out-of-range numbers would wrap in the statement.
QString SecurityProblem(const QString& text, const QLocale& locale = QLocale());

// The longest name criterion: the database refuses patterns of some 50,000 bytes with an error
// that names the statement.
inline constexpr qsizetype MaxCriterionLength = 1000;
// "the name to search for is too long (N characters, at most 1000)"; empty when it is not.
QString CriterionLengthProblem(const QString& text);

// A statement: its lines in order and the values bound to its placeholders, in order.
struct TSqlStatement {
    QStringList Lines;
    QVariantList Values;
    QString Text() const { return Lines.join(QLatin1Char('\n')); }
};

// The criteria part: each criterion after the first is preceded by the connector on a line of its own.
class TCriteriaList {
public:
    explicit TCriteriaList(bool useOr)
        : m_connector(useOr ? QStringLiteral("OR") : QStringLiteral("AND"))
    {
    }
    void Add(const QString& line, const QVariantList& values);
    bool IsEmpty() const { return m_lines.isEmpty(); }
    // Appends "AND (criteria)" to statement, the criteria lines joined by line breaks.
    void AppendTo(TSqlStatement& statement) const;

private:
    QString m_connector;
    QStringList m_lines;
    QVariantList m_values;
};

// The name criterion's value: the text as typed between percent signs, so "%" and "_" keep their
// meaning and a double quote is only a character.
QString ContainsPattern(const QString& text);

inline const QString NoCriteriaText = QStringLiteral("no search criteria selected");

// Runs the statement on db and returns the integer column of every row in database order; throws
// EDatabaseError.
std::vector<qint32> ReadIDs(const QSqlDatabase& db, const TSqlStatement& statement, int column);

// The list's objects by ID: the galaxy's own lookups walk the whole list for each ID.
template <class T, bool Owns> QHash<qint32, T*> IndexByID(const TKeyedList<T, Owns>& list)
{
    QHash<qint32, T*> index;
    index.reserve(list.Count());
    for (int i = list.Count() - 1; i >= 0; --i) // the first object of an ID wins, as in the lookups
        index.insert(list.Object(i)->ID, list.Object(i));
    return index;
}

// ---- criteria lists
// An item of a drop-down list: its text and model object (none for "无").
struct TListItem {
    QString Text;
    const void* Object = nullptr;
};
// "无" first, then the entries sorted by text without regard to case (equal texts keep their order).
std::vector<TListItem> CriteriaItems(std::vector<TListItem> entries);
// The keyed list's objects under their names (or, with keys set, under their keys), as CriteriaItems.
template <class T, bool Owns>
std::vector<TListItem> CriteriaItems(const TKeyedList<T, Owns>& list, bool keys = false)
{
    std::vector<TListItem> entries;
    for (int i = 0; i < list.Count(); ++i)
        entries.push_back({ keys ? list.Key(i) : list.Object(i)->Name, list.Object(i) });
    return CriteriaItems(std::move(entries));
}

// ---- the jumps column's reference
// The tracked characters (those not ignored), in list order.
std::vector<const TCharacterLocation*> TrackedCharacters(const TGalaxy& galaxy);
// The reported system name of the character at index of the galaxy's list.
QString ReportedSystemName(const TGalaxy& galaxy, int index);

// ---- sorting
// Sort keys compare as CompareSortKeys says (numbers by value, texts without case, empty texts
// after every other); descending negates the result.
int CompareKeys(const QVariant& a, const QVariant& b, bool ascending);

} // namespace searchcriteria
