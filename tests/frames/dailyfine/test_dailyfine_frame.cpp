// The late-delivery penalty frame with its widgets (offscreen): the register
// pick, the periods grid, the key-rate and court look-ups against local servers,
// Run with its document, save and load of every key, and the penalty figures
// against an independent computation.

#include "frames/dailyfine/APPFrameCalc_DailyFine.h"

#include "LookupServer.h"
#include "StallServers.h"
#include "deklin/DeklinFIO.h"
#include "frames/dailyfine/DailyFineRanking.h"
#include "shell/TDocumentView.h"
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
#include <QTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QTest>
#include <QToolButton>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <memory>

using namespace tv;
using namespace tv::dailyfine;
using lookuptest::TLookupServer;
using lookuptest::TRateReply;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QDate &d, std::ostream *os)
{
    *os << d.toString(QStringLiteral("dd.MM.yyyy")).toStdString();
}
QT_END_NAMESPACE

namespace {

QDate d(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy"));
}

const char *const kErz = R"([
{"devId":1,"shortForm":"ООО","devFullCleanNm":"СЗ Северный берег","devInn":"7701234567","devOgrn":"1027700000001","devLegalAddr":"г. Москва, ул. Тверская, д. 1"},
{"devId":2,"shortForm":"АО","devFullCleanNm":"СЗ Южный берег","devInn":"7707654321","devOgrn":"1027700000002","devLegalAddr":"г. Москва, ул. Арбат, д. 2"},
{"devId":3,"shortForm":"ООО","devFullCleanNm":"Северная звезда","devInn":"7800000003","devOgrn":"1027800000003","devLegalAddr":"г. Санкт-Петербург, Невский пр., д. 3"}
])";
const char *const kKn = R"([
{"objId":10,"devId":1,"objAddr":"г. Москва, ул. Лесная, д. 5","objCommercNm":"ЖК «Берег», корпус 1","objReady100PercDt":"2023-03-10"},
{"objId":11,"devId":2,"objAddr":"г. Москва, ул. Полевая, д. 7","objCommercNm":"ЖК «Юг», корпус 1","objReady100PercDt":"2024-06-01"},
{"objId":12,"devId":2,"objAddr":"г. Москва, ул. Полевая, д. 9","objCommercNm":"ЖК «Юг», корпус 2"},
{"objId":13,"devId":3,"objAddr":"г. Санкт-Петербург, ул. Морская, д. 1","objCommercNm":"ЖК «Звезда»","objReady100PercDt":"2022-12-01"}
])";

const QString kDev1 = QStringLiteral("ООО \"СЗ Северный берег\" ИНН 7701234567 ОГРН 1027700000001");
const QString kDev2 = QStringLiteral("АО \"СЗ Южный берег\" ИНН 7707654321 ОГРН 1027700000002");
const QString kDev3 = QStringLiteral("ООО \"Северная звезда\" ИНН 7800000003 ОГРН 1027800000003");
const QString kObj10 = QStringLiteral("ЖК «Берег», корпус 1 г. Москва, ул. Лесная, д. 5");
const QString kObj11 = QStringLiteral("ЖК «Юг», корпус 1 г. Москва, ул. Полевая, д. 7");
const QString kObj12 = QStringLiteral("ЖК «Юг», корпус 2 г. Москва, ул. Полевая, д. 9");

const QString kCourtsReply =
    QStringLiteral(R"({"status":"ok","data":[{"name":"Судебный участок № 5","address":"Москва, ул. Судебная, 5",)"
                   R"("parent":{"name":"Тверской районный суд","address":"Москва, ул. Цветной бульвар, 25А"}}]})");

class DailyFineFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tv::InitAppConfig();
        ASSERT_TRUE(FDir.isValid());
        SetService(kInternetProbeUrl, QStringLiteral("http://127.0.0.1:1/")); // offline
        SetService(kKeyRateUrl, QStringLiteral("http://127.0.0.1:1"));
        SetService(kCourtLookupUrl, QString());
        FOldSink = tv::SetMessageSink(
            [this](QMessageBox::Icon, const QString &caption, const QString &text, QMessageBox::StandardButtons) {
                FMessages << text;
                FCaptions << caption;
                return FAnswer;
            });
        FOldDialog = TCalcFrameBase::SetFileDialogRunner(
            [this](QWidget *, const TFileDialogRequest &) { return FDialogAnswer; });
        // the register, read from small files of the test
        QDir().mkpath(FDir.filePath(QStringLiteral("prog/data")));
        QDir().mkpath(FDir.filePath(QStringLiteral("user")));
        WriteFile(FDir.filePath(QStringLiteral("prog/data/erz.json")), kErz);
        WriteFile(FDir.filePath(QStringLiteral("prog/data/kn.json")), kKn);
        FRegister = std::make_unique<tv::TReferenceData>(FDir.filePath(QStringLiteral("prog")),
                                                         FDir.filePath(QStringLiteral("user")));
        ASSERT_TRUE(FRegister->InitReferenceDB());
        TframeCalc_DailyFine::SetReferenceData(FRegister.get());
        tv::InstallTemplates();
    }

    void TearDown() override
    {
        TframeCalc_DailyFine::SetReferenceData(nullptr);
        TCalcFrameBase::SetFileDialogRunner(FOldDialog);
        tv::SetMessageSink(FOldSink);
        tv::SetDeklinLibFolder(QString());
    }

    static void SetService(const char *key, const QString &value)
    {
        tv::AppSettings->SetString(QLatin1String(tv::ServicesSection), QLatin1String(key), value);
    }

    static void WriteFile(const QString &path, const char *text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    void Online(const TLookupServer &server)
    {
        SetService(kInternetProbeUrl, server.Base() + QStringLiteral("/"));
        SetService(kKeyRateUrl, server.Base());
    }

    // A new frame, once its first key-rate answer is in.
    std::unique_ptr<TframeCalc_DailyFine> NewFrame()
    {
        auto f = std::make_unique<TframeCalc_DailyFine>();
        f->SetCalcActionEnabledPropNotify([](TCalcProcType, bool) {});
        f->resize(1400, 900);
        f->show();
        QApplication::setActiveWindow(f.get());
        WaitKeyRate(*f);
        return f;
    }

    // Lets the window's events run until done() holds (the bound only stops a broken test).
    static bool WaitUntil(const std::function<bool()> &done)
    {
        QDeadlineTimer bound(30000);
        while (!done() && !bound.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        return done();
    }
    static void WaitKeyRate(TframeCalc_DailyFine &f)
    {
        EXPECT_TRUE(WaitUntil(
            [&] { return f.lblKeyRateGetInfo->text() != QStringLiteral("Получение ключевой ставки ЦБ РФ…"); }));
    }
    static void WaitCourts(TframeCalc_DailyFine &f)
    {
        EXPECT_TRUE(WaitUntil(
            [&] { return f.lblNoInternetForAutoCourt->text() != QStringLiteral("Обновляем данные по судам…"); }));
    }

    // A natural person, a developer and an object, a price and dates.
    static void Fill(TframeCalc_DailyFine &f)
    {
        f.dgSum->setText(QStringLiteral("5 459 694,12"));
        f.edKeyRate->setText(QStringLiteral("20"));
        f.dtPeriodStart->setDate(d("31.12.2025"));
        f.dtPeriodFinish->setDate(d("04.08.2027"));
        f.cbLawStatus->setCurrentIndex(1);
        f.edPayerLastName->setText(QStringLiteral("Иванов"));
        f.edPayerFirstName->setText(QStringLiteral("Иван"));
        f.edPayerMiddleName->setText(QStringLiteral("Иванович"));
        f.edPayerAddress->setText(QStringLiteral("г. Москва, ул. Мира, д. 1, кв. 2"));
        f.edDevTitle->setText(kDev1);
        f.edObjAddress->setEditText(kObj10);
        f.dtPeriodStart->setDate(d("31.12.2025"));
        f.dtPeriodFinish->setDate(d("04.08.2027"));
    }

    // Typed key by key (the test library's own typing knows only Latin letters).
    static void Type(QWidget *w, const QString &text)
    {
        w->setFocus();
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QApplication::sendEvent(w, &release);
        }
    }

    static QString Doc(TframeCalc_DailyFine &f) { return f.DocumentView()->toPlainText(); }

    static QString Var(TframeCalc_DailyFine &f, const char *name)
    {
        for (const auto &[key, value] : f.ReportVariables())
            if (key == QLatin1String(name))
                return value;
        return QStringLiteral("<missing>");
    }

    QTemporaryDir FDir;
    QString FDialogAnswer;
    QStringList FMessages, FCaptions;
    int FAnswer = QMessageBox::Ok;
    std::unique_ptr<tv::TReferenceData> FRegister;
    tv::TMessageSink FOldSink;
    TCalcFrameBase::TFileDialogRunner FOldDialog;
};

} // namespace

TEST(DevRanking, EntriesMatchingMoreWordsComeFirst)
{
    const QStringList entries = {kDev1, kDev2, kDev3, QStringLiteral("ООО \"Другой\"")};
    EXPECT_EQ(RankEntries(QStringLiteral("  север   БЕРЕГ "), entries), (QStringList{kDev1, kDev2, kDev3}));
    EXPECT_EQ(RankEntries(QStringLiteral("берег"), entries), (QStringList{kDev1, kDev2}));
    EXPECT_EQ(RankEntries(QStringLiteral("ооо звезда"), entries), (QStringList{kDev3, kDev1, entries[3]}));
    EXPECT_TRUE(RankEntries(QStringLiteral("   "), entries).isEmpty());
    EXPECT_TRUE(RankEntries(QStringLiteral("нет"), entries).isEmpty());
}

TEST_F(DailyFineFrameTest, StartsAsANewCalculation)
{
    auto f = NewFrame();
    EXPECT_EQ(f->GetCalcTitle(), QStringLiteral("  Пени за просрочку сдачи квартиры (ст. 6 закона 214-ФЗ)"));
    EXPECT_EQ(f->GUID(), QString::fromLatin1(tv::CalcTypeGUIDs[1]));
    ASSERT_NE(tv::FrameClassOf(1), nullptr);
    EXPECT_EQ(tv::FrameClassOf(1)->className, QStringLiteral("TframeCalc_DailyFine"));
    TCalcActions *a = f->GetCalcActions();
    for (TCalcProcType op : AllCalcProcTypes) {
        EXPECT_EQ(a->Exists(op), op != cptOpen) << int(op);
        EXPECT_EQ(f->GetCalcActionEnabled(op), op != cptOpen && !IsDocumentCommand(op)) << int(op); // no document yet
    }
    EXPECT_EQ(f->Periods(), DefaultPeriods());
    EXPECT_EQ(f->Periods().size(), 3);
    EXPECT_EQ(f->dtPeriodStart->date(), QDate::currentDate());
    EXPECT_EQ(f->dtPeriodFinish->date(), QDate::currentDate());
    EXPECT_EQ(f->cbLawStatus->currentIndex(), 1);
    EXPECT_FALSE(f->pnlPersonData->isHidden());
    EXPECT_TRUE(f->pnlOrgData->isHidden());
    // offline: 7,5 stays, the field can be typed in, the label says why
    EXPECT_EQ(f->edKeyRate->text(), QStringLiteral("7,5"));
    EXPECT_FALSE(f->edKeyRate->isReadOnly());
    EXPECT_EQ(f->lblKeyRateGetInfo->text(),
              QStringLiteral("Отсутствует интернет подключение. Получение ставки с сайта ЦБ РФ недоступно. Укажите "
                             "значение ставки вручную"));
    EXPECT_TRUE(f->rdCourtByPayer->isChecked());
    EXPECT_FALSE(f->AddressesChanged());
    EXPECT_EQ(f->edDevTitle->ACItems(), (QStringList{kDev1, kDev2, kDev3}));
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
}

TEST_F(DailyFineFrameTest, DeveloperAndObjectPicks)
{
    auto f = NewFrame();
    f->pgctrlParams->setCurrentIndex(2);
    // typed words: the suggestions are ranked
    Type(f->edDevTitle, QStringLiteral("север берег"));
    ASSERT_TRUE(f->edDevTitle->dropped());
    QStringList shown;
    for (int i = 0; i < f->edDevTitle->dropDown()->count(); ++i)
        shown << f->edDevTitle->dropDown()->item(i)->text();
    EXPECT_EQ(shown, (QStringList{kDev1, kDev2, kDev3}));
    // free text marks the calculation modified and the courts for refresh
    EXPECT_TRUE(f->IsModified());
    EXPECT_TRUE(f->AddressesChanged());

    // the developer with one object: it is filled in
    f->edDevTitle->HideAC(false);
    f->edDevTitle->setText(kDev1);
    EXPECT_EQ(f->edObjAddress->currentText(), kObj10);
    EXPECT_EQ(f->edObjAddress->count(), 1);
    EXPECT_EQ(f->rdCourtByDev->text(),
              QStringLiteral("По адресу застройщика (") + kDev1 + QStringLiteral(", г. Москва, ул. Тверская, д. 1)"));
    EXPECT_EQ(f->rdCourtByObj->text(), QStringLiteral("По адресу объекта строительства (г. Москва, ул. Лесная, д. 5)"));

    // a developer with two objects: the combo lists both, none is chosen
    f->edDevTitle->setText(kDev2);
    EXPECT_TRUE(f->edObjAddress->currentText().isEmpty());
    EXPECT_EQ(f->edObjAddress->count(), 2);

    // both emptied: the whole register again
    f->edDevTitle->clear();
    EXPECT_EQ(f->edObjAddress->ACItems().size(), 4);
    EXPECT_EQ(f->edDevTitle->ACItems().size(), 3);

    // the object picked: its developer is the only one, the dates follow the completion date
    f->dtPeriodFinish->setDate(d("01.01.2023"));
    f->edObjAddress->setEditText(kObj10);
    EXPECT_EQ(f->edDevTitle->text(), kDev1);
    EXPECT_EQ(f->dtPeriodStart->date(), d("10.03.2023"));
    EXPECT_EQ(f->dtPeriodFinish->date(), d("10.03.2023"));
    // an object without a completion date leaves the dates alone
    f->edDevTitle->clear();
    f->edObjAddress->setEditText(QString());
    f->dtPeriodStart->setDate(d("01.02.2024"));
    f->dtPeriodFinish->setDate(d("01.05.2024"));
    f->edObjAddress->setEditText(kObj12);
    EXPECT_EQ(f->edDevTitle->text(), kDev2);
    EXPECT_EQ(f->dtPeriodStart->date(), d("01.02.2024"));
    EXPECT_EQ(f->dtPeriodFinish->date(), d("01.05.2024"));
    ASSERT_TRUE(f->CurrentObject().has_value());
    EXPECT_EQ(f->CurrentObject()->id, 12);
    // a later actual date stays
    f->edDevTitle->clear();
    f->edObjAddress->setEditText(QString());
    f->dtPeriodFinish->setDate(d("01.09.2024"));
    f->edObjAddress->setEditText(kObj11);
    EXPECT_EQ(f->dtPeriodStart->date(), d("01.06.2024"));
    EXPECT_EQ(f->dtPeriodFinish->date(), d("01.09.2024"));

    // the clear buttons
    QTest::mouseClick(f->btClearDev, Qt::LeftButton);
    EXPECT_TRUE(f->edDevTitle->text().isEmpty());
    QTest::mouseClick(f->btClearDevAddr, Qt::LeftButton);
    EXPECT_TRUE(f->edObjAddress->currentText().isEmpty());
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
}

TEST_F(DailyFineFrameTest, PeriodsGridEditsMarkModified)
{
    auto f = NewFrame();
    FDialogAnswer = FDir.filePath(QStringLiteral("periods.tvx"));
    f->SaveAsCalc();
    ASSERT_FALSE(f->IsModified());

    f->actAddRec->trigger();
    EXPECT_TRUE(f->IsModified());
    EXPECT_TRUE(f->AddressesChanged());
    ASSERT_EQ(f->Periods().size(), 4);
    EXPECT_EQ(f->Periods().at(3), (TExcludedPeriod{true, QDate::currentDate(), QDate::currentDate().addDays(1)}));

    // deleting asks with both dates; No keeps the row
    f->SaveCalc();
    ASSERT_FALSE(f->IsModified());
    f->grdPeriods->setCurrentCell(1, 1);
    FAnswer = QMessageBox::No;
    f->actDelRec->trigger();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages.constLast(), QStringLiteral("Удалить период (29.03.2022 - 30.06.2023)?"));
    EXPECT_EQ(FCaptions.constLast(), QStringLiteral("Подтверждение удаления"));
    EXPECT_EQ(f->Periods().size(), 4);
    EXPECT_FALSE(f->IsModified());
    FAnswer = QMessageBox::Yes;
    f->actDelRec->trigger();
    EXPECT_EQ(f->Periods().size(), 3);
    EXPECT_TRUE(f->IsModified());

    // a cell edited, the used box cleared
    f->SaveCalc();
    f->grdPeriods->item(0, 2)->setData(Qt::EditRole, d("30.12.2020"));
    EXPECT_TRUE(f->IsModified());
    EXPECT_EQ(f->Periods().at(0).finish, d("30.12.2020"));
    f->SaveCalc();
    f->grdPeriods->item(0, 0)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(f->IsModified());
    EXPECT_FALSE(f->Periods().at(0).used);

    // restored to the defaults
    f->SaveCalc();
    f->actClear->trigger();
    EXPECT_EQ(f->Periods(), DefaultPeriods());
    EXPECT_TRUE(f->IsModified());

    // all gone: delete is off
    while (f->grdPeriods->rowCount() > 0) {
        f->grdPeriods->setCurrentCell(0, 1);
        f->actDelRec->trigger();
    }
    EXPECT_FALSE(f->actDelRec->isEnabled());

    // text that is no table leaves the defaults
    f->SetJSONPeriods(QStringLiteral("не JSON"));
    EXPECT_EQ(f->Periods(), DefaultPeriods());
    const QList<TExcludedPeriod> one = {{false, d("01.01.2021"), d("02.01.2021")}};
    f->SetJSONPeriods(EncodeExcludedPeriods(one));
    EXPECT_EQ(f->Periods(), one);
}

TEST_F(DailyFineFrameTest, RunBuildsTheDocument)
{
    auto f = NewFrame();
    Fill(*f);
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    const QString doc = Doc(*f);
    // 01.01.2026 to 04.08.2027: 581 days, none excluded
    EXPECT_TRUE(doc.contains(QStringLiteral("Ивановым И.И."))) << doc.toStdString();
    EXPECT_TRUE(doc.contains(QStringLiteral("Иванов Иван Иванович")));
    EXPECT_TRUE(doc.contains(QStringLiteral("4 229 443,04"))) << doc.toStdString();
    EXPECT_TRUE(doc.contains(QStringLiteral("5 459 694,12")));
    EXPECT_TRUE(doc.contains(QStringLiteral("с 01.01.2026 по 04.08.2027")));
    EXPECT_TRUE(doc.contains(QStringLiteral("581")));
    EXPECT_TRUE(doc.contains(QStringLiteral("20 * 1/150 = 0,133333333333333")));
    EXPECT_TRUE(doc.contains(QStringLiteral("ООО \"СЗ Северный берег\", ИНН 7701234567 ОГРН 1027700000001")));
    EXPECT_TRUE(doc.contains(QStringLiteral("г. Москва, ул. Тверская, д. 1")));
    EXPECT_TRUE(doc.contains(QStringLiteral("ЖК «Берег», корпус 1")));
    EXPECT_TRUE(doc.contains(QStringLiteral("10.03.2023")));
    for (TCalcProcType op : {cptPrint, cptExportWord, cptPreview, cptCopyAsText, cptCopyAsRtf, cptSave})
        EXPECT_TRUE(f->GetCalcActionEnabled(op)) << int(op);
    // the courts are not configured: the frame says so
    EXPECT_TRUE(f->lblNoInternetForAutoCourt->text().contains(QStringLiteral("не задан")));

    // without developer and object: their variables are empty
    f->edDevTitle->clear();
    f->edObjAddress->setEditText(QString());
    for (const char *name : {"Developer", "DeveloperInn", "DeveloperOgrn", "DeveloperAddress", "Object",
                             "ObjectCompleteDate", "ObjectAddress", "DeveloperCourt", "DeveloperCourtAddress"})
        EXPECT_TRUE(Var(*f, name).isEmpty()) << name;
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    EXPECT_FALSE(Doc(*f).contains(QStringLiteral("Северный")));
    EXPECT_TRUE(Doc(*f).contains(QStringLiteral("4 229 443,04")));
    EXPECT_EQ(tv::FrameClassOf(1)->create != nullptr, true);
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
        f->cbLawStatus->setCurrentIndex(row.status);
        f->edOrgTitle->setText(QString::fromUtf8(row.org));
        f->edPayerLastName->setText(QString::fromUtf8(row.last));
        f->edPayerFirstName->setText(QString::fromUtf8(row.first));
        f->edPayerMiddleName->setText(QString::fromUtf8(row.middle));
        EXPECT_EQ(Var(*f, "Payer"), QString::fromUtf8(row.payer));
        EXPECT_EQ(Var(*f, "PayerShort"), QString::fromUtf8(row.shortName));
        EXPECT_EQ(Var(*f, "PayerShortTP"), QString::fromUtf8(row.tp));
        EXPECT_EQ(Var(*f, "KeyRateRaschet"),
                  row.status == 0 ? QStringLiteral("20 * 1/300") : QStringLiteral("20 * 1/150"));
    }

    // without the library Run stops with its message and the document stays as it was
    f->cbLawStatus->setCurrentIndex(1);
    f->edPayerFirstName->setText(QStringLiteral("Иван"));
    QTemporaryDir empty;
    tv::SetDeklinLibFolder(empty.path());
    f->DocumentView()->clearDocument();
    f->GetCalcActions()->Run();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages.constFirst(), QStringLiteral("Библиотека libDeklinUC.so не найдена."));
    EXPECT_TRUE(f->DocumentView()->isEmptyDocument());
}

TEST_F(DailyFineFrameTest, BadInputsStopRunWithAMessage)
{
    auto f = NewFrame();
    Fill(*f);
    struct Row
    {
        std::function<void(TframeCalc_DailyFine &)> change;
        const char *message;
    };
    const Row rows[] = {
        {[](TframeCalc_DailyFine &g) {
             QList<TExcludedPeriod> p = g.Periods();
             p.append({true, d("05.02.2021"), d("04.02.2021")});
             g.SetPeriods(p);
         },
         "Исключаемый период в строке 4: дата окончания (04.02.2021) раньше даты начала (05.02.2021)."},
        {[](TframeCalc_DailyFine &g) {
             g.SetPeriods({{true, QDate(), d("04.02.2021")}});
         },
         "Исключаемый период в строке 1: не указана дата начала периода."},
        {[](TframeCalc_DailyFine &g) { g.dgSum->setText(QStringLiteral("много")); },
         "Цена договора указана неверно: «много»."},
        {[](TframeCalc_DailyFine &g) { g.edKeyRate->setText(QStringLiteral("7,5%")); },
         "Ключевая ставка указана неверно: «7,5%»."},
        {[](TframeCalc_DailyFine &g) { g.dtPeriodFinish->setDate(QDate()); },
         "Не указана дата фактической передачи квартиры."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.message);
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
    server.rateCell = "16,00";
    auto f = NewFrame();
    ASSERT_EQ(f->edKeyRate->text(), QStringLiteral("16"));
    Fill(*f);
    f->chbFivePercentLimit->setChecked(true);
    f->grdPeriods->item(2, 0)->setCheckState(Qt::Unchecked);
    f->memCourtByDevData->setPlainText(QStringLiteral("Суд застройщика\nадрес"));
    f->rdCourtByDev->click();
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    const QString doc = Doc(*f);

    FDialogAnswer = FDir.filePath(QStringLiteral("fine.tvx"));
    f->GetCalcActions()->SaveAs();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    EXPECT_FALSE(f->IsModified());

    // the 27 keys in their order
    {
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
                                      "CALC_RATECAPS"};
        EXPECT_EQ(names, expected);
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
    EXPECT_EQ(g->dgSum->text(), QStringLiteral("5459694,12"));
    EXPECT_EQ(g->edKeyRate->text(), QStringLiteral("20"));
    EXPECT_EQ(g->dtPeriodStart->date(), d("31.12.2025"));
    EXPECT_EQ(g->dtPeriodFinish->date(), d("04.08.2027"));
    EXPECT_EQ(g->edPayerMiddleName->text(), QStringLiteral("Иванович"));
    EXPECT_EQ(g->edDevTitle->text(), kDev1);
    EXPECT_EQ(g->edObjAddress->currentText(), kObj10);
    EXPECT_TRUE(g->rdCourtByDev->isChecked());
    EXPECT_EQ(g->SelectedCourtIndex(), 1);
    EXPECT_EQ(g->memCourtByDevData->toPlainText(), QStringLiteral("Суд застройщика\nадрес"));
    EXPECT_TRUE(g->chbFivePercentLimit->isChecked());
    EXPECT_EQ(g->Periods(), f->Periods());
    EXPECT_EQ(Doc(*g), doc);
    EXPECT_TRUE(g->AddressesChanged());
    // run again: the same document
    g->GetCalcActions()->Run();
    EXPECT_EQ(Doc(*g), doc);
}

TEST_F(DailyFineFrameTest, KeyRateStatesAgainstLocalPages)
{
    TLookupServer server;
    Online(server);
    auto f = NewFrame();
    EXPECT_EQ(f->edKeyRate->text(), QStringLiteral("8,5"));
    // fetched, and still open to the rate the court will apply
    EXPECT_FALSE(f->edKeyRate->isReadOnly());
    EXPECT_TRUE(f->lblKeyRateGetInfo->text().startsWith(QStringLiteral("(получена с сайта ЦБ РФ ")));

    // typing a date asks nothing until the user is done with it
    const int before = server.rateRequests;
    f->dtPeriodFinish->setFocus();
    f->dtPeriodFinish->selectAll();
    QTest::keyClicks(f->dtPeriodFinish, QStringLiteral("15.01.2022"));
    EXPECT_EQ(server.rateRequests, before);
    server.rateCell = "8.75";
    QTest::keyClick(f->dtPeriodFinish, Qt::Key_Return);
    WaitKeyRate(*f);
    EXPECT_EQ(server.rateRequests, before + 1);
    EXPECT_EQ(f->edKeyRate->text(), QStringLiteral("8,75"));
    {
        std::lock_guard lock(server.mutex);
        EXPECT_EQ(server.lastFrom, "14.01.2022"); // a Saturday: the Friday's rate
    }
    // the same date again: no new request
    QTest::keyClick(f->dtPeriodFinish, Qt::Key_Return);
    EXPECT_EQ(server.rateRequests, before + 1);

    struct Row
    {
        TRateReply reply;
        bool reset;
        const char *label;
    };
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
        f->SaveCalc();
        f->edKeyRate->setText(QStringLiteral("8,75"));
        day = day.addDays(1);
        f->dtPeriodFinish->setText(day.toString(QStringLiteral("dd.MM.yyyy")));
        QTest::keyClick(f->dtPeriodFinish, Qt::Key_Return);
        WaitKeyRate(*f);
        // the value stays, the user can type one, the frame says why
        EXPECT_EQ(f->edKeyRate->text(), QStringLiteral("8,75"));
        EXPECT_FALSE(f->edKeyRate->isReadOnly());
        EXPECT_TRUE(f->lblKeyRateGetInfo->text().startsWith(QString::fromUtf8(row.label)))
            << f->lblKeyRateGetInfo->text().toStdString();
    }
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
}

TEST_F(DailyFineFrameTest, CourtsFromTheLookupService)
{
    TLookupServer server;
    Online(server);
    SetService(kCourtLookupUrl, server.Base());
    server.courtReply = kCourtsReply.toStdString();
    auto f = NewFrame();
    Fill(*f);
    f->dgSum->setText(QStringLiteral("100000"));
    f->dtPeriodStart->setDate(d("31.12.2025"));
    f->dtPeriodFinish->setDate(d("10.01.2026")); // 10 days: 100 000 × 10 × 20/150 % = 1 333,33

    f->pgctrlParams->setCurrentIndex(3);
    WaitCourts(*f);
    EXPECT_EQ(server.courtRequests, 3);
    EXPECT_FALSE(f->AddressesChanged());
    EXPECT_EQ(f->memCourtByPayerData->toPlainText(), QStringLiteral("Судебный участок № 5\nМосква, ул. Судебная, 5"));
    EXPECT_EQ(f->memCourtByObjData->toPlainText(), QStringLiteral("Судебный участок № 5\nМосква, ул. Судебная, 5"));
    // the last court found is chosen while the user has not chosen one
    EXPECT_TRUE(f->rdCourtByObj->isChecked());
    EXPECT_EQ(f->SelectedCourtIndex(), 2);
    EXPECT_EQ(Var(*f, "DeveloperCourt"), QStringLiteral("Судебный участок № 5"));

    // above 50 000: the higher court, once Run has looked the courts up for that penalty
    f->dgSum->setText(QStringLiteral("10000000"));
    f->GetCalcActions()->Run();
    EXPECT_EQ(Var(*f, "DeveloperCourt"), QStringLiteral("Тверской районный суд"));
    EXPECT_EQ(Var(*f, "DeveloperCourtAddress"), QStringLiteral("Москва, ул. Цветной бульвар, 25А"));

    // the user's choice is kept through a refresh
    f->pgctrlParams->setCurrentIndex(0);
    f->rdCourtByPayer->click();
    f->edPayerAddress->setText(QStringLiteral("г. Москва, ул. Мира, д. 3"));
    f->pgctrlParams->setCurrentIndex(3);
    WaitCourts(*f);
    EXPECT_EQ(server.courtRequests, 9);
    EXPECT_TRUE(f->rdCourtByPayer->isChecked());
    EXPECT_EQ(f->SelectedCourtIndex(), 0);

    // replies without a court, and failures: the memos stay, the frame says so
    struct Row
    {
        int status;
        const char *reply;
        bool keepsChanged;
        const char *label;
    };
    const Row rows[] = {
        {200, R"({"status":"ok","data":[]})", false,
         "Суд не найден по адресу: дольщика, застройщика, объекта строительства"},
        {200, R"({"status":"error"})", false, "Суд не найден по адресу"},
        {200, "not json", false, "Суд не найден по адресу"},
        {200, R"([1,2])", false, "Суд не найден по адресу"},
        {500, "{}", true, "Сервис автоопределения суда не ответил"},
        {0, "", true, "Сервис автоопределения суда не ответил"},
    };
    const QString kept = f->memCourtByPayerData->toPlainText();
    EXPECT_EQ(kept, QStringLiteral("Тверской районный суд\nМосква, ул. Цветной бульвар, 25А"));
    f->Client().SetTotalTimeout(1500);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.reply);
        server.courtStatus = row.status;
        server.courtReply = row.reply;
        f->pgctrlParams->setCurrentIndex(0);
        f->edPayerAddress->setText(f->edPayerAddress->text() + QLatin1Char(' '));
        f->pgctrlParams->setCurrentIndex(3);
        WaitCourts(*f);
        EXPECT_EQ(f->memCourtByPayerData->toPlainText(), kept);
        EXPECT_EQ(f->AddressesChanged(), row.keepsChanged);
        EXPECT_TRUE(f->lblNoInternetForAutoCourt->text().startsWith(QString::fromUtf8(row.label)))
            << f->lblNoInternetForAutoCourt->text().toStdString();
    }

    // offline: nothing asked, the frame says why
    SetService(kInternetProbeUrl, QStringLiteral("http://127.0.0.1:1/"));
    const int asked = server.courtRequests;
    f->pgctrlParams->setCurrentIndex(0);
    f->edPayerAddress->setText(QStringLiteral("г. Москва"));
    f->pgctrlParams->setCurrentIndex(3);
    WaitCourts(*f);
    EXPECT_EQ(server.courtRequests, asked);
    EXPECT_EQ(f->lblNoInternetForAutoCourt->text(),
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
    const Row rows[] = {
        {"5459694,12", "20", "31.12.2025", "04.08.2027"},  {"3000000", "7,5", "31.12.2019", "30.06.2021"},
        {"4250000,55", "9,5", "01.02.2022", "15.09.2023"}, {"7800000", "16", "31.12.2023", "31.03.2024"},
        {"12345678,91", "21", "30.06.2023", "30.06.2026"}, {"1000000", "7,5", "31.12.2023", "31.12.2023"},
        {"2000000,01", "13", "31.07.2023", "31.08.2023"},  {"999999,99", "4,25", "01.04.2020", "01.01.2021"},
    };
    const QList<TExcludedPeriod> excluded = DefaultPeriods();
    const QList<TRateCap> caps = DefaultRateCaps();
    for (const Row &row : rows) {
        for (int status : {0, 1}) {
            SCOPED_TRACE(std::string(row.contract) + " " + row.actual + " status " + std::to_string(status));
            f->dgSum->setText(QString::fromUtf8(row.price));
            f->edKeyRate->setText(QString::fromUtf8(row.rate));
            f->dtPeriodStart->setDate(d(row.contract));
            f->dtPeriodFinish->setDate(d(row.actual));
            f->cbLawStatus->setCurrentIndex(status);

            // each day at the lesser of the key rate and the caps of that day
            qint64 days = 0;
            __int128 rateSum = 0; // ten-thousandths of a per cent, summed over the days
            const qint64 key = tv::Money::parse(row.rate)->raw();
            for (QDate day = d(row.contract).addDays(1); day <= d(row.actual); day = day.addDays(1)) {
                bool out = false;
                for (const TExcludedPeriod &p : excluded)
                    out = out || (day >= p.start && day <= p.finish);
                if (out)
                    continue;
                ++days;
                qint64 rate = key;
                for (const TRateCap &c : caps)
                    if (day >= c.start && day <= c.finish)
                        rate = std::min<qint64>(rate, c.rate.raw());
                rateSum += rate;
            }
            const __int128 kopecks = tv::Money::parse(row.price)->raw() / 100;
            const __int128 divisor = status == 0 ? 300 : 150;
            // kopecks × Σ rate% / divisor / 100, rounded half up
            const __int128 num = kopecks * rateSum;
            const __int128 den = divisor * 100 * 10000;
            const qint64 fine = qint64((2 * num + den) / (2 * den));
            EXPECT_EQ(Var(*f, "DateRangeSummarySize"), QString::number(days));
            EXPECT_EQ(Var(*f, "FineValue"), QString::fromStdString(tv::Money::fromKopecks(fine).format(2)));
        }
    }
    // the first row: the figure of the issue, rounded once
    f->cbLawStatus->setCurrentIndex(1);
    f->dgSum->setText(QStringLiteral("5459694,12"));
    f->edKeyRate->setText(QStringLiteral("20"));
    f->dtPeriodStart->setDate(d("31.12.2025"));
    f->dtPeriodFinish->setDate(d("04.08.2027"));
    EXPECT_EQ(Var(*f, "FineValue"), QStringLiteral("4\u00A0229\u00A0443,04"));
    // no delay at all, and a month of 30 days
    f->dtPeriodStart->setDate(d("31.12.2023"));
    f->dtPeriodFinish->setDate(d("31.12.2023"));
    EXPECT_EQ(Var(*f, "DateRangeSummarySize"), QStringLiteral("0"));
    f->dtPeriodStart->setDate(d("01.08.2023"));
    f->dtPeriodFinish->setDate(d("31.08.2023"));
    EXPECT_EQ(Var(*f, "DateRangeSummarySize"), QStringLiteral("30"));
}

// A typed period date replaces the old one whole; an unfinished one reads as no date.
TEST_F(DailyFineFrameTest, TypedPeriodDates)
{
    auto f = NewFrame();
    const std::vector<std::pair<QString, QDate>> cases = {
        {QStringLiteral("10.01.2025"), QDate(2025, 1, 10)},
        {QStringLiteral("1.2.2024"), QDate(2024, 2, 1)},
        {QStringLiteral("10.01.202"), QDate()},
        {QStringLiteral("31.04.2024"), QDate()},
    };
    for (TNullDateEdit *e : {f->dtPeriodStart, f->dtPeriodFinish, f->dtPeriodStartExcl, f->dtPeriodFinishExcl}) {
        for (const auto &[typed, expected] : cases) {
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
    const struct
    {
        const char *last, *first, *address, *line;
    } rows[] = {
        {"Иванов", "Иван", "г. Москва",
         "Истец (участник долевого строительства): Иванов Иван Иванович, адрес: г. Москва."},
        {"Иванов", "Иван", "", "Истец (участник долевого строительства): Иванов Иван Иванович."},
        {"", "", "г. Москва", "Истец (участник долевого строительства): Иванович, адрес: г. Москва."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line);
        f->edPayerLastName->setText(QString::fromUtf8(row.last));
        f->edPayerFirstName->setText(QString::fromUtf8(row.first));
        f->edPayerAddress->setText(QString::fromUtf8(row.address));
        f->GetCalcActions()->Run();
        const QString doc = Doc(*f);
        EXPECT_TRUE(doc.contains(QString::fromUtf8(row.line))) << doc.toStdString();
    }
    f->edPayerMiddleName->clear();
    f->edDevTitle->clear();
    f->GetCalcActions()->Run();
    const QString doc = Doc(*f);
    EXPECT_TRUE(doc.contains(QStringLiteral("Истец (участник долевого строительства): адрес: г. Москва.\n")))
        << doc.toStdString();
    EXPECT_TRUE(doc.contains(QStringLiteral("Ответчик (застройщик): \n"))) << doc.toStdString();
    EXPECT_FALSE(doc.contains(QStringLiteral(": ,"))) << doc.toStdString();
    EXPECT_FALSE(doc.contains(QStringLiteral("адрес: ."))) << doc.toStdString();
}

// The court choices show their whole names and addresses, wrapped within the page.
TEST_F(DailyFineFrameTest, CourtChoiceTextsWrapWithinThePage)
{
    auto f = NewFrame();
    Fill(*f);
    f->edDevTitle->setText(kDev1);
    f->pgctrlParams->setCurrentIndex(3);
    QApplication::processEvents();
    for (QRadioButton *r : {f->rdCourtByPayer, f->rdCourtByDev, f->rdCourtByObj}) {
        SCOPED_TRACE(r->text().toStdString());
        const QWidget *page = r->parentWidget();
        EXPECT_LE(r->geometry().right(), page->width());
        EXPECT_GE(r->height(), r->heightForWidth(r->width()));
    }
    // a long caption takes more than one line rather than being cut
    QRadioButton *dev = f->rdCourtByDev;
    dev->setText(dev->text() + QStringLiteral(" ") + dev->text());
    QApplication::processEvents();
    EXPECT_GT(dev->height(), 2 * dev->fontMetrics().height() - 2);
    EXPECT_LE(dev->geometry().right(), dev->parentWidget()->width());
}

TEST_F(DailyFineFrameTest, InputEditsMarkTheDocumentOutOfDate)
{
    auto f = NewFrame();
    Fill(*f);
    const std::function<void(TframeCalc_DailyFine &)> edits[] = {
        [](TframeCalc_DailyFine &g) { Type(g.dgSum, QStringLiteral("1")); },
        [](TframeCalc_DailyFine &g) { Type(g.edKeyRate, QStringLiteral("1")); },
        [](TframeCalc_DailyFine &g) { g.dtPeriodStart->setDate(d("30.12.2025")); },
        [](TframeCalc_DailyFine &g) { g.chbFivePercentLimit->toggle(); },
        [](TframeCalc_DailyFine &g) { g.cbLawStatus->setCurrentIndex(0); },
        [](TframeCalc_DailyFine &g) { Type(g.edPayerAddress, QStringLiteral("1")); },
        [](TframeCalc_DailyFine &g) { g.memCourtByPayerData->setPlainText(QStringLiteral("Суд\nадрес")); },
        [](TframeCalc_DailyFine &g) { g.rdCourtByObj->click(); },
        [](TframeCalc_DailyFine &g) { g.actClear->trigger(); },
    };
    int n = 0;
    for (const auto &edit : edits) {
        SCOPED_TRACE(n++);
        f->GetCalcActions()->Run();
        ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
        ASSERT_FALSE(f->DocumentOutOfDate());
        ASSERT_TRUE(f->GetCalcActionEnabled(cptPrint));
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
    f->dgSum->setText(QStringLiteral("много"));
    f->GetCalcActions()->Run();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages.constFirst(), QStringLiteral("Цена договора указана неверно: «много»."));
    EXPECT_EQ(server.courtRequests, 0);
    EXPECT_EQ(f->SelectedCourtIndex(), 0);
    EXPECT_TRUE(f->memCourtByObjData->toPlainText().isEmpty());
    // the page «Суды» says why no court is looked up, instead of choosing one for 0
    f->pgctrlParams->setCurrentIndex(3);
    EXPECT_EQ(server.courtRequests, 0);
    EXPECT_EQ(f->lblNoInternetForAutoCourt->text(),
              QStringLiteral("Суд не определен: Цена договора указана неверно: «много»."));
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
    in.SelectedCourt = 2;
    in.CourtTexts = {QString(), QStringLiteral("a"), QStringLiteral("Суд\nадрес")};
    in.FivePercentLimit = true;
    in.Periods = {{false, d("01.01.2021"), d("02.01.2021")}};
    f->ShowInputs(in);
    EXPECT_EQ(f->Inputs(), in);
    EXPECT_TRUE(f->rdCourtByObj->isChecked());
    EXPECT_FALSE(f->pnlOrgData->isHidden());
    EXPECT_TRUE(f->pnlPersonData->isHidden());
}

// The caps of the decrees in the document: each part with its days, rate, sum and
// decree, then the whole; with no cap biting the single-rate rows as before.
TEST_F(DailyFineFrameTest, DocumentShowsEachRateAndTheLimit)
{
    auto f = NewFrame();
    Fill(*f);
    f->dgSum->setText(QStringLiteral("5000000"));
    f->edKeyRate->setText(QStringLiteral("16"));
    f->dtPeriodStart->setDate(d("30.06.2023"));
    f->dtPeriodFinish->setDate(d("15.01.2026"));
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    QString doc = Doc(*f);
    for (const char *text :
         {"Часть периода просрочки с 01.07.2023 по 21.03.2024, дней: 265",
          "ставка 7,5 % годовых (не выше 7,5 % годовых, постановление Правительства РФ от 18.03.2024 № 326); в день: "
          "7,5 * 1/150 = 0,05; 5 000 000,00 × 265 × 0,05 / 100 = 662 500,00",
          "Часть периода просрочки с 01.01.2026 по 15.01.2026, дней: 15",
          "ставка 16 % годовых (ключевая ставка ЦБ РФ); в день: 16 * 1/150 = 0,106666666666667; 5 000 000,00 × "
          "15 × 0,106666666666667 / 100 = 80 000,00",
          "Размер неустойки, руб.\n742 500,00", "составляет 742 500,00 руб."})
        EXPECT_TRUE(doc.contains(QString::fromUtf8(text))) << text << "\n" << doc.toStdString();
    EXPECT_FALSE(doc.contains(QStringLiteral("Ставка неустойки в день"))) << doc.toStdString();
    EXPECT_FALSE(doc.contains(QStringLiteral("1 493 333,33")));

    // the 5 % limit: both figures and a word of it
    f->chbFivePercentLimit->setChecked(true);
    f->GetCalcActions()->Run();
    doc = Doc(*f);
    for (const char *text :
         {"Неустойка без ограничения, руб.\n742 500,00", "Ограничение: не более 5% от цены договора, руб.\n250 000,00",
          "Размер неустойки, руб.\n250 000,00",
          "Неустойка ограничена 5% от цены договора: 250 000,00 руб. вместо 742 500,00 руб."})
        EXPECT_TRUE(doc.contains(QString::fromUtf8(text))) << text << "\n" << doc.toStdString();

    // no cap bites: the rows of one rate, no parts, no limit
    f->chbFivePercentLimit->setChecked(false);
    f->dtPeriodStart->setDate(d("31.12.2025"));
    f->dtPeriodFinish->setDate(d("31.03.2026"));
    f->GetCalcActions()->Run();
    doc = Doc(*f);
    EXPECT_TRUE(doc.contains(QStringLiteral("Ставка неустойки в день, %\n16 * 1/150 = 0,106666666666667")))
        << doc.toStdString();
    EXPECT_TRUE(doc.contains(QStringLiteral("Расчет\n5 000 000,00 × 90 × 0,106666666666667 / 100")));
    EXPECT_TRUE(doc.contains(QStringLiteral("Размер неустойки, руб.\n480 000,00")));
    EXPECT_FALSE(doc.contains(QStringLiteral("Часть периода")));
    EXPECT_FALSE(doc.contains(QStringLiteral("без ограничения")));
}

TEST_F(DailyFineFrameTest, RateCapsListEditsAndRestores)
{
    auto f = NewFrame();
    EXPECT_EQ(f->RateCaps(), DefaultRateCaps());
    EXPECT_EQ(f->grdRateCaps->item(0, 2)->text(), QStringLiteral("9,5"));
    Fill(*f);
    f->SaveCalc();
    FDialogAnswer = FDir.filePath(QStringLiteral("caps.tvx"));
    f->GetCalcActions()->SaveAs();
    ASSERT_FALSE(f->IsModified());
    f->grdRateCaps->item(1, 1)->setData(Qt::EditRole, d("31.01.2026"));
    EXPECT_TRUE(f->IsModified());
    EXPECT_EQ(f->RateCaps().at(1).finish, d("31.01.2026"));
    f->actAddCap->trigger();
    EXPECT_EQ(f->RateCaps().size(), 3);
    FAnswer = QMessageBox::Yes;
    f->grdRateCaps->setCurrentCell(2, 0);
    f->actDelCap->trigger();
    EXPECT_EQ(f->RateCaps().size(), 2);
    f->GetCalcActions()->Save();
    // stored under its own key and read back
    auto g = NewFrame();
    ASSERT_TRUE(g->LoadFromFile(FDialogAnswer));
    EXPECT_EQ(g->RateCaps(), f->RateCaps());
    g->actClearCaps->trigger();
    EXPECT_EQ(g->RateCaps(), DefaultRateCaps());
    EXPECT_TRUE(g->IsModified());
}

TEST_F(DailyFineFrameTest, TypedKeyRateIsKeptSavedAndMarksModified)
{
    TLookupServer server;
    Online(server);
    server.rateCell = "16,00";
    auto f = NewFrame();
    ASSERT_EQ(f->edKeyRate->text(), QStringLiteral("16"));
    FDialogAnswer = FDir.filePath(QStringLiteral("rate.tvx"));
    f->GetCalcActions()->SaveAs();
    ASSERT_FALSE(f->IsModified());
    f->edKeyRate->selectAll();
    Type(f->edKeyRate, QStringLiteral("21"));
    EXPECT_EQ(f->edKeyRate->text(), QStringLiteral("21"));
    EXPECT_TRUE(f->IsModified());
    f->GetCalcActions()->Save();
    auto g = NewFrame();
    ASSERT_TRUE(g->LoadFromFile(FDialogAnswer));
    EXPECT_EQ(g->edKeyRate->text(), QStringLiteral("21"));
}

// With no court service the court is typed on the page «Суды»: its first line is the
// court's name, the lines after it its address.
TEST_F(DailyFineFrameTest, TypedCourtReachesTheDocument)
{
    auto f = NewFrame();
    Fill(*f);
    f->rdCourtByDev->click();
    f->memCourtByDevData->setPlainText(
        QStringLiteral("Никулинский районный суд г. Москвы\n119192, г. Москва,\nул. Мосфильмовская, д. 2"));
    EXPECT_EQ(Var(*f, "DeveloperCourt"), QStringLiteral("Никулинский районный суд г. Москвы"));
    EXPECT_EQ(Var(*f, "DeveloperCourtAddress"), QStringLiteral("119192, г. Москва, ул. Мосфильмовская, д. 2"));
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    const QString doc = Doc(*f);
    EXPECT_TRUE(doc.contains(QStringLiteral("Суд\nНикулинский районный суд г. Москвы"))) << doc.toStdString();
    EXPECT_TRUE(doc.contains(QStringLiteral("Адрес суда\n119192, г. Москва, ул. Мосфильмовская, д. 2")));
}

TEST_F(DailyFineFrameTest, ReversedDatesAndEmptyObjectParts)
{
    auto f = NewFrame();
    Fill(*f);
    f->dtPeriodStart->setDate(d("11.05.2024"));
    f->dtPeriodFinish->setDate(d("01.05.2024"));
    f->GetCalcActions()->Run();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages.constFirst(), QStringLiteral("Дата фактической передачи квартиры (01.05.2024) раньше даты "
                                                     "передачи квартиры по договору (11.05.2024)."));
    EXPECT_TRUE(f->DocumentView()->isEmptyDocument());
    FMessages.clear();

    f->dtPeriodFinish->setDate(d("01.06.2024"));
    f->GetCalcActions()->Run();
    ASSERT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    EXPECT_TRUE(
        Doc(*f).contains(QStringLiteral("Объект долевого строительства: ЖК «Берег», корпус 1, адрес: г. Москва, "
                                        "ул. Лесная, д. 5; дата завершения строительства: 10.03.2023.")))
        << Doc(*f).toStdString();
    // no object: no line at all
    f->edObjAddress->setEditText(QString());
    f->GetCalcActions()->Run();
    EXPECT_FALSE(Doc(*f).contains(QStringLiteral("Объект долевого строительства"))) << Doc(*f).toStdString();
    EXPECT_FALSE(Doc(*f).contains(QStringLiteral(", адрес: ;")));
}

// ---- Look-ups off the window's thread ----------------------------------------------

namespace {

// Presses «Отмена» of the wait window as soon as it shows.
struct TCanceller
{
    QTimer timer;
    bool pressed = false;
    QElapsedTimer sincePress;

    TCanceller()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || w->objectName() != QStringLiteral("formWaitCancel"))
                return;
            auto *b = w->findChild<QPushButton *>(QStringLiteral("btnCancel"));
            if (!b)
                return;
            timer.stop();
            pressed = true;
            sincePress.start();
            b->click();
        });
        timer.start();
    }
};

std::unique_ptr<TframeCalc_DailyFine> FrameNotWaiting()
{
    auto f = std::make_unique<TframeCalc_DailyFine>();
    f->SetCalcActionEnabledPropNotify([](TCalcProcType, bool) {});
    f->resize(1400, 900);
    f->show();
    return f;
}

const QString kAskingRate = QStringLiteral("Получение ключевой ставки ЦБ РФ…");

} // namespace

TEST_F(DailyFineFrameTest, WindowGoesOnWhileTheKeyRateStallsAndCancelLeavesInputs)
{
    TLookupServer online;
    lookuptest::TSilentServer silent;
    SetService(kInternetProbeUrl, online.Base() + QStringLiteral("/"));
    SetService(kKeyRateUrl, silent.Base());
    auto f = FrameNotWaiting();
    EXPECT_EQ(f->lblKeyRateGetInfo->text(), kAskingRate);
    // the event loop runs: a timer fires, typing goes on
    bool fired = false;
    QTimer::singleShot(10, f.get(), [&] { fired = true; });
    EXPECT_TRUE(WaitUntil([&] { return fired; }));
    f->dgSum->selectAll();
    Type(f->dgSum, QStringLiteral("250000"));
    EXPECT_EQ(f->dgSum->text(), QStringLiteral("250000"));

    // asked with the button: the wait window, and «Отмена» ends it with the inputs as they were
    const TDailyFineInputs before = f->Inputs();
    TCanceller cancel;
    f->btKeyRate->click();
    const qint64 afterPress = cancel.sincePress.elapsed();
    EXPECT_TRUE(cancel.pressed);
    EXPECT_EQ(f->Inputs(), before);
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    RecordProperty("cancel_to_return_ms", int(afterPress));
}

TEST_F(DailyFineFrameTest, RunCancelledWhileTheCourtServiceStalls)
{
    TLookupServer online;
    lookuptest::TSilentServer silent;
    Online(online);
    auto f = NewFrame();
    Fill(*f);
    SetService(kCourtLookupUrl, silent.Base());
    const TDailyFineInputs before = f->Inputs();
    TCanceller cancel;
    f->GetCalcActions()->Run();
    const qint64 afterPress = cancel.sincePress.elapsed();
    EXPECT_TRUE(cancel.pressed);
    EXPECT_EQ(f->Inputs(), before);
    EXPECT_TRUE(f->DocumentView()->isEmptyDocument());
    EXPECT_TRUE(f->AddressesChanged());
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
    RecordProperty("cancel_to_return_ms", int(afterPress));
}

TEST_F(DailyFineFrameTest, OpeningAFileIsNotDelayedByAStalledKeyRate)
{
    TLookupServer online;
    lookuptest::TGateServer gate;
    SetService(kInternetProbeUrl, online.Base() + QStringLiteral("/"));
    SetService(kKeyRateUrl, gate.Base());
    const QString path = FDir.filePath(QStringLiteral("old.tvx"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TV_DAILYFINE_FIXTURES "/dailyfine_natural_person.tvx"), path));
    auto f = FrameNotWaiting();
    ASSERT_TRUE(WaitUntil([&] { return gate.waiting == 1; }));
    // the file opens while the rate of the new frame is still held
    ASSERT_TRUE(f->LoadFromFile(path));
    EXPECT_EQ(gate.waiting, 1);
    EXPECT_EQ(f->edKeyRate->text(), QStringLiteral("16"));
    EXPECT_FALSE(f->IsModified());
    // the late answer does not overwrite the file's rate
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return gate.answered == 1 && tv::BackgroundWorksRunning() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(f->edKeyRate->text(), QStringLiteral("16"));
    EXPECT_FALSE(f->IsModified());
    EXPECT_EQ(f->Inputs().Price, QStringLiteral("5459694,12"));
}

TEST_F(DailyFineFrameTest, LateAnswersNeverOverwriteWhatWasTyped)
{
    TLookupServer online;
    SetService(kInternetProbeUrl, online.Base() + QStringLiteral("/"));
    {
        // a key rate typed while the answer is on its way
        lookuptest::TGateServer gate;
        SetService(kKeyRateUrl, gate.Base());
        auto f = FrameNotWaiting();
        ASSERT_TRUE(WaitUntil([&] { return gate.waiting == 1; }));
        f->edKeyRate->selectAll();
        Type(f->edKeyRate, QStringLiteral("21"));
        gate.Open();
        ASSERT_TRUE(WaitUntil([&] { return gate.answered == 1 && tv::BackgroundWorksRunning() == 0; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(f->edKeyRate->text(), QStringLiteral("21"));
        // a new date asks again, and that answer is taken
        f->dtPeriodFinish->setFocus();
        f->dtPeriodFinish->selectAll();
        QTest::keyClicks(f->dtPeriodFinish, QStringLiteral("15.01.2026"));
        QTest::keyClick(f->dtPeriodFinish, Qt::Key_Return);
        WaitKeyRate(*f);
        EXPECT_EQ(f->edKeyRate->text(), QStringLiteral("12"));
    }
    {
        // courts looked up for the page «Суды» while the payer's address is typed
        lookuptest::TGateServer gate;
        SetService(kKeyRateUrl, online.Base());
        SetService(kCourtLookupUrl, gate.Base());
        auto f = NewFrame();
        Fill(*f);
        f->pgctrlParams->setCurrentIndex(3);
        ASSERT_TRUE(WaitUntil([&] { return gate.waiting == 1; }));
        Type(f->edPayerAddress, QStringLiteral(", кв. 3"));
        EXPECT_TRUE(f->edPayerAddress->text().endsWith(QStringLiteral(", кв. 3")));
        gate.Open();
        ASSERT_TRUE(WaitUntil([&] { return gate.answered >= 1 && tv::BackgroundWorksRunning() == 0; }));
        QCoreApplication::processEvents();
        for (QPlainTextEdit *m : {f->memCourtByPayerData, f->memCourtByDevData, f->memCourtByObjData})
            EXPECT_TRUE(m->toPlainText().isEmpty()) << m->toPlainText().toStdString();
        EXPECT_TRUE(f->AddressesChanged());
    }
}

TEST_F(DailyFineFrameTest, KeyRateFollowsTheInternetState)
{
    auto f = NewFrame(); // offline
    EXPECT_TRUE(f->lblKeyRateGetInfo->text().startsWith(QStringLiteral("Отсутствует интернет подключение")));
    TLookupServer server;
    Online(server);
    tv::InternetState()->Set(false);
    QCoreApplication::processEvents();
    tv::InternetState()->Set(true);
    ASSERT_TRUE(WaitUntil([&] { return server.rateRequests > 0; }));
    WaitKeyRate(*f);
    EXPECT_EQ(f->edKeyRate->text(), QStringLiteral("8,5"));
}

// At 1366×768 the commands of both lists stay on the page «Основные»: nothing goes
// behind an overflow button, and the page does not scroll sideways.
TEST_F(DailyFineFrameTest, ListCommandsFitAtTheSmallestScreen)
{
    auto f = NewFrame();
    // the tab of the main window at 1366×768: the frame gets about 1346×620
    f->resize(1346, 620);
    QApplication::processEvents();
    auto *scroll = qobject_cast<QScrollArea *>(f->pgctrlParams->currentWidget());
    ASSERT_NE(scroll, nullptr);
    QWidget *viewport = scroll->viewport();
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(scroll->widget()->minimumSizeHint().width(), viewport->width());
    for (const char *name : {"btAddRec", "btDelRec", "btClear", "btAddCap", "btDelCap", "btClearCaps"}) {
        SCOPED_TRACE(name);
        auto *b = f->findChild<QToolButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isVisibleTo(f.get()));
        const QRect r(b->mapTo(viewport, QPoint(0, 0)), b->size());
        EXPECT_GE(r.left(), 0);
        EXPECT_LE(r.right(), viewport->width());
        // the whole caption is shown
        EXPECT_GE(b->width(), b->sizeHint().width());
    }
    EXPECT_EQ(f->findChild<QToolButton *>(QStringLiteral("btClear"))->text(),
              QStringLiteral("Восстановить по-умолчанию"));
}
