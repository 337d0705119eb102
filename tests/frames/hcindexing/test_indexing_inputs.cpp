// The inputs model of an indexation without a window: validation, the
// calculation file's keys (a file written before the model existed reads the
// same) and the document's variables.

#include "frames/hcindexing/IndexingInputs.h"
#include "frames/hcindexing/IpcStore.h"

#include "services/APPCalcFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tv;
using namespace tv::hcindexing;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

const QString kGuid = QStringLiteral("{6596DA4B-69A1-46DF-950C-4F47AC93B617}");

QString Fixture(const char *name)
{
    return QStringLiteral(TV_SOURCE_DIR "/tests/frames/hcindexing/fixtures/") + QString::fromLatin1(name);
}

TIndexingInputs In(const char *sum, QDate start, QDate stop)
{
    return {QString::fromUtf8(sum), start, stop};
}

} // namespace

TEST(IndexingInputs, ValidationNamesTheField)
{
    const QDate a(2020, 1, 15), b(2020, 3, 10);
    const struct
    {
        TIndexingInputs inputs;
        const char *message; // empty: accepted
    } cases[] = {
        {In("100 000,50", a, b), ""},
        {In("1", a, a), ""},
        {In("9 999 999 999 999,99", a, b), ""},
        {In("", a, b), "«Размер присужденной суммы»: значение не указано."},
        {In("   ", a, b), "«Размер присужденной суммы»: значение не указано."},
        {In(",", a, b), "«Размер присужденной суммы»: «,» — это не число: пишутся цифры и одна десятичная запятая, "
                        "например 12 500,50."},
        {In("12abc", a, b), "«Размер присужденной суммы»: «12abc» — это не число: пишутся цифры и одна десятичная "
                            "запятая, например 12 500,50."},
        {In("-5", a, b), "«Размер присужденной суммы»: «-5» — значение не может быть отрицательным."},
        {In("+5", a, b), "«Размер присужденной суммы»: «+5» — значение пишется без знака «+»."},
        {In("10,005", a, b),
         "«Размер присужденной суммы»: «10,005» — не больше двух знаков после запятой (рубли и копейки)."},
        // digits beyond the kopeck are refused, also those a first rounding would drop
        {In("1000000,00495", a, b),
         "«Размер присужденной суммы»: «1000000,00495» — не больше двух знаков после запятой (рубли и копейки)."},
        {In("1000000,000001", a, b),
         "«Размер присужденной суммы»: «1000000,000001» — не больше двух знаков после запятой (рубли и копейки)."},
        {In("99,999999", a, b),
         "«Размер присужденной суммы»: «99,999999» — не больше двух знаков после запятой (рубли и копейки)."},
        {In("100,00001", a, b),
         "«Размер присужденной суммы»: «100,00001» — не больше двух знаков после запятой (рубли и копейки)."},
        {In("1000000,010", a, b), ""},
        // more digits than the file keeps, blanks out of their groups
        {In("12 345 678 901 234,56", a, b), "«Размер присужденной суммы»: «12 345 678 901 234,56» — не больше 15 "
                                            "значащих цифр: больше расчет не сохраняет точно."},
        {In("1 0 0 0", a, b), "«Размер присужденной суммы»: «1 0 0 0» — пробел ставится только между группами из трех "
                              "цифр, например 1 000 000."},
        {In("0", a, b), "«Размер присужденной суммы»: «0» — сумма должна быть больше нуля."},
        {In("0,00", a, b), "«Размер присужденной суммы»: «0,00» — сумма должна быть больше нуля."},
        {In("-0,01", a, b), "«Размер присужденной суммы»: «-0,01» — значение не может быть отрицательным."},
        {In("1000", QDate(), b), "Укажите дату начала периода индексации."},
        {In("1000", a, QDate()), "Укажите дату окончания периода индексации."},
        {In("1000", b, a), "Дата начала периода индексации позже даты его окончания."},
        // the sum is checked before the period
        {In("", QDate(), QDate()), "«Размер присужденной суммы»: значение не указано."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ValidateInputs(c.inputs), QString::fromUtf8(c.message)) << c.inputs.loanAmount.toStdString();
        if (*c.message) {
            try {
                Calculate(c.inputs, BuiltInIpcRows());
                ADD_FAILURE() << "computed: " << c.message;
            } catch (const CalcError &e) {
                EXPECT_STREQ(e.what(), c.message);
            }
        }
    }
}

TEST(IndexingInputs, FileKeysInWriteOrder)
{
    const struct
    {
        TIndexingInputs inputs;
        QStringList values; // LOANAMOUNT, PERIOD_START, PERIOD_STOP; null: stored as NULL
    } cases[] = {
        {In("100 000,50", QDate(2020, 1, 15), QDate(2020, 3, 10)), {"100000.5", "15.01.2020", "10.03.2020"}},
        {In("0,00", QDate(2024, 2, 29), QDate(2024, 2, 29)), {"0", "29.02.2024", "29.02.2024"}},
        {In("", QDate(), QDate()), {QString(), QString(), QString()}},
        // a sum the field refuses is kept as typed, never cut to the 15 digits the file keeps
        {In("abc", QDate(2020, 1, 1), QDate()), {"abc", "01.01.2020", QString()}},
        {In("12 345 678 901 234,56", QDate(2020, 1, 1), QDate()), {"12 345 678 901 234,56", "01.01.2020", QString()}},
        {In("9 999 999 999 999,99", QDate(2020, 1, 1), QDate()), {"9999999999999.99", "01.01.2020", QString()}},
    };
    for (const auto &c : cases) {
        TCalcParams params;
        WriteInputs(c.inputs, params);
        ASSERT_EQ(params.Items().size(), 3);
        const QStringList keys = {"LOANAMOUNT", "PERIOD_START", "PERIOD_STOP"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(params.Items()[i].name, keys[i]);
            EXPECT_EQ(params.Items()[i].value, c.values[i]) << keys[i].toStdString();
        }
    }
}

TEST(IndexingInputs, FileRoundTrip)
{
    QTemporaryDir dir;
    const TIndexingInputs defaults = DefaultInputs(QDate(2026, 12, 17));
    EXPECT_EQ(defaults, In("0,00", QDate(2026, 12, 17), QDate(2026, 12, 17)));
    const struct
    {
        TIndexingInputs written, read; // read into the defaults
    } cases[] = {
        {In("100 000,50", QDate(2020, 1, 15), QDate(2020, 3, 10)),
         In("100\u00A0000,50", QDate(2020, 1, 15), QDate(2020, 3, 10))},
        {In("1234567,8", QDate(2010, 1, 1), QDate(2025, 6, 30)),
         In("1\u00A0234\u00A0567,80", QDate(2010, 1, 1), QDate(2025, 6, 30))},
        // empty values are NULL in the file and leave the defaults
        {In("", QDate(), QDate(2021, 5, 5)), In("0,00", QDate(2026, 12, 17), QDate(2021, 5, 5))},
        // the largest sum the file keeps, exactly
        {In("9 999 999 999 999,99", QDate(2020, 1, 15), QDate(2020, 3, 10)),
         In("9\u00A0999\u00A0999\u00A0999\u00A0999,99", QDate(2020, 1, 15), QDate(2020, 3, 10))},
        // past the kopeck it reopens as typed, never rounded to 100,00
        {In("99,999999", QDate(2020, 1, 15), QDate(2020, 3, 10)),
         In("99,999999", QDate(2020, 1, 15), QDate(2020, 3, 10))},
        // one digit more reopens as typed, to the kopeck, for Run to refuse
        {In("12345678901234,56", QDate(2020, 1, 15), QDate(2020, 3, 10)),
         In("12\u00A0345\u00A0678\u00A0901\u00A0234,56", QDate(2020, 1, 15), QDate(2020, 3, 10))},
    };
    for (const auto &c : cases) {
        TCalcParams params;
        WriteInputs(c.written, params);
        const QString path = dir.filePath(QStringLiteral("round.tvx"));
        TCalcFile::Write(path, kGuid, params);
        TIndexingInputs read = defaults;
        ReadInputs(TCalcFile::Read(path), read);
        EXPECT_EQ(read, c.read) << c.written.loanAmount.toStdString();
    }
}

// A file written by the frame before its inputs became a model reads the same.
TEST(IndexingInputs, FileWrittenBeforeTheModelReadsTheSame)
{
    const TCalcFileContent file = TCalcFile::Read(Fixture("indexing.tvx"));
    EXPECT_EQ(file.Guid, kGuid);
    TIndexingInputs read = DefaultInputs(QDate(2026, 12, 17));
    ReadInputs(file, read);
    EXPECT_EQ(read, In("100\u00A0000,50", QDate(2020, 1, 15), QDate(2020, 3, 10)));
    ASSERT_TRUE(file.PreviewContent.has_value());
    EXPECT_FALSE(file.PreviewContent->isEmpty());

    // and is written back with the same values
    TCalcParams params;
    WriteInputs(read, params);
    for (const TCalcParam &p : params.Items())
        EXPECT_EQ(p.value, file.Params.value(p.name)) << p.name.toStdString();

    // a stored sum that is no amount is shown as stored, for Run to name; a date that is
    // none keeps the default
    TCalcFileContent odd;
    odd.Params = {{"LOANAMOUNT", "x"}, {"PERIOD_START", "2020-01-15"}, {"PERIOD_STOP", "01.02.2020"}};
    TIndexingInputs r = DefaultInputs(QDate(2026, 12, 17));
    ReadInputs(odd, r);
    EXPECT_EQ(r, In("x", QDate(2026, 12, 17), QDate(2020, 2, 1)));

    // a stored fraction of a kopeck is shown as stored, for Run to refuse, never rounded:
    // neither to 100,01 nor, of 99.999999, to 100,00
    odd.Params = {{"LOANAMOUNT", "100.005"}};
    ReadInputs(odd, r);
    EXPECT_EQ(r.loanAmount, QStringLiteral("100,005"));
    EXPECT_EQ(ValidateInputs(r),
              QStringLiteral("«Размер присужденной суммы»: «100,005» — не больше двух знаков после запятой (рубли и "
                             "копейки)."));
    odd.Params = {{"LOANAMOUNT", "99.9999"}};
    ReadInputs(odd, r);
    EXPECT_EQ(r.loanAmount, QStringLiteral("99,9999"));
}

TEST(IndexingInputs, DocumentVariables)
{
    const std::vector<TIpcRow> rows = {{2020, 1, 10040}, {2020, 2, 10033}, {2020, 3, 10055}};
    const struct
    {
        TIndexingInputs inputs;
        std::vector<std::pair<QString, QString>> vars;
    } cases[] = {
        {In("100000", QDate(2020, 1, 15), QDate(2020, 3, 10)),
         {{"Долг", "100\u00A0000,00"},
          {"Индекс", "1,007285"},
          {"ИндексПодробно", "17 дней : 1,003300 × 10 дней"},
          {"ИндексСумма", "728,47"},
          {"ДолгИндекс", "100\u00A0728,47"},
          {"Период", "15.01.2020\u00A0– 10.03.2020"},
          {"ИндексВывод",
           "Цены за период выросли (индекс за период больше\u00A01), присужденная сумма индексируется."}}},
        // the period is the dates as the document writes them, whatever was typed
        {In("2 500,5", QDate(2020, 2, 1), QDate(2020, 2, 29)),
         {{"Долг", "2\u00A0500,50"},
          {"Индекс", "1,003300"},
          {"ИндексПодробно", "29 дней : 1,003300"},
          {"ИндексСумма", "8,25"},
          {"ДолгИндекс", "2\u00A0508,75"},
          {"Период", "01.02.2020\u00A0– 29.02.2020"},
          {"ИндексВывод",
           "Цены за период выросли (индекс за период больше\u00A01), присужденная сумма индексируется."}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReportVariables(c.inputs, Calculate(c.inputs, rows)), c.vars) << c.inputs.loanAmount.toStdString();
}
