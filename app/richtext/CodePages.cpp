/*
 * Converts between bytes of numbered code pages and Unicode for the rich-text code. An RTF charset
 * maps to a code page, and that page then indexes a single-byte table, names a Qt decoder, or
 * falls back to Latin-1. Decoding and encoding both rely on singleByteTable, so a page has a table
 * for both directions or for neither.
 */
#include "CodePages.h"

#include <QStringDecoder>

namespace tv::richtext {

// Any unlisted charset gives 0.
int codePageForCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

static const char *qtNameForCodePage(int codePage)
{
    switch (codePage) {
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "EUC-KR";
    case 950: return "Big5";
    case 65001: return "UTF-8";
    default: return nullptr;
    }
}

// Bytes below 0x80 pass through unchanged with a table. A page with no table and no decoder name,
// or a decoder Qt cannot build, is read byte for byte as Latin-1, so the result is never empty for
// non-empty input.
void appendDecoded(QString &out, const char *bytes, qsizetype size, int codePage)
{
    if (size <= 0)
        return;
    if (const char16_t *table = singleByteTable(codePage)) {
        out.reserve(out.size() + size);
        for (qsizetype i = 0; i < size; ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            out.append(b < 0x80 ? QChar(b) : QChar(table[b - 0x80]));
        }
        return;
    }
    if (const char *name = qtNameForCodePage(codePage)) {
        QStringDecoder decoder(name);
        if (decoder.isValid()) {
            out.append(decoder.decode(QByteArrayView(bytes, size)));
            return;
        }
    }
    out.append(QString::fromLatin1(bytes, size));
}

int encodeSingleByte(char16_t ch, int codePage)
{
    // ASCII is returned as itself for every code page, even one without a table.
    if (ch < 0x80)
        return ch;
    const char16_t *table = singleByteTable(codePage);
    if (!table)
        return -1;
    // Cyrillic letters are by far the most common case in our documents.
    if (codePage == 1251 && ch >= 0x0410 && ch <= 0x044F)
        return 0xC0 + (ch - 0x0410);
    // The first byte whose table entry equals ch wins. A U+FFFD input never matches, so it gets
    // -1.
    for (int i = 0; i < 128; ++i)
        if (table[i] == ch && ch != 0xFFFD)
            return 0x80 + i;
    return -1;
}

} // namespace tv::richtext
