/*
 * Helpers that the search forms share for building their controls and for reading criteria back
 * from them. A list item carries its object as a QVariant that holds the pointer's integer value
 * (PointerData). ChosenObject, ChooseObject, SelectOnMap callers and ReferenceOf read that value
 * back, and item 0 of a criterion list stands for no choice. MarkActive colours a control and
 * records the state in a dynamic property, which IsMarkedActive reads. The reference list built by
 * FillCloseTo holds two fixed entries and then the tracked characters by name. ReferenceOf
 * resolves the current entry against the session at the moment it is called.
 */
#include "search/forms/searchCommon.h"

#include <QCoreApplication>
#include <QTextDocument>

#include "app/uSession.h"
#include "mapview/uColors.h"

#include <QToolButton>

namespace searchforms {

QString NoteText(const QPlainTextEdit* box)
{
    // toRawText returns paragraph breaks as QChar::ParagraphSeparator, so they must be replaced to
    // give plain line feeds.
    QString text = box->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

QStringList Captions(const QStringList& names)
{
    // Each name is translated in the "search" context. A name with no translation comes back
    // unchanged and serves as its own caption.
    QStringList captions;
    for (const QString& name : names)
        captions << QCoreApplication::translate("search", name.toUtf8().constData());
    return captions;
}

void SetColumnWidths(QTreeWidget* list, std::initializer_list<int> widths)
{
    // Widths are applied from column 0 upward. Columns past the end of the list keep their current
    // width.
    int column = 0;
    for (const int width : widths)
        list->setColumnWidth(column++, width);
}

QComboBox* DropDown(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    // The box sizes itself to 12 characters rather than to its longest item, so long names do not
    // widen the form. OperatorList and SecurityList lower this to 4 and 3.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    return box;
}

QComboBox* OperatorList(QWidget* parent, const char* name)
{
    QComboBox* box = DropDown(parent, name);
    box->setMinimumContentsLength(4);
    box->addItems(Captions(searchcriteria::OperatorItems()));
    return box;
}

QComboBox* SecurityList(QWidget* parent)
{
    QComboBox* box = DropDown(parent, "cbSec");
    box->setMinimumContentsLength(3);
    box->addItems(searchcriteria::SecurityItems());
    box->setCurrentIndex(0);
    return box;
}

QToolButton* SmallButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QStringLiteral("<"));
    return button;
}

void FillItems(QComboBox* box, const std::vector<searchcriteria::TListItem>& items)
{
    // Signals are blocked during the refill, so currentIndexChanged handlers do not run for the
    // clear or for each added item. Callers must update any active marking themselves.
    const QSignalBlocker quiet(box);
    box->clear();
    for (const searchcriteria::TListItem& item : items)
        box->addItem(item.Text, PointerData(item.Object));
}

void MarkActive(QWidget* control, bool active)
{
    QPalette palette = control->palette();
    // Inactive restores the style's standard Base and Button colours, not the control's previous
    // palette.
    const QColor colour = active ? ToQColor(ActiveCriterionColour)
                                 : control->style()->standardPalette().color(QPalette::Base);
    palette.setColor(QPalette::Base, colour);
    palette.setColor(
        QPalette::Button, active ? colour : control->style()->standardPalette().color(QPalette::Button));
    control->setPalette(palette);
    control->setProperty("activeCriterion", active);
}

bool IsMarkedActive(const QWidget* control)
{
    return control->property("activeCriterion").toBool();
}

void ChooseObject(QComboBox* box, const void* object)
{
    // A null object is never chosen, even though items 0 and 1 of the reference list carry a null
    // pointer.
    const int index = box->findData(PointerData(object));
    if (index >= 0 && object)
        box->setCurrentIndex(index);
}

searchcriteria::TOperator OperatorOf(const QComboBox* box)
{
    const int index = box->currentIndex();
    // Items 1 to 3 map to the operator with the same value, so index 2 yields TOperator(2). Item 0
    // and an empty box (index -1) give Any.
    return index >= 1 && index <= 3 ? searchcriteria::TOperator(index) : searchcriteria::TOperator::Any;
}

void FillCloseTo(QComboBox* box, const TGalaxy& galaxy, const QString& inspected)
{
    box->clear();
    // Both fixed entries carry a null pointer, so ReferenceOf tells them apart by index alone.
    box->addItem(QCoreApplication::translate("TSearchCommon", "无"), PointerData(nullptr));
    box->addItem(inspected, PointerData(nullptr));
    // By name: the character list may be rebuilt while the entry is chosen.
    for (const TCharacterLocation* character : searchcriteria::TrackedCharacters(galaxy))
        box->addItem(character->Name, character->Name);
    box->setCurrentIndex(0);
}

TSystem* ReferenceOf(const TSession& session, const QComboBox* box)
{
    const int index = box->currentIndex();
    // Index 1 resolves to the session's selection at call time. Index 0 and an empty box (index
    // -1) resolve to none.
    if (index == 1)
        return session.SelectedSystem();
    if (index < 2)
        return nullptr;
    const TGalaxy* galaxy = session.Galaxy();
    if (!galaxy)
        return nullptr;
    // If no tracked character still has this name, the function gives null.
    const QString name = box->currentData().toString();
    for (const TCharacterLocation* character : searchcriteria::TrackedCharacters(*galaxy))
        if (character->Name == name)
            return character->System;
    return nullptr;
}

void SelectOnMap(TSession& session, TSystem* system)
{
    // A null system does nothing. Otherwise the galaxy's own SelectedSystem is set before the
    // session selects and shows the system.
    if (!system)
        return;
    if (TGalaxy* galaxy = session.Galaxy())
        galaxy->SelectedSystem = system;
    session.SelectSystem(system);
    session.ShowSystem(system);
}

} // namespace searchforms
