#pragma once
// Slow work, web requests above all, runs on the program's pool (WorkPool) so that the
// window never waits for it. Two ways:
//  - RunWithWait: the user asked for it (Run, an import, a look-up button). A modal wait
//    window says what is being done and offers «Отмена»; the window takes no other input
//    meanwhile, and nothing clicked or typed there is replayed afterwards.
//  - RunInBackground: nobody asked (a look-up after a date change). The window goes on;
//    the answer arrives later on the window's thread, or never when its receiver is gone.
// The work must not touch widgets or the caller's members: it gets copies of what it
// needs, since after «Отмена» it may still run for a moment, and its result is dropped.
// Every request of the HTTP client inside the work ends at once on «Отмена».

#include "net/HttpClient.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;
class QWidget;

namespace tv {

// The program's own pool of background works, created on first use and never destroyed
// by a static destructor: the program ends through EndProcessIfWorksRun.
QThreadPool *WorkPool();

namespace detail {
// Runs work on the pool inside a cancel scope of the flag.
void StartWorker(std::shared_ptr<std::atomic<bool>> cancel, std::function<void()> work);
// The modal wait window until `finished` is set by the worker (true) or «Отмена» is
// pressed (false, and the flag is set).
bool WaitModal(QWidget *parent, const QString &text, const std::shared_ptr<std::atomic<bool>> &cancel,
               const std::shared_ptr<std::atomic<bool>> &finished);
// Posts fn to the application's (the window's) thread.
void PostToWindowThread(std::function<void()> fn);
} // namespace detail

// Works started and not yet ended (queued ones included).
int BackgroundWorksRunning();

// How long the program waits at exit for its works, once they are cancelled.
inline constexpr int kExitWaitMs = 200;

// The last step of main, once the windows are gone and the settings are written: every
// work is cancelled (their requests end at once) and the pool is given waitMs to empty.
// With a work still running then, the process ends here with rc, without static
// destructors (the work may still use what they would destroy); otherwise it returns
// and main returns rc.
void EndProcessIfWorksRun(int rc, int waitMs = kExitWaitMs);

// Returns the work's result, or nullopt after «Отмена». An exception thrown by the work
// is thrown here, on the caller's thread.
template <class R>
std::optional<R> RunWithWait(QWidget *parent, const QString &text, std::function<R()> work)
{
    struct TState
    {
        std::optional<R> result;
        std::exception_ptr error;
    };
    auto state = std::make_shared<TState>();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    detail::StartWorker(cancel, [state, finished, work = std::move(work)] {
        try {
            state->result.emplace(work());
        } catch (...) {
            state->error = std::current_exception();
        }
        finished->store(true);
    });
    if (!detail::WaitModal(parent, text, cancel, finished))
        return std::nullopt;
    if (state->error)
        std::rethrow_exception(state->error);
    return std::move(state->result);
}

// done(result) runs on the thread of context (unless context is gone); failed(text)
// instead when the work threw. The returned flag cancels the work (its answer is then
// dropped).
template <class R>
std::shared_ptr<std::atomic<bool>> RunInBackground(QObject *context, std::function<R()> work,
                                                   std::function<void(R)> done,
                                                   std::function<void(const QString &)> failed = {})
{
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    QPointer<QObject> guard(context);
    detail::StartWorker(
        cancel, [guard, cancel, work = std::move(work), done = std::move(done), failed = std::move(failed)] {
            std::optional<R> result;
            QString error;
            try {
                result.emplace(work());
            } catch (const std::exception &e) {
                error = QString::fromUtf8(e.what());
            } catch (...) {
                error = QStringLiteral("Неизвестная ошибка");
            }
            if (cancel->load())
                return;
            // The receiver is looked at on its own thread only.
            detail::PostToWindowThread([guard, cancel, done, failed, result = std::move(result), error]() mutable {
                if (cancel->load() || !guard)
                    return;
                if (result)
                    done(std::move(*result));
                else if (failed)
                    failed(error);
            });
        });
    return cancel;
}
} // namespace tv
