/*
 * Tests the exception dictionary in three layers: the text parser that splits lines into named
 * sections of sorted entries, the mask matcher for * and ? wildcards, and TExceptionDict, which
 * reads a file in several encodings, answers presence, right-part and accent queries, and keeps or
 * drops its contents when a reload fails. The file search in FindExceptionDic is driven through
 * the DEKLIN_CONFIG and DEKLIN_DATA_DIR environment variables, so each of those tests sets them
 * before it searches. Accent settings are set by a free function and kept between calls, so every
 * test that reads accents sets them first. The last tests cover the process dictionary, the
 * per-call view of its sections, and the shipped dictionary file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "deklin_test_support.h"
#include "exceptdict.h"
#include "textutils.h"

using namespace deklin;

namespace {

using deklintest::PrivateDir;
using deklintest::ShippedDic;
using deklintest::U16;
using deklintest::WriteFile;

// Turns a literal with \n separators into the line vector that ParseDictionary and SetSections
// take, through SplitLines.
std::vector<std::u16string> Lines(std::u16string_view text) {
  return SplitLines(text);
}

}  // namespace

// One text covering comments, blank lines, padded headers, text around brackets, entries that
// differ only in case, and header names that repeat or differ by case.
TEST(DictFormat, SectionsCommentsAndEntries) {
  const auto snap =
      ParseDictionary(Lines(u"; leading comment\n"
                            u"\n"
                            u"  [LastName]  ; a header with a comment\n"
                            u"Дюма ; an entry with a comment\n"
                            u"   ;indented comment\n"
                            u"дюма\n"
                            u"Золя\n"
                            u"before [ FirstNameM ] after\n"
                            u"Франсуа\n"
                            u"[lastname]\n"
                            u"Петров\n"
                            u"[LastName]\n"
                            u"Сидоров\n"));
  ASSERT_TRUE(snap.has_value());
  // Four sections, not three: the second [LastName] header opens a section of its own instead of
  // joining the first, and [lastname] is a separate name because header names keep their case.
  ASSERT_EQ(snap->Sections.size(), 4u);
  EXPECT_EQ(snap->Sections[0].NameSection, u"LastName");
  // Дюма and дюма count as one entry under case-blind comparison, so only Дюма stays; the text
  // after each ; and the spaces before it are gone.
  EXPECT_EQ(snap->Sections[0].Params,
            (std::vector<std::u16string>{u"Дюма", u"Золя"}));
  // Text outside the brackets and the spaces inside them are dropped, so "before [ FirstNameM ]
  // after" names the section FirstNameM.
  EXPECT_EQ(snap->Sections[1].NameSection, u"FirstNameM");
  EXPECT_EQ(snap->Sections[2].NameSection, u"lastname");
  // Look-ups by name reach the first section of that exact name.
  EXPECT_EQ(snap->Find(u"LastName"), &snap->Sections[0]);
  EXPECT_EQ(snap->Find(u"lastname"), &snap->Sections[2]);
  // Find compares names with case, so LASTNAME matches neither LastName nor lastname.
  EXPECT_EQ(snap->Find(u"LASTNAME"), nullptr);
}

TEST(DictFormat, EntryBeforeFirstHeaderFailsWholeLoad) {
  // One entry ahead of any header rejects the whole text, even though every later line is well
  // formed; a text of comments and blank lines alone still parses.
  EXPECT_FALSE(ParseDictionary(Lines(u"Дюма\n[LastName]\nЗоля\n")).has_value());
  EXPECT_TRUE(ParseDictionary(Lines(u"; only comments\n\n")).has_value());
  // A bracket pair inside an entry makes it a header.
  const auto snap = ParseDictionary(Lines(u"[A]\n*[аб]ов\n"));
  ASSERT_TRUE(snap.has_value());
  // The bracket pair makes *[аб]ов a header, so section A keeps no entries and a second section
  // named аб follows it.
  EXPECT_EQ(snap->Sections.size(), 2u);
  EXPECT_EQ(snap->Sections[1].NameSection, u"аб");
}

TEST(DictFormat, EntriesSortedIgnoringCaseWithoutDuplicates) {
  const auto snap =
      ParseDictionary(Lines(u"[S]\nвяз\nБук\nАльфа\nбук\nЯсень\nальфа\n"));
  ASSERT_TRUE(snap.has_value());
  // Sorted without regard to case, Альфа, Бук, вяз, Ясень; бук and альфа repeat Бук and Альфа
  // under that comparison and are dropped, and the earlier spelling is the one kept.
  EXPECT_EQ(snap->Sections[0].Params,
            (std::vector<std::u16string>{u"Альфа", u"Бук", u"вяз", u"Ясень"}));
}

TEST(MatchesMask, Wildcards) {
  // A star matches any run, empty ones too, a ? matches exactly one character, letter case is
  // ignored, and the mask has to cover the whole word.
  EXPECT_TRUE(MatchesMask(u"Шевченко", u"*ко"));
  EXPECT_TRUE(MatchesMask(u"ШЕВЧЕНКО", u"*ко"));
  // The mask is anchored at the end: Шевченкова ends in ва, not ко.
  EXPECT_FALSE(MatchesMask(u"Шевченкова", u"*ко"));
  // The star may match nothing, so ко alone fits *ко.
  EXPECT_TRUE(MatchesMask(u"ко", u"*ко"));
  EXPECT_TRUE(MatchesMask(u"Гарсиа", u"*и?"));
  // *и? needs one character after и; Гарси ends in и and leaves nothing for the ?.
  EXPECT_FALSE(MatchesMask(u"Гарси", u"*и?"));
  EXPECT_TRUE(MatchesMask(u"", u"*"));
  EXPECT_TRUE(MatchesMask(u"абв", u"*б*"));
  // A bracket inside a mask is an ordinary character, not the start of a set.
  EXPECT_TRUE(MatchesMask(u"a[b", u"*[*"));
  // Many stars against a long word stay fast.
  std::u16string word(200000, u'а');
  // The word holds no б, so the first mask must be rejected after the stars have been tried
  // against all 200000 letters; the second mask ends in a star and accepts.
  EXPECT_FALSE(MatchesMask(word, u"*а*а*а*б"));
  EXPECT_TRUE(MatchesMask(word, u"*а*а*а*"));
}

TEST(ExceptionDict, PresentGetRightPartAndMasks) {
  const std::string dir = PrivateDir();
  // The text opens with the UTF-8 byte order mark, which must not end up in the first header name;
  // the parallel forms section mixes spaces around =, a line with a second =, an empty right side
  // and a line with no = at all.
  WriteFile(dir + "except.dic",
            "\xEF\xBB\xBF[LastName]\nДюма\n*ко\n*ых ; masks\n"
            "[FirstNameParallelForms]\nПетро = Петр\n  "
            "ДАНИЛО=Данил=лишнее\nпусто=\nбез значения\n");
  TExceptionDict dict(dir + "except.dic");
  EXPECT_EQ(dict.FileName(), dir + "except.dic");
  // Present ignores letter case by default, so дюма and ДЮМА both find the entry Дюма.
  EXPECT_TRUE(dict.Present(u"дюма", u"LastName"));
  EXPECT_TRUE(dict.Present(u"ДЮМА", u"LastName"));
  // Шевченко is not listed word for word but fits the mask *ко; Черных fits *ых, whose trailing
  // comment was stripped.
  EXPECT_TRUE(dict.Present(u"Шевченко", u"LastName"));
  EXPECT_TRUE(dict.Present(u"Черных", u"LastName"));
  EXPECT_FALSE(dict.Present(u"Петров", u"LastName"));
  // The section name is matched with case, so lastname finds no section and answers false, just as
  // an unknown section does.
  EXPECT_FALSE(dict.Present(u"Дюма", u"lastname"));
  EXPECT_FALSE(dict.Present(u"Дюма", u"Missing"));
  // The third argument asks for a match with case: Дюма as written is found, дюма is not.
  EXPECT_TRUE(dict.Present(u"Дюма", u"LastName", true));
  EXPECT_FALSE(dict.Present(u"дюма", u"LastName", true));

  // GetRightPart matches the key without regard to case and returns the trimmed text after =, so
  // петро finds "Петро = Петр" and gives Петр.
  EXPECT_EQ(dict.GetRightPart(u"петро", u"FirstNameParallelForms"), u"Петр");
  // Only the text between the first and the second = is returned: ДАНИЛО=Данил=лишнее gives Данил.
  EXPECT_EQ(dict.GetRightPart(u"Данило", u"FirstNameParallelForms"), u"Данил");
  // An empty right side and a listed line with no = both give an empty string, which differs from
  // the not-found answer below.
  EXPECT_EQ(dict.GetRightPart(u"ПУСТО", u"FirstNameParallelForms"), u"");
  EXPECT_EQ(dict.GetRightPart(u"без значения", u"FirstNameParallelForms"), u"");
  // A word not in the section, or any word asked of a section that does not exist, comes back in
  // lower case: Иван gives иван.
  EXPECT_EQ(dict.GetRightPart(u"Иван", u"FirstNameParallelForms"), u"иван");
  EXPECT_EQ(dict.GetRightPart(u"Петро", u"NoSuchSection"), u"петро");

  EXPECT_TRUE(dict.FindSection(u"LastName"));
  EXPECT_FALSE(dict.FindSection(u"Accent"));
  // Section names are listed in the order of the file, not sorted.
  EXPECT_EQ(
      dict.GetNameSections(),
      (std::vector<std::u16string>{u"LastName", u"FirstNameParallelForms"}));
  ASSERT_TRUE(dict.GetParams(u"LastName").has_value());
  // LastName holds Дюма and the two masks, three entries in all, so masks are kept alongside plain
  // entries.
  EXPECT_EQ(dict.GetParams(u"LastName")->size(), 3u);
  EXPECT_FALSE(dict.GetParams(u"Nope").has_value());
}

TEST(ExceptionDict, WithoutFileNameNothingIsListed) {
  // A dictionary without a file name can still take sections from SetSections.
  TExceptionDict dict;
  EXPECT_EQ(dict.FileName(), "");
  EXPECT_TRUE(dict.SetSections(Lines(u"[LastName]\nДюма\n")));
  EXPECT_TRUE(dict.FindSection(u"LastName"));
  // The section is found, yet Дюма is not reported and AccentInfo gives 0: without a file name,
  // look-ups answer as if nothing were listed.
  EXPECT_FALSE(dict.Present(u"Дюма", u"LastName"));
  EXPECT_EQ(dict.AccentInfo(u"кузнец"), 0);
  // Passing no snapshot answers false and clears the sections set before.
  EXPECT_FALSE(dict.SetSections(std::nullopt));
  EXPECT_FALSE(dict.FindSection(u"LastName"));
}

TEST(ExceptionDict, AccentInfoMarkBeforeVowel) {
  const std::string dir = PrivateDir();
  // The mark " stands before the stressed vowel in each entry.
  WriteFile(dir + "d.dic", "[Accent]\nкузн\"ец\nвлад\"елец\n");
  SetAccentSettings(u'"', false);
  TExceptionDict dict(dir + "d.dic");
  // AccentInfo counts vowels up to the marked one: in кузн"ец the mark precedes е, the first
  // vowel, so 1; in влад"елец а is the first vowel and the marked е the second, so 2.
  EXPECT_EQ(dict.AccentInfo(u"Кузнец"), 1);
  EXPECT_EQ(dict.AccentInfo(u"ВЛАДЕЛЕЦ"), 2);
  // A word that is not listed gives 0, as do a word with no vowels and an empty word.
  EXPECT_EQ(dict.AccentInfo(u"стол"), 0);
  EXPECT_EQ(dict.AccentInfo(u"брр"), 0);
  EXPECT_EQ(dict.AccentInfo(u""), 0);
}

TEST(ExceptionDict, AccentInfoMarkAfterVowel) {
  const std::string dir = PrivateDir();
  WriteFile(dir + "d.dic", "[Accent]\nкузне'ц\nвладе'лец\n");
  // Here ' follows the stressed vowel: in кузне'ц the vowel just before the mark is е, the first
  // vowel, so 1; in владе'лец it is the second, so 2.
  SetAccentSettings(u'\'', true);
  TExceptionDict dict(dir + "d.dic");
  EXPECT_EQ(dict.AccentInfo(u"кузнец"), 1);
  EXPECT_EQ(dict.AccentInfo(u"владелец"), 2);
  // AccentInfo follows the settings in force when it is asked, not those at load: with " before
  // the vowel, the entries written with ' give no position.
  SetAccentSettings(u'"', false);
  EXPECT_EQ(dict.AccentInfo(u"кузнец"), 0);
}

namespace {

// Serialises UTF-16 code units as bytes, low byte first when le is true and high byte first
// otherwise, without a byte order mark.
std::string Utf16Bytes(std::u16string_view text, bool le) {
  std::string b;
  for (char16_t c : text) {
    // Д, code unit 0x0414, gives the bytes 14 04 little-endian and 04 14 big-endian.
    const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
    b += le ? lo : hi;
    b += le ? hi : lo;
  }
  return b;
}

}  // namespace

TEST(ExceptionDict, FileEncodings) {
  const std::string dir = PrivateDir();
  // A comment line and CRLF line ends go through every encoding; each row must load the same two
  // sections with the same three names.
  const std::u16string text =
      u"; Словарь\r\n[LastName]\r\nДюма\r\nЗоля\r\n[FirstNameM]\r\nРене\r\n";
  const std::string utf8 = Utf16ToUtf8(text);
  const std::string cp1251 = Utf16ToCp1251(text);
  // Each row pairs a label, printed on failure, with the exact bytes written to disk.
  struct Row {
    const char* what;
    std::string bytes;
  } rows[] = {
      {"UTF-8", utf8},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8},
      {"CP1251", cp1251},
      {"UTF-16 LE with mark", "\xFF\xFE" + Utf16Bytes(text, true)},
      {"UTF-16 BE with mark", "\xFE\xFF" + Utf16Bytes(text, false)},
      {"UTF-16 LE", Utf16Bytes(text, true)},
      {"UTF-16 BE", Utf16Bytes(text, false)},
      // One stray byte in a comment spoils nothing else.
      {"UTF-8, a stray byte",
       "; \xD0\xA1\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80\xD1\x8C \xFF\r\n" +
           utf8.substr(utf8.find('['))},
      // A word pasted in CP1251 among UTF-8 lines.
      {"UTF-8 and a CP1251 line",
       "[LastName]\n\xC4\xFE\xEC\xE0\nЗоля\n[FirstNameM]\nРене\n"},
      // Zero characters inside a word and after the text are dropped.
      {"UTF-16 with zeros",
       "\xFF\xFE" + Utf16Bytes(std::u16string(u"[LastName]\nДю\0ма\nЗоля\n"
                                              u"[FirstNameM]\nРене\n\0\0",
                                              40),
                               true)},
      {"UTF-8 with zero padding", utf8 + std::string(512, '\0')},
  };
  int n = 0;
  for (const Row& r : rows) {
    // A new file per row, 1.dic, 2.dic and on, so no row reads what the one before it wrote.
    const std::string path = dir + std::to_string(++n) + ".dic";
    WriteFile(path, r.bytes);
    TExceptionDict dict;
    // A fresh dictionary per row; AssignAndUpdate must load every row with success, whatever the
    // encoding.
    EXPECT_TRUE(dict.AssignAndUpdate(path)) << r.what;
    EXPECT_TRUE(dict.Present(u"Дюма", u"LastName")) << r.what;
    // The lower-case золя checks that case folding also works on the text decoded from each
    // encoding.
    EXPECT_TRUE(dict.Present(u"золя", u"LastName")) << r.what;
    EXPECT_TRUE(dict.Present(u"Рене", u"FirstNameM")) << r.what;
    EXPECT_EQ(dict.GetNameSections(),
              (std::vector<std::u16string>{u"LastName", u"FirstNameM"}))
        << r.what;
    // No entry may keep a zero character, whether it stood inside a word or in padding after the
    // text.
    for (const auto& section : dict.GetNameSections()) {
      const auto entries = dict.GetParams(section);
      ASSERT_TRUE(entries.has_value());
      for (const auto& entry : *entries)
        EXPECT_EQ(entry.find(u'\0'), std::u16string::npos) << r.what;
    }
  }
}

TEST(ExceptionDict, FileListingNothingLoadsNothing) {
  const std::string dir = PrivateDir();
  // Four inputs that list nothing: an empty file, two headers with no entries and the only word
  // inside a comment, zeros only, and a UTF-16 little-endian mark followed by two zero characters.
  for (const std::string& bytes :
       {std::string(),
        std::string("[LastName]\n[FirstNameM] ; no entries\n; Дюма\n"),
        std::string(64, '\0'), std::string("\xFF\xFE\0\0\0\0", 6)}) {
    WriteFile(dir + "empty.dic", bytes);
    TExceptionDict dict;
    // Headers without entries count as nothing loaded, so the load answers false.
    EXPECT_FALSE(dict.AssignAndUpdate(dir + "empty.dic")) << bytes.size();
    // The name is kept after the failed load, while no section is listed.
    EXPECT_EQ(dict.FileName(), dir + "empty.dic");
    EXPECT_TRUE(dict.GetNameSections().empty());
  }
}

TEST(ExceptionDict, SizeLimits) {
  const std::string dir = PrivateDir();
  // A file over 16 MiB is refused (zeros after the entries would be dropped).
  WriteFile(dir + "big.dic", "[LastName]\nДюма\n");
  TExceptionDict dict;
  // Loaded first within the limit, so the refusal below has earlier contents to keep.
  EXPECT_TRUE(dict.AssignAndUpdate(dir + "big.dic"));
  EXPECT_TRUE(dict.Present(u"Дюма", u"LastName"));
  // truncate extends the file with zero bytes to one byte past kMaxTextFileBytes; the entries are
  // unchanged and only the size is over.
  ASSERT_EQ(truncate((dir + "big.dic").c_str(),
                     static_cast<off_t>(kMaxTextFileBytes) + 1),
            0);
  // UpdateExceptions rereads the named file and refuses it for its size alone.
  EXPECT_FALSE(dict.UpdateExceptions());
  // The refused file leaves the dictionary read before.
  EXPECT_TRUE(dict.Present(u"Дюма", u"LastName"));
  EXPECT_EQ(dict.FileName(), dir + "big.dic");
  // The oversized file is removed so it does not stay on disk after the test.
  std::remove((dir + "big.dic").c_str());

  // A mask of 256 characters is taken, a longer one refuses the file.
  const std::string mask = "*" + std::string(254, '?') + "в";
  // One star, 254 question marks and в make 256 characters, the longest mask taken.
  WriteFile(dir + "mask.dic", "[LastName]\nДюма\n" + mask + "\n");
  EXPECT_TRUE(dict.AssignAndUpdate(dir + "mask.dic"));
  // The word has 302 characters: в takes the last, the question marks the 254 before it, and the
  // star the first 47.
  EXPECT_TRUE(dict.Present(U16(std::string(300, 'x') + "ов"), u"LastName"));
  // Петров has 6 letters, far fewer than the 255 characters the mask needs at least.
  EXPECT_FALSE(dict.Present(u"Петров", u"LastName"));
  // One more star makes a mask of 257 characters, and the whole file is refused.
  WriteFile(dir + "mask.dic", "[LastName]\nЗоля\n*" + mask + "\n");
  EXPECT_FALSE(dict.UpdateExceptions());
  // The refused file leaves the contents read before: Дюма is still listed and Золя from the new
  // file is not.
  EXPECT_TRUE(dict.Present(u"Дюма", u"LastName"));
  EXPECT_FALSE(dict.Present(u"Золя", u"LastName"));
  // Entries that are not masks are not limited.
  WriteFile(dir + "mask.dic",
            "[LastName]\nДюма\n" + std::string(1000, 'x') + "*\n");
  // The entry ends in a star but does not begin with one, and at 1001 characters it still loads.
  EXPECT_TRUE(dict.UpdateExceptions());
}

TEST(ExceptionDict, BadFileLoadsNothing) {
  const std::string dir = PrivateDir();
  WriteFile(dir + "bad.dic", "Дюма\n[LastName]\nЗоля\n");
  TExceptionDict dict;
  // SetFileName takes the name of an existing file even though its contents will not load.
  dict.SetFileName(dir + "bad.dic");
  EXPECT_EQ(dict.FileName(), dir + "bad.dic");
  // The entry before the first header fails the whole file, so not even LastName with Золя is
  // kept.
  EXPECT_FALSE(dict.UpdateExceptions());
  EXPECT_FALSE(dict.Present(u"Золя", u"LastName"));
  EXPECT_TRUE(dict.GetNameSections().empty());
}

TEST(ExceptionDict, FileNameSetterAndReload) {
  const std::string dir = PrivateDir();
  WriteFile(dir + "a.dic", "[LastName]\nДюма\n");
  WriteFile(dir + "b.dic", "[LastName]\nЗоля\n");
  TExceptionDict dict(dir + "a.dic");
  EXPECT_TRUE(dict.Present(u"Дюма", u"LastName"));
  // Names of missing files and empty names are ignored.
  dict.SetFileName(dir + "missing.dic");
  dict.SetFileName("");
  dict.SetFileName(dir);  // a folder is not a file
  // After the three ignored names the dictionary still names a.dic.
  EXPECT_EQ(dict.FileName(), dir + "a.dic");
  // The name of an existing file is taken and loaded at once, and b.dic's entries replace a.dic's.
  dict.SetFileName(dir + "b.dic");
  EXPECT_EQ(dict.FileName(), dir + "b.dic");
  EXPECT_TRUE(dict.Present(u"Золя", u"LastName"));
  EXPECT_FALSE(dict.Present(u"Дюма", u"LastName"));
  // A missing name keeps the current file and reloads it.
  WriteFile(dir + "b.dic", "[LastName]\nГюго\n");
  // The missing name is passed over and b.dic, rewritten just before, is read again, so Гюго
  // replaces Золя and the call answers true.
  EXPECT_TRUE(dict.AssignAndUpdate(dir + "missing.dic"));
  EXPECT_EQ(dict.FileName(), dir + "b.dic");
  EXPECT_TRUE(dict.Present(u"Гюго", u"LastName"));
  // The file disappears: the reload fails and leaves no file name and no sections.
  std::remove((dir + "b.dic").c_str());
  // DEKLIN_CONFIG now names a file that does not exist, so the reload cannot find a configured
  // dictionary either.
  setenv("DEKLIN_CONFIG", (dir + "no.conf").c_str(), 1);
  EXPECT_FALSE(dict.UpdateExceptions());
  EXPECT_EQ(dict.FileName(), "");
  EXPECT_FALSE(dict.FindSection(u"LastName"));
}

TEST(FindExceptionDic, NoConfigurationMeansNoFile) {
  const std::string dir = PrivateDir();
  WriteFile(dir + "except.dic", "[LastName]\n");
  setenv("DEKLIN_CONFIG", (dir + "missing.conf").c_str(), 1);
  // The data folder holds an except.dic, yet without a readable configuration the search gives an
  // empty name.
  setenv("DEKLIN_DATA_DIR", dir.c_str(), 1);
  // Values the configuration could not have set, so any change afterwards would show that the
  // settings were touched.
  SetAccentSettings(u'#', true);
  EXPECT_EQ(TExceptionDict::FindExceptionDic(), "");
  // The accent settings stay as they were when the configuration is unreadable.
  EXPECT_EQ(AccentSymbol(), u'#');
  EXPECT_TRUE(AccentPosition());
}

TEST(FindExceptionDic, FolderWithFile) {
  const std::string dir = PrivateDir();
  WriteFile(dir + "except.dic", "[LastName]\n");
  // The folder is written without its trailing slash; the search still forms the path of
  // except.dic inside it.
  WriteFile(dir + "deklin.conf",
            "ExceptionDicDir=" + dir.substr(0, dir.size() - 1) + "\n");
  setenv("DEKLIN_CONFIG", (dir + "deklin.conf").c_str(), 1);
  // Set to values the configuration does not hold, so seeing the defaults afterwards shows that a
  // read configuration resets missing accent values.
  SetAccentSettings(u'#', true);
  EXPECT_EQ(TExceptionDict::FindExceptionDic(), dir + "except.dic");
  // Missing accent values give the defaults.
  EXPECT_EQ(AccentSymbol(), u'"');
  EXPECT_FALSE(AccentPosition());
}

TEST(FindExceptionDic, FolderWithoutFileFallsBackToDataDir) {
  const std::string dir = PrivateDir();
  mkdir((dir + "empty").c_str(), 0700);
  mkdir((dir + "shared").c_str(), 0700);
  // Spaces around = are allowed, and AccentSymbol='x takes its first character, the quote.
  WriteFile(dir + "deklin.conf",
            "ExceptionDicDir = " + dir +
                "empty/\nAccentPosition=1\nAccentSymbol='x\n");
  setenv("DEKLIN_CONFIG", (dir + "deklin.conf").c_str(), 1);
  setenv("DEKLIN_DATA_DIR", (dir + "shared").c_str(), 1);
  // The configured folder has no except.dic and the data folder holds none yet, so the search
  // gives an empty name.
  EXPECT_EQ(TExceptionDict::FindExceptionDic(), "");
  EXPECT_EQ(AccentSymbol(), u'\'');
  EXPECT_TRUE(AccentPosition());
  WriteFile(dir + "shared/except.dic", "[LastName]\n");
  // Once the data folder holds the file, the same search returns it, with a slash added after the
  // folder name.
  EXPECT_EQ(TExceptionDict::FindExceptionDic(), dir + "shared/except.dic");
}

TEST(FindExceptionDic, EmptyValueIgnoresFallback) {
  const std::string dir = PrivateDir();
  WriteFile(dir + "except.dic", "[LastName]\n");
  // An ExceptionDicDir key with an empty value ends the search: the data folder holds except.dic
  // but is not looked at.
  WriteFile(dir + "deklin.conf", "ExceptionDicDir=\n");
  setenv("DEKLIN_CONFIG", (dir + "deklin.conf").c_str(), 1);
  setenv("DEKLIN_DATA_DIR", dir.c_str(), 1);
  EXPECT_EQ(TExceptionDict::FindExceptionDic(), "");
}

TEST(FindExceptionDic, ValueNamingAFile) {
  const std::string dir = PrivateDir();
  WriteFile(dir + "my.dic", "[LastName]\n");
  // The key is matched without regard to case, and its value may name a file directly rather than
  // a folder.
  WriteFile(dir + "deklin.conf",
            "exceptiondicdir=" + dir + "my.dic\nAccentPosition=0\n");
  setenv("DEKLIN_CONFIG", (dir + "deklin.conf").c_str(), 1);
  EXPECT_EQ(TExceptionDict::FindExceptionDic(), dir + "my.dic");
  WriteFile(dir + "deklin.conf", "ExceptionDicDir=" + dir + "other.dic\n");
  // A named file that does not exist gives an empty name.
  EXPECT_EQ(TExceptionDict::FindExceptionDic(), "");
}

TEST(FindExceptionDic, EmptyDictionarySearchesAgainOnUpdate) {
  const std::string dir = PrivateDir();
  // No deklin.conf exists in the folder yet, so the search finds nothing and the dictionary starts
  // without a name.
  setenv("DEKLIN_CONFIG", (dir + "deklin.conf").c_str(), 1);
  TExceptionDict dict{TExceptionDict::FindExceptionDic()};
  EXPECT_EQ(dict.FileName(), "");
  EXPECT_FALSE(dict.UpdateExceptions());
  WriteFile(dir + "except.dic", "[LastName]\nДюма\n");
  WriteFile(dir + "deklin.conf", "ExceptionDicDir=" + dir + "\n");
  // With no file name, UpdateExceptions searches again and picks up the configuration and file
  // written since.
  EXPECT_TRUE(dict.UpdateExceptions());
  EXPECT_EQ(dict.FileName(), dir + "except.dic");
  EXPECT_TRUE(dict.Present(u"Дюма", u"LastName"));
}

TEST(ProcessDictionary, CreatedFromConfigurationAndFreed) {
  const std::string dir = PrivateDir();
  WriteFile(dir + "deklin.conf",
            std::string("ExceptionDicDir=") + DEKLIN_DATA_DIR_SRC + "\n");
  setenv("DEKLIN_CONFIG", (dir + "deklin.conf").c_str(), 1);
  // Frees whatever dictionary an earlier test left, so the creation below reads the configuration
  // just written.
  FreeExceptionDict();
  EXPECT_EQ(ExceptionDict(), nullptr);
  CreateExceptionDict();
  ASSERT_NE(ExceptionDict(), nullptr);
  // The created dictionary takes its file from the configured folder, the shipped file ShippedDic
  // names.
  EXPECT_EQ(ExceptionDict()->FileName(), ShippedDic());
  EXPECT_TRUE(ExceptionDict()->Present(u"Бонч", sect::FirstPartLastName));
  FreeExceptionDict();
  EXPECT_EQ(ExceptionDict(), nullptr);
}

// Look-ups of one export call read the sections the call began with, even
// when another thread reloads meanwhile; the next call sees the new ones.
TEST(ProcessDictionary, OneCallReadsTheSectionsItBeganWith) {
  const std::string dir = PrivateDir();
  WriteFile(dir + "a.dic",
            "[LastName]\nДюма\n[Accent]\nкузн\"ец\n[FirstNameParallelForms]"
            "\nПетро=Петр\n");
  WriteFile(dir + "b.dic", "[LastName]\nЗоля\n");
  // Makes the process dictionary from a.dic directly, without reading any configuration.
  CreateExceptionDictFrom(dir + "a.dic");
  {
    // While call lives, the Dict look-ups read the sections that were current when it was made.
    const TDictCall call;
    EXPECT_TRUE(DictPresent(u"Дюма", sect::LastName));
    // The reload puts b.dic's sections into the process dictionary, yet the look-ups below still
    // see a.dic's.
    ASSERT_TRUE(ExceptionDict()->AssignAndUpdate(dir + "b.dic"));
    EXPECT_TRUE(DictPresent(u"Дюма", sect::LastName));
    EXPECT_FALSE(DictPresent(u"Золя", sect::LastName));
    // Accent and right-part look-ups also read the old sections: only a.dic lists Кузнец and
    // Петро.
    EXPECT_EQ(DictAccent(u"Кузнец"), 1);
    std::u16string value;
    EXPECT_TRUE(DictRightPart(u"ПЕТРО", sect::FirstNameParallelForms, value));
    EXPECT_EQ(value, u"Петр");
    {
      const TDictCall
          inner;  // a call made inside a call reads the same sections
      EXPECT_TRUE(DictPresent(u"Дюма", sect::LastName));
    }
    EXPECT_TRUE(DictPresent(u"Дюма", sect::LastName));
  }
  // Once the call has ended, look-ups read b.dic: Дюма is gone, Золя is listed, and with no Accent
  // section Кузнец gives 0.
  EXPECT_FALSE(DictPresent(u"Дюма", sect::LastName));
  EXPECT_TRUE(DictPresent(u"Золя", sect::LastName));
  EXPECT_EQ(DictAccent(u"Кузнец"), 0);
  FreeExceptionDict();
  {
    // With the process dictionary freed, a call finds nothing: look-ups answer false and
    // DictRightPart reports no value.
    const TDictCall call;
    EXPECT_FALSE(DictPresent(u"Золя", sect::LastName));
    std::u16string value;
    EXPECT_FALSE(DictRightPart(u"Петро", sect::FirstNameParallelForms, value));
  }
}

// The quick "not listed" answers never hide an entry or a mask.
TEST(ExceptionDict, QuickAnswersKeepEveryMatch) {
  const std::string dir = PrivateDir();
  const std::string longEntry(70, 'x');
  // Ends mixes a Cyrillic entry, a Latin one with é, the mask *ко and a 70-letter entry; the other
  // sections hold a mask with stars at both ends, one with ?, and a lone star.
  WriteFile(dir + "except.dic", "[Ends]\nДюма\nRené\n*ко\n" + longEntry +
                                    "\n[Any]\n*ван*\n[One]\n*?ых\n[All]\n*\n");
  TExceptionDict dict(dir + "except.dic");
  EXPECT_TRUE(dict.Present(u"ДЮМА", u"Ends"));
  // Case folding covers é as well as Cyrillic, so RENÉ finds René.
  EXPECT_TRUE(dict.Present(u"RENÉ", u"Ends"));
  EXPECT_TRUE(dict.Present(u"Шевченко", u"Ends"));
  EXPECT_TRUE(dict.Present(u"ШЕВЧЕНКО", u"Ends"));
  // Length must not rule out a listed entry: the 70-letter word in capitals is found, the
  // 71-letter one is not.
  EXPECT_TRUE(dict.Present(std::u16string(70, u'X'), u"Ends"));
  EXPECT_FALSE(dict.Present(std::u16string(71, u'x'), u"Ends"));
  // Дюмас begins with a listed entry but is one letter longer, and no mask fits it.
  EXPECT_FALSE(dict.Present(u"Дюмас", u"Ends"));
  // An empty word fits nothing in Ends, since *ко needs at least two letters.
  EXPECT_FALSE(dict.Present(u"", u"Ends"));
  EXPECT_TRUE(dict.Present(u"Иванов", u"Any"));
  EXPECT_FALSE(dict.Present(u"Петров", u"Any"));
  EXPECT_TRUE(dict.Present(u"Черных", u"One"));
  // *?ых needs one character before ых, so ых alone fails while Черных passes.
  EXPECT_FALSE(dict.Present(u"ых", u"One"));
  EXPECT_TRUE(dict.Present(u"что угодно", u"All"));
  // A lone star takes any word, the empty one too.
  EXPECT_TRUE(dict.Present(u"", u"All"));
  EXPECT_TRUE(dict.Present(u"Дюма", u"Ends", true));
  // With case required, the capitals of ДЮМА keep it from matching Дюма.
  EXPECT_FALSE(dict.Present(u"ДЮМА", u"Ends", true));
}

TEST(DeclenError, MessagesAndCodes) {
  // Codes -1 and -2 each have their own message, with the argument put in brackets as given,
  // quotes included.
  const EDeclenError e1 = CreateDeclenError(-1, u"7");
  EXPECT_EQ(e1.ErrorCode, -1);
  EXPECT_STREQ(e1.what(), "Недопустимое значение падежа (7)");
  const EDeclenError e2 = CreateDeclenError(-2, u"'x'");
  EXPECT_EQ(e2.ErrorCode, -2);
  EXPECT_STREQ(e2.what(), "Недопустимое значение рода ('x')");
  // CheckCase throws code -1 for each of 0, 7, -1 and 100; ADD_FAILURE records a value that did
  // not throw.
  for (int c : {0, 7, -1, 100}) {
    try {
      CheckCase(c);
      ADD_FAILURE() << c;
    } catch (const EDeclenError& e) {
      EXPECT_EQ(e.ErrorCode, -1);
    }
  }
  // Every value from 1 to 6 passes.
  for (int c = 1; c <= 6; ++c) EXPECT_NO_THROW(CheckCase(c));
}

// The shipped dictionary: every section the engines read, with real content.
TEST(ShippedDictionary, AllSectionsPresentAndFilled) {
  // Back to the default settings, since earlier tests changed them.
  SetAccentSettings(u'"', false);
  TExceptionDict dict(ShippedDic());
  ASSERT_EQ(dict.FileName(), ShippedDic());
  const std::u16string_view names[] = {sect::Accent,
                                       sect::FirstPartLastName,
                                       sect::BaseNonRussian,
                                       sect::LastName,
                                       sect::LastNameW,
                                       sect::FirstNameM,
                                       sect::FirstNameW,
                                       sect::NonLeaveVocalic,
                                       sect::DependedLastNameW,
                                       sect::NoDeclFirstName,
                                       sect::FirstNameParallelForms,
                                       sect::PointAbbreviation,
                                       sect::HyphenAbbreviation,
                                       sect::NonDeclBeforeHyphen,
                                       sect::Plural,
                                       sect::NonAdjective,
                                       sect::OfficeNoLowerCase};
  // Each of the 17 sections must exist and hold at least 15 entries.
  for (auto n : names) {
    const auto params = dict.GetParams(n);
    ASSERT_TRUE(params.has_value()) << Utf16ToUtf8(n);
    EXPECT_GE(params->size(), 15u) << Utf16ToUtf8(n);
  }
  // The shipped file holds these 17 sections and no others.
  EXPECT_EQ(dict.GetNameSections().size(), 17u);
}

TEST(ShippedDictionary, SampleLookUps) {
  SetAccentSettings(u'"', false);
  TExceptionDict dict(ShippedDic());
  // Default settings: the mark before the stressed vowel, so Кузнец gives 1 and владелец 2.
  EXPECT_EQ(dict.AccentInfo(u"Кузнец"), 1);
  EXPECT_EQ(dict.AccentInfo(u"владелец"), 2);
  EXPECT_EQ(dict.AccentInfo(u"Левша"), 1);
  EXPECT_EQ(dict.AccentInfo(u"Петров"), 0);
  EXPECT_TRUE(dict.Present(u"Бонч", sect::FirstPartLastName));
  EXPECT_TRUE(dict.Present(u"Тер", sect::FirstPartLastName));
  EXPECT_TRUE(dict.Present(u"Дарвин", sect::BaseNonRussian));
  EXPECT_TRUE(dict.Present(u"Мирабо", sect::LastName));
  EXPECT_TRUE(dict.Present(u"Гамсахурдиа", sect::LastName));  // by mask
  EXPECT_FALSE(dict.Present(u"Иванов", sect::LastName));
  EXPECT_TRUE(dict.Present(u"Никола", sect::FirstNameM));
  EXPECT_FALSE(dict.Present(u"Иван", sect::FirstNameM));
  EXPECT_TRUE(dict.Present(u"Кравец", sect::NonLeaveVocalic));
  EXPECT_TRUE(dict.Present(u"Калина", sect::DependedLastNameW));
  EXPECT_FALSE(dict.Present(u"Иванова", sect::DependedLastNameW));
  EXPECT_TRUE(dict.Present(u"Жан", sect::NoDeclFirstName));
  EXPECT_EQ(dict.GetRightPart(u"Петро", sect::FirstNameParallelForms), u"Петр");
  // The point belongs to the key, so ст. is listed with it.
  EXPECT_TRUE(dict.Present(u"ст.", sect::PointAbbreviation));
  EXPECT_TRUE(dict.Present(
      u"СТ.", sect::PointAbbreviation));  // letter case does not matter
  // The hyphenated abbreviation's right part is its full word.
  EXPECT_EQ(dict.GetRightPart(u"г-н", sect::HyphenAbbreviation), u"господин");
  EXPECT_TRUE(dict.Present(u"бизнес", sect::NonDeclBeforeHyphen));
  EXPECT_TRUE(dict.Present(u"веб", sect::NonDeclBeforeHyphen));
  EXPECT_TRUE(dict.Present(u"медиа", sect::NonDeclBeforeHyphen));
  EXPECT_FALSE(dict.Present(u"инженер", sect::NonDeclBeforeHyphen));
  EXPECT_TRUE(dict.Present(u"курсы", sect::Plural));
  // A key with a trailing hyphen is listed as written.
  EXPECT_TRUE(dict.Present(u"силы-", sect::Plural));
  EXPECT_TRUE(dict.Present(u"санаторий", sect::NonAdjective));
  EXPECT_FALSE(dict.Present(u"управляющий", sect::NonAdjective));
  EXPECT_TRUE(dict.Present(u"Правительство", sect::OfficeNoLowerCase));
  EXPECT_FALSE(dict.Present(u"отдел", sect::OfficeNoLowerCase));
}
