#include "RtfScanner.h"

#include "CodePages.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

namespace tv::richtext {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::string_view kPar = "par";

// Destinations whose content is never shown.
bool isSkippedDestination(std::string_view w)
{
    static const std::unordered_set<std::string_view> names = {
        "stylesheet", "info", "pict", "header", "headerl", "headerr", "headerf", "footer",
        "footerl", "footerr", "footerf", "footnote", "annotation", "atnid", "atnauthor",
        "atndate", "atnref", "fldinst", "listtable", "listoverridetable", "revtbl", "rsidtbl",
        "xmlnstbl", "themedata", "colorschememapping", "datastore", "latentstyles", "generator",
        "filetbl", "pgdsctbl", "nonshppict", "shppict", "shp", "shprslt", "do", "objdata",
        "objclass", "objname", "template", "docvar", "userprops", "private", "ftnsep",
        "ftnsepc", "aftnsep", "aftnsepc", "ftncn", "aftncn", "bkmkstart", "bkmkend", "xe", "tc",
        "txe", "rxe", "pn", "mmathPr", "wgrffmtfilter", "fchars", "lchars", "background",
        "protusertbl", "pgptbl", "listpicture", "tcn", "nonesttables"};
    return names.count(w) > 0;
}

// Control words that stand for one character.
char16_t charForWord(Kw w)
{
    if (w == Kw::tab) return u'\t';
    if (w == Kw::line) return 0x2028;
    if (w == Kw::emdash) return 0x2014;
    if (w == Kw::endash) return 0x2013;
    if (w == Kw::emspace) return 0x2003;
    if (w == Kw::enspace) return 0x2002;
    if (w == Kw::qmspace) return 0x2005;
    if (w == Kw::bullet) return 0x2022;
    if (w == Kw::lquote) return 0x2018;
    if (w == Kw::rquote) return 0x2019;
    if (w == Kw::ldblquote) return 0x201C;
    if (w == Kw::rdblquote) return 0x201D;
    if (w == Kw::zwj) return 0x200D;
    if (w == Kw::zwnj) return 0x200C;
    if (w == Kw::ltrmark) return 0x200E;
    if (w == Kw::rtlmark) return 0x200F;
    return 0;
}

// Words that end the fallback of \uN even when its skip count is not used up:
// some writers omit the fallback, and losing a paragraph mark is worse than
// showing one character too many.
bool isStructuralWord(Kw w)
{
    return w == Kw::par || w == Kw::cell || w == Kw::row || w == Kw::line || w == Kw::tab || w == Kw::page
        || w == Kw::sect || w == Kw::nestcell || w == Kw::nestrow || w == Kw::pard || w == Kw::trowd
        || w == Kw::u;
}

} // namespace

namespace {

// Open-addressing table of the known control words, built once.
struct WordTable {
    static constexpr std::size_t kSize = 1024; // power of two, well above the word count
    struct Slot {
        std::string_view name;
        Kw id = Kw::Unknown;
    };
    Slot m_slots[kSize];

    static std::size_t hash(std::string_view s)
    {
        std::uint32_t h = 2166136261u;
        for (char c : s)
            h = (h ^ std::uint8_t(c)) * 16777619u;
        return h;
    }
    WordTable()
    {
#define TV_RTF_WORD_ENTRY(n) add(#n, Kw::n);
        TV_RTF_WORDS(TV_RTF_WORD_ENTRY)
#undef TV_RTF_WORD_ENTRY
    }
    void add(std::string_view name, Kw id)
    {
        std::size_t i = hash(name) & (kSize - 1);
        while (m_slots[i].id != Kw::Unknown)
            i = (i + 1) & (kSize - 1);
        m_slots[i] = {name, id};
    }
    Kw find(std::string_view name) const
    {
        std::size_t i = hash(name) & (kSize - 1);
        while (m_slots[i].id != Kw::Unknown) {
            if (m_slots[i].name == name)
                return m_slots[i].id;
            i = (i + 1) & (kSize - 1);
        }
        return Kw::Unknown;
    }
};

} // namespace

Kw rtfWordId(std::string_view name)
{
    static const WordTable table;
    return name.size() > 16 ? Kw::Unknown : table.find(name);
}

RtfToken RtfLexer::next()
{
    RtfToken t;
    while (m_pos < m_size && (m_data[m_pos] == '\r' || m_data[m_pos] == '\n'))
        ++m_pos;
    if (m_pos >= m_size) {
        t.begin = t.end = std::uint32_t(m_size);
        return t;
    }
    const std::size_t start = m_pos;
    t.begin = std::uint32_t(start);
    const char c = m_data[m_pos];
    if (c == '{' || c == '}') {
        t.kind = c == '{' ? RtfToken::GroupOpen : RtfToken::GroupClose;
        ++m_pos;
    } else if (c == '\\') {
        ++m_pos;
        if (m_pos >= m_size) {
            t.begin = t.end = std::uint32_t(m_size);
            return t;
        }
        const char d = m_data[m_pos];
        if (isLetter(d)) {
            const std::size_t nameStart = m_pos;
            while (m_pos < m_size && isLetter(m_data[m_pos]))
                ++m_pos;
            t.kind = RtfToken::Word;
            t.name = std::string_view(m_data + nameStart, m_pos - nameStart);
            bool negative = false;
            if (m_pos + 1 < m_size && m_data[m_pos] == '-' && isDigit(m_data[m_pos + 1])) {
                negative = true;
                ++m_pos;
            }
            if (m_pos < m_size && isDigit(m_data[m_pos])) {
                std::int64_t v = 0;
                while (m_pos < m_size && isDigit(m_data[m_pos])) {
                    if (v < 100000000000LL)
                        v = v * 10 + (m_data[m_pos] - '0');
                    ++m_pos;
                }
                if (negative)
                    v = -v;
                v = std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX);
                t.hasParam = true;
                t.param = std::int32_t(v);
            }
            if (m_pos < m_size && m_data[m_pos] == ' ')
                ++m_pos;
            if (t.name.size() == 1) {
                switch (t.name[0]) {
                case 'u': t.id = Kw::u; break;
                case 'b': t.id = Kw::b; break;
                case 'i': t.id = Kw::i; break;
                case 'f': t.id = Kw::f; break;
                case 'v': t.id = Kw::v; break;
                default: break;
                }
            } else {
                t.id = rtfWordId(t.name);
            }
            if (t.id == Kw::bin && t.hasParam && t.param > 0) {
                const std::size_t n = std::min<std::size_t>(std::size_t(t.param), m_size - m_pos);
                m_pos += n;
                t.kind = RtfToken::Bin;
            }
        } else if (d == '\'') {
            ++m_pos;
            int hi = m_pos < m_size ? hexValue(m_data[m_pos]) : -1;
            int lo = m_pos + 1 < m_size ? hexValue(m_data[m_pos + 1]) : -1;
            if (hi >= 0 && lo >= 0) {
                m_pos += 2;
                t.kind = RtfToken::Hex;
                t.hasParam = true;
                t.param = hi * 16 + lo;
            } else {
                t.kind = RtfToken::Symbol;
                t.name = std::string_view(m_data + m_pos - 1, 1);
            }
        } else if (d == '\r' || d == '\n') {
            ++m_pos;
            t.kind = RtfToken::Word;
            t.name = kPar;
            t.id = Kw::par;
        } else {
            ++m_pos;
            t.kind = RtfToken::Symbol;
            t.name = std::string_view(m_data + m_pos - 1, 1);
        }
    } else {
        while (m_pos < m_size) {
            const char e = m_data[m_pos];
            if (e == '\\' || e == '{' || e == '}' || e == '\r' || e == '\n')
                break;
            ++m_pos;
        }
        t.kind = RtfToken::Text;
        t.name = std::string_view(m_data + start, m_pos - start);
    }
    t.end = std::uint32_t(m_pos);
    return t;
}

int RtfScanner::fontIndex(int number) const
{
    for (int i = int(m_fontNumbers.size()) - 1; i >= 0; --i)
        if (m_fontNumbers[i] == number)
            return i;
    return -1;
}

int RtfScanner::codePageNow() const
{
    const int idx = fontIndex(m_state.font >= 0 ? m_state.font : m_defaultFont);
    if (idx >= 0 && m_fonts[idx].codePage > 0)
        return m_fonts[idx].codePage;
    return m_ansiCodePage;
}

void RtfScanner::flushHex()
{
    if (m_hex.isEmpty())
        return;
    QString s;
    appendDecoded(s, m_hex.constData(), m_hex.size(), codePageNow());
    m_hex.clear();
    emitText(s, m_hexBegin, m_hexEnd);
}

void RtfScanner::skipGroup(RtfLexer &lex)
{
    int level = 1;
    for (;;) {
        const RtfToken t = lex.next();
        if (t.kind == RtfToken::End)
            return;
        if (t.kind == RtfToken::GroupOpen) {
            if (++level + depth() > kMaxGroupDepth)
                throw RtfError(QStringLiteral("Документ RTF содержит слишком глубоко вложенные группы."));
        } else if (t.kind == RtfToken::GroupClose) {
            if (--level == 0)
                return;
        }
    }
}

void RtfScanner::parseFontTable(RtfLexer &lex)
{
    // Entries are either groups {\f0\froman\fcharset204 Name;} or a flat list.
    int level = 1;
    int number = -1, codePage = 0;
    int skip = 0; // fallback bytes still to drop after \uN
    QByteArray nameBytes;
    QString name;
    auto flushBytes = [&] {
        if (!nameBytes.isEmpty()) {
            appendDecoded(name, nameBytes.constData(), nameBytes.size(), codePage > 0 ? codePage : m_ansiCodePage);
            nameBytes.clear();
        }
    };
    auto finish = [&] {
        flushBytes();
        if (number >= 0 && m_fonts.size() < 4096) {
            RtfFont f;
            for (QChar ch : std::as_const(name))
                if (ch.unicode() >= 0x20)
                    f.name.append(ch);
            f.name = f.name.trimmed();
            f.codePage = codePage;
            m_fonts.push_back(f);
            m_fontNumbers.push_back(number);
        }
        number = -1;
        codePage = 0;
        name.clear();
    };
    for (;;) {
        RtfToken t = lex.next();
        if (t.kind != RtfToken::Text && t.kind != RtfToken::Hex && t.kind != RtfToken::Symbol)
            skip = 0;
        switch (t.kind) {
        case RtfToken::End:
            finish();
            return;
        case RtfToken::GroupOpen: {
            const RtfToken n = lex.next();
            if ((n.kind == RtfToken::Symbol && n.name == "*") || (n.kind == RtfToken::Word && (n.id == Kw::panose || n.id == Kw::falt))) {
                skipGroup(lex);
                break;
            }
            if (++level + depth() > kMaxGroupDepth)
                throw RtfError(QStringLiteral("Документ RTF содержит слишком глубоко вложенные группы."));
            if (n.kind == RtfToken::Word && n.id == Kw::f && n.hasParam) {
                if (number >= 0)
                    finish();
                number = n.param;
            } else if (n.kind == RtfToken::GroupClose) {
                --level;
            } else if (n.kind == RtfToken::Text) {
                nameBytes.append(n.name.data(), qsizetype(n.name.size()));
            }
            break;
        }
        case RtfToken::GroupClose:
            if (number >= 0 && (!name.isEmpty() || !nameBytes.isEmpty()))
                finish();
            if (--level == 0)
                return;
            break;
        case RtfToken::Word:
            if (t.id == Kw::f && t.hasParam) {
                if (number >= 0)
                    finish();
                number = t.param;
            } else if (t.id == Kw::fcharset && t.hasParam) {
                if (int cp = codePageForCharset(t.param); cp > 0 && codePage == 0)
                    codePage = cp;
            } else if (t.id == Kw::cpg && t.hasParam) {
                if (singleByteTable(t.param))
                    codePage = t.param;
            } else if (t.id == Kw::u && t.hasParam) {
                flushBytes();
                name.append(QChar(char16_t(t.param)));
                skip = m_state.uc;
                continue;
            }
            break;
        case RtfToken::Hex:
            if (skip > 0)
                --skip;
            else
                nameBytes.append(char(t.param));
            continue;
        case RtfToken::Symbol:
            if (skip > 0) {
                --skip;
                continue;
            }
            if (!t.name.empty()) {
                const char c = t.name[0];
                if (c == '\\' || c == '{' || c == '}') {
                    nameBytes.append(c);
                } else if (c == '~' || c == '-' || c == '_') {
                    flushBytes();
                    name.append(QChar(c == '~' ? 0x00A0 : c == '-' ? 0x00AD : 0x2011));
                }
            }
            continue;
        case RtfToken::Text:
            for (char ch : t.name) {
                if (skip > 0) {
                    --skip;
                    continue;
                }
                if (ch == ';') {
                    finish();
                } else {
                    nameBytes.append(ch);
                }
            }
            break;
        default:
            break;
        }
    }
}

void RtfScanner::parseColorTable(RtfLexer &lex)
{
    int level = 1;
    int r = -1, g = -1, b = -1;
    for (;;) {
        const RtfToken t = lex.next();
        switch (t.kind) {
        case RtfToken::End:
            return;
        case RtfToken::GroupOpen:
            skipGroup(lex);
            break;
        case RtfToken::GroupClose:
            if (--level == 0)
                return;
            break;
        case RtfToken::Word:
            if (t.id == Kw::red) r = std::clamp(t.param, 0, 255);
            else if (t.id == Kw::green) g = std::clamp(t.param, 0, 255);
            else if (t.id == Kw::blue) b = std::clamp(t.param, 0, 255);
            break;
        case RtfToken::Text:
            for (char ch : t.name) {
                if (ch != ';')
                    continue;
                if (m_colors.size() >= 65536)
                    continue;
                if (r < 0 && g < 0 && b < 0)
                    m_colors.push_back(QColor());
                else
                    m_colors.push_back(QColor(std::max(r, 0), std::max(g, 0), std::max(b, 0)));
                r = g = b = -1;
            }
            break;
        default:
            break;
        }
    }
}

void RtfScanner::scan(const QByteArray &rtf)
{
    if (rtf.size() > kMaxRtfSize)
        throw RtfError(QStringLiteral("Документ RTF слишком велик."));
    qsizetype first = 0;
    while (first < rtf.size() && (rtf[first] == ' ' || rtf[first] == '\t' || rtf[first] == '\r' || rtf[first] == '\n'))
        ++first;
    if (!rtf.mid(first, 5).startsWith("{\\rtf"))
        throw RtfError(QStringLiteral("Данные не являются документом RTF."));

    RtfLexer lex(rtf.constData(), std::size_t(rtf.size()));
    bool ucPending = false;
    char16_t ucChar = 0;
    std::uint32_t ucBegin = 0, ucEnd = 0;
    auto flushUc = [&] {
        if (ucPending) {
            ucPending = false;
            m_ucSkip = 0;
            emitChar(ucChar, ucBegin, ucEnd);
        }
    };

    bool started = false;
    RtfToken t = lex.next();
    for (;;) {
        if (t.kind == RtfToken::End) {
            flushUc();
            flushHex();
            flushText();
            return;
        }
        // Fallback characters after \uN.
        if (ucPending && m_ucSkip > 0) {
            bool consumed = true;
            if (t.kind == RtfToken::Text) {
                const auto n = std::uint32_t(t.name.size());
                if (n <= std::uint32_t(m_ucSkip)) {
                    m_ucSkip -= int(n);
                    ucEnd = t.end;
                } else {
                    ucEnd = t.begin + std::uint32_t(m_ucSkip);
                    t.name.remove_prefix(std::size_t(m_ucSkip));
                    t.begin = ucEnd;
                    m_ucSkip = 0;
                    consumed = false;
                }
            } else if (t.kind == RtfToken::Hex || t.kind == RtfToken::Bin || t.kind == RtfToken::Symbol
                       || (t.kind == RtfToken::Word && !isStructuralWord(t.id))) {
                --m_ucSkip;
                ucEnd = t.end;
            } else {
                consumed = false;
            }
            if (consumed) {
                if (m_ucSkip == 0)
                    flushUc();
                t = lex.next();
                continue;
            }
        }
        flushUc();
        if (t.kind != RtfToken::Hex)
            flushHex();

        switch (t.kind) {
        case RtfToken::GroupOpen: {
            const RtfToken n = lex.next();
            if (started) {
                if (n.kind == RtfToken::Symbol && n.name == "*") {
                    skipGroup(lex);
                    t = lex.next();
                    continue;
                }
                if (n.kind == RtfToken::Word) {
                    if (n.id == Kw::fonttbl) {
                        parseFontTable(lex);
                        t = lex.next();
                        continue;
                    }
                    if (n.id == Kw::colortbl) {
                        parseColorTable(lex);
                        t = lex.next();
                        continue;
                    }
                    if (isSkippedDestination(n.name)) {
                        skipGroup(lex);
                        t = lex.next();
                        continue;
                    }
                }
            }
            started = true;
            if (depth() >= kMaxGroupDepth)
                throw RtfError(QStringLiteral("Документ RTF содержит слишком глубоко вложенные группы."));
            m_stack.push_back(m_state);
            flushText();
            onGroupOpen(t);
            t = n;
            continue;
        }
        case RtfToken::GroupClose:
            if (m_stack.isEmpty()) {
                t = lex.next();
                continue;
            }
            m_state = m_stack.takeLast();
            flushText();
            onGroupClose(t);
            if (m_stack.isEmpty())
                return; // the document's own group is closed; whatever follows is not part of it
            break;
        case RtfToken::Word: {
            const Kw w = t.id;
            if (w == Kw::u) {
                if (!t.hasParam)
                    break;
                std::int32_t v = t.param;
                if (v < 0 && v >= -32768)
                    v += 65536;
                ucChar = (v >= 0 && v <= 0xFFFF) ? char16_t(v) : char16_t(0xFFFD);
                ucPending = true;
                ucBegin = t.begin;
                ucEnd = t.end;
                m_ucSkip = m_state.uc;
                if (m_ucSkip == 0)
                    flushUc();
                break;
            }
            if (w == Kw::uc) {
                m_state.uc = std::clamp(t.hasParam ? t.param : 1, 0, 16);
                control(t);
                break;
            }
            if (const char16_t ch = charForWord(w)) {
                emitChar(ch, t.begin, t.end);
                break;
            }
            if (w == Kw::f) {
                m_state.font = t.hasParam ? t.param : -1;
            } else if (w == Kw::plain) {
                m_state.font = -1;
            } else if (w == Kw::ansicpg && t.hasParam) {
                if (singleByteTable(t.param) || t.param == 932 || t.param == 936 || t.param == 949 || t.param == 950)
                    m_ansiCodePage = t.param;
            } else if (w == Kw::ansi) {
                m_ansiCodePage = 1252;
            } else if (w == Kw::mac) {
                m_ansiCodePage = 10000;
            } else if (w == Kw::pc) {
                m_ansiCodePage = 437;
            } else if (w == Kw::pca) {
                m_ansiCodePage = 850;
            } else if (w == Kw::deff && t.hasParam) {
                m_defaultFont = t.param;
            }
            control(t);
            break;
        }
        case RtfToken::Symbol: {
            const char s = t.name.empty() ? 0 : t.name[0];
            char16_t ch = 0;
            switch (s) {
            case '\\': ch = u'\\'; break;
            case '{': ch = u'{'; break;
            case '}': ch = u'}'; break;
            case '~': ch = 0x00A0; break;
            case '-': ch = 0x00AD; break;
            case '_': ch = 0x2011; break;
            default: break;
            }
            if (ch)
                emitChar(ch, t.begin, t.end);
            else
                control(t);
            break;
        }
        case RtfToken::Hex: {
            const int cp = codePageNow();
            if (const char16_t *table = singleByteTable(cp)) {
                const int b = t.param & 0xFF;
                emitChar(b < 0x80 ? char16_t(b) : table[b - 0x80], t.begin, t.end);
            } else {
                if (m_hex.isEmpty())
                    m_hexBegin = t.begin;
                m_hexEnd = t.end;
                m_hex.append(char(t.param)); // a quarter of the input at most
            }
            break;
        }
        case RtfToken::Text:
            if (m_text.isEmpty())
                m_textBegin = t.begin;
            appendDecoded(m_text, t.name.data(), qsizetype(t.name.size()), codePageNow());
            m_textEnd = t.end;
            break;
        case RtfToken::Bin:
        case RtfToken::End:
            break;
        }
        t = lex.next();
    }
}

} // namespace tv::richtext
