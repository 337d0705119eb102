// The upload test frame with its widgets (offscreen) against a local parse service:
// the contract, the extension rule, the tree and its start folder, and every kind of
// reply on the frame's pages.

#include "frames/tvupload/APPFrameCalc_TVUploadTest.h"

#include "parseclient/ParseTestServer.h"
#include "shell/BackgroundTask.h"
#include "services/APPConfig.h"
#include "services/FrameRegistry.h"
#include "shell/APPHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace tv;
using tv::tvupload::TframeCalc_TVUploadTest;
using tvtest::ParseTestServer;

// PrintTo sits in Qt's namespace, which is empty unless Qt is built with one, so googletest finds
// it by argument-dependent lookup and prints a mismatched QString as quoted UTF-8 text instead of
// raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The Cyrillic expectations below are UTF-8 literals, and fromUtf8 turns them into QStrings that
// compare equal to the frame's texts.
QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// This is the settings section that holds StartFolder, and also the object name the frame is
// expected to carry.
const QString kSection = QStringLiteral("frameCalc_TVUploadTest");

// Each test gets a fresh temporary folder, a captured message sink and cleared service and
// start-folder settings, so no test sees another's state.
class UploadFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // InitAppConfig must come first, because AppSettings is used below.
        InitAppConfig();
        ASSERT_TRUE(FDir.isValid());
        // The sink records each message text and answers Ok at once, so no modal box blocks the
        // test, and FMessages can then show which errors reached a box. The previous sink is kept
        // for TearDown.
        FOldSink = SetMessageSink(
            [this](QMessageBox::Icon, const QString &, const QString &text, QMessageBox::StandardButtons) {
                FMessages << text;
                return int(QMessageBox::Ok);
            });
        // An empty provider leaves the frame to the URL and token in the settings, which
        // ServiceOfTheSettings relies on. Tests that call UseServer replace it.
        FOldProvider = TframeCalc_TVUploadTest::SetServiceProvider({});
        SetServiceSettings(QString(), QString());
        // With the remembered folder cleared, StartFolderAndBreadcrumb sees the default folder in
        // its first frame.
        AppSettings->SetString(kSection, QStringLiteral("StartFolder"), QString());
    }

    // The settings are cleared again and the saved provider and sink are restored, so nothing
    // leaks into the next test or suite.
    void TearDown() override
    {
        SetServiceSettings(QString(), QString());
        AppSettings->SetString(kSection, QStringLiteral("StartFolder"), QString());
        TframeCalc_TVUploadTest::SetServiceProvider(FOldProvider);
        SetMessageSink(FOldSink);
    }

    // Empty strings stand for "not configured". ServiceOfTheSettings expects the frame to refuse
    // when either the URL or the token is empty.
    static void SetServiceSettings(const QString &url, const QString &token)
    {
        AppSettings->SetString(QLatin1String(ServicesSection), QLatin1String(kParseServiceUrl), url);
        AppSettings->SetString(QLatin1String(ServicesSection), QLatin1String(kParseServiceToken), token);
    }

    // Files go to the test server, with a short total time-out.
    void UseServer(const ParseTestServer &server, int totalTimeoutMs = 5000)
    {
        // The URL is copied into the lambda because the provider is stored and called later, after
        // this function's locals are gone.
        const QString base = server.BaseUrl();
        TframeCalc_TVUploadTest::SetServiceProvider([base, totalTimeoutMs] {
            TParseService s;
            s.baseUrl = base;
            s.token = QString::fromLatin1(tvtest::kParseToken);
            // The stall test passes 300 ms so its time-out comes quickly. The cancel and
            // double-click tests pass 60000 so that only Cancel, or the reply, ends their wait.
            s.totalTimeoutMs = totalTimeoutMs;
            return s;
        });
    }

    std::unique_ptr<TframeCalc_TVUploadTest> NewFrame()
    {
        auto f = std::make_unique<TframeCalc_TVUploadTest>();
        // Each (command, enabled) report the frame sends is kept in FReports, so a test can check
        // that none ever says enabled.
        f->SetCalcActionEnabledPropNotify([this](TCalcProcType op, bool on) { FReports.push_back({op, on}); });
        f->resize(1000, 600);
        // The frame is shown so it has a window handle for the mouse tests and its tree lays out
        // rows. The size gives the tree room for them.
        f->show();
        return f;
    }

    // Missing parent folders are created first, so names with subfolders work. A failed open is
    // only an EXPECT, and the path is returned anyway.
    QString WriteFile(const QString &name, const QByteArray &content = QByteArray("PK\x03\x04"))
    {
        const QString path = FDir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    // Sends the file and lets the window's loop go until the reply is shown.
    static void Upload(TframeCalc_TVUploadTest &f, const QString &path)
    {
        f.ParseAndShowFile(path);
        // qWaitFor runs the event loop for up to 60 s until RunWaiting turns false. A failed
        // ASSERT here returns only from this helper, so the caller goes on with its checks.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.RunWaiting(); }, 60000));
    }

    static void DoubleClick(TframeCalc_TVUploadTest &f, const QString &path)
    {
        // The file model gives an invalid index for a path it has not loaded, hence the assert.
        const QModelIndex index = f.treeModel->index(path);
        ASSERT_TRUE(index.isValid()) << path.toStdString();
        // The signal is emitted directly, without a mouse, so only the frame's handling of a
        // double click is tested.
        emit f.tree->doubleClicked(index);
    }

    static QStringList Row(const TframeCalc_TVUploadTest &f, int row)
    {
        QStringList cells;
        // Every column of the row is read as display text, so a row compares to a QStringList of
        // date, amount and share.
        for (int c = 0; c < f.mds->columnCount(); ++c)
            cells << f.mds->index(row, c).data().toString();
        return cells;
    }

    static QStringList Labels(const TframeCalc_TVUploadTest &f)
    {
        // The order is organization, person, period, address, start balance. The tests compare
        // against five-item lists in this order, or against five empty strings.
        return {f.lblOrg->text(), f.lblPerson->text(), f.lblPeriod->text(), f.lblAddress->text(),
                f.lblStartBalance->text()};
    }

    // QTemporaryDir removes the folder and its contents when the fixture is destroyed.
    QTemporaryDir FDir;
    QStringList FMessages;
    std::vector<std::pair<TCalcProcType, bool>> FReports;
    TMessageSink FOldSink;
    TframeCalc_TVUploadTest::TServiceProvider FOldProvider;
};

TEST_F(UploadFrameTest, RegisteredForKind3AndOffersNothing)
{
    // Kind 3 is looked up in the frame registry. The widget is created with the local page as
    // parent, so the page deletes it at the end of the test.
    const TFrameClassInfo *info = FrameClassOf(3);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->className, QStringLiteral("TframeCalc_TVUploadTest"));

    QWidget page;
    QWidget *w = info->create(&page);
    auto *frame = qobject_cast<IIFrame *>(w);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetCalcTitle(), Text("Тест импорта XLS на сайт сервиса"));
    EXPECT_EQ(w->objectName(), kSection);
    // The static_cast relies on the class name checked above.
    auto *upload = static_cast<TframeCalc_TVUploadTest *>(w);
    EXPECT_TRUE(upload->GUID().isEmpty());
    for (TCalcProcType op : AllCalcProcTypes) {
        EXPECT_FALSE(frame->GetCalcActions()->Exists(op)) << int(op);
        // 7 to 9 hold no state and answer "disabled" instead of raising
        EXPECT_FALSE(frame->GetCalcActionEnabled(op)) << int(op);
    }
    // A new frame starts on the no-data page with an empty error label.
    EXPECT_EQ(upload->resPageControl->currentWidget(), upload->tsNoData);
    EXPECT_TRUE(upload->lblError->text().isEmpty());
}

TEST_F(UploadFrameTest, ExtensionRule)
{
    struct Case
    {
        const char *name;
        bool file;
        bool sent;
    };
    // The cases cover a mixed-case extension, a Cyrillic name, near misses (.xlsm, .csv, a .bak
    // after .xls, a bare name "xls") and a folder whose name ends in .xls, which must not count.
    const Case cases[] = {
        {"REPORT.XlS", true, true},   {"начисления.xlsx", true, true},
        {"A.XLSX", true, true},       {"a.xls", true, true},
        {"a.xlsm", true, false},      {"a.csv", true, false},
        {"a.xls.bak", true, false},   {"xls", true, false},
        {"folder.xls", false, false},
    };
    for (const Case &c : cases) {
        const QString path = FDir.filePath(Text(c.name));
        if (c.file)
            WriteFile(Text(c.name));
        else
            QDir().mkpath(path);
        EXPECT_EQ(TframeCalc_TVUploadTest::IsSpreadsheetFile(path), c.sent) << c.name;
    }
    // A path that does not exist is refused even though its name ends in .xls.
    EXPECT_FALSE(TframeCalc_TVUploadTest::IsSpreadsheetFile(FDir.filePath(QStringLiteral("missing.xls"))));
}

TEST_F(UploadFrameTest, DoubleClickSendsSpreadsheetsOnly)
{
    ParseTestServer server;
    UseServer(server);
    auto f = NewFrame();
    const QString folder = FDir.filePath(QStringLiteral("folder.xls"));
    QDir().mkpath(folder);
    const QString text = WriteFile(QStringLiteral("notes.txt"));
    const QString sheet = WriteFile(QStringLiteral("REPORT.XlS"), QByteArray("xls bytes"));

    // A folder and a text file are double-clicked first. Neither may produce a request before the
    // spreadsheet does.
    DoubleClick(*f, folder);
    DoubleClick(*f, text);
    EXPECT_EQ(server.requests, 0);

    DoubleClick(*f, sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f->RunWaiting(); }, 60000));
    EXPECT_EQ(server.requests, 1);
    // The server gets the file name with its original mixed case, and the file's bytes unchanged.
    EXPECT_EQ(server.fileName, "REPORT.XlS");
    EXPECT_EQ(server.fileContent, "xls bytes");
    EXPECT_EQ(f->resPageControl->currentWidget(), f->tsData);
    // The frame computes nothing and never has anything to save: no command is ever
    // reported enabled (the wait only reports them off and back as they were).
    for (const auto &[op, on] : FReports)
        EXPECT_FALSE(on) << int(op);
    for (TCalcProcType op : AllCalcProcTypes)
        EXPECT_FALSE(f->GetCalcActionEnabled(op)) << int(op);
    // A successful upload raises no message box.
    EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(UploadFrameTest, ReplyWithDataFillsTheDataPage)
{
    ParseTestServer server;
    UseServer(server);
    auto f = NewFrame();
    // The test server's default scenario is used here. Its reply holds two debts.
    Upload(*f, WriteFile(QStringLiteral("Выписка.xlsx")));

    EXPECT_EQ(f->resPageControl->currentWidget(), f->tsData);
    // Amounts are formatted with a no-break space between thousands and a decimal comma.
    EXPECT_EQ(Labels(*f), QStringList({Text("ООО «УК Восток»"), Text("Иванов Иван Иванович"), Text("01.2024 - 02.2024"),
                                       Text("г. Москва, ул. Ленина, д. 1, кв. 2"), Text("1\u00A0000,50")}));
    EXPECT_EQ(f->lblFile->text(), Text("Файл: «Выписка.xlsx»"));
    ASSERT_EQ(f->mds->rowCount(), 2);
    EXPECT_EQ(Row(*f, 0), QStringList({Text("01.01.2024"), Text("1\u00A0234,56"), Text("1/2")}));
    EXPECT_EQ(Row(*f, 1), QStringList({Text("01.02.2024"), Text("2\u00A0000,10"), Text("1/2")}));
    // The total is the sum of the two rows: 1 234,56 + 2 000,10 = 3 234,66.
    EXPECT_EQ(f->lblTotal->text(), Text("Всего: 3\u00A0234,66"));
    EXPECT_EQ(f->mds->headerData(0, Qt::Horizontal).toString(), Text("Дата"));
    EXPECT_EQ(f->mds->headerData(1, Qt::Horizontal).toString(), Text("Начислено"));
    EXPECT_EQ(f->mds->headerData(2, Qt::Horizontal).toString(), Text("Доля"));
    EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(UploadFrameTest, FailedRepliesShowWhyOnTheNoDataPage)
{
    ParseTestServer server;
    UseServer(server);
    auto f = NewFrame();
    const QString file = WriteFile(QStringLiteral("a.xls"));
    struct Case
    {
        ParseTestServer::Scenario scenario;
        const char *text;
    };
    const Case cases[] = {
        {ParseTestServer::Unsupported, "Файл не поддерживается"},
        {ParseTestServer::CapitalOk, "Сервис не прочитал файл (статус ответа «OK»)"},
        {ParseTestServer::NotJson, "Ответ сервиса не является JSON\nКод ответа сервера: 502"},
        {ParseTestServer::Unauthorized, "Unauthenticated.\nКод ответа сервера: 401"},
    };
    for (const Case &c : cases) {
        // each failure follows a success: nothing of the data page stays in sight
        server.scenario = ParseTestServer::TwoDebts;
        Upload(*f, file);
        // The success first fills the labels and rows, so the failure's check proves they are
        // cleared.
        ASSERT_EQ(f->resPageControl->currentWidget(), f->tsData);

        server.scenario = c.scenario;
        Upload(*f, file);
        EXPECT_EQ(f->resPageControl->currentWidget(), f->tsNoData) << int(c.scenario);
        // For the non-JSON and unauthorized replies, the HTTP status follows the explanation on a
        // second line.
        EXPECT_EQ(f->lblError->text(), Text(c.text)) << int(c.scenario);
        EXPECT_EQ(Labels(*f), QStringList(5, QString())) << int(c.scenario);
    }
    EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(UploadFrameTest, EmptyArraysAndMissingMembers)
{
    ParseTestServer server;
    UseServer(server);
    auto f = NewFrame();
    const QString file = WriteFile(QStringLiteral("a.xlsx"));

    server.scenario = ParseTestServer::TwoDebts;
    Upload(*f, file);
    ASSERT_EQ(f->mds->rowCount(), 2);

    // ok with empty arrays: the data page with no rows
    server.scenario = ParseTestServer::Empty;
    Upload(*f, file);
    EXPECT_EQ(f->resPageControl->currentWidget(), f->tsData);
    EXPECT_EQ(f->mds->rowCount(), 0);
    EXPECT_EQ(f->lblTotal->text(), Text("Всего: 0,00"));
    EXPECT_EQ(Labels(*f), QStringList({Text("ООО «УК»"), QString(), QString(), QString(), Text("0,00")}));

    // after a failure, a success replaces the rows entirely; no organization leaves its
    // value empty, a debt without a share has an empty share
    server.scenario = ParseTestServer::Unsupported;
    Upload(*f, file);
    // The reply has no organization member. Its date comes in ISO form and is shown as 01.05.2023,
    // and the amount "10,5" is shown as 10,50.
    server.customReply = R"({"status":"ok","data":{"person":"Петров П.П.","period":"2023","address":"Тверь",
        "startBalance":"0","debts":[{"start":"2023-05-01","amount":"10,5"}],"payments":[]}})";
    server.scenario = ParseTestServer::Custom;
    Upload(*f, file);
    EXPECT_EQ(f->resPageControl->currentWidget(), f->tsData);
    EXPECT_EQ(Labels(*f), QStringList({QString(), Text("Петров П.П."), Text("2023"), Text("Тверь"), Text("0,00")}));
    ASSERT_EQ(f->mds->rowCount(), 1);
    EXPECT_EQ(Row(*f, 0), QStringList({Text("01.05.2023"), Text("10,50"), QString()}));

    // a reply of the wrong shape is a failure, never a half-filled page
    server.customReply =
        R"({"status":"ok","data":{"person":"Сидоров","debts":[{"start":"01.01.2023","amount":"10"},
            {"start":"01.02.2023","amount":{}}],"payments":[]}})";
    Upload(*f, file);
    EXPECT_EQ(f->resPageControl->currentWidget(), f->tsNoData);
    // The first debt alone is valid, yet the whole page fails. The error names the member by its
    // path, data.debts[1].amount.
    EXPECT_EQ(f->lblError->text(), Text("Поле data.debts[1].amount в ответе сервиса имеет неверный тип"));
    EXPECT_TRUE(f->lblPerson->text().isEmpty());
    EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(UploadFrameTest, AFileAboveTheLimitIsRefusedWithTheLimitNamedAndNothingIsSent)
{
    ParseTestServer server;
    UseServer(server);
    auto f = NewFrame();
    QFile big(FDir.filePath(QStringLiteral("Выписка.xlsx")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(60LL * 1024 * 1024)); // sparse
    big.close();
    Upload(*f, big.fileName());
    // The 60 MB file is checked against the 50 MB limit before any request, and both sizes are
    // named in the text.
    const QString text = Text("Файл «Выписка.xlsx» не отправлен сервису разбора документов: его размер 60 МБ, а "
                              "допускается не больше 50 МБ.");
    EXPECT_EQ(f->resPageControl->currentWidget(), f->tsNoData);
    EXPECT_EQ(f->lblError->text(), text);
    // The refusal is both on the page and in exactly one message box.
    EXPECT_EQ(FMessages, QStringList{text});
    EXPECT_EQ(server.requests, 0);
}

TEST_F(UploadFrameTest, TotalBeyondRangeIsAFailureNotAPage)
{
    ParseTestServer server;
    UseServer(server);
    auto f = NewFrame();
    // each sum fits, their total (1 800 000 000 000 000) does not
    server.customReply = R"({"status":"ok","data":{"person":"Сидоров","debts":[
        {"start":"01.01.2023","amount":"900000000000000"},{"start":"01.02.2023","amount":"900000000000000"}],
        "payments":[]}})";
    server.scenario = ParseTestServer::Custom;
    Upload(*f, WriteFile(QStringLiteral("a.xls")));
    EXPECT_EQ(f->resPageControl->currentWidget(), f->tsNoData);
    EXPECT_FALSE(f->lblError->text().isEmpty());
    EXPECT_TRUE(f->lblPerson->text().isEmpty());
}

TEST_F(UploadFrameTest, StallEndsWithTheErrorBoxAndTheNoDataPage)
{
    ParseTestServer server;
    // A 300 ms total time-out ends the stalled request quickly.
    UseServer(server, 300);
    auto f = NewFrame();
    server.scenario = ParseTestServer::Stall;
    Upload(*f, WriteFile(QStringLiteral("a.xls")));
    EXPECT_EQ(f->resPageControl->currentWidget(), f->tsNoData);
    EXPECT_TRUE(f->lblError->text().contains(Text("Истекло время ожидания"))) << f->lblError->text().toStdString();
    // The time-out reaches the user twice: once on the page and once in a single message box.
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].contains(Text("Истекло время ожидания")));
}

TEST_F(UploadFrameTest, ServiceOfTheSettings)
{
    // UseServer is not called here, so the frame takes its service from the settings written
    // below.
    ParseTestServer server;
    auto f = NewFrame();
    const QString file = WriteFile(QStringLiteral("a.xls"));
    const QString token = QString::fromLatin1(tvtest::kParseToken);

    // not configured: said on the page, nothing sent
    Upload(*f, file);
    EXPECT_EQ(f->resPageControl->currentWidget(), f->tsNoData);
    EXPECT_EQ(f->lblError->text(), Text("Адрес сервиса или ключ доступа не заданы в настройках"));
    // A URL without a token is still "not configured", and no request is made.
    SetServiceSettings(server.BaseUrl(), QString());
    Upload(*f, file);
    EXPECT_EQ(f->lblError->text(), Text("Адрес сервиса или ключ доступа не заданы в настройках"));
    EXPECT_EQ(server.requests, 0);

    // the token goes over plain http to this machine only
    SetServiceSettings(QStringLiteral("http://192.0.2.10:%1").arg(server.port), token);
    Upload(*f, file);
    EXPECT_EQ(f->resPageControl->currentWidget(), f->tsNoData);
    EXPECT_TRUE(f->lblError->text().contains(Text("только по защищенному соединению (https)")));
    EXPECT_FALSE(f->lblError->text().contains(token));
    EXPECT_EQ(server.requests, 0);
    EXPECT_TRUE(FMessages.isEmpty());

    SetServiceSettings(server.BaseUrl(), token);
    Upload(*f, file);
    EXPECT_EQ(server.requests, 1);
    // The token from the settings goes in a Bearer Authorization header.
    EXPECT_EQ(server.auth, "Bearer " + token.toStdString());
    EXPECT_EQ(f->resPageControl->currentWidget(), f->tsData);
    EXPECT_EQ(f->mds->rowCount(), 2);
}

TEST_F(UploadFrameTest, StartFolderAndBreadcrumb)
{
    // the per-user data folder by default
    auto first = NewFrame();
    // cleanPath is used because TreePath is expected in cleaned form.
    EXPECT_EQ(first->TreePath(), QDir::cleanPath(AppDataPath));

    const QString sub = FDir.filePath(QStringLiteral("Выписки/2024"));
    const QString sheet = WriteFile(QStringLiteral("Выписки/2024/март.xlsx"));
    // The folder is written to the settings at once, not only when the frame closes.
    first->SetTreePath(sub);
    EXPECT_EQ(first->TreePath(), sub);
    EXPECT_EQ(AppSettings->GetString(kSection, QStringLiteral("StartFolder"), QString()), sub);
    // a file selected: its folder is the one remembered
    first->SetTreePath(FDir.path());
    // Starting from FDir and then selecting a file shows that a file is mapped to its own folder,
    // both in TreePath and in the stored setting.
    first->SetTreePath(sheet);
    EXPECT_EQ(first->TreePath(), sub);
    EXPECT_EQ(AppSettings->GetString(kSection, QStringLiteral("StartFolder"), QString()), sub);

    // the breadcrumb: a button per folder down to the current one, each going there
    QStringList crumbs;
    QToolButton *parentCrumb = nullptr;
    // Crumb buttons are found by the object name "crumb". Each keeps its target folder in the
    // "path" property.
    for (QToolButton *b : first->breadcrumb->findChildren<QToolButton *>(QStringLiteral("crumb"))) {
        crumbs << b->text();
        if (b->property("path").toString() == FDir.filePath(QStringLiteral("Выписки")))
            parentCrumb = b;
    }
    // Three or more crumbs: the root "/", the folders in between, then Выписки and 2024 as the
    // last two.
    ASSERT_GE(crumbs.size(), 3);
    EXPECT_EQ(crumbs.first(), QStringLiteral("/"));
    EXPECT_EQ(crumbs.mid(crumbs.size() - 2), QStringList({Text("Выписки"), QStringLiteral("2024")}));
    ASSERT_NE(parentCrumb, nullptr);
    parentCrumb->click();
    EXPECT_EQ(first->TreePath(), FDir.filePath(QStringLiteral("Выписки")));
    // The tree is moved back to sub before the frame is destroyed, so sub is what the next frame
    // reads.
    first->SetTreePath(sub);
    first.reset();

    // the next frame of this kind starts where the last one was
    auto second = NewFrame();
    EXPECT_EQ(second->TreePath(), sub);
    EXPECT_EQ(second->tree->currentIndex(), second->treeModel->index(sub));
    second.reset();

    // a start folder removed meanwhile: its nearest existing parent
    QDir(sub).removeRecursively();
    auto third = NewFrame();
    EXPECT_EQ(third->TreePath(), FDir.filePath(QStringLiteral("Выписки")));
}

TEST_F(UploadFrameTest, RowUnderThePointerStaysWhileFoldersChange)
{
    ParseTestServer server;
    UseServer(server);
    const QString folder = FDir.filePath(QStringLiteral("Выписки"));
    // There are 30 files, m10 to m39, plus z.xls, which gives the 31 rows waited for below, with
    // z.xls sorted last.
    for (int i = 10; i < 40; ++i)
        WriteFile(QStringLiteral("Выписки/m%1.xls").arg(i));
    const QString target = WriteFile(QStringLiteral("Выписки/z.xls"), QByteArray("z bytes"));
    // Rows below it too: at the very end of the tree there is no room to scroll into.
    const QString below = FDir.filePath(QStringLiteral("Я"));
    for (int i = 10; i < 70; ++i)
        WriteFile(QStringLiteral("Я/%1.xls").arg(i));
    auto f = NewFrame();
    f->SetTreePath(folder);
    const QModelIndex folderIndex = f->treeModel->index(folder);
    // Expanding the large folder below gives the view room to scroll further down.
    f->tree->expand(f->treeModel->index(below));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return f->treeModel->rowCount(folderIndex) == 31 && f->treeModel->rowCount(f->treeModel->index(below)) == 60;
    }));

    // the pointer rests on z.xls (once in the tree, the view no longer scrolls by itself)
    // (other folders of the path may still be loading meanwhile). The pointer moves
    // through the window system, as the user's does.
    QWindow *window = f->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    // QTest mouse events on a QWindow take window coordinates, so viewport points are mapped into
    // the top-level window.
    auto inWindow = [&](QPoint p) { return f->tree->viewport()->mapTo(f->window(), p); };
    // The pointer first goes to a corner, so the following move is a real change of position.
    QTest::mouseMove(window, inWindow(QPoint(5, 5)));
    QPoint at;
    // The scroll and move are redone on every try, because rows can still shift while other
    // folders of the path load.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QModelIndex row = f->treeModel->index(target);
        f->tree->scrollTo(row, QAbstractItemView::PositionAtCenter);
        at = f->tree->visualRect(row).center();
        QTest::mouseMove(window, inWindow(at));
        return f->treeModel->filePath(f->tree->indexAt(at)) == target;
    }));
    // The scroll position is saved so the test can show that the view later moved to keep z.xls
    // under the pointer.
    const int scrolled = f->tree->verticalScrollBar()->value();

    // files and a folder appear above it, and one goes away
    for (int i = 0; i < 10; ++i)
        WriteFile(QStringLiteral("Выписки/a%1.xls").arg(i));
    QDir().mkpath(folder + QStringLiteral("/2024"));
    QFile::remove(folder + QStringLiteral("/m10.xls"));
    // sorted in: z.xls is the last of 41 rows, ten rows further down than before
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return f->treeModel->rowCount(folderIndex) == 41 && f->treeModel->index(target).row() == 40;
    })) << f->treeModel->rowCount(folderIndex);
    QCoreApplication::processEvents();
    // The scroll bar has changed, yet the same point still hits z.xls, so the view compensated for
    // the rows added above.
    EXPECT_NE(f->tree->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(f->treeModel->filePath(f->tree->indexAt(at)), target);

    // a double click where the pointer is opens the file the pointer is on
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, inWindow(at));
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, inWindow(at));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests == 1; }));
    EXPECT_EQ(server.fileName, "z.xls");
    EXPECT_EQ(server.fileContent, "z bytes");
}

// The start balance is spliced into the JSON as raw text. Quoted strings, bare numbers and null
// all go through the same member.
TEST_F(UploadFrameTest, StartBalanceIsShownAsMoneyAndOtherTextAsItCame)
{
    ParseTestServer server;
    UseServer(server);
    auto f = NewFrame();
    const QString file = WriteFile(QStringLiteral("a.xlsx"));
    server.scenario = ParseTestServer::Custom;
    const std::pair<const char *, const char *> cases[] = {
        {R"("1200.00")", "1\u00A0200,00"}, {"1200", "1\u00A0200,00"},
        {R"("-15,5")", "-15,50"},          {"0.01", "0,01"},
        {R"("нет данных")", "нет данных"}, {"null", ""},
    };
    for (const auto &[balance, shown] : cases) {
        server.customReply =
            std::string(R"({"status":"ok","data":{"startBalance":)") + balance + R"(,"debts":[],"payments":[]}})";
        Upload(*f, file);
        EXPECT_EQ(f->lblStartBalance->text(), Text(shown)) << balance;
    }
}

TEST_F(UploadFrameTest, ACutPackedReplyIsReportedAsDamagedNotAsAMissingService)
{
    // This server sends a packed reply that is cut short. The provider sets no total time-out, so
    // the frame's default applies.
    tvtest::CutPackedReplyServer raw;
    const QString base = raw.BaseUrl();
    TframeCalc_TVUploadTest::SetServiceProvider([base] {
        TParseService s;
        s.baseUrl = base;
        s.token = QString::fromLatin1(tvtest::kParseToken);
        return s;
    });
    auto f = NewFrame();
    Upload(*f, WriteFile(QStringLiteral("a.xls")));
    EXPECT_EQ(f->resPageControl->currentWidget(), f->tsNoData);
    EXPECT_TRUE(f->lblError->text().startsWith(Text("Ответ сервиса разбора документов поврежден")))
        << f->lblError->text().toStdString();
    // The damaged reply must not be worded as "service unavailable".
    EXPECT_FALSE(f->lblError->text().contains(Text("недоступен")));
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].contains(Text("поврежден")));
}

TEST_F(UploadFrameTest, CancelEndsTheWaitAtOnceAndThePageNeverShowsAnotherFilesResultUnnamed)
{
    ParseTestServer server;
    // A 60 s time-out lets only Cancel end this wait. The stall lasts 30 s.
    UseServer(server, 60000);
    auto f = NewFrame();
    const QString first = WriteFile(QStringLiteral("Выписка февраль.xlsx"));
    const QString file = WriteFile(QStringLiteral("Выписка март.xlsx"));
    Upload(*f, first);
    ASSERT_EQ(f->resPageControl->currentWidget(), f->tsData);
    EXPECT_EQ(f->lblFile->text(), Text("Файл: «Выписка февраль.xlsx»"));

    // the service stalls: the upload starts and returns, the wait is a bar in the frame
    server.scenario = ParseTestServer::Stall;
    server.stallMs = 30000;
    f->ParseAndShowFile(file);
    // ParseAndShowFile returns while the request is still running, and the frame shows its own
    // wait bar instead of a modal dialog.
    ASSERT_TRUE(f->RunWaiting());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(f->lblRunWait->text(), Text("Разбор файла «Выписка март.xlsx» сервисом разбора документов…"));
    EXPECT_FALSE(f->tree->isEnabled());
    // the previous file's reply is gone at once, not shown as if it were this one's
    EXPECT_EQ(f->resPageControl->currentWidget(), f->tsNoData);
    EXPECT_EQ(Labels(*f), QStringList(5, QString()));
    EXPECT_EQ(f->mds->rowCount(), 0);
    EXPECT_TRUE(f->lblFile->text().isEmpty());
    // Cancel waits until the server has taken the second request, so it interrupts a request in
    // flight.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests == 2; }, 10000));

    // The cancel time is only printed. The EXPECT right after the click checks that it takes
    // effect without running the event loop.
    QElapsedTimer clock;
    clock.start();
    f->btnRunWaitCancel->click();
    EXPECT_FALSE(f->RunWaiting());
    EXPECT_TRUE(f->tree->isEnabled());
    std::printf("«Отмена» took %lld ms\n", static_cast<long long>(clock.elapsed()));
    EXPECT_EQ(f->resPageControl->currentWidget(), f->tsNoData);
    EXPECT_EQ(f->lblError->text(), Text("Разбор файла «Выписка март.xlsx» отменен."));
    EXPECT_EQ(Labels(*f), QStringList(5, QString()));
    // the answer, if it came, is dropped
    ASSERT_TRUE(QTest::qWaitFor([] { return BackgroundWorksRunning() == 0; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(f->lblError->text(), Text("Разбор файла «Выписка март.xlsx» отменен."));
    EXPECT_TRUE(FMessages.isEmpty());
    // Cancel sends no new request: the count stays at the two uploads.
    EXPECT_EQ(server.requests, 2);
}

TEST_F(UploadFrameTest, DoubleClicksDuringTheWaitSendNothing)
{
    ParseTestServer server;
    UseServer(server, 60000);
    const QString folder = FDir.filePath(QStringLiteral("Выписки"));
    const QString first = WriteFile(QStringLiteral("Выписки/a.xls"), QByteArray("a bytes"));
    const QString second = WriteFile(QStringLiteral("Выписки/b.xls"), QByteArray("b bytes"));
    auto f = NewFrame();
    f->SetTreePath(folder);
    // Both files must be loaded as rows before the pointer can aim at them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->treeModel->rowCount(f->treeModel->index(folder)) == 2; }));
    QWindow *window = f->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    // The row is scrolled into view first, then its centre is returned in window coordinates.
    auto pointAt = [&](const QString &path) {
        const QModelIndex row = f->treeModel->index(path);
        f->tree->scrollTo(row);
        return f->tree->viewport()->mapTo(f->window(), f->tree->visualRect(row).center());
    };

    server.scenario = ParseTestServer::Stall;
    // A 1.5 s stall keeps the wait going while the clicks on b.xls happen.
    server.stallMs = 1500;
    // A double click on a.xls. The file model may still re-sort its rows between the two
    // clicks on a busy machine, and a double click split over two rows opens nothing:
    // then it is made again.
    for (int attempt = 0; attempt < 10 && !f->RunWaiting(); ++attempt) {
        QPoint at;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            at = pointAt(first);
            QTest::mouseMove(window, at);
            // The window point is mapped back into the viewport, to check that the row under it
            // really is a.xls.
            return f->treeModel->filePath(f->tree->indexAt(f->tree->viewport()->mapFrom(f->window(), at))) == first;
        }));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
    }
    ASSERT_TRUE(f->RunWaiting());
    // double clicks on the other file through the window system, and a call from code:
    // the tree is off and one file at a time goes to the service
    for (int i = 0; i < 3; ++i) {
        const QPoint at = pointAt(second);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
        // A direct call during the wait is ignored too: the wait text still names a.xls.
        f->ParseAndShowFile(second);
        EXPECT_EQ(f->lblRunWait->text(), Text("Разбор файла «a.xls» сервисом разбора документов…"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f->RunWaiting(); }, 60000));
    // Only a.xls was sent, and its reply fills the data page.
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(server.fileName, "a.xls");
    EXPECT_EQ(f->resPageControl->currentWidget(), f->tsData);
    EXPECT_EQ(f->lblFile->text(), Text("Файл: «a.xls»"));

    // nothing comes later either
    QTest::qWait(300);
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(server.fileName, "a.xls");
}

} // namespace
