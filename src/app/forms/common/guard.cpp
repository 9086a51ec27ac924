/*
 * Runs window handlers so that an exception becomes a message instead of escaping the event loop,
 * and holds the wait cursor for a scope. Guarded returns true when the action finished; otherwise
 * it passes the exception's text to report, or to the info dialog.
 */
#include "app/forms/common/guard.h"

#include "app/forms/mydialog.h"

#include <QApplication>

#include <exception>

bool Guarded(const std::function<void()>& action, const TErrorReport& report)
{
    QString error;
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    if (report)
        report(error);
    else
        ShowInfo(error, QApplication::activeWindow());
    return false;
}

TBusyCursor::TBusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TBusyCursor::~TBusyCursor()
{
    QApplication::restoreOverrideCursor();
}
