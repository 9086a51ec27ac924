/*
 * Holds the pieces that the agent and station searches build their statements from. These are the
 * operator and security list items, security parsed to tenths, a length check for the name, and a
 * criteria list that joins its lines with AND or OR and appends them as one parenthesised clause
 * with the bound values in the same order. It also runs a statement for one integer column, sorts
 * drop-down items, finds the tracked characters and their reported system, and sets the direction
 * of sort comparisons. AppendTo must come after the statement's fixed WHERE lines, because its
 * clause begins with "AND".
 */
#include "search/uSearchCriteria.h"

#include <QCoreApplication>

#include "base/functions.h"
#include "base/uDatabase.h"

#include <algorithm>
#include <cmath>

namespace searchcriteria {

const QStringList& OperatorItems()
{
    // Position i holds the text of TOperator value i, from Any at 0 to Less at 3.
    static const QStringList items { QStringLiteral(QT_TRANSLATE_NOOP("search", "任意")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "等于")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "大于")),
        QStringLiteral(QT_TRANSLATE_NOOP("search", "小于")) };
    return items;
}

QString OperatorSymbol(TOperator op)
{
    switch (op) {
    case TOperator::Equal:
        return QStringLiteral("=");
    case TOperator::Greater:
        return QStringLiteral(">");
    case TOperator::Less:
        return QStringLiteral("<");
    case TOperator::Any:
        break;
    }
    // Any yields no symbol, so a criterion line should only be built once an operator other than
    // Any is chosen.
    return {};
}

const QStringList& SecurityItems()
{
    static const QStringList items = [] {
        QStringList list;
        // Eleven items: tenth 10 gives "1.0", 7 gives "0.7" and 0 gives "0.0".
        for (int tenth = 10; tenth >= 0; --tenth)
            list << QStringLiteral("%1.%2").arg(tenth / 10).arg(tenth % 10);
        return list;
    }();
    return items;
}

qint32 TenfoldSecurity(const QString& text, const QLocale& locale)
{
    // For example, "0.45" becomes 4.5, and lround rounds halves away from zero to 5.
    return qint32(std::lround(ParseLocaleNumber(text, locale) * 10));
}

QString SecurityProblem(const QString& text, const QLocale& locale)
{
    const double value = ParseLocaleNumber(text, locale);
    // A failed parse and a NaN both fail these tests and are rejected; the quoted text is cut to
    // 40 characters.
    if (value != ParseLocaleNumberFailed && value >= -1.0 && value <= 1.0)
        return {};
    return QStringLiteral("security must be a number from -1.0 to 1.0, not \"%1\"").arg(text.left(40));
}

QString CriterionLengthProblem(const QString& text)
{
    if (text.size() <= MaxCriterionLength)
        return {};
    return QStringLiteral("the name to search for is too long (%1 characters, at most %2)")
        .arg(text.size())
        .arg(MaxCriterionLength);
}

void TCriteriaList::Add(const QString& line, const QVariantList& values)
{
    // With OR, two criteria become the lines "a", "OR", "b".
    if (!m_lines.isEmpty())
        m_lines << m_connector;
    m_lines << line;
    m_values << values;
}

void TCriteriaList::AppendTo(TSqlStatement& statement) const
{
    // With no criteria, nothing is appended.
    if (m_lines.isEmpty())
        return;
    // The parentheses keep an OR chain from binding with the fixed AND lines, as in "... AND
    // (a\nOR\nb)". The values follow in line order, so they match the placeholders.
    statement.Lines << QStringLiteral("AND (%1)").arg(m_lines.join(QLatin1Char('\n')));
    statement.Values << m_values;
}

QString ContainsPattern(const QString& text)
{
    // For example, "abc" becomes "%abc%".
    return QLatin1Char('%') + text + QLatin1Char('%');
}

std::vector<qint32> ReadIDs(const QSqlDatabase& db, const TSqlStatement& statement, int column)
{
    std::vector<qint32> ids;
    QSqlQuery query = RunQuery(db, statement.Text(), statement.Values);
    while (query.next())
        ids.push_back(query.value(column).toInt());
    return ids;
}

std::vector<TListItem> CriteriaItems(std::vector<TListItem> entries)
{
    // A stable sort keeps equal texts in their input order.
    std::stable_sort(entries.begin(), entries.end(), [](const TListItem& a, const TListItem& b) {
        return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
    });
    entries.insert(entries.begin(), TListItem { QCoreApplication::translate("search", "无"), nullptr });
    return entries;
}

std::vector<const TCharacterLocation*> TrackedCharacters(const TGalaxy& galaxy)
{
    std::vector<const TCharacterLocation*> tracked;
    for (const auto& e : galaxy.Characters)
        if (!e.Object->Ignored)
            tracked.push_back(e.Object);
    return tracked;
}

// With name "abc" and key "abc=xyz", the size 3 plus 1 skips the "=", and mid(4) gives "xyz".
QString ReportedSystemName(const TGalaxy& galaxy, int index)
{
    // the key is "name=system": the part after the character's own name
    return galaxy.Characters.Key(index).mid(galaxy.Characters.Object(index)->Name.size() + 1);
}

int CompareKeys(const QVariant& a, const QVariant& b, bool ascending)
{
    const int order = CompareSortKeys(a, b);
    // Equal keys give 0 in either direction, so ties stay ties.
    return ascending ? order : -order;
}

} // namespace searchcriteria
