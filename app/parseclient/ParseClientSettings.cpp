/*
 * Fills a TParseService from the service settings, keeping its default time-outs, and sends files
 * to the service configured there.
 */
#include "ParseClient.h"

#include "services/INISettings.h"

namespace tv {

TParseService ParseServiceFromSettings()
{
    TParseService s;
    s.baseUrl = ServiceSetting(kParseServiceUrl);
    s.token = ServiceSetting(kParseServiceToken);
    return s;
}

TParseReply ParseDocumentFile(const QString &path)
{
    return ParseDocumentFile(path, ParseServiceFromSettings());
}

} // namespace tv
