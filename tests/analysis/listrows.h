#pragma once
// The rows of a report list as text, for the window tests.
#include <QStringList>
#include <QTreeWidget>

// Each row's cells joined by "|".
inline QStringList Rows(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        rows << cells.join('|');
    }
    return rows;
}

// One column's texts, top to bottom.
inline QStringList Column(const QTreeWidget* list, int column)
{
    QStringList cells;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        cells << list->topLevelItem(i)->text(column);
    return cells;
}
