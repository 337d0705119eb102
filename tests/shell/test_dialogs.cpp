/*
 * Drives the modal list-selection dialog and the wait-notice window through their public widgets.
 * whenDialogShown polls for the active modal widget every 10 ms. The action therefore runs inside
 * the event loop that the blocking SelectFromList call spins, and the test then checks the
 * returned flag and index. The tests show that OK gives the current row and cancel gives -1. The
 * wait-info test works on the single shared TformWaitInfo window, whose geometry must follow the
 * text it shows.
 */
#include "shell/SelectFromList.h"
#include "shell/WaitInfo.h"

#include <QApplication>
#include <QFrame>
#include <QLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tv;

namespace {

// Runs `act` on the selection dialog once it is shown modally.
void whenDialogShown(std::function<void(TformDLGSelectFromList &)> act,
                     QPointer<TformDLGSelectFromList> *seen = nullptr)
{
    // The timer is created before the modal call and fires from inside its event loop. It has no
    // parent, so it removes itself with deleteLater once the dialog is found.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act, seen] {
        auto *dlg = qobject_cast<TformDLGSelectFromList *>(QApplication::activeModalWidget());
        // Ticks that come before the dialog is up and visible are skipped, and the timer keeps
        // polling.
        if (!dlg || !dlg->isVisible())
            return;
        // Stopping the timer first keeps a later tick from running act a second time while the
        // dialog is closing.
        timer->stop();
        timer->deleteLater();
        // A QPointer clears itself when the dialog is destroyed, which lets the caller check
        // afterwards that the dialog was freed.
        if (seen)
            *seen = dlg;
        act(*dlg);
    });
    timer->start();
}

const QStringList kPremises = {"Квартира 12", "Квартира 14", "Нежилое помещение 3"};

TEST(SelectFromList, OkWithoutChangePicksFirst)
{
    QString caption, title, okText, cancelText;
    QStringList items;
    QPointer<TformDLGSelectFromList> seen;
    whenDialogShown(
        [&](TformDLGSelectFromList &d) {
            caption = d.windowTitle();
            title = d.lbl_title->text();
            okText = d.btnOk->text();
            cancelText = d.btnCancel->text();
            for (int i = 0; i < d.ed_list->count(); ++i)
                items << d.ed_list->item(i)->text();
            d.btnOk->click();
        },
        &seen);
    // Starting at 42 proves the call writes index: OK on an untouched list gives row 0.
    int index = 42;
    EXPECT_TRUE(SelectFromList(kPremises, "Выбор помещения", "Укажите помещение для загруженных строк", index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(caption, "Выбор помещения");
    EXPECT_EQ(title, "Укажите помещение для загруженных строк");
    EXPECT_EQ(items, kPremises);
    EXPECT_EQ(okText, QString::fromUtf8("\xD0\x9E\xD0\x9A")); // Cyrillic О and К
    EXPECT_EQ(cancelText, "Отмена");
    EXPECT_TRUE(seen.isNull()) << "the dialog is freed after the call";
}

TEST(SelectFromList, OkAfterChoosingAnotherRow)
{
    whenDialogShown([](TformDLGSelectFromList &d) {
        d.ed_list->setCurrentRow(2);
        d.btnOk->click();
    });
    // The value -5 shows again that index is overwritten; row 2 comes back.
    int index = -5;
    EXPECT_TRUE(SelectFromList(kPremises, "c", "t", index));
    EXPECT_EQ(index, 2);
}

// Return triggers the default button and Escape rejects the dialog. The second half shows that
// cancel reports -1 even with row 2 selected and index starting at 7.
TEST(SelectFromList, EnterConfirmsAndEscapeCancels)
{
    whenDialogShown([](TformDLGSelectFromList &d) {
        d.ed_list->setCurrentRow(1);
        QTest::keyClick(&d, Qt::Key_Return);
    });
    int index = -1;
    EXPECT_TRUE(SelectFromList(kPremises, "c", "t", index));
    EXPECT_EQ(index, 1);

    whenDialogShown([](TformDLGSelectFromList &d) {
        d.ed_list->setCurrentRow(2);
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    index = 7;
    EXPECT_FALSE(SelectFromList(kPremises, "c", "t", index));
    EXPECT_EQ(index, -1);
}

TEST(SelectFromList, CancelAfterChoosingKeepsMinusOne)
{
    whenDialogShown([](TformDLGSelectFromList &d) {
        d.ed_list->setCurrentRow(1);
        d.btnCancel->click();
    });
    // On cancel, any earlier value (here 3) is replaced by -1.
    int index = 3;
    EXPECT_FALSE(SelectFromList(kPremises, "c", "t", index));
    EXPECT_EQ(index, -1);
}

// With no rows OK is disabled, so neither the click nor Return can close the dialog. The queued
// reject is what ends the modal loop; without it the call would block forever.
TEST(SelectFromList, EmptyListCannotBeConfirmed)
{
    bool okEnabled = true;
    whenDialogShown([&](TformDLGSelectFromList &d) {
        okEnabled = d.btnOk->isEnabled();
        d.btnOk->click(); // ignored while disabled
        QTest::keyClick(&d, Qt::Key_Return);
        // A zero delay queues the reject, so it runs after act returns, back in the dialog's event
        // loop.
        QTimer::singleShot(0, &d, [&d] { d.reject(); });
    });
    int index = 0;
    EXPECT_FALSE(SelectFromList({}, "c", "t", index));
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(okEnabled);
}

TEST(WaitInfo, ShowsTextAndHides)
{
    ShowWaitInfo("Загружаем данные по застройщикам...");
    TformWaitInfo *w = TformWaitInfo::instance();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->lbl_info->text(), "Загружаем данные по застройщикам...");
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    // The label keeps a width of 230 for every text; only heights change.
    EXPECT_EQ(w->lbl_info->width(), 230);
    const int oneLine = w->height();

    // One window for the whole run; a long notice wraps and the window grows.
    ShowWaitInfo(QString("Загружаем данные по объектам строительства... ").repeated(6));
    // ShowWaitInfo reuses the same window until release.
    EXPECT_EQ(TformWaitInfo::instance(), w);
    EXPECT_GT(w->height(), oneLine);
    EXPECT_EQ(w->lbl_info->width(), 230);

    // Whatever came before, the window is exactly its bordered frame, and the text has all
    // the lines it wraps to: nothing cut off at the bottom, no empty strip below.
    const auto *frame = w->findChild<QFrame *>(QStringLiteral("frame"));
    ASSERT_NE(frame, nullptr);
    for (const QString &text :
         {QStringLiteral("Синхронизация данных для расчетов помещений ... "),
          QStringLiteral("Загружаем данные по застройщикам..."),
          QString("Загружаем данные по объектам строительства... ").repeated(3), QStringLiteral("Ждем")}) {
        SCOPED_TRACE(text.toStdString());
        ShowWaitInfo(text);
        // The frame must cover the whole window, with no margin around it.
        EXPECT_EQ(frame->geometry(), w->rect());
        // A fresh label of the same font: its height for the width, free of earlier texts.
        QLabel probe;
        probe.setFont(w->lbl_info->font());
        probe.setWordWrap(true);
        probe.setAlignment(Qt::AlignCenter);
        probe.setText(text);
        // The expected height is what a word-wrapped, centred label needs at width 230, but never
        // less than one line of the font. This keeps a short text such as the last one at a full
        // line.
        EXPECT_EQ(w->lbl_info->height(), std::max(probe.heightForWidth(230), probe.fontMetrics().height()));
        EXPECT_TRUE(frame->contentsRect().contains(w->lbl_info->geometry()));
        // The space above the label must equal the space below it; bottom() is inclusive, hence
        // the -1. Example: frame height 60, label top 20 and bottom 39 give 60 - 39 - 1 = 20.
        EXPECT_EQ(frame->height() - w->lbl_info->geometry().bottom() - 1, w->lbl_info->geometry().top());
    }
    ShowWaitInfo("Загружаем данные по застройщикам...");
    // Going back to the first text shrinks the window to exactly its first height, so growth is
    // not sticky.
    EXPECT_EQ(w->height(), oneLine);

    HideWaitInfo();
    EXPECT_FALSE(w->isVisible());
    HideWaitInfo(); // hiding twice is harmless
    // release frees the shared window. The call after it checks that hiding with no window does
    // not fail.
    TformWaitInfo::release();
    HideWaitInfo(); // and so is hiding after release
}

} // namespace
