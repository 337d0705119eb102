#pragma once
// The internet check: a request to a public address; any HTTP answer means online.

#include <QString>
#include <QtGlobal>

namespace tv {

// Time-outs of the probe, in milliseconds.
inline constexpr int InternetProbeConnectTimeoutMs = 1500;
inline constexpr int InternetProbeResponseTimeoutMs = 500;
// The body is not wanted: a small limit keeps a hostile probe address from filling
// memory (an answer over it still counts, its status being known).
inline constexpr qint64 InternetProbeMaxBodyBytes = 64 * 1024;

// The address of setting [Services] InternetProbeUrl.
QString InternetProbeAddress();

// Asks address once; true on any HTTP answer, whatever its status. An empty or non-web
// address is offline. Safe on any thread (the client lives in the calling thread).
bool ProbeInternet(const QString &address);

} // namespace tv
