/*
 * Checks the text helpers under the declension code: case mapping and trimming, letter classes and
 * syllable splitting, word and field extraction, number checks and padding, and UTF-8, UTF-16 and
 * CP1251 conversion with encoding detection. Further tests cover reading whole files with a size
 * limit and a check for files changed during the read, plus locating and parsing the config file
 * and data directory through environment variables. The config tests set XDG_CONFIG_HOME and
 * DEKLIN_DATA_DIR and leave them set for later tests in the same process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <random>
#include <string>
#include <vector>

#include "deklin_test_support.h"
#include "textutils.h"

using namespace deklin;

using deklintest::U8;

// Mapping covers Russian and Ukrainian Cyrillic and accented Latin letters, one character to one:
// "ß" keeps its length in upper case ("STRAßE").
TEST(TextCase, CyrillicAndLatinMapOneToOne) {
  EXPECT_EQ(ToLower(u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"),
            u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
  EXPECT_EQ(ToUpper(u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя"),
            u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
  EXPECT_EQ(ToLower(u"Hello WORLD Ünïcödé ÀÞ"), u"hello world ünïcödé àþ");
  EXPECT_EQ(ToUpper(u"straße ÿ"), u"STRAßE Ÿ");
  EXPECT_EQ(ToLower(u"ІЇЄҐ"), u"іїєґ");
  EXPECT_EQ(ToUpper(u"іїєґ"), u"ІЇЄҐ");
  // Digits, punctuation and lone surrogates pass through untouched.
  const std::u16string odd{u'1', u'-', char16_t(0xD800), u'.',
                           char16_t(0xDC00)};
  EXPECT_EQ(ToLower(odd), odd);
  EXPECT_EQ(ToUpper(odd), odd);
}

// Blanks, tabs, CR, LF and controls such as \x01 are removed from both ends; all-blank input gives
// the empty string.
TEST(TextCase, TrimRemovesBlanksAndControls) {
  EXPECT_EQ(Trim(u" \t\r\n Иван \x01"), u"Иван");
  EXPECT_EQ(Trim(u"   "), u"");
  EXPECT_EQ(Trim(u""), u"");
  EXPECT_EQ(Trim(u"\u00A0x\u00A0"),
            u"\u00A0x\u00A0");  // no-break space is not trimmed
}

// Only Cyrillic vowels count, in either case and including Ё and Э; Latin letters count 0.
TEST(Syllable, CountVowels) {
  struct {
    std::u16string w;
    int n;
  } rows[] = {{u"Анна", 2},  {u"Ян", 1},  {u"Ёлкин", 2}, {u"", 0},
              {u"Мария", 3}, {u"ЭЮЯ", 3}, {u"стрл", 0},  {u"abc", 0}};
  for (const auto& r : rows) EXPECT_EQ(CountVowels(r.w), r.n) << U8(r.w);
}

// Lowercase Cyrillic maps to '3', '2', '1' or '^' by the sets shown; "ё", capitals, digits, blanks
// and Latin letters get '0'.
TEST(Syllable, LetterClass) {
  for (char16_t c : std::u16string(u"аеиоуыэюя"))
    EXPECT_EQ(LetterClass(c), u'3');
  for (char16_t c : std::u16string(u"йлмнр")) EXPECT_EQ(LetterClass(c), u'2');
  for (char16_t c : std::u16string(u"бвгджзкпстфхцчшщ"))
    EXPECT_EQ(LetterClass(c), u'1');
  EXPECT_EQ(LetterClass(u'ъ'), u'^');
  EXPECT_EQ(LetterClass(u'ь'), u'^');
  for (char16_t c : std::u16string(u"ёЁАЯ1 .a"))
    EXPECT_EQ(LetterClass(c), u'0');
}

// The word is lowered first, since "Мария" starts with '2' although LetterClass of a capital is
// '0'; Ё counts as '3'. Signs, hyphens and digits add nothing: "Подъезд" has 7 letters but gives 6
// classes, and "Ли-2" gives "23".
TEST(Syllable, WordClasses) {
  EXPECT_EQ(WordClasses(u"Мария"), u"23233");
  EXPECT_EQ(WordClasses(u"Подъезд"), u"131311");
  EXPECT_EQ(WordClasses(u"Ёлка"), u"3213");
  EXPECT_EQ(WordClasses(u"Ольга"), u"3213");
  EXPECT_EQ(WordClasses(u"Ли-2"), u"23");
  EXPECT_EQ(WordClasses(u""), u"");
}

// IsTextIn ignores case and finds any substring, even across a blank ("в е" in "ов ев ин"); empty
// text is never found. IsCharIn ignores case too, and an empty list finds nothing.
TEST(Syllable, IsTextInAndIsCharIn) {
  EXPECT_TRUE(IsTextIn(u"А", u"аяи"));
  EXPECT_FALSE(IsTextIn(u"а", u"АЯИ"));
  EXPECT_FALSE(IsTextIn(u"", u"аяи"));
  EXPECT_TRUE(IsTextIn(u"ов", u"ов ев ин"));
  EXPECT_TRUE(IsTextIn(u"в е", u"ов ев ин"));
  EXPECT_TRUE(IsTextIn(u"ОВ", u"ов ев ин"));
  EXPECT_FALSE(IsTextIn(u"ых", u"ов ев ин"));
  EXPECT_TRUE(IsCharIn(u'Я', u"аяи"));
  EXPECT_FALSE(IsCharIn(u'б', u"аяи"));
  EXPECT_FALSE(IsCharIn(u'я', u""));
}

// A '-' marks each break and an existing hyphen shows as "--". Consonant clusters mostly go right
// ("Пе-тров", "Во-дкин") but split after л or н ("Тол-стой", "Ан-на"). One-syllable words,
// all-capital words and words without vowels stay unchanged.
TEST(Syllable, SplitSyllablesExamples) {
  struct {
    std::u16string w, s;
  } rows[] = {
      {u"Мария", u"Ма-ри-я"},
      {u"Анна", u"Ан-на"},
      {u"Екатерина", u"Е-ка-те-ри-на"},
      {u"Наталья", u"На-та-лья"},
      {u"Ольга", u"Оль-га"},
      {u"Сергей", u"Сер-гей"},
      {u"Сяо", u"Ся-о"},
      {u"Петров-Водкин", u"Пе-тров--Во-дкин"},
      {u"Ким", u"Ким"},
      {u"Толстой", u"Тол-стой"},
      {u"стрл", u"стрл"},
      {u"", u""},
      {u"КИМ", u"КИМ"},
  };
  for (const auto& r : rows) EXPECT_EQ(SplitSyllables(r.w), r.s) << U8(r.w);
}

// Removing every '-' from input and output must give equal strings, so splitting only inserts
// hyphens and never drops, reorders or changes a letter.
TEST(Syllable, SplitSyllablesKeepsEveryCharacterInOrder) {
  const std::u16string words[] = {u"Подъезд",
                                  u"Александровна",
                                  u"Иоанн",
                                  u"Ёлкина",
                                  u"Вьюн",
                                  u"Аэропорт",
                                  u"Кьеркегор",
                                  u"ПЕТРОВ",
                                  u"мама-папа-дядя",
                                  u"--",
                                  u"а-",
                                  u"-а",
                                  u"Ли2Сяо",
                                  u"Жан-Поль",
                                  u"Шаньдун",
                                  u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя",
                                  u"ааааааааааааа",
                                  u"ьъьъа",
                                  u"Дж.Смит"};
  for (const auto& w : words) {
    const std::u16string s = SplitSyllables(w);
    std::u16string back;
    for (char16_t c : s)
      if (c != u'-') back.push_back(c);
    std::u16string orig;
    for (char16_t c : w)
      if (c != u'-') orig.push_back(c);
    EXPECT_EQ(back, orig) << U8(w) << " -> " << U8(s);
  }
}

// 2858 hyphens and 17142 copies of "ма", 37142 characters in all; the 34284 letters must all
// survive.
TEST(Syllable, SplitSyllablesOnLongInput) {
  std::u16string w;
  for (int i = 0; i < 20000; ++i) w += i % 7 == 0 ? u"-" : u"ма";
  const std::u16string s = SplitSyllables(w);
  size_t letters = 0;
  for (char16_t c : s) letters += c != u'-';
  size_t orig = 0;
  for (char16_t c : w) orig += c != u'-';
  EXPECT_EQ(letters, orig);
}

// Accepted: a decimal comma, outer blanks, a sign and an exponent. Rejected: a decimal dot, empty
// text, a lone comma, a blank inside the digits, and an exponent without digits.
TEST(StrUtils, IsFloatRu) {
  EXPECT_TRUE(IsFloatRu(u"1,5"));
  EXPECT_FALSE(IsFloatRu(u"1.5"));
  EXPECT_TRUE(IsFloatRu(u" 2 "));
  EXPECT_TRUE(IsFloatRu(u"-0,25"));
  EXPECT_TRUE(IsFloatRu(u"1,5E3"));
  EXPECT_FALSE(IsFloatRu(u""));
  EXPECT_FALSE(IsFloatRu(u","));
  EXPECT_FALSE(IsFloatRu(u"1 000"));
  EXPECT_FALSE(IsFloatRu(u"abc"));
  EXPECT_FALSE(IsFloatRu(u"1e"));
}

// The return value is the list size after appending, not the count added: the second call adds
// "а", "б" and "в" to two entries and returns 5.
TEST(StrUtils, SplitToList) {
  std::vector<std::u16string> list;
  EXPECT_EQ(SplitToList(u"  Иван  Петров ", u" \t", list), 2);
  EXPECT_EQ(list, (std::vector<std::u16string>{u"Иван", u"Петров"}));
  // Appends, does not clear.
  EXPECT_EQ(SplitToList(u"\tа\t\tб-в ", u" \t-", list), 5);
  EXPECT_EQ(list.back(), u"в");
  std::vector<std::u16string> none;
  EXPECT_EQ(SplitToList(u"", u" ", none), 0);
  EXPECT_EQ(SplitToList(u" - - ", u" -", none), 0);
}

// Positions are 1-based: "Петров" starts after two blanks, at 3; "Иван" at 3 + 6 + 1 = 10;
// "Иванович" at 10 + 4 + 1 = 15. An index past the last word gives 0 or an empty word.
TEST(StrUtils, WordCountByIndexPosition) {
  const std::u16string t = u"  Петров Иван\tИванович ";
  EXPECT_EQ(WordCount(t, u" \t"), 3);
  EXPECT_EQ(WordByIndex(1, t, u" \t"), u"Петров");
  EXPECT_EQ(WordByIndex(3, t, u" \t"), u"Иванович");
  EXPECT_EQ(WordByIndex(4, t, u" \t"), u"");
  EXPECT_EQ(WordPosition(1, t, u" \t"), 3);
  EXPECT_EQ(WordPosition(2, t, u" \t"), 10);
  EXPECT_EQ(WordPosition(3, t, u" \t"), 15);
  EXPECT_EQ(WordPosition(4, t, u" \t"), 0);
  EXPECT_EQ(WordPosition(1, u"", u" "), 0);
  // Delimiters are compared exactly.
  EXPECT_EQ(WordCount(u"aXbxc", u"x"), 2);
}

// Fields are 1-based and empty fields count: in "a;;b" field 2 is empty and field 3 is "b"; a
// trailing delimiter adds an empty field; an index past the end gives empty.
TEST(StrUtils, ExtractField) {
  EXPECT_EQ(ExtractField(1, u"a=b", u"="), u"a");
  EXPECT_EQ(ExtractField(2, u"a=b", u"="), u"b");
  EXPECT_EQ(ExtractField(3, u"a=b", u"="), u"");
  EXPECT_EQ(ExtractField(3, u"a;b;", u";"), u"");
  EXPECT_EQ(ExtractField(2, u"a;;b", u";"), u"");
  EXPECT_EQ(ExtractField(3, u"a;;b", u";"), u"b");
  EXPECT_EQ(ExtractField(1, u";b", u";"), u"");
  EXPECT_EQ(ExtractField(2, u";b", u";"), u"b");
  EXPECT_EQ(ExtractField(1, u"", u";"), u"");
  EXPECT_EQ(ExtractField(2, u"RUB,643,рубль", u","), u"643");
}

// Words are split at any delimiter in the set, capitalised with the rest lowered, and joined by
// CRLF when the flag is true, otherwise by one blank; empty words are dropped.
TEST(StrUtils, ProperCaseWords) {
  EXPECT_EQ(ProperCaseWords(u"иван-петров", u" \t-.", true), u"Иван\r\nПетров");
  EXPECT_EQ(ProperCaseWords(u"иван-петров", u" \t-.", false), u"Иван Петров");
  EXPECT_EQ(ProperCaseWords(u"  ИВАНОВ   иван ", u" ", false), u"Иванов Иван");
  EXPECT_EQ(ProperCaseWords(u" - ", u" -", false), u"");
}

// Side -1 pads on the left, 1 on the right, 0 not at all; longer text is not cut, and a negative
// width changes nothing.
TEST(StrUtils, PadText) {
  EXPECT_EQ(PadText(u"7", 3, -1, u'0'), u"007");
  EXPECT_EQ(PadText(u"7", 3, 1, u'_'), u"7__");
  EXPECT_EQ(PadText(u"1234", 3, 1, u'0'), u"1234");
  EXPECT_EQ(PadText(u"7", 3, 0, u'0'), u"7");
  EXPECT_EQ(PadText(u"7", -5, -1, u'0'), u"7");
}

// The round trip includes a character outside the BMP; an invalid byte decodes to one U+FFFD in
// its place, and a lone surrogate encodes as the UTF-8 form of U+FFFD.
TEST(Encoding, Utf8RoundTripAndInvalidInput) {
  const std::u16string text = u"Иван Ёлкин 😀 €";
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  EXPECT_TRUE(IsValidUtf8(Utf16ToUtf8(text)));
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // encoded surrogate
  EXPECT_FALSE(IsValidUtf8("\xD0"));          // cut short
  EXPECT_EQ(Utf8ToUtf16("a\xFFz"), u"a\uFFFDz");
  const std::u16string lone{u'a', char16_t(0xD800), u'b'};
  EXPECT_EQ(Utf16ToUtf8(lone),
            "a\xEF\xBF\xBD"
            "b");
}

TEST(Encoding, Cp1251) {
  const std::string cp = "\xCF\xE5\xF2\xF0\xEE\xE2 \xA8\xEB\xEA\xE8\xED \xB9";
  EXPECT_EQ(Cp1251ToUtf16(cp), u"Петров Ёлкин №");
  EXPECT_EQ(Utf16ToCp1251(u"Петров Ёлкин №"), cp);
  EXPECT_EQ(Utf16ToCp1251(u"😀"), "??");
}

// A byte-order mark decides first (UTF-8, UTF-16 LE, UTF-16 BE), then valid UTF-8, and only then
// CP1251.
TEST(Encoding, DecodeTextByMarkThenUtf8ThenCp1251) {
  EXPECT_EQ(DecodeText("\xEF\xBB\xBF\xD0\x98"), u"И");
  EXPECT_EQ(DecodeText(std::string("\xFF\xFE\x18\x04", 4)), u"И");
  EXPECT_EQ(DecodeText(std::string("\xFE\xFF\x04\x18", 4)), u"И");
  EXPECT_EQ(DecodeText("\xD0\x98"), u"И");   // valid UTF-8
  EXPECT_EQ(DecodeText("\xC8\xE2"), u"Ив");  // not UTF-8: CP1251
  EXPECT_EQ(DecodeText(""), u"");
}

namespace {

// Writes each UTF-16 unit as two bytes, with no mark: 0x1234 gives 0x34 0x12 when le and 0x12 0x34
// otherwise.
std::string Utf16Bytes(std::u16string_view text, bool le) {
  std::string b;
  for (char16_t c : text) {
    const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
    b += le ? lo : hi;
    b += le ? hi : lo;
  }
  return b;
}

}  // namespace

// Without a mark, the decoder must find UTF-16 from the byte pattern, decide UTF-8 or CP1251 line
// by line, and drop zero characters.
TEST(Encoding, DecodeTextWithoutMark) {
  const std::u16string dic = u"[LastName]\r\nДюма\r\nЗоля — «№ 1»\r\n";
  const std::string utf8 = Utf16ToUtf8(dic);
  const std::string cp = Utf16ToCp1251(dic);
  struct Row {
    const char* what;
    std::string bytes;
    std::u16string text;
  } rows[] = {
      {"UTF-16 LE", Utf16Bytes(dic, true), dic},
      {"UTF-16 BE", Utf16Bytes(dic, false), dic},
      {"UTF-16 LE of Cyrillic letters only", Utf16Bytes(u"Дюма", true),
       u"Дюма"},
      {"UTF-16 LE of one line break", Utf16Bytes(u"\n", true), u"\n"},
      // A stray byte spoils its own line only, and there only itself.
      {"UTF-8, a stray byte",
       "[LastName]\n\xD0\x94\xD1\x8E\xD0\xBC\xD0\xB0\xFF\nЗоля\n",
       u"[LastName]\nДюма\uFFFD\nЗоля\n"},
      // A line in CP1251 among UTF-8 lines.
      {"UTF-8 and a CP1251 line", "Золя\r\n\xC4\xFE\xEC\xE0\r\nГюго",
       u"Золя\r\nДюма\r\nГюго"},
      {"CP1251", cp, dic},
      // CP1251 letters that happen to form a valid pair (ВЁ) stay CP1251.
      {"CP1251 with a valid pair", "\xC2\xA8\xCB\xCA\xC8\xCD", u"ВЁЛКИН"},
      {"UTF-8", utf8, dic},
      // Blanks between letters are no UTF-16.
      {"ASCII with blanks", "a b & & 1 2 ", u"a b & & 1 2 "},
      // Zero characters never reach the text: padding after a crash, a zero
      // inside a line, a zero character of UTF-16.
      {"UTF-8, zero padding", utf8 + std::string(4096, '\0'), dic},
      {"UTF-8, a zero inside", std::string("Дю\0ма", 9), u"Дюма"},
      {"UTF-16 with mark, a zero",
       "\xFF\xFE" + Utf16Bytes(std::u16string(u"Д\0ю", 3), true), u"Дю"},
  };
  // Compared as UTF-8 so a failure prints readable text.
  for (const Row& r : rows)
    EXPECT_EQ(U8(DecodeText(r.bytes)), U8(r.text)) << r.what;
}

// Inputs are 0 to 63 bytes, and every other one starts with a UTF-16 LE mark; whichever decoding
// is chosen, no U+0000 may appear.
TEST(Encoding, NoZeroCharacterFromAnyBytes) {
  std::mt19937 rng(15);
  for (int i = 0; i < 2000; ++i) {
    std::string bytes(rng() % 64, '\0');
    // Mostly zeros and the bytes of Cyrillic text, which come close to UTF-16.
    for (char& c : bytes) {
      const unsigned r = rng() % 4;
      c = static_cast<char>(r == 0 ? 0 : r == 1 ? 4 : rng() % 256);
    }
    if (i % 2) bytes = "\xFF\xFE" + bytes;
    EXPECT_EQ(DecodeText(bytes).find(u'\0'), std::u16string::npos) << i;
  }
}

// CRLF, lone CR and lone LF all end a line; empty lines inside are kept, a final line break adds
// no empty line, and empty input gives no lines.
TEST(Encoding, SplitLines) {
  EXPECT_EQ(SplitLines(u"a\r\nb\rc\nd"),
            (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(SplitLines(u"a\n\nb\n"),
            (std::vector<std::u16string>{u"a", u"", u"b"}));
  EXPECT_TRUE(SplitLines(u"").empty());
}

namespace {

// Rewrites a file the way an editor does, in place.
void Rewrite(const std::string& path, const std::string& bytes) {
  // "wb" truncates the existing file and writes into it, so a reader sees the same file change
  // rather than a new one.
  FILE* f = fopen(path.c_str(), "wb");
  // On failure this ASSERT returns only from Rewrite, not from the test.
  ASSERT_NE(f, nullptr) << path;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

}  // namespace

// Failures clear the output ("left over" becomes empty). A directory or a named pipe gives
// Unreadable, and the limit is inclusive: 6 bytes with limit 5 is TooLarge, with limit 6 Ok.
TEST(WholeFile, SizeLimitAndKindsOfFile) {
  const std::string dir = deklintest::PrivateDir();
  std::string bytes = "left over";
  EXPECT_EQ(ReadWholeFile(dir + "missing", kMaxTextFileBytes, bytes),
            ReadStatus::Missing);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(ReadWholeFile(dir, kMaxTextFileBytes, bytes),
            ReadStatus::Unreadable);
  // A pipe in a file's place is refused at once, not waited on.
  ASSERT_EQ(mkfifo((dir + "pipe").c_str(), 0600), 0);
  EXPECT_EQ(ReadWholeFile(dir + "pipe", kMaxTextFileBytes, bytes),
            ReadStatus::Unreadable);

  deklintest::WriteFile(dir + "six", "abcdef");
  EXPECT_EQ(ReadWholeFile(dir + "six", 5, bytes), ReadStatus::TooLarge);
  EXPECT_EQ(ReadWholeFile(dir + "six", 6, bytes), ReadStatus::Ok);
  EXPECT_EQ(bytes, "abcdef");

  // 16 MiB is read, one byte more is refused.
  deklintest::WriteFile(dir + "big", "");
  // truncate grows the empty file to exactly the limit without writing data.
  ASSERT_EQ(
      truncate((dir + "big").c_str(), static_cast<off_t>(kMaxTextFileBytes)),
      0);
  EXPECT_EQ(ReadWholeFile(dir + "big", kMaxTextFileBytes, bytes),
            ReadStatus::Ok);
  EXPECT_EQ(bytes.size(), kMaxTextFileBytes);
  ASSERT_EQ(truncate((dir + "big").c_str(),
                     static_cast<off_t>(kMaxTextFileBytes) + 1),
            0);
  EXPECT_EQ(ReadWholeFile(dir + "big", kMaxTextFileBytes, bytes),
            ReadStatus::TooLarge);
  EXPECT_EQ(bytes, "");
  std::u16string text = u"kept";
  // LoadTextFile leaves its output unchanged when reading fails.
  EXPECT_EQ(LoadTextFile(dir + "big", text), ReadStatus::TooLarge);
  EXPECT_EQ(text, u"kept");
  std::remove((dir + "big").c_str());
}

// The callback runs between parts of the read; the first call rewrites the file with 'b', so the
// reader must notice and read it again whole; parts above 5 shows the callback also ran during
// that second read.
TEST(WholeFile, RewrittenWhileReadIsReadAgainWhole) {
  const std::string dir = deklintest::PrivateDir();
  const std::string path = dir + "catalogue";
  // Several parts, so that a mixed read would hold both letters.
  const std::string older(300 * 1024, 'a'), newer(300 * 1024, 'b');
  deklintest::WriteFile(path, older);
  int parts = 0;
  std::string bytes;
  EXPECT_EQ(ReadWholeFile(path, kMaxTextFileBytes, bytes,
                          [&] {
                            if (parts++ == 0) Rewrite(path, newer);
                          }),
            ReadStatus::Ok);
  EXPECT_TRUE(bytes == newer)
      << "read " << bytes.size() << " bytes, first " << bytes.substr(0, 1)
      << ", last " << bytes.substr(bytes.size() - 1);
  EXPECT_GT(parts, 5);

  // A file that never keeps still is not read at all.
  int rewrites = 0;
  // Each part switches the content, so the file is never stable; the result is Changing with empty
  // output.
  EXPECT_EQ(
      ReadWholeFile(path, kMaxTextFileBytes, bytes,
                    [&] { Rewrite(path, ++rewrites % 2 ? older : newer); }),
      ReadStatus::Changing);
  EXPECT_TRUE(bytes.empty()) << bytes.size();
}

// DEKLIN_CONFIG sets the machine path. Keys match in any case and values are trimmed; section
// lines, '#' and ';' comments and lines without '=' are skipped, and values are read as UTF-8.
TEST(Config, ReadsKeyValueFileIgnoringCaseOfKeys) {
  const std::string path = ::testing::TempDir() + "deklin_cfg_test.conf";
  deklintest::WriteFile(
      path,
      "# comment\n[Software\\Deklin]\nExceptionDicDir = /tmp/x \n"
      "CurrencyDic=\xD0\x9A.txt\n; other\nbroken line\n");
  setenv("DEKLIN_CONFIG", path.c_str(), 1);
  EXPECT_EQ(ConfigPath(ConfigRoot::Machine), path);
  EXPECT_EQ(ReadConfigValue(ConfigRoot::Machine, u"exceptiondicdir"),
            u"/tmp/x");
  EXPECT_EQ(ReadConfigValue(ConfigRoot::Machine, u"CurrencyDic"), u"К.txt");
  EXPECT_FALSE(
      ReadConfigValue(ConfigRoot::Machine, u"AccentSymbol").has_value());
  // A missing user file gives no value; with DEKLIN_USER_CONFIG unset, the user path is
  // XDG_CONFIG_HOME followed by "deklin/deklin.conf".
  setenv("DEKLIN_USER_CONFIG", "/nonexistent/deklin.conf", 1);
  EXPECT_FALSE(ReadConfig(ConfigRoot::User).has_value());
  unsetenv("DEKLIN_USER_CONFIG");
  setenv("XDG_CONFIG_HOME", "/home/u/.cfg", 1);
  EXPECT_EQ(ConfigPath(ConfigRoot::User), "/home/u/.cfg/deklin/deklin.conf");
  std::remove(path.c_str());
}

// Without DEKLIN_DATA_DIR the fixed default is used; a set value gains a trailing slash.
TEST(Config, DataDirFallback) {
  unsetenv("DEKLIN_DATA_DIR");
  EXPECT_EQ(DeklinDataDir(), "/var/lib/deklin/");
  setenv("DEKLIN_DATA_DIR", "/opt/d", 1);
  EXPECT_EQ(DeklinDataDir(), "/opt/d/");
  EXPECT_EQ(SystemDriveRoot(), "/");
}
