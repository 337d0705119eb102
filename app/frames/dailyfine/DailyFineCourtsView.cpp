/*
 * Builds the court page: two info labels, a red note label and three radio button and text field
 * pairs, each pair tied by index to the book slot of the same number. User clicks and edits go to
 * the book through lambdas that stay silent while FShowing is set, and ShowBook pushes the book's
 * state back into the widgets under that guard. Ask starts a book generation, runs LookupCourts
 * through RunInBackground and gives the returned cancel flag to the book. Its callbacks forward
 * only answers the book accepts as current. ShowAnswer and Follow change the book first, then
 * redraw the page.
 */
#include "frames/dailyfine/DailyFineCourtsView.h"

#include "services/INISettings.h"
#include "shell/BackgroundTask.h"
#include "shell/TWrapButton.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace tv::dailyfine {

namespace {

// The three arrays share the book's slot order; kBase is also the caption base that
// SetCaptionDetail extends.
const char *const kBase[TCourtsBook::kCount] = {"По адресу дольщика", "По адресу застройщика",
                                                "По адресу объекта строительства"};
const char *const kRadioNames[TCourtsBook::kCount] = {"rdCourtByPayer", "rdCourtByDev", "rdCourtByObj"};
const char *const kMemoNames[TCourtsBook::kCount] = {"memCourtByPayerData", "memCourtByDevData", "memCourtByObjData"};

QLabel *WrappedLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

TCourtsView::TCourtsView(QWidget *parent) : QWidget(parent)
{
    auto *lay = new QVBoxLayout(this);
    // An empty setting is shown as a note that the address is not set, instead of empty brackets.
    const QString service = tv::ServiceSetting(tv::kCourtLookupUrl);
    lay->addWidget(WrappedLabel(
        QStringLiteral("Суд определяется по адресу с помощью общедоступного веб-сервиса (%1); для этого нужно "
                       "подключение к интернету. В настоящее время поиск осуществляется только по Москве и частично "
                       "по Санкт-Петербургу. Для исков с размером неустойки до 100 тыс. рублей (истец — физическое "
                       "лицо, потребитель) указывается мировой судья, иначе районный (городской) суд. Иск "
                       "юридического лица — экономический спор для арбитражного суда (ст. 27 АПК РФ): такой суд "
                       "указывается вручную.")
            .arg(service.isEmpty() ? QStringLiteral("адрес не задан в настройках") : service),
        "lblAutoCourtInfo", this));
    lay->addWidget(WrappedLabel(QStringLiteral("В поле суда первая строка — наименование суда, следующие строки — его "
                                               "адрес. Суд, записанный одной строкой, попадает в документ целиком как "
                                               "наименование суда."),
                                "lblCourtTextInfo", this));
    lblNoInternetForAutoCourt = WrappedLabel(QString(), "lblNoInternetForAutoCourt", this);
    lblNoInternetForAutoCourt->setStyleSheet(QStringLiteral("color: #C00000;"));
    lay->addWidget(lblNoInternetForAutoCourt);
    for (int i = 0; i < TCourtsBook::kCount; ++i) {
        // long captions (names and addresses) wrap instead of widening the page
        QRadioButton *radio = new tv::TWrapRadioButton(QString::fromUtf8(kBase[i]), this);
        radio->setObjectName(QString::fromLatin1(kRadioNames[i]));
        // The slot index is also stored on the button as the "Tag" property.
        radio->setProperty("Tag", i);
        auto *memo = new QPlainTextEdit(this);
        memo->setObjectName(QString::fromLatin1(kMemoNames[i]));
        memo->setMaximumHeight(70);
        lay->addWidget(radio);
        lay->addWidget(memo);
        FRadios[size_t(i)] = radio;
        FMemos[size_t(i)] = memo;
        // Only the user's clicks go to the book as a choice; the guard also covers changes made
        // while the page shows the book.
        connect(radio, &QRadioButton::clicked, this, [this, i] {
            if (FShowing)
                return;
            FBook.Chosen(i);
            emit chosen();
        });
        // textChanged also fires on setPlainText, hence the guard; the signal says whether the
        // field is now blank, which lets it take the next court found.
        connect(memo, &QPlainTextEdit::textChanged, this, [this, i, memo] {
            if (FShowing)
                return;
            FBook.Typed(i, memo->toPlainText());
            emit typed(memo->toPlainText().trimmed().isEmpty());
        });
    }
    // Matches the book's initial FSelected of 0.
    FRadios[0]->setChecked(true);
    lay->addStretch(1);
}

TCourtsView::~TCourtsView()
{
    // the fields going away must not reach the book
    for (QObject *o : findChildren<QObject *>())
        disconnect(o, nullptr, this, nullptr);
}

void TCourtsView::ShowBook()
{
    // The rollback restores FShowing on return, so the handlers speak again afterwards.
    const QScopedValueRollback<bool> guard(FShowing, true);
    // setPlainText is called only for a text that differs, so an unchanged field keeps its cursor.
    for (int i = 0; i < TCourtsBook::kCount; ++i)
        if (FMemos[size_t(i)]->toPlainText() != FBook.Text(i))
            FMemos[size_t(i)]->setPlainText(FBook.Text(i));
    // The book clamps FSelected to 0..kCount-1, so indexing here is in range.
    FRadios[size_t(FBook.Selected())]->setChecked(true);
}

void TCourtsView::SetNote(const QString &text)
{
    lblNoInternetForAutoCourt->setText(text);
}

QString TCourtsView::Note() const
{
    return lblNoInternetForAutoCourt->text();
}

void TCourtsView::SetCaptionDetail(int index, const QString &detail)
{
    QRadioButton *r = FRadios[size_t(index)];
    const QString base = QString::fromUtf8(kBase[index]);
    const QString d = detail.trimmed();
    // E.g. detail " мировой судья " gives "По адресу дольщика (мировой судья)"; an empty or blank
    // detail restores the base caption, and the tooltip repeats the full text.
    r->setText(d.isEmpty() ? base : base + QStringLiteral(" (") + d + QLatin1Char(')'));
    r->setToolTip(r->text());
}

void TCourtsView::Ask(const TLookupSetup &setup, const std::array<QString, TCourtsBook::kCount> &addresses,
                      const TInternetCheck &online, TDone done, std::function<void(const QString &)> failed)
{
    // Taken before the work starts so both callbacks capture the new generation.
    const quint64 generation = FBook.StartLookup();
    FBook.SetLookupCancel(generation,
                          tv::RunInBackground<QList<TCourtResult>>(
                              this, [setup, addresses, online] { return LookupCourts(setup, addresses, online); },
                              [this, generation, addresses, done](QList<TCourtResult> results) {
                                  // done receives the addresses the look-up was asked with, not
                                  // whatever the fields hold now.
                                  if (FBook.LookupAnswered(generation, results))
                                      done(results, addresses);
                              },
                              [this, generation, failed](const QString &why) {
                                  // A failure of an overtaken look-up is dropped just like a late
                                  // answer.
                                  if (FBook.LookupFailed(generation))
                                      failed(why);
                              }));
}

bool TCourtsView::ShowAnswer(const QList<TCourtResult> &results,
                             const std::array<QString, TCourtsBook::kCount> &addresses, const TCourtClaim &claim)
{
    // The book merges the answer first, so the note and the fields shown reflect it.
    const TCourtsBook::TApplied applied = FBook.Apply(results, addresses, claim);
    SetNote(applied.note);
    ShowBook();
    return applied.changed;
}

bool TCourtsView::Follow(const TCourtClaim &claim)
{
    // The fields are redrawn even when nothing changed; ShowBook skips equal texts.
    const bool changed = FBook.Follow(claim);
    ShowBook();
    return changed;
}

void TCourtsView::ShowFailure(const QString &why)
{
    // The same wording Apply uses for a Failed result, so both paths read alike on the page.
    SetNote(QStringLiteral("Сервис автоопределения суда не ответил (%1). Укажите суд вручную").arg(why));
}

} // namespace tv::dailyfine
