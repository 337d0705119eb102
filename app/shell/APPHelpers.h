#pragma once
// Message boxes (with a replaceable sink, so tests can read the texts without
// showing boxes) and the internet probe.

#include <QMessageBox>
#include <QString>

#include <cstdint>
#include <functional>

namespace tv {

// Receives every message box the application would show; returns the button "pressed".
using TMessageSink = std::function<int(QMessageBox::Icon icon, const QString &caption,
                                       const QString &text, QMessageBox::StandardButtons buttons)>;

// Replaces the real boxes (an empty sink restores them). Returns the previous sink.
TMessageSink SetMessageSink(TMessageSink sink);

// A message box with Russian button texts, owned by the active window.
// Returns the QMessageBox::StandardButton pressed.
int MessageBox(QMessageBox::Icon icon, const QString &caption, const QString &text,
               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
               QWidget *parent = nullptr);

// A box captioned with the application title. Kinds: 0 warning/OK, 1 error/OK,
// 2 information/OK, 3 question/Yes-No, 4 question/Yes-No-Cancel, other: no icon/OK.
// Returns the QMessageBox::StandardButton pressed.
int ShowMsg(const QString &text, std::uint8_t kind);

// Failures reported by the windowless services (ReportError) are shown as error boxes.
void ShowServiceErrorsAsBoxes();

// True after the last internet probe failed.
extern bool NoInternet;

// Probes the address of setting [Services] InternetProbeUrl (plain HTTP root page
// of a public site): any HTTP answer means online. Sets NoInternet and repaints the
// top-level windows. An empty or non-web address counts as offline.
bool CheckInternet();

// Time-outs of the probe, in milliseconds.
inline constexpr int InternetProbeConnectTimeoutMs = 1500;
inline constexpr int InternetProbeResponseTimeoutMs = 500;
} // namespace tv
