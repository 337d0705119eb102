#include "deklin/DeklinFIO.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

#include <algorithm>
#include <vector>

namespace tv {

namespace {

using TGetSex = std::int32_t (*)(const char16_t *);
using TUpdateExceptions = std::uint8_t (*)();
using TGetFIODeklinFS = std::int32_t (*)(const char16_t *, std::uint8_t, std::int32_t, char16_t *, std::int32_t *);
using TGetExceptionsFileName = std::int32_t (*)(char16_t *, std::int32_t *);

// The library refuses a dictionary larger than this.
constexpr qint64 kMaxDictionaryBytes = qint64(16) << 20;

void *g_handle = nullptr;
QString g_folder;

// The library is released when the program ends.
struct TDeklinRelease
{
    ~TDeklinRelease() { FreeDeklinLib(); }
} g_release;

QString LibName()
{
    return QString::fromLatin1(DeklinLibName);
}

void *Export(const char *name)
{
    LoadDeklinLib(false);
    void *f = dlsym(g_handle, name);
    if (!f)
        throw EDeklinError(
            QStringLiteral("Функция '%1' в библиотеке %2 не найдена").arg(QString::fromLatin1(name), LibName()));
    return f;
}

// One call into the library with a buffer of the given capacity; the text is
// taken only as far as the library says, and never beyond the buffer.
std::int32_t CallFS(TGetFIODeklinFS fn, const std::u16string &name, std::uint8_t sex, int caseNum,
                    std::int32_t capacity, QString &out)
{
    std::vector<char16_t> buffer(std::size_t(capacity) + 1, u'\0');
    std::int32_t length = capacity;
    const std::int32_t code = fn(name.c_str(), sex, caseNum, buffer.data(), &length);
    if (code == 0) {
        if (length < 0)
            length = 0;
        if (length > capacity)
            length = capacity;
        // the text ends at its terminator whatever length is reported
        std::int32_t n = 0;
        while (n < length && buffer[std::size_t(n)] != u'\0')
            ++n;
        out = QString::fromUtf16(buffer.data(), n);
    }
    return code;
}

// The dictionary the library was pointed at, or "" when it has none.
QString DictionaryName(void *handle)
{
    auto fn = reinterpret_cast<TGetExceptionsFileName>(dlsym(handle, "GetExceptionsFileName"));
    if (!fn)
        return QString();
    std::vector<char16_t> buffer(4097, u'\0');
    std::int32_t length = 4096;
    if (fn(buffer.data(), &length) != 0 || length <= 0)
        return QString();
    return QString::fromUtf16(buffer.data(), std::min<std::int32_t>(length, 4096));
}

// Why the library could not read its dictionary, as far as the file shows it.
QString DictionaryFault(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return QStringLiteral("файл не найден");
    if (!info.isFile())
        return QStringLiteral("это не обычный файл");
    if (info.size() > kMaxDictionaryBytes)
        return QStringLiteral("файл больше 16 МБ (%1 байт)").arg(info.size());
    return QStringLiteral("файл не читается или не содержит ни одной записи");
}

// A library whose configured dictionary did not load would decline without
// it; that is reported rather than used.
void CheckDictionary(void *handle)
{
    const QString name = DictionaryName(handle);
    if (name.isEmpty())
        return;
    auto update = reinterpret_cast<TUpdateExceptions>(dlsym(handle, "UpdateExceptions"));
    if (update && update() != 0)
        return;
    throw EDeklinError(QStringLiteral("Словарь исключений библиотеки %1 не загружен: %2 (%3).")
                           .arg(LibName(), DictionaryFault(name), QDir::toNativeSeparators(name)));
}

} // namespace

QString DeklinLibFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    return QCoreApplication::applicationDirPath();
}

void SetDeklinLibFolder(const QString &folder)
{
    FreeDeklinLib();
    g_folder = folder;
}

QString DeklinLibPath()
{
    return QDir(DeklinLibFolder()).absoluteFilePath(LibName());
}

std::intptr_t LoadDeklinLib(bool update)
{
    if (!g_handle) {
        const QString path = DeklinLibPath();
        // An absolute path only: a bare name would search the system's folders.
        if (!QDir::isAbsolutePath(path) || !QFileInfo::exists(path))
            throw EDeklinError(QStringLiteral("Библиотека %1 не найдена.").arg(LibName()));
        void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char *reason = dlerror();
            throw EDeklinError(
                QStringLiteral("Не удалось загрузить библиотеку %1: %2")
                    .arg(LibName(), reason ? QString::fromLocal8Bit(reason) : QStringLiteral("причина не сообщена")));
        }
        try {
            CheckDictionary(handle);
        } catch (...) {
            dlclose(handle); // tried again on the next call, once the dictionary is mended
            throw;
        }
        g_handle = handle;
    }
    if (update && !DeklinUpdateExceptions())
        return -1;
    return reinterpret_cast<std::intptr_t>(g_handle);
}

void FreeDeklinLib()
{
    if (g_handle)
        dlclose(g_handle);
    g_handle = nullptr;
}

int DeklinGetSex(const QString &middleName)
{
    auto fn = reinterpret_cast<TGetSex>(Export("GetSex"));
    const std::u16string text = middleName.toStdU16String();
    return fn(text.c_str());
}

bool DeklinUpdateExceptions()
{
    auto fn = reinterpret_cast<TUpdateExceptions>(Export("UpdateExceptions"));
    return fn() != 0;
}

QString DeklinGetFIOFS(const QString &fullName, std::uint8_t sex, int caseNum)
{
    auto fn = reinterpret_cast<TGetFIODeklinFS>(Export("GetFIODeklinFS"));
    const std::u16string name = fullName.toStdU16String();
    const std::int32_t capacity = std::int32_t(name.size()) + 10;
    QString result;
    std::int32_t code = CallFS(fn, name, sex, caseNum, capacity, result);
    // A declined name may outgrow the input by more than ten characters: one more
    // try with room enough for any ending.
    if (code == -3)
        code = CallFS(fn, name, sex, caseNum, capacity * 2 + 64, result);
    CheckDeklinResult(code);
    return result;
}

void CheckDeklinResult(int code)
{
    switch (code) {
    case 0: return;
    case -3:
        throw EDeklinError(QStringLiteral("Размер буфера недостаточен для размещения результата преобразования ФИО"));
    case -2: throw EDeklinError(QStringLiteral("Недопустимое значение рода"));
    case -1: throw EDeklinError(QStringLiteral("Недопустимое значение падежа"));
    default: throw EDeklinError(QStringLiteral("Неизвестный код ошибки: %1").arg(code));
    }
}

int SexByFirstName(const QString &firstName)
{
    const QString name = firstName.trimmed().toLower().replace(QChar(0x0451), QChar(0x0435));
    if (name.isEmpty())
        return -1;
    // Men's names that end as women's do, and women's names in a soft sign.
    static const QStringList maleInA = {
        QStringLiteral("никита"), QStringLiteral("илья"),   QStringLiteral("лука"),    QStringLiteral("фома"),
        QStringLiteral("кузьма"), QStringLiteral("савва"),  QStringLiteral("данила"),  QStringLiteral("гаврила"),
        QStringLiteral("иона"),   QStringLiteral("фока"),   QStringLiteral("вавила"),  QStringLiteral("мина"),
        QStringLiteral("ерема"),  QStringLiteral("елизар"), QStringLiteral("добрыня"), QStringLiteral("зосима")};
    static const QStringList femaleInSoftSign = {
        QStringLiteral("любовь"), QStringLiteral("нинель"), QStringLiteral("адель"), QStringLiteral("юдифь"),
        QStringLiteral("рахиль"), QStringLiteral("эсфирь"), QStringLiteral("руфь"),  QStringLiteral("мишель")};
    if (maleInA.contains(name))
        return 1;
    if (femaleInSoftSign.contains(name))
        return 0;
    const QChar last = name.back();
    if (last == QChar(0x0430) || last == QChar(0x044F)) // а, я
        return 0;
    if (last == QChar(0x044C)) // ь
        return 1;
    // a consonant or й
    static const QString consonants = QStringLiteral("бвгджзйклмнпрстфхцчшщ");
    if (consonants.contains(last))
        return 1;
    return -1;
}

} // namespace tv
