// Package files: what a broken package reports, the debtor list and what the import
// of one debtor makes.

#include "frames/hcpenalties/TarvPackage.h"

#include "frames/hcpenalties/HCPenaltiesRun.h"
#include "richtext/RtfReport.h"

#include "HCTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <gtest/gtest.h>

using namespace tv;
using namespace tv::hcpenalties;

namespace {

// A ZIP archive with the given entries (deflated).
void MakeZip(const QString &path, const std::vector<std::pair<std::string, std::string>> &entries)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto &[name, data] : entries) {
        // zip_source_buffer with a freep of 0 neither copies nor frees the data: libzip reads it
        // only at zip_close, so the strings in entries must live until then, which they do as the
        // caller holds them for the whole call.
        zip_source_t *src = zip_source_buffer(z, data.data(), data.size(), 0);
        ASSERT_NE(src, nullptr);
        // ZIP_FL_OVERWRITE replaces an entry of the same name rather than failing, and
        // ZIP_TRUNCATE at zip_open empties an archive already at the path; together they let one
        // path be rewritten call after call, as the refused lambda below does with p.tarv.
        ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE), 0);
    }
    // The archive is written and deflated only here, so a nonzero result means no usable file
    // exists at the path.
    ASSERT_EQ(zip_close(z), 0);
}

// Five elements: account 1001 twice (once padded with blanks, and with another type), an account
// and an address given as numbers, an element with no name, and a bare string. Debts are out of
// date order and mix numeric and string amounts.
const char *kTwoDebtors = R"([
  {"name": " Иванов И. И. ", "debtor_account": " 1001 ", "debtor_address": "ул. Мира, 1",
   "type": 1, "correct_debt_dates": true, "rate": 4, "exact_date": "2024-02-01", "method": 0,
   "stop": "2024-03-31", "zero_penalty": false, "zero_start": "2019-01-01", "zero_stop": "2019-02-01",
   "statute_of_limitations": true, "statute_of_limitations_date": "2021-03-01", "special_rate": false,
   "debts": [{"debt_date": "2021-02-10", "amount": 1234.56}, {"debt_date": "2021-01-10", "amount": "100.5"}],
   "payments": [{"payment_date": "2021-03-01", "amount": 50}]},
  {"name": "Петров", "debtor_account": 2002, "debtor_address": 15},
  {"name": "Иванов И. И.", "debtor_account": "1001", "type": 3, "debts": [{"debt_date": "2022-01-01", "amount": 7}]},
  {"debtor_account": "3003"},
  "not an object"
])";

} // namespace

// Each unreadable package maps to its own TTarvFailure, checked one case at a time in the loop
// below.
TEST(HCPackage, BrokenPackagesSayWhatIsWrong)
{
    QTemporaryDir dir;
    const QString noData = dir.filePath(QStringLiteral("nodata.tarv"));
    // A valid archive without data.json gives NoData, not NotJson.
    MakeZip(noData, {{"other.json", "[]"}});
    const QString text = dir.filePath(QStringLiteral("text.tarv"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Plain text under a .tarv name must be told apart from a valid archive with bad contents:
        // NotZip.
        f.write("это не архив, а просто текст\n");
    }
    const QString broken = dir.filePath(QStringLiteral("broken.tarv"));
    // The JSON is cut off after a member name, so it cannot parse: NotJson.
    MakeZip(broken, {{"data.json", "[{\"name\": "}});
    const QString object = dir.filePath(QStringLiteral("object.tarv"));
    // Well-formed JSON whose top level is an object, not an array: NotArray.
    MakeZip(object, {{"data.json", "{\"name\": \"x\"}"}});
    const QString huge = dir.filePath(QStringLiteral("huge.tarv"));
    // 100 MB of spaces deflate to a tiny archive, so TooLarge can only come from the size of the
    // unpacked entry, not from the file on disk.
    MakeZip(huge, {{"data.json", std::string(100u * 1024 * 1024, ' ')}});

    const std::pair<QString, TTarvFailure> cases[] = {
        {dir.filePath(QStringLiteral("missing.tarv")), TTarvFailure::NotFound},
        {dir.path(), TTarvFailure::NotFound},
        {text, TTarvFailure::NotZip},
        {noData, TTarvFailure::NoData},
        {huge, TTarvFailure::TooLarge},
        {broken, TTarvFailure::NotJson},
        {object, TTarvFailure::NotArray},
    };
    for (const auto &[path, failure] : cases) {
        try {
            ReadTarvPackage(path);
            // Reaching this line means the read succeeded, which every case here forbids; the path
            // tells which case it was.
            ADD_FAILURE() << path.toStdString();
        } catch (const TTarvError &e) {
            EXPECT_EQ(e.Failure(), failure) << path.toStdString();
            // Whatever the cause, no message may speak of encryption (the stem «шифрован»).
            EXPECT_FALSE(e.Message().contains(QStringLiteral("шифрован"))) << e.Message().toStdString();
        }
    }
}

TEST(HCPackage, NestingAndSizeAreBounded)
{
    QTemporaryDir dir;
    // 64 KB of nested brackets: refused at the depth limit, not after gigabytes
    const QString deep = dir.filePath(QStringLiteral("deep.tarv"));
    // 32 768 openings then 32 768 closings, 64 KB in all; TooComplex is expected, not a parse
    // failure.
    MakeZip(deep, {{"data.json", std::string(32 * 1024, '[') + std::string(32 * 1024, ']')}});
    try {
        ReadTarvPackage(deep);
        ADD_FAILURE() << "a package of nested brackets was read";
    } catch (const TTarvError &e) {
        EXPECT_EQ(e.Failure(), TTarvFailure::TooComplex);
        // The message starts with a fixed prefix that names the data.json entry.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Данные пакета (data.json) не прочитаны")))
            << e.Message().toStdString();
    }
    // ten million empty debts are far more values than a package holds
    std::string many = R"([{"name":"Д","debtor_account":"1","debts":[)";
    // One debts array of 6 000 000 zeros; any TTarvError is enough here, whatever its kind.
    for (int i = 0; i < 6'000'000; ++i)
        many += i ? ",0" : "0";
    many += "]}]";
    const QString wide = dir.filePath(QStringLiteral("wide.tarv"));
    MakeZip(wide, {{"data.json", many}});
    EXPECT_THROW(ReadTarvPackage(wide), TTarvError);
}

TEST(HCPackage, WhatAPackageHoldsIsBoundedByWhatItMeans)
{
    QTemporaryDir dir;
    // Rewrites p.tarv on each call and requires both the TooComplex kind and a fragment of the
    // message, so each bound is shown to be the one that refused.
    auto refused = [&](const std::string &json, const char *says) {
        const QString path = dir.filePath(QStringLiteral("p.tarv"));
        MakeZip(path, {{"data.json", json}});
        try {
            ReadTarvPackage(path);
            ADD_FAILURE() << "read: " << json.substr(0, 80);
        } catch (const TTarvError &e) {
            EXPECT_EQ(e.Failure(), TTarvFailure::TooComplex) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(says))) << e.Message().toStdString();
        }
    };
    // 4 999 990 empty records pack into some 15 KB: refused at the records' bound
    std::string empties = "[";
    // 4 999 990 records of about three characters each need some 15 MB of text; reserving avoids
    // regrowing the string.
    empties.reserve(15'000'000);
    for (int i = 0; i < 4'999'990; ++i)
        empties += i ? ",{}" : "{}";
    refused(empties + "]", "больше 100\u00a0000 записей о помещениях");
    // a list of rows, the members of a record, the members of a row, the nesting
    std::string debts = R"([{"name":"Д","debtor_account":"1","debts":[)";
    // The loop runs from 0 through kMaxPackageRowsPerList inclusive, so the list holds one row
    // more than the bound.
    for (std::size_t i = 0; i <= kMaxPackageRowsPerList; ++i)
        debts += std::string(i ? "," : "") + R"({"debt_date":"2021-01-10","amount":1})";
    refused(debts + "]}]", "в списке \"debts\" одной записи больше 10\u00a0000 строк");
    std::string members = R"([{"name":"Д")";
    // "name" plus kMaxPackageMembers + 1 keys puts the record two members past the bound.
    for (std::size_t i = 0; i <= kMaxPackageMembers; ++i)
        members += ",\"k" + std::to_string(i) + "\":1";
    refused(members + "}]", "больше 100 полей");
    // The same bound holds inside a row: "a" plus kMaxPackageMembers + 1 keys.
    std::string rowMembers = R"([{"debts":[{"a":1)";
    for (std::size_t i = 0; i <= kMaxPackageMembers; ++i)
        rowMembers += ",\"k" + std::to_string(i) + "\":1";
    refused(rowMembers + "}]}]", "больше 100 полей");
    // An array where a row expects a scalar is refused as nesting that is too deep.
    refused(R"([{"debts":[{"debt_date":[1]}]}])", "вложены глубже");

    // a real shape at its bounds is read
    const QString ok = dir.filePath(QStringLiteral("ok.tarv"));
    // Cutting at the last ",{" drops the one extra row, leaving exactly kMaxPackageRowsPerList
    // rows, which must read.
    MakeZip(ok, {{"data.json", debts.substr(0, debts.rfind(",{")) + "]}]"}});
    const nlohmann::json data = ReadTarvPackage(ok);
    EXPECT_EQ(data[0]["debts"].size(), kMaxPackageRowsPerList);
}

TEST(HCPackage, ADebtorOfAHundredThousandPremisesIsRefusedBeforeAnyIsMade)
{
    QTemporaryDir dir;
    std::string text = "[";
    // 100 000 elements with the same name and account. The read below still accepts them, since
    // the read bound refuses only more than 100 000 records; the refusal is left to the import.
    for (int p = 0; p < 100000; ++p)
        text += std::string(p ? "," : "") + R"({"name":"Иванов","debtor_account":"1001","debts":[]})";
    const QString path = dir.filePath(QStringLiteral("many.tarv"));
    MakeZip(path, {{"data.json", text + "]"}});
    const nlohmann::json data = ReadTarvPackage(path);
    const QList<TTarvDebtor> debtors = TarvDebtors(data);
    // Elements sharing an account collapse into one debtor, however many there are.
    ASSERT_EQ(debtors.size(), 1);
    try {
        // The import must refuse before making any premise: one calculation takes at most 1 000,
        // and the message names the debtor and both counts.
        ImportTarvDebtor(data, debtors[0], TCalcParamsData::Defaults(QDate(2024, 6, 1)));
        ADD_FAILURE() << "imported";
    } catch (const THCError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Должник «Иванов»: В одном расчете допускается не больше 1\u00a0000 "
                                              "помещений, а здесь их 100\u00a0000. Разделите расчет на несколько."));
    }
}

TEST(HCPackage, DebtorListAndImportOfOneAccount)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ok.tarv"));
    // The extra readme.txt entry is ignored; only data.json is read.
    MakeZip(path, {{"data.json", kTwoDebtors}, {"readme.txt", "x"}});
    const nlohmann::json data = ReadTarvPackage(path);

    const QList<TTarvDebtor> debtors = TarvDebtors(data);
    // Names, accounts and addresses are trimmed, and numbers are turned into text ("2002", "15").
    // The element without a name and the non-object are not listed.
    const QList<TTarvDebtor> expected = {
        {QStringLiteral("Иванов И. И."), QStringLiteral("1001"), QStringLiteral("ул. Мира, 1")},
        {QStringLiteral("Петров"), QStringLiteral("2002"), QStringLiteral("15")},
    }; // the second element of account 1001 is a second premise, not a second debtor
    EXPECT_EQ(debtors, expected);

    // A 2030 reference date makes defaults easy to tell apart from imported dates.
    const TCalcParamsData defaults = TCalcParamsData::Defaults(QDate(2030, 1, 1));
    const TTarvImport im = ImportTarvDebtor(data, debtors[0], defaults);
    // parameters of the first element; the special rate always on; the zero period
    // of a debtor without it stays as it was
    TCalcParamsData p = defaults;
    p.type = 1;
    p.correctDebtDates = true;
    p.rate = 4;
    p.exactDate = QDate(2024, 2, 1);
    p.method = 0;
    p.stop = QDate(2024, 3, 31);
    p.zeroPenalty = false;
    // statute_of_limitations is true in the first element, so its date becomes statuteOfLimit.
    p.statuteOfLimit = QDate(2021, 3, 1);
    EXPECT_EQ(im.params, p);

    // two elements of one account (one written with blanks): two premises, told apart
    ASSERT_EQ(im.premises.size(), 2);
    EXPECT_EQ(im.premises[0].name, QStringLiteral("Иванов И. И."));
    // A repeated name gets the element's 1-based position among the account's elements: here the
    // second, hence "(2)".
    EXPECT_EQ(im.premises[1].name, QStringLiteral("Иванов И. И. (2)"));
    EXPECT_EQ(im.premises[0].address, QStringLiteral("ул. Мира, 1"));
    EXPECT_EQ(im.premises[1].address, QString()); // its element has none
    // Each premise gets its own guid, so the two can be told apart even with equal contents.
    EXPECT_NE(im.premises[0].guid, im.premises[1].guid);
    const QList<TOperationRow> &rows = im.premises[0].rows;
    ASSERT_EQ(rows.size(), 3);
    // Rows come out sorted by date: debt 100.5 on 2021-01-10, debt 1234.56 on 2021-02-10, then
    // payment 50 on 2021-03-01.
    EXPECT_EQ(rows[0].date, QDate(2021, 1, 10));
    // The string "100.5" and the number 1234.56 both give exact Money values.
    EXPECT_EQ(rows[0].debt, *Money::parse("100.5"));
    EXPECT_EQ(rows[1].debt, *Money::parse("1234.56"));
    EXPECT_EQ(rows[2].pay, Money::fromRoubles(50));
    for (const TOperationRow &r : rows) {
        // Imported rows get the whole share "1/1" and service type 0, and must pass the same
        // ValidateRow check as rows typed in by hand.
        EXPECT_EQ(r.part, QStringLiteral("1/1"));
        EXPECT_EQ(r.srvcType, 0);
        EXPECT_TRUE(ValidateRow(r).isEmpty());
    }
    ASSERT_EQ(im.premises[1].rows.size(), 1);
    EXPECT_EQ(im.premises[1].rows[0].debt, Money::fromRoubles(7));

    const TTarvImport other = ImportTarvDebtor(data, debtors[1], defaults);
    ASSERT_EQ(other.premises.size(), 1);
    EXPECT_TRUE(other.premises[0].rows.isEmpty());
    // specialRate is on even though Петров's element states nothing about it.
    EXPECT_TRUE(other.params.specialRate);
}

TEST(HCPackage, RateChoicesAndBadValues)
{
    const TCalcParamsData defaults = TCalcParamsData::Defaults(QDate(2030, 1, 1));
    const TTarvDebtor d{QStringLiteral("Д"), QStringLiteral("1"), QString()};
    auto import = [&](const char *extra) {
        const std::string text = std::string(R"([{"name": "Д", "debtor_account": "1")") + extra + "}]";
        return ImportTarvDebtor(nlohmann::json::parse(text), d, defaults);
    };
    // A null exact_date leaves the date invalid rather than taking the default.
    EXPECT_FALSE(import(R"(, "rate": 4, "exact_date": null)").params.exactDate.isValid());
    EXPECT_EQ(import(R"(, "rate": 5, "custom_rate": null)").params.customRate, Money());
    EXPECT_EQ(import(R"(, "rate": 5, "custom_rate": 9.5)").params.customRate, *Money::parse("9.5"));
    // custom_rate is kept only with rate 5; with rate 2 the given 9.5 is dropped to Money().
    EXPECT_EQ(import(R"(, "rate": 2, "custom_rate": 9.5)").params.customRate, Money());
    // With no zero_penalty flag stated, the zero period's dates are still taken.
    EXPECT_EQ(import(R"(, "zero_start": "2022-01-01", "zero_stop": "2022-02-01")").params.zeroStart, QDate(2022, 1, 1));

    for (const char *bad :
         {R"(, "type": 4)", R"(, "rate": -1)", R"(, "payments": [{"payment_date": "2021-01-01", "amount": "0.005"}])",
          R"(, "method": "1")", R"(, "zero_penalty": 1)", R"(, "stop": "31.03.2024")",
          R"(, "debts": {"debt_date": "2021-01-01"})", R"(, "debts": [{"debt_date": "2021-01-01", "amount": "1,5"}])",
          R"(, "payments": [{"payment_date": "2021-13-01", "amount": 1}])", R"(, "payments": [{"amount": 1}])",
          R"(, "debts": [{"amount": 1}])", R"(, "debts": [{"debt_date": "2021-01-01"}])",
          R"(, "debts": [{"debt_date": null, "amount": 1}])",
          R"(, "debts": [{"debt_date": "2021-01-01", "amount": null}])",
          R"(, "debts": [{"debt_date": "2021-01-01", "amount": 18446744073709551615}])",
          R"(, "debts": [{"debt_date": "2021-01-01", "amount": 1e30}])"}) {
        // Each refused: type out of range, negative rate, a part of a kopeck, a number or bool
        // given as the wrong type, a non-ISO date, an object for a list, a decimal comma, month
        // 13, a missing or null date or amount, and sums beyond range (2^64−1, 1e30).
        EXPECT_THROW(import(bad), THCError) << bad;
    }
}

TEST(HCPackage, NegativeSumsAndRatesAreRefusedNamingTheElementAndTheField)
{
    const TCalcParamsData defaults = TCalcParamsData::Defaults(QDate(2030, 1, 1));
    const TTarvDebtor d{QStringLiteral("Д"), QStringLiteral("1"), QString()};
    const struct
    {
        const char *extra;
        const char *says;
    } cases[] = {
        {R"(, "rate": 5, "custom_rate": -9.5)",
         "Пакет, должник 1, значение \"custom_rate\": ставка не может быть отрицательной"},
        {R"(, "debts": [{"debt_date": "2021-01-01", "amount": -5}])",
         "Пакет, должник 1, значение \"debts\": «Начислено»: «-5» — значение не может быть отрицательным."},
        {R"(, "payments": [{"payment_date": "2021-01-01", "amount": -0.01}])",
         "Пакет, должник 1, значение \"payments\": «Оплачено»: «-0,01» — значение не может быть отрицательным."},
    };
    for (const auto &c : cases) {
        // The message names the element and the field; amounts are quoted with a decimal comma
        // ("-0,01").
        const std::string text = std::string(R"([{"name": "Д", "debtor_account": "1")") + c.extra + "}]";
        try {
            ImportTarvDebtor(nlohmann::json::parse(text), d, defaults);
            ADD_FAILURE() << c.extra;
        } catch (const THCError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.says));
        }
    }
}

// Each element of the chosen account is a premise of its own: its own name and address,
// which then stand in its document; the parameters come from the first.
TEST(HCPackage, EachPremiseTakesTheNameAndAddressOfItsOwnElement)
{
    // Account 77 has four elements. The third has another name, the fourth's address ends in
    // U+202E, and the last has only an account.
    const nlohmann::json data = nlohmann::json::parse(R"([
      {"name": "Иванов И. И.", "debtor_account": "77", "debtor_address": "г. Москва, ул. Мира, д. 64, кв. 1",
       "type": 1, "stop": "2024-03-31", "debts": [{"debt_date": "2021-01-10", "amount": 100}]},
      {"name": "Петров", "debtor_account": "78", "debtor_address": "Тверь"},
      {"name": "Иванов И. И.", "debtor_account": "77", "debtor_address": "г. Москва, ул. Мира, д. 64, кв. 2",
       "type": 3, "debts": [{"debt_date": "2021-02-10", "amount": 200}]},
      {"name": "Иванова А. П.", "debtor_account": "77", "debtor_address": "г. Москва, ул. Мира, д. 64, кв. 3\u202e"},
      {"debtor_account": "77"}
    ])");
    const QList<TTarvDebtor> debtors = TarvDebtors(data);
    // Both the nameless element and "Иванова А. П." stay with account 77, so there are still two
    // debtors.
    ASSERT_EQ(debtors.size(), 2);
    const TCalcParamsData defaults = TCalcParamsData::Defaults(QDate(2030, 1, 1));
    const TTarvImport im = ImportTarvDebtor(data, debtors[0], defaults);
    QStringList names, addresses;
    for (const TPremise &p : im.premises) {
        names << p.name;
        addresses << p.address;
    }
    // A name that repeats an earlier one, or is missing, becomes the first name plus the element's
    // position: "(2)" and "(4)". A different name stays as it is.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Иванов И. И."), QStringLiteral("Иванов И. И. (2)"),
                                  QStringLiteral("Иванова А. П."), QStringLiteral("Иванов И. И. (4)")}));
    // the received text is cleaned as every text of the service
    EXPECT_EQ(addresses, (QStringList{QStringLiteral("г. Москва, ул. Мира, д. 64, кв. 1"),
                                      QStringLiteral("г. Москва, ул. Мира, д. 64, кв. 2"),
                                      QStringLiteral("г. Москва, ул. Мира, д. 64, кв. 3\uFFFD"), QString()}));
    EXPECT_EQ(im.params.type, 1);
    EXPECT_EQ(im.params.stop, QDate(2024, 3, 31));

    // the document of each premise stands on its own element's address
    THCPenaltiesInputs in = WithCase(THCPenaltiesInputs::Defaults(QDate(2024, 6, 1)), im.params, im.premises);
    // Only the first two premises are planned, and one outcome is passed per premise below.
    in.premises = in.premises.mid(0, 2);
    const THCRun run = PlanRun(in, 0, QDate(2024, 6, 1));
    ASSERT_TRUE(run.problem.isEmpty()) << run.problem.toStdString();
    // The same totals (100 and 5, no failure) for both premises, so the parts differ only by their
    // addresses.
    const TPremiseOutcome answered{TCalcTotals{Money::fromRoubles(100), Money::fromRoubles(5)}, {}};
    const QByteArray templ =
        "{\\rtf1\\ansi " + richtext::TRtfReport::escapeText(QStringLiteral("\\ПомещениеАдрес\\")) + "}";
    const THCDocumentParts doc = BuildRunDocument(run, templ, {answered, answered});
    ASSERT_EQ(doc.parts.size(), 2) << doc.failure.toStdString();
    // Abbreviations ("г.", "ул.", "д.", "кв.") are joined to the next word by a no-break space in
    // the rendered address.
    const QString n(QChar(0x00A0));
    EXPECT_TRUE(doc.parts[0].contains(
        richtext::TRtfReport::escapeText("г." + n + "Москва, ул." + n + "Мира, д." + n + "64, кв." + n + "1")));
    EXPECT_TRUE(doc.parts[1].contains(
        richtext::TRtfReport::escapeText("г." + n + "Москва, ул." + n + "Мира, д." + n + "64, кв." + n + "2")));
}

// The first element's parameters are the calculation's, as before; the premises whose own
// elements state others are named, so that no figure is dropped without a word.
TEST(HCPackage, PremisesWhoseElementsStateOtherParametersAreNamed)
{
    // Seven elements of account 9, each stating a different subset of the parameters, compared
    // with the first.
    const nlohmann::json data = nlohmann::json::parse(R"([
      {"name": "Кв. 1", "debtor_account": "9", "type": 0, "rate": 5, "custom_rate": 16, "method": 2,
       "stop": "2025-09-30", "statute_of_limitations": true, "statute_of_limitations_date": "2022-01-01"},
      {"name": "Кв. 2", "debtor_account": "9", "type": 1, "rate": 5, "custom_rate": 21, "method": 1,
       "stop": "2025-12-31"},
      {"name": "Кв. 3", "debtor_account": "9"},
      {"name": "Кв. 4", "debtor_account": "9", "type": 0, "rate": 5, "custom_rate": 16, "stop": "2025-09-30"},
      {"name": "Кв. 5", "debtor_account": "9", "stop": "2025-10-01"},
      {"name": "Кв. 6", "debtor_account": "9", "statute_of_limitations": false},
      {"name": "Кв. 7", "debtor_account": "9", "type": "один"}
    ])");
    const TCalcParamsData defaults = TCalcParamsData::Defaults(QDate(2030, 1, 1));
    const TTarvImport im = ImportTarvDebtor(data, TarvDebtors(data)[0], defaults);
    // Кв. 2 and Кв. 5 state values unlike the first, Кв. 6 turns the statute off, and Кв. 7 gives
    // an unreadable type. Кв. 3 states nothing, and Кв. 4 repeats the first's values, so neither
    // is listed: a missing field does not count as a difference.
    EXPECT_EQ(im.otherParams, (QStringList{QStringLiteral("Кв. 2"), QStringLiteral("Кв. 5"), QStringLiteral("Кв. 6"),
                                           QStringLiteral("Кв. 7")}));
    // the figures every premise is calculated with are the first element's
    EXPECT_EQ(im.params.customRate, Money::fromRoubles(16));
    EXPECT_EQ(im.params.stop, QDate(2025, 9, 30));
    EXPECT_EQ(im.params.type, 0);
    EXPECT_EQ(im.premises.size(), 7);

    // No names give no notice at all; one name takes the singular wording, and two take the plural
    // with names joined by ", ".
    EXPECT_EQ(OtherParamsNotice({}), QString());
    EXPECT_EQ(OtherParamsNotice({QStringLiteral("Кв. 2")}),
              QStringLiteral("Параметры расчета взяты из первой записи должника в пакете. У записи помещения «Кв. 2» "
                             "в пакете другие параметры; это помещение рассчитывается с параметрами первой записи."));
    EXPECT_EQ(OtherParamsNotice({QStringLiteral("Кв. 2"), QStringLiteral("Кв. 5")}),
              QStringLiteral("Параметры расчета взяты из первой записи должника в пакете. У записей помещений «Кв. 2», "
                             "«Кв. 5» в пакете другие параметры; эти помещения рассчитываются с параметрами первой "
                             "записи."));
    QStringList many;
    // With 25 names, only the first ten are quoted and the rest are counted: "и еще 15".
    for (int i = 1; i <= 25; ++i)
        many << QStringLiteral("Кв. %1").arg(i);
    const QString notice = OtherParamsNotice(many);
    EXPECT_TRUE(notice.contains(QStringLiteral("«Кв. 10» и еще 15 в пакете"))) << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("«Кв. 11»")));
}

// A package brings only what a calculation file keeps: the writer's bounds, named.
TEST(HCPackage, APackageBeyondWhatAFileKeepsIsRefusedNamingTheBound)
{
    const QString n(QChar(0x00A0));
    const TCalcParamsData defaults = TCalcParamsData::Defaults(QDate(2030, 1, 1));
    // Builds a one-element package whose address is the given text, and imports its only debtor.
    auto import = [&](const std::string &address) {
        const nlohmann::json data = nlohmann::json::parse(R"([{"name": "Д", "debtor_account": "1",
            "debtor_address": ")" + address + R"("}])");
        return ImportTarvDebtor(data, TarvDebtors(data)[0], defaults);
    };
    // 10 000 characters is the largest address accepted. One more is refused, with both lengths
    // grouped by a no-break space.
    EXPECT_EQ(import(std::string(10'000, 'a')).premises[0].address.size(), 10'000);
    try {
        import(std::string(10'001, 'a'));
        ADD_FAILURE() << "taken";
    } catch (const THCError &e) {
        EXPECT_EQ(e.Message(), "Должник «Д»: Помещение «Д»: Значение «Адрес помещения» длиннее 10" + n +
                                   "000 знаков (его длина 10" + n + "001).");
    }
}
