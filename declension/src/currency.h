// The currency catalogue "Currency.txt" and amounts of money in words.
//
// A catalogue line has 15 comma-separated fields: code, gender, country
// adjective root with its endings for the three number forms, name root with
// its endings, suffix, coin root with its endings. The catalogue is found
// through the configuration (value CurrencyDic) or in the shared data folder
// and is read anew for each name; amounts in words and the list of codes are served from
// a snapshot checked again every tenth of a second; without a catalogue,
// roubles, euros and dollars are built in.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common.h"
#include "numerals.h"

namespace deklin {

class TCurrency {
 public:
  TCurrency() = default;
  // Empty file name: the built-in record of the code. Otherwise the fields
  // come from the catalogue line of the code; a code that no line holds (or a
  // line without a gender) leaves every field empty.
  TCurrency(const std::string& fileName, std::u16string_view iso);

  void SetCurrencyDefault(std::u16string_view iso);
  void Clear();

  const std::u16string& ISO() const { return FISO; }
  // Reloads the currency of the code from the catalogue found by the search.
  void SetISO(std::u16string_view iso);
  const std::u16string& Sex() const { return FSex; }
  const std::u16string& RootCountry() const { return FRootCountry; }
  const std::u16string& RootName() const { return FRootName; }
  const std::u16string& Suffix() const { return FSuffix; }
  const std::u16string& RootCoin() const { return FRootCoin; }
  // The catalogue file; the search result when the currency was not read from one.
  std::string FileNdbk() const;

  // idx: number form 1..3; anything else reads as empty.
  std::u16string GetEndsCountry(int idx) const;
  std::u16string GetEndsName(int idx) const;
  std::u16string GetEndsCoin(int idx) const;
  std::u16string GetNameCurrency(int idx) const;
  std::u16string GetShortNameCurrency(int idx) const;

  bool CoinPresent() const { return !FRootCoin.empty(); }
  // False for codes that begin with '#' or read as an integer of 0 or more:
  // units of measure rather than money.
  bool IsCurrency() const;

  std::u16string FISO;
  std::u16string FSex;
  std::u16string FRootCountry;
  std::array<std::u16string, 4> FEndsCountry;  // [1..3]
  std::u16string FRootName;
  std::array<std::u16string, 4> FEndsName;
  std::u16string FSuffix;
  bool FCoin = false;
  std::u16string FRootCoin;
  std::array<std::u16string, 4> FEndsCoin;
  std::string FFileNdbk;
};

// A catalogue file that kept changing while it was read.
class ECatalogueChanging : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TLoadCurrency {
 public:
  TLoadCurrency() = delete;

  // The catalogue's path, or "" when there is none.
  static std::string FindCurrencyDic();
  // The code of every catalogue line (file or built-in), in file order.
  static std::vector<std::u16string> GetListISO();
  // Name of the code in form 1 (доллар США); "" for a code the catalogue lacks.
  static std::u16string NameCurrency(std::u16string_view iso);
  // The catalogue's lines without blank lines and comments (';' first);
  // empty name: the search result; no such file: the built-in lines.
  // Throws when an existing file cannot be read, is over 16 MiB or kept
  // changing while it was read.
  static std::vector<std::u16string> LoadCurrencyFile(
      const std::string& fileName);
  // Fills the currency from the line of the code; returns false when the
  // line was found but unusable (no gender) and the currency was cleared.
  static bool LoadCurrencyLine(TCurrency& currency,
                               const std::vector<std::u16string>& lines,
                               std::u16string_view delimiter,
                               std::u16string_view iso);
  static std::vector<std::u16string> ListFirstFields(
      const std::vector<std::u16string>& lines, std::u16string_view delimiter);
};

// The codes of the catalogue's snapshot, each followed by CR LF.
std::u16string CatalogueCodes();

// The lines used when there is no catalogue file.
const std::vector<std::u16string>& BuiltInCurrencyLines();
// Index of the first line containing the text anywhere (case matters), -1 if none.
int FindCurrencyLine(const std::vector<std::u16string>& lines,
                     std::u16string_view text);
int IncIndex(int& index, int step);

// Digits after the separator in the general format of the value (the whole
// text when there is none).
std::u16string FractionDigitsText(long double value);

// An amount (ten-thousandths) of the currency or unit `iso` in words,
// declined to the case (1..6; EDeclenError -1 otherwise). numberMode: 0
// digits, 1 digits and words in parentheses, 2 words in parentheses, 3 words,
// other values the digits of the whole part.
std::u16string CurrencyToWords(std::u16string_view iso, TCaseNumber caseNum,
                               uint8_t numberMode, int64_t value);

}  // namespace deklin
