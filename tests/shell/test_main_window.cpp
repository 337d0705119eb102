// The main window: commands kept in step with the active frame, the tab factory,
// opening calculation files, the hand-off of a second instance, the status bar.

#include "services/APPConfig.h"
#include "services/APPDm.h"
#include "shell/APPHelpers.h"
#include "shell/APPMain.h"
#include "services/FrameRegistry.h"
#include "services/ReferenceData.h"
#include "services/SingleInstance.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "../common/WaitUntil.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <set>
#include <thread>

using namespace tv;

namespace {

// What each kind's frame declares: its handlers and the states it holds at start.
struct TKindContract
{
    std::set<int> handlers;
    std::map<int, bool> states;
    std::set<int> expectedEnabled; // commands the main window must enable
};

std::map<int, bool> States(std::initializer_list<int> held, std::initializer_list<int> on)
{
    std::map<int, bool> m;
    for (int op : held)
        m[op] = false;
    for (int op : on)
        m[op] = true;
    return m;
}

const std::map<int, TKindContract> &KindContracts()
{
    static const std::map<int, TKindContract> table = {
        {1,
         {{1, 2, 3, 4, 5, 6, 7, 8},
          States({1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8}),
          {1, 2, 3, 4, 5, 6, 7, 8}}},
        // Open held true without a handler: still disabled.
        {2, {{7, 8}, States({1, 2, 3, 4, 5, 6, 7, 8, 9}, {7, 8, 9}), {7, 8}}},
        // Only 1 to 6 held: 7 to 9 must never be asked.
        {3, {{}, States({1, 2, 3, 4, 5, 6}, {}), {}}},
        {4,
         {{1, 2, 3, 4, 5, 6, 7, 8, 9},
          States({1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
          {1, 2, 3, 4, 5, 6, 7, 8, 9}}},
        {5,
         {{1, 2, 3, 4, 5, 6, 7, 8, 9},
          States({1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
          {1, 2, 3, 4, 5, 6, 7, 8, 9}}},
        {6, {{1}, States({1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 7, 8, 9}), {1}}},
    };
    return table;
}

const QString kTitles[7] = {QString(), "Неустойка", "Госпошлина", "Загрузка", "Пени ЖКХ", "Индексация", "Расходы"};

} // namespace

// A frame that behaves as the contract asks, with the handlers and states of its kind.
class TDummyFrame : public QWidget, public IIFrame
{
    Q_OBJECT
    Q_INTERFACES(tv::IIFrame)
public:
    TDummyFrame(QWidget *parent, int kind) : QWidget(parent), Kind(kind)
    {
        const TKindContract &c = KindContracts().at(kind);
        for (int op : c.handlers)
            FActions.Assign(TCalcProcType(op), [this, op] { ++Runs[op]; });
        for (auto [op, on] : c.states)
            FStates[TCalcProcType(op)] = on;
    }

    TCalcActions *GetCalcActions() override { return &FActions; }
    QString GetCalcTitle() override { return kTitles[Kind]; }
    void SetCalcActionEnabledPropNotify(TCalcActionEnabledPropNotify n) override { FNotify = std::move(n); }
    // Like the frames' maps: asking for a state it does not hold is an error.
    bool GetCalcActionEnabled(TCalcProcType op) override { return FStates.at(op); }

    void SetCalcActionEnabled(TCalcProcType op, bool on)
    {
        if (!FNotify)
            return;
        FStates[op] = on;
        FNotify(op, on);
    }

    bool LoadFromFile(const QString &file)
    {
        Loaded << file;
        return true;
    }

    int Kind;
    std::map<int, int> Runs;
    QStringList Loaded;

private:
    TCalcActions FActions;
    TCalcActionsStates FStates;
    TCalcActionEnabledPropNotify FNotify;
};

// A frame class without LoadFromFile.
class TPlainFrame : public TDummyFrame
{
    Q_OBJECT
public:
    explicit TPlainFrame(QWidget *parent) : TDummyFrame(parent, 6) {}
};

// Not a frame: no IIFrame.
class TNotAFrame : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

namespace {

std::string Std(const QString &s)
{
    return QFile::encodeName(s).toStdString();
}

struct TShownMessage
{
    QMessageBox::Icon icon;
    QString caption;
    QString text;
};

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        tv::InitAppConfig();
        // Offline at once: no probe leaves the machine.
        tv::AppSettings->SetString(tv::ServicesSection, tv::kInternetProbeUrl, QString());
        tv::SetMessageSink(
            [this](QMessageBox::Icon icon, const QString &caption, const QString &text, QMessageBox::StandardButtons) {
                messages.push_back({icon, caption, text});
                return answer;
            });
        // Kinds 3 and 6 write no calculation files: they register no loader.
        for (int kind = 1; kind <= 6; ++kind)
            tv::RegisterFrameClass(
                kind, QStringLiteral("TDummyFrame"), [kind](QWidget *p) { return new TDummyFrame(p, kind); },
                kind == 3 || kind == 6
                    ? tv::TFrameLoader{}
                    : [](QWidget *w, const QString &f) { return static_cast<TDummyFrame *>(w)->LoadFromFile(f); });
        QDir(dir.path()).mkpath(QStringLiteral("prog/data"));
        WriteFile(QStringLiteral("prog/data/erz.json"),
                  R"([{"devId": 1, "shortForm": "ООО \"Дом\""}, {"devId": 2, "shortForm": "АО \"Кров\""},
                      {"devId": 3, "shortForm": null}])");
        WriteFile(QStringLiteral("prog/data/kn.json"), R"([{"objId": 10, "devId": 1}])");
    }

    // Runs the event loop until the window's background internet check has answered.
    void WaitForInternetAnswer()
    {
        QElapsedTimer timer;
        timer.start();
        while (Window().InternetCheckPending() && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(Window().InternetCheckPending());
    }

    void TearDown() override
    {
        window.reset();
        TformMain::SetNewCalcSelectorRunner({});
        for (int kind = 1; kind <= 6; ++kind)
            tv::UnregisterFrameClass(kind);
        tv::SetMessageSink({});
        tv::DoneAppConfig();
    }

    void WriteFile(const QString &rel, const QByteArray &bytes)
    {
        QFile f(QDir(dir.path()).filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    TformMain &Window()
    {
        if (!window)
            window = std::make_unique<TformMain>(nullptr, dir.path() + QStringLiteral("/prog/"));
        return *window;
    }

    // A calculation file: CALC_PARAMS with the given CALC_GUID row (none: no row).
    QString CalcFile(const QString &name, std::optional<QString> guid, bool withTable = true)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        SQLite::Database db(Std(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        if (withTable) {
            db.exec("CREATE TABLE CALC_PARAMS (PARAM_NAME TEXT PRIMARY KEY, PARAM_VALUE TEXT)");
            db.exec("INSERT INTO CALC_PARAMS VALUES ('OTHER', 'x')");
            if (guid) {
                SQLite::Statement ins(db, "INSERT INTO CALC_PARAMS VALUES ('CALC_GUID', ?)");
                ins.bind(1, guid->toStdString());
                ins.exec();
            }
        } else {
            db.exec("CREATE TABLE SOMETHING (A TEXT)");
        }
        return path;
    }

    std::set<int> EnabledOperationCommands()
    {
        std::set<int> on;
        for (int op = 1; op <= 9; ++op) {
            QAction *small = Window().SmallAction(op);
            QAction *big = Window().BigAction(op);
            if (big) {
                EXPECT_EQ(big->isEnabled(), small->isEnabled()) << "operation " << op;
            }
            if (small->isEnabled())
                on.insert(op);
        }
        return on;
    }

    TDummyFrame *ActiveFrame()
    {
        return qobject_cast<TDummyFrame *>(TformMain::FrameOfTab(Window().pgcCalcs->currentWidget()));
    }

    int CalcTabCount() { return Window().pgcCalcs->count() - 1; }

    QTemporaryDir dir;
    std::unique_ptr<TformMain> window;
    std::vector<TShownMessage> messages;
    int answer = QMessageBox::Ok;
};

} // namespace

TEST(CommandStateRule, EachKindsHandlersAndStatesGiveItsCommands)
{
    for (const auto &[kind, c] : KindContracts()) {
        TCalcActions actions;
        for (int op : c.handlers)
            actions.Assign(TCalcProcType(op), [] {});
        std::set<int> asked;
        const tv::TCommandStates s = tv::ComputeCommandStates(&actions, [&](TCalcProcType op) {
            asked.insert(op);
            return c.states.at(op);
        });
        std::set<int> enabled;
        for (int op = 1; op <= 9; ++op) {
            if (s.small[op])
                enabled.insert(op);
            if (tv::HasBigAction(op))
                EXPECT_EQ(s.big[op], s.small[op]) << "kind " << kind << " op " << op;
            else
                EXPECT_FALSE(s.big[op]) << "kind " << kind << " op " << op;
        }
        EXPECT_EQ(enabled, c.expectedEnabled) << "kind " << kind;
        // Only operations with a handler are asked about.
        EXPECT_EQ(asked, c.handlers) << "kind " << kind;
    }
}

TEST(CommandStateRule, NoFrameDisablesEverything)
{
    EXPECT_EQ(tv::ComputeCommandStates(nullptr, [](TCalcProcType) { return true; }), tv::TCommandStates{});
}

TEST(CommandStateRule, AHandlerReportedDisabledStaysOff)
{
    TCalcActions actions;
    actions.AssignRunAction([] {});
    actions.AssignSaveAction([] {});
    const auto s = tv::ComputeCommandStates(&actions, [](TCalcProcType op) { return op == cptSave; });
    EXPECT_FALSE(s.big[cptRun]);
    EXPECT_FALSE(s.small[cptRun]);
    EXPECT_TRUE(s.small[cptSave]);
}

// Registered from the class alone: it says its kind and whether it saves files.
struct TSaving : TPlainFrame
{
    static constexpr int CalcKind = 5;
    static constexpr bool SavesFiles = true;
    using TPlainFrame::TPlainFrame;
};
struct TNoLoad : QWidget
{
    static constexpr int CalcKind = 3;
    static constexpr bool SavesFiles = false;
    explicit TNoLoad(QWidget *p) : QWidget(p) {}
};

TEST(FrameRegistry, TheClassSaysItsKindAndWhetherItSavesFilesOnce)
{
    static_assert(tv::FrameLoadsFiles<TSaving> && !tv::FrameLoadsFiles<TNoLoad>);
    {
        tv::TFrameRegistrar<TSaving> reg("TSaving");
        const tv::TFrameClassInfo *info = tv::FrameClassOf(5);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->className, QStringLiteral("TSaving"));
        EXPECT_TRUE(info->load);
        EXPECT_TRUE(tv::KindSavesFiles(5));
        QWidget parent;
        QWidget *w = info->create(&parent);
        EXPECT_NE(qobject_cast<TPlainFrame *>(w), nullptr);
        EXPECT_EQ(w->parentWidget(), &parent);
    }
    tv::TFrameRegistrar<TNoLoad> reg("TNoLoad");
    ASSERT_NE(tv::FrameClassOf(3), nullptr);
    EXPECT_FALSE(tv::FrameClassOf(3)->load);
    EXPECT_FALSE(tv::KindSavesFiles(3));
    tv::UnregisterFrameClass(3);
    tv::UnregisterFrameClass(5);
    EXPECT_EQ(tv::FrameClassOf(3), nullptr);
    EXPECT_FALSE(tv::KindSavesFiles(5) || tv::KindSavesFiles(0));
    EXPECT_FALSE(tv::RegisterFrameClass(0, QStringLiteral("TPlainFrame"),
                                        [](QWidget *p) -> QWidget * { return new TPlainFrame(p); }));
    EXPECT_EQ(tv::FrameClassOf(0), nullptr);
}

TEST(FrameRegistry, ASecondClassForAKindIsRefusedAndKeepsTheFirst)
{
    ASSERT_TRUE(tv::RegisterFrameClass(4, QStringLiteral("TFirst"),
                                       [](QWidget *p) -> QWidget * { return new TPlainFrame(p); }));
    EXPECT_FALSE(tv::RegisterFrameClass(4, QStringLiteral("TSecond"),
                                        [](QWidget *p) -> QWidget * { return new TNotAFrame(p); }));
    ASSERT_NE(tv::FrameClassOf(4), nullptr);
    EXPECT_EQ(tv::FrameClassOf(4)->className, QStringLiteral("TFirst"));
    tv::UnregisterFrameClass(4);
}

class TSecondSaving : public TDummyFrame
{
public:
    static constexpr int CalcKind = 4;
    static constexpr bool SavesFiles = false;
    explicit TSecondSaving(QWidget *parent) : TDummyFrame(parent, 4) {}
};

TEST(FrameRegistryDeathTest, ASecondFrameForAKindStopsTheProgramAtStartUp)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            tv::RegisterFrameClass(4, QStringLiteral("TFirst"),
                                   [](QWidget *p) -> QWidget * { return new TPlainFrame(p); });
            tv::TFrameRegistrar<TSecondSaving> second("TSecondSaving");
        },
        "TSecondSaving: вид расчета 4 уже занят классом TFirst");
    EXPECT_EQ(tv::FrameClassOf(4), nullptr);
}

TEST_F(MainWindowTest, StartPageShowsWithEveryOperationCommandDisabled)
{
    TformMain &w = Window();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Тарвенто Zozaro"));
    EXPECT_STREQ(w.metaObject()->className(), "tv::TformMain");
    EXPECT_EQ(w.pgcCalcs->currentWidget(), w.tsBegin);
    EXPECT_FALSE(w.pgcCalcs->tabBar()->isTabVisible(0));
    EXPECT_TRUE(w.pgcCalcs->tabBar()->isHidden());
    EXPECT_EQ(w.ActivePageCalcInterface(), nullptr);
    EXPECT_TRUE(EnabledOperationCommands().empty());
    EXPECT_FALSE(w.actBig_Print->isEnabled());
    for (QAction *a : {w.actBig_ShowNewCalcSelector, w.actSmall_ShowNewCalcSelector, w.actSmall_OpenAny,
                       w.actOpenTemplateFolder, w.actAbout, w.actBig_RebuildERZBase})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    // The faces come from the program itself, not from the system.
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(":/fonts/OpenSans-Regular.ttf")));
    EXPECT_TRUE(tv::RegisterEmbeddedFonts());
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Open Sans"));
    EXPECT_EQ(QApplication::font().pixelSize(), 13);
}

TEST_F(MainWindowTest, RibbonShowsItsGroupsAndButtonsInOrder)
{
    auto *ribbon = Window().findChild<QFrame *>(QStringLiteral("ribbon"));
    ASSERT_NE(ribbon, nullptr);
    QStringList captions;
    for (QLabel *l : ribbon->findChildren<QLabel *>(QStringLiteral("groupCaption")))
        captions << l->text();
    EXPECT_EQ(captions, (QStringList{"Файл", "Расчет", "Результат", "Помощь"}));
    QStringList buttons;
    for (QToolButton *b : ribbon->findChildren<QToolButton *>())
        buttons << b->defaultAction()->objectName() + QLatin1Char(':') + b->text();
    EXPECT_EQ(buttons, (QStringList{"actBig_ShowNewCalcSelector:Новый", "actSmall_OpenAny:Открыть",
                                    "actSmall_Save:Сохранить", "actSmall_SaveAs:Сохранить как...",
                                    "actBig_Calc:Выполнить", "actOpenTemplateFolder:Открыть каталог\nс шаблонами",
                                    "actSmall_ExpWord:Экспорт", "actSmall_Preview:Просмотр", "actSmall_Print:Печать",
                                    "actSmall_CopyWithFormat:Копировать с форматированием",
                                    "actSmall_CopyNoFormat:Копировать только текст", "actAbout:О программе"}));
    EXPECT_EQ(Window().actSmall_ExpWord->toolTip(), QStringLiteral("Экспорт в MS Word"));
    EXPECT_EQ(Window().actBig_CopyWithFormat->toolTip(),
              QStringLiteral("Копировать текст с сохранением форматирования"));
}

TEST_F(MainWindowTest, StatusBarShowsDevelopersAndTheConnection)
{
    TformMain &w = Window();
    WaitForInternetAnswer();
    EXPECT_FALSE(tv::ReferenceDbNotLoaded);
    EXPECT_EQ(w.StatusText(0), QStringLiteral("Застройщиков в БД: 3"));
    EXPECT_TRUE(tv::NoInternet());
    EXPECT_EQ(w.StatusText(1), QStringLiteral("Без доступа к Интернету"));
    ASSERT_NE(tv::ReferenceDb(), nullptr);
    EXPECT_EQ(tv::ReferenceDb()->developerCount(), 3);
    window.reset();
    EXPECT_EQ(tv::ReferenceDb(), nullptr);
}

TEST_F(MainWindowTest, AnAnsweringProbeShowsTheConnection)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        while (QTcpSocket *s = server.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                s->readAll();
                s->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                s->disconnectFromHost();
            });
        }
    });
    tv::AppSettings->SetString(tv::ServicesSection, tv::kInternetProbeUrl,
                               QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
    Window();
    WaitForInternetAnswer();
    EXPECT_EQ(Window().StatusText(1), QStringLiteral("Подключен к Интернет"));
    EXPECT_FALSE(tv::NoInternet());
    // Every tab switch probes again.
    server.close();
    tv::AppSettings->SetString(tv::ServicesSection, tv::kInternetProbeUrl, QString());
    Window().AddCalcTab(1);
    WaitForInternetAnswer();
    EXPECT_EQ(Window().StatusText(1), QStringLiteral("Без доступа к Интернету"));
}

TEST_F(MainWindowTest, ASilentProbeNeverHoldsTheWindow)
{
    // Accepts connections and never answers: the probe runs until its time-out.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    std::vector<QTcpSocket *> held;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = server.nextPendingConnection())
            held.push_back(s);
    });
    tv::AppSettings->SetString(tv::ServicesSection, tv::kInternetProbeUrl,
                               QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
    // The window is built and ten tabs open while the probe still waits for its answer.
    TformMain &w = Window();
    for (int i = 0; i < 10; ++i)
        w.AddCalcTab(1 + i % 2);
    EXPECT_TRUE(w.InternetCheckPending());
    EXPECT_EQ(w.StatusText(1), QStringLiteral("Без доступа к Интернету"));
    WaitForInternetAnswer();
    EXPECT_TRUE(tv::NoInternet());
}

TEST_F(MainWindowTest, TheStatusBarAndCommandsFollowTheInternetStateAtOnce)
{
    TformMain &w = Window();
    WaitForInternetAnswer();
    w.AddCalcTab(5);
    WaitForInternetAnswer();
    ASSERT_TRUE(tv::NoInternet());
    // A frame that turns its Run off while offline, as the network frames do.
    int recomputed = 0;
    QObject::connect(tv::InternetState(), &tv::TInternetState::changed, ActiveFrame(), [&](bool online) {
        ++recomputed;
        ActiveFrame()->SetCalcActionEnabled(cptRun, online);
    });
    for (const bool online : {true, false, true}) {
        tv::InternetState()->Set(online);
        // No event loop turn and no new probe needed.
        EXPECT_EQ(w.StatusText(1),
                  online ? QStringLiteral("Подключен к Интернет") : QStringLiteral("Без доступа к Интернету"));
        EXPECT_EQ(w.actBig_Calc->isEnabled(), online);
        EXPECT_FALSE(w.InternetCheckPending());
    }
    EXPECT_EQ(recomputed, 3);
    tv::InternetState()->Set(false);
}

TEST_F(MainWindowTest, TheTemplateFolderCommandSaysWhereTheFolderIsWhenNothingOpensIt)
{
    // The offscreen platform has no program that opens folders.
    const QString folder = tv::AppDataPath + QStringLiteral("Шаблоны");
    struct TCase
    {
        bool folderThere;
        QMessageBox::Icon icon;
        QString text;
    };
    const TCase cases[] = {
        {true, QMessageBox::Information,
         QStringLiteral("Не удалось открыть каталог с шаблонами: не найдена программа для просмотра папок. Шаблоны "
                        "находятся в каталоге:\n") +
             folder},
        {false, QMessageBox::Warning, QStringLiteral("Каталог с шаблонами не найден:\n") + folder},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.folderThere);
        if (c.folderThere)
            ASSERT_TRUE(QDir().mkpath(folder));
        else
            ASSERT_TRUE(QDir(folder).removeRecursively());
        messages.clear();
        Window().actOpenTemplateFolder->trigger();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].icon, c.icon);
        EXPECT_EQ(messages[0].caption, QStringLiteral("Тарвенто Zozaro"));
        EXPECT_EQ(messages[0].text, c.text);
    }
}

TEST_F(MainWindowTest, MissingReferenceFilesAreShownAsNotLoaded)
{
    QFile::remove(dir.path() + QStringLiteral("/prog/data/kn.json"));
    TformMain &w = Window();
    EXPECT_TRUE(tv::ReferenceDbNotLoaded);
    EXPECT_EQ(w.StatusText(0), QStringLiteral("База данных застройщиков не загружена"));
}

TEST_F(MainWindowTest, EveryKindGetsATabWithTheCommandsItsFrameOffers)
{
    for (const auto &[kind, c] : KindContracts()) {
        QWidget *tab = Window().AddCalcTab(kind);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(Window().pgcCalcs->currentWidget(), tab);
        EXPECT_EQ(Window().pgcCalcs->tabText(Window().pgcCalcs->currentIndex()), kTitles[kind]);
        ASSERT_NE(ActiveFrame(), nullptr);
        EXPECT_EQ(ActiveFrame()->Kind, kind);
        EXPECT_EQ(ActiveFrame()->parentWidget(), tab);
        EXPECT_EQ(EnabledOperationCommands(), c.expectedEnabled) << "kind " << kind;
    }
    EXPECT_EQ(CalcTabCount(), 6);
    EXPECT_FALSE(Window().pgcCalcs->tabBar()->isHidden());
}

TEST_F(MainWindowTest, AKindWithoutFrameOpensNothingAndChangesNothing)
{
    Window().AddCalcTab(1);
    const std::set<int> before = EnabledOperationCommands();
    EXPECT_EQ(Window().AddCalcTab(-1), nullptr);
    EXPECT_EQ(Window().AddCalcTab(0), nullptr);
    EXPECT_EQ(Window().AddCalcTab(7), nullptr);
    tv::UnregisterFrameClass(2);
    EXPECT_EQ(Window().AddCalcTab(2), nullptr);
    EXPECT_EQ(CalcTabCount(), 1);
    EXPECT_EQ(EnabledOperationCommands(), before);
}

TEST_F(MainWindowTest, AClassWithoutTheFrameInterfaceIsRefused)
{
    tv::UnregisterFrameClass(3);
    tv::RegisterFrameClass(3, QStringLiteral("TNotAFrame"), [](QWidget *p) { return new TNotAFrame(p); });
    EXPECT_THROW(Window().AddCalcTab(3), EAppError);
    EXPECT_EQ(CalcTabCount(), 0);
}

TEST_F(MainWindowTest, AReportMovesItsCommandWhicheverTabIsActive)
{
    Window().AddCalcTab(6);
    auto *kind6 = ActiveFrame();
    Window().AddCalcTab(2);
    EXPECT_EQ(EnabledOperationCommands(), (std::set<int>{7, 8}));
    // The inactive kind-6 frame reports Save enabled and Run disabled.
    kind6->SetCalcActionEnabled(cptRun, true);
    EXPECT_TRUE(Window().actBig_Calc->isEnabled());
    kind6->SetCalcActionEnabled(cptSave, false);
    EXPECT_FALSE(Window().actSmall_Save->isEnabled());
    // Reports about 3 to 6 move both twins; 7 to 9 only the small action.
    kind6->SetCalcActionEnabled(cptCopyAsRtf, true);
    EXPECT_TRUE(Window().actBig_CopyWithFormat->isEnabled());
    EXPECT_TRUE(Window().actSmall_CopyWithFormat->isEnabled());
    // The next tab switch recomputes from the active frame.
    Window().pgcCalcs->setCurrentIndex(1);
    EXPECT_EQ(EnabledOperationCommands(), (std::set<int>{1}));
    Window().pgcCalcs->setCurrentIndex(2);
    EXPECT_EQ(EnabledOperationCommands(), (std::set<int>{7, 8}));
}

TEST_F(MainWindowTest, OutOfRangeReportsChangeNothing)
{
    Window().SetFrameActionEnabled(TCalcProcType(0), true);
    Window().SetFrameActionEnabled(TCalcProcType(10), true);
    EXPECT_TRUE(EnabledOperationCommands().empty());
}

TEST_F(MainWindowTest, CommandsRunTheActiveFramesHandlers)
{
    // With only the start page, nothing happens (no warning either).
    Window().RunActiveCalc();
    Window().SaveActiveCalc();
    EXPECT_TRUE(messages.empty());

    Window().AddCalcTab(4);
    TDummyFrame *f4 = ActiveFrame();
    Window().AddCalcTab(1);
    TDummyFrame *f1 = ActiveFrame();
    Window().actSmall_Calc->trigger();
    Window().actSmall_Print->trigger();
    Window().actBig_ExpWord->trigger();
    Window().actSmall_Preview->trigger();
    Window().actBig_CopyNoFormat->trigger();
    Window().actSmall_CopyWithFormat->trigger();
    Window().actSmall_Save->trigger();
    Window().actSmall_SaveAs->trigger();
    EXPECT_EQ(f1->Runs, (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}}));
    EXPECT_TRUE(f4->Runs.empty());
    // Kind 1 has no Open handler: the runner names the missing function.
    Window().OpenActiveCalc();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Уведомление"));
    EXPECT_EQ(messages[0].text, QStringLiteral("Функция \"Открыть\" не найдена."));
}

TEST_F(MainWindowTest, ClosingTheLastTabReturnsToTheStartPage)
{
    QWidget *tab = Window().AddCalcTab(5);
    EXPECT_FALSE(EnabledOperationCommands().empty());
    delete tab;
    EXPECT_EQ(CalcTabCount(), 0);
    EXPECT_EQ(Window().pgcCalcs->currentWidget(), Window().tsBegin);
    EXPECT_EQ(Window().ActivePageCalcInterface(), nullptr);
    EXPECT_TRUE(EnabledOperationCommands().empty());
}

TEST_F(MainWindowTest, NewCalculationOpensTheChosenKindOrNothing)
{
    int calls = 0;
    int choice = -1;
    TformMain::SetNewCalcSelectorRunner([&](QWidget *) {
        ++calls;
        return choice;
    });
    Window().actBig_ShowNewCalcSelector->trigger();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(CalcTabCount(), 0);
    EXPECT_TRUE(EnabledOperationCommands().empty());
    choice = 5;
    Window().actSmall_ShowNewCalcSelector->trigger();
    EXPECT_EQ(CalcTabCount(), 1);
    ASSERT_NE(ActiveFrame(), nullptr);
    EXPECT_EQ(ActiveFrame()->Kind, 5);
    // Cancelled over an open tab: no tab, the commands as they were (a report of the
    // frame moved Save; no recomputation undoes it).
    ActiveFrame()->SetCalcActionEnabled(cptSave, false);
    const std::set<int> before = EnabledOperationCommands();
    choice = -1;
    Window().actBig_ShowNewCalcSelector->trigger();
    EXPECT_EQ(CalcTabCount(), 1);
    EXPECT_EQ(EnabledOperationCommands(), before);
    EXPECT_FALSE(Window().actSmall_Save->isEnabled());
}

TEST_F(MainWindowTest, KeysReachTheirCommands)
{
    int calls = 0;
    TformMain::SetNewCalcSelectorRunner([&](QWidget *) {
        ++calls;
        return 6;
    });
    TformMain &w = Window();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(calls, 1);
    ASSERT_NE(ActiveFrame(), nullptr);
    QTest::keyClick(&w, Qt::Key_F9);
    EXPECT_EQ(ActiveFrame()->Runs[cptRun], 1);
    // One key per command: no twin steals it.
    EXPECT_EQ(w.actBig_ShowNewCalcSelector->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_TRUE(w.actSmall_ShowNewCalcSelector->shortcut().isEmpty());
    EXPECT_TRUE(w.actSmall_Calc->shortcut().isEmpty());
    EXPECT_EQ(w.actSmall_Print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
}

TEST_F(MainWindowTest, OpeningAFileOfKindFiveLoadsItIntoANewTab)
{
    const QString file = CalcFile(QStringLiteral("индексация.tvx"), QString::fromLatin1(tv::CalcTypeGUIDs[5]));
    QWidget *tab = Window().OpenCalculation(file);
    ASSERT_NE(tab, nullptr);
    ASSERT_NE(ActiveFrame(), nullptr);
    EXPECT_EQ(ActiveFrame()->Kind, 5);
    EXPECT_EQ(ActiveFrame()->Loaded, QStringList{QFileInfo(file).absoluteFilePath()});
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, KindsThatSaveNoFilesGetAFreshTab)
{
    for (int kind : {3, 6}) {
        const QString file =
            CalcFile(QStringLiteral("k%1.tvx").arg(kind), QString::fromLatin1(tv::CalcTypeGUIDs[kind]));
        ASSERT_NE(Window().OpenCalculation(file), nullptr);
        EXPECT_EQ(ActiveFrame()->Kind, kind);
        EXPECT_TRUE(ActiveFrame()->Loaded.isEmpty());
    }
}

TEST_F(MainWindowTest, AFileWithoutItsKindIsRefusedWithAMessage)
{
    const QString file = CalcFile(QStringLiteral("без вида.tvx"), std::nullopt);
    EXPECT_EQ(Window().OpenCalculation(file), nullptr);
    EXPECT_EQ(CalcTabCount(), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Сообщение"));
    EXPECT_EQ(messages[0].text, QStringLiteral("Не удалось определить тип расчета в файле. Неверный формат файла."));
}

TEST_F(MainWindowTest, AFileOfAKindTheProgramCannotOpenIsReportedWhy)
{
    tv::UnregisterFrameClass(4); // a kind this build has no frame for
    const std::pair<QString, const char *> rows[] = {
        {QStringLiteral("{00000000-0000-0000-0000-000000000000}"), "Неизвестный тип расчета в файле"},
        {QString::fromLatin1(tv::CalcTypeGUIDs[5]).toLower(), "Неизвестный тип расчета в файле"},
        {QString::fromLatin1(tv::CalcTypeGUIDs[4]), "Расчеты этого типа не поддерживаются"},
    };
    for (const auto &[guid, reason] : rows) {
        messages.clear();
        const QString file = CalcFile(QStringLiteral("unknown.tvx"), guid);
        EXPECT_EQ(Window().OpenCalculationReported(file), nullptr) << reason;
        ASSERT_EQ(messages.size(), 1u) << reason;
        EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(messages[0].text.startsWith(QString::fromUtf8(reason))) << messages[0].text.toStdString();
        EXPECT_TRUE(messages[0].text.contains(file));
        QFile::remove(file);
    }
    EXPECT_EQ(CalcTabCount(), 0);
    messages.clear();
    // An empty identifier names no kind at all: the file's format is wrong.
    EXPECT_EQ(Window().OpenCalculation(CalcFile(QStringLiteral("empty-kind.tvx"), QString())), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Не удалось определить тип расчета в файле. Неверный формат файла."));
}

TEST_F(MainWindowTest, AMissingOrEmptyPathOpensNothingAndCreatesNoFile)
{
    const QString missing = dir.path() + QStringLiteral("/нет такого.tvx");
    EXPECT_THROW(Window().OpenCalculation(missing), EAppError);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(Window().OpenCalculation(QString()), nullptr);
    EXPECT_THROW(Window().OpenCalculation(dir.path()), EAppError); // a folder is no file
    EXPECT_EQ(CalcTabCount(), 0);

    // Reported: the standard error box names the file.
    messages.clear();
    EXPECT_EQ(Window().OpenCalculationReported(missing), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Тарвенто Zozaro"));
    EXPECT_TRUE(messages[0].text.contains(missing));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(MainWindowTest, NonCalculationFilesAreReportedInRussianWithTheReason)
{
    WriteFile(QStringLiteral("text.tvx"), "This is not a database, just text long enough to be read.");
    WriteFile(QStringLiteral("empty.tvx"), "");
    const std::pair<QString, const char *> rows[] = {
        {CalcFile(QStringLiteral("other.db"), std::nullopt, false), "Файл не является файлом расчета"},
        {dir.path() + QStringLiteral("/text.tvx"), "Файл не является файлом расчета"},
        {dir.path() + QStringLiteral("/empty.tvx"), "Файл не является файлом расчета"},
        {dir.path() + QStringLiteral("/нет такого.tvx"), "Файл расчета не найден"},
        {dir.path(), "Файл расчета не найден"},
    };
    for (const auto &[file, reason] : rows) {
        EXPECT_THROW(Window().OpenCalculation(file), EAppError) << reason;
        messages.clear();
        EXPECT_EQ(Window().OpenCalculationReported(file), nullptr);
        ASSERT_EQ(messages.size(), 1u) << reason;
        EXPECT_EQ(messages[0].caption, QStringLiteral("Тарвенто Zozaro"));
        EXPECT_TRUE(messages[0].text.contains(QString::fromUtf8(reason))) << messages[0].text.toStdString();
        EXPECT_TRUE(messages[0].text.contains(file));
    }
    EXPECT_EQ(CalcTabCount(), 0);
    // Opened read-only: nothing was written next to the file.
    EXPECT_EQ(QFileInfo(dir.path() + QStringLiteral("/empty.tvx")).size(), 0);
}

TEST_F(MainWindowTest, HandOffOpensItsFileOnceTheWindowIsReady)
{
    const QString file = CalcFile(QStringLiteral("передано.tvx"), QString::fromLatin1(tv::CalcTypeGUIDs[1]));
    TformMain &w = Window();
    TInstanceServer server;
    ASSERT_TRUE(server.Listen(dir.path() + QStringLiteral("/hand.sock")));
    QObject::connect(&server, &TInstanceServer::activateRequested, &w, &TformMain::ActivateFromHandOff);
    QObject::connect(&server, &TInstanceServer::openRequested, &w, &TformMain::OpenFromHandOff);

    auto send = [&](qint32 number, const QByteArray &text) {
        std::atomic<int> answer{0};
        std::atomic<bool> done{false};
        std::thread t([&] {
            answer = tv::SendHandOff(server.SocketPath(), number, text, 5000);
            done = true;
        });
        while (!done)
            QTest::qWait(10);
        t.join();
        return answer.load();
    };

    // Not ready yet (still starting up): answered, kept, nothing opened.
    EXPECT_EQ(send(33, tv::HandOffOpenText(file)), 33);
    QTest::qWait(50);
    EXPECT_EQ(CalcTabCount(), 0);
    server.SetReceiverReady();
    QTest::qWait(50);
    EXPECT_EQ(CalcTabCount(), 1);
    ASSERT_NE(ActiveFrame(), nullptr);
    EXPECT_EQ(ActiveFrame()->Loaded, QStringList{file});
    EXPECT_TRUE(w.isVisible());

    // Another data number: -1 and nothing changes.
    w.hide();
    EXPECT_EQ(send(34, tv::HandOffOpenText(file)), -1);
    QTest::qWait(50);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(CalcTabCount(), 1);

    // No "|": nothing to open, but answered 33 and the hidden window shows.
    EXPECT_EQ(send(33, QByteArray("/o", 3)), 33);
    QTest::qWait(50);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(CalcTabCount(), 1);

    // A path that names no file: no tab, no file created, and the user is told why.
    const QString missing = dir.path() + QStringLiteral("/пропал.tvx");
    messages.clear();
    EXPECT_EQ(send(33, tv::HandOffOpenText(missing)), 33);
    QTest::qWait(50);
    EXPECT_EQ(CalcTabCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(missing));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Файл расчета не найден")))
        << messages[0].text.toStdString();
}

// A thousand hand-offs of missing files make one box that counts them and lists the
// first of them, never one box over another (each box used to wait in a loop of its own,
// where the next hand-off opened the next box). Real boxes, on the offscreen screen.
TEST_F(MainWindowTest, AFloodOfFailedHandOffsMakesOneBox)
{
    tv::SetMessageSink({});
    TformMain &w = Window();
    w.show();
    TInstanceServer server;
    ASSERT_TRUE(server.Listen(dir.path() + QStringLiteral("/flood.sock")));
    QObject::connect(&server, &TInstanceServer::activateRequested, &w, &TformMain::ActivateFromHandOff);
    QObject::connect(&server, &TInstanceServer::openRequested, &w, &TformMain::OpenFromHandOff);
    QObject::connect(&server, &TInstanceServer::pathsDropped, &w, &TformMain::HandOffsDropped);
    server.SetReceiverReady();
    const auto boxes = [] {
        QList<QMessageBox *> open;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible())
                open << box;
        return open;
    };
    const auto missing = [](int i) { return QStringLiteral("/пропал/пропал-%1.tvx").arg(i); };

    qsizetype most = 0;
    std::atomic<bool> sent{false};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        most = std::max(most, boxes().size());
        // A box that waits in a loop of its own holds this case: closed here once all is
        // sent, so that the case ends (and fails).
        if (sent && QThread::currentThread()->loopLevel() > 0)
            for (QMessageBox *box : boxes())
                box->done(0);
    });
    watch.start(1);
    const QString socket = server.SocketPath();
    std::thread sender([&] {
        for (int i = 0; i < 1000; ++i)
            tv::SendHandOff(socket, 33, tv::HandOffOpenText(missing(i)), 5000);
        sent = true;
    });
    while (!sent)
        QTest::qWait(5);
    sender.join();
    // The box's text follows a few times a second.
    const QString header = QStringLiteral("Не удалось открыть файлы, переданные программе (1000):\n");
    EXPECT_TRUE(tvtest::WaitUntil([&] { return boxes().size() == 1 && boxes()[0]->text().startsWith(header); }));
    watch.stop();
    most = std::max(most, boxes().size());
    EXPECT_LE(most, 1);
    const QList<QMessageBox *> open = boxes();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0]->windowTitle(), QStringLiteral("Тарвенто Zozaro"));
    EXPECT_EQ(open[0]->icon(), QMessageBox::Critical);
    QStringList lines = {header.chopped(1)};
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("Файл расчета не найден: ") + missing(i);
    lines << QStringLiteral("… и еще 990");
    EXPECT_EQ(open[0]->text(), lines.join(QLatin1Char('\n')));
    // The list is bounded: no details that grow with every failure.
    EXPECT_TRUE(open[0]->detailedText().isEmpty());
    EXPECT_EQ(CalcTabCount(), 0);

    // Closed, the box is done with: the next failure has a box of its own, as it is.
    open[0]->done(0);
    QTest::qWait(20);
    EXPECT_TRUE(boxes().isEmpty());
    std::thread one([&] { tv::SendHandOff(socket, 33, tv::HandOffOpenText(missing(1000)), 5000); });
    const bool shown = tvtest::WaitUntil([&] { return !boxes().isEmpty(); });
    one.join();
    ASSERT_TRUE(shown);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0]->text(), QStringLiteral("Файл расчета не найден:\n") + missing(1000));
}

// A flood of senders at once, each with a path of 30 000 characters: every one is
// answered (the senders wait in the queue of the system, and the window answers them
// between the files it opens), and the failures make one box that stays within the
// screen: the count, the first few with each path shortened in the middle, no details.
TEST_F(MainWindowTest, AFloodOfLongPathsIsAnsweredAndMakesOneBoundedBox)
{
    tv::SetMessageSink({});
    TformMain &w = Window();
    w.show();
    TInstanceServer server;
    ASSERT_TRUE(server.Listen(dir.path() + QStringLiteral("/long.sock")));
    QObject::connect(&server, &TInstanceServer::activateRequested, &w, &TformMain::ActivateFromHandOff);
    QObject::connect(&server, &TInstanceServer::openRequested, &w, &TformMain::OpenFromHandOff);
    QObject::connect(&server, &TInstanceServer::pathsDropped, &w, &TformMain::HandOffsDropped);
    server.SetReceiverReady();
    const auto boxes = [] {
        QList<QMessageBox *> open;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible())
                open << box;
        return open;
    };
    // 30 000 characters, the file's own name last.
    const QString stem = dir.path() + QStringLiteral("/Дело ");
    const auto path = [&](int i) {
        const QString name = QStringLiteral("-расчет-%1.tvx").arg(i);
        return stem + QString(30000 - stem.size() - name.size(), QLatin1Char('x')) + name;
    };
    ASSERT_EQ(path(999).size(), 30000);

    constexpr int kSenders = 100, kEach = 10;
    std::atomic<int> answered{0}, finished{0};
    qsizetype most = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { most = std::max(most, boxes().size()); });
    watch.start(1);
    const QString socket = server.SocketPath();
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([&, s] {
            for (int k = 0; k < kEach; ++k)
                if (tv::SendHandOff(socket, 33, tv::HandOffOpenText(path(s * kEach + k)), 10000) == 33)
                    ++answered;
            ++finished;
        });
    }
    while (finished < kSenders)
        QTest::qWait(5);
    for (std::thread &t : senders)
        t.join();
    EXPECT_EQ(answered, kSenders * kEach);

    const QString header = QStringLiteral("Не удалось открыть файлы, переданные программе (1000):");
    EXPECT_TRUE(tvtest::WaitUntil([&] { return boxes().size() == 1 && boxes()[0]->text().startsWith(header); }));
    watch.stop();
    EXPECT_LE(std::max(most, boxes().size()), 1);
    const QList<QMessageBox *> open = boxes();
    ASSERT_EQ(open.size(), 1);
    // The first failures (as many as fit in a few lines) and how many more.
    const QStringList lines = open[0]->text().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3) << open[0]->text().toStdString();
    ASSERT_LE(lines.size(), 12) << open[0]->text().toStdString();
    EXPECT_EQ(lines[0], header);
    const qsizetype listed = lines.size() - 2;
    for (qsizetype i = 1; i <= listed; ++i) {
        // The folder's start, an ellipsis, the end with the file's name: 80 characters.
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral("Файл расчета не найден: ") + path(0).left(31) + QChar(0x2026)))
            << i;
        EXPECT_TRUE(lines[i].endsWith(QStringLiteral(".tvx")) && lines[i].contains(QStringLiteral("x-расчет-"))) << i;
        EXPECT_EQ(lines[i].size(), 24 + 80) << i;
    }
    EXPECT_EQ(lines.last(), QStringLiteral("… и еще %1").arg(1000 - listed));
    EXPECT_LE(open[0]->text().size(), 1000);
    EXPECT_TRUE(open[0]->detailedText().isEmpty());
    EXPECT_LE(open[0]->frameGeometry().width(), open[0]->screen()->availableGeometry().width());
    EXPECT_LE(open[0]->frameGeometry().height(), open[0]->screen()->availableGeometry().height());
    EXPECT_EQ(CalcTabCount(), 0);
    open[0]->done(0);

    // Alone, a long path is shortened the same way in a box of its own.
    w.OpenFromHandOff(path(1000));
    QTest::qWait(20);
    ASSERT_EQ(boxes().size(), 1);
    const QString text = boxes()[0]->text();
    EXPECT_EQ(text,
              QStringLiteral("Файл расчета не найден:\n") + path(1000).left(31) + QChar(0x2026) + path(1000).right(48));
    EXPECT_LE(boxes()[0]->frameGeometry().width(), boxes()[0]->screen()->availableGeometry().width());
    boxes()[0]->done(0);
}

// The box counts the files that were not opened, those of a refused flood included, and
// lists the first ten failures as they came (short lines: all ten fit).
TEST_F(MainWindowTest, TheHandOffBoxCountsFilesAndListsTheFirstFailures)
{
    tv::SetMessageSink({});
    TformMain &w = Window();
    w.show();
    const auto box = []() -> QMessageBox * {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<QMessageBox *>(top); b && b->isVisible())
                return b;
        return nullptr;
    };
    const auto missing = [](int i) { return QStringLiteral("/нет/%1.tvx").arg(i); };
    const auto failure = [&](int i) { return QStringLiteral("Файл расчета не найден: ") + missing(i); };
    const QString dropped = QStringLiteral("Не открыто файлов: 44 — программе передано слишком много файлов сразу. "
                                           "Откройте их командой «Открыть».");
    w.OpenFromHandOff(missing(0));
    w.HandOffsDropped(44);
    w.OpenFromHandOff(missing(1));
    ASSERT_TRUE(tvtest::WaitUntil([&] { return box() && box()->text().contains(missing(1)); }));
    EXPECT_EQ(box()->text(), QStringList({QStringLiteral("Не удалось открыть файлы, переданные программе (46):"),
                                          failure(0), dropped, failure(1)})
                                 .join(QLatin1Char('\n')));
    for (int i = 2; i < 30; ++i)
        w.OpenFromHandOff(missing(i));
    ASSERT_TRUE(tvtest::WaitUntil([&] { return box() && box()->text().contains(QStringLiteral("(74)")); }));
    QStringList lines = {QStringLiteral("Не удалось открыть файлы, переданные программе (74):"), failure(0), dropped};
    for (int i = 1; i < 9; ++i)
        lines << failure(i);
    lines << QStringLiteral("… и еще 21");
    EXPECT_EQ(box()->text(), lines.join(QLatin1Char('\n')));
    box()->done(0);
}

TEST_F(MainWindowTest, RebuildAsksFirstThenRebuildsBothCaches)
{
    TformMain &w = Window();
    tv::TReferenceData *ref = tv::ReferenceDb();
    ASSERT_NE(ref, nullptr);
    ASSERT_TRUE(QFileInfo::exists(ref->erzCachePath()));
    const QDateTime built = QFileInfo(ref->erzCachePath()).lastModified();

    answer = QMessageBox::No;
    w.actBig_RebuildERZBase->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Question);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Подтверждение"));
    EXPECT_EQ(messages[0].text, QStringLiteral("Пересоздать базу данных по застройщикам?"));
    EXPECT_EQ(ref->developers().source, tv::TTableSource::Json);

    // A changed register, then Yes. The command returns at once, having run nothing of
    // the window's loop: a calculation's answer waiting there does not run inside it.
    WriteFile(QStringLiteral("prog/data/erz.json"), R"([{"devId": 1}, {"devId": 2}, {"devId": 3}, {"devId": 4}])");
    answer = QMessageBox::Yes;
    bool answerRan = false;
    QTimer::singleShot(0, &w, [&] { answerRan = true; });
    w.actBig_RebuildERZBase->trigger();
    EXPECT_FALSE(answerRan);
    EXPECT_TRUE(w.RebuildRunning());
    EXPECT_FALSE(w.actBig_RebuildERZBase->isEnabled());
    EXPECT_EQ(w.StatusText(0), QStringLiteral("Застройщиков в БД: 3"));
    ASSERT_TRUE(tvtest::WaitUntil([&] { return !w.RebuildRunning(); }));
    EXPECT_TRUE(answerRan);
    EXPECT_TRUE(w.actBig_RebuildERZBase->isEnabled());
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(ref->developers().source, tv::TTableSource::Json);
    EXPECT_EQ(ref->objects().source, tv::TTableSource::Json);
    EXPECT_TRUE(QFileInfo::exists(ref->erzCachePath()));
    EXPECT_GE(QFileInfo(ref->erzCachePath()).lastModified(), built);
    EXPECT_EQ(w.StatusText(0), QStringLiteral("Застройщиков в БД: 4"));
    // The calculations query the new rows.
    EXPECT_EQ(ref->localDb().execAndGet("SELECT count(*) FROM calcs.fdt_dev").getInt(), 4);
    EXPECT_EQ(ref->localDb().execAndGet("SELECT count(*) FROM calcs.fdt_dev_obj").getInt(), 1);

    // The shipped files gone: the user is told, and the tables in use stay.
    ASSERT_TRUE(QFile::remove(dir.path() + QStringLiteral("/prog/data/kn.json")));
    w.actBig_RebuildERZBase->trigger();
    ASSERT_TRUE(tvtest::WaitUntil([&] { return !w.RebuildRunning(); }));
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[3].icon, QMessageBox::Warning);
    EXPECT_EQ(
        messages[3].text,
        QStringLiteral("Базу данных по застройщикам пересоздать не удалось: не найдены файлы %1/prog/data/erz.json "
                       "и %1/prog/data/kn.json. До конца работы программа использует прежние данные.")
            .arg(dir.path()));
    EXPECT_EQ(w.StatusText(0), QStringLiteral("Застройщиков в БД: 4"));
    EXPECT_EQ(ref->localDb().execAndGet("SELECT count(*) FROM calcs.fdt_dev").getInt(), 4);
}

TEST_F(MainWindowTest, StartsOverTheDataModuleAndKeepsTheSizesThere)
{
    Tdm dm(nullptr, dir.path() + QStringLiteral("/app.db"));
    ASSERT_NE(dm.MainDB(), nullptr);
    Window();
    EXPECT_EQ(dm.GetFileParam(QStringLiteral("DBERZ_SIZE"), QString()),
              QString::number(QFileInfo(dir.path() + QStringLiteral("/prog/data/erz.json")).size()));
    window.reset();
    // The second start reads the caches.
    Window();
    EXPECT_EQ(tv::ReferenceDb()->developers().source, tv::TTableSource::Cache);
    EXPECT_EQ(Window().StatusText(0), QStringLiteral("Застройщиков в БД: 3"));
    // A rebuild keeps the sizes of the files it read, and the next start reads its caches.
    const QByteArray four = R"([{"devId": 1}, {"devId": 2}, {"devId": 3}, {"devId": 4}])";
    WriteFile(QStringLiteral("prog/data/erz.json"), four);
    answer = QMessageBox::Yes;
    Window().actBig_RebuildERZBase->trigger();
    ASSERT_TRUE(tvtest::WaitUntil([&] { return !Window().RebuildRunning(); }));
    EXPECT_EQ(dm.GetFileParam(QStringLiteral("DBERZ_SIZE"), QString()), QString::number(four.size()));
    window.reset();
    Window();
    EXPECT_EQ(tv::ReferenceDb()->developers().source, tv::TTableSource::Cache);
    EXPECT_EQ(Window().StatusText(0), QStringLiteral("Застройщиков в БД: 4"));
    window.reset();
}

TEST_F(MainWindowTest, StatusBarSaysWhileTheSampleRegisterIsInstalled)
{
    const QString shipped = QStringLiteral(TV_SOURCE_DIR "/resources/data/");
    for (const QString &name : {QStringLiteral("erz.json"), QStringLiteral("kn.json")}) {
        QFile::remove(dir.path() + QStringLiteral("/prog/data/") + name);
        ASSERT_TRUE(QFile::copy(shipped + name, dir.path() + QStringLiteral("/prog/data/") + name));
    }
    TformMain &w = Window();
    EXPECT_EQ(w.StatusText(0), QStringLiteral("Застройщиков в БД: 300 (пример)"));

    // A real register put in its place: the rebuilt tables carry no mark.
    WriteFile(QStringLiteral("prog/data/erz.json"), R"([{"devId": 1}, {"devId": 2}])");
    WriteFile(QStringLiteral("prog/data/kn.json"), R"([{"objId": 10, "devId": 1}])");
    answer = QMessageBox::Yes;
    w.actBig_RebuildERZBase->trigger();
    ASSERT_TRUE(tvtest::WaitUntil([&] { return !w.RebuildRunning(); }));
    EXPECT_EQ(w.StatusText(0), QStringLiteral("Застройщиков в БД: 2"));
}

#include "test_main_window.moc"
