/*
 * Reads the probe address from [Services] and asks it once with short time-outs; a finished
 * transport or any HTTP status, even an error page, counts as online.
 */
#include "services/InternetProbe.h"

#include "services/INISettings.h"
#include "net/HttpClient.h"

namespace tv {

QString InternetProbeAddress()
{
    return ServiceSetting(kInternetProbeUrl, QLatin1String(DefaultInternetProbeUrl));
}

bool ProbeInternet(const QString &address)
{
    if (!IsWebAddress(address))
        return false;
    THttpClient client;
    client.SetConnectTimeout(InternetProbeConnectTimeoutMs);
    client.SetResponseTimeout(InternetProbeResponseTimeoutMs);
    // The whole request may take 1500 + 500 + 1000 = 3000 ms.
    client.SetTotalTimeout(InternetProbeConnectTimeoutMs + InternetProbeResponseTimeoutMs + 1000);
    const THttpResponse r = client.Get(QUrl(address), {}, InternetProbeMaxBodyBytes);
    return r.transportOk || r.status > 0;
}

} // namespace tv
