#pragma once
// The colour window: the map's colour scheme as a list of names with their colours; a double
// click changes one, "默认" brings back the defaults. Each change is written to colors.cfg at once
// and the views take the colours again.
#include "model/uGalaxy.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class TColorObj;
class TSession;

class TSystemColorForm : public QDialog {
    Q_OBJECT
public:
    explicit TSystemColorForm(TSession& session, QWidget* parent = nullptr);

    // One row per colour name, its swatch in the second column.
    void FormShow();
    // The selected row's colour through the colour dialog.
    void listDblClick();
    // The defaults, after a question.
    void BitBtn2Click();

    // Dialogs, replaceable in tests: the colour dialog (false when cancelled), the yes/no
    // question and messages.
    std::function<bool(TColor& colour)> AskColour;
    std::function<bool(const QString& question)> Confirm;
    std::function<void(const QString&)> ShowMessage;

    // Components.
    QTreeWidget* list;
    QLabel* Label1; // "双击名称修改"
    QPushButton* BitBtn1; // close
    QPushButton* BitBtn2; // defaults

protected:
    void showEvent(QShowEvent* event) override;

private:
    TColorObj* Scheme() const;
    // Writes the scheme, hands the colours to the views and repaints the swatches.
    void Apply();

    TSession& m_session;
};
