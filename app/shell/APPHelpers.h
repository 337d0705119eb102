#pragma once
// Message boxes (with a replaceable sink, so tests can read the texts without
// showing boxes) and the internet probe.

#include <QMessageBox>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace tv {

// Receives every message box the application would show; returns the button "pressed".
using TMessageSink = std::function<int(QMessageBox::Icon icon, const QString &caption, const QString &text,
                                       QMessageBox::StandardButtons buttons)>;

// Replaces the real boxes (an empty sink restores them). Returns the previous sink.
TMessageSink SetMessageSink(TMessageSink sink);

// A message box with Russian button texts, owned by the active window.
// Returns the QMessageBox::StandardButton pressed.
int MessageBox(QMessageBox::Icon icon, const QString &caption, const QString &text,
               QMessageBox::StandardButtons buttons = QMessageBox::Ok, QWidget *parent = nullptr);

// The same box shown without waiting for it (no loop of its own): it deletes itself when
// closed, and the caller may change its text meanwhile. A sink gets the text at once and
// the result is null.
QMessageBox *OpenMessageBox(QMessageBox::Icon icon, const QString &caption, const QString &text,
                            QWidget *parent = nullptr);

// What a box of ShowMsg asks or tells.
enum class TMsgKind {
    Warning,          // warning, OK
    Error,            // error, OK
    Information,      // information, OK
    Question,         // question, Yes / No
    QuestionOrCancel, // question, Yes / No / Cancel
    Plain             // no icon, OK
};

// A box captioned with the application title.
// Returns the QMessageBox::StandardButton pressed.
int ShowMsg(const QString &text, TMsgKind kind);

// Failures reported by the windowless services (ReportError) are shown as error boxes.
void ShowServiceErrorsAsBoxes();

// The internet connection as the last probe found it: offline until the first probe
// answers. The status bar and every frame follow its signal.
class TInternetState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    bool Online() const { return FOnline; }
    // Sets the state (from any thread: it is applied on the window's thread) and
    // announces a change.
    void Set(bool online);

signals:
    void changed(bool online);

private:
    bool FOnline = false;
};

// The one state of the process.
TInternetState *InternetState();
// Shorthand for !InternetState()->Online().
inline bool NoInternet()
{
    return !InternetState()->Online();
}

// Probes the address of setting [Services] InternetProbeUrl (plain HTTP root page
// of a public site) and waits for the answer: any HTTP answer means online. Sets
// the internet state and repaints the top-level windows. An empty or non-web address counts
// as offline. For look-ups the user asked for; the window's own check runs in the
// background (TInternetWatcher).
bool CheckInternet();

// Sets the internet state from a probe's answer and repaints the top-level windows.
void SetInternetState(bool online);

// Runs the internet probe on a thread of its own and reports the answer on the
// thread of the watcher, so the window never waits for the network. Asking while a
// probe runs makes one more probe follow it (answers keep their order). Going away
// cancels a running probe and never waits for it.
class TInternetWatcher : public QObject
{
    Q_OBJECT
public:
    explicit TInternetWatcher(QObject *parent = nullptr);
    ~TInternetWatcher() override;
    void Request();
    bool Pending() const { return FCancel != nullptr; }

signals:
    // The internet state is already set when this is emitted.
    void answered(bool online);

private:
    void Start();
    void Finished(bool online);

    // The cancel flag of the running probe (null: none runs).
    std::shared_ptr<std::atomic<bool>> FCancel;
    bool FAgain = false;
};
} // namespace tv
