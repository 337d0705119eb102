#include "net/ServiceText.h"

namespace tv {

namespace {

bool IsBidiControl(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Characters that show nothing yet change the text: zero-width spaces and joiners, the
// word joiner, the invisible operators and the deprecated format characters, the
// byte-order mark, the line and paragraph separators (a break only some views make), the
// interlinear annotation marks and the tag characters.
bool IsInvisible(char32_t c)
{
    return (c >= 0x200B && c <= 0x200D) || (c >= 0x2060 && c <= 0x2064) || (c >= 0x206A && c <= 0x206F) ||
           c == 0x180E || c == 0xFEFF || c == 0x2028 || c == 0x2029 || (c >= 0xFFF9 && c <= 0xFFFB) ||
           (c >= 0xE0000 && c <= 0xE007F);
}

} // namespace

QString ShownServiceText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        char32_t code = u;
        // A character beyond the first plane (the tag characters) comes as two units.
        const bool pair = c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate();
        if (pair)
            code = QChar::surrogateToUcs4(c, text[i + 1]);
        if (u == u'\n' || u == u'\r')
            shown += c;
        else if (u == u'\t')
            shown += QLatin1Char(' ');
        else if (u == 0)
            continue;
        else if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || IsBidiControl(code) || IsInvisible(code))
            shown += QChar(0xFFFD);
        else if (pair)
            shown += QStringView(text).mid(i, 2);
        else
            shown += c;
        if (pair)
            ++i;
    }
    return shown;
}

} // namespace tv
