// The bridge to the declension library: loading by absolute path (and again after
// a failure), missing exports, result codes, the buffer protocol, and the real
// library declining a short name.

#include "deklin/DeklinFIO.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

using namespace tv;

// Declared inside Qt's namespace so GoogleTest finds it by argument-dependent lookup and prints a
// failing QString comparison as quoted UTF-8 text instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Folders that each hold a libDeklinUC.so, fixed at build time: one lacks the GetFIODeklinFS
// export, one is steered through its Fake* exports, and one holds the real library.
const QString kNoExportDir = QStringLiteral(TV_FAKE_NOEXPORT_DIR);
const QString kCodesDir = QStringLiteral(TV_FAKE_CODES_DIR);
const QString kRealDir = QStringLiteral(TV_REAL_DEKLIN_DIR);

// Runs the call and returns the Message() of the EDeklinError it throws, or "<no error>" when it
// returns normally; an exception of any other type escapes and fails the test.
QString ErrorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EDeklinError &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

class DeklinBridge : public ::testing::Test
{
protected:
    // Clears the folder after every test, so no test starts with a folder, perhaps a temporary one
    // already removed, that the test before it chose.
    void TearDown() override { SetDeklinLibFolder(QString()); }
};

// The fake's own controls, reached through the library the bridge loaded.
class CodesFake
{
public:
    // The bridge must load the codes fake first, because the dlopen below only looks for a copy
    // that is already loaded.
    CodesFake()
    {
        SetDeklinLibFolder(kCodesDir);
        LoadDeklinLib(false);
        // RTLD_NOLOAD returns a handle only to a library already resident, so the controls below
        // act on the very copy the bridge calls instead of loading a second one; the handle adds a
        // reference that the destructor drops.
        FHandle = dlopen(QFile::encodeName(DeklinLibPath()).constData(), RTLD_NOW | RTLD_NOLOAD);
        configure = reinterpret_cast<decltype(configure)>(dlsym(FHandle, "FakeConfigure"));
        calls = reinterpret_cast<decltype(calls)>(dlsym(FHandle, "FakeCalls"));
        lastCapacity = reinterpret_cast<decltype(lastCapacity)>(dlsym(FHandle, "FakeLastCapacity"));
        lastNameNull = reinterpret_cast<decltype(lastNameNull)>(dlsym(FHandle, "FakeLastNameNull"));
    }
    ~CodesFake()
    {
        if (FHandle)
            dlclose(FHandle);
    }
    // False when dlopen or any dlsym found nothing; tests assert it before calling through a
    // pointer.
    bool Ready() const { return configure && calls && lastCapacity && lastNameNull; }

    // As ResultCodesAndBuffer uses it, the arguments are: the result code, the answer to the sex
    // query, the dictionary answer, the buffer size below which the fake answers -3, and the
    // length it reports.
    void (*configure)(std::int32_t, std::int32_t, std::uint8_t, std::int32_t, std::int32_t) = nullptr;
    std::int32_t (*calls)() = nullptr;
    std::int32_t (*lastCapacity)() = nullptr;
    bool (*lastNameNull)() = nullptr;

private:
    void *FHandle = nullptr;
};

} // namespace

TEST_F(DeklinBridge, LoadsByAbsolutePathAndRetriesAfterAFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetDeklinLibFolder(dir.path());
    // The path is the folder joined with the fixed name libDeklinUC.so, and it is formed even
    // though no file exists there yet.
    EXPECT_EQ(DeklinLibPath(), dir.filePath(QStringLiteral("libDeklinUC.so")));
    const QString missing = QStringLiteral("Библиотека libDeklinUC.so не найдена.");
    // Loading and a name call fail with the same "not found" text, so a call loads the library
    // itself when it needs to.
    EXPECT_EQ(ErrorOf([] { LoadDeklinLib(false); }), missing);
    EXPECT_EQ(ErrorOf([] { DeklinGetFIOFS(QStringLiteral("Иванов И.И."), 1, 5); }), missing);

    // the file placed there later is found by the next call, no restart needed
    ASSERT_TRUE(QFile::copy(kCodesDir + QStringLiteral("/libDeklinUC.so"), DeklinLibPath()));
    EXPECT_NE(LoadDeklinLib(false), 0);
    // The codes fake answers with the name, "|", the sex and the case, so sex 1 and case 5 give
    // "Иванов И.И.|15".
    EXPECT_EQ(DeklinGetFIOFS(QStringLiteral("Иванов И.И."), 1, 5), QStringLiteral("Иванов И.И.|15"));

    // a relative folder is never searched for
    SetDeklinLibFolder(QStringLiteral("relative/folder"));
    EXPECT_TRUE(QDir::isAbsolutePath(DeklinLibPath()));
}

TEST_F(DeklinBridge, AFileThatIsNoLibraryIsToldFromAMissingOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetDeklinLibFolder(dir.path());
    // Plain text under the library's name makes the file exist while dlopen rejects it, which must
    // give the "could not load" text rather than "not found".
    QFile junk(DeklinLibPath());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a shared library\n");
    junk.close();

    const QString prefix = QStringLiteral("Не удалось загрузить библиотеку libDeklinUC.so: ");
    const QString error = ErrorOf([] { LoadDeklinLib(false); });
    ASSERT_TRUE(error.startsWith(prefix)) << error.toStdString();
    // the loader's own reason follows, naming the file it could not use
    EXPECT_GT(error.size(), prefix.size() + 10);
    EXPECT_TRUE(error.contains(DeklinLibPath())) << error.toStdString();
    // A later call of another entry point reports the same failure text as the load did.
    EXPECT_EQ(ErrorOf([] { DeklinGetSex(QStringLiteral("Иванович")); }), error);

    // a folder in place of the file cannot be loaded either
    ASSERT_TRUE(QFile::remove(DeklinLibPath()));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("libDeklinUC.so")));
    EXPECT_TRUE(ErrorOf([] { LoadDeklinLib(false); }).startsWith(prefix));
}

namespace {

// Points the library's machine configuration at a file of the test's own.
class MachineConfig
{
public:
    // Sets DEKLIN_CONFIG while the object lives and restores the earlier value, or removes the
    // variable, in the destructor; the old value is copied into FOld because the setenv that
    // follows may invalidate the pointer getenv returned.
    explicit MachineConfig(const QString &path)
    {
        const char *old = getenv("DEKLIN_CONFIG");
        FHad = old != nullptr;
        if (old)
            FOld = old;
        setenv("DEKLIN_CONFIG", QFile::encodeName(path).constData(), 1);
    }
    ~MachineConfig()
    {
        if (FHad)
            setenv("DEKLIN_CONFIG", FOld.c_str(), 1);
        else
            unsetenv("DEKLIN_CONFIG");
    }

private:
    bool FHad = false;
    std::string FOld;
};

bool WriteText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    // True only when the file opened, was truncated and took every byte.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

} // namespace

TEST_F(DeklinBridge, ADictionaryTheLibraryRefusedIsReportedWithTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dic = dir.filePath(QStringLiteral("except.dic"));
    const QString conf = dir.filePath(QStringLiteral("deklin.conf"));
    // The machine configuration points the library's exception dictionary at the temporary folder,
    // where except.dic lists Петров under [LastName].
    ASSERT_TRUE(WriteText(conf, "ExceptionDicDir=" + QFile::encodeName(dir.path()) + "\n"));
    ASSERT_TRUE(WriteText(dic, "[LastName]\nПетров\n"));
    const MachineConfig config(conf);
    SetDeklinLibFolder(dir.path());
    // The real library is copied next to the dictionary, so every load in this test reads these
    // files.
    ASSERT_TRUE(QFile::copy(kRealDir + QStringLiteral("/libDeklinUC.so"), DeklinLibPath()));

    // one byte over the library's limit
    ASSERT_TRUE(QFile::resize(dic, (qint64(16) << 20) + 1));
    // 16 << 20 is 16777216 bytes, so the resized file holds 16777217, the count this message
    // quotes.
    const QString tooLarge = QStringLiteral("Словарь исключений библиотеки libDeklinUC.so не загружен: "
                                            "файл больше 16 МБ (16777217 байт) (%1).")
                                 .arg(dic);
    EXPECT_EQ(ErrorOf([] { LoadDeklinLib(false); }), tooLarge);
    EXPECT_EQ(ErrorOf([] { DeklinGetFIOFS(QStringLiteral("Петров И.И."), 1, 5); }), tooLarge);

    // a dictionary that lists nothing is no dictionary either
    ASSERT_TRUE(WriteText(dic, "[LastName]\n"));
    // The failed load is not remembered: this call reads the dictionary again and reports the new
    // reason.
    EXPECT_EQ(ErrorOf([] { LoadDeklinLib(false); }),
              QStringLiteral("Словарь исключений библиотеки libDeklinUC.so не загружен: "
                             "файл не читается или не содержит ни одной записи (%1).")
                  .arg(dic));

    // mended, the next call loads it and declines by it
    ASSERT_TRUE(WriteText(dic, "[LastName]\nПетров\n"));
    // Петров is listed in the dictionary and comes back undeclined, while Сидоров takes the case-5
    // ending, -ым.
    EXPECT_EQ(DeklinGetFIOFS(QStringLiteral("Петров И.И."), 1, 5), QStringLiteral("Петров И.И."));
    EXPECT_EQ(DeklinGetFIOFS(QStringLiteral("Сидоров И.И."), 1, 5), QStringLiteral("Сидоровым И.И."));
    EXPECT_TRUE(DeklinUpdateExceptions());
}

TEST_F(DeklinBridge, MissingExportIsNamed)
{
    // Loading succeeds and the other exports answer; only the call that needs GetFIODeklinFS
    // fails, naming that export, so exports are looked up one function at a time.
    SetDeklinLibFolder(kNoExportDir);
    EXPECT_EQ(DeklinGetSex(QStringLiteral("Иванович")), 1);
    EXPECT_TRUE(DeklinUpdateExceptions());
    EXPECT_EQ(ErrorOf([] { DeklinGetFIOFS(QStringLiteral("Иванов И.И."), 1, 5); }),
              QStringLiteral("Функция 'GetFIODeklinFS' в библиотеке libDeklinUC.so не найдена"));
}

TEST_F(DeklinBridge, ResultCodesAndBuffer)
{
    CodesFake fake;
    ASSERT_TRUE(fake.Ready());

    struct Row
    {
        int code;
        const char *message;
    };
    // Codes -1, -2 and -3 have texts of their own; any other non-zero code, negative or positive,
    // becomes "unknown error code" followed by the number, and DeklinGetFIOFS maps codes the same
    // way CheckDeklinResult does.
    const Row rows[] = {
        {-1, "Недопустимое значение падежа"},
        {-2, "Недопустимое значение рода"},
        {-3, "Размер буфера недостаточен для размещения результата преобразования ФИО"},
        {-6, "Неизвестный код ошибки: -6"},
        {7, "Неизвестный код ошибки: 7"},
    };
    for (const Row &row : rows) {
        fake.configure(row.code, -1, 1, 0, -1);
        EXPECT_EQ(ErrorOf([] { DeklinGetFIOFS(QStringLiteral("Петров П.П."), 1, 5); }), QString::fromUtf8(row.message));
        EXPECT_EQ(ErrorOf([&] { CheckDeklinResult(row.code); }), QString::fromUtf8(row.message));
    }
    // Zero is success and throws nothing.
    EXPECT_EQ(ErrorOf([] { CheckDeklinResult(0); }), QStringLiteral("<no error>"));

    // a twelve-character name goes in with a buffer of 22
    fake.configure(0, -1, 1, 0, -1);
    // Together with the 10 given for the empty name below, this fits a capacity of the name's
    // length plus 10: 12 + 10 = 22.
    EXPECT_EQ(DeklinGetFIOFS(QStringLiteral("Петров П. П."), 0, 5), QStringLiteral("Петров П. П.|05"));
    EXPECT_EQ(fake.lastCapacity(), 22);
    // One call only, because configure resets the fake's count.
    EXPECT_EQ(fake.calls(), 1);

    // an empty name is an empty text, never a null pointer, with a capacity of 10
    EXPECT_EQ(DeklinGetFIOFS(QString(), 1, 1), QStringLiteral("|11"));
    EXPECT_FALSE(fake.lastNameNull());
    EXPECT_EQ(fake.lastCapacity(), 10);

    // -3 is tried once more with a larger buffer
    fake.configure(0, -1, 1, 40, -1);
    // The fake wants at least 40, so the first capacity, 7 + 10 = 17, gets -3, and the second
    // call, with at least 40, succeeds.
    EXPECT_EQ(DeklinGetFIOFS(QStringLiteral("Ли А.А."), 1, 5), QStringLiteral("Ли А.А.|15"));
    EXPECT_EQ(fake.calls(), 2);
    EXPECT_GE(fake.lastCapacity(), 40);
    fake.configure(0, -1, 1, 100000, -1);
    EXPECT_EQ(ErrorOf([] { DeklinGetFIOFS(QStringLiteral("Ли А.А."), 1, 5); }),
              QStringLiteral("Размер буфера недостаточен для размещения результата преобразования ФИО"));
    // After a second -3 there are still two calls: the larger buffer is tried only once, never in
    // a loop, and its -3 is thrown.
    EXPECT_EQ(fake.calls(), 2);

    // a length beyond the buffer is clamped to it, a negative one is empty
    fake.configure(0, -1, 1, 0, 1000);
    EXPECT_EQ(DeklinGetFIOFS(QStringLiteral("Ли"), 1, 5), QStringLiteral("Ли|15"));
    fake.configure(0, -1, 1, 0, -5);
    EXPECT_EQ(DeklinGetFIOFS(QStringLiteral("Ли"), 1, 5), QString());

    // sex and dictionary answers pass through
    fake.configure(0, 0, 0, 0, -1);
    EXPECT_EQ(DeklinGetSex(QStringLiteral("Ивановна")), 0);
    EXPECT_FALSE(DeklinUpdateExceptions());
    // With true, the result of LoadDeklinLib follows the fake's dictionary answer: -1 when it is
    // 0, positive when it is 1.
    EXPECT_EQ(LoadDeklinLib(true), -1);
    fake.configure(0, 0, 1, 0, -1);
    EXPECT_GT(LoadDeklinLib(true), 0);
}

TEST_F(DeklinBridge, RealLibraryDeclinesTheShortName)
{
    SetDeklinLibFolder(kRealDir);
    // The real library tells sex by the patronymic: 1 for the -ович form, 0 for -овна, and -1 for
    // an empty text.
    EXPECT_EQ(DeklinGetSex(QStringLiteral("Иванович")), 1);
    EXPECT_EQ(DeklinGetSex(QStringLiteral("Ивановна")), 0);
    EXPECT_EQ(DeklinGetSex(QString()), -1);
    struct Row
    {
        const char *name;
        std::uint8_t sex;
        const char *tp;
    };
    // Case 5 gives the -ым/-ой forms, and the trailing space of "Петров П. " does not reach the
    // result.
    const Row rows[] = {
        {"Иванов И.И.", 1, "Ивановым И.И."},
        {"Иванова А.С.", 0, "Ивановой А.С."},
        {"Петров П. ", 1, "Петровым П."},
        {"Константинопольский К.К.", 1, "Константинопольским К.К."},
    };
    for (const Row &row : rows)
        EXPECT_EQ(DeklinGetFIOFS(QString::fromUtf8(row.name), row.sex, 5), QString::fromUtf8(row.tp)) << row.name;
    // Case 7 is out of the library's range and surfaces as the text for -1.
    EXPECT_EQ(ErrorOf([] { DeklinGetFIOFS(QStringLiteral("Иванов И.И."), 1, 7); }),
              QStringLiteral("Недопустимое значение падежа"));
}

TEST(SexByFirstName, ReadsTheUsualEndings)
{
    struct Row
    {
        const char *name;
        int sex;
    };
    // 1 is male, 0 female and -1 unknown. Никита, Илья and Фома end like female names yet read as
    // male, and Любовь ends like Игорь yet reads as female; spaces and a lowercase first letter
    // are ignored, and Нелли and an empty name give -1.
    const Row rows[] = {
        {"Иван", 1}, {"Андрей", 1}, {"Игорь", 1},     {"Мария", 0}, {"Анна", 0},   {"Любовь", 0}, {"Никита", 1},
        {"Илья", 1}, {"Фома", 1},   {" наталья ", 0}, {"Артём", 1}, {"Нелли", -1}, {"", -1},
    };
    for (const Row &row : rows)
        EXPECT_EQ(SexByFirstName(QString::fromUtf8(row.name)), row.sex) << row.name;
}
