/*
 * Hosts a tool bar whose actions wrap onto several rows instead of QToolBar's single row.
 * actionEvent keeps its own ordered list of (action, widget) pairs, and NewItem makes each widget
 * as a child of an inner panel that covers the bar. Relayout measures the shown widgets, asks
 * FlowRows for a row per item and places them left to right with a 2-pixel margin. resizeEvent
 * fixes the bar's height from its width and emits HeightChanged only when that height changes.
 * Every add, change, remove, resize or restyle ends in Relayout.
 */
#include "app/forms/flowtoolbar.h"
#include "app/uPositioner.h"

#include <QActionEvent>
#include <QFrame>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>

TFlowToolBar::TFlowToolBar(const QString& title, QWidget* parent)
    : QToolBar(title, parent)
{
    setMovable(false);
    setFloatable(false);
    // The panel parents every button and separator NewItem makes, so none of them is in QToolBar's
    // own layout; Relayout sizes the panel to the whole bar each time.
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("FlowPanel"));
    // The height is set from the width now, before any resize event arrives.
    setFixedHeight(ToolBarHeight(width()));
    // Buttons made by NewItem copy the bar's icon size and style only once, so this copies them
    // again on each change. Widgets from QWidgetActions keep their own look.
    const auto restyle = [this] {
        for (auto& [action, widget] : m_items)
            if (auto* button = qobject_cast<QToolButton*>(widget);
                button && !qobject_cast<QWidgetAction*>(action)) {
                button->setIconSize(iconSize());
                button->setToolButtonStyle(toolButtonStyle());
            }
        // A new icon size or style changes the buttons' size hints, and so the row widths.
        Relayout();
    };
    connect(this, &QToolBar::iconSizeChanged, this, restyle);
    connect(this, &QToolBar::toolButtonStyleChanged, this, restyle);
}

QWidget* TFlowToolBar::widgetForAction(QAction* action) const
{
    // Linear search; gives null for an unknown action and for an item that has no widget.
    for (const auto& [a, widget] : m_items)
        if (a == action)
            return widget;
    return nullptr;
}

QWidget* TFlowToolBar::NewItem(QAction* action)
{
    // The action makes or lends its widget with the panel as parent. A null result is stored as it
    // is, and Relayout never places such an item.
    if (auto* widgetAction = qobject_cast<QWidgetAction*>(action))
        return widgetAction->requestWidget(m_panel);
    if (action->isSeparator()) {
        auto* line = new QFrame(m_panel);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        // A fixed size makes ItemSize return 8 by 20, because the minimum and maximum bound it.
        line->setFixedSize(8, 20);
        return line;
    }
    auto* button = new QToolButton(m_panel);
    button->setAutoRaise(true);
    // Clicking a bar button leaves keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(iconSize());
    button->setToolButtonStyle(toolButtonStyle());
    // The button follows the action's text, icon, check state and enabled state, and triggers it.
    button->setDefaultAction(action);
    return button;
}

void TFlowToolBar::actionEvent(QActionEvent* event)
{
    // QToolBar's own handling would lay the actions out in one row: not called.
    QAction* action = event->action();
    // Found before the switch for the change and remove cases; it is unused when an action is
    // added.
    const auto at = std::find_if(
        m_items.begin(), m_items.end(), [action](const auto& item) { return item.first == action; });
    switch (event->type()) {
    case QEvent::ActionAdded: {
        // A null before() matches no entry, so before is end() and the action is appended. An
        // unknown before() also appends.
        auto before = std::find_if(
            m_items.begin(), m_items.end(), [&](const auto& item) { return item.first == event->before(); });
        QWidget* widget = NewItem(action);
        if (widget)
            widget->setVisible(action->isVisible());
        // The pair is stored even when widget is null, so later events still find the action.
        m_items.insert(before, { action, widget });
        break;
    }
    case QEvent::ActionChanged:
        if (at != m_items.end() && at->second)
            at->second->setVisible(action->isVisible());
        break;
    case QEvent::ActionRemoved:
        if (at != m_items.end()) {
            // A QWidgetAction gets its widget back rather than having it deleted; the bar deletes
            // only widgets that NewItem built itself.
            if (auto* widgetAction = qobject_cast<QWidgetAction*>(action))
                widgetAction->releaseWidget(at->second);
            else
                delete at->second;
            m_items.erase(at);
        }
        break;
    default:
        break;
    }
    // Runs for every event type, including the ones not handled above.
    Relayout();
}

void TFlowToolBar::resizeEvent(QResizeEvent* event)
{
    QToolBar::resizeEvent(event);
    const int height = ToolBarHeight(width());
    // setFixedHeight sets both limits, so this is true only when the row count, and with it the
    // height, changes. A resize within the same row count emits nothing.
    if (minimumHeight() != height || maximumHeight() != height) {
        setFixedHeight(height);
        emit HeightChanged(height);
    }
    // The width changes where the rows break even when their count stays the same.
    Relayout();
}

namespace {

// A widget's size on the bar: its size hint, or its size where it has none, within its limits.
QSize ItemSize(const QWidget* widget)
{
    // A plain QWidget without a layout has an invalid hint. For example, the 104 by 26 fixed
    // legend in the main window falls back to its size, and the fixed limits keep it at 104 by 26.
    QSize size = widget->sizeHint();
    if (!size.isValid())
        size = widget->size();
    return size.expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
}

} // namespace

void TFlowToolBar::Relayout()
{
    m_panel->setGeometry(rect());
    const int rowHeight = ToolBarHeight(817); // one row
    // Only items with a widget and a visible action take a slot. Hidden ones get no geometry and
    // leave no gap.
    std::vector<std::pair<QAction*, QWidget*>> shown;
    QList<int> widths;
    for (const auto& item : m_items)
        if (item.second && item.first->isVisible()) {
            shown.push_back(item);
            widths << ItemSize(item.second).width();
        }
    // A 2-pixel margin on each side; x starts at 2 for that reason. For example, a width of 100
    // leaves 96, and a bar narrower than 4 gives 0.
    const int available = std::max(0, width() - 4);
    const QList<int> rows = FlowRows(widths, available, ToolBarRows(width()));
    // One more than the last item's row index; 1 when nothing is shown.
    m_rows = rows.isEmpty() ? 1 : rows.last() + 1;
    int x = 2;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const int row = rows[int(i)];
        // An item on a different row from its predecessor starts again at the left margin.
        if (i > 0 && rows[int(i) - 1] != row)
            x = 2;
        // A separator at either end of a row separates nothing.
        const bool edge
            = i == 0 || rows[int(i) - 1] != row || i + 1 == shown.size() || rows[int(i) + 1] != row;
        const auto [action, widget] = shown[i];
        // This overrides the visibility that actionEvent copied from the action, so a separator
        // that lands at a row's end is hidden.
        widget->setVisible(!(action->isSeparator() && edge));
        // The width is the one FlowRows measured; the height is capped at one row's height.
        const QSize size(widths[int(i)], std::min(ItemSize(widget).height(), rowHeight));
        // Each item is centred vertically in its row. For example, a 20-high separator on row 1
        // sits at ToolBarRowPitch plus half of (rowHeight minus 20).
        widget->setGeometry(
            x, row * ToolBarRowPitch + (rowHeight - size.height()) / 2, size.width(), size.height());
        x += size.width();
    }
}
