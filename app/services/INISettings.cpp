#include "services/INISettings.h"

#include "services/APPConfig.h"
#include "services/FILEHelper.h"
#include "services/UserMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringConverter>
#include <QStringList>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <optional>

namespace tv {

namespace {

// The bytes 0x80..0xBF of Windows-1251; 0xC0..0xFF are А..я in order.
constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

QString FromCp1251(QByteArrayView data)
{
    QString out;
    out.reserve(data.size());
    for (const char c : data) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += QChar(b);
        else if (b < 0xC0)
            out += QChar(kCp1251High[b - 0x80]);
        else
            out += QChar(char16_t(0x0410 + (b - 0xC0)));
    }
    return out;
}

// False when a character has no Windows-1251 byte.
bool ToCp1251(const QString &text, QByteArray &out)
{
    out.clear();
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            out += char(u);
        } else if (u >= 0x0410 && u <= 0x044F) {
            out += char(0xC0 + (u - 0x0410));
        } else {
            int i = 0;
            while (i < 64 && kCp1251High[i] != u)
                ++i;
            if (i == 64)
                return false;
            out += char(0x80 + i);
        }
    }
    return true;
}

// Where the first byte that is no part of valid UTF-8 is (overlong forms, surrogates and
// code points beyond U+10FFFF included); -1 when there is none.
qsizetype FirstInvalidUtf8(QByteArrayView data)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0, least = 0;
        if (c >= 0xC2 && c <= 0xDF)
            len = 2, cp = c & 0x1F, least = 0x80;
        else if (c >= 0xE0 && c <= 0xEF)
            len = 3, cp = c & 0x0F, least = 0x800;
        else if (c >= 0xF0 && c <= 0xF4)
            len = 4, cp = c & 0x07, least = 0x10000;
        else
            return i;
        if (i + len > n)
            return i;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += len;
    }
    return -1;
}

// How the file is written, so that a write keeps what the file was: a file in the
// Windows code page stays in it, and its Cyrillic values are never lost.
enum class TEncoding {
    Utf8,
    Utf8Bom,
    Utf16LeBom,
    Utf16BeBom,
    Cp1251
};

// The text of the file's bytes in the encoding they are in, or nullopt with the reason
// when they are not valid in the encoding the file's byte-order mark names: read anyway,
// they would be written back with U+FFFD in place of what could not be read, or without
// a byte.
std::optional<QString> Decode(QByteArrayView data, TEncoding &enc, QString &error)
{
    const auto utf8 = [](QByteArrayView bytes, bool &valid) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(bytes);
        valid = !decoder.hasError();
        return text;
    };
    bool valid = false;
    if (data.startsWith("\xEF\xBB\xBF")) {
        enc = TEncoding::Utf8Bom;
        QString text = utf8(data.sliced(3), valid);
        if (valid)
            return text;
        const qsizetype bad = FirstInvalidUtf8(data.sliced(3));
        error = QStringLiteral("файл начинается с метки кодировки UTF-8, но его %1-й байт не является частью текста в "
                               "этой кодировке")
                    .arg(bad + 3 + 1);
        return std::nullopt;
    }
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        const bool little = data.startsWith("\xFF\xFE");
        enc = little ? TEncoding::Utf16LeBom : TEncoding::Utf16BeBom;
        if (data.size() % 2 != 0) {
            error = QStringLiteral("файл начинается с метки кодировки UTF-16, но число байт в нем нечетное: последний "
                                   "байт не является частью текста в этой кодировке");
            return std::nullopt;
        }
        // Unpaired surrogates are kept as they are and written back the same.
        return QStringDecoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE).decode(data.sliced(2));
    }
    QString text = utf8(data, valid);
    if (valid) {
        enc = TEncoding::Utf8;
        return text;
    }
    // Every byte is a character of the Windows code page.
    enc = TEncoding::Cp1251;
    return FromCp1251(data);
}

// Calls f with each line of text: a line ends at "\r\n", "\r" or "\n", and an empty last
// line is none.
template <typename F>
void ForEachLine(QStringView text, F f)
{
    const qsizetype n = text.size();
    for (qsizetype start = 0; start < n;) {
        qsizetype end = start;
        while (end < n && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        f(text.sliced(start, end - start));
        if (end + 1 < n && text[end] == u'\r' && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

QStringList LinesOf(QStringView text)
{
    QStringList lines;
    ForEachLine(text, [&](QStringView line) { lines.append(line.toString()); });
    return lines;
}

// What a read found: the text of the file, or nullopt with the reason when a file is
// there that cannot be read (such a file is kept as it is, never replaced by what a
// write alone would hold). A missing file has no text. opened gets the status of the
// file opened, when one was; contentRead says whether its bytes were read.
std::optional<QString> ReadText(const QString &file, TEncoding &encoding, QString &error, struct stat &opened,
                                bool &contentRead)
{
    encoding = TEncoding::Utf8;
    contentRead = false;
    // Only a plain file of settings size: a FIFO or a device put in its place is no settings file.
    QString why;
    if (const std::optional<QByteArray> read = ReadRegularFile(file, kMaxSettingsBytes, &why, &opened)) {
        contentRead = true;
        std::optional<QString> text = Decode(*read, encoding, why);
        if (!text)
            error = why;
        return text;
    }
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) {
        // A link that leads nowhere counts as there: its file may be on a drive not mounted now.
        // The reason names the path; the message names it already.
        const QString named = QDir::toNativeSeparators(file) + QStringLiteral(": ");
        error = why.startsWith(named) ? why.mid(named.size()) : why;
        return std::nullopt;
    }
    return QString();
}

// The bytes of text in enc; a file in the Windows code page with a value the code page
// cannot hold turns into UTF-8 (read back as such) rather than losing a character, and
// enc says so then.
QByteArray Encode(const QString &text, TEncoding &enc)
{
    switch (enc) {
    case TEncoding::Utf8Bom: return "\xEF\xBB\xBF" + text.toUtf8();
    case TEncoding::Utf16LeBom: return "\xFF\xFE" + QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(text));
    case TEncoding::Utf16BeBom: return "\xFE\xFF" + QByteArray(QStringEncoder(QStringEncoder::Utf16BE).encode(text));
    case TEncoding::Cp1251: {
        QByteArray bytes;
        if (ToCp1251(text, bytes))
            return bytes;
        enc = TEncoding::Utf8;
        break;
    }
    case TEncoding::Utf8: break;
    }
    return text.toUtf8();
}

// "[name]" -> name; nullopt for any other line.
std::optional<QStringView> SectionOf(QStringView line)
{
    const QStringView t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(u'[') && t.endsWith(u']'))
        return t.sliced(1, t.size() - 2).trimmed();
    return std::nullopt;
}

bool IsComment(QStringView line)
{
    const QStringView t = line.trimmed();
    return t.startsWith(u';') || t.startsWith(u'#');
}

// Splits "key=value"; false for lines without "=".
bool KeyValueOf(QStringView line, QStringView &key, QStringView &value)
{
    if (IsComment(line))
        return false;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    key = line.first(eq).trimmed();
    value = line.sliced(eq + 1).trimmed();
    // A value in matching quotes is read without them, as the profile functions did.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return true;
}

bool SameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Line breaks would split the entry; surrounding blanks and quotes would be lost on reading.
QString EncodeValue(QString v)
{
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const bool needsQuotes =
        !v.isEmpty() &&
        (v.front().isSpace() || v.back().isSpace() ||
         ((v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.size() >= 2 && v.back() == v.front()));
    return needsQuotes ? QLatin1Char('"') + v + QLatin1Char('"') : v;
}

} // namespace

// The file as it was read (or written) last, and what identifies that version of it.
struct TINISettings::TFileState
{
    // A version to compare with: the file was there and its status known.
    bool known = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};
    // Changed within the clock tick of its reading: a change right after it could leave
    // the same times and size, so it is read again next time.
    bool recent = false;

    std::optional<QString> text; // nullopt: there, but cannot be read
    TEncoding encoding = TEncoding::Utf8;
    QString unread; // why not
    // Section (case-folded) -> where its lines are in text, for each of its headers in turn.
    QHash<QString, QList<QStringView>> sections;
    // The keys of the sections asked for so far (a large section nobody asks for is never
    // taken apart): key (case-folded) -> value; the first of equal keys counts.
    QHash<QString, QHash<QString, QString>> values;

    void SetVersion(const struct stat &st)
    {
        known = true;
        dev = st.st_dev;
        ino = st.st_ino;
        size = st.st_size;
        mtime = st.st_mtim;
        ctime = st.st_ctim;
    }
    bool SameVersion(const struct stat &st) const
    {
        return known && dev == st.st_dev && ino == st.st_ino && size == st.st_size &&
               mtime.tv_sec == st.st_mtim.tv_sec && mtime.tv_nsec == st.st_mtim.tv_nsec &&
               ctime.tv_sec == st.st_ctim.tv_sec && ctime.tv_nsec == st.st_ctim.tv_nsec;
    }
    void Index()
    {
        sections.clear();
        values.clear();
        if (!text)
            return;
        const QChar *base = text->constData();
        QList<QStringView> *body = nullptr;
        qsizetype bodyStart = 0;
        ForEachLine(*text, [&](QStringView line) {
            const std::optional<QStringView> sec = SectionOf(line);
            if (!sec)
                return;
            const qsizetype at = line.data() - base;
            if (body)
                body->last() = QStringView(base + bodyStart, at - bodyStart);
            bodyStart = at + line.size();
            body = &sections[sec->toString().toCaseFolded()];
            body->append(QStringView(base + bodyStart, text->size() - bodyStart));
        });
    }
    // The value of key in section, when there is one.
    const QString *Find(const QString &section, const QString &key)
    {
        const QString name = section.toCaseFolded();
        auto known = values.find(name);
        if (known == values.end()) {
            known = values.insert(name, {});
            for (QStringView lines : sections.value(name))
                ForEachLine(lines, [&](QStringView line) {
                    QStringView k, v;
                    if (!KeyValueOf(line, k, v))
                        return;
                    QString folded = k.toString().toCaseFolded();
                    if (!known->contains(folded))
                        known->insert(std::move(folded), v.toString());
                });
        }
        const auto found = known->constFind(key.toCaseFolded());
        return found == known->constEnd() ? nullptr : &*found;
    }
};

namespace {

// Above the tick of the clock that stamps file times (1 to 10 ms).
constexpr qint64 kTimeStampTickNs = 50'000'000;

qint64 Nanoseconds(const timespec &t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

TINISettings::TINISettings(const QString &AIniFilePath) : FFile(AIniFilePath), FIniFilePath(AIniFilePath) {}

TINISettings::~TINISettings() = default;

qint64 TINISettings::FileReads() const
{
    const QMutexLocker lock(&FLock);
    return FReads;
}

TINISettings::TFileState &TINISettings::State() const
{
    struct stat now
    {};
    // Links are followed: the file they lead to is the one read.
    if (FState && !FState->recent && ::stat(QFile::encodeName(FFile).constData(), &now) == 0 &&
        FState->SameVersion(now))
        return *FState;
    auto next = std::make_unique<TFileState>();
    if (!FFile.isEmpty()) {
        timespec before{};
        ::clock_gettime(CLOCK_REALTIME, &before);
        struct stat opened
        {};
        bool contentRead = false;
        next->text = ReadText(FFile, next->encoding, next->unread, opened, contentRead);
        if (contentRead)
            ++FReads;
        // A file that is not there is looked for again each time (that costs no read).
        if (opened.st_mode != 0) {
            next->SetVersion(opened);
            next->recent = std::max(Nanoseconds(opened.st_mtim), Nanoseconds(opened.st_ctim)) >=
                           Nanoseconds(before) - kTimeStampTickNs;
        }
    } else {
        next->text = QString();
    }
    next->Index();
    FState = std::move(next);
    return *FState;
}

bool TINISettings::ReadRaw(const QString &ASection, const QString &AIdent, QString &value) const
{
    const QMutexLocker lock(&FLock);
    // A file that cannot be read gives the defaults.
    if (const QString *found = State().Find(ASection, AIdent)) {
        value = *found;
        return true;
    }
    return false;
}

bool TINISettings::WriteRaw(const QString &ASection, const QString &AIdent, const QString &AValue)
{
    // Without a data folder there is no settings file: the program says so when it starts.
    if (FFile.isEmpty())
        return false;
    QString failed;
    {
        const QMutexLocker lock(&FLock);
        failed = WriteLocked(ASection, AIdent, AValue);
        if (failed.isEmpty()) {
            FFailureReported = false;
            return true;
        }
        // One message for a folder that refuses writes, not one per setting.
        if (FFailureReported)
            return false;
        FFailureReported = true;
    }
    // Told without the lock: a box may let the window read settings meanwhile.
    ReportError(QStringLiteral("Не удалось сохранить настройки программы в файл %1: %2").arg(FFile, failed));
    return false;
}

QString TINISettings::WriteLocked(const QString &ASection, const QString &AIdent, const QString &AValue)
{
    const TFileState &state = State();
    if (!state.text)
        return QStringLiteral("файл не прочитан — %1. Он оставлен без изменений, программа работает с настройками по "
                              "умолчанию")
            .arg(state.unread);
    QStringList lines = LinesOf(*state.text);
    TEncoding encoding = state.encoding;
    const QString entry = AIdent + QLatin1Char('=') + EncodeValue(AValue);

    int sectionStart = -1;  // index of the header line
    int lastInSection = -1; // last non-blank line of that section
    bool written = false;
    for (int i = 0; i < lines.size() && !written; ++i) {
        if (const std::optional<QStringView> sec = SectionOf(lines[i])) {
            if (sectionStart >= 0)
                break; // the section ended
            if (SameName(*sec, ASection))
                sectionStart = lastInSection = i;
            continue;
        }
        if (sectionStart < 0)
            continue;
        QStringView k, v;
        if (KeyValueOf(lines[i], k, v) && SameName(k, AIdent)) {
            lines[i] = entry;
            written = true;
        } else if (!lines[i].trimmed().isEmpty()) {
            lastInSection = i;
        }
    }
    if (!written) {
        if (sectionStart >= 0) {
            lines.insert(lastInSection + 1, entry);
        } else {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines.append(QString());
            lines.append(QLatin1Char('[') + ASection + QLatin1Char(']'));
            lines.append(entry);
        }
    }

    // Readable by its owner only: the file may hold a service token.
    QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    const QByteArray bytes = Encode(text, encoding);
    struct stat saved
    {};
    const QString failed = SaveFileBytes(FFile, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner, &saved);
    if (!failed.isEmpty())
        return failed;
    // What was written is known: read again only when the file is no longer the one
    // written (another program replaced or changed it).
    struct stat now
    {};
    if (::stat(QFile::encodeName(FFile).constData(), &now) == 0 && now.st_dev == saved.st_dev &&
        now.st_ino == saved.st_ino) {
        auto next = std::make_unique<TFileState>();
        next->SetVersion(now);
        next->text = std::move(text);
        next->encoding = encoding;
        next->Index();
        FState = std::move(next);
    } else {
        FState.reset();
    }
    return QString();
}

bool TINISettings::ValueExists(const QString &ASection, const QString &AIdent) const
{
    QString v;
    return ReadRaw(ASection, AIdent, v);
}

QString TINISettings::GetString(const QString &ASection, const QString &AIdent, const QString &ADefault) const
{
    QString v;
    return ReadRaw(ASection, AIdent, v) ? v : ADefault;
}

bool TINISettings::SetString(const QString &ASection, const QString &AIdent, const QString &AValue)
{
    return WriteRaw(ASection, AIdent, AValue);
}

int TINISettings::GetInteger(const QString &ASection, const QString &AIdent, int ADefault) const
{
    QString v;
    if (!ReadRaw(ASection, AIdent, v))
        return ADefault;
    bool ok = false;
    int n = 0;
    if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = v.mid(2).toInt(&ok, 16);
    else
        n = v.toInt(&ok, 10);
    return ok ? n : ADefault;
}

bool TINISettings::SetInteger(const QString &ASection, const QString &AIdent, int AValue)
{
    return WriteRaw(ASection, AIdent, QString::number(AValue));
}

bool TINISettings::GetBoolean(const QString &ASection, const QString &AIdent, bool ADefault) const
{
    QString v;
    if (!ReadRaw(ASection, AIdent, v))
        return ADefault;
    bool ok = false;
    const int n = v.toInt(&ok, 10);
    return ok ? n != 0 : ADefault;
}

bool TINISettings::SetBoolean(const QString &ASection, const QString &AIdent, bool AValue)
{
    return WriteRaw(ASection, AIdent, AValue ? QStringLiteral("1") : QStringLiteral("0"));
}

QDate TINISettings::GetDate(const QString &ASection, const QString &AIdent, const QDate &ADefault) const
{
    QString v;
    if (!ReadRaw(ASection, AIdent, v))
        return ADefault;
    QDate d = QDate::fromString(v, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        d = QDate::fromString(v, QStringLiteral("d.M.yyyy"));
    return d.isValid() ? d : ADefault;
}

bool TINISettings::SetDate(const QString &ASection, const QString &AIdent, const QDate &AValue)
{
    return WriteRaw(ASection, AIdent, AValue.toString(QStringLiteral("dd.MM.yyyy")));
}

QTime TINISettings::GetTime(const QString &ASection, const QString &AIdent, const QTime &ADefault) const
{
    QString v;
    if (!ReadRaw(ASection, AIdent, v))
        return ADefault;
    for (const char *fmt : {"HH:mm:ss", "H:mm:ss", "H:mm"}) {
        const QTime t = QTime::fromString(v, QLatin1String(fmt));
        if (t.isValid())
            return t;
    }
    return ADefault;
}

bool TINISettings::SetTime(const QString &ASection, const QString &AIdent, const QTime &AValue)
{
    return WriteRaw(ASection, AIdent, AValue.toString(QStringLiteral("HH:mm:ss")));
}

QString ServiceSetting(const char *key, const QString &defaultValue)
{
    if (!AppSettings)
        return defaultValue;
    return AppSettings->GetString(QLatin1String(ServicesSection), QLatin1String(key), defaultValue).trimmed();
}
} // namespace tv
