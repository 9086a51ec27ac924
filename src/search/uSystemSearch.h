#pragma once
// What the system search matches: by name, constellation or region, by group membership or by
// note, over the galaxy's systems in memory; the rows and status texts of its list; and finding
// one system by a typed name (the main tool bar's field, the command line).
#include "model/uGalaxy.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace systemsearch {

// The search window's pages, in their order.
enum class TSearchPage { System = 0, Group = 1, Notes = 2 };
// How ticked groups combine: "或" (member of one) or "且" (member of every one).
enum class TGroupCombine { Any = 0, All = 1 };

struct TSystemCriteria {
    TSearchPage Page = TSearchPage::System;
    // System page: each text is looked for in the system's, its constellation's or its region's
    // name; nothing matches unless one text has two characters or more.
    QString SystemText, ConstText, RegionText;
    // Group page: any group at all, or the ticked groups combined.
    bool AnyGroup = true;
    std::vector<const Tgroup*> Ticked;
    TGroupCombine Combine = TGroupCombine::Any;
    // Notes page: any note at all, or notes containing NoteText (ignoring case).
    bool AllNotes = true;
    QString NoteText;
};

bool SystemMatches(const TSystem& system, const TSystemCriteria& criteria);
// The matching systems in the galaxy's list order.
std::vector<TSystem*> SearchSystems(const TGalaxy& galaxy, const TSystemCriteria& criteria);

// A result row: name, security ("0.0"), constellation, region, note.
QStringList SystemRowTexts(const TSystem& system);
// "没有找到" for no hit, else "找到 %d 个结果".
QString SearchStatusText(int count);
inline const QString SearchingText = QStringLiteral("searching, please wait..");

// ---- finding one system by name
// Levenshtein distance, ignoring case.
int EditDistance(const QString& a, const QString& b);
// The system of that name: exact first, otherwise ignoring case; null when none.
TSystem* FindSystemByName(const TGalaxy& galaxy, const QString& name);
// Up to count of names closest to name by edit distance, nearest first, ties by name.
QStringList ClosestNames(const QStringList& names, const QString& name, int count = 5);
// Up to count system names closest to name by edit distance, nearest first, ties by name.
QStringList ClosestSystemNames(const TGalaxy& galaxy, const QString& name, int count = 5);
// Every system name, sorted without regard to case: the find field's completions.
QStringList SystemNames(const TGalaxy& galaxy);

// What a typed name finds: the system of that name, else the one system whose name contains
// the text (ignoring case); otherwise no system and a message for the status bar.
struct TFindResult {
    TSystem* System = nullptr;
    QString Message;
};
TFindResult FindSystemText(const TGalaxy& galaxy, const QString& text);

} // namespace systemsearch
