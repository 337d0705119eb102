#pragma once
// How code without windows tells the user of a failure: the GUI installs a reporter
// that shows a message box; without one the text goes to the log.

#include <QString>

#include <functional>

namespace tv {

using TErrorReporter = std::function<void(const QString &text)>;

// Replaces the reporter (an empty one restores logging). Returns the previous one.
TErrorReporter SetErrorReporter(TErrorReporter reporter);

// Tells the user of a failure that does not stop the program.
void ReportError(const QString &text);

} // namespace tv
