// The cleaning of every text a service returns before it is shown or kept.

#include "net/ServiceText.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tv;

namespace {

// (QString::fromUcs4 would take a byte-order mark for one and drop it.)
QString Between(char32_t c)
{
    QString text = QStringLiteral("а");
    if (QChar::requiresSurrogates(c))
        text += QChar(QChar::highSurrogate(c)) + QString(QChar(QChar::lowSurrogate(c)));
    else
        text += QChar(char16_t(c));
    return text + QStringLiteral("б");
}

std::vector<char32_t> Range(char32_t first, char32_t last)
{
    std::vector<char32_t> all;
    for (char32_t c = first; c <= last; ++c)
        all.push_back(c);
    return all;
}

} // namespace

// Every character that shows nothing yet hides, joins, reorders or breaks the text
// around it becomes one U+FFFD, so the user sees that something was there.
TEST(ServiceText, InvisibleAndControlCharactersBecomeAMark)
{
    struct Group
    {
        const char *what;
        std::vector<char32_t> chars;
    };
    const std::vector<Group> groups = {
        {"C0 controls but tab and line breaks", {0x01, 0x07, 0x08, 0x0B, 0x0C, 0x1B, 0x1F}},
        {"DEL and C1", Range(0x7F, 0x9F)},
        {"bidirectional marks, embeddings, overrides, isolates",
         {0x061C, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069}},
        {"zero-width space, non-joiner, joiner", {0x200B, 0x200C, 0x200D}},
        {"word joiner and invisible operators", Range(0x2060, 0x2064)},
        {"deprecated format characters", Range(0x206A, 0x206F)},
        {"Mongolian vowel separator", {0x180E}},
        {"byte-order mark", {0xFEFF}},
        {"line and paragraph separators", {0x2028, 0x2029}},
        {"interlinear annotation marks", Range(0xFFF9, 0xFFFB)},
        {"tag characters", Range(0xE0000, 0xE007F)},
    };
    const QString marked = QStringLiteral("а\uFFFDб");
    for (const Group &g : groups)
        for (char32_t c : g.chars)
            EXPECT_EQ(ShownServiceText(Between(c)), marked) << g.what << ": U+" << std::hex << unsigned(c);
}

TEST(ServiceText, LineBreaksStayTabsBecomeBlanksNulGoes)
{
    EXPECT_EQ(ShownServiceText(QStringLiteral("а\r\nб\tв") + QChar(0) + QStringLiteral("г")),
              QStringLiteral("а\r\nб вг"));
}

// What a court or a register writes stays as it is, characters beyond the first plane too.
TEST(ServiceText, VisibleTextStays)
{
    const char32_t beyond[] = {0x1F4C4, 0x20BB7};
    const QString text = QStringLiteral("Суд № 5 «Центральный» — 1\u00A0000,00\u00A0₽; café ") +
                         QString::fromUcs4(beyond, 2) + QStringLiteral(" ǅ ﬁ");
    EXPECT_EQ(ShownServiceText(text), text);
}
