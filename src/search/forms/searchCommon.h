#pragma once
// Controls and helpers the search windows and inspectors share: objects carried by list items,
// the drop-down lists, the active-criterion colour, the reference list of the jumps column,
// note boxes, and sorting rows by their objects.
#include "search/uSearchCriteria.h"

#include <QColor>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

class QToolButton;
class TSession;

namespace searchforms {

// The colour of an active criterion: $FFDED5 (0x00BBGGRR), a pale blue.
constexpr qint32 ActiveCriterionColour = 0xFFDED5;

inline QVariant PointerData(const void* object)
{
    return QVariant::fromValue(quintptr(object));
}

template <class T> T* PointerOf(const QVariant& data)
{
    return reinterpret_cast<T*>(data.value<quintptr>());
}

// The note box's text as typed: no-break spaces kept, paragraphs joined by line feeds.
QString NoteText(const QPlainTextEdit* box);

// The shown captions of the core's column and item names, which stay the keys (sorting by a
// column compares by its name).
QStringList Captions(const QStringList& names);

void SetColumnWidths(QTreeWidget* list, std::initializer_list<int> widths);
QComboBox* DropDown(QWidget* parent, const char* name);
QComboBox* OperatorList(QWidget* parent, const char* name); // "任意", "等于", "大于", "小于"
QComboBox* SecurityList(QWidget* parent); // cbSec: "1.0" … "0.0", "1.0" chosen
QToolButton* SmallButton(QWidget* parent, const char* name); // "<"

// Replaces the list's items; their objects go with them.
void FillItems(QComboBox* box, const std::vector<searchcriteria::TListItem>& items);
// Colours the control's background as an active criterion or as a normal window.
void MarkActive(QWidget* control, bool active);
bool IsMarkedActive(const QWidget* control);

template <class T> const T* ChosenObject(const QComboBox* box)
{
    return box->currentIndex() > 0 ? static_cast<const T*>(PointerOf<const void>(box->currentData()))
                                   : nullptr;
}
// Chooses the item carrying object; nothing changes when none does.
void ChooseObject(QComboBox* box, const void* object);
searchcriteria::TOperator OperatorOf(const QComboBox* box);

// "无", the inspected system's entry, then one item per tracked character (its name attached);
// item 0 chosen.
void FillCloseTo(QComboBox* box, const TGalaxy& galaxy, const QString& inspected);
// The system of the chosen entry: none for "无", the system inspector's, or the character's.
TSystem* ReferenceOf(const TSession& session, const QComboBox* box);

// The system is selected and the map centred on it.
void SelectOnMap(TSession& session, TSystem* system);

// Reorders the list's rows by the objects in their first column (stable for equal keys).
template <class T> void SortRows(QTreeWidget* list, const std::function<bool(const T&, const T&)>& before)
{
    std::vector<QTreeWidgetItem*> items;
    while (list->topLevelItemCount() > 0)
        items.push_back(list->takeTopLevelItem(0));
    std::stable_sort(
        items.begin(), items.end(), [&before](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
            return before(*PointerOf<T>(a->data(0, Qt::UserRole)), *PointerOf<T>(b->data(0, Qt::UserRole)));
        });
    for (QTreeWidgetItem* item : items)
        list->addTopLevelItem(item);
}

} // namespace searchforms
