/*
 * Implements the main window. It builds the command actions and the ribbon, and keeps one tab per
 * calculation after a hidden start page. Each command is forwarded to the frame of the current tab
 * through that frame's TCalcActions. Command states are recomputed from the frame's stored states
 * on every page change, and the frame also pushes single changes through the callback set in
 * AddCalcTab. The window owns the reference data (published through ReferenceDb), loads it while
 * it starts and rebuilds it in the background on request. Files come from the Open dialog or are
 * handed off from outside; failed hand-offs are gathered into one box that does not wait. Every
 * handler runs inside Guarded, so an exception becomes an error box.
 */
#include "shell/APPMain.h"

#include "services/APPCalcFile.h"
#include "services/APPConfig.h"
#include "services/APPDm.h"
#include "shell/APPHelpers.h"
#include "shell/APPNewCalcSelector.h"
#include "shell/AppIcons.h"
#include "shell/BackgroundTask.h"
#include "shell/FormInitDb.h"
#include "services/FrameRegistry.h"
#include "services/ReferenceData.h"
#include "shell/APPFrameBase.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace tv {

// Set by the constructor from the result of InitReferenceDB; UpdateReferencePanel reads it.
bool ReferenceDbNotLoaded = false;

namespace {

// Points into the window's own FReferenceData. The constructor sets it and the destructor clears
// it, so it is null before the window exists and after it is gone.
TReferenceData *g_referenceData = nullptr;

TformMain::TSelectorRunner &SelectorRunner()
{
    // Empty unless SetNewCalcSelectorRunner sets it; while empty, NewCalculation shows the real
    // selector dialog.
    static TformMain::TSelectorRunner runner;
    return runner;
}

const QString kMainSection = QStringLiteral("formMain");

} // namespace

TReferenceData *ReferenceDb()
{
    return g_referenceData;
}

TCommandStates ComputeCommandStates(const TCalcActions *actions,
                                    const std::function<bool(TCalcProcType)> &reportedEnabled)
{
    // Without actions the default states come back, the same value UpdateCommands applies first to
    // clear every command.
    TCommandStates s;
    if (!actions)
        return s;
    for (TCalcProcType op : AllCalcProcTypes) {
        // The frame is asked only about operations it has a handler for: it may hold
        // no state for the others.
        const bool enabled = actions->Exists(op) && reportedEnabled && reportedEnabled(op);
        // Only operations with a big action fill the big states; the small states are filled for
        // every operation.
        if (HasBigAction(op))
            s.big[op] = enabled;
        // The small twins of 3 to 6 follow their big actions; 1 and 2 get the value
        // directly; 7 to 9 have only a small action.
        s.small[op] = enabled;
    }
    return s;
}

void ReportAppError(const QString &text)
{
    MessageBox(QMessageBox::Critical, AppTitle(), text, QMessageBox::Ok);
}

bool RegisterEmbeddedFonts()
{
    // True when at least one bundled face was registered. Open Sans becomes the application font
    // even when none was, and Qt then substitutes a font of its own.
    bool any = false;
    const QDir dir(QStringLiteral(":/fonts"));
    for (const QString &name : dir.entryList({QStringLiteral("OpenSans-*.ttf")}, QDir::Files, QDir::Name))
        if (QFontDatabase::addApplicationFont(dir.filePath(name)) >= 0)
            any = true;
    QFont font(QStringLiteral("Open Sans"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    return any;
}

// The command area above the tabs: labelled groups of large buttons and columns of
// small ones, each button showing one action.
class TRibbon : public QFrame
{
public:
    explicit TRibbon(QWidget *parent) : QFrame(parent)
    {
        setObjectName(QStringLiteral("ribbon"));
        setStyleSheet(QStringLiteral(
            "QFrame#ribbon { background: #F7F7F7; border-bottom: 1px solid #D4D4D4; }"
            "QToolButton { border: 1px solid transparent; border-radius: 2px; padding: 2px; color: #202020; }"
            "QToolButton:hover { background: #DDEBF7; border-color: #A9C9E8; }"
            "QToolButton:pressed { background: #BCD7F0; }"
            "QToolButton:disabled { color: #9A9A9A; }"
            "QLabel#groupCaption { color: #666666; }"
            "QFrame#groupSeparator { color: #D4D4D4; }"));
        FLayout = new QHBoxLayout(this);
        FLayout->setContentsMargins(4, 4, 4, 2);
        FLayout->setSpacing(0);
        // The trailing stretch keeps the groups packed to the left; every group and separator is
        // inserted before it, at count() - 1.
        FLayout->addStretch(1);
    }

    // A new group; its buttons go into the returned layout.
    QHBoxLayout *AddGroup(const QString &caption)
    {
        // A separator goes before every group except the first.
        if (FGroups > 0) {
            auto *sep = new QFrame(this);
            sep->setObjectName(QStringLiteral("groupSeparator"));
            sep->setFrameShape(QFrame::VLine);
            sep->setFrameShadow(QFrame::Plain);
            FLayout->insertWidget(FLayout->count() - 1, sep);
        }
        auto *group = new QWidget(this);
        group->setObjectName(QStringLiteral("group_") + QString::number(FGroups));
        auto *v = new QVBoxLayout(group);
        v->setContentsMargins(4, 0, 4, 0);
        v->setSpacing(2);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(2);
        buttons->setContentsMargins(0, 0, 0, 0);
        // The buttons' layout takes the spare height (stretch 1), which pushes the caption to the
        // bottom.
        v->addLayout(buttons, 1);
        auto *label = new QLabel(caption, group);
        label->setObjectName(QStringLiteral("groupCaption"));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        v->addWidget(label);
        FLayout->insertWidget(FLayout->count() - 1, group);
        ++FGroups;
        FCaptions << caption;
        return buttons;
    }

    void AddLarge(QHBoxLayout *group, QAction *action)
    {
        auto *b = new QToolButton(this);
        b->setDefaultAction(action);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(32, 32));
        b->setAutoRaise(true);
        b->setMinimumWidth(58);
        // Expanding vertically, a large button fills the group's height next to a column of small
        // ones.
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        group->addWidget(b);
    }

    // A column of small buttons.
    void AddSmallColumn(QHBoxLayout *group, const QList<QAction *> &actions)
    {
        auto *col = new QVBoxLayout;
        col->setSpacing(0);
        col->setContentsMargins(0, 0, 0, 0);
        for (QAction *a : actions) {
            auto *b = new QToolButton(this);
            b->setDefaultAction(a);
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setIconSize(QSize(16, 16));
            b->setAutoRaise(true);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            col->addWidget(b);
        }
        // The stretch keeps a short column at the top instead of spreading its buttons over the
        // height.
        col->addStretch(1);
        group->addLayout(col);
    }

    QStringList Captions() const { return FCaptions; }

private:
    QHBoxLayout *FLayout = nullptr;
    int FGroups = 0;
    QStringList FCaptions;
};

TformMain::TformMain(QWidget *parent, const QString &referenceDir) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("formMain"));
    setWindowTitle(tv::AppTitle());
    tv::RegisterEmbeddedFonts();
    setWindowIcon(tv::AppIcon(QStringLiteral("ico")));

    // The actions must exist before the ribbon, whose buttons show them.
    CreateActions();
    CreateRibbon();

    pgcCalcs = new QTabWidget(this);
    pgcCalcs->setObjectName(QStringLiteral("pgcCalcs"));
    pgcCalcs->setDocumentMode(true);
    tsBegin = new QWidget(pgcCalcs);
    tsBegin->setObjectName(QStringLiteral("tsBegin"));
    pgcCalcs->addTab(tsBegin, QStringLiteral("Начало работы"));
    // The start page is tab 0 and is never shown as a tab. The bar appears only once a calculation
    // tab exists, and OnPageChanged hides it again.
    pgcCalcs->tabBar()->setTabVisible(0, false);
    pgcCalcs->tabBar()->setVisible(false);
    connect(pgcCalcs, &QTabWidget::currentChanged, this, [this](int) { OnPageChanged(); });

    auto *central = new QWidget(this);
    auto *lay = new QVBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(ribbon);
    lay->addWidget(pgcCalcs, 1);
    setCentralWidget(central);

    CreateStatusBar();
    // Single-shot, so a burst of hand-off failures rewrites the box's text at most once per 200
    // ms.
    FHandOffBoxRefresh = new QTimer(this);
    FHandOffBoxRefresh->setSingleShot(true);
    FHandOffBoxRefresh->setInterval(200);
    connect(FHandOffBoxRefresh, &QTimer::timeout, this, &TformMain::RefreshHandOffBox);

    pgcCalcs->setCurrentWidget(tsBegin);
    // The start page is current, so this leaves every command disabled.
    CheckCalcActions();

    // With no main database, the default size store is used.
    tv::TReferenceSizeStore sizes;
    if (tv::dm && tv::dm->MainDB())
        sizes = tv::AppDataSizeStore(*tv::dm->MainDB());
    // An empty referenceDir means the reference files are looked for in AppPath.
    FReferenceData = std::make_unique<tv::TReferenceData>(referenceDir.isEmpty() ? tv::AppPath : referenceDir,
                                                          tv::AppDataPath, sizes);
    tv::g_referenceData = FReferenceData.get();
    {
        // The progress window lives only for the load, which blocks; it goes at the end of this
        // block.
        TformInitDb progress;
        tv::ReferenceDbNotLoaded = !FReferenceData->InitReferenceDB(&progress);
    }
    UpdateReferencePanel();

    // The connection is shown when the probe answers; the window does not wait for it.
    FInternet = new tv::TInternetWatcher(this);
    // The state may change while any page is shown. Commands are recomputed inside Guarded because
    // a frame may throw from GetCalcActionEnabled.
    connect(tv::InternetState(), &tv::TInternetState::changed, this, [this] {
        UpdateInternetPanel();
        Guarded([this] { UpdateCommands(); });
    });
    UpdateInternetPanel();
    // The panel first shows offline (the state before any answer); the answer comes later through
    // the changed signal.
    FInternet->Request();

    // A filter on the whole application sees the ShortcutOverride of every widget, including
    // fields deep inside frames; see eventFilter.
    qApp->installEventFilter(this);

    resize(1100, 720);
    // Centres the window on the primary screen's available area, after the size is set.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TformMain::~TformMain()
{
    // Frames go before the reference data they may still query; no command
    // re-evaluation while the pages are torn down.
    qApp->removeEventFilter(this);
    // Disconnecting first keeps currentChanged, emitted while tabs are removed, from calling
    // OnPageChanged and asking frames that are being destroyed for their states.
    disconnect(pgcCalcs, nullptr, this, nullptr);
    QTabWidget *tabs = pgcCalcs;
    // Null before the delete: OnPageChanged and ActivePageCalcInterface test pgcCalcs, so anything
    // reached during teardown sees no tabs.
    pgcCalcs = nullptr;
    delete tabs;
    // Cleared only while it still points at this window's data.
    if (tv::g_referenceData == FReferenceData.get())
        tv::g_referenceData = nullptr;
}

void TformMain::CreateActions()
{
    auto make = [this](const char *name, const QString &text, const QString &hint, const char *icon,
                       const QKeySequence &shortcut = QKeySequence()) {
        // An empty icon name, as for actCloseCalc, still goes to AppIcon.
        auto *a = new QAction(tv::AppIcon(QLatin1String(icon)), text, this);
        a->setObjectName(QLatin1String(name));
        a->setIconText(text); // keeps "..." on the buttons
        if (!hint.isEmpty())
            a->setToolTip(hint);
        if (!shortcut.isEmpty())
            a->setShortcut(shortcut);
        addAction(a); // shortcuts work also for actions without a button
        return a;
    };
    auto on = [this](QAction *a, void (TformMain::*fn)()) {
        // Each handler runs inside Guarded, so an exception from a frame or dialog becomes an
        // error box instead of leaving the event loop.
        connect(a, &QAction::triggered, this, [this, fn] { Guarded([this, fn] { (this->*fn)(); }); });
    };

    // One shortcut per command: the twins would make each other's key ambiguous.
    actBig_ShowNewCalcSelector = make("actBig_ShowNewCalcSelector", QStringLiteral("Новый"),
                                      QStringLiteral("Новый расчет"), "ico", QKeySequence(Qt::CTRL | Qt::Key_N));
    actSmall_ShowNewCalcSelector =
        make("actSmall_ShowNewCalcSelector", QStringLiteral("Новый"), QStringLiteral("Создать новый расчет"), "ico");
    actSmall_OpenAny = make("actSmall_OpenAny", QStringLiteral("Открыть"), QStringLiteral("Открыть расчет из файла"),
                            "folder", QKeySequence(Qt::CTRL | Qt::Key_O));
    actSmall_Open = make("actSmall_Open", QStringLiteral("Открыть"), QStringLiteral("Открыть расчет"), "folder");
    actSmall_Save = make("actSmall_Save", QStringLiteral("Сохранить"), QStringLiteral("Сохранить расчет в файл"),
                         "save", QKeySequence(Qt::CTRL | Qt::Key_S));
    actSmall_SaveAs = make("actSmall_SaveAs", QStringLiteral("Сохранить как..."), QStringLiteral("Сохранить как..."),
                           "saveas", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    actCloseCalc = make("actCloseCalc", QStringLiteral("Закрыть"), QStringLiteral("Закрыть расчет"), "",
                        QKeySequence(Qt::CTRL | Qt::Key_W));
    actBig_Calc = make("actBig_Calc", QStringLiteral("Выполнить"), QStringLiteral("Выполнить расчет"), "icons8-play",
                       QKeySequence(Qt::Key_F9));
    actSmall_Calc =
        make("actSmall_Calc", QStringLiteral("Выполнить"), QStringLiteral("Выполнить расчет"), "icons8-play");
    actOpenTemplateFolder =
        make("actOpenTemplateFolder", QStringLiteral("Открыть каталог с шаблонами"), QString(), "folder2");
    actOpenTemplateFolder->setIconText(QStringLiteral("Открыть каталог\nс шаблонами"));
    actBig_ExpWord =
        make("actBig_ExpWord", QStringLiteral("Экспорт"), QStringLiteral("Экспорт в MS Word"), "ExportWord");
    actSmall_ExpWord =
        make("actSmall_ExpWord", QStringLiteral("Экспорт"), QStringLiteral("Экспорт в MS Word"), "ExportWord");
    actBig_Preview = make("actBig_Preview", QStringLiteral("Просмотр"), QStringLiteral("Просмотр"), "FilePrintPreview");
    actSmall_Preview =
        make("actSmall_Preview", QStringLiteral("Просмотр"), QStringLiteral("Просмотр"), "FilePrintPreview");
    actBig_Print = make("actBig_Print", QStringLiteral("Печать"), QStringLiteral("Печать"), "print-solid");
    actSmall_Print = make("actSmall_Print", QStringLiteral("Печать"), QStringLiteral("Печать"), "print-solid",
                          QKeySequence(Qt::CTRL | Qt::Key_P));
    actBig_CopyWithFormat = make("actBig_CopyWithFormat", QStringLiteral("Копировать с форматированием"),
                                 QStringLiteral("Копировать текст с сохранением форматирования"), "copyFmt");
    actSmall_CopyWithFormat = make("actSmall_CopyWithFormat", QStringLiteral("Копировать с форматированием"),
                                   QStringLiteral("Копировать с форматированием"), "copyFmt");
    actBig_CopyNoFormat = make("actBig_CopyNoFormat", QStringLiteral("Копировать только текст"),
                               QStringLiteral("Копировать текст без форматирования"), "copy");
    actSmall_CopyNoFormat = make("actSmall_CopyNoFormat", QStringLiteral("Копировать только текст"),
                                 QStringLiteral("Копировать только текст"), "copy");
    actBig_RebuildERZBase = make("actBig_RebuildERZBase", QStringLiteral("Пересоздать базу"),
                                 QStringLiteral("Пересоздать базу данных по застройщикам"), "reset");
    actAbout = make("actAbout", QStringLiteral("О программе"), QStringLiteral("О программе"), "icons8-about3");

    // Both tables are indexed by TCalcProcType: slot 0 is unused, slots 1 to 9 hold the
    // operations, and null marks an operation with no action of that size. Only Run to the two
    // copies have big actions; Save, SaveAs and Open have only small ones. Actions outside the
    // tables (New, Open any, Close, templates, About, rebuild) are never disabled by the states.
    FBig = {
        nullptr, actBig_Calc, actBig_Print, actBig_ExpWord, actBig_Preview, actBig_CopyNoFormat, actBig_CopyWithFormat,
        nullptr, nullptr,     nullptr};
    FSmall = {nullptr,          actSmall_Calc,         actSmall_Print,          actSmall_ExpWord,
              actSmall_Preview, actSmall_CopyNoFormat, actSmall_CopyWithFormat, actSmall_Save,
              actSmall_SaveAs,  actSmall_Open};

    on(actBig_ShowNewCalcSelector, &TformMain::NewCalculation);
    on(actSmall_ShowNewCalcSelector, &TformMain::NewCalculation);
    on(actSmall_OpenAny, &TformMain::Open);
    on(actSmall_Open, &TformMain::OpenActiveCalc);
    on(actSmall_Save, &TformMain::SaveActiveCalc);
    on(actSmall_SaveAs, &TformMain::SaveAsActiveCalc);
    on(actBig_Calc, &TformMain::RunActiveCalc);
    on(actSmall_Calc, &TformMain::RunActiveCalc);
    on(actOpenTemplateFolder, &TformMain::OpenTemplateFolder);
    on(actBig_ExpWord, &TformMain::ExportWordActiveCalc);
    on(actSmall_ExpWord, &TformMain::ExportWordActiveCalc);
    on(actBig_Preview, &TformMain::PreviewActiveCalc);
    on(actSmall_Preview, &TformMain::PreviewActiveCalc);
    // actBig_Print has no handler of its own: its state follows the Print operation.
    on(actSmall_Print, &TformMain::PrintActiveCalc);
    on(actBig_CopyWithFormat, &TformMain::CopyAsRtfActiveCalc);
    on(actSmall_CopyWithFormat, &TformMain::CopyAsRtfActiveCalc);
    on(actBig_CopyNoFormat, &TformMain::CopyAsTextActiveCalc);
    on(actSmall_CopyNoFormat, &TformMain::CopyAsTextActiveCalc);
    on(actBig_RebuildERZBase, &TformMain::RebuildReferenceData);
    on(actAbout, &TformMain::ShowAbout);
    on(actCloseCalc, &TformMain::CloseActiveCalc);
}

void TformMain::CreateRibbon()
{
    ribbon = new TRibbon(this);
    // Export, Preview, Print and the copies get buttons only through their small actions; their
    // big twins have no button, yet they keep their states and connections.
    QHBoxLayout *file = ribbon->AddGroup(QStringLiteral("Файл"));
    ribbon->AddLarge(file, actBig_ShowNewCalcSelector);
    ribbon->AddLarge(file, actSmall_OpenAny);
    ribbon->AddSmallColumn(file, {actSmall_Save, actSmall_SaveAs});
    QHBoxLayout *calc = ribbon->AddGroup(QStringLiteral("Расчет"));
    ribbon->AddLarge(calc, actBig_Calc);
    QHBoxLayout *result = ribbon->AddGroup(QStringLiteral("Результат"));
    ribbon->AddLarge(result, actOpenTemplateFolder);
    ribbon->AddLarge(result, actSmall_ExpWord);
    ribbon->AddLarge(result, actSmall_Preview);
    ribbon->AddSmallColumn(result, {actSmall_Print, actSmall_CopyWithFormat, actSmall_CopyNoFormat});
    QHBoxLayout *help = ribbon->AddGroup(QStringLiteral("Помощь"));
    ribbon->AddLarge(help, actAbout);
}

void TformMain::CreateStatusBar()
{
    sbStatus = new QStatusBar(this);
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    sbStatus->setSizeGripEnabled(false);
    // Panel 0 shows the reference data at a fixed 250 px; panel 1 shows the internet state and
    // takes the rest of the width.
    for (int i = 0; i < 2; ++i) {
        auto *panel = new QWidget(sbStatus);
        auto *h = new QHBoxLayout(panel);
        h->setContentsMargins(4, 0, 4, 0);
        h->setSpacing(4);
        FStatusPic[i] = new QLabel(panel);
        FStatusPic[i]->setFixedSize(16, 16);
        FStatusText[i] = new QLabel(panel);
        FStatusText[i]->setObjectName(QStringLiteral("statusText%1").arg(i));
        h->addWidget(FStatusPic[i]);
        h->addWidget(FStatusText[i], 1);
        if (i == 0)
            panel->setFixedWidth(250);
        sbStatus->addWidget(panel, i == 0 ? 0 : 1);
    }
    setStatusBar(sbStatus);
}

void TformMain::SetStatus(int panel, const QString &iconName, const QString &text)
{
    // An empty icon name keeps the picture already shown.
    if (!iconName.isEmpty())
        FStatusPic[panel]->setPixmap(tv::AppIcon(iconName).pixmap(16, 16));
    FStatusText[panel]->setText(text);
}

QString TformMain::StatusText(int panel) const
{
    // Any other panel number gives an empty text rather than indexing past the two panels.
    return (panel == 0 || panel == 1) ? FStatusText[panel]->text() : QString();
}

void TformMain::UpdateInternetPanel()
{
    if (tv::NoInternet())
        SetStatus(1, QStringLiteral("wifi_Disabled"), QStringLiteral("Без доступа к Интернету"));
    else
        SetStatus(1, QStringLiteral("wifi"), QStringLiteral("Подключен к Интернет"));
}

void TformMain::UpdateReferencePanel()
{
    if (tv::ReferenceDbNotLoaded)
        SetStatus(0, QStringLiteral("DB_Disabled"), QString::fromUtf8(tv::kReferenceNotLoadedText));
    else
        SetStatus(0, QStringLiteral("DB"), FReferenceData->developerCountText());
}

void TformMain::Guarded(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const std::exception &e) {
        // The exception's own text is shown; anything not derived from std::exception gets a fixed
        // text.
        tv::ReportAppError(tv::ExceptionText(e));
    } catch (...) {
        tv::ReportAppError(QStringLiteral("Неизвестная ошибка"));
    }
}

QWidget *TformMain::FrameOfTab(QWidget *page)
{
    if (!page)
        return nullptr;
    // Only direct children of the page are searched, which is where AddCalcTab puts the frame; the
    // first one that implements IIFrame is returned.
    for (QWidget *w : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (qobject_cast<IIFrame *>(w))
            return w;
    return nullptr;
}

IIFrame *TformMain::ActivePageCalcInterface() const
{
    if (!pgcCalcs)
        return nullptr;
    QWidget *page = pgcCalcs->currentWidget();
    // The start page has no frame, so every command that follows the active frame acts on nothing.
    if (!page || page == tsBegin)
        return nullptr;
    return qobject_cast<IIFrame *>(FrameOfTab(page));
}

void TformMain::ApplyCommandStates(const tv::TCommandStates &states)
{
    // Null slots are skipped; every other action takes the state of its own size for the operation
    // at its index.
    for (int op = 1; op <= 9; ++op) {
        if (FBig[op])
            FBig[op]->setEnabled(states.big[op]);
        if (FSmall[op])
            FSmall[op]->setEnabled(states.small[op]);
    }
}

void TformMain::CheckCalcActions()
{
    // Every page change also asks for a fresh internet probe; a Request during a running probe
    // adds one follow-up probe.
    if (FInternet)
        FInternet->Request();
    UpdateCommands();
}

bool TformMain::InternetCheckPending() const
{
    return FInternet && FInternet->Pending();
}

void TformMain::UpdateCommands()
{
    // Everything is disabled first, so with the start page current no command of the page shown
    // before stays enabled.
    ApplyCommandStates({});
    IIFrame *frame = ActivePageCalcInterface();
    if (!frame)
        return;
    ApplyCommandStates(tv::ComputeCommandStates(frame->GetCalcActions(),
                                                [frame](TCalcProcType op) { return frame->GetCalcActionEnabled(op); }));
}

void TformMain::SetFrameActionEnabled(TCalcProcType op, bool enabled)
{
    // Operations outside Run to Open have no slot in the tables and are ignored.
    if (op < cptRun || op > cptOpen)
        return;
    if (FBig[op])
        FBig[op]->setEnabled(enabled);
    if (FSmall[op])
        FSmall[op]->setEnabled(enabled);
}

void TformMain::OnPageChanged()
{
    // While AddCalcTab adds a tab, it calls CheckCalcActions itself once the new page is current.
    if (FAddingTab || !pgcCalcs)
        return;
    // Only the start page left: it is the page shown, without a visible tab.
    if (pgcCalcs->count() == 1 && pgcCalcs->currentWidget() != tsBegin)
        pgcCalcs->setCurrentWidget(tsBegin);
    // With only the start page left, the tab bar hides.
    pgcCalcs->tabBar()->setVisible(pgcCalcs->count() > 1);
    Guarded([this] { CheckCalcActions(); });
}

QWidget *TformMain::AddCalcTab(int kind)
{
    // A kind without class info or without a factory gives null; OpenCalculationOrRefuse turns
    // that into an error.
    const tv::TFrameClassInfo *info = tv::FrameClassOf(kind);
    if (!info || !info->create)
        return nullptr;

    // The page owns the frame; until it is in the tab widget, this owns the page.
    auto page = std::make_unique<QWidget>();
    page->setObjectName(QStringLiteral("tsCalc%1").arg(kind));
    auto *lay = new QVBoxLayout(page.get());
    lay->setContentsMargins(0, 0, 0, 0);
    QWidget *frame = info->create(page.get());
    IIFrame *calc = qobject_cast<IIFrame *>(frame);
    // A widget that is not a frame is deleted unless the page already owns it (then the page's
    // unique_ptr frees it), and the error names the class.
    if (!frame || !calc) {
        if (frame && frame->parent() != page.get())
            delete frame;
        throw EAppError(QStringLiteral("Класс расчета %1 не поддерживает интерфейс IIFrame").arg(info->className));
    }
    // A factory that did not parent the frame to the page has it reparented, so the page owns it
    // in every case.
    if (frame->parentWidget() != page.get())
        frame->setParent(page.get());
    lay->addWidget(frame);

    const QString title = calc->GetCalcTitle().trimmed();
    // From here on, the frame pushes each state change straight to the ribbon actions through
    // SetFrameActionEnabled.
    calc->SetCalcActionEnabledPropNotify(
        [this](TCalcProcType op, bool enabled) { SetFrameActionEnabled(op, enabled); });

    // Released just before addTab, which reparents the page to the tab widget.
    QWidget *added = page.release();
    {
        // FAddingTab suppresses OnPageChanged for the currentChanged signals of addTab and
        // setCurrentIndex; the rollback restores it when the block ends.
        const QScopedValueRollback<bool> adding(FAddingTab, true);
        const int index = pgcCalcs->addTab(added, title);
        pgcCalcs->tabBar()->setVisible(true);
        pgcCalcs->setCurrentIndex(index);
    }
    // The tab names the file once the calculation has one, so that two open
    // calculations can be told apart.
    if (auto *base = qobject_cast<TCalcFrameBase *>(frame))
        connect(base, &TCalcFrameBase::titleChanged, added, [this, added](const QString &t) {
            // The index is looked up on every change, because closing earlier tabs shifts it. The
            // connection's context is the page, so it goes when the page does.
            if (pgcCalcs && pgcCalcs->indexOf(added) >= 0) {
                pgcCalcs->setTabText(pgcCalcs->indexOf(added), t.trimmed());
                pgcCalcs->setTabToolTip(pgcCalcs->indexOf(added), t.trimmed());
            }
        });
    CheckCalcActions();
    FocusFirstInput(added);
    return added;
}

QWidget *TformMain::TabOfFile(const QString &canonicalPath) const
{
    // Starts at 1 to skip the start page. An empty path matches nothing, and frames without a path
    // are skipped, so unsaved calculations never match.
    for (int i = 1; !canonicalPath.isEmpty() && i < pgcCalcs->count(); ++i)
        if (auto *base = qobject_cast<TCalcFrameBase *>(FrameOfTab(pgcCalcs->widget(i))))
            if (!base->FilePath().isEmpty() && QFileInfo(base->FilePath()).canonicalFilePath() == canonicalPath)
                return pgcCalcs->widget(i);
    return nullptr;
}

void TformMain::FocusFirstInput(QWidget *page)
{
    if (auto *base = qobject_cast<TCalcFrameBase *>(FrameOfTab(page)))
        if (QWidget *input = base->FirstInput())
            input->setFocus(Qt::OtherFocusReason);
}

bool TformMain::ConfirmCloseTab(QWidget *page)
{
    auto *base = qobject_cast<TCalcFrameBase *>(FrameOfTab(page));
    // Frames not derived from TCalcFrameBase, and unmodified ones, close without a question.
    if (!base || !base->IsModified())
        return true;
    // The question is about the calculation the user sees.
    pgcCalcs->setCurrentWidget(page);
    return base->ConfirmClose();
}

void TformMain::CloseActiveCalc()
{
    QWidget *page = pgcCalcs->currentWidget();
    if (!page || page == tsBegin)
        return;
    if (auto *base = qobject_cast<TCalcFrameBase *>(FrameOfTab(page))) {
        // A base frame asks its question and frees its own tab in CloseCalc; only other frames are
        // dropped here directly.
        base->CloseCalc();
        return;
    }
    DropTab(page);
}

void TformMain::DropTab(QWidget *page)
{
    pgcCalcs->removeTab(pgcCalcs->indexOf(page));
    // Hidden at once, because deleteLater frees the page only when control returns to the event
    // loop.
    page->hide();
    page->deleteLater();
}

bool TformMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *w = qobject_cast<QWidget *>(watched);
        // Only widgets of this window count; dialogs are windows of their own and keep their keys.
        if (w && w->window() == this && IsCommandKey(*static_cast<QKeyEvent *>(event)))
            return true; // not accepted: the shortcut runs, whichever field has the focus
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TformMain::IsCommandKey(const QKeyEvent &key) const
{
    // The key and modifiers pressed, compared with each action's shortcut; only an exact match
    // counts.
    const QKeySequence pressed(key.keyCombination());
    for (QAction *a : actions())
        if (!a->shortcut().isEmpty() && a->shortcut().matches(pressed) == QKeySequence::ExactMatch)
            return true;
    // A letter of another layout with Ctrl or Alt (Ctrl+Ц under a Russian layout): the
    // shortcut map knows its Latin key, so it decides, not the field.
    const int code = key.key();
    // Qt gives letters outside Latin-1 codes above 0xFF, and its special keys start at Key_Escape,
    // so only such letters pressed with Ctrl or Alt count here.
    return (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && code > 0xFF && code < Qt::Key_Escape;
}

void TformMain::closeEvent(QCloseEvent *event)
{
    // The first pass only asks. One refusal stops the close before any frame has been told it is
    // closing, so no calculation is left half-ended.
    for (int i = 1; pgcCalcs && i < pgcCalcs->count(); ++i) {
        bool mayClose = true;
        Guarded([&] { mayClose = ConfirmCloseTab(pgcCalcs->widget(i)); });
        if (!mayClose) {
            event->ignore();
            return;
        }
    }
    // Every calculation may close: waiting Runs end and what frames keep is written now,
    // while the program is whole, not by their destructors.
    for (int i = 1; pgcCalcs && i < pgcCalcs->count(); ++i)
        if (auto *base = qobject_cast<TCalcFrameBase *>(FrameOfTab(pgcCalcs->widget(i))))
            Guarded([base] { base->CalcClosing(); });
    // The event is accepted by the base handler only after both passes.
    QMainWindow::closeEvent(event);
}

void TformMain::NewCalculation()
{
    // A runner set for tests replaces the selector dialog.
    const int kind = tv::SelectorRunner() ? tv::SelectorRunner()(this) : ShowNewCalcSelector(this);
    AddCalcTab(kind);
}

void TformMain::SetNewCalcSelectorRunner(TSelectorRunner runner)
{
    tv::SelectorRunner() = std::move(runner);
}

// Each generated handler calls the member of the same name on the current frame's TCalcActions;
// with the start page current, it does nothing.
#define TV_ACTIVE_RUNNER(Method, Runner)                                                                               \
    void TformMain::Method()                                                                                           \
    {                                                                                                                  \
        if (IIFrame *frame = ActivePageCalcInterface())                                                                \
            if (TCalcActions *actions = frame->GetCalcActions())                                                       \
                actions->Runner();                                                                                     \
    }
TV_ACTIVE_RUNNER(RunActiveCalc, Run)
TV_ACTIVE_RUNNER(PrintActiveCalc, Print)
TV_ACTIVE_RUNNER(ExportWordActiveCalc, ExportWord)
TV_ACTIVE_RUNNER(PreviewActiveCalc, Preview)
TV_ACTIVE_RUNNER(CopyAsTextActiveCalc, CopyAsText)
TV_ACTIVE_RUNNER(CopyAsRtfActiveCalc, CopyAsRtf)
TV_ACTIVE_RUNNER(SaveActiveCalc, Save)
TV_ACTIVE_RUNNER(SaveAsActiveCalc, SaveAs)
TV_ACTIVE_RUNNER(OpenActiveCalc, Open)
#undef TV_ACTIVE_RUNNER

void TformMain::Open()
{
    const QString defaultFolder = tv::AppDataPath + QStringLiteral("Расчеты/");
    // Without settings, the folder is always AppDataPath + "Расчеты/".
    QString folder = tv::AppSettings
                         ? tv::AppSettings->GetString(tv::kMainSection, QStringLiteral("LastOpenFolder"), defaultFolder)
                         : defaultFolder;
    // A remembered folder that is gone: start from the nearest folder that exists.
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(QDir::cleanPath(folder)).absolutePath();
        // For a root, absolutePath gives the same path back, so the loop ends with an empty folder
        // and QFileDialog uses its own default. For example, "/a/gone/x" steps to "/a/gone" and
        // then to "/a".
        folder = (up == QDir::cleanPath(folder)) ? QString() : up;
    }
    QFileDialog dlg(this, QStringLiteral("Открыть"), folder);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    // Linux file names are case-sensitive: both spellings of the extension count.
    dlg.setNameFilter(TCalcFrameBase::CalcFileFilter());
    // Typing a name without an extension gets ".tvx" added.
    dlg.setDefaultSuffix(QStringLiteral("tvx"));
    TCalcFrameBase::FitFileDialog(dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const QString file = dlg.selectedFiles().constFirst();
    // The folder is remembered as soon as a file is chosen, even when opening it then fails.
    if (tv::AppSettings)
        tv::AppSettings->SetString(tv::kMainSection, QStringLiteral("LastOpenFolder"),
                                   QFileInfo(file).absolutePath() + QLatin1Char('/'));
    OpenCalculation(file);
}

QWidget *TformMain::OpenCalculation(const QString &fileName)
{
    QString refusal;
    QWidget *page = OpenCalculationOrRefuse(fileName, &refusal);
    // Only a refusal becomes a box here; other failures are thrown to the caller's Guarded.
    if (!refusal.isEmpty())
        tv::MessageBox(QMessageBox::Critical, QStringLiteral("Сообщение"), refusal, QMessageBox::Ok, this);
    return page;
}

QWidget *TformMain::OpenCalculationOrRefuse(const QString &fileName, QString *refusal)
{
    // A blank name opens nothing and reports nothing.
    if (fileName.trimmed().isEmpty())
        return nullptr;
    // Never let SQLite create a file for a path that names none.
    const QFileInfo fi(fileName);
    // Directories and missing paths are both rejected before any database is opened.
    if (!fi.isFile())
        throw EAppError(QStringLiteral("Файл расчета не найден:\n%1").arg(fileName));
    // A file already open: its tab, never a second tab bound to the same file.
    if (QWidget *open = TabOfFile(fi.canonicalFilePath())) {
        pgcCalcs->setCurrentWidget(open);
        return open;
    }

    std::optional<QString> guid;
    try {
        // Only the kind identifier is read first, so an unknown or foreign file opens no tab.
        guid = tv::TCalcFile::ReadGuid(fi.absoluteFilePath());
    } catch (const EAppError &e) {
        throw EAppError(QStringLiteral("Не удалось прочитать файл расчета %1:\n%2").arg(fileName, e.Message()));
    }
    // A readable file without an identifier is refused rather than thrown, so OpenCalculation
    // shows its own caption and hand-offs list it.
    if (!guid) {
        *refusal = QStringLiteral("Не удалось определить тип расчета в файле. Неверный формат файла.");
        return nullptr;
    }

    const int kind = tv::CalcTypeByGUID(*guid);
    if (kind < 1)
        throw EAppError(QStringLiteral("Неизвестный тип расчета в файле. Возможно, файл создан другой версией "
                                       "программы:\n%1")
                            .arg(fileName));
    QWidget *page = AddCalcTab(kind);
    if (!page)
        throw EAppError(
            QStringLiteral("Расчеты этого типа не поддерживаются этой версией программы:\n%1").arg(fileName));
    // A kind that keeps no file stays a new, empty calculation in its tab.
    if (tv::KindSavesFiles(kind)) {
        const tv::TFrameClassInfo *info = tv::FrameClassOf(kind);
        QWidget *frame = FrameOfTab(page);
        bool loaded = false;
        if (info && info->load && frame)
            Guarded([&] { loaded = info->load(frame, fi.absoluteFilePath()); });
        if (!loaded) {
            // The frame has said why; an empty calculation in its place would pass for the file.
            DropTab(page);
            return nullptr;
        }
        // The focus is set again once the inputs hold the file's values.
        FocusFirstInput(page);
    }
    return page;
}

QWidget *TformMain::OpenCalculationReported(const QString &fileName)
{
    QWidget *page = nullptr;
    // For callers outside a command handler: errors become boxes here, and the result is null on
    // failure.
    Guarded([&] { page = OpenCalculation(fileName); });
    return page;
}

void TformMain::OpenTemplateFolder()
{
    const QString folder = tv::AppDataPath + QStringLiteral("Шаблоны");
    // A missing folder gets a warning instead of asking the system to open a path that does not
    // exist.
    if (!QFileInfo(folder).isDir()) {
        tv::ShowMsg(QStringLiteral("Каталог с шаблонами не найден:\n%1").arg(QDir::toNativeSeparators(folder)),
                    tv::TMsgKind::Warning);
        return;
    }
    // Without a program that opens folders the user still learns where the templates are.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        tv::ShowMsg(QStringLiteral("Не удалось открыть каталог с шаблонами: не найдена программа для просмотра "
                                   "папок. Шаблоны находятся в каталоге:\n%1")
                        .arg(QDir::toNativeSeparators(folder)),
                    tv::TMsgKind::Information);
}

void TformMain::ShowAbout()
{
    QMessageBox box(this);
    box.setWindowTitle(QStringLiteral("О программе"));
    box.setIconPixmap(tv::AppIcon(QStringLiteral("ico")).pixmap(64, 64));
    box.setTextFormat(Qt::PlainText);
    box.setText(QStringLiteral("Тарвенто Zozaro ") + tv::GetAppVersion() + QLatin1Char('\n') +
                QStringLiteral("Разработчик: Тарвенто"));
    box.addButton(QStringLiteral("ОК"), QMessageBox::AcceptRole);
    box.exec();
}

void TformMain::RebuildReferenceData()
{
    // A second request while one runs is ignored; the action also stays disabled until
    // RebuildDone.
    if (FRebuildRunning)
        return;
    if (tv::MessageBox(QMessageBox::Question, QStringLiteral("Подтверждение"),
                       QStringLiteral("Пересоздать базу данных по застройщикам?"), QMessageBox::Yes | QMessageBox::No,
                       this) != QMessageBox::Yes)
        return;
    // The caches are deleted before the parse starts, even if the rebuild then fails.
    FReferenceData->DeleteCaches();
    // The parse runs on the pool; the window and the answers of open calculations go on
    // in their own loop meanwhile, and the progress comes to the window as events.
    FRebuildRunning = true;
    actBig_RebuildERZBase->setEnabled(false);
    auto *progress = new TformInitDb(this, false);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    FRebuildProgress = progress;
    // PrepareRebuild runs on the window thread. The shared object crosses to the worker and comes
    // back to RebuildDone, where Adopt applies it.
    auto rebuild = std::make_shared<tv::TReferenceRebuild>(FReferenceData->PrepareRebuild());
    tv::RunInBackground<std::shared_ptr<tv::TReferenceRebuild>>(
        this,
        [rebuild, report = std::make_shared<TProgressToWindow>(progress)] {
            rebuild->Run(report.get());
            return rebuild;
        },
        [this](std::shared_ptr<tv::TReferenceRebuild> done) { RebuildDone(done); },
        [this](const QString &error) {
            RebuildDone(nullptr);
            tv::ReportAppError(QStringLiteral("Не удалось пересоздать базу данных по застройщикам:\n") + error);
        });
}

void TformMain::RebuildDone(const std::shared_ptr<tv::TReferenceRebuild> &rebuild)
{
    // Runs on the window thread after success and failure alike; after a failure, rebuild is null.
    FRebuildRunning = false;
    actBig_RebuildERZBase->setEnabled(true);
    // The progress window deletes itself on close, so it is only closed here, never deleted.
    if (FRebuildProgress)
        FRebuildProgress->close();
    bool adopted = false;
    if (rebuild)
        Guarded([&] { adopted = FReferenceData->Adopt(*rebuild); });
    // The panel is refreshed whatever the outcome; after a failed Adopt it shows the counts of the
    // data kept.
    FStatusText[0]->setText(FReferenceData->developerCountText());
    // Warns only when a result came back, was not adopted and loaded nothing; a worker failure was
    // already reported by the error callback.
    if (rebuild && !adopted && !rebuild->loaded)
        tv::ShowMsg(QStringLiteral("Базу данных по застройщикам пересоздать не удалось: не найдены файлы %1 и %2. "
                                   "До конца работы программа использует прежние данные.")
                        .arg(QDir::toNativeSeparators(FReferenceData->erzJsonPath()),
                             QDir::toNativeSeparators(FReferenceData->knJsonPath())),
                    tv::TMsgKind::Warning);
}

void TformMain::ActivateFromHandOff()
{
    if (!isVisible())
        show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    // A box or question open over the window stays in front of it.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

namespace {
// The box of failed hand-offs stays within the screen and takes the same time however
// many fail: it lists the first of them (ten at most, fewer when their lines are long),
// each path shortened in the middle, and counts the rest.
constexpr int kHandOffFailuresShown = 10;
// Caps the summed length of the listed lines. With lines of up to 160 characters, five full lines
// reach it, so fewer than ten may be listed.
constexpr qsizetype kHandOffListedChars = 800;
// A path in a refusal is first shortened to this, inside the line that is later bound to 160
// characters.
constexpr qsizetype kShownPathChars = 80;
constexpr qsizetype kShownLineChars = 160;

// The text shortened to at most max characters by an ellipsis in its middle (never
// between the two halves of a character).
QString ShortenedInTheMiddle(const QString &text, qsizetype max)
{
    // Text within the bound comes back unchanged; the cut below needs max of at least 2.
    if (text.size() <= max)
        return text;
    // The head takes two fifths of the room left after the ellipsis. For max 80: head is 79 * 2 /
    // 5 = 31, tail is 48, and 31 + 1 + 48 = 80.
    qsizetype head = (max - 1) * 2 / 5;
    qsizetype tail = max - 1 - head;
    // A head ending on a high surrogate, or a tail starting on a low one, loses that unit, so the
    // result may be one or two characters shorter than max.
    if (text[head - 1].isHighSurrogate())
        --head;
    if (text[text.size() - tail].isLowSurrogate())
        --tail;
    return text.left(head) + QChar(0x2026) + text.right(tail);
}

// Every line of the text within the bound.
QString BoundedLines(const QString &text)
{
    // Each line is bound on its own; the number of lines is kept.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = ShortenedInTheMiddle(line, kShownLineChars);
    return lines.join(QLatin1Char('\n'));
}

QString HandOffFailureLine(QString text)
{
    // A message such as "...не найден:\n<path>" becomes one line, with a space after its colon.
    text.replace(QStringLiteral(":\n"), QStringLiteral(": "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return ShortenedInTheMiddle(text, kShownLineChars);
}
} // namespace

void TformMain::OpenFromHandOff(const QString &fileName)
{
    QString refusal;
    try {
        // Neither a refusal nor an exception shows a box of its own here; both become a line of
        // the one hand-off report.
        OpenCalculationOrRefuse(fileName, &refusal);
    } catch (const std::exception &e) {
        refusal = tv::ExceptionText(e);
    }
    if (refusal.isEmpty())
        return;
    // A path as long as the system allows (or longer) would make the box wider than the screen.
    if (fileName.size() > kShownPathChars)
        refusal.replace(fileName, ShortenedInTheMiddle(fileName, kShownPathChars));
    ReportHandOffFailure(refusal);
}

void TformMain::HandOffsDropped(int count)
{
    // The count goes in as files, so the totals and the "и еще" rest include every dropped file.
    ReportHandOffFailure(QStringLiteral("Не открыто файлов: %1 — программе передано слишком много файлов сразу. "
                                        "Откройте их командой «Открыть».")
                             .arg(count),
                         count);
}

void TformMain::ReportHandOffFailure(const QString &text, int files)
{
    // A flood of hand-offs makes one box that counts them, never one box over another.
    if (FHandOffBox && FHandOffBox->isVisible()) {
        // Listed in the order they came: once one is left out, the later ones are too.
        const bool allListed = FHandOffLinedFiles == FHandOffFailed;
        // For example, with ten failures listed, an eleventh finds the list full and is only
        // counted: the failures are 11 and the listed files 10. From the twelfth on, allListed is
        // false, and the box ends "… и еще 2".
        FHandOffFailed += files;
        const QString line = HandOffFailureLine(text);
        if (allListed && FHandOffLines.size() < kHandOffFailuresShown &&
            FHandOffListedChars + line.size() <= kHandOffListedChars) {
            FHandOffLines << line;
            FHandOffLinedFiles += files;
            FHandOffListedChars += line.size();
        }
        // Its text follows a few times a second, not once per failure.
        if (!FHandOffBoxRefresh->isActive())
            FHandOffBoxRefresh->start();
        return;
    }
    // A new box: any refresh pending for the old one is stopped, and the counters restart from
    // this failure alone.
    FHandOffBoxRefresh->stop();
    FHandOffFailed = files;
    FHandOffLines = {HandOffFailureLine(text)};
    FHandOffLinedFiles = files;
    FHandOffListedChars = FHandOffLines.constFirst().size();
    // The first failure shows its own text with its lines bounded. With a message sink the result
    // is null, so each later failure takes this branch again.
    FHandOffBox = tv::OpenMessageBox(QMessageBox::Critical, tv::AppTitle(), BoundedLines(text), this);
}

void TformMain::RefreshHandOffBox()
{
    // With a single line, the box keeps the text it was opened with; only from the second failure
    // on is it rewritten as a counted list.
    if (!FHandOffBox || FHandOffLines.size() < 2)
        return;
    QString shown = QStringLiteral("Не удалось открыть файлы, переданные программе (%1):\n").arg(FHandOffFailed) +
                    FHandOffLines.join(QLatin1Char('\n'));
    // The rest is the files counted but not listed.
    if (const qint64 rest = FHandOffFailed - FHandOffLinedFiles; rest > 0)
        shown += QStringLiteral("\n… и еще %1").arg(rest);
    FHandOffBox->setText(shown);
}
} // namespace tv
