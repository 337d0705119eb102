/*
 * Routes failure texts to an installed reporter, else to the log.
 */
#include "services/UserMessages.h"

#include <QDebug>

namespace tv {

namespace {

TErrorReporter &Reporter()
{
    static TErrorReporter reporter;
    return reporter;
}

} // namespace

TErrorReporter SetErrorReporter(TErrorReporter reporter)
{
    // The old reporter is moved out before the new one goes in, so the caller gets it back.
    TErrorReporter old = std::move(Reporter());
    Reporter() = std::move(reporter);
    return old;
}

void ReportError(const QString &text)
{
    if (Reporter())
        Reporter()(text);
    else
        qWarning().noquote() << text;
}

} // namespace tv
