/*
 * Builds read-only, single-selection report lists and sorts them by the clicked column.
 * TReportItem compares the value stored under SortKeyRole and falls back to the column's text.
 * EnableColumnSort keeps the sorted column and direction on the list as properties.
 */
#include "app/forms/common/reportlist.h"

#include "base/functions.h"

#include <QHeaderView>
#include <QTreeWidget>

QTreeWidget* ReportList(QWidget* parent, const char* name, const QStringList& columns)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setRootIsDecorated(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHeaderLabels(columns);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    return list;
}

void FitColumnCaptions(QWidget* window)
{
    for (QTreeWidget* list : window->findChildren<QTreeWidget*>()) {
        QHeaderView* header = list->header();
        for (int i = 0; i < header->count(); ++i) {
            // Hidden sections and a stretched last section are skipped; the others are only
            // widened to their hint, never narrowed.
            if (header->isSectionHidden(i) || (header->stretchLastSection() && i == header->count() - 1))
                continue;
            const int hint = header->sectionSizeHint(i);
            if (header->sectionSize(i) < hint)
                header->resizeSection(i, hint);
        }
    }
}

namespace {

QVariant KeyOf(const QTreeWidgetItem& item, int column)
{
    const QVariant key = item.data(column, SortKeyRole);
    return key.isValid() ? key : QVariant(item.text(column));
}

} // namespace

bool TReportItem::operator<(const QTreeWidgetItem& other) const
{
    // An item outside a tree compares by column 0.
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return CompareSortKeys(KeyOf(*this, column), KeyOf(other, column)) < 0;
}

void EnableColumnSort(QTreeWidget* list)
{
    QHeaderView* header = list->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    QObject::connect(header, &QHeaderView::sectionClicked, list, [list](int column) {
        // Clicking the sorted column again flips the direction; a new column starts ascending.
        // Example: clicking column 2 three times sorts ascending, descending, ascending.
        const bool again
            = list->property("sortedColumn").toInt() == column && list->property("sorted").toBool();
        const Qt::SortOrder order
            = again && list->property("sortAscending").toBool() ? Qt::DescendingOrder : Qt::AscendingOrder;
        list->setProperty("sortedColumn", column);
        list->setProperty("sorted", true);
        list->setProperty("sortAscending", order == Qt::AscendingOrder);
        list->sortItems(column, order);
        list->header()->setSortIndicator(column, order);
    });
}
