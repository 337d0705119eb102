// What a housing-penalties calculation keeps in its file: the parameter keys and the
// rows of the premises, written and read back through a real calculation file schema.

#include "frames/hcpenalties/HCPenaltiesFile.h"

#include "HCTestSupport.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <limits>

using namespace tv;
using namespace tv::hcpenalties;

namespace {

// Creates or opens an SQLite file at the path and runs the calculation schema script on it; the
// build supplies the script's path as TV_CALC_FILE_SCHEMA. EXPECT_TRUE is used because gtest's
// ASSERT macros need a function that returns void.
std::unique_ptr<SQLite::Database> NewCalcFile(const QString &path)
{
    auto db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    QFile schema(QStringLiteral(TV_CALC_FILE_SCHEMA));
    EXPECT_TRUE(schema.open(QIODevice::ReadOnly));
    db->exec(schema.readAll().toStdString());
    return db;
}

// Builds a row with the given amounts and service type; the share keeps TOperationRow's default.
TOperationRow Row(const char *guid, QDate date, std::optional<Money> debt, std::optional<Money> pay, int srvc = 0)
{
    TOperationRow r;
    r.guid = QString::fromLatin1(guid);
    r.date = date;
    r.debt = debt;
    r.pay = pay;
    r.srvcType = srvc;
    return r;
}

} // namespace

// ParamsToFile must write the same texts under any default locale. German, which uses a decimal
// comma, is set only around that call and the old default is restored right after. The custom rate
// must still read 7.5 and dates must read dd.MM.yyyy.
TEST(HCFileParams, KeysInOrderAndLocaleFreeForms)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German)); // a comma locale must change nothing
    TCalcParamsData p = TCalcParamsData::Defaults(QDate(2024, 3, 31));
    p.customRate = *Money::parse("7.5");
    p.exactDate = QDate(2024, 2, 1);
    // A cleared date must be written as an empty value under its key, not left out.
    p.statuteOfLimit = QDate();
    const auto keys = ParamsToFile(p);
    QLocale::setDefault(previous);

    const QList<QPair<QString, QString>> expected = {
        {"CALC_TYPE", "0"},
        {"CALC_CORRECT_DEBT_DATES", "0"},
        {"CALC_RATE", "2"},
        {"CALC_EXACT_DATE", "01.02.2024"},
        {"CALC_CUSTOM_RATE", "7.5"},
        {"CALC_METHOD", "2"},
        {"CALC_STOP", "31.03.2024"},
        {"CALC_ZERO_PENALTY", "1"},
        {"CALC_ZERO_START", "03.04.2020"},
        {"CALC_ZERO_STOP", "01.01.2021"},
        {"CALC_STATUTE_OF_LIMIT", ""},
        {"CALC_SPECIAL_RATE", "1"},
    };
    // The comparison is of lists, so the key order counts as well as the texts.
    EXPECT_EQ(keys, expected);

    QHash<QString, QString> stored;
    for (const auto &k : keys)
        stored[k.first] = k.second;
    // The defaults come from another date, so matching p shows every field was read from the
    // stored keys and none came from the defaults.
    const TCalcParamsData back =
        ParamsFromFile([&](const QString &k) { return stored.value(k); }, TCalcParamsData::Defaults(QDate(2030, 1, 1)));
    EXPECT_EQ(back, p);
}

// ParamsFromFile asks for each key through the lookup, and an empty answer keeps the default. A
// present value that is out of range, not a number, not a dd.MM.yyyy date, or a rate with a comma
// throws THCError.
TEST(HCFileParams, BadStoredValuesFailTheLoad)
{
    const TCalcParamsData defaults = TCalcParamsData::Defaults(QDate(2024, 1, 1));
    // missing keys keep the defaults
    EXPECT_EQ(ParamsFromFile([](const QString &) { return QString(); }, defaults), defaults);
    const std::pair<const char *, const char *> bad[] = {
        {"CALC_TYPE", "4"},
        {"CALC_TYPE", "-1"},
        {"CALC_TYPE", "x"},
        {"CALC_RATE", "6"},
        {"CALC_METHOD", "3"},
        {"CALC_STOP", "2024-01-01"},
        {"CALC_ZERO_START", "32.01.2024"},
        {"CALC_CUSTOM_RATE", "7,5"},
        {"CALC_CUSTOM_RATE", "семь"},
    };
    // Each case answers one key with the bad text and every other key with nothing, so the throw
    // can come only from that value.
    for (const auto &[key, text] : bad)
        EXPECT_THROW(
            ParamsFromFile(
                [&](const QString &k) { return k == QLatin1String(key) ? QString::fromUtf8(text) : QString(); },
                defaults),
            THCError)
            << key << " " << text;
}

// The three premises cover an address, a missing address, an empty name and no rows. Their rows
// have only a debt, only a payment, or both.
TEST(HCFilePremises, RoundTripKeepsPremisesRowsAndBothAmounts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calc.tvx"));
    const QList<TPremise> premises = {
        {QStringLiteral("{P1}"),
         QStringLiteral("Кв. 1"),
         QStringLiteral("ул. Мира, 1"),
         {Row("{R1}", QDate(2021, 1, 10), *Money::parse("1234.56"), {}, 1),
          Row("{R2}", QDate(2021, 2, 10), {}, *Money::parse("0.01"))}},
        {QStringLiteral("{P2}"),
         QStringLiteral("Кв. 2"),
         QString(),
         {Row("{R3}", QDate(2021, 3, 1), Money::fromRoubles(100), Money::fromRoubles(40))}},
        {QStringLiteral("{P3}"), QStringLiteral(""), QString(), {}},
    };
    {
        auto db = NewCalcFile(path);
        WritePremises(*db, premises);
        // The empty address is stored as NULL, while the name stays a text.
        SQLite::Statement q(*db,
                            "SELECT OBJECT_ADDRESS IS NULL, OBJECT_NAME IS NULL FROM CALC_OBJECT WHERE GUID='{P2}'");
        ASSERT_TRUE(q.executeStep());
        EXPECT_EQ(q.getColumn(0).getInt(), 1);
        EXPECT_EQ(q.getColumn(1).getInt(), 0);
        // The date is stored as dd.MM.yyyy text, DK is 0 for an accrual, and the service type is
        // kept as written.
        SQLite::Statement d(*db, "SELECT OPERATION_DATE, DK, SRVC_TYPE FROM CALC_OPERATIONS WHERE GUID='{R1}'");
        ASSERT_TRUE(d.executeStep());
        EXPECT_EQ(d.getColumn(0).getString(), "10.01.2021");
        EXPECT_EQ(d.getColumn(1).getInt(), 0);
        EXPECT_EQ(d.getColumn(2).getInt(), 1);
        // an operation of no premise is not read
        db->exec("INSERT INTO CALC_OPERATIONS (GUID, OPERATION_DATE, AMOUNT, DK, PART, CALC_OBJECT_GUID) "
                 "VALUES ('{X}', '01.01.2021', 5, 0, '1/1', '{NONE}')");
    }
    // Reopened read-only once the writing block has closed its connection.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    const QList<TPremise> back = ReadPremises(db);
    ASSERT_EQ(back.size(), 3);
    // Premises 1 and 3 compare equal as a whole, the empty name of the third included.
    EXPECT_EQ(back[0], premises[0]);
    EXPECT_EQ(back[2], premises[2]);
    EXPECT_EQ(back[1].address, QString());
    // the row with both amounts comes back as an accrual and a payment of its date
    ASSERT_EQ(back[1].rows.size(), 2);
    EXPECT_EQ(back[1].rows[0].guid, QStringLiteral("{R3}"));
    EXPECT_EQ(back[1].rows[0].debt, Money::fromRoubles(100));
    EXPECT_FALSE(back[1].rows[0].pay);
    EXPECT_EQ(back[1].rows[1].date, QDate(2021, 3, 1));
    EXPECT_EQ(back[1].rows[1].pay, Money::fromRoubles(40));
    EXPECT_FALSE(back[1].rows[1].debt);
}

// Amounts reopen exactly up to the largest the file keeps, and a file written before
// (the amount as ten-thousandths divided in floating point) reads as it was meant.
TEST(HCFilePremises, AmountsAtTheFilesBoundsReopenExactly)
{
    // The amounts include the largest with two places that the file keeps, and small ones with
    // four places; each becomes the debt of one row.
    QTemporaryDir dir;
    const char *const amounts[] = {"0.01",
                                   "1234.56",
                                   "7036874417766.41",
                                   "9999999999999.99",
                                   "999999999999.99",
                                   "123456789012.34",
                                   "922337203685477",
                                   "100000000000000",
                                   "12.3456",
                                   "0.0001",
                                   "4503599627370.49",
                                   "8796093022208.01"};
    const QString path = dir.filePath(QStringLiteral("bounds.tvx"));
    QList<TOperationRow> rows;
    // The guid is built from rows.size() before the push, so the rows are {R0}, {R1} and onward in
    // the order of the amounts.
    for (const char *a : amounts)
        rows.push_back(
            Row(qPrintable(QStringLiteral("{R%1}").arg(rows.size())), QDate(2021, 1, 10), *Money::parse(a), {}));
    {
        auto db = NewCalcFile(path);
        WritePremises(*db, {{QStringLiteral("{P}"), QStringLiteral("Кв. 1"), QString(), rows}});
        // still a real number, as the column is declared and other readers take it
        EXPECT_EQ(db->execAndGet("SELECT count(*) FROM CALC_OPERATIONS WHERE typeof(AMOUNT) <> 'real'").getInt(), 0);
    }
    {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        const QList<TPremise> back = ReadPremises(db);
        ASSERT_EQ(back.size(), 1);
        ASSERT_EQ(back[0].rows.size(), rows.size());
        // Each debt must come back equal to what was written; a failing amount is printed.
        for (qsizetype i = 0; i < rows.size(); ++i)
            EXPECT_EQ(back[0].rows[i].debt, rows[i].debt) << amounts[i];
    }

    // the amounts as the program wrote them before
    const QString old = dir.filePath(QStringLiteral("old.tvx"));
    {
        auto db = NewCalcFile(old);
        db->exec("INSERT INTO CALC_OBJECT VALUES ('{P}', 'Кв. 1', NULL)");
        // The positional insert follows the schema's column order: guid, date, amount, DK, share,
        // premise guid, service type.
        SQLite::Statement insert(*db, "INSERT INTO CALC_OPERATIONS VALUES (?, '10.01.2021', ?, 0, '1/1', '{P}', 0)");
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // reset lets the prepared statement run again with new bindings.
            insert.reset();
            insert.bind(1, rows[i].guid.toStdString());
            insert.bind(2, rows[i].debt->toDouble());
            insert.exec();
        }
        // a double that stands for no amount of four places is read to four places
        db->exec("INSERT INTO CALC_OPERATIONS VALUES ('{X}', '11.01.2021', 0.30000000000000004, 0, '1/1', '{P}', 0)");
    }
    SQLite::Database db(old.toStdString(), SQLite::OPEN_READONLY);
    const QList<TPremise> back = ReadPremises(db);
    ASSERT_EQ(back.size(), 1);
    ASSERT_EQ(back[0].rows.size(), rows.size() + 1);
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(back[0].rows[i].debt, rows[i].debt) << amounts[i];
    // 0.30000000000000004, the last row read, must come back as 0.3.
    EXPECT_EQ(back[0].rows.last().debt, *Money::parse("0.3"));
}

// An amount the file would give back otherwise is not written: the save says which.
TEST(HCFilePremises, AnAmountTheFileCannotKeepIsNotWritten)
{
    // The payment is the largest int64 rounded down to a multiple of 100 raw units. It has more
    // significant digits than the file keeps exactly, so WritePremises must throw THCError.
    QTemporaryDir dir;
    auto db = NewCalcFile(dir.filePath(QStringLiteral("long.tvx")));
    const TOperationRow row =
        Row("{R}", QDate(2021, 1, 10), {}, Money::fromRaw(std::numeric_limits<int64_t>::max() / 100 * 100));
    try {
        WritePremises(*db, {{QStringLiteral("{P}"), QStringLiteral("Кв. 1"), QString(), {row}}});
        // Reached only if WritePremises returned normally.
        ADD_FAILURE() << "written";
    } catch (const THCError &e) {
        // The message names the premise, the row's date and the field, and gives the amount as it
        // is shown, with a comma.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Помещение «Кв. 1»: запись от 10.01.2021: «Оплачено»: «922337203685477,58» — "
                                 "не больше 15 значащих цифр: больше расчет не сохраняет точно."));
    }
    // No operation is in the table: the refusal comes before any row is inserted.
    EXPECT_EQ(db->execAndGet("SELECT count(*) FROM CALC_OPERATIONS").getInt(), 0);
}

// Each file has one row the reader cannot take: an ISO date, a text amount, or service type 7.
// Each file has premise {P}, so the reader reaches the row.
TEST(HCFilePremises, UnreadableRowsFailTheLoad)
{
    QTemporaryDir dir;
    const char *bad[] = {
        "INSERT INTO CALC_OPERATIONS VALUES ('{R}', '2021-01-01', 5, 0, '1/1', '{P}', 0)",
        "INSERT INTO CALC_OPERATIONS VALUES ('{R}', '01.01.2021', 'пять', 0, '1/1', '{P}', 0)",
        "INSERT INTO CALC_OPERATIONS VALUES ('{R}', '01.01.2021', 5, 0, '1/1', '{P}', 7)",
    };
    int n = 0;
    for (const char *sql : bad) {
        const QString path = dir.filePath(QStringLiteral("bad%1.tvx").arg(n++));
        auto db = NewCalcFile(path);
        db->exec("INSERT INTO CALC_OBJECT VALUES ('{P}', 'Кв', NULL)");
        db->exec(sql);
        EXPECT_THROW(ReadPremises(*db), THCError) << sql;
    }
}

// A file of exactly kMaxPremises premises is read; a file with more is refused, with a message
// naming the limit and the count the file has.
TEST(HCFilePremises, AFileOfMorePremisesThanTheLimitIsRefusedBeforeReading)
{
    QTemporaryDir dir;
    struct Case
    {
        int premises;
        bool read;
    } cases[] = {{kMaxPremises, true}, {kMaxPremises + 1, false}, {100000, false}};
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("p%1.tvx").arg(c.premises));
        auto db = NewCalcFile(path);
        // The recursive CTE yields 1 to n, which makes premises {P1} to {Pn}.
        db->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(c.premises) +
                 ") INSERT INTO CALC_OBJECT SELECT '{P' || i || '}', 'Кв. ' || i, NULL FROM n");
        // An operation of {P1} is added so the file has rows to read as well.
        db->exec("INSERT INTO CALC_OPERATIONS VALUES ('{R}', '01.01.2021', 5, 0, '1/1', '{P1}', 0)");
        if (c.read) {
            EXPECT_EQ(ReadPremises(*db).size(), c.premises);
            continue;
        }
        try {
            ReadPremises(*db);
            ADD_FAILURE() << c.premises << " premises read";
        } catch (const THCError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("не больше 1\u00a0000 помещений")))
                << e.Message().toStdString();
            // The count must appear in its Russian form with grouped digits, as the message writes
            // it.
            EXPECT_TRUE(e.Message().contains(QLocale(QLocale::Russian).toString(c.premises)))
                << e.Message().toStdString();
        }
    }
}

// ParamsFromDatabase reads the CALC_PARAMS table over the defaults. With no rows it returns the
// defaults, with the rows from ParamsToFile it returns p, and one bad value throws.
TEST(HCFileParams, ReadFromTheFileRowsOverDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calc.tvx"));
    TCalcParamsData p = TCalcParamsData::Defaults(QDate(2024, 3, 31));
    p.rate = kRateCustom;
    p.customRate = *Money::parse("7.5");
    p.zeroPenalty = true;
    p.zeroStart = QDate(2022, 4, 1);
    p.zeroStop = QDate(2022, 10, 1);
    const TCalcParamsData defaults = TCalcParamsData::Defaults(QDate(2030, 1, 1));
    auto db = NewCalcFile(path);
    // no rows: the defaults
    EXPECT_EQ(ParamsFromDatabase(*db, defaults), defaults);
    SQLite::Statement insert(*db, "INSERT INTO CALC_PARAMS (PARAM_NAME, PARAM_VALUE) VALUES (?, ?)");
    for (const auto &[key, value] : ParamsToFile(p)) {
        insert.reset();
        insert.bind(1, key.toStdString());
        if (value.isEmpty())
            insert.bind(2); // NULL, as the file keeps an empty text
        else
            insert.bind(2, value.toStdString());
        insert.exec();
    }
    EXPECT_EQ(ParamsFromDatabase(*db, defaults), p);
    // One unreadable value is enough to fail the whole read.
    db->exec("UPDATE CALC_PARAMS SET PARAM_VALUE = 'x' WHERE PARAM_NAME = 'CALC_TYPE'");
    EXPECT_THROW(ParamsFromDatabase(*db, defaults), THCError);
}

namespace {

// The text of what reading a file throws; empty when it reads.
QString ReadFailure(SQLite::Database &db)
{
    // Any std::exception is caught, so the text compared is what() of whatever the reader threw.
    try {
        ReadPremises(db);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// `n` rows made by SQL: "WITH n(i) AS (...) " before a statement that selects from n.
std::string Numbers(qint64 n)
{
    // The CTE counts i from 1 to n, and the statement the caller appends selects from n.
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(n) + ") ";
}

// `rows` operations of a premise {P}, accruals when dk is 0.
std::string Operations(qint64 rows, int dk = 0, const char *prefix = "R")
{
    // Every operation belongs to premise {P}, dated 01.01.2021, with amount 5 and share 1/1. The
    // prefix keeps the guids of several calls apart.
    return Numbers(rows) + "INSERT INTO CALC_OPERATIONS SELECT '{" + prefix + "' || i || '}', '01.01.2021', 5, " +
           std::to_string(dk) + ", '1/1', '{P}', 0 FROM n";
}

} // namespace

// The reader holds a file to the bounds the writer keeps to, on every table of rows, and
// refuses one beyond them before it builds anything of its rows: too many rows are
// counted, too long texts are measured by SQL (also the texts a column's DEFAULT gives
// rows that do not hold them), the texts taken are checked as they are taken.
TEST(HCFilePremises, AFileBeyondTheWritersBoundsIsRefusedBeforeItsRowsAreRead)
{
    // The no-break space groups thousands in the expected messages.
    const QString n(QChar(0x00A0));
    // A quoted SQL literal one character longer than the 10 000 a text may hold.
    const std::string longName = "'" + std::string(10'001, 'x') + "'";
    const struct
    {
        const char *name;
        std::vector<std::string> sql; // after the premise {P} is made
        QString says;                 // empty: read
    } cases[] = {
        {"every operation the calculation may hold",
         {Operations(10'000, 0, "A"), Operations(10'000, 1, "B"),
          Numbers(8) + "INSERT INTO CALC_OBJECT SELECT '{Q' || i || '}', 'Кв', NULL FROM n",
          Numbers(80'000) + "INSERT INTO CALC_OPERATIONS SELECT '{C' || i || '}', '01.01.2021', 5, i % 2, '1/1', "
                            "'{Q' || (i % 8 + 1) || '}', 0 FROM n"},
         {}},
        {"one operation more",
         {Operations(100'001)},
         "В одном расчете допускается не больше 100" + n + "000 начислений и платежей, а здесь их 100" + n +
             "001. Разделите расчет на несколько."},
        {"an operation more in the premise",
         {Operations(10'001)},
         "В помещении «Кв» допускается не больше 10" + n + "000 начислений, а здесь их 10" + n + "001."},
        {"a payment more in the premise",
         {Operations(10'001, 1)},
         "В помещении «Кв» допускается не больше 10" + n + "000 платежей, а здесь их 10" + n + "001."},
        {"a name of the longest text", {"UPDATE CALC_OBJECT SET OBJECT_NAME = '" + std::string(10'000, 'x') + "'"}, {}},
        {"a name longer than a text",
         {"UPDATE CALC_OBJECT SET OBJECT_NAME = " + longName},
         "В файле расчета есть текст длиннее 10" + n + "000 знаков (таблица CALC_OBJECT)."},
        {"a name of letters longer than a text",
         {"UPDATE CALC_OBJECT SET OBJECT_NAME = '" + QString(10'001, QChar(0x0416)).toStdString() + "'"},
         "В файле расчета есть текст длиннее 10" + n + "000 знаков (таблица CALC_OBJECT)."},
        // a zero byte first: SQL's length() of a text would stop at it
        {"a share behind a zero character",
         {Operations(1), "UPDATE CALC_OPERATIONS SET PART = CAST(x'00' || '" + std::string(30'001, 'x') + "' AS TEXT)"},
         "В файле расчета есть текст длиннее 10" + n + "000 знаков (таблица CALC_OPERATIONS)."},
        {"a blob for an amount",
         {Operations(1), "UPDATE CALC_OPERATIONS SET AMOUNT = zeroblob(40000)"},
         "В файле расчета есть текст длиннее 10" + n + "000 знаков (таблица CALC_OPERATIONS)."},
        // 0.67 MB on the disk, 300 000 characters in each of 1 000 rows when read
        {"a share a column's DEFAULT gives every row",
         {"DROP TABLE CALC_OPERATIONS",
          "CREATE TABLE CALC_OPERATIONS (GUID TEXT, OPERATION_DATE DATE, AMOUNT REAL, DK INTEGER, "
          "CALC_OBJECT_GUID TEXT, SRVC_TYPE INTEGER)",
          Numbers(1000) + "INSERT INTO CALC_OPERATIONS SELECT '{R' || i || '}', '01.01.2021', 5, 0, '{P}', 0 FROM n",
          "ALTER TABLE CALC_OPERATIONS ADD COLUMN PART TEXT DEFAULT '" + std::string(300'000, '1') + "'"},
         "В файле расчета есть текст длиннее 10" + n + "000 знаков (таблица CALC_OPERATIONS)."},
        // each within the bound, together more than the program takes of one table
        {"names and addresses longer than all texts may be together",
         {"DELETE FROM CALC_OBJECT", Numbers(900) + "INSERT INTO CALC_OBJECT SELECT '{P' || i || '}', '" +
                                         std::string(10'000, 'n') + "', '" + std::string(10'000, 'a') + "' FROM n"},
         "Тексты таблицы CALC_OBJECT файла расчета вместе длиннее 16" + n + "777" + n + "216 знаков."},
    };
    // In the first case {P} gets 10 000 accruals and 10 000 payments, and {Q1} to {Q8} share 80
    // 000 rows. Since 8 is even, i % 8 fixes i % 2, so each Q gets 10 000 rows all of one kind.
    // That makes 100 000 rows in all, and every bound is met exactly.
    QTemporaryDir dir;
    // Numbers the files so each case gets its own.
    int at = 0;
    // In the case of one operation more, the 100 001 rows also exceed the bound of one premise.
    // The message is still the one for the whole calculation, so that count is checked first.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto db = NewCalcFile(dir.filePath(QStringLiteral("f%1.tvx").arg(at++)));
        // Every case starts from premise {P} named Кв, the name the expected messages quote. A
        // blob or a DEFAULT text counts against the bound of its table like any stored text.
        db->exec("INSERT INTO CALC_OBJECT VALUES ('{P}', 'Кв', NULL)");
        for (const std::string &sql : c.sql)
            db->exec(sql);
        // The last case keeps each text within its bound and stays under 1 000 premises. Its 900
        // rows of 20 000 characters make 18 000 000, more than the 16 777 216 a table's texts may
        // have together.
        EXPECT_EQ(ReadFailure(*db), c.says);
    }
}

// The writer refuses, before it writes anything, what the reader would refuse.
TEST(HCFilePremises, TheWriterRefusesWhatTheReaderWouldWithAMessageNamingTheBound)
{
    // The no-break space groups thousands in the expected messages.
    const QString n(QChar(0x00A0));
    // rows(count, payments) makes count rows of one rouble each, a debt only or a payment only.
    // Guids such as {RA0} for accruals and {RP0} for payments keep every key distinct.
    auto rows = [](int count, bool payments) {
        QList<TOperationRow> list;
        for (int i = 0; i < count; ++i) {
            TOperationRow r = Row("", QDate(2021, 1, 1), {}, {});
            r.guid = QStringLiteral("{R%1%2}").arg(payments ? 'P' : 'A').arg(i);
            (payments ? r.pay : r.debt) = Money::fromRoubles(1);
            list.push_back(r);
        }
        return list;
    };
    // both accrues and also pays, so it counts as a payment too: added to 10 000 payments it makes
    // 10 001, while accruals stay at 1.
    TOperationRow both = rows(1, false)[0];
    both.pay = Money::fromRoubles(1);
    // 10 000 of each kind is the most one premise may hold, so this must be written and read back.
    const QList<TOperationRow> full = rows(10'000, false) + rows(10'000, true);
    const struct
    {
        const char *name;
        QList<TPremise> premises;
        QString says; // empty: written and read back
    } cases[] = {
        {"the accruals and payments a premise may hold", {{"{P}", "Кв", QString(), full}}, {}},
        {"an accrual more",
         {{"{P}", "Кв", QString(), rows(10'001, false) + rows(10'000, true)}},
         "В помещении «Кв» допускается не больше 10" + n + "000 начислений, а здесь их 10" + n + "001."},
        {"a payment more by a row that also accrues",
         {{"{P}", "Кв", QString(), rows(10'000, true) + QList{both}}},
         "В помещении «Кв» допускается не больше 10" + n + "000 платежей, а здесь их 10" + n + "001."},
        {"a name of the longest text", {{"{P}", QString(10'000, u'x'), QString(), {}}}, {}},
        {"a name longer than a text",
         {{"{P}", QString(10'001, u'x'), QString(), {}}},
         "Помещение «" + QString(100, u'x') + "»: Значение «Наименование помещения» длиннее 10" + n +
             "000 знаков (его длина 10" + n + "001)."},
        {"an address longer than a text",
         {{"{P}", "Кв", QString(10'001, u'a'), {}}},
         "Помещение «Кв»: Значение «Адрес помещения» длиннее 10" + n + "000 знаков (его длина 10" + n + "001)."},
    };
    QTemporaryDir dir;
    int at = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("w%1.tvx").arg(at++));
        auto db = NewCalcFile(path);
        // In the case of a name longer than a text, the message quotes only the first 100
        // characters of the name.
        try {
            // in one transaction, as a save writes
            SQLite::Transaction save(*db);
            WritePremises(*db, c.premises);
            save.commit();
            EXPECT_TRUE(c.says.isEmpty()) << "written";
            // What was written must read back with no error.
            EXPECT_EQ(ReadFailure(*db), QString());
        } catch (const THCError &e) {
            EXPECT_EQ(e.Message(), c.says);
            EXPECT_EQ(db->execAndGet("SELECT count(*) FROM CALC_OBJECT").getInt(), 0);
        }
    }
}

// Whatever the reader takes, the writer writes, and it reads back the same: keys and
// texts the file's schema lets be NULL or repeated (the schema of a file is its own) are
// given or refused on reading, never left to fail the next save.
TEST(HCFilePremises, EveryFileTheReaderTakesIsWrittenBack)
{
    // tables without any constraint, as a file may have them
    const std::vector<std::string> loose = {
        "DROP TABLE CALC_OPERATIONS", "DROP TABLE CALC_OBJECT",
        "CREATE TABLE CALC_OBJECT (GUID TEXT, OBJECT_NAME TEXT, OBJECT_ADDRESS TEXT)",
        "CREATE TABLE CALC_OPERATIONS (GUID TEXT, OPERATION_DATE DATE, AMOUNT REAL, DK INTEGER, PART TEXT, "
        "CALC_OBJECT_GUID TEXT, SRVC_TYPE INTEGER)"};
    // with() puts the constraint-free tables first, so only the cases passed through it use them;
    // the first two cases use the real schema.
    auto with = [&](std::vector<std::string> sql) {
        sql.insert(sql.begin(), loose.begin(), loose.end());
        return sql;
    };
    // premises and rows give what the reader must return. Premises with NULL keys are all read,
    // and the row of a NULL premise belongs to none of them. Rows with NULL or repeated keys are
    // all read. Two premises with one key, even an empty one, are refused with the text in
    // refused.
    const struct
    {
        const char *name;
        std::vector<std::string> sql;
        int premises;    // as read
        int rows;        // of all premises, as read
        QString refused; // empty: read
    } cases[] = {
        // the file's own schema lets the key of a premise be NULL, as often as it likes;
        // such a premise is named by no row, not even by a row of a NULL premise
        {"premises without a key",
         {"INSERT INTO CALC_OBJECT VALUES (NULL, 'Кв. 1', NULL)",
          "INSERT INTO CALC_OBJECT VALUES (NULL, 'Кв. 2', NULL)",
          "INSERT INTO CALC_OBJECT VALUES ('{P}', 'Кв. 3', NULL)",
          "INSERT INTO CALC_OPERATIONS VALUES ('{R1}', '01.01.2021', 5, 0, '1/1', NULL, 0)",
          "INSERT INTO CALC_OPERATIONS VALUES ('{R2}', '01.01.2021', 5, 0, '1/1', '{P}', 0)"},
         3,
         1,
         {}},
        {"a premise of an empty key",
         {"INSERT INTO CALC_OBJECT VALUES ('', 'Кв. 1', NULL)",
          "INSERT INTO CALC_OPERATIONS VALUES ('{R1}', '01.01.2021', 5, 0, '1/1', '', 0)"},
         1,
         1,
         {}},
        {"rows without a key",
         with({"INSERT INTO CALC_OBJECT VALUES ('{P}', 'Кв. 1', NULL)",
               "INSERT INTO CALC_OPERATIONS VALUES (NULL, '01.01.2021', 5, 0, '1/1', '{P}', 0)",
               "INSERT INTO CALC_OPERATIONS VALUES (NULL, '02.01.2021', 6, 1, '1/1', '{P}', 0)"}),
         1,
         2,
         {}},
        {"rows of one key in one premise and in two",
         with({"INSERT INTO CALC_OBJECT VALUES ('{P}', 'Кв. 1', NULL)",
               "INSERT INTO CALC_OBJECT VALUES ('{Q}', 'Кв. 2', NULL)",
               "INSERT INTO CALC_OPERATIONS VALUES ('{R}', '01.01.2021', 5, 0, '1/1', '{P}', 0)",
               "INSERT INTO CALC_OPERATIONS VALUES ('{R}', '01.01.2021', 5, 0, '1/1', '{P}', 0)",
               "INSERT INTO CALC_OPERATIONS VALUES ('{R}', '03.01.2021', 7, 1, '1/1', '{Q}', 0)"}),
         2,
         3,
         {}},
        {"NULL name, address, amount, side, share and purpose",
         with({"INSERT INTO CALC_OBJECT VALUES ('{P}', NULL, NULL)",
               "INSERT INTO CALC_OPERATIONS VALUES ('{R}', '01.01.2021', NULL, NULL, NULL, '{P}', NULL)"}),
         1,
         1,
         {}},
        // whose rows they are cannot be told
        {"two premises of one key",
         with({"INSERT INTO CALC_OBJECT VALUES ('{P}', 'Кв. 1', NULL)",
               "INSERT INTO CALC_OBJECT VALUES ('{P}', 'Кв. 2', NULL)",
               "INSERT INTO CALC_OPERATIONS VALUES ('{R}', '01.01.2021', 5, 0, '1/1', '{P}', 0)"}),
         0, 0,
         QStringLiteral("В файле расчета два помещения с одним ключом (GUID «{P}»): неясно, какому из них "
                        "принадлежат начисления и платежи.")},
        {"two premises of an empty key",
         with({"INSERT INTO CALC_OBJECT VALUES ('', 'Кв. 1', NULL)",
               "INSERT INTO CALC_OBJECT VALUES ('', 'Кв. 2', NULL)"}),
         0, 0,
         QStringLiteral("В файле расчета два помещения с одним ключом (GUID «»): неясно, какому из них принадлежат "
                        "начисления и платежи.")},
    };
    QTemporaryDir dir;
    int at = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("r%1.tvx").arg(at++));
        QList<TPremise> read;
        {
            auto db = NewCalcFile(path);
            for (const std::string &sql : c.sql)
                db->exec(sql);
            // Reading happens inside the block, so the connection is closed before the checks and
            // the write below.
            try {
                read = ReadPremises(*db);
            } catch (const THCError &e) {
                EXPECT_EQ(e.Message(), c.refused);
                continue;
            }
        }
        // A case meant to be refused that reads anyway is a failure.
        ASSERT_TRUE(c.refused.isEmpty()) << "read";
        ASSERT_EQ(read.size(), c.premises);
        QSet<QString> premiseKeys, rowKeys;
        int rows = 0;
        for (const TPremise &p : read) {
            premiseKeys.insert(p.guid);
            for (const TOperationRow &r : p.rows)
                rowKeys.insert(r.guid);
            rows += int(p.rows.size());
        }
        EXPECT_EQ(rows, c.rows);
        // After reading, premise keys and row keys must each be distinct, whatever NULL, empty or
        // repeated keys the file held; that is what lets the save below write them back.
        EXPECT_EQ(premiseKeys.size(), read.size());
        EXPECT_EQ(rowKeys.size(), rows);
        // written as a save writes, into a new file, and read back the same
        const QString again = dir.filePath(QStringLiteral("w%1.tvx").arg(at));
        auto db = NewCalcFile(again);
        try {
            // Written inside a transaction as a save writes. A throw here is reported as a
            // failure, since whatever the reader took must be writable.
            SQLite::Transaction save(*db);
            WritePremises(*db, read);
            save.commit();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "not written: " << e.what();
            continue;
        }
        // Read back, it must equal what was read, premise by premise and row by row.
        EXPECT_EQ(ReadPremises(*db), read);
    }
}
