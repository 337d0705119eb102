// The courts of a late-delivery claim without a window: whose each court is, the
// level a court of the look-up names for the penalty (after Save and reopening, and
// offline), the courts of files written before their origin was kept, a legal
// entity's claim, and which look-up answer is current.

#include "frames/dailyfine/DailyFineCourts.h"

#include "services/APPCalcFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tv;
using namespace tv::dailyfine;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

const QString kGuid = QStringLiteral("{0D545592-9B23-4344-9593-2A4AC6C1A1C6}");

const TCourtData kCourt{QStringLiteral("Мировой судья судебного участка № 370 района Хамовники г. Москвы"),
                        QStringLiteral("119021, г. Москва, ул. Тимура Фрунзе, д. 20"),
                        QStringLiteral("Хамовнический районный суд г. Москвы"),
                        QStringLiteral("119021, г. Москва, ул. Ефремова, д. 7")};
const QString kMagistrate = kCourt.title + QLatin1Char('\n') + kCourt.address;
const QString kDistrict = kCourt.parentTitle + QLatin1Char('\n') + kCourt.parentAddress;
const QString kTyped = QStringLiteral("Дзержинский районный суд Санкт-Петербурга");
const std::array<QString, 3> kAddresses = {QStringLiteral("г. Москва, ул. Льва Толстого, д. 16"), QString(), QString()};

TCourtClaim Claim(const char *fine, int lawStatus = kNaturalPerson)
{
    return {*Money::parse(fine), lawStatus};
}

TCancelFlag Flag()
{
    return std::make_shared<std::atomic<bool>>(false);
}

// The answer of the service for the payer's address alone.
QList<TCourtResult> Found(const TCourtData &court = kCourt)
{
    return {{TLookupState::Done, court, {}}, {TLookupState::NotFound, {}, {}}, {TLookupState::NotFound, {}, {}}};
}

// A look-up asked and answered as the frame does it.
TCourtsBook::TApplied LookedUp(TCourtsBook &book, const TCourtClaim &claim,
                               const QList<TCourtResult> &results = Found())
{
    const quint64 g = book.StartLookup();
    book.SetLookupCancel(g, Flag());
    EXPECT_TRUE(book.LookupAnswered(g, results));
    return book.Apply(results, kAddresses, claim);
}

// The inputs of a file that reopens them.
TDailyFineInputs Reopened(const TDailyFineInputs &in, const QString &path)
{
    TCalcParams params;
    WriteInputs(in, params);
    TCalcFile::Write(path, kGuid, params);
    return ReadInputs(TCalcFile::Read(path));
}

} // namespace

// The case of the issue: a court the look-up put in at 100 000,00 names the district
// court at 100 000,01 once the case is saved and reopened, without asking the service.
TEST(CourtsBook, ALookedUpCourtFollowsThePenaltyAfterSaveAndReopen)
{
    QTemporaryDir dir;
    TCourtsBook book;
    LookedUp(book, Claim("100000"));
    ASSERT_EQ(book.Text(0), kMagistrate);
    EXPECT_EQ(book.Source(0), TCourtSource::LookUp);
    book.Typed(1, kTyped);
    TDailyFineInputs in;
    book.Store(in);
    EXPECT_EQ(in.CourtOrigins[0], (TCourtOrigin{TCourtSource::LookUp, kCourt}));
    EXPECT_EQ(in.CourtOrigins[1], TCourtOrigin());

    TCourtsBook reopened;
    reopened.Load(Reopened(in, dir.filePath(QStringLiteral("case.tvx"))));
    EXPECT_EQ(reopened.Text(0), kMagistrate);
    struct Row
    {
        const char *fine;
        int lawStatus;
        QString court;
    };
    const Row rows[] = {
        {"100000,01", kNaturalPerson, kDistrict},
        {"100000", kNaturalPerson, kMagistrate},
        {"396000", kNaturalPerson, kDistrict},
        {"50000", kNaturalPerson, kMagistrate},
        // an arbitration court's claim: the look-up's court goes
        {"40000", kLegalEntity, QString()},
        {"100000", kNaturalPerson, kMagistrate},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.fine);
        const QString before = reopened.Text(0);
        EXPECT_EQ(reopened.Follow(Claim(row.fine, row.lawStatus)), before != row.court);
        EXPECT_EQ(reopened.Text(0), row.court);
        // the court typed by the user stays whatever the claim
        EXPECT_EQ(reopened.Text(1), kTyped);
    }
    // saved again with the district court shown: still the look-up's
    reopened.Follow(Claim("396000"));
    TDailyFineInputs again;
    reopened.Store(again);
    TCourtsBook third;
    third.Load(Reopened(again, dir.filePath(QStringLiteral("again.tvx"))));
    EXPECT_EQ(third.Text(0), kDistrict);
    third.Follow(Claim("1000"));
    EXPECT_EQ(third.Text(0), kMagistrate);
}

// A file written before the courts' origins were kept: a court text that is exactly what
// the service gives for the address, at either level, is the look-up's; any other text is
// the user's and stays.
TEST(CourtsBook, ACourtOfAnOlderFileIsTheLookUpsWhenItIsTheServicesText)
{
    struct Row
    {
        const char *what;
        QString text;
        const char *fine;
        QString after;
        TCourtSource source;
        bool kept; // the page names the court found instead
    };
    const Row rows[] = {
        {"the magistrate, the penalty above the limit", kMagistrate, "396000", kDistrict, TCourtSource::LookUp, false},
        {"the district court, the penalty below it", kDistrict, "50000", kMagistrate, TCourtSource::LookUp, false},
        {"the magistrate, the same level", kMagistrate, "100000", kMagistrate, TCourtSource::LookUp, false},
        {"the magistrate with a blank more", kMagistrate + QLatin1Char(' '), "396000", kMagistrate + QLatin1Char(' '),
         TCourtSource::Typed, true},
        {"another court", kTyped, "396000", kTyped, TCourtSource::Typed, true},
        {"none", QString(), "396000", kDistrict, TCourtSource::LookUp, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TDailyFineInputs in;
        in.CourtTexts[0] = row.text;
        for (TCourtOrigin &o : in.CourtOrigins)
            o.source = TCourtSource::Unknown;
        TCourtsBook book;
        book.Load(in);
        const TCourtsBook::TApplied applied = LookedUp(book, Claim(row.fine));
        EXPECT_EQ(book.Text(0), row.after);
        EXPECT_EQ(book.Source(0), row.source);
        EXPECT_EQ(applied.note.contains(QStringLiteral("сервис нашел другой суд: Хамовнический районный суд")),
                  row.kept)
            << applied.note.toStdString();
        EXPECT_EQ(applied.changed, row.after != row.text);
        // known from now on: saved so
        TDailyFineInputs stored;
        book.Store(stored);
        EXPECT_EQ(stored.CourtOrigins[0].source, row.source);
    }
}

// A look-up fills a court field while it is empty or holds the look-up's court; a court
// typed stays, and the court found is named.
TEST(CourtsBook, ACourtFoundNeverReplacesATypedOne)
{
    const TCourtData noParent{kCourt.title, kCourt.address, QString(), QString()};
    TCourtsBook book;
    struct Step
    {
        const char *what;
        std::function<void(TCourtsBook &)> before;
        TCourtData found;
        const char *fine;
        QString text;
        TCourtSource source;
        bool kept;
    };
    const Step steps[] = {
        {"empty: filled", [](TCourtsBook &) {}, kCourt, "1000", kMagistrate, TCourtSource::LookUp, false},
        {"the look-up's court: the court of a new penalty", [](TCourtsBook &) {}, kCourt, "200000", kDistrict,
         TCourtSource::LookUp, false},
        {"typed over: kept, the court found named", [](TCourtsBook &b) { b.Typed(0, kTyped); }, kCourt, "200000",
         kTyped, TCourtSource::Typed, true},
        {"the same court typed with other blanks: kept, nothing to say",
         [](TCourtsBook &b) { b.Typed(0, QStringLiteral(" ") + kDistrict + QStringLiteral(" ")); }, kCourt, "200000",
         QStringLiteral(" ") + kDistrict + QStringLiteral(" "), TCourtSource::Typed, false},
        {"no court for this penalty: a typed court stays", [](TCourtsBook &b) { b.Typed(0, kTyped); }, noParent,
         "200000", kTyped, TCourtSource::Typed, false},
        {"emptied by the user: filled again", [](TCourtsBook &b) { b.Typed(0, QString()); }, noParent, "1000",
         kMagistrate, TCourtSource::LookUp, false},
        {"no court for this penalty: the look-up's own goes", [](TCourtsBook &) {}, noParent, "200000", QString(),
         TCourtSource::LookUp, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.before(book);
        const TCourtsBook::TApplied applied = LookedUp(book, Claim(s.fine), Found(s.found));
        EXPECT_EQ(book.Text(0), s.text);
        EXPECT_EQ(book.Source(0), s.source);
        EXPECT_EQ(applied.note.contains(QStringLiteral("сервис нашел другой суд")), s.kept)
            << applied.note.toStdString();
    }
    // a court the look-up no longer finds (no answer for the address) stays as it is
    const QList<TCourtResult> none = {
        {TLookupState::NotFound, {}, {}}, {TLookupState::NotFound, {}, {}}, {TLookupState::NotFound, {}, {}}};
    LookedUp(book, Claim("1000"));
    LookedUp(book, Claim("1000"), none);
    EXPECT_EQ(book.Text(0), kMagistrate);
}

// A legal entity's claim is for the arbitration court: the look-up is not asked, its
// courts fill no field, a typed court stays; the natural person's courts come back.
TEST(CourtsBook, ALegalEntitysClaimGetsNoLookedUpCourt)
{
    EXPECT_FALSE(CourtLookupAsked(kLegalEntity));
    EXPECT_TRUE(CourtLookupAsked(kNaturalPerson));
    EXPECT_TRUE(CourtLevelText(kCourt, Claim("1000", kLegalEntity)).isEmpty());
    EXPECT_TRUE(CourtLevelText(kCourt, Claim("1000000", kLegalEntity)).isEmpty());

    TCourtsBook book;
    book.Typed(1, kTyped);
    const TCourtsBook::TApplied applied = LookedUp(
        book, Claim("40000", kLegalEntity),
        {{TLookupState::Done, kCourt, {}}, {TLookupState::Done, kCourt, {}}, {TLookupState::NotFound, {}, {}}});
    EXPECT_TRUE(book.Text(0).isEmpty());
    EXPECT_EQ(book.Text(1), kTyped);
    EXPECT_FALSE(applied.note.contains(QStringLiteral("другой суд"))) << applied.note.toStdString();
    EXPECT_EQ(book.Selected(), 0);
    // the payer becomes a natural person: the look-up's court for the penalty
    EXPECT_TRUE(book.Follow(Claim("40000")));
    EXPECT_EQ(book.Text(0), kMagistrate);
    // and a legal entity again
    EXPECT_TRUE(book.Follow(Claim("40000", kLegalEntity)));
    EXPECT_TRUE(book.Text(0).isEmpty());
    EXPECT_EQ(book.Text(1), kTyped);
}

// Offline, a court of an older file whose origin no look-up could tell: the document's
// note asks to check it once the penalty is on the other side of the magistrate's limit.
TEST(CourtsBook, AnOlderFilesCourtIsQuestionedWhenThePenaltyCrossesTheLimit)
{
    TDailyFineInputs in;
    in.CourtTexts[0] = kMagistrate;
    in.CourtOrigins[0].source = TCourtSource::Unknown;
    TCourtsBook book;
    book.Load(in, Claim("100000"));
    EXPECT_TRUE(book.DocumentNote(Claim("100000")).isEmpty());
    EXPECT_TRUE(book.DocumentNote(Claim("99000")).isEmpty());
    EXPECT_EQ(book.DocumentNote(Claim("100000,01")),
              QStringLiteral("Проверьте суд «Мировой судья судебного участка № 370 района Хамовники г. Москвы»: файл "
                             "прежней версии программы не отмечает, найден ли он сервисом автоопределения или указан "
                             "вручную, а неустойка теперь выше предела подсудности мировому судье (100\u00a0000,00 "
                             "руб.)."));
    // a court of another field, or one the user has since typed, is no question
    book.Chosen(1);
    EXPECT_TRUE(book.DocumentNote(Claim("100000,01")).isEmpty());
    book.Chosen(0);
    book.Typed(0, kMagistrate);
    EXPECT_TRUE(book.DocumentNote(Claim("100000,01")).isEmpty());
    // a file that says whose its court is follows instead
    in.CourtOrigins[0] = {TCourtSource::LookUp, kCourt};
    book.Load(in, Claim("100000"));
    EXPECT_TRUE(book.DocumentNote(Claim("100000,01")).isEmpty());
    // opened above the limit, now below it
    in.CourtOrigins[0] = {};
    in.CourtOrigins[0].source = TCourtSource::Unknown;
    book.Load(in, Claim("150000"));
    EXPECT_TRUE(book.DocumentNote(Claim("100000")).contains(QStringLiteral("теперь не выше предела")));
}

TEST(CourtsBook, AnswersBelongToTheInputsTheyWereAskedFor)
{
    TCourtsBook book;
    EXPECT_FALSE(book.AddressesChanged());
    book.InputsEdited();
    EXPECT_TRUE(book.AddressesChanged());
    const QList<TCourtResult> done = Found();

    // an input edited while the courts are asked: the answer is late, the courts stay to be asked
    quint64 g = book.StartLookup();
    TCancelFlag flag = Flag();
    book.SetLookupCancel(g, flag);
    EXPECT_TRUE(book.LookupWaiting());
    book.InputsEdited();
    EXPECT_TRUE(flag->load());
    EXPECT_FALSE(book.LookupAnswered(g, done));
    EXPECT_TRUE(book.AddressesChanged());

    // «Отмена»: the same
    g = book.StartLookup();
    flag = Flag();
    book.SetLookupCancel(g, flag);
    book.CancelLookup();
    EXPECT_TRUE(flag->load());
    EXPECT_FALSE(book.LookupAnswered(g, done));
    EXPECT_TRUE(book.AddressesChanged());

    // an answer that could not ask every address: shown, but asked again next time
    g = book.StartLookup();
    book.SetLookupCancel(g, Flag());
    EXPECT_TRUE(
        book.LookupAnswered(g, {{TLookupState::Done, {}, {}}, {TLookupState::Failed, {}, QStringLiteral("сбой")}}));
    EXPECT_TRUE(book.AddressesChanged());
    g = book.StartLookup();
    book.SetLookupCancel(g, Flag());
    EXPECT_TRUE(book.LookupFailed(g));
    EXPECT_TRUE(book.AddressesChanged());

    // every address asked: nothing to ask until an input changes
    g = book.StartLookup();
    book.SetLookupCancel(g, Flag());
    EXPECT_TRUE(book.LookupAnswered(g, done));
    EXPECT_FALSE(book.AddressesChanged());
    EXPECT_FALSE(book.LookupWaiting());

    // a flag handed over for a request no longer current is set at once
    const quint64 old = book.StartLookup();
    book.StartLookup();
    flag = Flag();
    book.SetLookupCancel(old, flag);
    EXPECT_TRUE(flag->load());

    // the work still running stops with the book
    const TCancelFlag running = Flag();
    {
        TCourtsBook gone;
        gone.SetLookupCancel(gone.StartLookup(), running);
    }
    EXPECT_TRUE(running->load());
}
