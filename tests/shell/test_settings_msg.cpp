// Message boxes captioned with the application title, by kind.

#include "shell/APPHelpers.h"

#include <gtest/gtest.h>

using namespace tv;

TEST(ShowMsgTest, KindsGiveIconsAndButtons)
{
    struct Seen
    {
        QMessageBox::Icon icon;
        QString caption, text;
        QMessageBox::StandardButtons buttons;
    };
    std::vector<Seen> seen;
    int answer = QMessageBox::Ok;
    tv::SetMessageSink(
        [&](QMessageBox::Icon icon, const QString &caption, const QString &text, QMessageBox::StandardButtons buttons) {
            seen.push_back({icon, caption, text, buttons});
            return answer;
        });
    struct Case
    {
        TMsgKind kind;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };
    const Case cases[] = {
        {TMsgKind::Warning, QMessageBox::Warning, QMessageBox::Ok},
        {TMsgKind::Error, QMessageBox::Critical, QMessageBox::Ok},
        {TMsgKind::Information, QMessageBox::Information, QMessageBox::Ok},
        {TMsgKind::Question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No},
        {TMsgKind::QuestionOrCancel, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel},
        {TMsgKind::Plain, QMessageBox::NoIcon, QMessageBox::Ok},
    };
    for (const Case &c : cases) {
        seen.clear();
        tv::ShowMsg(QStringLiteral("Текст"), c.kind);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].icon, c.icon) << int(c.kind);
        EXPECT_EQ(seen[0].buttons, c.buttons) << int(c.kind);
        EXPECT_EQ(seen[0].caption, QStringLiteral("Тарвенто Zozaro"));
        EXPECT_EQ(seen[0].text, QStringLiteral("Текст"));
    }
    // The pressed button comes back.
    answer = QMessageBox::No;
    EXPECT_EQ(tv::ShowMsg(QStringLiteral("?"), TMsgKind::Question), int(QMessageBox::No));
    answer = QMessageBox::Yes;
    EXPECT_EQ(tv::ShowMsg(QStringLiteral("?"), TMsgKind::Question), int(QMessageBox::Yes));
    tv::SetMessageSink({});
}
