#pragma once
// A tool bar whose buttons wrap into rows: three below 446 pixels of width, two up to 816,
// one from 817, with the bar 87, 57 or 27 high. Actions, separators and widgets are added as
// to any QToolBar; they sit on an inner panel instead of QToolBar's single row.
#include <QToolBar>

#include <utility>
#include <vector>

class TFlowToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit TFlowToolBar(const QString& title, QWidget* parent = nullptr);

    // The button, separator or widget showing action (QToolBar's own finds none on this bar).
    QWidget* widgetForAction(QAction* action) const;
    int Rows() const { return m_rows; }

signals:
    // The bar took a new height for its width; the main window's strip follows it.
    void HeightChanged(int height);

protected:
    void actionEvent(QActionEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Relayout();
    QWidget* NewItem(QAction* action);

    QWidget* m_panel = nullptr;
    std::vector<std::pair<QAction*, QWidget*>> m_items;
    int m_rows = 1;
};
