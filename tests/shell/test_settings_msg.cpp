// Message boxes captioned with the application title, by kind; a settings file that
// cannot be written is told in one.

#include "services/APPConfig.h"
#include "services/UserMessages.h"
#include "shell/APPHelpers.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace tv;

TEST(ShowMsgTest, KindsGiveIconsAndButtons)
{
    // Each Seen records the arguments of one call to the message sink.
    struct Seen
    {
        QMessageBox::Icon icon;
        QString caption, text;
        QMessageBox::StandardButtons buttons;
    };
    std::vector<Seen> seen;
    // The sink returns this value, so changing it shows ShowMsg passes the pressed button back.
    int answer = QMessageBox::Ok;
    // The sink takes the place of a real dialog, so no window opens and each call is recorded.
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
    // Each case maps a message kind to the icon and button set the sink must receive.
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
        // Each ShowMsg must reach the sink exactly once.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].icon, c.icon) << int(c.kind);
        EXPECT_EQ(seen[0].buttons, c.buttons) << int(c.kind);
        // The caption is the same fixed title for every kind.
        EXPECT_EQ(seen[0].caption, QStringLiteral("Тарвенто Zozaro"));
        EXPECT_EQ(seen[0].text, QStringLiteral("Текст"));
    }
    // The pressed button comes back.
    answer = QMessageBox::No;
    EXPECT_EQ(tv::ShowMsg(QStringLiteral("?"), TMsgKind::Question), int(QMessageBox::No));
    answer = QMessageBox::Yes;
    EXPECT_EQ(tv::ShowMsg(QStringLiteral("?"), TMsgKind::Question), int(QMessageBox::Yes));
    // Clearing the sink keeps later code from calling a lambda whose captured locals are gone.
    tv::SetMessageSink({});
}

// The settings file's place refuses writes (its name is taken by a folder: no permission
// bit, so root is refused too): the user sees why in an error box.
TEST(ShowMsgTest, ASettingsFileThatCannotBeWrittenIsToldInABox)
{
    ASSERT_TRUE(tv::InitAppConfig());
    const QString ini = tv::AppSettings->IniFilePath();
    // mkpath creates a folder at the settings file's own path, so the file cannot be written
    // there.
    ASSERT_TRUE(QDir().mkpath(ini));
    std::vector<std::pair<QMessageBox::Icon, QString>> seen;
    tv::SetMessageSink([&](QMessageBox::Icon icon, const QString &, const QString &text, QMessageBox::StandardButtons) {
        seen.push_back({icon, text});
        return int(QMessageBox::Ok);
    });
    // After this call, service errors are shown through the message sink as error boxes.
    tv::ShowServiceErrorsAsBoxes();
    // SetString returns false when the write fails.
    EXPECT_FALSE(tv::AppSettings->SetString(QStringLiteral("formMain"), QStringLiteral("LastOpenFolder"),
                                            QStringLiteral("/дом/")));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, QMessageBox::Critical);
    // Only the start of the text is fixed; the failure reason follows it, and the next check
    // requires that reason to be non-empty.
    const QString start = QStringLiteral("Не удалось сохранить настройки программы в файл %1: ").arg(ini);
    EXPECT_TRUE(seen[0].second.startsWith(start)) << seen[0].second.toStdString();
    EXPECT_GT(seen[0].second.size(), start.size());
    // Both hooks capture the local seen vector, so they are cleared before it goes away.
    tv::SetErrorReporter({});
    tv::SetMessageSink({});
    tv::DoneAppConfig();
}
