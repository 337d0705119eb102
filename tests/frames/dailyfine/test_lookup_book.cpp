// The bookkeeping of the key-rate look-up without a window: which answer is current,
// which is late, what a failure or «Отмена» leaves and says.

#include "TestText.h"
#include "frames/dailyfine/DailyFineLookupBook.h"

#include <gtest/gtest.h>

using namespace tv;
using namespace tv::dailyfine;

namespace {

// A cancel flag that starts false; the book sets it to true to stop the work, and the test keeps
// its own reference to watch for that.
TCancelFlag Flag()
{
    return std::make_shared<std::atomic<bool>>(false);
}

// A finished answer for 15.01.2026; the text must parse, because the optional is dereferenced
// without a check.
TKeyRateResult Rate(const char *rate)
{
    TKeyRateResult r;
    r.state = TLookupState::Done;
    r.day = QDate(2026, 1, 15);
    r.rate = *Money::parse(rate);
    return r;
}

// An answer in the given state with no rate, carrying an error text that only some states show.
TKeyRateResult State(TLookupState state, const QString &error = QString())
{
    TKeyRateResult r;
    r.state = state;
    r.day = QDate(2026, 1, 15);
    r.error = error;
    return r;
}

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(LookupBook, OnlyTheLastKeyRateRequestIsAnswered)
{
    TLookupBook book;
    // Each StartKeyRate returns a new number, and an answer counts only when it carries the latest
    // one; SetKeyRateCancel ties a flag to that number.
    const quint64 first = book.StartKeyRate(TLookupBook::TAsker::Background);
    const TCancelFlag firstFlag = Flag();
    book.SetKeyRateCancel(first, firstFlag);
    EXPECT_TRUE(book.KeyRateWaiting());
    EXPECT_EQ(book.KeyRateLabel(), u(kKeyRateAsking));
    // a new date asks again: the first request is cancelled and its answer late
    const quint64 second = book.StartKeyRate(TLookupBook::TAsker::Background);
    book.SetKeyRateCancel(second, Flag());
    // Starting the second request set the first request's flag.
    EXPECT_TRUE(firstFlag->load());
    EXPECT_TRUE(book.KeyRateAnswered(first, Rate("20")).late);
    const TLookupBook::TKeyRateStep step = book.KeyRateAnswered(second, Rate("12"));
    EXPECT_FALSE(step.late);
    ASSERT_TRUE(step.rate.has_value());
    EXPECT_EQ(*step.rate, *Money::parse("12"));
    // A Background request is not quiet; a later test shows that a Start request's answer is.
    EXPECT_FALSE(step.quiet);
    EXPECT_TRUE(step.label.startsWith(QStringLiteral("(получена с сайта ЦБ РФ "))) << step.label.toStdString();
    EXPECT_TRUE(step.message.isEmpty());
    EXPECT_FALSE(book.KeyRateWaiting());
    // answered once: the same answer again is late
    EXPECT_TRUE(book.KeyRateAnswered(second, Rate("12")).late);
}

TEST(LookupBook, TypingCancellingAndLoadingMakeTheAnswerLate)
{
    struct Row
    {
        const char *what;
        std::function<void(TLookupBook &)> act;
        const char *label;
    };
    // Each row ends the wait in its own way and leaves its own label; Reset leaves the label
    // empty.
    const Row rows[] = {
        {"rate typed", [](TLookupBook &b) { b.KeyRateTyped(); }, kKeyRateTyped},
        {"«Отмена»", [](TLookupBook &b) { b.CancelKeyRate(); }, kKeyRateCancelled},
        {"file loaded", [](TLookupBook &b) { b.Reset(); }, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TLookupBook book;
        const quint64 g = book.StartKeyRate(TLookupBook::TAsker::User);
        const TCancelFlag flag = Flag();
        book.SetKeyRateCancel(g, flag);
        row.act(book);
        EXPECT_TRUE(flag->load());
        EXPECT_FALSE(book.KeyRateWaiting());
        EXPECT_EQ(book.KeyRateLabel(), u(row.label));
        // the answer that comes anyway changes nothing
        const TLookupBook::TKeyRateStep step = book.KeyRateAnswered(g, Rate("12"));
        EXPECT_TRUE(step.late);
        EXPECT_FALSE(step.rate.has_value());
        EXPECT_EQ(book.KeyRateLabel(), u(row.label));
    }
}

TEST(LookupBook, AFailedKeyRateChangesNoRateAndTellsWhy)
{
    struct Row
    {
        TLookupState state;
        TLookupBook::TAsker asker;
        const char *label;
        bool message;
        bool waitsForInternet;
    };
    // As the rows show, a message that repeats the label comes only for a User request, and only
    // NoInternet leaves the book waiting for the internet. The error text appears in brackets only
    // for Failed, while NotFound names the day instead.
    const Row rows[] = {
        {TLookupState::NoInternet, TLookupBook::TAsker::Background, kKeyRateNoInternet, false, true},
        {TLookupState::NoInternet, TLookupBook::TAsker::User, kKeyRateNoInternet, true, true},
        {TLookupState::NotConfigured, TLookupBook::TAsker::User, kKeyRateNotConfigured, true, false},
        {TLookupState::NotFound, TLookupBook::TAsker::Start,
         "Не удалось получить значение ставки с сайта ЦБ РФ. "
         "Укажите значение ставки вручную (на странице нет ставки "
         "на 15.01.2026).",
         false, false},
        // the reason in brackets closes the sentence
        {TLookupState::Failed, TLookupBook::TAsker::User,
         "Не удалось получить значение ставки с сайта ЦБ РФ. Укажите "
         "значение ставки вручную (время ожидания истекло).",
         true, false},
        // no date to ask for: said so, not that the site is not set
        {TLookupState::NoDate, TLookupBook::TAsker::Background,
         "Не указана дата фактической передачи квартиры: ставка ЦБ РФ на эту дату не получена. Укажите дату или "
         "значение ставки вручную",
         false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        TLookupBook book;
        const quint64 g = book.StartKeyRate(row.asker);
        book.SetKeyRateCancel(g, Flag());
        const TLookupBook::TKeyRateStep step =
            book.KeyRateAnswered(g, State(row.state, QStringLiteral("время ожидания истекло")));
        EXPECT_FALSE(step.late);
        EXPECT_FALSE(step.rate.has_value());
        EXPECT_EQ(step.label, u(row.label));
        EXPECT_EQ(book.KeyRateLabel(), u(row.label));
        EXPECT_EQ(step.message, row.message ? u(row.label) : QString());
        EXPECT_EQ(book.KeyRateWaitsForInternet(), row.waitsForInternet);
    }
    // the work threw: a failure like the others
    TLookupBook book;
    const quint64 g = book.StartKeyRate(TLookupBook::TAsker::User);
    book.SetKeyRateCancel(g, Flag());
    // KeyRateFailed handles work that threw; it ends in the same sentence form as a Failed answer,
    // with the given text in brackets.
    const TLookupBook::TKeyRateStep step = book.KeyRateFailed(g, QStringLiteral("сбой"));
    EXPECT_FALSE(step.rate.has_value());
    EXPECT_TRUE(step.message.endsWith(QStringLiteral("(сбой).")));
}

TEST(LookupBook, TheFirstAnswerOfANewFrameIsQuiet)
{
    TLookupBook book;
    const quint64 g = book.StartKeyRate(TLookupBook::TAsker::Start);
    book.SetKeyRateCancel(g, Flag());
    // Start marks the first fetch of a new frame, whose answer is applied without telling the
    // user.
    EXPECT_TRUE(book.KeyRateAnswered(g, Rate("16")).quiet);
}

TEST(LookupBook, WorkStillRunningIsCancelledWithTheBook)
{
    const TCancelFlag rate = Flag();
    {
        TLookupBook book;
        // The book is destroyed while the request is still pending, and its destructor must set
        // the flag.
        book.SetKeyRateCancel(book.StartKeyRate(TLookupBook::TAsker::Background), rate);
    }
    EXPECT_TRUE(rate->load());
}

// A fetched rate that replaces another one says which, on which day; the rate of a new
// frame and a rate equal to the one there say nothing more.
TEST(LookupBook, AFetchedRateNamesTheRateItReplaces)
{
    struct Row
    {
        const char *shown;
        TLookupBook::TAsker asker;
        const char *note; // what follows the time of the answer
    };
    // The shown text is read as a number and written back, so "16,50" is named as 16,5, while
    // "много" does not parse and is quoted as it stands. A shown rate equal to 21, an empty field
    // and a Start request give no note.
    const Row rows[] = {
        {"16", TLookupBook::TAsker::Background, "; ставка 16 заменена ставкой ЦБ РФ 21 на 15.01.2026"},
        {"16,50", TLookupBook::TAsker::User, "; ставка 16,5 заменена ставкой ЦБ РФ 21 на 15.01.2026"},
        {"много", TLookupBook::TAsker::Background, "; ставка много заменена ставкой ЦБ РФ 21 на 15.01.2026"},
        {"21,00", TLookupBook::TAsker::Background, ""},
        {"", TLookupBook::TAsker::Background, ""},
        {"7,5", TLookupBook::TAsker::Start, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.shown);
        TLookupBook book;
        const quint64 g = book.StartKeyRate(row.asker);
        book.SetKeyRateCancel(g, Flag());
        const TLookupBook::TKeyRateStep step = book.KeyRateAnswered(g, Rate("21"), u(row.shown));
        ASSERT_TRUE(step.rate.has_value());
        EXPECT_TRUE(step.label.startsWith(QStringLiteral("(получена с сайта ЦБ РФ "))) << step.label.toStdString();
        // The note is everything after the first ')', the one that closes the time of the answer.
        EXPECT_EQ(step.label.mid(step.label.indexOf(QLatin1Char(')')) + 1), u(row.note)) << step.label.toStdString();
    }
}
