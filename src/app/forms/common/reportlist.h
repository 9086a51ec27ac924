#pragma once
// Report-style lists: a QTreeWidget set up as a flat, read-only list, and sorting by the clicked
// column (first click ascending, a repeated click on the same column reverses) with the shared
// key rule of CompareSortKeys.
#include <QStringList>
#include <QTreeWidgetItem>

class QTreeWidget;
class QWidget;

// The role an item's sort key lives in; without one the column's text is the key.
constexpr int SortKeyRole = Qt::UserRole + 1;

QTreeWidget* ReportList(QWidget* parent, const char* name, const QStringList& columns);

// Widens every column of the window's lists that is narrower than its caption (the widths are
// chosen for the Chinese captions; English ones are longer). The last column of a list that
// stretches it is left alone.
void FitColumnCaptions(QWidget* window);

// An item ordered by its columns' sort keys.
class TReportItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override;
};

// Sorts list by the clicked header column from now on; items must be TReportItems.
void EnableColumnSort(QTreeWidget* list);
