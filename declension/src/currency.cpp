#include "currency.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "textutils.h"

namespace deklin {

namespace {

constexpr std::u16string_view kDelimiter = u",";

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsVowel(char16_t c) {
  return kVowels.find(ToLowerChar(c)) != std::u16string_view::npos;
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

// Appends the ending of one case of a counted noun (currency name or coin)
// in number form `form`; e[1..3] are the noun's endings of the three forms.
// Names follow a soft stem (рубль, рупия); coins always take the hard
// endings. A noun without endings is indeclinable (евро).
void AppendNounEnding(std::u16string& out,
                      const std::array<std::u16string, 4>& e, TRangeEnds form,
                      char16_t gender, bool isName, TCaseNumber c) {
  if (e[1].empty() && e[2].empty() && e[3].empty()) return;
  if (c == kNominative || (c == kAccusative && form != 1)) {
    out.append(e[form]);
    return;
  }
  if (c == kGenitive) {
    out.append(e[form == 3 ? 3 : form + 1]);
    return;
  }
  // The stem extension: the form's ending ("ок" of the name and "ек" of the
  // coin read as the first form's) without its final vowel.
  std::u16string_view ext = e[form];
  if (ext == (isName ? u"ок" : u"ек")) ext = e[1];
  if (!ext.empty() && IsVowel(ext.back()))
    ext.remove_suffix(1);
  else
    ext = {};
  out.append(ext);

  const bool softStem = isName && (e[1] == u"ь" || e[1] == u"й");
  std::array<std::u16string_view, 4> tail;  // cases 3..6
  if (form == 1) {
    if (gender == u'ж') {
      if (isName && e[1] == u"я")
        tail = {u"и", u"ю", u"ей", u"и"};
      else
        tail = {u"е", u"у", u"ой", u"е"};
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
  out.append(tail[c - 3]);
}

// The country adjective (its root plus the ending of the form) that ends
// `text` from position `at`, declined by its last two letters.
void DeclineAdjectiveInPlace(std::u16string& text, size_t at, TCaseNumber c) {
  if (text.size() < at + 2) return;
  const char16_t own[2] = {text[text.size() - 2], text[text.size() - 1]};
  const char16_t lower[2] = {ToLowerChar(own[0]), ToLowerChar(own[1])};
  const std::u16string_view last2(lower, 2);
  const std::u16string_view ownText(own, 2);
  std::array<std::u16string_view, 6> e;
  if (last2 == u"ий")
    e = {u"ий", u"ого", u"ому", u"ий", u"им", u"ом"};
  else if (last2 == u"ый")
    e = {u"ый", u"ого", u"ому", u"ый", u"ым", u"ом"};
  else if (last2 == u"ая")
    e = {u"ая", u"ой", u"ой", u"ую", u"ой", u"ой"};
  else if (last2 == u"ых")
    e = {u"ых", u"ых", u"ым", u"ых", u"ыми", u"ых"};
  else if (last2 == u"их" || last2 == u"ие")
    e = {ownText, u"их", u"им", ownText, u"ими", u"их"};
  else
    e = {u"", u"", u"", u"", u"", u""};
  text.resize(text.size() - 2);
  text.append(e[c - 1]);  // (views the local copies, not the text)
}

}  // namespace

// ---- TCurrency ----

TCurrency::TCurrency(const std::string& fileName, std::u16string_view iso) {
  if (fileName.empty()) {
    SetCurrencyDefault(iso);
    return;
  }
  FFileNdbk = fileName;
  TLoadCurrency::LoadCurrencyLine(
      *this, TLoadCurrency::LoadCurrencyFile(fileName), kDelimiter, iso);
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
  return Trim(FRootCountry + GetEndsCountry(idx) + u" " + FRootName +
              GetEndsName(idx) + u" " + FSuffix);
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
      u"RUB,М,           ,  ,  ,  ,рубл     ,ь ,я ,ей,          ,копе    "
      u",йка,йки,ек",
      u"EUR,М,           ,  ,  ,  ,евро     ,  ,  ,  ,          ,цент    ,   "
      u",а  ,ов",
      u"USD,М,           ,  ,  ,  ,доллар   ,  ,а ,ов,США       ,цент    ,   "
      u",а  ,ов",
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

std::vector<std::u16string> TLoadCurrency::LoadCurrencyFile(
    const std::string& fileName) {
  const std::string name = fileName.empty() ? FindCurrencyDic() : fileName;
  if (name.empty() || !FileExists(name)) return BuiltInCurrencyLines();
  std::u16string text;
  const ReadStatus status = LoadTextFile(name, text);
  // Gone since it was found: as if there were none.
  if (status == ReadStatus::Missing) return BuiltInCurrencyLines();
  // Refused rather than replaced by the built-in currencies: a wrong name of
  // money in a document is worse than none.
  if (status == ReadStatus::Changing)
    throw ECatalogueChanging("currency catalogue " + name + ": " +
                             ReadStatusText(status));
  if (status != ReadStatus::Ok)
    throw std::runtime_error("currency catalogue " + name + ": " +
                             ReadStatusText(status));
  std::vector<std::u16string> lines = SplitLines(text);
  std::vector<std::u16string> kept;
  kept.reserve(lines.size());
  for (auto& line : lines) {
    if (Trim(line).empty() || line[0] == u';') continue;
    kept.push_back(std::move(line));
  }
  return kept;
}

int FindCurrencyLine(const std::vector<std::u16string>& lines,
                     std::u16string_view text) {
  if (text.empty()) return -1;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(text) != std::u16string::npos) return static_cast<int>(i);
  return -1;
}

int IncIndex(int& index, int step) {
  index += step;
  return index;
}

bool TLoadCurrency::LoadCurrencyLine(TCurrency& currency,
                                     const std::vector<std::u16string>& lines,
                                     std::u16string_view delimiter,
                                     std::u16string_view iso) {
  const int index = FindCurrencyLine(lines, iso);
  if (index < 0) return true;
  const std::u16string& line = lines[index];
  if (line.empty() || line[0] == u';' ||
      ExtractField(1, line, delimiter) != iso)
    return true;
  auto field = [&](int n) { return Trim(ExtractField(n, line, delimiter)); };

  const std::u16string sex = ToLower(field(2));
  if (sex.empty()) {
    currency.Clear();
    return false;
  }
  currency.FISO = std::u16string(iso);
  currency.FSex = sex.substr(0, 1);
  auto readRoot = [&](int rootField, std::u16string& root,
                      std::array<std::u16string, 4>& ends) {
    root = field(rootField);
    ends = {};
    if (root.empty()) return;
    int counter = rootField;
    for (int form = 1; form <= 3; ++form)
      ends[form] = field(IncIndex(counter, 1));
  };
  readRoot(3, currency.FRootCountry, currency.FEndsCountry);
  readRoot(7, currency.FRootName, currency.FEndsName);
  currency.FSuffix = field(11);
  readRoot(12, currency.FRootCoin, currency.FEndsCoin);
  return true;
}

std::vector<std::u16string> TLoadCurrency::ListFirstFields(
    const std::vector<std::u16string>& lines, std::u16string_view delimiter) {
  std::vector<std::u16string> codes;
  for (const auto& line : lines)
    if (!line.empty() && line[0] != u';')
      codes.push_back(ExtractField(1, line, delimiter));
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

// ---- The catalogue as amounts see it ----
//
// Searching the configuration and the data folder costs several system calls,
// more than writing an amount itself, so amounts work on a snapshot of the
// catalogue that is searched and checked again at most every
// kRecheckInterval, and at once when the environment that locates the files
// changes. A changed or replaced catalogue file is read again.
namespace {

constexpr auto kRecheckInterval = std::chrono::milliseconds(100);

struct FileStamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.dev = st.st_dev;
  stamp.ino = st.st_ino;
  stamp.size = st.st_size;
  stamp.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

// The environment variables that decide where the files are looked for,
// read in one pass over the environment (a change of HOME or
// XDG_CONFIG_HOME is seen at the next check).
constexpr size_t kLocatingCount = 3;
using LocatingValues = std::array<const char*, kLocatingCount>;

LocatingValues LocatingEnvironment() {
  static constexpr std::string_view names[kLocatingCount] = {
      "CONFIG=", "USER_CONFIG=", "DATA_DIR="};
  LocatingValues values{};
  for (char** entry = environ; entry && *entry; ++entry) {
    const char* var = *entry;
    if (var[0] != 'D' || std::strncmp(var, "DEKLIN_", 7) != 0) continue;
    for (size_t i = 0; i < kLocatingCount; ++i)
      if (std::strncmp(var + 7, names[i].data(), names[i].size()) == 0)
        values[i] = var + 7 + names[i].size();
  }
  return values;
}

class CatalogueCache {
 public:
  std::shared_ptr<const TCurrency> Currency(std::u16string_view iso) {
    std::lock_guard<std::mutex> lock(m_);
    Refresh();
    auto it = currencies_.find(std::u16string(iso));
    if (it != currencies_.end()) return it->second;
    if (currencies_.size() >= 256) currencies_.clear();
    auto currency = std::make_shared<TCurrency>();
    if (lines_) {
      currency->FFileNdbk = path_;
      TLoadCurrency::LoadCurrencyLine(*currency, *lines_, kDelimiter, iso);
    } else {
      currency->SetCurrencyDefault(iso);
    }
    currencies_.emplace(std::u16string(iso), currency);
    return currency;
  }

  // The codes of the snapshot, each followed by CR LF.
  std::shared_ptr<const std::u16string> Codes() {
    std::lock_guard<std::mutex> lock(m_);
    Refresh();
    if (!codes_) {
      auto codes = std::make_shared<std::u16string>();
      for (const auto& code : TLoadCurrency::ListFirstFields(
               lines_ ? *lines_ : BuiltInCurrencyLines(), kDelimiter))
        *codes += code + u"\r\n";
      codes_ = std::move(codes);
    }
    return codes_;
  }

 private:
  bool SameEnvironment(const LocatingValues& values) const {
    for (size_t i = 0; i < kLocatingCount; ++i) {
      if ((values[i] != nullptr) != env_[i].has_value()) return false;
      if (values[i] && *env_[i] != values[i]) return false;
    }
    return true;
  }

  void Refresh() {
    const auto now = std::chrono::steady_clock::now();
    const LocatingValues values = LocatingEnvironment();
    if (loaded_ && now - checked_ < kRecheckInterval && SameEnvironment(values))
      return;
    for (size_t i = 0; i < kLocatingCount; ++i)
      env_[i] =
          values[i] ? std::optional<std::string>(values[i]) : std::nullopt;
    const std::string path = TLoadCurrency::FindCurrencyDic();
    const FileStamp stamp = StampOf(path);
    if (!loaded_ || path != path_ || !(stamp == stamp_)) {
      std::shared_ptr<const std::vector<std::u16string>> lines;
      const bool hadSame = loaded_ && path == path_ && lines_;
      try {
        if (!path.empty())
          lines = std::make_shared<const std::vector<std::u16string>>(
              TLoadCurrency::LoadCurrencyFile(path));
      } catch (const ECatalogueChanging&) {
        // Still being rewritten: the last whole version of the same file
        // stays in use, and the file is checked again next time.
        if (!hadSame) throw;
        checked_ = std::chrono::steady_clock::now();
        return;
      }
      // A catalogue that lists nothing where it listed currencies is one
      // caught between being emptied and written again.
      if (hadSame && lines && lines->empty() && !lines_->empty()) {
        checked_ = std::chrono::steady_clock::now();
        return;
      }
      loaded_ = false;
      currencies_.clear();
      codes_.reset();
      lines_ = std::move(lines);
      path_ = path;
      stamp_ = stamp;
      loaded_ = true;
    }
    checked_ = now;
  }

  std::mutex m_;
  bool loaded_ = false;
  std::chrono::steady_clock::time_point checked_;
  std::array<std::optional<std::string>, kLocatingCount> env_;
  std::string path_;
  FileStamp stamp_;
  std::shared_ptr<const std::vector<std::u16string>>
      lines_;                                    // null: built-in currencies
  std::shared_ptr<const std::u16string> codes_;  // null: not listed yet
  std::unordered_map<std::u16string, std::shared_ptr<const TCurrency>>
      currencies_;
};

CatalogueCache& Catalogue() {
  static CatalogueCache cache;
  return cache;
}

}  // namespace

// The codes come from the snapshot amounts use, so a catalogue being
// rewritten is listed whole, as before or as after, never torn.
std::u16string CatalogueCodes() { return *Catalogue().Codes(); }

std::u16string CurrencyToWords(std::u16string_view iso, TCaseNumber caseNum,
                               uint8_t numberMode, int64_t value) {
  CheckCase(caseNum);
  const std::shared_ptr<const TCurrency> found = Catalogue().Currency(iso);
  const TCurrency& currency = *found;
  std::u16string_view gender = currency.Sex();
  if (GenderIndex(gender) < 0) gender = u"м";  // empty or unknown
  const char16_t genderChar = ToLowerChar(gender[0]);
  const bool coins = currency.CoinPresent();
  // A code the catalogue lacks leaves the currency empty: the amount is then
  // written exactly, as a number without a name.
  const bool money = !currency.ISO().empty() && currency.IsCurrency();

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
  const uint64_t frac4 = magnitude % 10000;
  const long double amount = (negative ? -1.0L : 1.0L) *
                             static_cast<long double>(magnitude) / 10000.0L;

  // D: the digits of the whole part, with the sign.
  char16_t digitsBuf[24];
  size_t digitsLen = 0;
  {
    char16_t rev[20];
    size_t n = 0;
    uint64_t whole = magnitude / 10000;
    do {
      rev[n++] = static_cast<char16_t>(u'0' + whole % 10);
      whole /= 10;
    } while (whole);
    if (negative) digitsBuf[digitsLen++] = u'-';
    while (n) digitsBuf[digitsLen++] = rev[--n];
  }
  const std::u16string_view digitsWhole(digitsBuf, digitsLen);
  const std::u16string_view wholeDigits = digitsWhole.substr(negative ? 1 : 0);
  std::u16string general;  // the amount in the general format, when needed
  auto generalText = [&]() -> const std::u16string& {
    if (general.empty()) general = FormatGeneral(amount);
    return general;
  };

  // Form of the last group, coin digits and, for units, the declined words.
  TRangeEnds form = 3;
  std::u16string unitWords;
  char16_t coinDigits[2] = {u'0', u'0'};
  if (money) {
    const size_t n = wholeDigits.size();
    form = NumeralForm(n > 1 ? wholeDigits[n - 2] - u'0' : 0,
                       wholeDigits[n - 1] - u'0');
    const uint64_t cents = frac4 / 100;
    coinDigits[0] = static_cast<char16_t>(u'0' + cents / 10);
    coinDigits[1] = static_cast<char16_t>(u'0' + cents % 10);
  } else {
    unitWords = NumberTextToWords(generalText(), gender, 14, true, true, form);
    if (frac4 != 0) form = 1;
    if (coins) {
      const size_t pos = unitWords.find(u" и ");
      if (pos != std::u16string::npos) {
        std::u16string digits =
            Trim(std::u16string_view(unitWords).substr(pos + 3, 2));
        bool number = !digits.empty();
        for (char16_t ch : digits) number = number && IsDigit(ch);
        if (!number) digits = FractionDigitsText(amount);
        digits = PadText(digits, 2, 1, u'0');
        coinDigits[0] = digits[0];
        coinDigits[1] = digits[1];
        unitWords.resize(pos + 1);
      }
    }
    unitWords = DeclineNumeral(unitWords, caseNum, gender, false, false);
  }

  std::u16string result;
  result.reserve(224);
  auto appendWords = [&] {
    if (!money) {
      result.append(unitWords);
      return;
    }
    if (negative) result.append(u"минус ");
    TRangeEnds unused = 3;
    AppendDeclinedWholeWords(result, wholeDigits, gender, caseNum, unused);
    while (!result.empty() && result.back() == u' ') result.pop_back();
  };
  switch (numberMode) {
    case 0:
      if (coins)
        result.append(digitsWhole);
      else
        result.append(generalText());
      break;
    case 1:
      if (coins || money)
        result.append(digitsWhole);
      else
        result.append(generalText());
      result.append(u" (");
      appendWords();
      result.append(u")");
      break;
    case 2:
      result.append(u"(");
      appendWords();
      result.append(u")");
      break;
    case 3:
      appendWords();
      break;
    default:
      result.append(digitsWhole);
      break;
  }
  result += u' ';

  // A fraction of a unit of measure takes the genitive: 2,5 метра. After
  // тысяча, миллион ... and ноль the counted noun is in the genitive plural in
  // every case: одной тысяче рублей, нолем рублей.
  const bool afterPowerOrZero =
      wholeDigits == u"0" ||
      (wholeDigits.size() > 3 &&
       wholeDigits.substr(wholeDigits.size() - 3) == u"000");
  const TCaseNumber nounCase =
      (!money && frac4 != 0) || afterPowerOrZero ? kGenitive : caseNum;
  if (!currency.RootCountry().empty()) {
    const size_t at = result.size();
    result.append(currency.RootCountry()).append(currency.FEndsCountry[form]);
    DeclineAdjectiveInPlace(result, at, nounCase);
    result += u' ';
  }
  // Catalogue fields are trimmed when read.
  result.append(currency.RootName());
  AppendNounEnding(result, currency.FEndsName, form, genderChar, true,
                   nounCase);
  result += u' ';
  if (!currency.Suffix().empty()) result.append(currency.Suffix()).append(u" ");

  if (coins) {
    const TRangeEnds coinForm =
        NumeralForm(coinDigits[0] - u'0', coinDigits[1] - u'0');
    const std::u16string& coin1 = currency.FEndsCoin[1];
    char16_t coinGender = u'м';
    if (!coin1.empty() && IsVowel(coin1.back()))
      coinGender = ToLowerChar(coin1.back()) == u'о' ? u'с' : u'ж';
    result.append(coinDigits, 2).append(u" ").append(currency.RootCoin());
    AppendNounEnding(result, currency.FEndsCoin, coinForm, coinGender, false,
                     caseNum);
  }

  size_t b = 0, e = result.size();
  while (b < e && result[b] <= 0x20) ++b;
  while (e > b && result[e - 1] <= 0x20) --e;
  result.erase(e);
  result.erase(0, b);
  return result;
}

}  // namespace deklin
