#include "net/ServiceText.h"

namespace tv {

namespace {

bool IsBidiControl(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString ShownServiceText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r')
            shown += c;
        else if (u == u'\t')
            shown += QLatin1Char(' ');
        else if (u == 0)
            continue;
        else if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || IsBidiControl(u))
            shown += QChar(0xFFFD);
        else
            shown += c;
    }
    return shown;
}

} // namespace tv
