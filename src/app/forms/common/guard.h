#pragma once
// What every window needs around its handlers: the guard that turns an exception into a message
// instead of letting it through the event loop, and the busy cursor.
#include <QString>

#include <functional>

using TErrorReport = std::function<void(const QString&)>;

// Runs action; an exception's text goes to report (the message dialog when none is given).
// False when it threw.
bool Guarded(const std::function<void()>& action, const TErrorReport& report = {});

// The hourglass for the lifetime of the object.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};
