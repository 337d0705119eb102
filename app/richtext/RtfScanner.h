#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QVector>

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace tv::richtext {

// A file we refuse to read: not RTF, too large or too deeply nested.
class RtfError : public std::runtime_error
{
public:
    explicit RtfError(const QString &message) : std::runtime_error(message.toStdString()), FMessage(message) {}
    QString message() const { return FMessage; }

private:
    QString FMessage;
};

// Bounds for what we accept from a file.
inline constexpr qsizetype kMaxRtfSize = 128 * 1024 * 1024;
inline constexpr int kMaxGroupDepth = 512;

// Control words that the readers act on.
// clang-format off
#define TV_RTF_WORDS(X) \
    X(u) X(uc) X(tab) X(line) X(emdash) X(endash) X(emspace) X(enspace) X(qmspace) X(bullet) \
    X(lquote) X(rquote) X(ldblquote) X(rdblquote) X(zwj) X(zwnj) X(ltrmark) X(rtlmark) X(f) X(plain) \
    X(ansicpg) X(ansi) X(mac) X(pc) X(pca) X(deff) X(bin) X(fonttbl) X(colortbl) X(fcharset) \
    X(cpg) X(panose) X(falt) X(red) X(green) X(blue) X(par) X(cell) X(row) X(page) \
    X(sect) X(nestcell) X(nestrow) X(pard) X(trowd) X(b) X(i) X(ul) X(uld) X(uldb) \
    X(ulw) X(ulth) X(uldash) X(uldashd) X(uldashdd) X(ulwave) X(ulhwave) X(ululdbwave) X(ulldash) X(ulthd) \
    X(ulthdash) X(ulthdashd) X(ulthdashdd) X(ulthldash) X(ulnone) X(strike) X(striked) X(v) X(fs) X(cf) \
    X(cb) X(highlight) X(chcbpat) X(super) X(up) X(sub) X(dn) X(nosupersub) X(ql) X(qc) \
    X(qr) X(qj) X(qd) X(li) X(lin) X(ri) X(rin) X(fi) X(sb) X(sa) \
    X(sl) X(slmult) X(intbl) X(itap) X(pagebb) X(sectd) X(sbknone) X(sbkcol) X(sbkpage) X(sbkodd) \
    X(sbkeven) X(trleft) X(trgaph) X(clmgf) X(clmrg) X(clvmgf) X(clvmrg) X(clcbpat) X(clbrdrt) X(clbrdrb) \
    X(clbrdrl) X(clbrdrr) X(brdrnone) X(brdrnil) X(cellx)
// clang-format on

enum class Kw : std::uint16_t {
    Unknown,
#define TV_RTF_WORD_ENUM(n) n,
    TV_RTF_WORDS(TV_RTF_WORD_ENUM)
#undef TV_RTF_WORD_ENUM
};

Kw rtfWordId(std::string_view name);

struct RtfToken
{
    enum Kind : std::uint8_t {
        End,
        GroupOpen,
        GroupClose,
        Word,
        Symbol,
        Hex,
        Text,
        Bin
    };
    Kind kind = End;
    bool hasParam = false;
    std::int32_t param = 0;
    std::uint32_t begin = 0; // source byte range, delimiter space included
    std::uint32_t end = 0;
    std::string_view name; // control word name, symbol character, or text bytes
    Kw id = Kw::Unknown;   // control words we know
};

class RtfLexer
{
public:
    RtfLexer(const char *data, std::size_t size) : FData(data), FSize(size) {}
    RtfToken next();
    std::size_t pos() const { return FPos; }

private:
    const char *FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

struct RtfFont
{
    QString name;
    int codePage = 0; // 0: the document's code page
};

// Walks an RTF file, keeping what every reader needs: groups, skipped
// destinations, the font and colour tables, code pages and Unicode escapes.
// The visible content reaches the subclass as decoded text and control words.
class RtfScanner
{
public:
    virtual ~RtfScanner() = default;

    // Throws RtfError for input that is not RTF or breaks the bounds.
    void scan(const QByteArray &rtf);

    const QVector<RtfFont> &fonts() const { return FFonts; }
    int fontIndex(int number) const;                          // -1 when the table lacks it
    const QVector<QColor> &colors() const { return FColors; } // entry 0 may be invalid (auto)
    int defaultFont() const { return FDefaultFont; }

protected:
    // A visible group opens or closes (skipped destinations never show up).
    virtual void onGroupOpen(const RtfToken &) {}
    virtual void onGroupClose(const RtfToken &) {}
    // A control word or symbol of visible content that the scanner does not consume.
    virtual void onControl(const RtfToken &) {}
    // Decoded visible text; begin/end is its source range.
    virtual void onText(const QString &text, std::uint32_t begin, std::uint32_t end) = 0;
    // The Unicode skip count in force (for writers of text into this stream).
    int currentUc() const { return FState.uc; }
    int depth() const { return int(FStack.size()); }

private:
    struct State
    {
        int uc = 1;
        int font = -1; // font number (\fN) of the group
        int skipDepth = 0;
    };
    enum class Dest {
        Normal,
        Skip,
        FontTable,
        ColorTable
    };

    void handleWord(const RtfToken &t, RtfLexer &lex);
    int codePageNow() const;
    void flushHex();
    // Visible text is gathered and handed on in runs; a backslash always
    // travels alone (the template engine looks for it).
    void emitText(const QString &s, std::uint32_t b, std::uint32_t e)
    {
        if (s.size() == 1 && s[0] == u'\\') {
            flushText();
            onText(s, b, e);
            return;
        }
        if (FText.isEmpty())
            FTextBegin = b;
        FText += s;
        FTextEnd = e;
    }
    void emitChar(char16_t ch, std::uint32_t b, std::uint32_t e)
    {
        if (ch == u'\\') {
            emitText(QString(QChar(ch)), b, e);
            return;
        }
        if (FText.isEmpty())
            FTextBegin = b;
        FText += QChar(ch);
        FTextEnd = e;
    }
    void flushText()
    {
        if (!FText.isEmpty()) {
            onText(FText, FTextBegin, FTextEnd);
            FText.clear();
        }
    }
    void control(const RtfToken &t)
    {
        flushText();
        onControl(t);
    }
    void parseFontTable(RtfLexer &lex);
    void parseColorTable(RtfLexer &lex);
    void skipGroup(RtfLexer &lex);

    State FState;
    QVector<State> FStack;
    QVector<RtfFont> FFonts;
    QVector<int> FFontNumbers;
    QVector<QColor> FColors;
    int FDefaultFont = 0;
    int FAnsiCodePage = 1252;
    int FUcSkip = 0; // fallback characters still to skip after \uN
    std::uint32_t FUcBegin = 0;
    QString FUcText;
    QString FText; // visible text not yet handed on
    std::uint32_t FTextBegin = 0, FTextEnd = 0;
    QByteArray FHex; // pending \'hh bytes of a double-byte code page
    std::uint32_t FHexBegin = 0, FHexEnd = 0;
    bool FGroupStart = false; // the previous token opened a group
};

} // namespace tv::richtext
