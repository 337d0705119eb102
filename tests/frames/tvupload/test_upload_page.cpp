// The upload test's reply pages without a window: what a reply, a failure and a
// cancelled read show, and which files are sent.

#include "frames/tvupload/UploadPage.h"
#include "services/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace tv;
using namespace tv::tvupload;

namespace {

// The Cyrillic expectations below are UTF-8 literals, and fromUtf8 turns them into QStrings that
// compare equal to the page's texts.
QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// This builds an HTTP 200 reply whose status is not "ok". Message and code are optional, to cover
// each way the page explains the failure.
TParseReply Failed(const char *status, std::optional<QString> message = {}, std::optional<QString> code = {})
{
    TParseReply r;
    r.httpStatus = 200;
    r.status = Text(status);
    r.message = std::move(message);
    r.code = std::move(code);
    return r;
}

// This builds an HTTP 200 reply with status "ok" and the given data.
TParseReply WithData(TParseData data)
{
    TParseReply r;
    r.httpStatus = 200;
    r.status = QStringLiteral("ok");
    r.data = std::move(data);
    return r;
}

// This wraps a reply as an outcome. Only the reply is set; the error keeps its default.
TParseOutcome Replied(TParseReply reply)
{
    TParseOutcome o;
    o.reply = std::move(reply);
    return o;
}

TEST(UploadPageTest, FailedRepliesSayWhyOnTheNoDataPage)
{
    const struct
    {
        const char *name;
        TParseReply reply;
        QString start;
        const char *error;
    } cases[] = {
        {"service message", Failed("error", Text("Плохой файл")), {}, "Плохой файл"},
        {"message and code, CR LF as one break",
         Failed("error", Text("Плохой файл"), QStringLiteral("E42")),
         {},
         "Плохой файл\nE42"},
        {"unsupported file", Failed("error", {}, QStringLiteral("unsupported_file")), {}, "Файл не поддерживается"},
        {"no explanation, no status", Failed(""), {}, "Сервис не прочитал файл"},
        {"no explanation, a status", Failed("busy"), {}, "Сервис не прочитал файл (статус ответа «busy»)"},
        {"blank explanation",
         Failed("error", QStringLiteral("  ")),
         {},
         "Сервис не прочитал файл (статус ответа «error»)"},
    };
    for (const auto &c : cases) {
        // The start text is empty for every case, so the error is the service's explanation alone.
        const TUploadPage page = OutcomePage(QStringLiteral("a.xls"), Replied(c.reply), c.start);
        EXPECT_FALSE(page.data) << c.name;
        EXPECT_EQ(page.file, Text("Файл: «a.xls»")) << c.name;
        EXPECT_EQ(page.error, Text(c.error)) << c.name;
        // A failed reply keeps the file label but clears the rows, the total and the header
        // fields.
        EXPECT_TRUE(page.rows.isEmpty() && page.total.isEmpty() && page.organization.isEmpty()) << c.name;
    }
    // the service's explanation follows the text already shown
    const TParseReply r = Failed("error", Text("Плохой файл"));
    EXPECT_EQ(OutcomePage(QStringLiteral("a.xls"), Replied(r), Text("Раньше")).error,
              ParseFailureText(r, Text("Раньше")));
}

TEST(UploadPageTest, DataShowsHeaderRowsAndTotal)
{
    TParseData d;
    d.organization = Text("УК «Дом»");
    d.person = Text("Иванов И. И.");
    d.address = Text("ул. Мира, 1");
    // The spaces around the balance are ignored and "1234,5" is read as 1 234,50, which is 123 450
    // kopecks.
    d.startBalance = QStringLiteral(" 1234,5 ");
    d.debts.push_back({QDate(2024, 1, 10), Money::fromKopecks(150050), QStringLiteral("1/2")});
    // A debt with no date, no amount and no share gives a row of three empty cells, and it adds
    // nothing to the total.
    d.debts.push_back({{}, {}, QString()});
    d.debts.push_back({QDate(2024, 2, 10), Money::fromRoubles(100), QString()});
    d.payments.push_back({});
    const TUploadPage page = OutcomePage(QStringLiteral("b.xlsx"), Replied(WithData(d)));
    EXPECT_TRUE(page.data);
    EXPECT_EQ(page.file, Text("Файл: «b.xlsx»"));
    EXPECT_EQ(page.organization, Text("УК «Дом»"));
    EXPECT_EQ(page.person, Text("Иванов И. И."));
    EXPECT_EQ(page.period, QString()); // absent member: empty
    EXPECT_EQ(page.address, Text("ул. Мира, 1"));
    EXPECT_EQ(page.startBalance, MoneyText(Money::fromKopecks(123450)));
    ASSERT_EQ(page.rows.size(), 3); // payments are not shown
    EXPECT_EQ(page.rows[0], (std::array<QString, 3>{QStringLiteral("10.01.2024"), MoneyText(Money::fromKopecks(150050)),
                                                    QStringLiteral("1/2")}));
    EXPECT_EQ(page.rows[1], (std::array<QString, 3>{}));
    // 150 050 + 0 + 10 000 kopecks (100 roubles) gives 160 050, that is 1 600,50.
    EXPECT_EQ(page.total, QStringLiteral("Всего: ") + MoneyText(Money::fromKopecks(160050)));
    EXPECT_TRUE(page.error.isEmpty());
}

// An accrual the housing penalties would refuse is shown as it came, never rounded for
// display, with what they would refuse it for beside it.
TEST(UploadPageTest, AccrualsTheHousingPenaltiesRefuseAreShownAsTheyCameWithWhy)
{
    TParseData d;
    d.startBalance = QStringLiteral("1850,405");
    d.debts.push_back({QDate(2024, 1, 10), -Money::fromRoubles(500), QStringLiteral("1/1")});
    // Raw units are ten-thousandths of a rouble, so 5 000 050 is 500,0050, shown as 500,005 with
    // the trailing zero dropped.
    d.debts.push_back({QDate(2024, 2, 10), Money::fromRaw(5000050), QStringLiteral("1/1")});
    d.debts.push_back({QDate(2024, 3, 10), Money::fromRaw(1000000000000001), QStringLiteral("1/1")});
    // 50 001 kopecks is 500,01, which passes, so that cell carries no note.
    d.debts.push_back({QDate(2024, 4, 10), Money::fromKopecks(50001), QStringLiteral("1/1")});
    const TUploadPage page = OutcomePage(QStringLiteral("b.xlsx"), Replied(WithData(d)));
    ASSERT_EQ(page.rows.size(), 4);
    EXPECT_EQ(page.rows[0][1],
              QStringLiteral("-500,00 — расчет пеней не примет: значение не может быть отрицательным"));
    EXPECT_EQ(
        page.rows[1][1],
        QStringLiteral("500,005 — расчет пеней не примет: не больше двух знаков после запятой (рубли и копейки)"));
    EXPECT_EQ(page.rows[2][1], QStringLiteral("100\u00A0000\u00A0000\u00A0000,0001 — расчет пеней не примет: не больше "
                                              "двух знаков после запятой (рубли и копейки)"));
    EXPECT_EQ(page.rows[3][1], QStringLiteral("500,01"));
    EXPECT_EQ(page.startBalance, QStringLiteral("1\u00A0850,405"));
    // The total keeps every digit: −500 + 500,005 + 100 000 000 000,0001 + 500,01 = 100 000 000
    // 500,0151.
    EXPECT_EQ(page.total, QStringLiteral("Всего: 100\u00A0000\u00A0000\u00A0500,0151"));
}

TEST(UploadPageTest, BalanceThatIsNoAmountStaysAsItCame)
{
    // An empty balance and text with a unit suffix are both kept unchanged, not read as amounts.
    for (const char *balance : {"нет данных", "", "12 руб."}) {
        TParseData d;
        d.startBalance = Text(balance);
        EXPECT_EQ(OutcomePage(QStringLiteral("c.xls"), Replied(WithData(d))).startBalance, Text(balance)) << balance;
    }
}

TEST(UploadPageTest, TotalBeyondRangeFailsTheWholeReply)
{
    TParseData d;
    d.organization = QStringLiteral("Org");
    // Each amount is one below the int64 maximum, so their sum cannot be held. The whole page
    // fails and keeps only the file name.
    const Money big = Money::fromRaw(std::numeric_limits<int64_t>::max() - 1);
    d.debts.push_back({QDate(2024, 1, 1), big, QString()});
    d.debts.push_back({QDate(2024, 2, 1), big, QString()});
    const TUploadPage page = OutcomePage(QStringLiteral("d.xls"), Replied(WithData(d)));
    EXPECT_FALSE(page.data);
    EXPECT_FALSE(page.error.isEmpty());
    EXPECT_EQ(page.file, Text("Файл: «d.xls»"));
    EXPECT_TRUE(page.organization.isEmpty() && page.rows.isEmpty() && page.total.isEmpty());
}

TEST(UploadPageTest, NoReplyAndCancelShowOnlyWhy)
{
    TParseOutcome none;
    // An outcome with no reply shows its error text, with CR LF turned into a single line break.
    none.error = QStringLiteral("no connection\r\nagain");
    EXPECT_EQ(OutcomePage(QStringLiteral("e.xls"), none),
              FailurePage(QStringLiteral("no connection\nagain"), QStringLiteral("e.xls")));
    const TUploadPage cancelled = FailurePage(UploadCancelledText(QStringLiteral("e.xls")));
    EXPECT_EQ(cancelled.error, Text("Разбор файла «e.xls» отменен."));
    // The cancelled page has no file label, only the reason.
    EXPECT_TRUE(cancelled.file.isEmpty());
    EXPECT_FALSE(cancelled.data);
    EXPECT_EQ(UploadWaitText(QStringLiteral("e.xls")), Text("Разбор файла «e.xls» сервисом разбора документов…"));
    // The page shown while a file is read equals the default page: no data, no file, no error.
    EXPECT_EQ(TUploadPage(), FailurePage(QString())); // the page while a file is read
}

TEST(UploadPageTest, OnlySpreadsheetFilesAreSent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char *name;
        bool file;
        bool sent;
    } cases[] = {{"a.xls", true, true},      {"b.XLSX", true, true}, {"c.XlS", true, true},  {"d.csv", true, false},
                 {"e.xls.txt", true, false}, {"f", true, false},     {"g.xls", false, false}};
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.file) {
            QFile f(path);
            // Each file is opened and closed at once, so it is empty. An empty file still counts
            // by its extension.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            ASSERT_TRUE(QDir().mkpath(path));
        }
        EXPECT_EQ(IsSpreadsheetFile(path), c.sent) << c.name;
    }
    EXPECT_FALSE(IsSpreadsheetFile(dir.filePath(QStringLiteral("missing.xls"))));
}

TEST(UploadTreeTest, StartFolderIsTheNearestThatExists)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The root is made absolute and cleaned, so it compares equal to what ExistingFolder returns.
    const QString root = QDir::cleanPath(QFileInfo(dir.path()).absoluteFilePath());
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/a/b")));
    QFile file(root + QStringLiteral("/a/report.xls"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct
    {
        QString path;
        QString folder;
    } cases[] = {{root + QStringLiteral("/a/b"), root + QStringLiteral("/a/b")},
                 {root + QStringLiteral("/a/b/"), root + QStringLiteral("/a/b")},
                 {root + QStringLiteral("/a/gone/deeper"), root + QStringLiteral("/a")},
                 {root + QStringLiteral("/a/report.xls"), root + QStringLiteral("/a")},
                 {QString(), QDir::homePath()}};
    for (const auto &c : cases)
        EXPECT_EQ(ExistingFolder(c.path), c.folder) << c.path.toStdString();
}

TEST(UploadTreeTest, BreadcrumbAndFoldersOnTheWay)
{
    const QList<QPair<QString, QString>> crumbs = {{QStringLiteral("/"), QStringLiteral("/")},
                                                   {QStringLiteral("home"), QStringLiteral("/home")},
                                                   {QStringLiteral("u"), QStringLiteral("/home/u")}};
    EXPECT_EQ(Breadcrumbs(QStringLiteral("/home/u")), crumbs);
    // Doubled and trailing slashes give the same crumbs. Each pair is a label and the folder it
    // goes to.
    EXPECT_EQ(Breadcrumbs(QStringLiteral("/home//u/")), crumbs);
    EXPECT_EQ(Breadcrumbs(QStringLiteral("/")), crumbs.mid(0, 1));

    const struct
    {
        const char *pending;
        const char *loaded;
        bool onTheWay;
    } cases[] = {{"/home/u/docs", "/home/u/docs", true},
                 {"/home/u/docs", "/home/u", true},
                 {"/home/u/docs", "/home/u/", true},
                 {"/home/u/docs", "/", true},
                 {"/home/u/docs", "/home/us", false},
                 {"/home/u/docs", "/home/u/docs/x", false},
                 {"", "/", false}};
    for (const auto &c : cases)
        EXPECT_EQ(LoadedOnTheWay(QString::fromLatin1(c.pending), QString::fromLatin1(c.loaded)), c.onTheWay)
            << c.pending << " " << c.loaded;
}

} // namespace
