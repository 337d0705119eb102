#include "currency.h"

#include <stdexcept>

#include "textutils.h"

namespace deklin {

namespace {

constexpr std::u16string_view kDelimiter = u",";

using Ends6 = std::array<std::u16string, 7>;  // [1..6]

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsVowel(char16_t c) { return kVowels.find(ToLowerChar(c)) != std::u16string_view::npos; }

std::u16string CutRight(std::u16string_view s, size_t n) {
  return std::u16string(s.substr(0, s.size() > n ? s.size() - n : 0));
}

// Integer text as the platform reads it: optional blanks and sign, digits,
// within 32 bits.
bool ReadsAsInteger(std::u16string_view s, bool& negative) {
  size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  if (i == s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return false;
    v = v * 10 + (s[i] - u'0');
    if (v > 2147483648LL) return false;
  }
  return negative || v <= 2147483647LL;
}

// The part of an ending that stays before the case endings: all but a final
// vowel, nothing when the ending ends in a consonant or a sign.
std::u16string StemExtension(std::u16string ending) {
  if (!ending.empty() && IsVowel(ending.back())) {
    ending.pop_back();
    return ending;
  }
  return {};
}

// Six case endings of a counted noun (currency name or coin) in number form
// `form`: e[1..3] are the noun's endings of the three forms. Names follow a
// soft stem (рубль, рупия); coins always take the hard endings.
Ends6 NounEndings(const std::array<std::u16string, 4>& e, TRangeEnds form, char16_t gender,
                  const std::u16string& extension, bool isName) {
  const bool softStem = isName && (e[1] == u"ь" || e[1] == u"й");
  Ends6 out;
  if (e[1].empty() && e[2].empty() && e[3].empty()) return out;  // indeclinable (евро)
  std::array<std::u16string_view, 4> tail;  // cases 3..6
  if (form == 1) {
    if (gender == u'ж') {
      if (isName && e[1] == u"я") tail = {u"и", u"ю", u"ей", u"и"};
      else tail = {u"е", u"у", u"ой", u"е"};
    } else if (gender == u'с') {
      tail = {u"у", u"о", u"ом", u"е"};
    } else if (softStem) {
      tail = {u"ю", e[1], u"ем", u"е"};
    } else {
      tail = {u"у", u"", u"ом", u"е"};
    }
  } else if (isName && (softStem || e[1] == u"я")) {
    tail = {u"ям", u"", u"ями", u"ях"};
  } else {
    tail = {u"ам", u"", u"ами", u"ах"};
  }
  out[1] = e[form];
  out[2] = e[form == 3 ? 3 : form + 1];
  for (int c = 3; c <= 6; ++c) out[c] = extension + std::u16string(tail[c - 3]);
  if (form != 1) out[4] = e[form];
  return out;
}

// Country adjective (its root plus the ending of the form) declined by its
// last two letters.
std::u16string DeclineAdjective(const std::u16string& adjective, TCaseNumber c) {
  if (adjective.size() < 2) return adjective;
  const std::u16string own = adjective.substr(adjective.size() - 2);
  const std::u16string last2 = ToLower(own);
  std::array<std::u16string_view, 6> e;
  if (last2 == u"ий") e = {u"ий", u"ого", u"ому", u"ий", u"им", u"ом"};
  else if (last2 == u"ый") e = {u"ый", u"ого", u"ому", u"ый", u"ым", u"ом"};
  else if (last2 == u"ая") e = {u"ая", u"ой", u"ой", u"ую", u"ой", u"ой"};
  else if (last2 == u"ых") e = {u"ых", u"ых", u"ым", u"ых", u"ыми", u"ых"};
  else if (last2 == u"их" || last2 == u"ие") e = {own, u"их", u"им", own, u"ими", u"их"};
  else e = {u"", u"", u"", u"", u"", u""};
  return CutRight(adjective, 2) + std::u16string(e[c - 1]);
}

std::u16string Digits(uint64_t v) {
  std::u16string s;
  for (char ch : std::to_string(v)) s += static_cast<char16_t>(ch);
  return s;
}

} // namespace

// ---- TCurrency ----

TCurrency::TCurrency(const std::string& fileName, std::u16string_view iso) {
  if (fileName.empty()) {
    SetCurrencyDefault(iso);
    return;
  }
  FFileNdbk = fileName;
  TLoadCurrency::LoadCurrencyLine(*this, TLoadCurrency::LoadCurrencyFile(fileName), kDelimiter,
                                  iso);
}

void TCurrency::Clear() {
  const std::string file = FFileNdbk;
  *this = TCurrency();
  FFileNdbk = file;
}

void TCurrency::SetCurrencyDefault(std::u16string_view iso) {
  Clear();
  FSex = u"м";
  FCoin = true;
  if (iso == u"EUR") {
    FISO = u"EUR";
    FRootName = u"евро";
    FRootCoin = u"цент";
    FEndsCoin = {u"", u"", u"а", u"ов"};
  } else if (iso == u"USD") {
    FISO = u"USD";
    FRootName = u"доллар";
    FEndsName = {u"", u"", u"а", u"ов"};
    FRootCoin = u"цент";
    FEndsCoin = {u"", u"", u"а", u"ов"};
  } else {
    FISO = u"RUB";
    FRootName = u"рубл";
    FEndsName = {u"", u"ь", u"я", u"ей"};
    FRootCoin = u"копе";
    FEndsCoin = {u"", u"йка", u"йки", u"ек"};
  }
}

void TCurrency::SetISO(std::u16string_view iso) {
  *this = TCurrency(TLoadCurrency::FindCurrencyDic(), iso);
}

std::string TCurrency::FileNdbk() const {
  return FFileNdbk.empty() ? TLoadCurrency::FindCurrencyDic() : FFileNdbk;
}

std::u16string TCurrency::GetEndsCountry(int idx) const {
  return idx >= 1 && idx <= 3 ? FEndsCountry[idx] : std::u16string();
}
std::u16string TCurrency::GetEndsName(int idx) const {
  return idx >= 1 && idx <= 3 ? FEndsName[idx] : std::u16string();
}
std::u16string TCurrency::GetEndsCoin(int idx) const {
  return idx >= 1 && idx <= 3 ? FEndsCoin[idx] : std::u16string();
}

std::u16string TCurrency::GetNameCurrency(int idx) const {
  return Trim(FRootCountry + GetEndsCountry(idx) + u" " + FRootName + GetEndsName(idx) + u" " +
              FSuffix);
}

std::u16string TCurrency::GetShortNameCurrency(int idx) const {
  return Trim(FRootName + GetEndsName(idx) + u" " + FSuffix);
}

bool TCurrency::IsCurrency() const {
  if (!FISO.empty() && FISO[0] == u'#') return false;
  bool negative = false;
  if (ReadsAsInteger(FISO, negative)) return negative;
  return true;
}

// ---- TLoadCurrency ----

const std::vector<std::u16string>& BuiltInCurrencyLines() {
  static const std::vector<std::u16string> lines = {
      u"RUB,М,           ,  ,  ,  ,рубл     ,ь ,я ,ей,          ,копе    ,йка,йки,ек",
      u"EUR,М,           ,  ,  ,  ,евро     ,  ,  ,  ,          ,цент    ,   ,а  ,ов",
      u"USD,М,           ,  ,  ,  ,доллар   ,  ,а ,ов,США       ,цент    ,   ,а  ,ов",
  };
  return lines;
}

std::string TLoadCurrency::FindCurrencyDic() {
  for (ConfigRoot root : {ConfigRoot::Machine, ConfigRoot::User}) {
    const auto value = ReadConfigValue(root, u"CurrencyDic");
    if (value && !value->empty()) {
      const std::string path = Utf16ToUtf8(*value);
      if (FileExists(path)) return path;
    }
  }
  const std::string fallback = DeklinDataDir() + "Currency.txt";
  return FileExists(fallback) ? fallback : std::string();
}

std::vector<std::u16string> TLoadCurrency::LoadCurrencyFile(const std::string& fileName) {
  const std::string name = fileName.empty() ? FindCurrencyDic() : fileName;
  if (name.empty() || !FileExists(name)) return BuiltInCurrencyLines();
  std::u16string text;
  if (!ReadTextFile(name, text)) throw std::runtime_error("cannot read " + name);
  std::vector<std::u16string> lines = SplitLines(text);
  std::vector<std::u16string> kept;
  kept.reserve(lines.size());
  for (auto& line : lines) {
    if (Trim(line).empty() || line[0] == u';') continue;
    kept.push_back(std::move(line));
  }
  return kept;
}

int FindCurrencyLine(const std::vector<std::u16string>& lines, std::u16string_view text) {
  if (text.empty()) return -1;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(text) != std::u16string::npos) return static_cast<int>(i);
  return -1;
}

int IncIndex(int& index, int step) {
  index += step;
  return index;
}

bool TLoadCurrency::LoadCurrencyLine(TCurrency& currency, const std::vector<std::u16string>& lines,
                                     std::u16string_view delimiter, std::u16string_view iso) {
  const int index = FindCurrencyLine(lines, iso);
  if (index < 0) return true;
  const std::u16string& line = lines[index];
  if (line.empty() || line[0] == u';' || ExtractField(1, line, delimiter) != iso) return true;
  auto field = [&](int n) { return Trim(ExtractField(n, line, delimiter)); };

  const std::u16string sex = ToLower(field(2));
  if (sex.empty()) {
    currency.Clear();
    return false;
  }
  currency.FISO = std::u16string(iso);
  currency.FSex = sex.substr(0, 1);
  auto readRoot = [&](int rootField, std::u16string& root, std::array<std::u16string, 4>& ends) {
    root = field(rootField);
    ends = {};
    if (root.empty()) return;
    int counter = rootField;
    for (int form = 1; form <= 3; ++form) ends[form] = field(IncIndex(counter, 1));
  };
  readRoot(3, currency.FRootCountry, currency.FEndsCountry);
  readRoot(7, currency.FRootName, currency.FEndsName);
  currency.FSuffix = field(11);
  readRoot(12, currency.FRootCoin, currency.FEndsCoin);
  return true;
}

std::vector<std::u16string> TLoadCurrency::ListFirstFields(const std::vector<std::u16string>& lines,
                                                           std::u16string_view delimiter) {
  std::vector<std::u16string> codes;
  for (const auto& line : lines)
    if (!line.empty() && line[0] != u';') codes.push_back(ExtractField(1, line, delimiter));
  return codes;
}

std::vector<std::u16string> TLoadCurrency::GetListISO() {
  return ListFirstFields(LoadCurrencyFile(std::string()), kDelimiter);
}

std::u16string TLoadCurrency::NameCurrency(std::u16string_view iso) {
  const TCurrency currency(FindCurrencyDic(), Trim(iso));
  return currency.GetNameCurrency(1);
}

// ---- Amounts ----

std::u16string FractionDigitsText(long double value) {
  const std::u16string text = FormatGeneral(value);
  const size_t pos = text.find(u',');
  return pos == std::u16string::npos ? text : text.substr(pos + 1);
}

std::u16string CurrencyToWords(std::u16string_view iso, TCaseNumber caseNum, uint8_t numberMode,
                               int64_t value) {
  CheckCase(caseNum);
  const TCurrency currency(TLoadCurrency::FindCurrencyDic(), iso);
  std::u16string gender = currency.Sex().empty() ? std::u16string(u"м") : currency.Sex();
  if (GenderIndex(gender) < 0) gender = u"м";
  const char16_t genderChar = ToLowerChar(gender[0]);
  const bool coins = currency.CoinPresent();
  const bool money = currency.IsCurrency();

  // Round in fixed point, halves to the even neighbour: to kopecks with
  // coins, to whole units for money without coins.
  const bool negativeIn = value < 0;
  uint64_t magnitude = negativeIn ? uint64_t(0) - static_cast<uint64_t>(value)
                                  : static_cast<uint64_t>(value);
  const uint64_t unit = coins ? 100 : money ? 10000 : 1;
  if (unit > 1) {
    uint64_t q = magnitude / unit;
    const uint64_t r = magnitude % unit;
    if (r > unit / 2 || (r == unit / 2 && (q & 1))) ++q;
    magnitude = q * unit;
  }
  const bool negative = negativeIn && magnitude != 0;
  const uint64_t whole = magnitude / 10000;
  const uint64_t frac4 = magnitude % 10000;
  const long double amount =
      (negative ? -1.0L : 1.0L) * static_cast<long double>(magnitude) / 10000.0L;
  const std::u16string general = FormatGeneral(amount);
  const std::u16string digitsWhole = (negative ? u"-" : u"") + Digits(whole);

  TRangeEnds form = 3;
  std::u16string words;
  if (money) {
    std::u16string text = digitsWhole;
    if (frac4 != 0) {
      std::u16string f = Digits(10000 + frac4).substr(1);
      while (f.back() == u'0') f.pop_back();
      text += u',' + f;
    }
    words = NumberTextToWords(text, gender, coins ? 2 : 0, false, false, form);
  } else {
    words = NumberTextToWords(general, gender, 14, true, true, form);
    if (frac4 != 0) form = 1;
  }

  std::u16string coinDigits = u"00";
  if (coins) {
    const size_t pos = words.find(u" и ");
    if (pos != std::u16string::npos) {
      coinDigits = Trim(std::u16string_view(words).substr(pos + 3, 2));
      bool number = !coinDigits.empty();
      for (char16_t ch : coinDigits) number = number && IsDigit(ch);
      if (!number) coinDigits = FractionDigitsText(amount);
      coinDigits = PadText(coinDigits, 2, 1, u'0');
      words.resize(pos + 1);
    }
  }
  words = DeclineNumeral(words, caseNum, gender, false, false);

  // A fraction of a unit of measure takes the genitive: 2,5 метра.
  const TCaseNumber nounCase = !money && frac4 != 0 ? kGenitive : caseNum;
  std::u16string country;
  if (!currency.RootCountry().empty())
    country = DeclineAdjective(currency.RootCountry() + currency.GetEndsCountry(form), nounCase) +
              u" ";

  std::array<std::u16string, 4> nameEnds = currency.FEndsName;
  for (auto& e : nameEnds) e = Trim(e);
  std::u16string ext = nameEnds[form];
  if (ext == u"ок") ext = nameEnds[1];
  const Ends6 nameCases = NounEndings(nameEnds, form, genderChar, StemExtension(ext), true);
  std::u16string name = currency.RootName() + nameCases[nounCase] + u" ";
  if (!currency.Suffix().empty()) name += currency.Suffix() + u" ";

  std::u16string coin;
  if (coins) {
    const TRangeEnds coinForm = NumeralForm(coinDigits[0] - u'0', coinDigits[1] - u'0');
    std::array<std::u16string, 4> coinEnds = currency.FEndsCoin;
    for (auto& e : coinEnds) e = Trim(e);
    char16_t coinGender = u'м';
    if (!coinEnds[1].empty() && IsVowel(coinEnds[1].back()))
      coinGender = ToLowerChar(coinEnds[1].back()) == u'о' ? u'с' : u'ж';
    std::u16string coinExt = coinEnds[coinForm];
    if (coinExt == u"ек") coinExt = coinEnds[1];
    const Ends6 coinCases =
        NounEndings(coinEnds, coinForm, coinGender, StemExtension(coinExt), false);
    coin = coinDigits + u" " + currency.RootCoin() + coinCases[caseNum];
  }

  std::u16string numberPart;
  switch (numberMode) {
    case 0: numberPart = coins ? digitsWhole : general; break;
    case 1:
      numberPart = (coins || money ? digitsWhole : general) + u" (" + words + u")";
      break;
    case 2: numberPart = u"(" + words + u")"; break;
    case 3: numberPart = words; break;
    default: numberPart = digitsWhole; break;
  }
  return Trim(numberPart + u" " + country + name + coin);
}

} // namespace deklin
