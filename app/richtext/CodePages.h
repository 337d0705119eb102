#pragma once

#include <QString>

namespace tv::richtext {

// Unicode of the bytes 0x80..0xFF of a single-byte code page, or nullptr when
// the code page is not a single-byte one we carry a table for.
const char16_t *singleByteTable(int codePage);

// Code page of an RTF \fcharset value; 0 when the charset names none
// (default or symbol charsets: the document's \ansicpg applies).
int codePageForCharset(int charset);

// Appends the text of bytes in the given code page. Single-byte pages use the
// tables above; double-byte pages go through Qt's converters when available;
// anything else is read as Latin-1.
void appendDecoded(QString &out, const char *bytes, qsizetype size, int codePage);

// Encodes one character into a byte of the code page, or returns -1.
int encodeSingleByte(char16_t ch, int codePage);

} // namespace tv::richtext
