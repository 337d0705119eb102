#include "RtfScanner.h"

#include "CodePages.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

namespace tv::richtext {

namespace {

// ASCII letters only, so a control word's name ends at the first digit, hyphen, space or other
// byte.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
// Returns -1 for anything that is not a hex digit, which makes a malformed \' escape fall back to
// a Symbol token.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Static name for the \par token made from a backslash before a line break; that token has no
// "par" bytes in the input to point at.
constexpr std::string_view kPar = "par";

// Destinations whose content is never shown.
bool isSkippedDestination(std::string_view w)
{
    // The set is built once and matched exactly and case-sensitively against the word that opens a
    // group; unknown destinations that are not starred are entered like ordinary groups.
    static const std::unordered_set<std::string_view> names = {"stylesheet",
                                                               "info",
                                                               "pict",
                                                               "header",
                                                               "headerl",
                                                               "headerr",
                                                               "headerf",
                                                               "footer",
                                                               "footerl",
                                                               "footerr",
                                                               "footerf",
                                                               "footnote",
                                                               "annotation",
                                                               "atnid",
                                                               "atnauthor",
                                                               "atndate",
                                                               "atnref",
                                                               "fldinst",
                                                               "listtable",
                                                               "listoverridetable",
                                                               "revtbl",
                                                               "rsidtbl",
                                                               "xmlnstbl",
                                                               "themedata",
                                                               "colorschememapping",
                                                               "datastore",
                                                               "latentstyles",
                                                               "generator",
                                                               "filetbl",
                                                               "pgdsctbl",
                                                               "nonshppict",
                                                               "shppict",
                                                               "shp",
                                                               "shprslt",
                                                               "do",
                                                               "objdata",
                                                               "objclass",
                                                               "objname",
                                                               "template",
                                                               "docvar",
                                                               "userprops",
                                                               "private",
                                                               "ftnsep",
                                                               "ftnsepc",
                                                               "aftnsep",
                                                               "aftnsepc",
                                                               "ftncn",
                                                               "aftncn",
                                                               "bkmkstart",
                                                               "bkmkend",
                                                               "xe",
                                                               "tc",
                                                               "txe",
                                                               "rxe",
                                                               "pn",
                                                               "mmathPr",
                                                               "wgrffmtfilter",
                                                               "fchars",
                                                               "lchars",
                                                               "background",
                                                               "protusertbl",
                                                               "pgptbl",
                                                               "listpicture",
                                                               "tcn",
                                                               "nonesttables"};
    return names.count(w) > 0;
}

// Control words that stand for one character.
char16_t charForWord(Kw w)
{
    // A result of 0 means "no character" and the caller tests it as false. \line becomes the
    // Unicode line separator rather than a paragraph mark.
    if (w == Kw::tab)
        return u'\t';
    if (w == Kw::line)
        return 0x2028;
    if (w == Kw::emdash)
        return 0x2014;
    if (w == Kw::endash)
        return 0x2013;
    if (w == Kw::emspace)
        return 0x2003;
    if (w == Kw::enspace)
        return 0x2002;
    if (w == Kw::qmspace)
        return 0x2005;
    if (w == Kw::bullet)
        return 0x2022;
    if (w == Kw::lquote)
        return 0x2018;
    if (w == Kw::rquote)
        return 0x2019;
    if (w == Kw::ldblquote)
        return 0x201C;
    if (w == Kw::rdblquote)
        return 0x201D;
    if (w == Kw::zwj)
        return 0x200D;
    if (w == Kw::zwnj)
        return 0x200C;
    if (w == Kw::ltrmark)
        return 0x200E;
    if (w == Kw::rtlmark)
        return 0x200F;
    return 0;
}

// Words that end the fallback of \uN even when its skip count is not used up:
// some writers omit the fallback, and losing a paragraph mark is worse than
// showing one character too many.
bool isStructuralWord(Kw w)
{
    return w == Kw::par || w == Kw::cell || w == Kw::row || w == Kw::line || w == Kw::tab || w == Kw::page ||
           w == Kw::sect || w == Kw::nestcell || w == Kw::nestrow || w == Kw::pard || w == Kw::trowd || w == Kw::u;
}

} // namespace

namespace {

// Open-addressing table of the known control words, built once.
struct WordTable
{
    // The mask in add and find needs a power of two, and add loops until it finds an empty slot,
    // so the number of words must stay below kSize.
    static constexpr std::size_t kSize = 1024; // power of two, well above the word count
    struct Slot
    {
        std::string_view name;
        Kw id = Kw::Unknown;
    };
    Slot FSlots[kSize];

    // 32-bit FNV-1a over the bytes of the name; callers mask the result down to the table size.
    static std::size_t hash(std::string_view s)
    {
        std::uint32_t h = 2166136261u;
        for (char c : s)
            h = (h ^ std::uint8_t(c)) * 16777619u;
        return h;
    }
    // Every entry of the TV_RTF_WORDS list is added under its own spelling through #n, so each Kw
    // enumerator name must match the RTF word exactly.
    WordTable()
    {
#define TV_RTF_WORD_ENTRY(n) add(#n, Kw::n);
        TV_RTF_WORDS(TV_RTF_WORD_ENTRY)
#undef TV_RTF_WORD_ENTRY
    }
    // Linear probing. A slot counts as empty while its id is Kw::Unknown, so Unknown itself must
    // never be added; a name added twice takes two slots and find returns the first.
    void add(std::string_view name, Kw id)
    {
        std::size_t i = hash(name) & (kSize - 1);
        while (FSlots[i].id != Kw::Unknown)
            i = (i + 1) & (kSize - 1);
        FSlots[i] = {name, id};
    }
    // Probes from the hash slot until a matching name or an empty slot; an empty slot means the
    // word is unknown.
    Kw find(std::string_view name) const
    {
        std::size_t i = hash(name) & (kSize - 1);
        while (FSlots[i].id != Kw::Unknown) {
            if (FSlots[i].name == name)
                return FSlots[i].id;
            i = (i + 1) & (kSize - 1);
        }
        return Kw::Unknown;
    }
};

} // namespace

// A function-local static, so the table is built on the first call. Names longer than 16 letters
// come back Unknown without a lookup, so longer entries in the word list could never be found.
Kw rtfWordId(std::string_view name)
{
    static const WordTable table;
    return name.size() > 16 ? Kw::Unknown : table.find(name);
}

// Line breaks between tokens are dropped. At the end of the input the token is returned with only
// its offsets set, both equal to FSize, and callers read that as End.
RtfToken RtfLexer::next()
{
    RtfToken t;
    while (FPos < FSize && (FData[FPos] == '\r' || FData[FPos] == '\n'))
        ++FPos;
    if (FPos >= FSize) {
        t.begin = t.end = std::uint32_t(FSize);
        return t;
    }
    const std::size_t start = FPos;
    t.begin = std::uint32_t(start);
    const char c = FData[FPos];
    if (c == '{' || c == '}') {
        t.kind = c == '{' ? RtfToken::GroupOpen : RtfToken::GroupClose;
        ++FPos;
    } else if (c == '\\') {
        ++FPos;
        // A backslash as the very last byte also ends the input.
        if (FPos >= FSize) {
            t.begin = t.end = std::uint32_t(FSize);
            return t;
        }
        const char d = FData[FPos];
        if (isLetter(d)) {
            const std::size_t nameStart = FPos;
            while (FPos < FSize && isLetter(FData[FPos]))
                ++FPos;
            t.kind = RtfToken::Word;
            t.name = std::string_view(FData + nameStart, FPos - nameStart);
            bool negative = false;
            // A hyphen is a sign only when a digit follows it; in "\li-x" the hyphen stays in the
            // input for the next token.
            if (FPos + 1 < FSize && FData[FPos] == '-' && isDigit(FData[FPos + 1])) {
                negative = true;
                ++FPos;
            }
            if (FPos < FSize && isDigit(FData[FPos])) {
                std::int64_t v = 0;
                while (FPos < FSize && isDigit(FData[FPos])) {
                    // Digits past the limit are still consumed but no longer accumulated, so v
                    // stays near 1e12 at most and cannot overflow before the clamp to the int32
                    // range.
                    if (v < 100000000000LL)
                        v = v * 10 + (FData[FPos] - '0');
                    ++FPos;
                }
                if (negative)
                    v = -v;
                v = std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX);
                t.hasParam = true;
                t.param = std::int32_t(v);
            }
            // One space after a control word is its delimiter and belongs to the token, so it
            // never shows up as text.
            if (FPos < FSize && FData[FPos] == ' ')
                ++FPos;
            // The one-letter words used here are matched directly; any other one-letter word keeps
            // the token's default id.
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
            // \binN swallows N raw bytes as part of the token, clipped to what is left, so braces
            // or backslashes inside the binary data are never lexed.
            if (t.id == Kw::bin && t.hasParam && t.param > 0) {
                const std::size_t n = std::min<std::size_t>(std::size_t(t.param), FSize - FPos);
                FPos += n;
                t.kind = RtfToken::Bin;
            }
        } else if (d == '\'') {
            ++FPos;
            int hi = FPos < FSize ? hexValue(FData[FPos]) : -1;
            int lo = FPos + 1 < FSize ? hexValue(FData[FPos + 1]) : -1;
            if (hi >= 0 && lo >= 0) {
                FPos += 2;
                t.kind = RtfToken::Hex;
                t.hasParam = true;
                t.param = hi * 16 + lo;
            } else {
                t.kind = RtfToken::Symbol;
                t.name = std::string_view(FData + FPos - 1, 1);
            }
        } else if (d == '\r' || d == '\n') {
            ++FPos;
            t.kind = RtfToken::Word;
            t.name = kPar;
            t.id = Kw::par;
        } else {
            ++FPos;
            t.kind = RtfToken::Symbol;
            t.name = std::string_view(FData + FPos - 1, 1);
        }
    } else {
        // A text run stops at a backslash, a brace or a line break. The line break is dropped by
        // the next call, so text split by a newline comes out as two tokens.
        while (FPos < FSize) {
            const char e = FData[FPos];
            if (e == '\\' || e == '{' || e == '}' || e == '\r' || e == '\n')
                break;
            ++FPos;
        }
        t.kind = RtfToken::Text;
        t.name = std::string_view(FData + start, FPos - start);
    }
    t.end = std::uint32_t(FPos);
    return t;
}

// Searches from the end so that a font number defined twice resolves to its latest entry. The
// index points into FFonts, which runs parallel to FFontNumbers.
int RtfScanner::fontIndex(int number) const
{
    for (int i = int(FFontNumbers.size()) - 1; i >= 0; --i)
        if (FFontNumbers[i] == number)
            return i;
    return -1;
}

// Uses the current font, or the \deff font when none is set (-1). It takes that font's code page
// if one was found, otherwise the document's ANSI code page.
int RtfScanner::codePageNow() const
{
    const int idx = fontIndex(FState.font >= 0 ? FState.font : FDefaultFont);
    if (idx >= 0 && FFonts[idx].codePage > 0)
        return FFonts[idx].codePage;
    return FAnsiCodePage;
}

// Gathered hex bytes are decoded together so that multi-byte sequences stay whole; the text is
// reported with the range from the first to the last hex token.
void RtfScanner::flushHex()
{
    if (FHex.isEmpty())
        return;
    QString s;
    appendDecoded(s, FHex.constData(), FHex.size(), codePageNow());
    FHex.clear();
    emitText(s, FHexBegin, FHexEnd);
}

// Called after the opening brace has been read, so it starts at level 1. Nesting inside the
// skipped group counts toward kMaxGroupDepth together with the groups already entered. It also
// returns at End if the input is unbalanced.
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

// Called after "{\fonttbl" has been read. It gathers a number, a code page and a name for each
// font and stores them in FFonts and FFontNumbers. An entry ends at ';', at a new \f, at a group
// close once a name exists, or at the end of input.
void RtfScanner::parseFontTable(RtfLexer &lex)
{
    // Entries are either groups {\f0\froman\fcharset204 Name;} or a flat list.
    int level = 1;
    int number = -1, codePage = 0;
    int skip = 0; // fallback bytes still to drop after \uN
    QByteArray nameBytes;
    QString name;
    // Name bytes are held back and decoded in one go, so a \fcharset or \cpg that comes later in
    // the entry still chooses their code page.
    auto flushBytes = [&] {
        if (!nameBytes.isEmpty()) {
            appendDecoded(name, nameBytes.constData(), nameBytes.size(), codePage > 0 ? codePage : FAnsiCodePage);
            nameBytes.clear();
        }
    };
    // Stores the entry only when it has a number and fewer than 4096 fonts exist. Control
    // characters are removed and the name is trimmed, and all per-entry state is reset for the
    // next font.
    auto finish = [&] {
        flushBytes();
        if (number >= 0 && FFonts.size() < 4096) {
            RtfFont f;
            for (QChar ch : std::as_const(name))
                if (ch.unicode() >= 0x20)
                    f.name.append(ch);
            f.name = f.name.trimmed();
            f.codePage = codePage;
            FFonts.push_back(f);
            FFontNumbers.push_back(number);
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
        case RtfToken::End: finish(); return;
        case RtfToken::GroupOpen: {
            // The first token inside the group decides its treatment: starred, \panose and \falt
            // groups are skipped whole, so an alternate name never joins the font's name.
            const RtfToken n = lex.next();
            if ((n.kind == RtfToken::Symbol && n.name == "*") ||
                (n.kind == RtfToken::Word && (n.id == Kw::panose || n.id == Kw::falt))) {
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
            // A group that closes before any name text, such as one holding only attributes,
            // leaves the entry open for the text that follows.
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
                // The first \fcharset that maps to a code page is kept. A \cpg with a single-byte
                // table replaces the code page whenever it appears, even after \fcharset.
                if (int cp = codePageForCharset(t.param); cp > 0 && codePage == 0)
                    codePage = cp;
            } else if (t.id == Kw::cpg && t.hasParam) {
                if (singleByteTable(t.param))
                    codePage = t.param;
            } else if (t.id == Kw::u && t.hasParam) {
                flushBytes();
                name.append(QChar(char16_t(t.param)));
                skip = FState.uc;
                continue;
            }
            break;
        // A hex byte is either dropped as fallback or kept raw, to be decoded with the font's code
        // page.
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
            // Escaped backslash and braces stay literal name bytes. \~, \- and \_ become no-break
            // space, soft hyphen and non-breaking hyphen; other symbols are dropped.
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
            // A ';' ends an entry in the middle of a run, so the rest of the run starts the next
            // font.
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
        default: break;
        }
    }
}

// Called after "{\colortbl" has been read. Each ';' appends the \red, \green and \blue values seen
// since the previous one; for example "\red255\blue0;" gives (255,0,0). An entry with none of them
// gives an invalid QColor, and a missing part becomes 0. Nested groups are skipped, and at most
// 65536 colours are kept.
void RtfScanner::parseColorTable(RtfLexer &lex)
{
    int level = 1;
    int r = -1, g = -1, b = -1;
    for (;;) {
        const RtfToken t = lex.next();
        switch (t.kind) {
        case RtfToken::End: return;
        case RtfToken::GroupOpen: skipGroup(lex); break;
        case RtfToken::GroupClose:
            if (--level == 0)
                return;
            break;
        case RtfToken::Word:
            if (t.id == Kw::red)
                r = std::clamp(t.param, 0, 255);
            else if (t.id == Kw::green)
                g = std::clamp(t.param, 0, 255);
            else if (t.id == Kw::blue)
                b = std::clamp(t.param, 0, 255);
            break;
        case RtfToken::Text:
            for (char ch : t.name) {
                if (ch != ';')
                    continue;
                if (FColors.size() >= 65536)
                    continue;
                if (r < 0 && g < 0 && b < 0)
                    FColors.push_back(QColor());
                else
                    FColors.push_back(QColor(std::max(r, 0), std::max(g, 0), std::max(b, 0)));
                r = g = b = -1;
            }
            break;
        default: break;
        }
    }
}

// The input must start with "{\rtf" after leading whitespace. The loop often reads one token
// ahead, so t is not always fresh from lex.next() at the top.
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
            FUcSkip = 0;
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
        if (ucPending && FUcSkip > 0) {
            bool consumed = true;
            if (t.kind == RtfToken::Text) {
                const auto n = std::uint32_t(t.name.size());
                if (n <= std::uint32_t(FUcSkip)) {
                    FUcSkip -= int(n);
                    ucEnd = t.end;
                } else {
                    ucEnd = t.begin + std::uint32_t(FUcSkip);
                    t.name.remove_prefix(std::size_t(FUcSkip));
                    t.begin = ucEnd;
                    FUcSkip = 0;
                    consumed = false;
                }
            } else if (t.kind == RtfToken::Hex || t.kind == RtfToken::Bin || t.kind == RtfToken::Symbol ||
                       (t.kind == RtfToken::Word && !isStructuralWord(t.id))) {
                --FUcSkip;
                ucEnd = t.end;
            } else {
                consumed = false;
            }
            if (consumed) {
                if (FUcSkip == 0)
                    flushUc();
                t = lex.next();
                continue;
            }
        }
        flushUc();
        if (t.kind != RtfToken::Hex)
            flushHex();

        switch (t.kind) {
        // The first token inside a group decides its treatment, but only once the document's own
        // group has been opened. A group that is entered saves the state, flushes text, calls
        // onGroupOpen and then handles the lookahead token as the next one without reading again.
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
            // Checked before the push, so the stack never grows past kMaxGroupDepth.
            if (depth() >= kMaxGroupDepth)
                throw RtfError(QStringLiteral("Документ RTF содержит слишком глубоко вложенные группы."));
            FStack.push_back(FState);
            flushText();
            onGroupOpen(t);
            t = n;
            continue;
        }
        case RtfToken::GroupClose:
            // A stray closing brace with no open group is ignored.
            if (FStack.isEmpty()) {
                t = lex.next();
                continue;
            }
            // Restores the formatting saved when the group opened, then flushes pending text
            // before onGroupClose sees the brace.
            FState = FStack.takeLast();
            flushText();
            onGroupClose(t);
            if (FStack.isEmpty())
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
                FUcSkip = FState.uc;
                if (FUcSkip == 0)
                    flushUc();
                break;
            }
            if (w == Kw::uc) {
                // Clamped to 0..16, and 1 when the number is missing. It is stored in FState, so
                // it reverts when the group closes.
                FState.uc = std::clamp(t.hasParam ? t.param : 1, 0, 16);
                control(t);
                break;
            }
            // Words that stand for a character are emitted as that character and never passed to
            // control.
            if (const char16_t ch = charForWord(w)) {
                emitChar(ch, t.begin, t.end);
                break;
            }
            // Font and code page words update the state and still reach control. \f without a
            // number and \plain set the font to -1, which codePageNow reads as the \deff font.
            // \ansicpg is taken only for pages with a single-byte table or one of the four listed
            // pages; any other value leaves the current page.
            if (w == Kw::f) {
                FState.font = t.hasParam ? t.param : -1;
            } else if (w == Kw::plain) {
                FState.font = -1;
            } else if (w == Kw::ansicpg && t.hasParam) {
                if (singleByteTable(t.param) || t.param == 932 || t.param == 936 || t.param == 949 || t.param == 950)
                    FAnsiCodePage = t.param;
            } else if (w == Kw::ansi) {
                FAnsiCodePage = 1252;
            } else if (w == Kw::mac) {
                FAnsiCodePage = 10000;
            } else if (w == Kw::pc) {
                FAnsiCodePage = 437;
            } else if (w == Kw::pca) {
                FAnsiCodePage = 850;
            } else if (w == Kw::deff && t.hasParam) {
                FDefaultFont = t.param;
            }
            control(t);
            break;
        }
        // Escaped backslash and braces and the special space and hyphen symbols become characters;
        // every other symbol, for example \*, goes to control.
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
        // With a single-byte table, each byte is decoded at once: bytes below 0x80 stand for
        // themselves, and 0xC0 reads table[0x40]. Otherwise bytes are gathered in FHex with their
        // range and decoded together at the next flush.
        case RtfToken::Hex: {
            const int cp = codePageNow();
            if (const char16_t *table = singleByteTable(cp)) {
                const int b = t.param & 0xFF;
                emitChar(b < 0x80 ? char16_t(b) : table[b - 0x80], t.begin, t.end);
            } else {
                if (FHex.isEmpty())
                    FHexBegin = t.begin;
                FHexEnd = t.end;
                FHex.append(char(t.param)); // a quarter of the input at most
            }
            break;
        }
        // Each run is decoded with the code page in force when it is read and appended to FText,
        // whose range grows to cover it. The buffer is flushed at group boundaries and at the end.
        case RtfToken::Text:
            if (FText.isEmpty())
                FTextBegin = t.begin;
            appendDecoded(FText, t.name.data(), qsizetype(t.name.size()), codePageNow());
            FTextEnd = t.end;
            break;
        // Binary data is never shown.
        case RtfToken::Bin:
        case RtfToken::End: break;
        }
        // Every case that breaks rather than continues reads its next token here.
        t = lex.next();
    }
}

} // namespace tv::richtext
