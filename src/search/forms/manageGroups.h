#pragma once
// The group window: lists, creates, renames, recolours and deletes the user's system groups
// (mode 0) or station office groups (mode 1) in the custom database. Each button press is
// written at once; the main window reloads the galaxy's groups after the window closes.
#include "model/uUserData.h"

#include <QDialog>

#include <functional>
#include <vector>

class QPushButton;
class QTreeWidget;
class TSession;

class TmanageGroupsForm : public QDialog {
    Q_OBJECT
public:
    explicit TmanageGroupsForm(TSession& session, QWidget* parent = nullptr);
    ~TmanageGroupsForm() override;

    // Fill the window for one mode.
    void ShowSystemGroups();
    void ShowOfficeGroups();
    // Write the entry (a new one gets its ID) or delete it, then refill the list. Throw
    // EDatabaseError; nothing is written half.
    void SaveGroup(userdata::TGroupEntry& entry);
    void DeleteGroup(const userdata::TGroupEntry& entry);

    int Mode = 0; // 0 system groups, 1 office groups
    // The row's entries, in list order.
    const std::vector<userdata::TGroupEntry>& Entries() const { return m_entries; }

    // Dialogs, replaceable for tests; each returns whether the user confirmed.
    std::function<bool(const QString& title, const QString& prompt, QString& text)> AskName;
    std::function<bool(TColor& colour)> AskColour; // starts with colour among the custom colours
    std::function<bool(const QString& question)> Confirm;
    std::function<void(const QString&)> ShowMessage;

    // Components.
    QTreeWidget* list;
    QPushButton *BitBtn2, *BitBtn3, *btnSetColor, *BitBtn4, *BitBtn1;

public slots:
    void BitBtn2Click();
    void BitBtn3Click();
    void btnSetColorClick();
    void BitBtn4Click();

private:
    void Fill();
    // The entry of the selected row; null without a selection.
    userdata::TGroupEntry* Selected();
    // Runs a write; a failure is reported and the list shows what is stored.
    void Write(const QString& name, const std::function<void()>& action);
    QSqlDatabase Db() const;

    TSession& m_session;
    std::vector<userdata::TGroupEntry> m_entries;
};
