#pragma once
// The client-folder dialog: the game client folders to watch, the characters to show and how
// many days of logs to read. The main window fills it, runs it and applies what it holds.
#include <QDialog>
#include <QStringList>

#include "tracking/qorPaths.h"

#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class TSession;

class TQORPathForm : public QDialog {
    Q_OBJECT
public:
    explicit TQORPathForm(TSession& session, QWidget* parent = nullptr);

    // Opening: the folders, the day limit, and every character of the session's galaxy, checked
    // when it is shown.
    void Fill(const QStringList& clientFolders, qint32 dayLimit);
    QStringList Folders() const;
    qint32 Days() const;

    // OpenDialog1: the chosen file, or empty when the choice was cancelled. Tests replace it.
    std::function<QString()> OpenDialog1;

    QLabel* Label1;
    QListWidget* pathList;
    QPushButton* BitBtn2; // add
    QPushButton* BitBtn3; // delete
    QLabel* Label2;
    QListWidget* lbIgnore; // checked: shown
    QLabel* Label3;
    QSpinBox* spinDays;
    QLabel* Label4;
    QPushButton* BitBtn1; // OK
    QPushButton* BitBtn4; // Cancel

public slots:
    void BitBtn2Click();
    void BitBtn3Click();
    void lbIgnoreClickCheck(QListWidgetItem* item);
    void done(int result) override;

private:
    TSession& m_session;
    TIgnoredFlags m_before; // the flags when the dialog opened, restored by Cancel
    bool m_filling = false;
};
