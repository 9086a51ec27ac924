/*
 * Filters the galaxy's systems by the fields of one search page, formats their result rows and
 * status, and resolves a typed name to a single system. SystemMatches dispatches on Page, so only
 * that page's fields count, and SearchSystems applies it to every system. Finding a name tries an
 * exact match, then a match ignoring case, then a unique substring. Failing those, it returns a
 * message listing the nearest names by case-folded edit distance.
 */
#include "search/uSystemSearch.h"

#include <QCoreApplication>

#include "base/functions.h"

#include <algorithm>

namespace systemsearch {

namespace {

    // text occurs in name, both lower-cased; an empty text matches nothing.
    bool Contains(const QString& name, const QString& text)
    {
        return !text.isEmpty() && name.toLower().contains(text.toLower());
    }

    bool BelongsTo(const TSystem& system, const Tgroup* group)
    {
        // Compares pointers, so membership means the very same group object, not merely an equal
        // name.
        return std::find(system.Groups.begin(), system.Groups.end(), group) != system.Groups.end();
    }

    // Characters as the user sees them: a surrogate pair counts once.
    qsizetype Characters(const QString& text)
    {
        // For example, one character outside the Basic Multilingual Plane is two UTF-16 units but
        // counts 1 here, so it stays below the two-character threshold.
        return text.toUcs4().size();
    }

    bool NameMatches(const TSystem& system, const TSystemCriteria& c)
    {
        // Nothing matches unless some text has two characters or more. SystemText "A" with the
        // others empty rejects every system. Once one text is long enough, a one-character text
        // alongside it also takes part.
        if (Characters(c.SystemText) <= 1 && Characters(c.ConstText) <= 1 && Characters(c.RegionText) <= 1)
            return false;
        return Contains(system.Name, c.SystemText)
            || (system.Constellation && Contains(system.Constellation->Name, c.ConstText))
            || (system.Region && Contains(system.Region->Name, c.RegionText));
    }

    bool GroupMatches(const TSystem& system, const TSystemCriteria& c)
    {
        // AnyGroup overrides the ticked list: a system in at least one group matches.
        if (c.AnyGroup)
            return !system.Groups.empty();
        // With no group ticked nothing matches. This applies even for All, where std::all_of over
        // an empty range would be true.
        if (c.Ticked.empty())
            return false;
        const auto member = [&system](const Tgroup* group) { return BelongsTo(system, group); };
        return c.Combine == TGroupCombine::All ? std::all_of(c.Ticked.begin(), c.Ticked.end(), member)
                                               : std::any_of(c.Ticked.begin(), c.Ticked.end(), member);
    }

    bool NoteMatches(const TSystem& system, const TSystemCriteria& c)
    {
        if (c.AllNotes)
            return !system.Note.isEmpty();
        // An empty NoteText matches nothing rather than every note.
        return !c.NoteText.isEmpty() && system.Note.contains(c.NoteText, Qt::CaseInsensitive);
    }

} // namespace

bool SystemMatches(const TSystem& system, const TSystemCriteria& criteria)
{
    switch (criteria.Page) {
    case TSearchPage::System:
        return NameMatches(system, criteria);
    case TSearchPage::Group:
        return GroupMatches(system, criteria);
    case TSearchPage::Notes:
        return NoteMatches(system, criteria);
    }
    // Reached only for a Page value outside the three enumerators.
    return false;
}

std::vector<TSystem*> SearchSystems(const TGalaxy& galaxy, const TSystemCriteria& criteria)
{
    std::vector<TSystem*> hits;
    for (const auto& e : galaxy.Systems)
        if (SystemMatches(*e.Object, criteria))
            hits.push_back(e.Object);
    return hits;
}

QStringList SystemRowTexts(const TSystem& system)
{
    return { system.Name, SecurityText(system.Security),
        system.Constellation ? system.Constellation->Name : QString(),
        system.Region ? system.Region->Name : QString(), system.Note };
}

QString SearchStatusText(int count)
{
    return count == 0 ? QCoreApplication::translate("search", "没有找到")
                      : QCoreApplication::translate("search", "找到 %1 个结果").arg(count);
}

// ---------------------------------------------------------------- finding one system

int EditDistance(const QString& a, const QString& b)
{
    // Case folding first makes "ABC" and "abc" distance 0. The comparison works on UTF-16 units,
    // so a surrogate pair counts as two.
    const QString x = a.toCaseFolded();
    const QString y = b.toCaseFolded();
    // Uses one row of the dynamic-programming table. row[j] holds the distance between the first i
    // units of x and the first j of y. diagonal keeps the previous row's row[j-1] before it is
    // overwritten.
    std::vector<int> row(std::size_t(y.size()) + 1);
    for (std::size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= x.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= y.size(); ++j) {
            const int above = row[std::size_t(j)];
            const int substitution = diagonal + (x[i - 1] == y[j - 1] ? 0 : 1);
            // Takes the cheapest of deletion (above + 1), insertion (left + 1) and substitution or
            // match. For example, "kitten" to "sitting" gives 3.
            row[std::size_t(j)] = std::min({ above + 1, row[std::size_t(j - 1)] + 1, substitution });
            diagonal = above;
        }
    }
    return row.back();
}

TSystem* FindSystemByName(const TGalaxy& galaxy, const QString& name)
{
    // The exact lookup runs first so that, of two names differing only in case, the exact one
    // wins. Otherwise the first case-insensitive match in list order is returned.
    if (TSystem* exact = galaxy.SystemByName(name))
        return exact;
    for (const auto& e : galaxy.Systems)
        if (e.Object->Name.compare(name, Qt::CaseInsensitive) == 0)
            return e.Object;
    return nullptr;
}

QStringList ClosestNames(const QStringList& names, const QString& name, int count)
{
    std::vector<std::pair<int, QString>> ranked;
    ranked.reserve(std::size_t(names.size()));
    for (const QString& candidate : names)
        ranked.emplace_back(EditDistance(name, candidate), candidate);
    // Pairs sort by distance and then by name, case-sensitively. Equal names have equal distances,
    // so they end up adjacent and std::unique collapses the repeats.
    std::sort(ranked.begin(), ranked.end());
    ranked.erase(std::unique(ranked.begin(), ranked.end()), ranked.end());
    QStringList closest;
    for (const auto& entry : ranked) {
        // A count of zero or less gives an empty list.
        if (closest.size() >= count)
            break;
        closest << entry.second;
    }
    return closest;
}

QStringList ClosestSystemNames(const TGalaxy& galaxy, const QString& name, int count)
{
    QStringList names;
    names.reserve(galaxy.Systems.Count());
    for (const auto& e : galaxy.Systems)
        names << e.Object->Name;
    return ClosestNames(names, name, count);
}

QStringList SystemNames(const TGalaxy& galaxy)
{
    QStringList names;
    names.reserve(galaxy.Systems.Count());
    for (const auto& e : galaxy.Systems)
        names << e.Object->Name;
    // std::sort is not stable, so names that are equal ignoring case come out in no set order.
    std::sort(names.begin(), names.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

TFindResult FindSystemText(const TGalaxy& galaxy, const QString& text)
{
    const QString name = text.trimmed();
    // Empty or whitespace-only text finds nothing and gives no message.
    if (name.isEmpty())
        return { nullptr, QString() };
    if (TSystem* system = FindSystemByName(galaxy, name))
        return { system, QString() };
    std::vector<TSystem*> containing;
    for (const auto& e : galaxy.Systems)
        if (e.Object->Name.contains(name, Qt::CaseInsensitive))
            containing.push_back(e.Object);
    // A single substring hit counts as the match; for example, "ab" contained only in "Xab"
    // returns that system.
    if (containing.size() == 1)
        return { containing.front(), QString() };
    if (containing.size() > 1) {
        QStringList names;
        // Names at most five hits, adds ", ..." when there are more, and the message still gives
        // the full count.
        for (std::size_t i = 0; i < containing.size() && i < 5; ++i)
            names << containing[i]->Name;
        return { nullptr,
            QStringLiteral("\"%1\" matches %2 systems: %3%4")
                .arg(name, QString::number(containing.size()), names.join(QStringLiteral(", ")),
                    containing.size() > 5 ? QStringLiteral(", ...") : QString()) };
    }
    // Reached when no name contains the text; the message offers up to five nearest names.
    return { nullptr,
        QStringLiteral("no system \"%1\"; closest: %2")
            .arg(name, ClosestSystemNames(galaxy, name).join(QStringLiteral(", "))) };
}

} // namespace systemsearch
