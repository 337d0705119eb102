// The late-delivery penalty frame with its widgets (offscreen): the register
// pick, the periods grid, the key-rate and court look-ups against local servers,
// Run with its document, save and load of every key, and the penalty figures
// against an independent computation.

#include "frames/dailyfine/APPFrameCalc_DailyFine.h"

#include "../../richtext/DocxRead.h"
#include "LookupServer.h"
#include "StallServers.h"
#include "core/CalcError.h"
#include "deklin/DeklinFIO.h"
#include "frames/dailyfine/DailyFineRanking.h"
#include "shell/TDocumentView.h"
#include "shell/TNullDateEdit.h"
#include "services/APPCalcFile.h"
#include "services/APPConfig.h"
#include "shell/APPHelpers.h"
#include "shell/BackgroundTask.h"
#include "services/APPTemplates.h"
#include "services/FrameRegistry.h"
#include "services/INISettings.h"
#include "services/ReferenceData.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QTest>
#include <QRegularExpression>
#include <QToolButton>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

using namespace tv;
using namespace tv::dailyfine;
using lookuptest::TLookupServer;
using lookuptest::TRateReply;

// gtest prints the values of a failed comparison through a PrintTo it finds by argument-dependent
// lookup. Placing these overloads in Qt's namespace lets a failing EXPECT_EQ on two QStrings show
// the text in quotes rather than raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
// Dates print in the same dd.MM.yyyy form the tests write them in, so a failed date comparison
// reads like the literals beside it.
inline void PrintTo(const QDate &d, std::ostream *os)
{
    *os << d.toString(QStringLiteral("dd.MM.yyyy")).toStdString();
}
QT_END_NAMESPACE

namespace {

// Parses a test date written as dd.MM.yyyy. A malformed literal gives an invalid QDate instead of
// failing here, so the mistake shows up as a failed comparison in the test that used it.
QDate d(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy"));
}

// The developers of the register, written to prog/data/erz.json in SetUp and read by
// TReferenceData. devId is the key that the objects in kKn refer to.
const char *const kErz = R"([
{"devId":1,"shortForm":"ООО","devFullCleanNm":"СЗ Северный берег","devInn":"7701234567","devOgrn":"1027700000001","devLegalAddr":"г. Москва, ул. Тверская, д. 1"},
{"devId":2,"shortForm":"АО","devFullCleanNm":"СЗ Южный берег","devInn":"7707654321","devOgrn":"1027700000002","devLegalAddr":"г. Москва, ул. Арбат, д. 2"},
{"devId":3,"shortForm":"ООО","devFullCleanNm":"Северная звезда","devInn":"7800000003","devOgrn":"1027800000003","devLegalAddr":"г. Санкт-Петербург, Невский пр., д. 3"}
])";
// Developer 1 owns one object (10), developer 2 owns two (11 and 12) and developer 3 owns one
// (13). Object 12 has no completion date. The pick tests rely on these counts: a one-object
// developer fills the object field, a two-object developer leaves it empty, and object 12 leaves
// the dates alone.
const char *const kKn = R"([
{"objId":10,"devId":1,"objAddr":"г. Москва, ул. Лесная, д. 5","objCommercNm":"ЖК «Берег», корпус 1","objReady100PercDt":"2023-03-10"},
{"objId":11,"devId":2,"objAddr":"г. Москва, ул. Полевая, д. 7","objCommercNm":"ЖК «Юг», корпус 1","objReady100PercDt":"2024-06-01"},
{"objId":12,"devId":2,"objAddr":"г. Москва, ул. Полевая, д. 9","objCommercNm":"ЖК «Юг», корпус 2"},
{"objId":13,"devId":3,"objAddr":"г. Санкт-Петербург, ул. Морская, д. 1","objCommercNm":"ЖК «Звезда»","objReady100PercDt":"2022-12-01"}
])";

// These are the texts the frame shows for the register's developers: short form, quoted name, INN
// and OGRN. The pick fields are set to these exact strings to stand for a register pick.
const QString kDev1 = QStringLiteral("ООО \"СЗ Северный берег\" ИНН 7701234567 ОГРН 1027700000001");
const QString kDev2 = QStringLiteral("АО \"СЗ Южный берег\" ИНН 7707654321 ОГРН 1027700000002");
const QString kDev3 = QStringLiteral("ООО \"Северная звезда\" ИНН 7800000003 ОГРН 1027800000003");
// These are the texts the frame shows for objects: the commercial name followed by the address.
const QString kObj10 = QStringLiteral("ЖК «Берег», корпус 1 г. Москва, ул. Лесная, д. 5");
const QString kObj11 = QStringLiteral("ЖК «Юг», корпус 1 г. Москва, ул. Полевая, д. 7");
const QString kObj12 = QStringLiteral("ЖК «Юг», корпус 2 г. Москва, ул. Полевая, д. 9");

// The frame's widgets, found by their object names.
struct TUi
{
    QTabWidget *pgctrlParams = nullptr;
    QLineEdit *dgSum = nullptr;
    QLabel *lblKeyRateGetInfo = nullptr;
    TNullDateEdit *dtPeriodStart = nullptr;
    TNullDateEdit *dtPeriodFinish = nullptr;
    QLineEdit *edKeyRate = nullptr;
    QToolButton *btKeyRate = nullptr;
    QComboBox *cbPeriodOpt = nullptr;
    QTableWidget *grdPeriods = nullptr;
    QAction *actAddRec = nullptr;
    QAction *actDelRec = nullptr;
    QAction *actClear = nullptr;
    QCheckBox *chbFivePercentLimit = nullptr;
    QTableWidget *grdRateCaps = nullptr;
    QAction *actAddCap = nullptr;
    QAction *actDelCap = nullptr;
    QAction *actClearCaps = nullptr;
    QComboBox *cbLawStatus = nullptr;
    QWidget *pnlOrgData = nullptr;
    QWidget *pnlPersonData = nullptr;
    QLineEdit *edOrgTitle = nullptr;
    QLineEdit *edPayerLastName = nullptr;
    QLineEdit *edPayerFirstName = nullptr;
    QLineEdit *edPayerMiddleName = nullptr;
    QLineEdit *edPayerAddress = nullptr;
    // TDevEdit and TComboBox are the frame's own widget types. They are looked up by object name
    // like the standard widgets.
    TDevEdit *edDevTitle = nullptr;
    QToolButton *btClearDev = nullptr;
    TComboBox *edObjAddress = nullptr;
    QToolButton *btClearDevAddr = nullptr;
    QLabel *lblNoInternetForAutoCourt = nullptr;
    QRadioButton *rdCourtByPayer = nullptr;
    QRadioButton *rdCourtByDev = nullptr;
    QRadioButton *rdCourtByObj = nullptr;
    QPlainTextEdit *memCourtByPayerData = nullptr;
    QPlainTextEdit *memCourtByDevData = nullptr;
    QPlainTextEdit *memCourtByObjData = nullptr;
};

// EXPECT_NE is used rather than ASSERT because gtest's ASSERT macros return from the enclosing
// function and so need a void one. A missing widget is recorded as a failure carrying its object
// name, and a null pointer is returned.
template <class W>
W *Find(const TframeCalc_DailyFine &frame, const char *name)
{
    W *w = frame.findChild<W *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Every widget is found afresh on each call, so tests can write Ui(f) anywhere without keeping
// pointers across frames. Each call costs one findChild per field of TUi.
TUi Ui(const TframeCalc_DailyFine &frame)
{
    TUi u;
    u.pgctrlParams = Find<QTabWidget>(frame, "pgctrlParams");
    u.dgSum = Find<QLineEdit>(frame, "dgSum");
    u.lblKeyRateGetInfo = Find<QLabel>(frame, "lblKeyRateGetInfo");
    u.dtPeriodStart = Find<TNullDateEdit>(frame, "dtPeriodStart");
    u.dtPeriodFinish = Find<TNullDateEdit>(frame, "dtPeriodFinish");
    u.edKeyRate = Find<QLineEdit>(frame, "edKeyRate");
    u.btKeyRate = Find<QToolButton>(frame, "btKeyRate");
    u.cbPeriodOpt = Find<QComboBox>(frame, "cbPeriodOpt");
    u.grdPeriods = Find<QTableWidget>(frame, "grdPeriods");
    u.actAddRec = Find<QAction>(frame, "actAddRec");
    u.actDelRec = Find<QAction>(frame, "actDelRec");
    u.actClear = Find<QAction>(frame, "actClear");
    u.chbFivePercentLimit = Find<QCheckBox>(frame, "chbFivePercentLimit");
    u.grdRateCaps = Find<QTableWidget>(frame, "grdRateCaps");
    u.actAddCap = Find<QAction>(frame, "actAddCap");
    u.actDelCap = Find<QAction>(frame, "actDelCap");
    u.actClearCaps = Find<QAction>(frame, "actClearCaps");
    u.cbLawStatus = Find<QComboBox>(frame, "cbLawStatus");
    u.pnlOrgData = Find<QWidget>(frame, "pnlOrgData");
    u.pnlPersonData = Find<QWidget>(frame, "pnlPersonData");
    u.edOrgTitle = Find<QLineEdit>(frame, "edOrgTitle");
    u.edPayerLastName = Find<QLineEdit>(frame, "edPayerLastName");
    u.edPayerFirstName = Find<QLineEdit>(frame, "edPayerFirstName");
    u.edPayerMiddleName = Find<QLineEdit>(frame, "edPayerMiddleName");
    u.edPayerAddress = Find<QLineEdit>(frame, "edPayerAddress");
    u.edDevTitle = Find<TDevEdit>(frame, "edDevTitle");
    u.btClearDev = Find<QToolButton>(frame, "btClearDev");
    u.edObjAddress = Find<TComboBox>(frame, "edObjAddress");
    u.btClearDevAddr = Find<QToolButton>(frame, "btClearDevAddr");
    u.lblNoInternetForAutoCourt = Find<QLabel>(frame, "lblNoInternetForAutoCourt");
    u.rdCourtByPayer = Find<QRadioButton>(frame, "rdCourtByPayer");
    u.rdCourtByDev = Find<QRadioButton>(frame, "rdCourtByDev");
    u.rdCourtByObj = Find<QRadioButton>(frame, "rdCourtByObj");
    u.memCourtByPayerData = Find<QPlainTextEdit>(frame, "memCourtByPayerData");
    u.memCourtByDevData = Find<QPlainTextEdit>(frame, "memCourtByDevData");
    u.memCourtByObjData = Find<QPlainTextEdit>(frame, "memCourtByObjData");
    return u;
}
// This overload takes the unique_ptr that NewFrame returns, so tests can write Ui(f) without
// dereferencing.
TUi Ui(const std::unique_ptr<TframeCalc_DailyFine> &frame)
{
    return Ui(*frame);
}

// The court look-up reply has one magistrate's court and its parent district court. Small
// penalties are expected to pick the court's own name and address, and larger ones the parent's.
const QString kCourtsReply =
    QStringLiteral(R"({"status":"ok","data":[{"name":"Судебный участок № 5","address":"Москва, ул. Судебная, 5",)"
                   R"("parent":{"name":"Тверской районный суд","address":"Москва, ул. Цветной бульвар, 25А"}}]})");

// Each test gets services pointed at closed local ports, a message sink that records and answers,
// a file dialog that returns FDialogAnswer, and a register built from kErz and kKn in a fresh
// temporary directory.
class DailyFineFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The configuration is initialised before the SetService calls below, which write through
        // tv::AppSettings.
        tv::InitAppConfig();
        ASSERT_TRUE(FDir.isValid());
        SetService(kInternetProbeUrl, QStringLiteral("http://127.0.0.1:1/")); // offline
        SetService(kKeyRateUrl, QStringLiteral("http://127.0.0.1:1"));
        // An empty court URL means the court look-up is not configured. RunBuildsTheDocument
        // checks the «не задан» label that this produces.
        SetService(kCourtLookupUrl, QString());
        // Message boxes never appear. Each text and caption is appended to FMessages and
        // FCaptions, and FAnswer is returned as the button pressed. The previous sink is kept for
        // TearDown.
        FOldSink = tv::SetMessageSink(
            [this](QMessageBox::Icon, const QString &caption, const QString &text, QMessageBox::StandardButtons) {
                FMessages << text;
                FCaptions << caption;
                return FAnswer;
            });
        // File dialogs return FDialogAnswer without showing anything, so SaveAs and Word export
        // write to whatever path the test placed there.
        FOldDialog = TCalcFrameBase::SetFileDialogRunner(
            [this](QWidget *, const TFileDialogRequest &) { return FDialogAnswer; });
        // the register, read from small files of the test
        QDir().mkpath(FDir.filePath(QStringLiteral("prog/data")));
        QDir().mkpath(FDir.filePath(QStringLiteral("user")));
        // The register files go under prog/data. TReferenceData is then given the prog and user
        // directories to read from and write to.
        WriteFile(FDir.filePath(QStringLiteral("prog/data/erz.json")), kErz);
        WriteFile(FDir.filePath(QStringLiteral("prog/data/kn.json")), kKn);
        FRegister = std::make_unique<tv::TReferenceData>(FDir.filePath(QStringLiteral("prog")),
                                                         FDir.filePath(QStringLiteral("user")));
        ASSERT_TRUE(FRegister->InitReferenceDB());
        // The frame reads the register through this static pointer, so it is set before any
        // NewFrame call.
        TframeCalc_DailyFine::SetReferenceData(FRegister.get());
        // Templates are installed before any frame runs.
        // AnEarlierTemplateStillNamesTheExcludedDays overwrites one of them afterwards with its
        // own copy.
        tv::InstallTemplates();
    }

    void TearDown() override
    {
        // The static pointer is cleared before the fixture destroys FRegister, so nothing left
        // over can reach a deleted register.
        TframeCalc_DailyFine::SetReferenceData(nullptr);
        TCalcFrameBase::SetFileDialogRunner(FOldDialog);
        tv::SetMessageSink(FOldSink);
        // This undoes the empty library folder that PayerNamesAndDeclension sets, because the
        // setting outlives a single test.
        tv::SetDeklinLibFolder(QString());
    }

    // Writes one key in the services section of the global settings. Only frames that read the
    // setting after this call see the new value.
    static void SetService(const char *key, const QString &value)
    {
        tv::AppSettings->SetString(QLatin1String(tv::ServicesSection), QLatin1String(key), value);
    }

    // On failure, ASSERT_TRUE leaves only this helper. The QFile is closed, and its data written,
    // when it goes out of scope.
    static void WriteFile(const QString &path, const char *text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Points the internet probe and the key-rate URL at a local server. The probe URL gets a
    // trailing slash and the key-rate base does not. The court URL is set separately, with
    // SetService.
    void Online(const TLookupServer &server)
    {
        SetService(kInternetProbeUrl, server.Base() + QStringLiteral("/"));
        SetService(kKeyRateUrl, server.Base());
    }

    // A new frame, once its first key-rate answer is in.
    std::unique_ptr<TframeCalc_DailyFine> NewFrame()
    {
        // The callback that reports action enabled-state changes is a no-op. Tests read the same
        // state through GetCalcActionEnabled instead.
        auto f = std::make_unique<TframeCalc_DailyFine>();
        f->SetCalcActionEnabledPropNotify([](TCalcProcType, bool) {});
        // The frame is shown at a size large enough for every page to lay out. It is made the
        // active window so that focus and synthesised key events reach its widgets.
        f->resize(1400, 900);
        f->show();
        QApplication::setActiveWindow(f.get());
        // NewFrame returns only after the first key-rate answer, or the offline message, has
        // replaced the asking text. This keeps a pending request from overwriting what the test
        // types next.
        WaitKeyRate(*f);
        return f;
    }

    // Lets the window's events run until done() holds (the bound only stops a broken test).
    static bool WaitUntil(const std::function<bool()> &done)
    {
        // The 30-second bound only ends a hung test. processEvents blocks for up to 10 ms waiting
        // for an event instead of spinning. done() is evaluated once more at the end, so a
        // condition met at the deadline still counts.
        QDeadlineTimer bound(30000);
        while (!done() && !bound.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        return done();
    }
    // The label leaves the asking text once an answer, a failure or the offline notice arrives.
    // Offline this happens almost at once.
    static void WaitKeyRate(TframeCalc_DailyFine &f)
    {
        EXPECT_TRUE(WaitUntil(
            [&] { return Ui(f).lblKeyRateGetInfo->text() != QStringLiteral("Получение ключевой ставки ЦБ РФ…"); }));
    }
    // Court look-ups show «Обновляем данные по судам…» while they run. Any other text, including
    // an empty one, means the look-up has ended or was never started.
    static void WaitCourts(TframeCalc_DailyFine &f)
    {
        EXPECT_TRUE(WaitUntil(
            [&] { return Ui(f).lblNoInternetForAutoCourt->text() != QStringLiteral("Обновляем данные по судам…"); }));
    }

    // Run, and the look-ups it waits for.
    static void RunAndWait(TframeCalc_DailyFine &f)
    {
        // Run can return while the frame still waits for court look-ups (RunWaiting is then true).
        // The wait covers that, so the document is final when RunAndWait returns.
        f.GetCalcActions()->Run();
        EXPECT_TRUE(WaitUntil([&] { return !f.RunWaiting(); }));
    }

    // A natural person, a developer and an object, a price and dates.
    static void Fill(TframeCalc_DailyFine &f)
    {
        // The price is typed with grouping spaces and a decimal comma, as a user would type it.
        Ui(f).dgSum->setText(QStringLiteral("5 459 694,12"));
        Ui(f).edKeyRate->setText(QStringLiteral("20"));
        Ui(f).dtPeriodStart->setDate(d("31.12.2025"));
        Ui(f).dtPeriodFinish->setDate(d("04.08.2027"));
        // Index 1 of the law-status combo is the natural person. It shows the person panel and
        // hides the organisation one, as StartsAsANewCalculation checks.
        Ui(f).cbLawStatus->setCurrentIndex(1);
        Ui(f).edPayerLastName->setText(QStringLiteral("Иванов"));
        Ui(f).edPayerFirstName->setText(QStringLiteral("Иван"));
        Ui(f).edPayerMiddleName->setText(QStringLiteral("Иванович"));
        Ui(f).edPayerAddress->setText(QStringLiteral("г. Москва, ул. Мира, д. 1, кв. 2"));
        // kDev1 has exactly one object in the register, so this pick also fills edObjAddress with
        // kObj10. The next line sets the same text.
        Ui(f).edDevTitle->setText(kDev1);
        Ui(f).edObjAddress->setEditText(kObj10);
        // The dates are set again after the developer and object picks, so 31.12.2025 and
        // 04.08.2027 hold whatever those picks did to the date fields.
        Ui(f).dtPeriodStart->setDate(d("31.12.2025"));
        Ui(f).dtPeriodFinish->setDate(d("04.08.2027"));
    }

    // Typed key by key (the test library's own typing knows only Latin letters).
    static void Type(QWidget *w, const QString &text)
    {
        // Each character is sent as a press and release carrying the text with key code 0,
        // straight to w, so Cyrillic reaches the widget as text input. Focus is set first for
        // widgets that react to focus.
        w->setFocus();
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QApplication::sendEvent(w, &release);
        }
    }

    // Returns the document view's plain text. Tests match substrings of it rather than the whole
    // text, so layout changes elsewhere do not fail them.
    static QString Doc(TframeCalc_DailyFine &f) { return f.DocumentView()->toPlainText(); }

    // Searches the frame's report variables by name. Because ReportVariables computes them from
    // the current inputs, Var works without Run and can throw tv::CalcError when the inputs are
    // refused.
    static QString Var(TframeCalc_DailyFine &f, const char *name)
    {
        for (const auto &[key, value] : f.ReportVariables())
            if (key == QLatin1String(name))
                return value;
        // The "<missing>" sentinel tells a variable the frame does not produce apart from one that
        // is produced empty.
        return QStringLiteral("<missing>");
    }

    QTemporaryDir FDir;
    QString FDialogAnswer;
    QStringList FMessages, FCaptions;
    // The default answer, Ok, is neither Yes nor No. Tests that expect a question set FAnswer
    // before the action that asks.
    int FAnswer = QMessageBox::Ok;
    std::unique_ptr<tv::TReferenceData> FRegister;
    // The previous sink and dialog runner are kept here, so TearDown can put them back for the
    // next test.
    tv::TMessageSink FOldSink;
    TCalcFrameBase::TFileDialogRunner FOldDialog;
};

} // namespace

// RankEntries keeps the entries that contain at least one word of the query, compared
// case-insensitively as substrings, and orders them by how many words match. Ties keep their input
// order, and entries matching no word are dropped.
TEST(DevRanking, EntriesMatchingMoreWordsComeFirst)
{
    const QStringList entries = {kDev1, kDev2, kDev3, QStringLiteral("ООО \"Другой\"")};
    // With the query «север берег», kDev1 contains both words (Северный, берег) and scores 2.
    // kDev2 contains only «берег» and kDev3 only «север», so both score 1 and keep their list
    // order. The extra spaces and capitals of the query change nothing.
    EXPECT_EQ(RankEntries(QStringLiteral("  север   БЕРЕГ "), entries), (QStringList{kDev1, kDev2, kDev3}));
    EXPECT_EQ(RankEntries(QStringLiteral("берег"), entries), (QStringList{kDev1, kDev2}));
    // With the query «ооо звезда», kDev3 matches both words. kDev1 and the fourth entry match only
    // «ООО», so they follow in list order. kDev2 starts «АО», matches neither word and is dropped.
    EXPECT_EQ(RankEntries(QStringLiteral("ооо звезда"), entries), (QStringList{kDev3, kDev1, entries[3]}));
    // A query of only spaces has no words, so nothing is returned. A word that matches no entry
    // also returns nothing.
    EXPECT_TRUE(RankEntries(QStringLiteral("   "), entries).isEmpty());
    EXPECT_TRUE(RankEntries(QStringLiteral("нет"), entries).isEmpty());
}

TEST_F(DailyFineFrameTest, StartsAsANewCalculation)
{
    auto f = NewFrame();
    EXPECT_EQ(f->GetCalcTitle(), QStringLiteral("  Пени за просрочку сдачи квартиры (ст. 6 закона 214-ФЗ)"));
    // The frame's GUID is the second entry of CalcTypeGUIDs. The registry's class number 1 maps to
    // this frame class.
    EXPECT_EQ(f->GUID(), QString::fromLatin1(tv::CalcTypeGUIDs[1]));
    ASSERT_NE(tv::FrameClassOf(1), nullptr);
    EXPECT_EQ(tv::FrameClassOf(1)->className, QStringLiteral("TframeCalc_DailyFine"));
    TCalcActions *a = f->GetCalcActions();
    // the document commands wait for a document
    for (TCalcProcType op : AllCalcProcTypes) {
        // Every command exists except Open. Before any document only Run, Save and SaveAs are
        // enabled, because print, preview, export and copy all need a document.
        EXPECT_EQ(a->Exists(op), op != cptOpen) << int(op);
        EXPECT_EQ(f->GetCalcActionEnabled(op), op == cptRun || op == cptSave || op == cptSaveAs) << int(op);
    }
    // A new frame starts with the default excluded periods, of which there are three.
    EXPECT_EQ(f->Periods(), DefaultPeriods());
    EXPECT_EQ(f->Periods().size(), 3);
    EXPECT_EQ(Ui(f).dtPeriodStart->date(), QDate::currentDate());
    EXPECT_EQ(Ui(f).dtPeriodFinish->date(), QDate::currentDate());
    EXPECT_EQ(Ui(f).cbLawStatus->currentIndex(), 1);
    EXPECT_FALSE(Ui(f).pnlPersonData->isHidden());
    EXPECT_TRUE(Ui(f).pnlOrgData->isHidden());
    // offline: 7,5 stays, the field can be typed in, the label says why
    EXPECT_EQ(Ui(f).edKeyRate->text(), QStringLiteral("7,5"));
    EXPECT_FALSE(Ui(f).edKeyRate->isReadOnly());
    EXPECT_EQ(Ui(f).lblKeyRateGetInfo->text(),
              QStringLiteral("Отсутствует интернет подключение. Получение ставки с сайта ЦБ РФ недоступно. Укажите "
                             "значение ставки вручную"));
    EXPECT_TRUE(Ui(f).rdCourtByPayer->isChecked());
    EXPECT_FALSE(f->AddressesChanged());
    // With nothing typed, the developer suggestions are the whole register of three developers.
    EXPECT_EQ(Ui(f).edDevTitle->ACItems(), (QStringList{kDev1, kDev2, kDev3}));
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    // The court-info label explains the choice of court level. The test checks its closing words
    // about the magistrate and the district court.
    auto *info = f->findChild<QLabel *>(QStringLiteral("lblAutoCourtInfo"));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->text().contains(QStringLiteral("указывается мировой судья, иначе районный (городской) суд.")))
        << info->text().toStdString();
}

TEST_F(DailyFineFrameTest, DeveloperAndObjectPicks)
{
    auto f = NewFrame();
    Ui(f).pgctrlParams->setCurrentIndex(2);
    // typed words: the suggestions are ranked
    Type(Ui(f).edDevTitle, QStringLiteral("север берег"));
    // The typed words open the suggestion list. Its rows come in the order RankEntries gives for
    // the same query, as DevRanking shows.
    ASSERT_TRUE(Ui(f).edDevTitle->dropped());
    QStringList shown;
    for (int i = 0; i < Ui(f).edDevTitle->dropDown()->count(); ++i)
        shown << Ui(f).edDevTitle->dropDown()->item(i)->text();
    EXPECT_EQ(shown, (QStringList{kDev1, kDev2, kDev3}));
    // free text marks the calculation modified and the courts for refresh
    EXPECT_TRUE(f->IsModified());
    EXPECT_TRUE(f->AddressesChanged());

    // the developer with one object: it is filled in
    Ui(f).edDevTitle->HideAC(false);
    Ui(f).edDevTitle->setText(kDev1);
    // kDev1 has one object (10), so picking it fills the object and leaves exactly one entry in
    // the object combo.
    EXPECT_EQ(Ui(f).edObjAddress->currentText(), kObj10);
    EXPECT_EQ(Ui(f).edObjAddress->count(), 1);
    // The court captions carry the chosen developer's text with its legal address, and the
    // object's address.
    EXPECT_EQ(Ui(f).rdCourtByDev->text(),
              QStringLiteral("По адресу застройщика (") + kDev1 + QStringLiteral(", г. Москва, ул. Тверская, д. 1)"));
    EXPECT_EQ(Ui(f).rdCourtByObj->text(),
              QStringLiteral("По адресу объекта строительства (г. Москва, ул. Лесная, д. 5)"));

    // a developer with two objects: the combo lists both, none is chosen
    Ui(f).edDevTitle->setText(kDev2);
    EXPECT_TRUE(Ui(f).edObjAddress->currentText().isEmpty());
    EXPECT_EQ(Ui(f).edObjAddress->count(), 2);

    // both emptied: the whole register again
    Ui(f).edDevTitle->clear();
    EXPECT_EQ(Ui(f).edObjAddress->ACItems().size(), 4);
    EXPECT_EQ(Ui(f).edDevTitle->ACItems().size(), 3);

    // the object picked: its developer is the only one; its completion date goes into an
    // empty contract date, and into an empty actual date with it
    Ui(f).dtPeriodStart->setDate(QDate());
    Ui(f).dtPeriodFinish->setDate(QDate());
    Ui(f).edObjAddress->setEditText(kObj10);
    EXPECT_EQ(Ui(f).edDevTitle->text(), kDev1);
    EXPECT_EQ(Ui(f).dtPeriodStart->date(), d("10.03.2023"));
    EXPECT_EQ(Ui(f).dtPeriodFinish->date(), d("10.03.2023"));
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    // an object without a completion date leaves the dates alone
    Ui(f).edDevTitle->clear();
    Ui(f).edObjAddress->setEditText(QString());
    Ui(f).dtPeriodStart->setDate(d("01.02.2024"));
    Ui(f).dtPeriodFinish->setDate(d("01.05.2024"));
    Ui(f).edObjAddress->setEditText(kObj12);
    EXPECT_EQ(Ui(f).edDevTitle->text(), kDev2);
    EXPECT_EQ(Ui(f).dtPeriodStart->date(), d("01.02.2024"));
    EXPECT_EQ(Ui(f).dtPeriodFinish->date(), d("01.05.2024"));
    ASSERT_TRUE(f->CurrentObject().has_value());
    EXPECT_EQ(f->CurrentObject()->id, 12);
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();

    // a contract date already there is replaced only when the user says so
    struct Row
    {
        const char *contract, *actual;
        int answer;
        bool asked;
        const char *contractAfter, *actualAfter;
    };
    // Object 11 completes on 01.06.2024. In row 1 a different contract date is set and the answer
    // is No, so both dates stay. In row 2 the answer is Yes, so only the contract date becomes
    // 01.06.2024, while the later-checked actual date 01.05.2024 stays. In row 3 the contract date
    // already equals the object's date, so no question is asked.
    const Row rows[] = {
        {"15.08.2023", "01.09.2024", QMessageBox::No, true, "15.08.2023", "01.09.2024"},
        // the actual date the user typed stays, even when it comes first: Run says so
        {"15.08.2023", "01.05.2024", QMessageBox::Yes, true, "01.06.2024", "01.05.2024"},
        // the object's own date: nothing to ask
        {"01.06.2024", "01.09.2024", QMessageBox::Yes, false, "01.06.2024", "01.09.2024"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.contract) + " " + std::to_string(row.answer));
        // Both pick fields are emptied first so each row starts without a pick. FMessages is
        // cleared so only this row's question is counted.
        Ui(f).edDevTitle->clear();
        Ui(f).edObjAddress->setEditText(QString());
        Ui(f).dtPeriodStart->setDate(d(row.contract));
        Ui(f).dtPeriodFinish->setDate(d(row.actual));
        FMessages.clear();
        FAnswer = row.answer;
        // The question shows the old date and the register date. The caption is «Подтверждение».
        Ui(f).edObjAddress->setEditText(kObj11);
        if (row.asked) {
            ASSERT_EQ(FMessages.size(), 1);
            EXPECT_EQ(FMessages.constFirst(),
                      QStringLiteral("В поле «Дата передачи квартиры по договору» указано %1. Заменить на дату "
                                     "завершения строительства объекта по справочнику 01.06.2024?")
                          .arg(QString::fromLatin1(row.contract)));
            EXPECT_EQ(FCaptions.constLast(), QStringLiteral("Подтверждение"));
        } else {
            EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
        }
        EXPECT_EQ(Ui(f).edDevTitle->text(), kDev2);
        EXPECT_EQ(Ui(f).dtPeriodStart->date(), d(row.contractAfter));
        EXPECT_EQ(Ui(f).dtPeriodFinish->date(), d(row.actualAfter));
    }
    FMessages.clear();

    // the clear buttons
    QTest::mouseClick(Ui(f).btClearDev, Qt::LeftButton);
    EXPECT_TRUE(Ui(f).edDevTitle->text().isEmpty());
    QTest::mouseClick(Ui(f).btClearDevAddr, Qt::LeftButton);
    EXPECT_TRUE(Ui(f).edObjAddress->currentText().isEmpty());
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
}

// A pick from the register replaces a developer or an object typed by hand only when the
// user says so, as the completion date of an object does.
TEST_F(DailyFineFrameTest, PicksAskBeforeReplacingTypedText)
{
    // In each row the fields are cleared, the typed text is set and then a register entry is
    // picked. Exactly one question must come, and the fields afterwards follow the answer.
    auto f = NewFrame();
    Ui(f).pgctrlParams->setCurrentIndex(2);
    // Neither text is an entry of the register, so both count as typed by hand.
    const QString typedObj = QStringLiteral("ЖК «Новый», г. Москва, ул. Новая, д. 1");
    const QString typedDev = QStringLiteral("ООО \"СЗ Новый\" ИНН 7709876543");
    const QString objQuestion = QStringLiteral("В поле «Наименование и адрес объекта» указано «%1». ").arg(typedObj);
    struct Row
    {
        const char *what;
        QString dev, obj; // typed first
        bool pickDev;     // then the developer picked (else the object)
        QString picked;   // the entry picked
        QString question; // asked
        int answer;
        QString devAfter, objAfter; // the fields afterwards
    };
    // Rows 1 and 2 pick kDev1, whose only object would replace the typed object. Rows 3 and 4 pick
    // kDev2, which has two objects, so the question offers only to empty the field. Rows 5 and 6
    // pick object 10, whose developer would replace the typed developer.
    const Row rows[] = {
        {"typed object, the developer's only object: kept", QString(), typedObj, true, kDev1,
         objQuestion + QStringLiteral("Заменить на объект застройщика по справочнику «%1»?").arg(kObj10),
         QMessageBox::No, kDev1, typedObj},
        {"typed object, the developer's only object: replaced", QString(), typedObj, true, kDev1,
         objQuestion + QStringLiteral("Заменить на объект застройщика по справочнику «%1»?").arg(kObj10),
         QMessageBox::Yes, kDev1, kObj10},
        {"typed object, a developer of two objects: kept", QString(), typedObj, true, kDev2,
         objQuestion + QStringLiteral("Очистить его, чтобы выбрать один из объектов застройщика по справочнику?"),
         QMessageBox::No, kDev2, typedObj},
        {"typed object, a developer of two objects: emptied", QString(), typedObj, true, kDev2,
         objQuestion + QStringLiteral("Очистить его, чтобы выбрать один из объектов застройщика по справочнику?"),
         QMessageBox::Yes, kDev2, QString()},
        {"typed developer, an object: kept", typedDev, QString(), false, kObj10,
         QStringLiteral("В поле «Наименование» застройщика указано «%1». Заменить на застройщика объекта по "
                        "справочнику «%2»?")
             .arg(typedDev, kDev1),
         QMessageBox::No, typedDev, kObj10},
        {"typed developer, an object: replaced", typedDev, QString(), false, kObj10,
         QStringLiteral("В поле «Наименование» застройщика указано «%1». Заменить на застройщика объекта по "
                        "справочнику «%2»?")
             .arg(typedDev, kDev1),
         QMessageBox::Yes, kDev1, kObj10},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Ui(f).edDevTitle->clear();
        Ui(f).edObjAddress->setEditText(QString());
        // The contract date equals object 10's own completion date. A pick of that object
        // therefore asks nothing about dates, and the only question left is the one about the
        // typed text.
        Ui(f).dtPeriodStart->setDate(d("10.03.2023")); // the object's own date: nothing to ask of it
        Ui(f).edDevTitle->setText(row.dev);
        Ui(f).edObjAddress->setEditText(row.obj);
        FMessages.clear();
        FAnswer = row.answer;
        // Setting the exact register text stands for a pick from the suggestion list.
        if (row.pickDev)
            Ui(f).edDevTitle->setText(row.picked);
        else
            Ui(f).edObjAddress->setEditText(row.picked);
        // Exactly one question is expected: the one about the typed text, and none about the
        // dates.
        ASSERT_EQ(FMessages.size(), 1);
        EXPECT_EQ(FMessages.constFirst(), row.question);
        EXPECT_EQ(FCaptions.constLast(), QStringLiteral("Подтверждение"));
        EXPECT_EQ(Ui(f).edDevTitle->text(), row.devAfter);
        EXPECT_EQ(Ui(f).edObjAddress->currentText(), row.objAfter);
    }
    // a pick over another pick of the register asks nothing: the developer's object goes
    FMessages.clear();
    Ui(f).edDevTitle->clear();
    Ui(f).edObjAddress->setEditText(QString());
    // kDev1 fills kObj10 as a pick. Switching to kDev2, which does not own object 10, empties the
    // object silently, because both texts came from the register.
    Ui(f).edDevTitle->setText(kDev1);
    ASSERT_EQ(Ui(f).edObjAddress->currentText(), kObj10);
    Ui(f).edDevTitle->setText(kDev2);
    EXPECT_TRUE(Ui(f).edObjAddress->currentText().isEmpty());
    // an object of the picked developer stays
    Ui(f).dtPeriodStart->setDate(d("01.06.2024"));
    Ui(f).edObjAddress->setEditText(kObj11);
    Ui(f).edDevTitle->clear();
    // The developer is cleared and picked again. kObj11 belongs to kDev2, so it stays.
    Ui(f).edDevTitle->setText(kDev2);
    EXPECT_EQ(Ui(f).edObjAddress->currentText(), kObj11);
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
}

TEST_F(DailyFineFrameTest, PeriodsGridEditsMarkModified)
{
    auto f = NewFrame();
    // SaveAs gives the frame a file and an unmodified state. Each edit below is then checked
    // against a fresh save.
    FDialogAnswer = FDir.filePath(QStringLiteral("periods.tvx"));
    f->SaveAsCalc();
    ASSERT_FALSE(f->IsModified());

    // The new row is appended after the three defaults. It is marked used and runs from today to
    // tomorrow.
    Ui(f).actAddRec->trigger();
    EXPECT_TRUE(f->IsModified());
    EXPECT_TRUE(f->AddressesChanged());
    ASSERT_EQ(f->Periods().size(), 4);
    EXPECT_EQ(f->Periods().at(3), (TExcludedPeriod{true, QDate::currentDate(), QDate::currentDate().addDays(1)}));

    // deleting asks with both dates; No keeps the row
    f->SaveCalc();
    ASSERT_FALSE(f->IsModified());
    // Row 1 of the defaults is 29.03.2022 to 30.06.2023. The confirmation names both dates in that
    // form.
    Ui(f).grdPeriods->setCurrentCell(1, 1);
    FAnswer = QMessageBox::No;
    Ui(f).actDelRec->trigger();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages.constLast(), QStringLiteral("Удалить период (29.03.2022 - 30.06.2023)?"));
    EXPECT_EQ(FCaptions.constLast(), QStringLiteral("Подтверждение удаления"));
    EXPECT_EQ(f->Periods().size(), 4);
    EXPECT_FALSE(f->IsModified());
    FAnswer = QMessageBox::Yes;
    // A second attempt answered Yes removes the row and marks the frame modified.
    Ui(f).actDelRec->trigger();
    EXPECT_EQ(f->Periods().size(), 3);
    EXPECT_TRUE(f->IsModified());

    // a cell edited, the used box cleared
    f->SaveCalc();
    // Column 2 holds the finish date and column 0 the «used» check box. Each edit is read back
    // through Periods.
    Ui(f).grdPeriods->item(0, 2)->setData(Qt::EditRole, d("30.12.2020"));
    EXPECT_TRUE(f->IsModified());
    EXPECT_EQ(f->Periods().at(0).finish, d("30.12.2020"));
    f->SaveCalc();
    Ui(f).grdPeriods->item(0, 0)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(f->IsModified());
    EXPECT_FALSE(f->Periods().at(0).used);

    // restored to the defaults
    f->SaveCalc();
    // actClear replaces the list with the defaults, which counts as an edit even after a save.
    Ui(f).actClear->trigger();
    EXPECT_EQ(f->Periods(), DefaultPeriods());
    EXPECT_TRUE(f->IsModified());

    // all gone: delete is off
    while (Ui(f).grdPeriods->rowCount() > 0) {
        Ui(f).grdPeriods->setCurrentCell(0, 1);
        Ui(f).actDelRec->trigger();
    }
    EXPECT_FALSE(Ui(f).actDelRec->isEnabled());

    // text that is no table leaves the defaults
    f->SetJSONPeriods(QStringLiteral("не JSON"));
    EXPECT_EQ(f->Periods(), DefaultPeriods());
    const QList<TExcludedPeriod> one = {{false, d("01.01.2021"), d("02.01.2021")}};
    // A list encoded by EncodeExcludedPeriods is read back unchanged, including a row that is not
    // used.
    f->SetJSONPeriods(EncodeExcludedPeriods(one));
    EXPECT_EQ(f->Periods(), one);
}

TEST_F(DailyFineFrameTest, RunBuildsTheDocument)
{
    auto f = NewFrame();
    Fill(*f);
    // No court service is set, so Run finishes inside the call without waiting.
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    const QString doc = Doc(*f);
    // 01.01.2026 to 04.08.2027: 581 days, none excluded
    EXPECT_TRUE(doc.contains(QStringLiteral("Ивановым И.И."))) << doc.toStdString();
    EXPECT_TRUE(doc.contains(QStringLiteral("Иванов Иван Иванович")));
    // From 01.01.2026 to 04.08.2027 there are 365 + 216 = 581 days, and no default period excludes
    // any of them. 5 459 694,12 × 581 × 20 % / 150 = 4 229 443,04, with the last digit rounded
    // half up from 4 229 443,045.
    EXPECT_TRUE(doc.contains(QStringLiteral("4 229 443,04"))) << doc.toStdString();
    EXPECT_TRUE(doc.contains(QStringLiteral("5 459 694,12")));
    EXPECT_TRUE(doc.contains(QStringLiteral("с 01.01.2026 по 04.08.2027")));
    EXPECT_TRUE(doc.contains(QStringLiteral("581")));
    EXPECT_TRUE(doc.contains(QStringLiteral("20 % / 150 (≈ 0,1333 %)")));
    EXPECT_TRUE(doc.contains(QStringLiteral("ООО \"СЗ Северный берег\", ИНН 7701234567, ОГРН 1027700000001")));
    EXPECT_TRUE(doc.contains(QStringLiteral("г. Москва, ул. Тверская, д. 1")));
    EXPECT_TRUE(doc.contains(QStringLiteral("ЖК «Берег», корпус 1")));
    EXPECT_TRUE(doc.contains(QStringLiteral("10.03.2023")));
    // With a document present, print, export, preview, both copy commands and Save are enabled.
    for (TCalcProcType op : {cptPrint, cptExportWord, cptPreview, cptCopyAsText, cptCopyAsRtf, cptSave})
        EXPECT_TRUE(f->GetCalcActionEnabled(op)) << int(op);
    // the courts are not configured: the frame says so
    EXPECT_TRUE(Ui(f).lblNoInternetForAutoCourt->text().contains(QStringLiteral("не задан")));

    // without developer and object: their variables are empty
    Ui(f).edDevTitle->clear();
    Ui(f).edObjAddress->setEditText(QString());
    for (const char *name : {"Developer", "DeveloperInn", "DeveloperOgrn", "DeveloperAddress", "Object",
                             "ObjectCompleteDate", "ObjectAddress", "DeveloperCourt", "DeveloperCourtAddress"})
        EXPECT_TRUE(Var(*f, name).isEmpty()) << name;
    // The next Run drops the developer's text from the document but keeps the same penalty, since
    // the figure depends on neither field.
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    EXPECT_FALSE(Doc(*f).contains(QStringLiteral("Северный")));
    EXPECT_TRUE(Doc(*f).contains(QStringLiteral("4 229 443,04")));
    EXPECT_EQ(tv::FrameClassOf(1)->create != nullptr, true);
}

// The days left out are named in the document whatever the layout, and the sentence
// that says they were left out stands only when some were.
TEST_F(DailyFineFrameTest, ExcludedDaysAreNamedOnlyWhenThereAreAny)
{
    // «days» is the caption line of the delay count in the document. «sentence» is the wording
    // that appears only when some days were excluded.
    const QString days = QStringLiteral("Дней просрочки (без дней периодов, в которые неустойка не начисляется)\n");
    const QString sentence = QStringLiteral("из периода просрочки исключены");
    auto f = NewFrame();
    Fill(*f);
    // one rate across the 2020 moratorium
    Ui(f).dgSum->setText(QStringLiteral("5000000"));
    Ui(f).edKeyRate->setText(QStringLiteral("4,25"));
    Ui(f).dtPeriodStart->setDate(d("01.01.2020"));
    Ui(f).dtPeriodFinish->setDate(d("01.02.2021"));
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    QString doc = Doc(*f);
    // The count line names the excluded days after the number. The calculation line uses only the
    // 124 counted days, and the separate sentence repeats the 273 days with their span.
    for (const QString &text :
         {days + QStringLiteral("124, без 273 дней периода с 03.04.2020 по 31.12.2020\n"),
          QStringLiteral("5 000 000,00 × 124 × 4,25 % / 150 = 175 666,67"),
          QStringLiteral("Дни периодов, в которые неустойка застройщику не начисляется (постановления Правительства "
                         "Российской Федерации), из периода просрочки исключены: 273 дня (с 03.04.2020 по "
                         "31.12.2020).")})
        EXPECT_TRUE(doc.contains(text)) << text.toStdString() << "\n" << doc.toStdString();

    // no day left out: the bare number, and no sentence
    Ui(f).dtPeriodStart->setDate(d("31.12.2025"));
    // From 31.12.2025 to 31.03.2026 there are 31 + 28 + 31 = 90 days, none of them excluded. The
    // count is bare and the sentence does not appear.
    Ui(f).dtPeriodFinish->setDate(d("31.03.2026"));
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    doc = Doc(*f);
    EXPECT_TRUE(doc.contains(days + QStringLiteral("90\n"))) << doc.toStdString();
    EXPECT_FALSE(doc.contains(sentence)) << doc.toStdString();
}

// A template the user edited before the days left out had a sentence of their own
// still names them: the day count it prints carries them.
TEST_F(DailyFineFrameTest, AnEarlierTemplateStillNamesTheExcludedDays)
{
    // the user's copy, which the program never overwrites; Cyrillic as \uN? escapes
    QByteArray rtf;
    for (QChar c : QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\n"
                                  "\\pard Дней просрочки: \\\\DateRangeSummarySize\\\\\\par\n"
                                  "\\pard Неустойка: \\\\FineValue\\\\ руб.\\par\n}"))
        rtf += c.unicode() < 128 ? QByteArray(1, char(c.unicode()))
                                 : QByteArray("\\u") + QByteArray::number(c.unicode()) + '?';
    {
        // The user's copy of the simple template is written before the frame exists, so the
        // frame's Run reads this copy.
        QFile t(tv::TemplatePath(QStringLiteral("tplSimpleFineCalc.rtf")));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly | QIODevice::Truncate));
        t.write(rtf);
    }
    auto f = NewFrame();
    Fill(*f);
    Ui(f).dgSum->setText(QStringLiteral("5000000"));
    Ui(f).edKeyRate->setText(QStringLiteral("4,25"));
    Ui(f).dtPeriodStart->setDate(d("01.01.2020"));
    Ui(f).dtPeriodFinish->setDate(d("01.02.2021"));
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    // Only the two template lines appear. The excluded days still reach the text because the
    // day-count variable itself carries «124, без 273 дней…», even with no sentence of its own in
    // this template.
    EXPECT_EQ(Doc(*f), QStringLiteral("Дней просрочки: 124, без 273 дней периода с 03.04.2020 по 31.12.2020\n"
                                      "Неустойка: 175 666,67 руб."));
}

TEST_F(DailyFineFrameTest, PayerNamesAndDeclension)
{
    auto f = NewFrame();
    Fill(*f);
    struct Row
    {
        int status;
        const char *org, *last, *first, *middle;
        const char *payer, *shortName, *tp;
    };
    // Each row gives the law status, the name parts, and the expected full name, short name and
    // instrumental-case short name. Status 0 is the legal entity, whose organisation title is used
    // as it stands.
    const Row rows[] = {
        {1, "", "Иванов", "Иван", "Иванович", "Иванов Иван Иванович", "Иванов И.И.", "Ивановым И.И."},
        {1, "", "Иванова", "Мария", "Петровна", "Иванова Мария Петровна", "Иванова М.П.", "Ивановой М.П."},
        // no patronymic: the first name tells the sex
        {1, "", "Иванова", "Мария", "", "Иванова Мария", "Иванова М.", "Ивановой М."},
        {1, "", "Петров", "Пётр", "", "Петров Пётр", "Петров П.", "Петровым П."},
        // no first name: not declined, only the initials present
        {1, "", "Сидоров", "", "Сидорович", "Сидоров Сидорович", "Сидоров С.", "Сидоров С."},
        {1, "", "Сидоров", "", "", "Сидоров", "Сидоров", "Сидоров"},
        {0, "ООО \"Ромашка\"", "Иванов", "Иван", "", "ООО \"Ромашка\"", "ООО \"Ромашка\"", "ООО \"Ромашка\""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.payer);
        // The variables are read without Run after each change, since ReportVariables computes
        // them from the current inputs.
        Ui(f).cbLawStatus->setCurrentIndex(row.status);
        Ui(f).edOrgTitle->setText(QString::fromUtf8(row.org));
        Ui(f).edPayerLastName->setText(QString::fromUtf8(row.last));
        Ui(f).edPayerFirstName->setText(QString::fromUtf8(row.first));
        Ui(f).edPayerMiddleName->setText(QString::fromUtf8(row.middle));
        EXPECT_EQ(Var(*f, "Payer"), QString::fromUtf8(row.payer));
        EXPECT_EQ(Var(*f, "PayerShort"), QString::fromUtf8(row.shortName));
        EXPECT_EQ(Var(*f, "PayerShortTP"), QString::fromUtf8(row.tp));
        // The rate expression uses a 1/300 share for a legal entity and 1/150 for a natural
        // person.
        EXPECT_EQ(Var(*f, "KeyRateRaschet"),
                  row.status == 0 ? QStringLiteral("20 × 1/300") : QStringLiteral("20 × 1/150"));
    }

    // without the library Run stops with its message and the document stays as it was
    Ui(f).cbLawStatus->setCurrentIndex(1);
    Ui(f).edPayerFirstName->setText(QStringLiteral("Иван"));
    // An empty temporary folder has no declension library, so the next Run must fail. TearDown
    // restores the folder setting.
    QTemporaryDir empty;
    tv::SetDeklinLibFolder(empty.path());
    // The document is cleared first so that isEmptyDocument shows Run built nothing new after the
    // failure.
    f->DocumentView()->clearDocument();
    f->GetCalcActions()->Run();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages.constFirst(), QStringLiteral("Библиотека libDeklinUC.so не найдена."));
    EXPECT_TRUE(f->DocumentView()->isEmptyDocument());
}

TEST_F(DailyFineFrameTest, BadInputsStopRunWithAMessage)
{
    // Every way of giving no rate, whether 0, empty, blank or 0,0000, ends in this one message.
    static const char *const kNoRate = "Не указана ключевая ставка: в поле «Ключевая ставка» пусто или 0, а по "
                                       "нулевой ставке неустойка не начисляется. Укажите ключевую ставку ЦБ РФ.";
    auto f = NewFrame();
    Fill(*f);
    struct Row
    {
        std::function<void(TframeCalc_DailyFine &)> change;
        const char *message;
    };
    // Each row changes one input of a filled frame and expects exactly one message and no
    // document.
    const Row rows[] = {
        {[](TframeCalc_DailyFine &g) {
             QList<TExcludedPeriod> p = g.Periods();
             // Three default periods are already present, so the appended period with its finish
             // before its start is row 4 of the message.
             p.append({true, d("05.02.2021"), d("04.02.2021")});
             g.SetPeriods(p);
         },
         "Исключаемый период в строке 4: дата окончания (04.02.2021) раньше даты начала (05.02.2021)."},
        {[](TframeCalc_DailyFine &g) {
             // The list is replaced by a single period without a start date, so the message names
             // row 1.
             g.SetPeriods({{true, QDate(), d("04.02.2021")}});
         },
         "Исключаемый период в строке 1: не указана дата начала периода."},
        {[](TframeCalc_DailyFine &g) { Ui(g).dgSum->setText(QStringLiteral("много")); },
         "«Цена договора»: «много» — это не число: пишутся цифры и одна десятичная запятая, например 12 500,50."},
        {[](TframeCalc_DailyFine &g) { Ui(g).edKeyRate->setText(QStringLiteral("7,5%")); },
         "«Ключевая ставка»: «7,5%» — это не число: пишутся цифры и одна десятичная запятая, например 7,5."},
        {[](TframeCalc_DailyFine &g) { Ui(g).dtPeriodFinish->setDate(QDate()); },
         "Не указана дата фактической передачи квартиры."},
        // a date typed that is no date, shown red, is named as such
        {[](TframeCalc_DailyFine &g) {
             // Typing a month of 13 leaves text that is no date. Run quotes that text instead of
             // treating the field as empty.
             Ui(g).dtPeriodFinish->setFocus();
             Ui(g).dtPeriodFinish->selectAll();
             QTest::keyClicks(Ui(g).dtPeriodFinish, QStringLiteral("28.13.2022"));
         },
         "Дата фактической передачи квартиры «28.13.2022» не является датой."},
        // handed over on the contract date: no delay, no document
        {[](TframeCalc_DailyFine &g) { Ui(g).dtPeriodFinish->setDate(d("31.12.2025")); },
         "Квартира передана в день, указанный в договоре (31.12.2025): просрочки нет, неустойка не начисляется."},
        // no claim for nothing: no rate (what a look-up that got none leaves), or no day outside the moratoria
        {[](TframeCalc_DailyFine &g) { Ui(g).edKeyRate->setText(QStringLiteral("0")); }, kNoRate},
        {[](TframeCalc_DailyFine &g) { Ui(g).edKeyRate->clear(); }, kNoRate},
        {[](TframeCalc_DailyFine &g) { Ui(g).edKeyRate->setText(QStringLiteral(" ")); }, kNoRate},
        {[](TframeCalc_DailyFine &g) { Ui(g).edKeyRate->setText(QStringLiteral("0,0000")); }, kNoRate},
        {[](TframeCalc_DailyFine &g) {
             // The delay from 01.07.2024 to 30.12.2024 lies wholly inside the excluded period
             // 22.03.2024 to 31.12.2025, so no day remains to charge.
             Ui(g).dtPeriodStart->setDate(d("30.06.2024"));
             Ui(g).dtPeriodFinish->setDate(d("30.12.2024"));
         },
         "Вся просрочка с 01.07.2024 по 30.12.2024 приходится на период, в который неустойка не начисляется: с "
         "22.03.2024 по 31.12.2025 (таблица «Исключаемые периоды»). Неустойка за эту просрочку не начисляется."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.message);
        // Each row gets a fresh frame, so a change from the previous row cannot affect this one.
        auto g = NewFrame();
        Fill(*g);
        row.change(*g);
        FMessages.clear();
        g->GetCalcActions()->Run();
        ASSERT_EQ(FMessages.size(), 1);
        EXPECT_EQ(FMessages.constFirst(), QString::fromUtf8(row.message));
        EXPECT_TRUE(g->DocumentView()->isEmptyDocument());
    }
}

TEST_F(DailyFineFrameTest, SaveAndLoadEveryKey)
{
    TLookupServer server;
    Online(server);
    // The server's rate cell «16,00» is shown as «16». Fill then overwrites it with 20 before the
    // save.
    server.rateCell = "16,00";
    auto f = NewFrame();
    ASSERT_EQ(Ui(f).edKeyRate->text(), QStringLiteral("16"));
    Fill(*f);
    Ui(f).chbFivePercentLimit->setChecked(true);
    // The third period's «used» box is cleared, so the file must carry the used flags too.
    Ui(f).grdPeriods->item(2, 0)->setCheckState(Qt::Unchecked);
    Ui(f).memCourtByDevData->setPlainText(QStringLiteral("Суд застройщика\nадрес"));
    // The developer's court is chosen with text typed in its memo. CALC_COURTBYDEV is then stored
    // as «1».
    Ui(f).rdCourtByDev->click();
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    const QString doc = Doc(*f);

    FDialogAnswer = FDir.filePath(QStringLiteral("fine.tvx"));
    // SaveAs goes through the command object and takes FDialogAnswer as the file path.
    f->GetCalcActions()->SaveAs();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    EXPECT_FALSE(f->IsModified());

    // the 27 keys in their order
    {
        // The parameters are read in rowid order, which is the order in which the frame wrote
        // them.
        SQLite::Database db(FDialogAnswer.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT PARAM_NAME, PARAM_VALUE FROM CALC_PARAMS ORDER BY rowid");
        QStringList names;
        QHash<QString, QString> values;
        while (q.executeStep()) {
            names << QString::fromStdString(q.getColumn(0).getString());
            values[names.constLast()] = QString::fromStdString(q.getColumn(1).getString());
        }
        const QStringList expected = {"CALC_GUID",
                                      "CALC_DGSUM",
                                      "CALC_KEYRATE",
                                      "CALC_PERIODOPT",
                                      "CALC_PERIODSTART",
                                      "CALC_PERIODFINISH",
                                      "CALC_EXCLMODE",
                                      "CALC_PERIODSTARTEXCL",
                                      "CALC_PERIODFINISHEXCL",
                                      "CALC_PERIODSTARTEXCL2",
                                      "CALC_PERIODFINISHEXCL2",
                                      "CALC_LAWSTATUS",
                                      "CALC_ORGTITLE",
                                      "CALC_PAYERLASTNAME",
                                      "CALC_PAYERFIRSTNAME",
                                      "CALC_PAYERMIDDLENAME",
                                      "CALC_PAYERADDRESS",
                                      "CALC_DEVTITLE",
                                      "CALC_OBJADDRESS",
                                      "CALC_COURTBYPAYER",
                                      "CALC_COURTBYDEV",
                                      "CALC_COURTBYOBJ",
                                      "CALC_COURTBYPAYERNAME",
                                      "CALC_COURTBYDEVNAME",
                                      "CALC_COURTBYOBJNAME",
                                      "CALC_PERCLIMIT",
                                      "CALC_JSONPERIODS",
                                      "CALC_RATECAPS",
                                      "CALC_COURTORIGINS"};
        EXPECT_EQ(names, expected);
        // The price is stored with a point as the decimal separator and without grouping. The
        // dates are stored as dd.MM.yyyy.
        EXPECT_EQ(values["CALC_DGSUM"], QStringLiteral("5459694.12"));
        EXPECT_EQ(values["CALC_KEYRATE"], QStringLiteral("20"));
        EXPECT_EQ(values["CALC_PERIODSTART"], QStringLiteral("31.12.2025"));
        EXPECT_EQ(values["CALC_COURTBYDEV"], QStringLiteral("1"));
        EXPECT_EQ(values["CALC_PERCLIMIT"], QStringLiteral("1"));
    }

    // loaded into a new frame: same inputs, same document, no rate asked again
    const int asked = server.rateRequests;
    auto g = NewFrame();
    const int askedByNewFrame = server.rateRequests - asked;
    ASSERT_TRUE(g->LoadFromFile(FDialogAnswer));
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    EXPECT_EQ(server.rateRequests - asked, askedByNewFrame);
    EXPECT_FALSE(g->IsModified());
    // the price is shown grouped as amounts are; the file keeps it as it was
    EXPECT_EQ(Ui(g).dgSum->text(), QStringLiteral("5\u00A0459\u00A0694,12"));
    EXPECT_EQ(Ui(g).edKeyRate->text(), QStringLiteral("20"));
    EXPECT_EQ(Ui(g).dtPeriodStart->date(), d("31.12.2025"));
    EXPECT_EQ(Ui(g).dtPeriodFinish->date(), d("04.08.2027"));
    EXPECT_EQ(Ui(g).edPayerMiddleName->text(), QStringLiteral("Иванович"));
    EXPECT_EQ(Ui(g).edDevTitle->text(), kDev1);
    EXPECT_EQ(Ui(g).edObjAddress->currentText(), kObj10);
    EXPECT_TRUE(Ui(g).rdCourtByDev->isChecked());
    // Court index 1 is the developer's court, matching the checked radio button.
    EXPECT_EQ(g->SelectedCourtIndex(), 1);
    EXPECT_EQ(Ui(g).memCourtByDevData->toPlainText(), QStringLiteral("Суд застройщика\nадрес"));
    EXPECT_TRUE(Ui(g).chbFivePercentLimit->isChecked());
    EXPECT_EQ(g->Periods(), f->Periods());
    // The document comes back from the file identical to the one Run produced before saving.
    EXPECT_EQ(Doc(*g), doc);
    // After a load the addresses count as changed, so the courts are looked up again when needed.
    EXPECT_TRUE(g->AddressesChanged());
    // run again: the same document
    g->GetCalcActions()->Run();
    // Running again on the loaded inputs gives the same document, so nothing the file lost feeds
    // the calculation.
    EXPECT_EQ(Doc(*g), doc);
}

TEST_F(DailyFineFrameTest, KeyRateStatesAgainstLocalPages)
{
    TLookupServer server;
    Online(server);
    auto f = NewFrame();
    // The server's default rate cell gives 8,5, and the field stays editable after a fetched rate.
    EXPECT_EQ(Ui(f).edKeyRate->text(), QStringLiteral("8,5"));
    // fetched, and still open to the rate the court will apply
    EXPECT_FALSE(Ui(f).edKeyRate->isReadOnly());
    EXPECT_TRUE(Ui(f).lblKeyRateGetInfo->text().startsWith(QStringLiteral("(получена с сайта ЦБ РФ ")));

    // typing a date asks nothing until the user is done with it
    const int before = server.rateRequests;
    Ui(f).dtPeriodFinish->setFocus();
    Ui(f).dtPeriodFinish->selectAll();
    QTest::keyClicks(Ui(f).dtPeriodFinish, QStringLiteral("15.01.2022"));
    EXPECT_EQ(server.rateRequests, before);
    // A rate cell with a decimal point is read and shown with a comma.
    server.rateCell = "8.75";
    QTest::keyClick(Ui(f).dtPeriodFinish, Qt::Key_Return);
    WaitKeyRate(*f);
    EXPECT_EQ(server.rateRequests, before + 1);
    EXPECT_EQ(Ui(f).edKeyRate->text(), QStringLiteral("8,75"));
    {
        std::lock_guard lock(server.mutex);
        // The server records the first day asked for. For an actual date of 15.01.2022, it gets
        // 14.01.2022.
        EXPECT_EQ(server.lastFrom, "14.01.2022"); // a Saturday: the Friday's rate
    }
    // the same date again: no new request
    QTest::keyClick(Ui(f).dtPeriodFinish, Qt::Key_Return);
    // Return on the same date sends no new request: the frame remembers the last date it asked
    // for.
    EXPECT_EQ(server.rateRequests, before + 1);

    struct Row
    {
        TRateReply reply;
        bool reset;
        const char *label;
    };
    // A page with no rate, a server error, and the reply the server gives at ResetBase all leave
    // the typed rate and explain themselves in the label. The last two add the reason in
    // parentheses.
    const Row rows[] = {
        {TRateReply::Holiday, false,
         "Не удалось получить значение ставки с сайта ЦБ РФ. Укажите значение ставки вручную"},
        {TRateReply::Error500, false,
         "Не удалось получить значение ставки с сайта ЦБ РФ. Укажите значение ставки вручную ("},
        {TRateReply::Row, true, "Не удалось получить значение ставки с сайта ЦБ РФ. Укажите значение ставки вручную ("},
    };
    QDate day = d("20.01.2022");
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.reply));
        server.rateReply = row.reply;
        SetService(kKeyRateUrl, row.reset ? server.ResetBase() : server.Base());
        // The frame is saved before each row. A new date, one day later each time, makes sure a
        // request is sent.
        f->SaveCalc();
        Ui(f).edKeyRate->setText(QStringLiteral("8,75"));
        day = day.addDays(1);
        Ui(f).dtPeriodFinish->setText(day.toString(QStringLiteral("dd.MM.yyyy")));
        QTest::keyClick(Ui(f).dtPeriodFinish, Qt::Key_Return);
        WaitKeyRate(*f);
        // the value stays, the user can type one, the frame says why
        EXPECT_EQ(Ui(f).edKeyRate->text(), QStringLiteral("8,75"));
        // A failed fetch leaves the rate field editable, so the user can type the value by hand.
        EXPECT_FALSE(Ui(f).edKeyRate->isReadOnly());
        EXPECT_TRUE(Ui(f).lblKeyRateGetInfo->text().startsWith(QString::fromUtf8(row.label)))
            << Ui(f).lblKeyRateGetInfo->text().toStdString();
    }
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
}

TEST_F(DailyFineFrameTest, CourtsFromTheLookupService)
{
    TLookupServer server;
    Online(server);
    // The look-up service is the same local server as the rate. Its reply is kCourtsReply.
    SetService(kCourtLookupUrl, server.Base());
    server.courtReply = kCourtsReply.toStdString();
    auto f = NewFrame();
    Fill(*f);
    Ui(f).dgSum->setText(QStringLiteral("100000"));
    Ui(f).dtPeriodStart->setDate(d("31.12.2025"));
    // Ten days from 31.12.2025: 100 000 × 10 × 20 % / 150 = 1 333,33, which is small enough for
    // the magistrate.
    Ui(f).dtPeriodFinish->setDate(d("10.01.2026")); // 10 days: 100 000 × 10 × 20/150 % = 1 333,33

    // Showing the courts page starts the look-up. It sends three requests, one for each of the
    // payer's, developer's and object's addresses.
    Ui(f).pgctrlParams->setCurrentIndex(3);
    WaitCourts(*f);
    EXPECT_EQ(server.courtRequests, 3);
    // A look-up that got its answers clears the addresses' changed mark.
    EXPECT_FALSE(f->AddressesChanged());
    EXPECT_EQ(Ui(f).memCourtByPayerData->toPlainText(),
              QStringLiteral("Судебный участок № 5\nМосква, ул. Судебная, 5"));
    EXPECT_EQ(Ui(f).memCourtByObjData->toPlainText(), QStringLiteral("Судебный участок № 5\nМосква, ул. Судебная, 5"));
    // the last court found is chosen while the user has not chosen one
    EXPECT_TRUE(Ui(f).rdCourtByObj->isChecked());
    // With no court chosen by the user, the last court found, the object's, is selected as index
    // 2.
    EXPECT_EQ(f->SelectedCourtIndex(), 2);
    // The court variables bind «№» to its number with a no-break space.
    EXPECT_EQ(Var(*f, "DeveloperCourt"), QStringLiteral("Судебный участок №\u00a05"));

    // above 50 000: the higher court, once Run has looked the courts up for that penalty
    Ui(f).dgSum->setText(QStringLiteral("10000000"));
    // At 10 000 000 the penalty is 10 000 000 × 10 × 20 % / 150 = 133 333,33. The parent court of
    // the reply is taken once Run has looked the courts up again for that amount.
    RunAndWait(*f);
    EXPECT_EQ(Var(*f, "DeveloperCourt"), QStringLiteral("Тверской районный суд"));
    EXPECT_EQ(Var(*f, "DeveloperCourtAddress"), QStringLiteral("Москва, ул.\u00a0Цветной бульвар, 25А"));

    // the user's choice is kept through a refresh
    Ui(f).pgctrlParams->setCurrentIndex(0);
    // The user's explicit click on the payer's court is kept through the refresh that the address
    // edit causes.
    Ui(f).rdCourtByPayer->click();
    Ui(f).edPayerAddress->setText(QStringLiteral("г. Москва, ул. Мира, д. 3"));
    Ui(f).pgctrlParams->setCurrentIndex(3);
    WaitCourts(*f);
    // The address edit causes three more requests for the page, and Run's look-up had already sent
    // three. That makes nine in all.
    EXPECT_EQ(server.courtRequests, 9);
    EXPECT_TRUE(Ui(f).rdCourtByPayer->isChecked());
    EXPECT_EQ(f->SelectedCourtIndex(), 0);

    // replies without a court, and failures: the memos stay, the frame says so
    struct Row
    {
        int status;
        const char *reply;
        bool keepsChanged;
        const char *label;
    };
    // Replies that arrive but carry no usable court clear the changed mark. A 500 status or no
    // answer at all keeps the mark, so the addresses are looked up again later.
    const Row rows[] = {
        {200, R"({"status":"ok","data":[]})", false,
         "Суд не найден по адресу: дольщика, застройщика, объекта строительства"},
        {200, R"({"status":"error"})", false, "Суд не найден по адресу"},
        {200, "not json", false, "Суд не найден по адресу"},
        {200, R"([1,2])", false, "Суд не найден по адресу"},
        {500, "{}", true, "Сервис автоопределения суда не ответил"},
        {0, "", true, "Сервис автоопределения суда не ответил"},
    };
    const QString kept = Ui(f).memCourtByPayerData->toPlainText();
    EXPECT_EQ(kept, QStringLiteral("Тверской районный суд\nМосква, ул. Цветной бульвар, 25А"));
    // A short total timeout makes the row whose server sends no answer fail quickly.
    f->Client().SetTotalTimeout(1500);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.reply);
        server.courtStatus = row.status;
        server.courtReply = row.reply;
        Ui(f).pgctrlParams->setCurrentIndex(0);
        // A trailing space counts as an address edit and forces a new look-up on the courts page.
        Ui(f).edPayerAddress->setText(Ui(f).edPayerAddress->text() + QLatin1Char(' '));
        Ui(f).pgctrlParams->setCurrentIndex(3);
        WaitCourts(*f);
        EXPECT_EQ(Ui(f).memCourtByPayerData->toPlainText(), kept);
        EXPECT_EQ(f->AddressesChanged(), row.keepsChanged);
        EXPECT_TRUE(Ui(f).lblNoInternetForAutoCourt->text().startsWith(QString::fromUtf8(row.label)))
            << Ui(f).lblNoInternetForAutoCourt->text().toStdString();
    }

    // offline: nothing asked, the frame says why
    SetService(kInternetProbeUrl, QStringLiteral("http://127.0.0.1:1/"));
    // With the probe pointed at a closed port, the frame counts as offline, so no court request is
    // sent and the label says why.
    const int asked = server.courtRequests;
    Ui(f).pgctrlParams->setCurrentIndex(0);
    Ui(f).edPayerAddress->setText(QStringLiteral("г. Москва"));
    Ui(f).pgctrlParams->setCurrentIndex(3);
    WaitCourts(*f);
    EXPECT_EQ(server.courtRequests, asked);
    EXPECT_EQ(Ui(f).lblNoInternetForAutoCourt->text(),
              QStringLiteral("Интернет подключение отсутствует. Сервис автоопределения суда по адресу недоступен"));
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
}

// The penalty in the document against a computation of its own: the days counted
// one by one, the figure in exact integers.
TEST_F(DailyFineFrameTest, PenaltyFiguresAgreeWithAnIndependentComputation)
{
    auto f = NewFrame();
    Fill(*f);
    struct Row
    {
        const char *price;
        const char *rate;
        const char *contract;
        const char *actual;
    };
    // Eight price, rate and date sets are each checked for both law statuses. They cover the
    // moratoria, the rate caps and rounding. For example, 01.04.2020 to 01.01.2021 counts only
    // 02.04.2020 and 01.01.2021, because 03.04 to 31.12.2020 is excluded.
    const Row rows[] = {
        {"5459694,12", "20", "31.12.2025", "04.08.2027"},  {"3000000", "7,5", "31.12.2019", "30.06.2021"},
        {"4250000,55", "9,5", "01.02.2022", "15.09.2023"}, {"7800000", "16", "31.12.2023", "31.03.2024"},
        {"12345678,91", "21", "30.06.2023", "30.06.2026"}, {"1000000", "7,5", "31.12.2023", "01.01.2024"},
        {"2000000,01", "13", "31.07.2023", "31.08.2023"},  {"999999,99", "4,25", "01.04.2020", "01.01.2021"},
    };
    // The check uses the same default periods and caps that a new frame starts with.
    const QList<TExcludedPeriod> excluded = DefaultPeriods();
    const QList<TRateCap> caps = DefaultRateCaps();
    for (const Row &row : rows) {
        for (int status : {0, 1}) {
            SCOPED_TRACE(std::string(row.contract) + " " + row.actual + " status " + std::to_string(status));
            Ui(f).dgSum->setText(QString::fromUtf8(row.price));
            Ui(f).edKeyRate->setText(QString::fromUtf8(row.rate));
            Ui(f).dtPeriodStart->setDate(d(row.contract));
            Ui(f).dtPeriodFinish->setDate(d(row.actual));
            Ui(f).cbLawStatus->setCurrentIndex(status);

            // each day at the lesser of the key rate and the caps of that day
            qint64 days = 0;
            // Money's raw value has four decimal places. So a rate of 20 is 200000, and summing
            // those per day keeps every rate exact. 128 bits keep the product with the price exact
            // and free of overflow.
            __int128 rateSum = 0; // ten-thousandths of a per cent, summed over the days
            const qint64 key = tv::Money::parse(row.rate)->raw();
            // The days run from the day after the contract date up to and including the actual
            // date. Days inside any excluded period are skipped whether or not the period is
            // marked used, as in the defaults.
            for (QDate day = d(row.contract).addDays(1); day <= d(row.actual); day = day.addDays(1)) {
                bool out = false;
                for (const TExcludedPeriod &p : excluded)
                    out = out || (day >= p.start && day <= p.finish);
                if (out)
                    continue;
                ++days;
                qint64 rate = key;
                // A cap lowers the day's rate only when it is below the key rate. The smallest
                // applicable value is taken.
                for (const TRateCap &c : caps)
                    if (day >= c.start && day <= c.finish)
                        rate = std::min<qint64>(rate, c.rate.raw());
                rateSum += rate;
            }
            // The price's raw value divided by 100 is a whole number of kopecks.
            const __int128 kopecks = tv::Money::parse(row.price)->raw() / 100;
            const __int128 divisor = status == 0 ? 300 : 150;
            // kopecks × Σ rate% / divisor / 100, rounded half up
            const __int128 num = kopecks * rateSum;
            // The fine in kopecks is kopecks × rateSum / (divisor × 100 × 10000). For example, 100
            // 000,00 at 20 % for 10 days gives 10 000 000 × 2 000 000 / 150 000 000 = 133 333,33,
            // which becomes 133 333 kopecks.
            const __int128 den = divisor * 100 * 10000;
            // Adding half the divisor before the division rounds half up, once, on the whole sum.
            const qint64 fine = qint64((2 * num + den) / (2 * den));
            // the days counted, then those left out
            EXPECT_EQ(Var(*f, "DateRangeSummarySize").section(QLatin1Char(','), 0, 0), QString::number(days));
            // Only the figure before the first comma of the day count is compared. The text after
            // it names the excluded days.
            EXPECT_EQ(Var(*f, "FineValue"), QString::fromStdString(tv::Money::fromKopecks(fine).format(2)));
        }
    }
    // the first row: the figure of the issue, rounded once
    Ui(f).cbLawStatus->setCurrentIndex(1);
    // The first row is repeated at status 1 to pin the exact figure, 4 229 443,04, with no-break
    // spaces as shown.
    Ui(f).dgSum->setText(QStringLiteral("5459694,12"));
    Ui(f).edKeyRate->setText(QStringLiteral("20"));
    Ui(f).dtPeriodStart->setDate(d("31.12.2025"));
    Ui(f).dtPeriodFinish->setDate(d("04.08.2027"));
    EXPECT_EQ(Var(*f, "FineValue"), QStringLiteral("4\u00A0229\u00A0443,04"));
    // no delay at all: no document, and a month of 30 days
    Ui(f).dtPeriodStart->setDate(d("31.12.2023"));
    // With the same contract and actual date there is no day of delay, so computing the variables
    // throws CalcError.
    Ui(f).dtPeriodFinish->setDate(d("31.12.2023"));
    EXPECT_THROW(f->ReportVariables(), tv::CalcError);
    // From 01.08.2023 to 31.08.2023 the days 02.08 to 31.08 are counted, which makes 30.
    Ui(f).dtPeriodStart->setDate(d("01.08.2023"));
    Ui(f).dtPeriodFinish->setDate(d("31.08.2023"));
    EXPECT_EQ(Var(*f, "DateRangeSummarySize"), QStringLiteral("30"));
}

// A typed period date replaces the old one whole; an unfinished one reads as no date.
TEST_F(DailyFineFrameTest, TypedPeriodDates)
{
    auto f = NewFrame();
    // A date with single-digit day and month is accepted. A three-digit year or a 31st of April
    // gives no date.
    const std::vector<std::pair<QString, QDate>> cases = {
        {QStringLiteral("10.01.2025"), QDate(2025, 1, 10)},
        {QStringLiteral("1.2.2024"), QDate(2024, 2, 1)},
        {QStringLiteral("10.01.202"), QDate()},
        {QStringLiteral("31.04.2024"), QDate()},
    };
    for (TNullDateEdit *e : {Ui(f).dtPeriodStart, Ui(f).dtPeriodFinish}) {
        for (const auto &[typed, expected] : cases) {
            // Each case starts from another date and selects it all, so the typed text replaces
            // the old date whole.
            e->setDate(QDate(2024, 3, 17));
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, typed);
            EXPECT_EQ(e->date(), expected) << e->objectName().toStdString() << " " << typed.toStdString();
        }
    }
}

// The parties' lines of the document leave out what is not filled in: no stray commas or dots.
TEST_F(DailyFineFrameTest, PartyLinesLeaveOutEmptyParts)
{
    auto f = NewFrame();
    Fill(*f);
    // The middle name from Fill stays in every row. With no last or first name, only «Иванович» is
    // left for the plaintiff.
    const struct
    {
        const char *last, *first, *address, *line;
    } rows[] = {
        {"Иванов", "Иван", "г. Москва",
         "Истец (участник долевого строительства): Иванов Иван Иванович, адрес: г. Москва."},
        {"Иванов", "Иван", "", "Истец (участник долевого строительства): Иванов Иван Иванович."},
        {"", "", "г. Москва", "Истец (участник долевого строительства): Иванович, адрес: г. Москва."},
    };
    // Each row runs and looks for the plaintiff's line, which has no stray comma when a part is
    // missing.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line);
        Ui(f).edPayerLastName->setText(QString::fromUtf8(row.last));
        Ui(f).edPayerFirstName->setText(QString::fromUtf8(row.first));
        Ui(f).edPayerAddress->setText(QString::fromUtf8(row.address));
        f->GetCalcActions()->Run();
        const QString doc = Doc(*f);
        EXPECT_TRUE(doc.contains(QString::fromUtf8(row.line))) << doc.toStdString();
    }
    // With no name part and no developer left, the plaintiff's line keeps only the address after
    // its caption.
    Ui(f).edPayerMiddleName->clear();
    Ui(f).edDevTitle->clear();
    f->GetCalcActions()->Run();
    const QString doc = Doc(*f);
    EXPECT_TRUE(doc.contains(QStringLiteral("Истец (участник долевого строительства): адрес: г. Москва.\n")))
        << doc.toStdString();
    EXPECT_FALSE(doc.contains(QStringLiteral(": ,"))) << doc.toStdString();
    EXPECT_FALSE(doc.contains(QStringLiteral("адрес: ."))) << doc.toStdString();
    // no developer and no name: no line with nothing after its caption, the signature
    // line stays for a hand signature, and the page says what the document lacks
    EXPECT_FALSE(doc.contains(QStringLiteral("Ответчик"))) << doc.toStdString();
    // With no name, the «Расчет составлен» sentence goes. The document ends in a blank signature
    // line for a hand signature.
    EXPECT_FALSE(doc.contains(QStringLiteral("Расчет составлен"))) << doc.toStdString();
    EXPECT_TRUE(doc.endsWith(QStringLiteral("\n________________ / ________________ /"))) << doc.toStdString();
    // The note under the document names the pages still to fill. Here it names both parties.
    auto *note = f->findChild<QLabel *>(QStringLiteral("lblDocumentNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisibleTo(f.get()));
    EXPECT_EQ(note->text(), QStringLiteral("В документе не указаны истец и ответчик: заполните страницы «Дольщик "
                                           "(истец)» и «Застройщик (ответчик)»."));
    // the defendant typed: the note goes with the document it was about, and the next one names only the plaintiff
    Ui(f).edDevTitle->setText(QStringLiteral("ООО \"Дом\""));
    // Typing a developer makes the document out of date, so its note is hidden together with it.
    EXPECT_FALSE(note->isVisibleTo(f.get()));
    // The next Run names only the plaintiff as missing. The developer's line shows the typed text.
    f->GetCalcActions()->Run();
    EXPECT_EQ(note->text(), QStringLiteral("В документе не указан истец: заполните страницу «Дольщик (истец)»."));
    EXPECT_TRUE(Doc(*f).contains(QStringLiteral("Ответчик (застройщик): ООО \"Дом\".\n"))) << Doc(*f).toStdString();
    // both named: no note, and the author's sentence ends with its full stop
    Ui(f).edPayerLastName->setText(QStringLiteral("Иванов"));
    // Once both parties are named, the note disappears and the author's sentence is written with
    // the initial of the first name only, since the middle name was cleared.
    Ui(f).edPayerFirstName->setText(QStringLiteral("Иван"));
    f->GetCalcActions()->Run();
    EXPECT_FALSE(note->isVisibleTo(f.get()));
    EXPECT_TRUE(Doc(*f).contains(QStringLiteral("Расчет составлен Ивановым И.\n________________ / Иванов И. /")))
        << Doc(*f).toStdString();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
}

// The court choices show their whole names and addresses, wrapped within the page.
TEST_F(DailyFineFrameTest, CourtChoiceTextsWrapWithinThePage)
{
    auto f = NewFrame();
    Fill(*f);
    Ui(f).edDevTitle->setText(kDev1);
    Ui(f).pgctrlParams->setCurrentIndex(3);
    // Events are processed once so the new page is laid out before its geometry is measured.
    QApplication::processEvents();
    for (QRadioButton *r : {Ui(f).rdCourtByPayer, Ui(f).rdCourtByDev, Ui(f).rdCourtByObj}) {
        SCOPED_TRACE(r->text().toStdString());
        // Each radio button must end within its page. It must also be at least as tall as its
        // width requires for the wrapped caption.
        const QWidget *page = r->parentWidget();
        EXPECT_LE(r->geometry().right(), page->width());
        EXPECT_GE(r->height(), r->heightForWidth(r->width()));
    }
    // a long caption takes more than one line rather than being cut
    QRadioButton *dev = Ui(f).rdCourtByDev;
    // Doubling the caption makes it long enough to need more than one line at this width.
    dev->setText(dev->text() + QStringLiteral(" ") + dev->text());
    QApplication::processEvents();
    // The height must exceed about two lines of the font, with 2 pixels of slack, so the caption
    // wraps rather than being cut.
    EXPECT_GT(dev->height(), 2 * dev->fontMetrics().height() - 2);
    EXPECT_LE(dev->geometry().right(), dev->parentWidget()->width());
}

TEST_F(DailyFineFrameTest, InputEditsMarkTheDocumentOutOfDate)
{
    auto f = NewFrame();
    Fill(*f);
    // Every kind of input edit must mark the document out of date. The edits cover typed text,
    // dates, check boxes, the combo, court memos and radios, and the periods and caps grids with
    // their commands.
    const std::function<void(TframeCalc_DailyFine &)> edits[] = {
        [](TframeCalc_DailyFine &g) {
            // The cursor is placed at the start, so the typed 1 changes the price itself rather
            // than its decimals.
            Ui(g).dgSum->setCursorPosition(0);
            Type(Ui(g).dgSum, QStringLiteral("1"));
        },
        [](TframeCalc_DailyFine &g) { Type(Ui(g).edKeyRate, QStringLiteral("1")); },
        [](TframeCalc_DailyFine &g) { Ui(g).dtPeriodStart->setDate(d("30.12.2025")); },
        [](TframeCalc_DailyFine &g) { Ui(g).chbFivePercentLimit->toggle(); },
        [](TframeCalc_DailyFine &g) { Ui(g).cbLawStatus->setCurrentIndex(0); },
        [](TframeCalc_DailyFine &g) { Type(Ui(g).edPayerAddress, QStringLiteral("1")); },
        [](TframeCalc_DailyFine &g) { Ui(g).memCourtByPayerData->setPlainText(QStringLiteral("Суд\nадрес")); },
        [](TframeCalc_DailyFine &g) { Ui(g).rdCourtByObj->click(); },
        [](TframeCalc_DailyFine &g) { Ui(g).actClear->trigger(); },
        [](TframeCalc_DailyFine &g) { Ui(g).actAddRec->trigger(); },
        [](TframeCalc_DailyFine &g) { Ui(g).grdPeriods->item(0, 0)->setCheckState(Qt::Unchecked); },
        [](TframeCalc_DailyFine &g) { Ui(g).grdPeriods->item(1, 2)->setData(Qt::EditRole, d("01.07.2023")); },
        [](TframeCalc_DailyFine &g) {
            // The added cap becomes row 2 of the caps grid, and column 2 holds its rate.
            Ui(g).actAddCap->trigger();
            Ui(g).grdRateCaps->item(2, 2)->setData(Qt::EditRole, QStringLiteral("5"));
        },
        [](TframeCalc_DailyFine &g) { Ui(g).grdRateCaps->item(1, 2)->setData(Qt::EditRole, QStringLiteral("8")); },
        [](TframeCalc_DailyFine &g) { Ui(g).grdRateCaps->item(0, 3)->setData(Qt::EditRole, QStringLiteral("№ 1")); },
        [](TframeCalc_DailyFine &g) { Ui(g).actClearCaps->trigger(); },
        [](TframeCalc_DailyFine &g) {
            Ui(g).dtPeriodFinish->setFocus();
            Ui(g).dtPeriodFinish->selectAll();
            QTest::keyClicks(Ui(g).dtPeriodFinish, QStringLiteral("05.08.2027"));
        },
        [](TframeCalc_DailyFine &g) { Type(Ui(g).edPayerFirstName, QStringLiteral("1")); },
        [](TframeCalc_DailyFine &g) { Type(Ui(g).edDevTitle, QStringLiteral("1")); },
        [](TframeCalc_DailyFine &g) { Ui(g).edObjAddress->setEditText(QStringLiteral("ЖК «Новый»")); },
    };
    // n counts the edits, so a failure names which edit was at fault.
    int n = 0;
    for (const auto &edit : edits) {
        SCOPED_TRACE(n++);
        // A fresh Run before each edit gives a ready, up-to-date document to invalidate.
        f->GetCalcActions()->Run();
        ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
        ASSERT_FALSE(f->DocumentOutOfDate());
        ASSERT_TRUE(f->GetCalcActionEnabled(cptPrint));
        // After the edit the document is cleared and every command that uses it is off. Save stays
        // enabled so the edit can still be stored.
        edit(*f);
        EXPECT_TRUE(f->DocumentOutOfDate());
        EXPECT_TRUE(f->DocumentView()->isEmptyDocument());
        for (TCalcProcType op : {cptPrint, cptExportWord, cptPreview, cptCopyAsText, cptCopyAsRtf})
            EXPECT_FALSE(f->GetCalcActionEnabled(op)) << int(op);
        EXPECT_TRUE(f->GetCalcActionEnabled(cptSave));
    }
}

TEST_F(DailyFineFrameTest, RefusedInputsChooseNoCourt)
{
    TLookupServer server;
    Online(server);
    SetService(kCourtLookupUrl, server.Base());
    server.courtReply = kCourtsReply.toStdString();
    auto f = NewFrame();
    Fill(*f);
    // A price that is no number stops Run before any court is looked up.
    Ui(f).dgSum->setText(QStringLiteral("много"));
    f->GetCalcActions()->Run();
    ASSERT_EQ(FMessages.size(), 1);
    const QString refused =
        QStringLiteral("«Цена договора»: «много» — это не число: пишутся цифры и одна десятичная запятая, например "
                       "12 500,50.");
    EXPECT_EQ(FMessages.constFirst(), refused);
    EXPECT_EQ(server.courtRequests, 0);
    // No court is selected for a refused input, and the object's court memo stays empty.
    EXPECT_EQ(f->SelectedCourtIndex(), 0);
    EXPECT_TRUE(Ui(f).memCourtByObjData->toPlainText().isEmpty());
    // the page «Суды» says why no court is looked up, instead of choosing one for 0
    Ui(f).pgctrlParams->setCurrentIndex(3);
    // Opening the courts page still asks nothing. It shows the refusal in place of a court.
    EXPECT_EQ(server.courtRequests, 0);
    EXPECT_EQ(Ui(f).lblNoInternetForAutoCourt->text(), QStringLiteral("Суд не определен: ") + refused);
    // The addresses stay marked as changed, so a later Run with a good price looks the courts up.
    EXPECT_TRUE(f->AddressesChanged());
}

TEST_F(DailyFineFrameTest, InputsShownAreTheInputsRead)
{
    auto f = NewFrame();
    TDailyFineInputs in;
    in.Price = QStringLiteral("1500000,5");
    in.KeyRate = QStringLiteral("9,5");
    in.ContractDate = d("30.06.2023");
    in.ActualDate = d("15.01.2026");
    in.LawStatus = kLegalEntity;
    in.OrgTitle = QStringLiteral("ООО \"Ромашка\"");
    in.PayerAddress = QStringLiteral("г. Москва");
    in.DevTitle = kDev2;
    // Index 2 of the court texts is the object's court. ShowInputs must check the matching radio
    // button.
    in.SelectedCourt = 2;
    in.CourtTexts = {QString(), QStringLiteral("a"), QStringLiteral("Суд\nадрес")};
    in.FivePercentLimit = true;
    in.Periods = {{false, d("01.01.2021"), d("02.01.2021")}};
    // Showing the inputs and reading them back must give equal values, so no field is dropped or
    // reformatted on the way.
    f->ShowInputs(in);
    EXPECT_EQ(f->Inputs(), in);
    EXPECT_TRUE(Ui(f).rdCourtByObj->isChecked());
    EXPECT_FALSE(Ui(f).pnlOrgData->isHidden());
    EXPECT_TRUE(Ui(f).pnlPersonData->isHidden());
}

// The caps of the decrees in the document: each part with its days, rate, sum and
// decree, then the whole; with no cap biting the single-rate rows as before.
TEST_F(DailyFineFrameTest, DocumentShowsEachRateAndTheLimit)
{
    auto f = NewFrame();
    Fill(*f);
    Ui(f).dgSum->setText(QStringLiteral("5000000"));
    Ui(f).edKeyRate->setText(QStringLiteral("16"));
    // From 30.06.2023 to 15.01.2026 the delay starts on 01.07.2023, once the period ending
    // 30.06.2023 is over. The days 22.03.2024 to 31.12.2025 are excluded.
    Ui(f).dtPeriodStart->setDate(d("30.06.2023"));
    Ui(f).dtPeriodFinish->setDate(d("15.01.2026"));
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    QString doc = Doc(*f);
    // The first part, 01.07.2023 to 21.03.2024, is 184 + 81 = 265 days at the 7,5 % cap: 662
    // 500,00. The second part, 01.01.2026 to 15.01.2026, is 15 days at the key rate of 16 %: 80
    // 000,00. Together they make 742 500,00.
    for (const char *text :
         {"Часть периода просрочки с 01.07.2023 по 21.03.2024, дней: 265",
          "ставка не выше 7,5 % годовых, постановление Правительства РФ от 18.03.2024 № 326; в день: "
          "7,5 % / 150 (0,05 %); 5 000 000,00 × 265 × 7,5 % / 150 = 662 500,00",
          "Часть периода просрочки с 01.01.2026 по 15.01.2026, дней: 15",
          "ключевая ставка ЦБ РФ 16 % годовых; в день: 16 % / 150 (≈ 0,1067 %); 5 000 000,00 × 15 × 16 % / 150 = "
          "80 000,00",
          "Размер неустойки, руб.\n742 500,00", "составляет 742 500,00 руб."})
        EXPECT_TRUE(doc.contains(QString::fromUtf8(text))) << text << "\n" << doc.toStdString();
    EXPECT_FALSE(doc.contains(QStringLiteral("Ставка неустойки в день"))) << doc.toStdString();
    // 1 493 333,33 is 5 000 000 × 280 × 16 % / 150, the figure that ignores the caps. It must not
    // appear.
    EXPECT_FALSE(doc.contains(QStringLiteral("1 493 333,33")));

    // the 5 % limit: both figures and a word of it
    Ui(f).chbFivePercentLimit->setChecked(true);
    // With the 5 % limit, the penalty is capped at 5 % of 5 000 000, which is 250 000,00. Both
    // figures are shown.
    f->GetCalcActions()->Run();
    doc = Doc(*f);
    for (const char *text :
         {"Неустойка без ограничения, руб.\n742 500,00", "Ограничение: не более 5 % от цены договора, руб.\n250 000,00",
          "Размер неустойки, руб.\n250 000,00",
          "Неустойка ограничена 5 % от цены договора: 250 000,00 руб. вместо 742 500,00 руб."})
        EXPECT_TRUE(doc.contains(QString::fromUtf8(text))) << text << "\n" << doc.toStdString();

    // no cap bites: the rows of one rate, no parts, no limit
    Ui(f).chbFivePercentLimit->setChecked(false);
    // Over 90 days in 2026 no cap is lower than 16 %, so the document keeps the single-rate rows:
    // 5 000 000 × 90 × 16 % / 150 = 480 000,00.
    Ui(f).dtPeriodStart->setDate(d("31.12.2025"));
    Ui(f).dtPeriodFinish->setDate(d("31.03.2026"));
    f->GetCalcActions()->Run();
    doc = Doc(*f);
    EXPECT_TRUE(doc.contains(QStringLiteral("Ставка неустойки в день\n16 % / 150 (≈ 0,1067 %)"))) << doc.toStdString();
    EXPECT_TRUE(doc.contains(QStringLiteral("Расчет\n5 000 000,00 × 90 × 16 % / 150 = 480 000,00")));
    EXPECT_TRUE(doc.contains(QStringLiteral("Размер неустойки, руб.\n480 000,00")));
    EXPECT_FALSE(doc.contains(QStringLiteral("Часть периода")));
    EXPECT_FALSE(doc.contains(QStringLiteral("без ограничения")));
}

TEST_F(DailyFineFrameTest, RateCapsListEditsAndRestores)
{
    auto f = NewFrame();
    EXPECT_EQ(f->RateCaps(), DefaultRateCaps());
    // Column 2 of the caps grid holds the rate. The first default cap is 9,5.
    EXPECT_EQ(Ui(f).grdRateCaps->item(0, 2)->text(), QStringLiteral("9,5"));
    Fill(*f);
    f->SaveCalc();
    FDialogAnswer = FDir.filePath(QStringLiteral("caps.tvx"));
    f->GetCalcActions()->SaveAs();
    ASSERT_FALSE(f->IsModified());
    // Column 1 holds a cap's finish date. Editing it marks the frame modified and is read back
    // through RateCaps.
    Ui(f).grdRateCaps->item(1, 1)->setData(Qt::EditRole, d("31.01.2026"));
    EXPECT_TRUE(f->IsModified());
    EXPECT_EQ(f->RateCaps().at(1).finish, d("31.01.2026"));
    Ui(f).actAddCap->trigger();
    EXPECT_EQ(f->RateCaps().size(), 3);
    // The delete asks first. Yes removes the row that was just added, leaving two caps.
    FAnswer = QMessageBox::Yes;
    Ui(f).grdRateCaps->setCurrentCell(2, 0);
    Ui(f).actDelCap->trigger();
    EXPECT_EQ(f->RateCaps().size(), 2);
    f->GetCalcActions()->Save();
    // stored under its own key and read back
    auto g = NewFrame();
    // The caps are stored under their own key, CALC_RATECAPS, and read back equal to the saved
    // list.
    ASSERT_TRUE(g->LoadFromFile(FDialogAnswer));
    EXPECT_EQ(g->RateCaps(), f->RateCaps());
    // Clearing the caps restores the defaults and marks the loaded frame modified.
    Ui(g).actClearCaps->trigger();
    EXPECT_EQ(g->RateCaps(), DefaultRateCaps());
    EXPECT_TRUE(g->IsModified());
}

// A typed price is shown grouped as amounts are once the field is left; the file keeps it
// as it was. A price the field refuses stays as typed.
TEST_F(DailyFineFrameTest, APriceIsShownGroupedAndStoredAsItWas)
{
    auto f = NewFrame();
    Fill(*f);
    // selectAll followed by typing replaces the whole price.
    Ui(f).dgSum->selectAll();
    Type(Ui(f).dgSum, QStringLiteral("5730000"));
    // The signal is emitted directly, as leaving the field would emit it, to trigger the grouped
    // display.
    emit Ui(f).dgSum->editingFinished();
    EXPECT_EQ(Ui(f).dgSum->text(), QStringLiteral("5\u00A0730\u00A0000,00"));
    // WriteInputs writes the inputs as file parameters. The first item holds the price exactly as
    // typed, without the display formatting.
    TCalcParams params;
    WriteInputs(f->Inputs(), params);
    EXPECT_EQ(params.Items()[0].value, QStringLiteral("5730000"));
    // Texts the field refuses as a price are left exactly as typed, not reformatted.
    for (const char *refused : {"1 0 0 0", "99,999999"}) {
        Ui(f).dgSum->selectAll();
        Type(Ui(f).dgSum, QString::fromUtf8(refused));
        emit Ui(f).dgSum->editingFinished();
        EXPECT_EQ(Ui(f).dgSum->text(), QString::fromUtf8(refused));
    }
}

// A cap typed finer than four places keeps the cell as it was, never rounded into it.
TEST_F(DailyFineFrameTest, ARateCapFinerThanFourPlacesIsNotRounded)
{
    auto f = NewFrame();
    QTableWidget *grid = Ui(f).grdRateCaps;
    // The grid's delegate is driven directly. An editor is made, filled and written back, as a
    // paste past the key filter would do.
    QAbstractItemDelegate *delegate = grid->itemDelegate();
    const QModelIndex cell = grid->model()->index(0, 2);
    // «7,12345» has five decimal places and is refused, so the cell keeps 9,5. «7,1234» is taken.
    // «1 0» is refused. «12,50» is taken and shown as 12,5.
    for (const auto &[typed, kept] : {std::pair{"7,12345", "9,5"}, std::pair{"7,1234", "7,1234"},
                                      std::pair{"1 0", "7,1234"}, std::pair{"12,50", "12,5"}}) {
        // Each pair gets its own editor, which the unique_ptr deletes at the end of the iteration.
        std::unique_ptr<QWidget> editor(delegate->createEditor(grid->viewport(), QStyleOptionViewItem(), cell));
        auto *edit = qobject_cast<QLineEdit *>(editor.get());
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromUtf8(typed)); // as pasted past the key filter
        delegate->setModelData(edit, grid->model(), cell);
        EXPECT_EQ(grid->item(0, 2)->text(), QString::fromUtf8(kept)) << typed;
    }
    // The model change reaches RateCaps, so the first cap's rate is now 12,5.
    EXPECT_EQ(f->RateCaps().at(0).rate, *Money::parse("12,5"));
}

TEST_F(DailyFineFrameTest, TypedKeyRateIsKeptSavedAndMarksModified)
{
    TLookupServer server;
    Online(server);
    // The fetched cell «16,00» is shown as «16» once the first answer is in.
    server.rateCell = "16,00";
    auto f = NewFrame();
    ASSERT_EQ(Ui(f).edKeyRate->text(), QStringLiteral("16"));
    FDialogAnswer = FDir.filePath(QStringLiteral("rate.tvx"));
    f->GetCalcActions()->SaveAs();
    ASSERT_FALSE(f->IsModified());
    // The typed rate replaces the fetched one and marks the saved frame modified.
    Ui(f).edKeyRate->selectAll();
    Type(Ui(f).edKeyRate, QStringLiteral("21"));
    EXPECT_EQ(Ui(f).edKeyRate->text(), QStringLiteral("21"));
    EXPECT_TRUE(f->IsModified());
    f->GetCalcActions()->Save();
    auto g = NewFrame();
    // A loaded frame shows the typed rate 21, not a fetched one.
    ASSERT_TRUE(g->LoadFromFile(FDialogAnswer));
    EXPECT_EQ(Ui(g).edKeyRate->text(), QStringLiteral("21"));
}

// With no court service the court is typed on the page «Суды»: its first line is the
// court's name, the lines after it its address.
TEST_F(DailyFineFrameTest, TypedCourtReachesTheDocument)
{
    auto f = NewFrame();
    Fill(*f);
    Ui(f).rdCourtByDev->click();
    // The first line of the memo is the court's name. The following lines form its address.
    Ui(f).memCourtByDevData->setPlainText(
        QStringLiteral("Никулинский районный суд г. Москвы\n119192, г. Москва,\nул. Мосфильмовская, д. 2"));
    // The variables bind the abbreviations «г.», «ул.» and «д.» to the next word with no-break
    // spaces.
    EXPECT_EQ(Var(*f, "DeveloperCourt"), QStringLiteral("Никулинский районный суд г.\u00a0Москвы"));
    // The two address lines are joined with a space. The first ends in a comma, so the result
    // reads «119192, г. Москва, ул. …».
    EXPECT_EQ(Var(*f, "DeveloperCourtAddress"),
              QStringLiteral("119192, г.\u00a0Москва, ул.\u00a0Мосфильмовская, д.\u00a02"));
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    const QString doc = Doc(*f);
    EXPECT_TRUE(doc.contains(QStringLiteral("Суд\nНикулинский районный суд г. Москвы"))) << doc.toStdString();
    EXPECT_TRUE(doc.contains(QStringLiteral("Адрес суда\n119192, г. Москва, ул. Мосфильмовская, д. 2")));

    // typed on one line: the whole line is the court, and the page says how the field reads
    Ui(f).memCourtByDevData->setPlainText(QStringLiteral("Никулинский районный суд г. Москвы, ул. Мосфильмовская, 2"));
    // A single line has no address part. All of it becomes the court's name, and the address
    // variable is empty.
    EXPECT_EQ(Var(*f, "DeveloperCourt"),
              QStringLiteral("Никулинский районный суд г.\u00a0Москвы, ул.\u00a0Мосфильмовская, 2"));
    EXPECT_TRUE(Var(*f, "DeveloperCourtAddress").isEmpty());
    // The info label explains how the memo is read, so the user can split name and address over
    // lines.
    auto *info = f->findChild<QLabel *>(QStringLiteral("lblCourtTextInfo"));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->text().startsWith(QStringLiteral("В поле суда первая строка — наименование суда, следующие "
                                                       "строки — его адрес.")));
}

// No register record chosen: the developer and the object as typed reach the document.
TEST_F(DailyFineFrameTest, DeveloperTypedByHandReachesTheDocument)
{
    auto f = NewFrame();
    Fill(*f);
    // The object is emptied before the developer is typed, so the developer pick cannot bring a
    // register object along.
    Ui(f).edObjAddress->setEditText(QString());
    Ui(f).edDevTitle->setText(
        QStringLiteral("ООО \"СЗ Новый берег\" ИНН 7709876543 ОГРН 1027700000099, г. Москва, ул. Новая, д. 7"));
    Ui(f).edObjAddress->setEditText(QStringLiteral("ЖК «Новый берег», г. Москва, ул. Новая, д. 9"));
    // The typed developer matches no register entry, so there is no CurrentDeveloper.
    ASSERT_FALSE(f->CurrentDeveloper().has_value());
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    const QString doc = Doc(*f);
    // The typed developer text is split into name, INN, OGRN and address, and printed with commas
    // between the parts.
    EXPECT_TRUE(doc.contains(QStringLiteral("Ответчик (застройщик): ООО \"СЗ Новый берег\", ИНН 7709876543, ОГРН "
                                            "1027700000099, адрес: г. Москва, ул. Новая, д. 7.")))
        << doc.toStdString();
    EXPECT_TRUE(
        doc.contains(QStringLiteral("Объект долевого строительства: ЖК «Новый берег», г. Москва, ул. Новая, д. 9.")));
    EXPECT_FALSE(doc.contains(QStringLiteral("нет данных")));
}

// A file whose lists do not read: the defaults are taken, and the user is told so at once.
TEST_F(DailyFineFrameTest, UnreadableListsAreReportedWhenTheFileOpens)
{
    auto f = NewFrame();
    Fill(*f);
    FDialogAnswer = FDir.filePath(QStringLiteral("lists.tvx"));
    // The file is written first, and then two of its list values are made unreadable in place.
    ASSERT_TRUE(f->SaveAsCalc());
    {
        SQLite::Database db(FDialogAnswer.toStdString(), SQLite::OPEN_READWRITE);
        // The periods value is cut-off JSON. The caps value is a list whose entry has the wrong
        // field content.
        db.exec("UPDATE CALC_PARAMS SET PARAM_VALUE = '{\"FDBS\":' WHERE PARAM_NAME = 'CALC_JSONPERIODS'");
        db.exec("UPDATE CALC_PARAMS SET PARAM_VALUE = '[{\"start\":1}]' WHERE PARAM_NAME = 'CALC_RATECAPS'");
    }
    auto g = NewFrame();
    // A row is added before the load, so the default periods afterwards cannot be a leftover of
    // the new frame.
    Ui(g).actAddRec->trigger();
    FMessages.clear();
    ASSERT_TRUE(g->LoadFromFile(FDialogAnswer));
    // Both unreadable lists are reported in one message, one line each, as soon as the file opens.
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages.constFirst(),
              QStringLiteral("Список исключаемых периодов в файле не читается; взяты периоды по умолчанию. Проверьте "
                             "их: от них зависит размер неустойки.\nСписок ограничений ставки в файле не читается; "
                             "взяты ограничения по умолчанию. Проверьте их: от них зависит размер неустойки."));
    EXPECT_EQ(g->Periods(), DefaultPeriods());
    EXPECT_EQ(g->RateCaps(), DefaultRateCaps());
}

TEST_F(DailyFineFrameTest, ReversedDatesAndEmptyObjectParts)
{
    auto f = NewFrame();
    Fill(*f);
    // The actual date is ten days before the contract date, so Run refuses and builds no document.
    Ui(f).dtPeriodStart->setDate(d("11.05.2026"));
    Ui(f).dtPeriodFinish->setDate(d("01.05.2026"));
    f->GetCalcActions()->Run();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages.constFirst(), QStringLiteral("Дата фактической передачи квартиры (01.05.2026) раньше даты "
                                                     "передачи квартиры по договору (11.05.2026)."));
    EXPECT_TRUE(f->DocumentView()->isEmptyDocument());
    FMessages.clear();

    // A later actual date lets Run complete. The object line shows its name, address and
    // completion date.
    Ui(f).dtPeriodFinish->setDate(d("01.06.2026"));
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    EXPECT_TRUE(
        Doc(*f).contains(QStringLiteral("Объект долевого строительства: ЖК «Берег», корпус 1, адрес: г. Москва, "
                                        "ул. Лесная, д. 5; дата завершения строительства: 10.03.2023.")))
        << Doc(*f).toStdString();
    // no object: no line at all
    Ui(f).edObjAddress->setEditText(QString());
    // With no object, the whole object line is left out, together with its separators.
    f->GetCalcActions()->Run();
    EXPECT_FALSE(Doc(*f).contains(QStringLiteral("Объект долевого строительства"))) << Doc(*f).toStdString();
    EXPECT_FALSE(Doc(*f).contains(QStringLiteral(", адрес: ;")));
}

// ---- What the user typed stays theirs -----------------------------------------------

namespace {
// The texts the look-up puts into a court memo: the name on the first line and the address on the
// second. kMagistrate comes from the court itself and kDistrict from its parent in kCourtsReply.
const QString kMagistrate = QStringLiteral("Судебный участок № 5\nМосква, ул. Судебная, 5");
const QString kDistrict = QStringLiteral("Тверской районный суд\nМосква, ул. Цветной бульвар, 25А");
// A court no reply contains, typed by the user.
const QString kTypedCourt = QStringLiteral("Дзержинский районный суд Санкт-Петербурга");

// 100 000 × 10 days × 20 % / 150 = 1 333,33: the magistrate's.
void SmallPenalty(TframeCalc_DailyFine &f)
{
    // From 31.12.2025 to 10.01.2026 is 10 days: 100 000 × 10 × 20 % / 150 = 1 333,33, which is
    // below the magistrate's limit.
    Ui(f).dgSum->setText(QStringLiteral("100000"));
    Ui(f).dtPeriodStart->setDate(QDate(2025, 12, 31));
    Ui(f).dtPeriodFinish->setDate(QDate(2026, 1, 10));
}

QString KeptNote(const char *court)
{
    // The note the courts page shows when a look-up finds a court other than the one kept in the
    // payer's field.
    return QStringLiteral("По адресу дольщика сервис нашел другой суд: %1. Указанный суд не заменен; чтобы взять "
                          "найденный, очистите поле.")
        .arg(QString::fromUtf8(court));
}
} // namespace

// A court typed by hand or brought by a file is never replaced by the court a look-up
// finds: after opening the file on «Суды», on Run after an address edit, after a save
// and reopening. The page names the court found instead; a field the look-up filled
// takes its next answer.
TEST_F(DailyFineFrameTest, ATypedCourtStaysThroughEveryLookUp)
{
    TLookupServer server;
    Online(server);
    server.courtReply = kCourtsReply.toStdString();
    // The space in the file name shows that paths with spaces open like any other.
    const QString path = FDir.filePath(QStringLiteral("typed court.tvx"));
    {
        // typed while no court service is set
        auto f = NewFrame();
        // The court is typed and the file saved while no court service is set.
        Fill(*f);
        SmallPenalty(*f);
        Ui(f).memCourtByPayerData->setPlainText(kTypedCourt);
        Ui(f).rdCourtByPayer->click();
        FDialogAnswer = path;
        ASSERT_TRUE(f->SaveAsCalc());
    }
    // The court service is set only now, so the reopened frame is the first to look the courts up.
    SetService(kCourtLookupUrl, server.Base());
    auto g = NewFrame();
    ASSERT_TRUE(g->LoadFromFile(path));
    // The look-up sends three requests. The developer and object fields take the magistrate, while
    // the payer's typed court stays chosen.
    Ui(g).pgctrlParams->setCurrentIndex(3);
    WaitCourts(*g);
    EXPECT_EQ(server.courtRequests, 3);
    EXPECT_EQ(Ui(g).memCourtByPayerData->toPlainText(), kTypedCourt);
    EXPECT_EQ(Ui(g).memCourtByDevData->toPlainText(), kMagistrate);
    EXPECT_EQ(Ui(g).memCourtByObjData->toPlainText(), kMagistrate);
    EXPECT_EQ(g->SelectedCourtIndex(), 0);
    // The note names the court the look-up found for the payer's address, and says the typed one
    // was kept.
    EXPECT_EQ(Ui(g).lblNoInternetForAutoCourt->text(), KeptNote("Судебный участок № 5, Москва, ул. Судебная, 5"));

    // Run after an address edit: the typed court stays and reaches the document
    Ui(g).pgctrlParams->setCurrentIndex(1);
    // The address edit makes Run look the courts up again: three more requests, six in all.
    Ui(g).edPayerAddress->setText(Ui(g).edPayerAddress->text() + QStringLiteral(", подъезд 1"));
    RunAndWait(*g);
    EXPECT_EQ(server.courtRequests, 6);
    EXPECT_EQ(Ui(g).memCourtByPayerData->toPlainText(), kTypedCourt);
    EXPECT_TRUE(Doc(*g).contains(QStringLiteral("Суд\n") + kTypedCourt)) << Doc(*g).toStdString();

    // above the magistrate's limit: the fields the look-up filled take the higher court
    Ui(g).dgSum->setText(QStringLiteral("10000000"));
    // At 10 000 000 the penalty is 133 333,33. The fields the look-up filled move to the district
    // court, and the typed one stays.
    RunAndWait(*g);
    EXPECT_EQ(Ui(g).memCourtByPayerData->toPlainText(), kTypedCourt);
    EXPECT_EQ(Ui(g).memCourtByDevData->toPlainText(), kDistrict);
    EXPECT_EQ(Ui(g).memCourtByObjData->toPlainText(), kDistrict);
    EXPECT_EQ(Ui(g).lblNoInternetForAutoCourt->text(),
              KeptNote("Тверской районный суд, Москва, ул. Цветной бульвар, 25А"));
    EXPECT_TRUE(Doc(*g).contains(QStringLiteral("Суд\n") + kTypedCourt)) << Doc(*g).toStdString();
    // The save records which fields the look-up filled, so a reopened frame can tell them apart
    // from typed ones.
    ASSERT_TRUE(g->SaveCalc());

    // reopened: the typed court stays; the courts the look-up put in are the look-up's
    // still and take its new answer
    server.courtReply = R"({"status":"ok","data":[{"name":"Другой участок","address":"Москва",)"
                        R"("parent":{"name":"Другой районный суд","address":"Москва"}}]})";
    // The server now answers with another district court. Only the fields marked as the look-up's
    // take it.
    const QString other = QStringLiteral("Другой районный суд\nМосква");
    auto h = NewFrame();
    ASSERT_TRUE(h->LoadFromFile(path));
    RunAndWait(*h);
    EXPECT_EQ(Ui(h).memCourtByPayerData->toPlainText(), kTypedCourt);
    EXPECT_EQ(Ui(h).memCourtByDevData->toPlainText(), other);
    EXPECT_EQ(Ui(h).memCourtByObjData->toPlainText(), other);
    EXPECT_TRUE(Doc(*h).contains(QStringLiteral("Суд\n") + kTypedCourt)) << Doc(*h).toStdString();
    // a field the user empties takes the next court found
    Ui(h).memCourtByPayerData->clear();
    // An emptied payer field is no longer typed, so the next look-up fills it.
    Ui(h).pgctrlParams->setCurrentIndex(3);
    WaitCourts(*h);
    EXPECT_EQ(Ui(h).memCourtByPayerData->toPlainText(), other);
    EXPECT_EQ(Ui(h).memCourtByDevData->toPlainText(), other);
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
}

// A court typed while a look-up runs: the look-up stops, «Обновляем данные по судам…»
// goes, and the next look-up keeps the typed court.
TEST_F(DailyFineFrameTest, ACourtTypedWhileALookUpRunsStays)
{
    TLookupServer online;
    // The gate server holds each court request until Open is called. Its waiting and answered
    // counters let the test time the steps.
    lookuptest::TGateServer gate;
    Online(online);
    SetService(kCourtLookupUrl, gate.Base());
    auto f = NewFrame();
    Fill(*f);
    SmallPenalty(*f);
    Ui(f).pgctrlParams->setCurrentIndex(3);
    // The first held request shows that the look-up has started and the label is in its waiting
    // state.
    ASSERT_TRUE(WaitUntil([&] { return gate.waiting == 1; }));
    EXPECT_EQ(Ui(f).lblNoInternetForAutoCourt->text(), QStringLiteral("Обновляем данные по судам…"));
    // Typing into a court memo stops the running look-up and clears the waiting label at once.
    Type(Ui(f).memCourtByPayerData, kTypedCourt);
    EXPECT_TRUE(Ui(f).lblNoInternetForAutoCourt->text().isEmpty())
        << Ui(f).lblNoInternetForAutoCourt->text().toStdString();
    // The held request is released. Its answer must find the look-up stopped.
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return gate.answered >= 1 && tv::BackgroundWorksRunning() == 0; }));
    // The answer is queued for the window's thread. One more pass of events delivers it.
    QCoreApplication::processEvents();
    EXPECT_EQ(Ui(f).memCourtByPayerData->toPlainText(), kTypedCourt);
    // The look-up ended without use, so the addresses stay marked for the next one.
    EXPECT_TRUE(f->AddressesChanged());

    // Run asks again: the other fields are filled, the typed court stays and is chosen
    Ui(f).rdCourtByPayer->click();
    // Run asks again. The gate now answers at once with «Поздний суд», which fills the developer's
    // field but not the typed payer's.
    RunAndWait(*f);
    EXPECT_EQ(Ui(f).memCourtByPayerData->toPlainText(), kTypedCourt);
    EXPECT_EQ(Ui(f).memCourtByDevData->toPlainText(), QStringLiteral("Поздний суд\nМосква"));
    EXPECT_TRUE(Doc(*f).contains(QStringLiteral("Суд\n") + kTypedCourt)) << Doc(*f).toStdString();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
}

// A developer and an object typed by hand are looked up by the addresses their texts
// hold, as the document prints them.
TEST_F(DailyFineFrameTest, ATypedDeveloperAndObjectAreLookedUpByTheirAddresses)
{
    TLookupServer server;
    Online(server);
    SetService(kCourtLookupUrl, server.Base());
    server.courtReply = kCourtsReply.toStdString();
    auto f = NewFrame();
    Fill(*f);
    SmallPenalty(*f);
    // The typed developer text ends with an address after the OGRN. That address is what gets
    // looked up.
    Ui(f).edDevTitle->setText(
        QStringLiteral("АО \"Дом\" ИНН 7707654321 ОГРН 1027700000002, г. Москва, ул. Арбат, д. 2"));
    Ui(f).edObjAddress->setEditText(QStringLiteral("ЖК «Новый», г. Москва, ул. Новая, 1"));
    EXPECT_EQ(Ui(f).rdCourtByObj->text(),
              QStringLiteral("По адресу объекта строительства (ЖК «Новый», г. Москва, ул. Новая, 1)"));
    // The courts page sends its three look-ups in the order payer, developer, object.
    Ui(f).pgctrlParams->setCurrentIndex(3);
    WaitCourts(*f);
    QStringList asked;
    {
        std::lock_guard lock(server.mutex);
        // Each recorded request body is JSON with an «address» field. The mutex guards the list
        // the server thread writes.
        for (const std::string &body : server.bodies)
            asked << QString::fromStdString(nlohmann::json::parse(body)["address"].get<std::string>());
    }
    // The developer's address is cut from its text. The object's whole text, name included, is
    // sent, just as the object's caption shows it.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("г. Москва, ул. Мира, д. 1, кв. 2"),
                                  QStringLiteral("г. Москва, ул. Арбат, д. 2"),
                                  QStringLiteral("ЖК «Новый», г. Москва, ул. Новая, 1")}));
    EXPECT_EQ(Ui(f).memCourtByDevData->toPlainText(), kMagistrate);
    EXPECT_EQ(Ui(f).memCourtByObjData->toPlainText(), kMagistrate);
}

// A rate the user typed that a fetched rate replaces is named in the label.
TEST_F(DailyFineFrameTest, AFetchedRateThatReplacesATypedOneIsNamed)
{
    TLookupServer server;
    // The server answers 21,00, shown as 21. The first fetch replaces no typed value, so the label
    // does not say «заменена».
    server.rateCell = "21,00";
    Online(server);
    auto f = NewFrame();
    EXPECT_EQ(Ui(f).edKeyRate->text(), QStringLiteral("21"));
    EXPECT_FALSE(Ui(f).lblKeyRateGetInfo->text().contains(QStringLiteral("заменена")));
    // 16 is typed, and then a new actual date asks the server, whose answer replaces the typed
    // rate.
    Ui(f).edKeyRate->selectAll();
    Type(Ui(f).edKeyRate, QStringLiteral("16"));
    Ui(f).dtPeriodFinish->setFocus();
    Ui(f).dtPeriodFinish->selectAll();
    QTest::keyClicks(Ui(f).dtPeriodFinish, QStringLiteral("30.06.2026"));
    QTest::keyClick(Ui(f).dtPeriodFinish, Qt::Key_Return);
    WaitKeyRate(*f);
    EXPECT_EQ(Ui(f).edKeyRate->text(), QStringLiteral("21"));
    const QString label = Ui(f).lblKeyRateGetInfo->text();
    EXPECT_TRUE(label.startsWith(QStringLiteral("(получена с сайта ЦБ РФ "))) << label.toStdString();
    // The label ends by naming the typed rate, the fetched rate and the day.
    EXPECT_TRUE(label.endsWith(QStringLiteral("; ставка 16 заменена ставкой ЦБ РФ 21 на 30.06.2026")))
        << label.toStdString();

    // a page that lists the asked day and then older days: the asked day's own rate
    server.rateCell = "16,50</td>\n</tr>\n<tr>\n<td>03.08.2027</td>\n<td>21,00</td>\n</tr>\n<tr>\n"
                      "<td>02.08.2027</td>\n<td>7,50";
    // The rate cell carries extra table rows, so the page lists the asked day first and then two
    // older days. Only the first, 16,50, is taken and shown as 16,5.
    Ui(f).edKeyRate->selectAll();
    Type(Ui(f).edKeyRate, QStringLiteral("16"));
    Ui(f).dtPeriodFinish->setFocus();
    Ui(f).dtPeriodFinish->selectAll();
    QTest::keyClicks(Ui(f).dtPeriodFinish, QStringLiteral("04.08.2027"));
    QTest::keyClick(Ui(f).dtPeriodFinish, Qt::Key_Return);
    WaitKeyRate(*f);
    EXPECT_EQ(Ui(f).edKeyRate->text(), QStringLiteral("16,5"));
    EXPECT_TRUE(Ui(f).lblKeyRateGetInfo->text().endsWith(
        QStringLiteral("; ставка 16 заменена ставкой ЦБ РФ 16,5 на 04.08.2027")))
        << Ui(f).lblKeyRateGetInfo->text().toStdString();
}

// The actual hand-over date cleared: the label says that the date is missing, not that
// the site's address is not set (it is).
TEST_F(DailyFineFrameTest, ClearingTheActualDateSaysTheDateIsMissing)
{
    TLookupServer server;
    Online(server);
    auto f = NewFrame();
    ASSERT_EQ(Ui(f).edKeyRate->text(), QStringLiteral("8,5"));
    // The request count before the date is cleared. Clearing it must add none.
    const int asked = server.rateRequests;
    Ui(f).dtPeriodFinish->setFocus();
    Ui(f).dtPeriodFinish->selectAll();
    // Backspace on the selected text empties the date. Return ends the editing as an empty date.
    QTest::keyClick(Ui(f).dtPeriodFinish, Qt::Key_Backspace);
    QTest::keyClick(Ui(f).dtPeriodFinish, Qt::Key_Return);
    ASSERT_FALSE(Ui(f).dtPeriodFinish->date().isValid());
    WaitKeyRate(*f);
    // The label names the missing date, not a missing address of the site, and the rate stays as
    // it was.
    EXPECT_EQ(Ui(f).lblKeyRateGetInfo->text(),
              QStringLiteral("Не указана дата фактической передачи квартиры: ставка ЦБ РФ на эту дату не получена. "
                             "Укажите дату или значение ставки вручную"));
    EXPECT_EQ(server.rateRequests, asked);
    EXPECT_EQ(Ui(f).edKeyRate->text(), QStringLiteral("8,5"));
    // the button says the same, in a message
    Ui(f).btKeyRate->click();
    // The button runs through the same wait machinery, so the test waits for it to end before
    // reading the message.
    ASSERT_TRUE(WaitUntil([&] { return !f->RunWaiting(); }));
    ASSERT_EQ(FMessages.size(), 1);
    // The button's message is the same text as the label.
    EXPECT_EQ(FMessages.constFirst(), Ui(f).lblKeyRateGetInfo->text());
}

// A court name with a right-to-left override reaches neither the document nor the file.
TEST_F(DailyFineFrameTest, BidiControlsOfACourtReachNeitherTheDocumentNorTheFile)
{
    TLookupServer server;
    Online(server);
    SetService(kCourtLookupUrl, server.Base());
    server.courtReply = R"({"status":"ok","data":[{"name":"Судебный участок \u202e5 №\u202c","address":)"
                        R"("Москва\u0085, ул. Судебная, 5","parent":{"name":"\u202eсуд","address":"Москва"}}]})";
    auto f = NewFrame();
    Fill(*f);
    SmallPenalty(*f);
    // Run looks the courts up, and the magistrate's court, with its control characters, reaches
    // the document.
    RunAndWait(*f);
    const QString doc = Doc(*f);
    for (char16_t c : {u'\u202e', u'\u202c', u'\u0085'})
        EXPECT_FALSE(doc.contains(QChar(c))) << int(c);
    // Each control character is replaced by U+FFFD, which shows where something was removed.
    EXPECT_TRUE(doc.contains(QStringLiteral("Суд\nСудебный участок \uFFFD5 №\uFFFD"))) << doc.toStdString();
    FDialogAnswer = FDir.filePath(QStringLiteral("bidi.tvx"));
    ASSERT_TRUE(f->SaveAsCalc());
    // TCalcFile::Read gives the saved parameters and the stored preview of the document.
    const TCalcFileContent file = TCalcFile::Read(FDialogAnswer);
    for (const char *key : {"CALC_COURTBYPAYERNAME", "CALC_COURTBYDEVNAME", "CALC_COURTBYOBJNAME"}) {
        const QString text = file.ReadFileParam(QString::fromLatin1(key));
        // All three court memos hold the look-up's court, which was chosen for the payer,
        // developer and object alike, and each is cleaned the same way.
        EXPECT_TRUE(text.startsWith(QStringLiteral("Судебный участок \uFFFD5 №\uFFFD\n"))) << key;
        EXPECT_FALSE(text.contains(QChar(0x202E)) || text.contains(QChar(0x202C)) || text.contains(QChar(0x85))) << key;
    }
    ASSERT_TRUE(file.PreviewContent.has_value());
    // The preview must not carry the override characters, either in RTF escape form or as raw
    // bytes.
    for (const char *raw : {"\\u8238", "\\u8236", "\\u133", "\xE2\x80\xAE"})
        EXPECT_FALSE(file.PreviewContent->contains(raw)) << raw;
}

// A natural person claims as a consumer: a magistrate up to 100 000 roubles, the higher
// court above.
TEST_F(DailyFineFrameTest, TheCourtFollowsThePayersMagistrateLimit)
{
    TLookupServer server;
    Online(server);
    SetService(kCourtLookupUrl, server.Base());
    server.courtReply = kCourtsReply.toStdString();
    struct Row
    {
        int status;
        // At 1 000 000 and 15 %, a natural person's share of 1/150 gives 1 000,00 a day.
        const char *actual; // 1 000 000 at 15 %: 1 000,00 a day (1/150) or 500,00 (1/300)
        const char *fine, *court;
    };
    // 16.03.2026 is 75 days, 10.04.2026 is 100 days and 11.04.2026 is 101 days after 31.12.2025. A
    // penalty of exactly 100 000,00 stays with the magistrate, and 101 000,00 goes to the district
    // court.
    const Row rows[] = {
        {kNaturalPerson, "16.03.2026", "75 000,00", "Судебный участок № 5"},
        {kNaturalPerson, "10.04.2026", "100 000,00", "Судебный участок № 5"},
        {kNaturalPerson, "11.04.2026", "101 000,00", "Тверской районный суд"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.fine) + " " + std::to_string(row.status));
        auto f = NewFrame();
        Fill(*f);
        Ui(f).cbLawStatus->setCurrentIndex(row.status);
        // An organisation title is present, but the status is the natural person, so the title is
        // ignored.
        Ui(f).edOrgTitle->setText(QStringLiteral("ООО \"Ромашка\""));
        Ui(f).dgSum->setText(QStringLiteral("1000000"));
        Ui(f).edKeyRate->setText(QStringLiteral("15"));
        Ui(f).dtPeriodStart->setDate(d("31.12.2025"));
        Ui(f).dtPeriodFinish->setDate(d(row.actual));
        RunAndWait(*f);
        const QString doc = Doc(*f);
        EXPECT_TRUE(doc.contains(QStringLiteral("Размер неустойки, руб.\n") + QString::fromUtf8(row.fine)))
            << doc.toStdString();
        EXPECT_TRUE(doc.contains(QStringLiteral("Суд\n") + QString::fromUtf8(row.court))) << doc.toStdString();
    }
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
}

// ---- A court the look-up put in stays the look-up's --------------------------------

namespace {
// The look-up's reply for this case: the magistrate of section 370 and its parent district court,
// each with an address.
const std::string k370Reply =
    R"({"status":"ok","data":[{"name":"Мировой судья судебного участка № 370 района Хамовники г. Москвы",)"
    R"("address":"119021, г. Москва, ул. Тимура Фрунзе, д. 20","parent":{"name":"Хамовнический районный )"
    R"(суд г. Москвы","address":"119021, г. Москва, ул. Ефремова, д. 7"}}]})";
// The memo texts the look-up writes from that reply: the name, then the address on the next line.
const QString k370Magistrate =
    QStringLiteral("Мировой судья судебного участка № 370 района Хамовники г. Москвы\n119021, г. Москва, ул. Тимура "
                   "Фрунзе, д. 20");
const QString k370District =
    QStringLiteral("Хамовнический районный суд г. Москвы\n119021, г. Москва, ул. Ефремова, д. 7");

// 1 000 000 at 15 %, a natural person: 1 000,00 a day from 01.01.2026.
void Claim(TframeCalc_DailyFine &f, const char *price, const char *actual)
{
    // With the contract date 31.12.2025 and a price of 1 000 000, each day from 01.01.2026 costs 1
    // 000,00 at 15 %/150.
    Ui(f).dgSum->setText(QString::fromUtf8(price));
    Ui(f).edKeyRate->setText(QStringLiteral("15"));
    Ui(f).dtPeriodStart->setDate(QDate(2025, 12, 31));
    Ui(f).dtPeriodFinish->setDate(QDate::fromString(QString::fromLatin1(actual), QStringLiteral("dd.MM.yyyy")));
}

// The document names this penalty and this court.
void ExpectCourt(TframeCalc_DailyFine &f, const char *fine, const QString &court)
{
    // Reads the document as it stands. It does not run the frame.
    const QString doc = f.DocumentView()->toPlainText();
    // SplitCourtText divides a memo text into the name and address lines that the document prints
    // after «Суд» and «Адрес суда».
    const TCourtText c = SplitCourtText(court);
    EXPECT_TRUE(doc.contains(QStringLiteral("Размер неустойки, руб.\n") + QString::fromUtf8(fine)))
        << doc.toStdString();
    EXPECT_TRUE(doc.contains(QStringLiteral("Суд\n") + c.name + QStringLiteral("\nАдрес суда\n") + c.address))
        << doc.toStdString();
}

// The file as the program wrote it before the courts' origins were kept.
void WithoutOrigins(const QString &path)
{
    // Opens the saved file for writing and removes the row that records which court fields the
    // look-up filled.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    // Exactly one row must go, so the helper fails if the file did not carry the key.
    ASSERT_EQ(db.exec("DELETE FROM CALC_PARAMS WHERE PARAM_NAME = 'CALC_COURTORIGINS'"), 1);
}
} // namespace

// The case of the issue: the look-up's magistrate at 100 000,00, saved, reopened, the
// penalty raised to 100 000,01: the document names the district court, whether the
// service answers again, cannot be reached or is not set at all. The court typed in
// another field stays.
TEST_F(DailyFineFrameTest, ALookedUpCourtFollowsThePenaltyAfterReopening)
{
    TLookupServer server;
    Online(server);
    SetService(kCourtLookupUrl, server.Base());
    server.courtReply = k370Reply;
    // Saved with the look-up's magistrate at 100 000,00 and a typed developer court.
    const QString path = FDir.filePath(QStringLiteral("370.tvx"));
    {
        auto f = NewFrame();
        Fill(*f);
        // From 01.01.2026 to 10.04.2026 there are 100 days at 1 000,00, which makes 100 000,00,
        // the magistrate's top.
        Claim(*f, "1000000", "10.04.2026");
        // The developer's court is typed by hand, so every later look-up must leave it alone.
        Ui(f).memCourtByDevData->setPlainText(kTypedCourt);
        RunAndWait(*f);
        ExpectCourt(*f, "100 000,00", k370Magistrate);
        FDialogAnswer = path;
        ASSERT_TRUE(f->SaveAsCalc());
    }
    struct Row
    {
        const char *what;
        std::function<void()> setUp;
        bool asks;
    };
    // In all three setups the penalty rises to 100 000,01. Only the online setup sends a request,
    // yet each reaches the district court: the file records that the field came from the look-up
    // and holds the reply's parent.
    const Row rows[] = {
        {"online", [] {}, true},
        {"offline", [] { SetService(kInternetProbeUrl, QStringLiteral("http://127.0.0.1:1/")); }, false},
        {"no court service", [] { SetService(kCourtLookupUrl, QString()); }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The services are reset before each row, since the previous row's setUp changed the
        // global settings.
        Online(server);
        SetService(kCourtLookupUrl, server.Base());
        row.setUp();
        auto g = NewFrame();
        ASSERT_TRUE(g->LoadFromFile(path));
        const int asked = server.courtRequests;
        // 1 000 000,10 over 100 days gives 100 000,01, one kopeck over the magistrate's limit.
        Ui(g).dgSum->setText(QStringLiteral("1000000,1"));
        RunAndWait(*g);
        ExpectCourt(*g, "100 000,01", k370District);
        // A request is expected only in the online row. Offline, or with no service, the stored
        // parent court is used.
        EXPECT_EQ(server.courtRequests > asked, row.asks);
        EXPECT_EQ(Ui(g).memCourtByObjData->toPlainText(), k370District);
        // The typed developer court stays in every setup.
        EXPECT_EQ(Ui(g).memCourtByDevData->toPlainText(), kTypedCourt);
        // and back within the limit: the magistrate again
        Ui(g).dgSum->setText(QStringLiteral("1000000"));
        // Back at 100 000,00 the same fields return to the magistrate.
        RunAndWait(*g);
        ExpectCourt(*g, "100 000,00", k370Magistrate);
        EXPECT_EQ(Ui(g).memCourtByDevData->toPlainText(), kTypedCourt);
    }
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
}

// A file written before the origins were kept: a court text that is exactly what the
// service gives for the address is the look-up's and follows the penalty; another stays.
// Offline nothing tells whose the court is: the document's note asks to check it once
// the penalty crosses the magistrate's limit.
TEST_F(DailyFineFrameTest, ACourtOfAnOlderFileThatIsTheServicesOwnFollowsThePenalty)
{
    TLookupServer server;
    Online(server);
    server.courtReply = k370Reply;
    const QString path = FDir.filePath(QStringLiteral("older.tvx"));
    {
        // no court service: the courts typed as the service gives them, one other court
        auto f = NewFrame();
        Fill(*f);
        // From 01.01.2026 to 31.01.2027 there are 396 days, which gives 396 000,00, over the
        // limit.
        Claim(*f, "1000000", "31.01.2027");
        // The payer's memo holds exactly the text the service gives. The object's memo holds
        // another court.
        Ui(f).memCourtByPayerData->setPlainText(k370Magistrate);
        Ui(f).memCourtByObjData->setPlainText(kTypedCourt);
        Ui(f).rdCourtByPayer->click();
        f->GetCalcActions()->Run();
        FDialogAnswer = path;
        ASSERT_TRUE(f->SaveAsCalc());
    }
    // The origins key is removed, so the file looks like one written before origins were kept.
    ASSERT_NO_FATAL_FAILURE(WithoutOrigins(path));
    const QString offlinePath = FDir.filePath(QStringLiteral("older offline.tvx"));
    // A copy of the older file is kept for the offline case below, before the first reopen saves
    // over the original.
    ASSERT_TRUE(QFile::copy(path, offlinePath));

    SetService(kCourtLookupUrl, server.Base());
    auto g = NewFrame();
    ASSERT_TRUE(g->LoadFromFile(path));
    // Online, the payer's text matches the service's answer for that address, so it is treated as
    // the look-up's and follows the 396 000,00 to the district court.
    RunAndWait(*g);
    ExpectCourt(*g, "396 000,00", k370District);
    EXPECT_EQ(Ui(g).memCourtByObjData->toPlainText(), kTypedCourt);
    // Online, the match settles whose court this is, so no note asks the user to check it.
    EXPECT_TRUE(g->findChild<QLabel *>(QStringLiteral("lblDocumentNote"))->isHidden());
    // saved again, the file says whose its courts are: offline the level follows
    ASSERT_TRUE(g->SaveCalc());
    // The file was saved again with origins. Offline, a claim back at the limit returns the field
    // to the magistrate.
    SetService(kInternetProbeUrl, QStringLiteral("http://127.0.0.1:1/"));
    auto h = NewFrame();
    ASSERT_TRUE(h->LoadFromFile(path));
    // 100 days give 100 000,00, so the magistrate is expected.
    Claim(*h, "1000000", "10.04.2026");
    RunAndWait(*h);
    ExpectCourt(*h, "100 000,00", k370Magistrate);
    EXPECT_EQ(Ui(h).memCourtByObjData->toPlainText(), kTypedCourt);

    // the older file offline: the court stays as the file has it, and the note says why to check it
    auto k = NewFrame();
    // The older copy offline: nothing tells whose the court is, so the file's court stays.
    ASSERT_TRUE(k->LoadFromFile(offlinePath));
    Claim(*k, "1000000", "10.04.2026");
    RunAndWait(*k);
    // At 100 000,00 the file's magistrate is still right.
    ExpectCourt(*k, "100 000,00", k370Magistrate);
    auto *note = k->findChild<QLabel *>(QStringLiteral("lblDocumentNote"));
    // The note asks the user to check the court, because the file carries no origins.
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(note->text().startsWith(
        QStringLiteral("Проверьте суд «Мировой судья судебного участка № 370 района Хамовники г. Москвы»: файл прежней "
                       "версии программы не отмечает")))
        << note->text().toStdString();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
}

// A legal entity's claim against the developer is for the arbitration court, which the
// look-up does not know: it is not asked, its courts leave the fields, the page says that
// the court is typed by hand, and a typed court stays and reaches the document.
TEST_F(DailyFineFrameTest, ALegalEntitysClaimGetsNoLookedUpCourt)
{
    TLookupServer server;
    Online(server);
    SetService(kCourtLookupUrl, server.Base());
    server.courtReply = kCourtsReply.toStdString();
    auto f = NewFrame();
    Fill(*f);
    SmallPenalty(*f);
    // the natural person's courts first
    RunAndWait(*f);
    // As a natural person, Run sends three requests and fills the payer's memo with the
    // magistrate.
    ASSERT_EQ(server.courtRequests, 3);
    ASSERT_EQ(Ui(f).memCourtByPayerData->toPlainText(), kMagistrate);
    const QString arbitration = QStringLiteral("Арбитражный суд города Москвы\n115225, г. Москва, ул. Б. Тульская, 17");
    // The developer's court is typed by hand and chosen.
    Ui(f).memCourtByDevData->setPlainText(arbitration);
    Ui(f).rdCourtByDev->click();

    // Switching to a legal entity empties the memos the look-up filled. The typed developer court
    // stays, and the page asks for an arbitration court by hand.
    Ui(f).cbLawStatus->setCurrentIndex(kLegalEntity);
    Ui(f).edOrgTitle->setText(QStringLiteral("ООО \"Ромашка\""));
    Ui(f).pgctrlParams->setCurrentIndex(3);
    // The note is read once and reused. The later checks expect the page to keep exactly this
    // text.
    const QString note = Ui(f).lblNoInternetForAutoCourt->text();
    EXPECT_TRUE(note.contains(QStringLiteral("арбитражный суд (ст. 27 АПК РФ)"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("укажите арбитражный суд вручную"))) << note.toStdString();
    EXPECT_TRUE(Ui(f).memCourtByPayerData->toPlainText().isEmpty());
    EXPECT_TRUE(Ui(f).memCourtByObjData->toPlainText().isEmpty());
    EXPECT_EQ(Ui(f).memCourtByDevData->toPlainText(), arbitration);
    // the connection lost: nothing to look up, the note stays
    tv::InternetState()->Set(false);
    // Connection state changes start no look-up for a legal entity, and the note stays the same.
    QCoreApplication::processEvents();
    EXPECT_EQ(Ui(f).lblNoInternetForAutoCourt->text(), note);
    tv::InternetState()->Set(true);
    QCoreApplication::processEvents();
    // Run sends no new request. The count stays at the three from the natural-person run.
    RunAndWait(*f);
    EXPECT_EQ(server.courtRequests, 3);
    EXPECT_EQ(Ui(f).lblNoInternetForAutoCourt->text(), note);
    EXPECT_TRUE(Ui(f).memCourtByPayerData->toPlainText().isEmpty());
    EXPECT_EQ(Ui(f).memCourtByDevData->toPlainText(), arbitration);
    EXPECT_TRUE(Doc(*f).contains(QStringLiteral("Суд\nАрбитражный суд города Москвы"))) << Doc(*f).toStdString();
    // saved and reopened, the courts stay as they are
    FDialogAnswer = FDir.filePath(QStringLiteral("legal entity.tvx"));
    // Saved and reopened, the legal entity's frame still asks nothing and keeps its courts.
    ASSERT_TRUE(f->SaveAsCalc());
    auto g = NewFrame();
    ASSERT_TRUE(g->LoadFromFile(FDialogAnswer));
    RunAndWait(*g);
    EXPECT_EQ(server.courtRequests, 3);
    EXPECT_TRUE(Ui(g).memCourtByPayerData->toPlainText().isEmpty());
    EXPECT_EQ(Ui(g).memCourtByDevData->toPlainText(), arbitration);

    // a natural person again: the look-up's courts come back
    Ui(f).cbLawStatus->setCurrentIndex(kNaturalPerson);
    // Back to a natural person, Run fills the payer's memo from the look-up again, while the typed
    // developer court stays.
    RunAndWait(*f);
    EXPECT_EQ(Ui(f).memCourtByPayerData->toPlainText(), kMagistrate);
    EXPECT_EQ(Ui(f).memCourtByDevData->toPlainText(), arbitration);
    EXPECT_FALSE(Ui(f).lblNoInternetForAutoCourt->text().contains(QStringLiteral("арбитражный")));
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
}

// The exported Word document keeps each amount with «руб.», «5 %», «д. 64», «кв. 2» and
// «№ 326» on one line: their spaces are no-break spaces in the file.
TEST_F(DailyFineFrameTest, ExportedDocumentBindsAmountsAndAbbreviations)
{
    auto f = NewFrame();
    Fill(*f);
    Ui(f).dgSum->setText(QStringLiteral("5000000"));
    Ui(f).edKeyRate->setText(QStringLiteral("16"));
    Ui(f).dtPeriodStart->setDate(d("30.06.2023"));
    Ui(f).dtPeriodFinish->setDate(d("15.01.2026"));
    // The payer's address has a house and a flat number to check the binding of «д.» and «кв.».
    Ui(f).edPayerAddress->setText(QStringLiteral("г. Москва, ул. Мира, д. 64, кв. 2"));
    // The 5 % limit adds the sentence with «5 %», and the caps add the decree number «№ 326».
    Ui(f).chbFivePercentLimit->setChecked(true);
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    FDialogAnswer = FDir.filePath(QStringLiteral("capped.docx"));
    // The Word export writes to FDialogAnswer through the file dialog runner.
    f->ExportWordCalc();
    // The docx is unzipped and the body XML is read as text.
    const QString xml = QString::fromUtf8(tvtest::unzipAll(FDialogAnswer).value(QStringLiteral("word/document.xml")));
    ASSERT_FALSE(xml.isEmpty());
    // Each amount with «руб.», each percent, each abbreviation and each number sign is followed by
    // a no-break space. The regular expressions then check that no ordinary space is left in those
    // places.
    for (const char *text :
         {"составляет 250\u00a0000,00\u00a0руб.", "250\u00a0000,00\u00a0руб. вместо 742\u00a0500,00\u00a0руб.",
          "ограничена 5\u00a0% от цены", "д.\u00a064, кв.\u00a02", "от 18.03.2024 №\u00a0326",
          "ставка не выше 7,5\u00a0% годовых", "№\u00a0214-ФЗ", "ИНН\u00a07701234567", "ОГРН\u00a01027700000001"})
        EXPECT_TRUE(xml.contains(QString::fromUtf8(text))) << text;
    // no ordinary space left where a line must not break
    for (const char *pattern : {"\\d руб\\.", "\\d %", "(^|[\\s>])(д|кв|ул|г)\\. ", "№ \\d", "(ИНН|ОГРН|ОГРНИП):? \\d"})
        EXPECT_FALSE(xml.contains(QRegularExpression(QString::fromUtf8(pattern)))) << pattern;
}

// ---- Look-ups off the window's thread ----------------------------------------------

namespace {

// «Отмена» of the frame's wait bar.
void PressCancel(TframeCalc_DailyFine &f)
{
    // PressCancel expects the frame's wait bar to be showing. The click must end the wait at once.
    ASSERT_TRUE(f.RunWaiting());
    ASSERT_TRUE(f.btnRunWaitCancel->isVisibleTo(&f));
    f.btnRunWaitCancel->click();
    EXPECT_FALSE(f.RunWaiting());
}

// Waits, without running the window's events, until the work off its thread has
// finished (its answers are then queued for the window).
bool WorkDone()
{
    // Polls for up to 30 seconds without processing events, so finished work stays queued for the
    // window until the test lets the window run.
    QDeadlineTimer bound(30000);
    // A 1 ms sleep per pass keeps the poll light while the look-ups finish on their own threads.
    while (tv::BackgroundWorksRunning() > 0 && !bound.hasExpired())
        QThread::msleep(1);
    return tv::BackgroundWorksRunning() == 0;
}

std::unique_ptr<TframeCalc_DailyFine> FrameNotWaiting()
{
    // Unlike NewFrame, this does not activate the window or wait for the first key rate, so a test
    // can act while that request is still open.
    auto f = std::make_unique<TframeCalc_DailyFine>();
    f->SetCalcActionEnabledPropNotify([](TCalcProcType, bool) {});
    f->resize(1400, 900);
    f->show();
    return f;
}

// The label text while the key rate is being asked for.
const QString kAskingRate = QStringLiteral("Получение ключевой ставки ЦБ РФ…");

} // namespace

TEST_F(DailyFineFrameTest, WindowGoesOnWhileTheKeyRateStallsAndCancelLeavesInputs)
{
    TLookupServer online;
    // The silent server accepts requests and never answers, so the first rate request of the frame
    // stays open.
    lookuptest::TSilentServer silent;
    SetService(kInternetProbeUrl, online.Base() + QStringLiteral("/"));
    SetService(kKeyRateUrl, silent.Base());
    auto f = FrameNotWaiting();
    EXPECT_EQ(Ui(f).lblKeyRateGetInfo->text(), kAskingRate);
    // the event loop runs: a timer fires, typing goes on
    bool fired = false;
    // The timer can fire only if the window's event loop is not blocked by the pending request.
    QTimer::singleShot(10, f.get(), [&] { fired = true; });
    EXPECT_TRUE(WaitUntil([&] { return fired; }));
    Ui(f).dgSum->selectAll();
    Type(Ui(f).dgSum, QStringLiteral("250000"));
    EXPECT_EQ(Ui(f).dgSum->text(), QStringLiteral("250000"));

    // asked with the button: the frame waits with its inputs read-only, and «Отмена»
    // ends it with the inputs as they were and says so
    const TDailyFineInputs before = f->Inputs();
    // The inputs and modified flag are kept, to compare after the cancel.
    const bool modified = f->IsModified();
    // The button starts a waiting run. The inputs are disabled while the frame waits.
    Ui(f).btKeyRate->click();
    EXPECT_TRUE(f->RunWaiting());
    EXPECT_FALSE(Ui(f).edKeyRate->isEnabled());
    // Cancel ends the wait with the inputs unchanged and the label naming the cancel. No message
    // box is shown.
    PressCancel(*f);
    EXPECT_TRUE(Ui(f).edKeyRate->isEnabled());
    EXPECT_EQ(f->Inputs(), before);
    EXPECT_EQ(f->IsModified(), modified);
    EXPECT_EQ(Ui(f).lblKeyRateGetInfo->text(), QString::fromUtf8(kKeyRateCancelled));
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
}

TEST_F(DailyFineFrameTest, RunCancelledWhileTheCourtServiceStalls)
{
    TLookupServer online;
    lookuptest::TSilentServer silent;
    Online(online);
    auto f = NewFrame();
    Fill(*f);
    // The court URL points at the silent server, so Run's court look-up never ends on its own.
    SetService(kCourtLookupUrl, silent.Base());
    const TDailyFineInputs before = f->Inputs();
    // Run returns while the frame waits for the courts. Its inputs and the Run command are off.
    f->GetCalcActions()->Run();
    // Run returned: the frame waits for the courts, its inputs and commands off
    EXPECT_TRUE(f->RunWaiting());
    EXPECT_FALSE(Ui(f).dgSum->isEnabled());
    EXPECT_FALSE(f->GetCalcActionEnabled(cptRun));
    // After Cancel, Run is on again, the inputs are unchanged and no document was built.
    PressCancel(*f);
    EXPECT_TRUE(f->GetCalcActionEnabled(cptRun));
    EXPECT_EQ(f->Inputs(), before);
    EXPECT_TRUE(f->DocumentView()->isEmptyDocument());
    // The look-up did not finish, so the addresses stay marked for the next one.
    EXPECT_TRUE(f->AddressesChanged());
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
}

// A key-rate answer that arrives while Run waits for the courts: Run has returned
// before it runs (no loop of Run's own delivers it), and the document of the rate Run
// read is never marked ready once the field shows the new one.
TEST_F(DailyFineFrameTest, AKeyRateAnswerDuringRunsWaitNeverLeavesAStaleDocumentReady)
{
    TLookupServer online;
    // Two gates hold the rate request and the court requests separately, so their order can be
    // chosen.
    lookuptest::TGateServer rateGate, courtGate;
    Online(online);
    auto f = NewFrame();
    Fill(*f); // rate 20
    // These URLs are changed after the frame is ready, so only requests made from now on reach the
    // gates.
    SetService(kKeyRateUrl, rateGate.Base());
    SetService(kCourtLookupUrl, courtGate.Base());
    // the actual date changes: the rate of the new day is asked in the background
    Ui(f).dtPeriodFinish->setFocus();
    Ui(f).dtPeriodFinish->selectAll();
    QTest::keyClicks(Ui(f).dtPeriodFinish, QStringLiteral("05.08.2027"));
    QTest::keyClick(Ui(f).dtPeriodFinish, Qt::Key_Return);
    // Return on a new date sends a rate request, which the gate holds.
    ASSERT_TRUE(WaitUntil([&] { return rateGate.waiting == 1; }));
    // The field still shows 20, the rate Run will read.
    Ui(f).edKeyRate->setText(QStringLiteral("20"));
    // its answer (12) is queued for the window before Run starts
    rateGate.Open();
    // The work has finished and its answer, 12, waits in the window's queue. No event has run yet
    // to deliver it.
    ASSERT_TRUE(WorkDone());
    ASSERT_EQ(rateGate.answered, 1);

    // Run starts before the queued answer has been delivered.
    f->GetCalcActions()->Run();
    EXPECT_TRUE(f->RunWaiting());
    // Run did not process events before reading its inputs, so the field still shows 20.
    EXPECT_EQ(Ui(f).edKeyRate->text(), QStringLiteral("20")) << "the answer ran inside Run";
    // the answer comes while Run waits, then the courts
    ASSERT_TRUE(WaitUntil([&] { return Ui(f).edKeyRate->text() == QStringLiteral("12"); }));
    EXPECT_TRUE(f->RunWaiting());
    // The answer is shown while Run waits. Only then are the courts released.
    courtGate.Open();
    ASSERT_TRUE(WaitUntil([&] { return !f->RunWaiting(); }));
    // The document Run built from 20 is out of date once the field shows 12, so it is discarded
    // and the document commands stay off.
    EXPECT_TRUE(f->DocumentOutOfDate());
    EXPECT_TRUE(f->DocumentView()->isEmptyDocument()) << Doc(*f).toStdString();
    for (TCalcProcType op : {cptPrint, cptExportWord, cptPreview, cptCopyAsText, cptCopyAsRtf})
        EXPECT_FALSE(f->GetCalcActionEnabled(op)) << int(op);
    EXPECT_TRUE(f->AddressesChanged());

    // a fresh Run: the document of the rate on screen, ready
    RunAndWait(*f);
    EXPECT_FALSE(f->DocumentOutOfDate());
    // A new Run reads 12, and its document is marked ready.
    EXPECT_TRUE(Doc(*f).contains(QStringLiteral("12 % / 150"))) << Doc(*f).toStdString();
    EXPECT_TRUE(f->GetCalcActionEnabled(cptPrint));
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
}

// «Получить с сайта ЦБ РФ» that fails, times out, is cancelled or finds no rate, on a
// saved calculation with its document: no input, no Save state and no document change.
TEST_F(DailyFineFrameTest, AKeyRateLookupThatGetsNoRateKeepsTheStoredDocument)
{
    TLookupServer online;
    lookuptest::TSilentServer silent;
    Online(online);
    // The stored file has a document computed at 16. Its preview is the reference for every row.
    const QString path = FDir.filePath(QStringLiteral("stored.tvx"));
    {
        auto f = NewFrame();
        Fill(*f);
        Ui(f).edKeyRate->setText(QStringLiteral("16"));
        f->GetCalcActions()->Run();
        FDialogAnswer = path;
        ASSERT_TRUE(f->SaveAsCalc());
    }
    const std::optional<QByteArray> stored = TCalcFile::Read(path).PreviewContent;
    // The stored preview must be present and larger than 1000 bytes, so the comparison below
    // checks a real document.
    ASSERT_TRUE(stored && stored->size() > 1000);
    struct Row
    {
        const char *what;
        std::function<void()> setUp;
        bool cancel;
        const char *label; // the start of the label (and of the message, when one is shown)
        bool message;
    };
    // A timeout, a cancel, a page without the rate, and no connection all end without a rate. Each
    // is checked for unchanged inputs, document and saved preview.
    const Row rows[] = {
        // the reason closes its parenthesis and the sentence
        {"times out", [&] { SetService(kKeyRateUrl, silent.Base()); }, false,
         "Не удалось получить значение ставки с сайта ЦБ РФ. Укажите значение ставки вручную (Истекло время "
         "ожидания ответа сервера 127.0.0.1).",
         true},
        {"cancelled", [&] { SetService(kKeyRateUrl, silent.Base()); }, true, kKeyRateCancelled, false},
        {"no rate on the page",
         [&] {
             SetService(kKeyRateUrl, online.Base());
             online.rateReply = TRateReply::Holiday;
         },
         false,
         "Не удалось получить значение ставки с сайта ЦБ РФ. Укажите значение ставки вручную (на странице нет ставки "
         "на 04.08.2027).",
         true},
        {"offline", [&] { SetService(kInternetProbeUrl, QStringLiteral("http://127.0.0.1:1/")); }, false,
         kKeyRateNoInternet, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts online with a page that has the rate, and with a frame freshly loaded
        // from the stored file.
        Online(online);
        online.rateReply = TRateReply::Row;
        auto f = NewFrame();
        ASSERT_TRUE(f->LoadFromFile(path));
        const QString doc = Doc(*f);
        const TDailyFineInputs before = f->Inputs();
        row.setUp();
        // A 300 ms total timeout makes the silent server's row time out quickly.
        f->Client().SetTotalTimeout(300);
        FMessages.clear();
        // The button asks for the actual date's rate. Only the cancel row presses «Отмена».
        Ui(f).btKeyRate->click();
        if (row.cancel)
            PressCancel(*f);
        ASSERT_TRUE(WaitUntil([&] { return !f->RunWaiting(); }));
        EXPECT_EQ(f->Inputs(), before);
        EXPECT_FALSE(f->IsModified());
        // A failed fetch neither marks the document out of date nor the calculation modified.
        EXPECT_FALSE(f->DocumentOutOfDate());
        EXPECT_EQ(Doc(*f), doc);
        EXPECT_TRUE(f->GetCalcActionEnabled(cptPrint));
        EXPECT_EQ(Ui(f).lblKeyRateGetInfo->text(), QString::fromUtf8(row.label));
        if (row.message) {
            ASSERT_EQ(FMessages.size(), 1);
            EXPECT_EQ(FMessages.constFirst(), QString::fromUtf8(row.label));
        } else {
            EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
        }
        // saved again: the file keeps its document
        ASSERT_TRUE(f->SaveCalc());
        // Saving again writes the same preview bytes as before.
        EXPECT_EQ(TCalcFile::Read(path).PreviewContent, stored);
    }
}

TEST_F(DailyFineFrameTest, OpeningAFileIsNotDelayedByAStalledKeyRate)
{
    TLookupServer online;
    lookuptest::TGateServer gate;
    SetService(kInternetProbeUrl, online.Base() + QStringLiteral("/"));
    // The gate holds the new frame's first rate request while the file opens.
    SetService(kKeyRateUrl, gate.Base());
    const QString path = FDir.filePath(QStringLiteral("old.tvx"));
    // The fixture file is a calculation for a natural person, saved with a rate of 16.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TV_DAILYFINE_FIXTURES "/dailyfine_natural_person.tvx"), path));
    auto f = FrameNotWaiting();
    // The frame's own rate request is held at the gate.
    ASSERT_TRUE(WaitUntil([&] { return gate.waiting == 1; }));
    // the file opens while the rate of the new frame is still held
    ASSERT_TRUE(f->LoadFromFile(path));
    // The load does not wait for the held request: it is still waiting.
    EXPECT_EQ(gate.waiting, 1);
    EXPECT_EQ(Ui(f).edKeyRate->text(), QStringLiteral("16"));
    EXPECT_FALSE(f->IsModified());
    // the late answer does not overwrite the file's rate
    gate.Open();
    // The late answer runs after the load and must not replace the file's rate.
    ASSERT_TRUE(WaitUntil([&] { return gate.answered == 1 && tv::BackgroundWorksRunning() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(Ui(f).edKeyRate->text(), QStringLiteral("16"));
    EXPECT_FALSE(f->IsModified());
    // The price is shown grouped with no-break spaces, as any loaded price is.
    EXPECT_EQ(f->Inputs().Price, QStringLiteral("5\u00A0459\u00A0694,12"));
}

TEST_F(DailyFineFrameTest, LateAnswersNeverOverwriteWhatWasTyped)
{
    TLookupServer online;
    SetService(kInternetProbeUrl, online.Base() + QStringLiteral("/"));
    {
        // a key rate typed while the answer is on its way
        lookuptest::TGateServer gate;
        SetService(kKeyRateUrl, gate.Base());
        // The frame is built without waiting, so its first rate request is still held when the
        // test types.
        auto f = FrameNotWaiting();
        ASSERT_TRUE(WaitUntil([&] { return gate.waiting == 1; }));
        // A rate typed while the answer is on its way wins over that answer.
        Ui(f).edKeyRate->selectAll();
        Type(Ui(f).edKeyRate, QStringLiteral("21"));
        gate.Open();
        ASSERT_TRUE(WaitUntil([&] { return gate.answered == 1 && tv::BackgroundWorksRunning() == 0; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(Ui(f).edKeyRate->text(), QStringLiteral("21"));
        // a new date asks again, and that answer is taken
        Ui(f).dtPeriodFinish->setFocus();
        Ui(f).dtPeriodFinish->selectAll();
        // A new date sends a new request. Its answer, 12 from the gate, replaces the typed rate.
        QTest::keyClicks(Ui(f).dtPeriodFinish, QStringLiteral("15.01.2026"));
        QTest::keyClick(Ui(f).dtPeriodFinish, Qt::Key_Return);
        WaitKeyRate(*f);
        EXPECT_EQ(Ui(f).edKeyRate->text(), QStringLiteral("12"));
    }
    {
        // courts looked up for the page «Суды» while the payer's address is typed
        lookuptest::TGateServer gate;
        SetService(kKeyRateUrl, online.Base());
        // The courts now go to the gate. The rate goes to the normal server, so NewFrame gets its
        // rate.
        SetService(kCourtLookupUrl, gate.Base());
        auto f = NewFrame();
        Fill(*f);
        // Opening the courts page starts the look-up, which the gate holds.
        Ui(f).pgctrlParams->setCurrentIndex(3);
        ASSERT_TRUE(WaitUntil([&] { return gate.waiting == 1; }));
        // The payer's address changes while the answer is held. The answer for the old address
        // must then be dropped.
        Type(Ui(f).edPayerAddress, QStringLiteral(", кв. 3"));
        EXPECT_TRUE(Ui(f).edPayerAddress->text().endsWith(QStringLiteral(", кв. 3")));
        gate.Open();
        ASSERT_TRUE(WaitUntil([&] { return gate.answered >= 1 && tv::BackgroundWorksRunning() == 0; }));
        QCoreApplication::processEvents();
        // No memo takes a court found for an address that has since changed.
        for (QPlainTextEdit *m : {Ui(f).memCourtByPayerData, Ui(f).memCourtByDevData, Ui(f).memCourtByObjData})
            EXPECT_TRUE(m->toPlainText().isEmpty()) << m->toPlainText().toStdString();
        // The addresses stay marked for another look-up.
        EXPECT_TRUE(f->AddressesChanged());
    }
}

TEST_F(DailyFineFrameTest, KeyRateFollowsTheInternetState)
{
    // The frame starts offline with SetUp's closed port and shows the offline notice.
    auto f = NewFrame(); // offline
    EXPECT_TRUE(Ui(f).lblKeyRateGetInfo->text().startsWith(QStringLiteral("Отсутствует интернет подключение")));
    TLookupServer server;
    Online(server);
    // Turning the connection state off and on again makes the frame ask for the rate at the URL
    // now set.
    tv::InternetState()->Set(false);
    QCoreApplication::processEvents();
    tv::InternetState()->Set(true);
    ASSERT_TRUE(WaitUntil([&] { return server.rateRequests > 0; }));
    WaitKeyRate(*f);
    // The fetched rate, 8,5, replaces the offline default.
    EXPECT_EQ(Ui(f).edKeyRate->text(), QStringLiteral("8,5"));
}

// At 1366×768 the commands of both lists stay on the page «Основные»: nothing goes
// behind an overflow button, and the page does not scroll sideways.
TEST_F(DailyFineFrameTest, ListCommandsFitAtTheSmallestScreen)
{
    // The frame is sized as it would be in the main window at 1366×768.
    auto f = NewFrame();
    // the tab of the main window at 1366×768: the frame gets about 1346×620
    f->resize(1346, 620);
    QApplication::processEvents();
    // The current page is a scroll area. Its content must fit the viewport's width.
    auto *scroll = qobject_cast<QScrollArea *>(Ui(f).pgctrlParams->currentWidget());
    ASSERT_NE(scroll, nullptr);
    QWidget *viewport = scroll->viewport();
    // No horizontal scrolling: the scroll bar's maximum is 0, and the content's minimum width fits
    // the viewport.
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(scroll->widget()->minimumSizeHint().width(), viewport->width());
    for (const char *name : {"btAddRec", "btDelRec", "btClear", "btAddCap", "btDelCap", "btClearCaps"}) {
        SCOPED_TRACE(name);
        auto *b = f->findChild<QToolButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isVisibleTo(f.get()));
        // Each button's rectangle, mapped into the viewport, must lie within its width.
        const QRect r(b->mapTo(viewport, QPoint(0, 0)), b->size());
        EXPECT_GE(r.left(), 0);
        EXPECT_LE(r.right(), viewport->width());
        // the whole caption is shown
        EXPECT_GE(b->width(), b->sizeHint().width());
    }
    // The restore button's caption is long. The full text is checked to be the one that must fit.
    EXPECT_EQ(f->findChild<QToolButton *>(QStringLiteral("btClear"))->text(),
              QStringLiteral("Восстановить по-умолчанию"));
}
