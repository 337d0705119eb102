// Rows and premises: the row check, new premise names, and the synchronisation of
// the all-premises table with the premise tables in both directions.

#include "frames/hcpenalties/HCPenaltiesData.h"

#include "HCTestSupport.h"

#include <gtest/gtest.h>

using namespace tv;
using namespace tv::hcpenalties;

namespace {

// Builds an operation row for the cases. The date may be invalid and either amount may be absent,
// so ValidateRow and PostRow can be given rows of each kind. srvcType is set to 0, the value
// PostRow gives a row that has none.
TOperationRow Row(const char *guid, QDate date, std::optional<Money> debt, std::optional<Money> pay = {},
                  const char *part = "1/1")
{
    TOperationRow r;
    r.guid = QString::fromLatin1(guid);
    r.date = date;
    r.debt = debt;
    r.pay = pay;
    // The share is read as UTF-8 because some cases pass Cyrillic words as the share, and
    // ValidateRow must get them intact to quote them in its message.
    r.part = QString::fromUtf8(part);
    r.srvcType = 0;
    return r;
}

// The text ValidateRow is expected to return for a row with no valid date, with neither amount, or
// with an empty share.
const QString kEmpty = QStringLiteral("Запись не может содержать пустые значения.");
// The text expected for a share that is not a fraction; it quotes the share exactly as given, so
// Share("1 / 2") keeps both spaces.
QString Share(const char *part)
{
    return QStringLiteral("«Доля»: «%1» — доля пишется дробью N/M из цифр, например 1/2.").arg(QString::fromUtf8(part));
}

} // namespace

// Each case pairs a row with what ValidateRow must return, an empty QString meaning accepted.
// Either amount alone is enough, and a share of several digits such as 12/100 passes. Anything
// other than digits, a slash and digits gets the share message.
TEST(HCRowCheck, EmptyValuesAndShares)
{
    const QDate d(2021, 1, 15);
    const Money m = Money::fromRoubles(100);
    struct Case
    {
        TOperationRow row;
        QString expected;
    } cases[] = {
        {Row("a", d, m), QString()},
        {Row("a", d, {}, m), QString()},
        {Row("a", d, m, m), QString()},
        {Row("a", d, m, {}, "12/100"), QString()},
        {Row("a", QDate(), m), kEmpty},
        {Row("a", d, {}, {}), kEmpty},
        {Row("a", d, m, {}, ""), kEmpty},
        // the share is read as a whole: a fraction somewhere in the text is none
        {Row("a", d, m, {}, "1/2 доли"), Share("1/2 доли")},
        {Row("a", d, m, {}, "1"), Share("1")},
        {Row("a", d, m, {}, "1 / 2"), Share("1 / 2")},
        {Row("a", d, m, {}, "половина"), Share("половина")},
    };
    // The share text goes with a failure so the broken case can be told apart.
    for (const Case &c : cases)
        EXPECT_EQ(ValidateRow(c.row), c.expected) << c.row.part.toStdString();
}

// NewPremiseName returns the base name if no premise has it, else the base with the lowest free
// number from 2 on: with base and base (3) taken it gives base (2), filling the gap rather than
// going past the highest.
TEST(HCPremiseNames, FirstFreeName)
{
    const QString base = QStringLiteral("Новое помещение");
    EXPECT_EQ(NewPremiseName({}), base);
    EXPECT_EQ(NewPremiseName({QStringLiteral("Кв. 1")}), base);
    EXPECT_EQ(NewPremiseName({base, base + QStringLiteral(" (3)")}), base + QStringLiteral(" (2)"));
    EXPECT_EQ(NewPremiseName({base, base + QStringLiteral(" (2)"), base + QStringLiteral(" (3)")}),
              base + QStringLiteral(" (4)"));
    // compared exactly
    EXPECT_EQ(NewPremiseName({base + QStringLiteral(" "), QStringLiteral("новое помещение")}), base);
}

// CheckParams returns an empty text when the parameters pass. kRateExactDate fails until exactDate
// is set, and clearing the stop date fails again whatever the rate.
TEST(HCParams, RateGivenDateNeedsTheDate)
{
    TCalcParamsData p = TCalcParamsData::Defaults(QDate(2024, 5, 1));
    EXPECT_TRUE(CheckParams(p).isEmpty());
    p.rate = kRateExactDate;
    EXPECT_FALSE(CheckParams(p).isEmpty());
    p.exactDate = QDate(2024, 1, 1);
    EXPECT_TRUE(CheckParams(p).isEmpty());
    p.stop = QDate();
    EXPECT_FALSE(CheckParams(p).isEmpty());
}

// Premise 1 holds r2 on d2 and r1 on d1; premise 2 holds r3 on d1 and another r1 on d3. The merge
// sorts by date and keeps premise order within a date. The second r1 is dropped because premise 1
// already gave that guid.
TEST(HCSync, MergeKeepsPremiseOrderAndDatesAndTakesEachGuidOnce)
{
    const QDate d1(2021, 1, 10), d2(2021, 2, 10), d3(2021, 3, 10);
    QList<TPremise> premises = {
        {QStringLiteral("{P1}"),
         QStringLiteral("Кв. 1"),
         QString(),
         {Row("r2", d2, Money::fromRoubles(2)), Row("r1", d1, Money::fromRoubles(1))}},
        {QStringLiteral("{P2}"),
         QStringLiteral("Кв. 2"),
         QString(),
         {Row("r3", d1, {}, Money::fromRoubles(3)), Row("r1", d3, Money::fromRoubles(9))}},
    };
    const QList<TMergedRow> merged = MergePremises(premises);
    // Four rows go in and three come out; the missing one is the repeated guid r1.
    ASSERT_EQ(merged.size(), 3);
    // date order; within a date, premise order
    EXPECT_EQ(merged[0].row.guid, QStringLiteral("r1"));
    // r1 carries the name of premise 1, which shows which copy of the guid was kept.
    EXPECT_EQ(merged[0].premiseName, QStringLiteral("Кв. 1"));
    EXPECT_EQ(merged[1].row.guid, QStringLiteral("r3"));
    EXPECT_EQ(merged[1].premiseGuid, QStringLiteral("{P2}"));
    EXPECT_EQ(merged[2].row.guid, QStringLiteral("r2"));
}

// SplitIntoPremises rebuilds each premise's rows in place from the merged table and returns the
// entries it kept. Entries with an empty premise guid, or one no premise has, are dropped.
TEST(HCSync, SplitDropsOrphansRestoresNamesAndCarriesEdits)
{
    QList<TPremise> premises = {
        {QStringLiteral("{P1}"),
         QStringLiteral("Кв. 1"),
         QString(),
         {Row("old", QDate(2020, 1, 1), Money::fromRoubles(1))}},
        {QStringLiteral("{P2}"), QStringLiteral("Кв. 2"), QString(), {}},
    };
    // Every field differs from the defaults, srvcType 1 and share 1/3 included, so the whole-row
    // comparison below shows nothing is lost on the way into the premise.
    TOperationRow edited = Row("r1", QDate(2021, 5, 1), Money::fromRoubles(50), Money::fromRoubles(5), "1/3");
    edited.srvcType = 1;
    const QList<TMergedRow> merged = {
        {edited, QStringLiteral("{P1}"), QStringLiteral("переименовано")},
        {Row("orphan", QDate(2021, 1, 1), Money::fromRoubles(7)), QString(), QString()},
        {Row("gone", QDate(2021, 1, 2), Money::fromRoubles(8)), QStringLiteral("{P9}"), QStringLiteral("Кв. 9")},
        {Row("r2", QDate(2021, 4, 1), {}, Money::fromRoubles(3)), QStringLiteral("{P2}"), QStringLiteral("Кв. 2")},
        {Row("r2", QDate(2021, 4, 1), {}, Money::fromRoubles(3)), QStringLiteral("{P2}"), QStringLiteral("Кв. 2")},
    };
    // Of five entries, the orphan and the row of the unknown premise {P9} go, which leaves three.
    // Premise 2 still takes the twice-listed r2 only once.
    const QList<TMergedRow> kept = SplitIntoPremises(merged, premises);
    ASSERT_EQ(kept.size(), 3);
    // The name comes from the premise list, not from the renamed text the merged row carried.
    EXPECT_EQ(kept[0].premiseName, QStringLiteral("Кв. 1"));
    ASSERT_EQ(premises[0].rows.size(), 1);
    // Premise 1's old row is gone: a premise's rows are replaced by what the table holds for it,
    // not added to.
    EXPECT_EQ(premises[0].rows[0], edited);
    ASSERT_EQ(premises[1].rows.size(), 1);
    EXPECT_EQ(premises[1].rows[0].guid, QStringLiteral("r2"));

    // and back: the table is what the premises hold
    QList<TMergedRow> again = MergePremises(premises);
    // The two rows are the edited row and a single r2.
    EXPECT_EQ(again.size(), 2);
}

// MoneyText groups thousands with no-break spaces and puts a comma before the kopecks. A raw
// amount below one kopeck prints as 0,00, and an invalid date prints as an empty text.
TEST(HCFormat, AmountsAndDates)
{
    EXPECT_EQ(tv::MoneyText(Money::fromKopecks(123456789)), QStringLiteral("1\u00a0234\u00a0567,89"));
    EXPECT_EQ(tv::MoneyText(Money()), QStringLiteral("0,00"));
    EXPECT_EQ(tv::MoneyText(Money::fromRaw(5)), QStringLiteral("0,00"));
    EXPECT_EQ(tv::DateText(QDate(2021, 1, 5)), QStringLiteral("05.01.2021"));
    EXPECT_TRUE(tv::DateText(QDate()).isEmpty());
    // SumRows counts an absent amount as zero: pay is 1 rouble plus 50 kopecks, which is 150
    // kopecks.
    const TTotals t = SumRows({Row("a", QDate(2021, 1, 1), Money::fromRoubles(10), Money::fromRoubles(1)),
                               Row("b", QDate(2021, 1, 1), {}, Money::fromKopecks(50))});
    EXPECT_EQ(t.debt, Money::fromRoubles(10));
    EXPECT_EQ(t.pay, Money::fromKopecks(150));
}

// PostRow replaces the row with the posted guid in place, or appends the row if no row has that
// guid. It returns ValidateRow's text, and a refused row leaves the list exactly as it was.
TEST(HCRowPost, ReplacesTheRowOfItsGuidElseAddsAtTheEnd)
{
    const QDate d(2024, 1, 10);
    const Money m = Money::fromRoubles(10);
    TOperationRow typed = Row("b", d, Money::fromRoubles(99));
    // Clearing srvcType makes this a row typed by hand, which PostRow must store with type 0.
    typed.srvcType.reset();
    // Share x fails ValidateRow, so posting this row must be refused.
    TOperationRow bad = Row("a", d, m, {}, "x");
    const struct
    {
        const char *name;
        TOperationRow posted;
        QStringList guids;
        QString why;
    } cases[] = {
        {"new row at the end", Row("c", d, m), {"a", "b", "c"}, QString()},
        {"the row of its guid replaced in place", typed, {"a", "b"}, QString()},
        {"refused: rows as they were", bad, {"a", "b"}, ValidateRow(bad)},
    };
    // The list is rebuilt for every case so that one post cannot change what the next case sees.
    for (const auto &c : cases) {
        QList<TOperationRow> rows = {Row("a", d, m), Row("b", d, m)};
        const QList<TOperationRow> before = rows;
        EXPECT_EQ(PostRow(rows, c.posted), c.why) << c.name;
        QStringList guids;
        for (const TOperationRow &r : rows)
            guids << r.guid;
        EXPECT_EQ(guids, c.guids) << c.name;
        if (!c.why.isEmpty()) {
            EXPECT_EQ(rows, before) << c.name;
        }
    }
    // Guards the refused case: if ValidateRow let the bad row pass, that case would be testing a
    // successful post instead.
    EXPECT_FALSE(ValidateRow(bad).isEmpty());
    // a row typed by hand is for housing services, as the file keeps it
    QList<TOperationRow> rows = {Row("a", d, m), Row("b", d, m)};
    ASSERT_EQ(PostRow(rows, typed), QString());
    EXPECT_EQ(rows[1].debt, Money::fromRoubles(99));
    EXPECT_EQ(rows[1].srvcType, 0);

    // the all-premises table keeps the premise a row belongs to
    QList<TMergedRow> merged = {{Row("a", d, m), QStringLiteral("{P}"), QStringLiteral("Кв. 1")}};
    TMergedRow moved{Row("a", d, Money::fromRoubles(5)), QStringLiteral("{Q}"), QStringLiteral("Кв. 2")};
    moved.row.srvcType.reset();
    ASSERT_EQ(PostRow(merged, moved), QString());
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged[0].premiseGuid, QStringLiteral("{Q}"));
    EXPECT_EQ(merged[0].row.srvcType, 0);
    // A refused row leaves the single entry in place and returns the same text as ValidateRow.
    EXPECT_EQ(PostRow(merged, {bad, QStringLiteral("{P}"), QString()}), ValidateRow(bad));
    EXPECT_EQ(merged.size(), 1);
}

// HasRowsOf tells whether any entry belongs to a premise guid. WithStatementRows appends the
// imported rows under that premise. With replace set, it first removes only that premise's
// entries, here a and c, and keeps b of {Q}.
TEST(HCRowPost, AStatementAddsToItsPremiseOrReplacesOnlyItsRows)
{
    const QDate d(2024, 1, 10);
    const Money m = Money::fromRoubles(10);
    const QList<TMergedRow> rows = {{Row("a", d, m), QStringLiteral("{P}"), QStringLiteral("Кв. 1")},
                                    {Row("b", d, m), QStringLiteral("{Q}"), QStringLiteral("Кв. 2")},
                                    {Row("c", d, m), QStringLiteral("{P}"), QStringLiteral("Кв. 1")}};
    EXPECT_TRUE(HasRowsOf(rows, QStringLiteral("{P}")));
    EXPECT_FALSE(HasRowsOf(rows, QStringLiteral("{R}")));
    const QList<TOperationRow> imported = {Row("x", d, m), Row("y", d, {}, m)};
    const struct
    {
        const char *name;
        bool replace;
        QStringList guids;
    } cases[] = {{"added after the rows", false, {"a", "b", "c", "x", "y"}},
                 {"only the premise's own rows replaced", true, {"b", "x", "y"}}};
    for (const auto &c : cases) {
        const QList<TMergedRow> out =
            WithStatementRows(rows, QStringLiteral("{P}"), QStringLiteral("Кв. 1 new"), imported, c.replace);
        QStringList guids;
        for (const TMergedRow &r : out)
            guids << r.row.guid;
        EXPECT_EQ(guids, c.guids) << c.name;
        // Imported rows come last and carry the premise guid and the name passed to the call, not
        // the name the table had.
        EXPECT_EQ(out.constLast().premiseGuid, QStringLiteral("{P}")) << c.name;
        EXPECT_EQ(out.constLast().premiseName, QStringLiteral("Кв. 1 new")) << c.name;
        EXPECT_EQ(out.constLast().row, imported.constLast()) << c.name;
    }
}

// The per-premise overload returns the premise's rows followed by the imported ones, or only the
// imported ones when replace is set; an empty premise gets just the imported rows.
TEST(HCRowPost, AStatementJoinsAPremisesOwnRowsOrReplacesThem)
{
    const QDate d(2024, 1, 1);
    const Money m = Money::fromRoubles(1);
    const QList<TOperationRow> own = {Row("a", d, m), Row("b", d, {}, m)};
    const QList<TOperationRow> imported = {Row("x", d, m), Row("y", d, {}, m)};
    const struct
    {
        const char *name;
        QList<TOperationRow> rows;
        bool replace;
        QStringList guids;
    } cases[] = {{"«Нет»: added after the premise's rows", own, false, {"a", "b", "x", "y"}},
                 {"«Да»: instead of them", own, true, {"x", "y"}},
                 {"an empty premise", {}, false, {"x", "y"}}};
    for (const auto &c : cases) {
        QStringList guids;
        for (const TOperationRow &r : WithStatementRows(c.rows, imported, c.replace))
            guids << r.guid;
        EXPECT_EQ(guids, c.guids) << c.name;
    }
    EXPECT_EQ(ClearBeforeImportQuestion(), QStringLiteral("Очистить текущие данные?"));
}
