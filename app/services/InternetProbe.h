#pragma once
// The internet check: a request to a public address; any HTTP answer means online.

#include <QString>

namespace tv {

// Time-outs of the probe, in milliseconds.
inline constexpr int InternetProbeConnectTimeoutMs = 1500;
inline constexpr int InternetProbeResponseTimeoutMs = 500;

// The address of setting [Services] InternetProbeUrl.
QString InternetProbeAddress();

// Asks address once; true on any HTTP answer, whatever its status. An empty or non-web
// address is offline. Safe on any thread (the client lives in the calling thread).
bool ProbeInternet(const QString &address);

} // namespace tv
