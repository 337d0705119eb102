// The exported functions of libDeklinUC.so. Each one is a short frame around
// one engine call: RunExport (common.h) applies the buffer protocol and turns
// every failure into a result code, so no exception leaves the library.
#include "deklin.h"

#include <cstdint>
#include <string>

#include "common.h"
#include "exceptdict.h"
#include "fioparse.h"
#include "textutils.h"

#include "fiodecl.h"
#include "namedecl.h"
#include "nominative.h"
#include "phrase.h"
#include "appointment.h"
#include "numerals.h"
#include "currency.h"

using deklin::FromCStr;

namespace {

// Every export reads the exception dictionary as it stands when the call
// begins (see TDictCall).
template <class Core>
int32_t RunExport(char16_t* dest, int32_t* destLen, Core&& core) noexcept {
  // The TDictCall is made inside the lambda, so any exception from it or from core goes through
  // deklin::RunExport and becomes a result code; it is destroyed only after core has returned or
  // thrown.
  return deklin::RunExport(dest, destLen, [&]() -> std::u16string {
    const deklin::TDictCall call;
    return core();
  });
}

// Text as it arrives from documents, cleaned (see CleanInputText); `buf`
// holds it when it had to change.
struct Clean {
  // buf is filled only when cleaning changed the text, so text points either into buf or into the
  // caller's string; keep the Clean in place while text is used, since a copy's text still refers
  // to the original buffer.
  std::u16string buf;
  std::u16string_view text;
  // isName is true for the parts of a name and false for posts and offices.
  Clean(const char16_t* in, bool isName)
      : text(deklin::CleanInputText(FromCStr(in), buf, isName)) {}
};

// A full name in one string without a bracketed part: quotes or brackets around it and a comma
// or a full stop after it stay in place around the declined name.
template <class Core>
std::u16string Wrapped(std::u16string_view text, Core&& core) {
  const deklin::TNameWrap w = deklin::SplitNameWrap(text);
  // With nothing to keep around the name, or nothing left inside the wrapping, the whole text is
  // declined as it is.
  if ((w.prefix.empty() && w.suffix.empty()) || w.core.empty())
    return core(text);
  // Only the core is declined; the prefix and suffix are copied unchanged around it.
  std::u16string out(w.prefix);
  out += core(w.core);
  out += w.suffix;
  return out;
}

// A bracketed part inside or after the name (a former last name) is kept as
// written in its place.
template <class Core>
std::u16string WrappedName(const char16_t* in, Core&& core) {
  const Clean clean(in, true);
  deklin::TBracketPart bracket;
  // Without a bracketed part the cleaned text is declined; otherwise only the rest is declined and
  // the bracketed part is put back in its place.
  if (!deklin::SplitBracketPart(clean.text, bracket))
    return Wrapped(clean.text, core);
  return deklin::InsertBracketPart(Wrapped(bracket.rest, core), bracket);
}

}  // namespace

// The process-wide exception dictionary lives from load to unload.
__attribute__((constructor)) static void DeklinLoad() {
  // A failure is swallowed so that loading the library never throws; the exports that fetch the
  // dictionary below check it for null.
  try {
    deklin::CreateExceptionDict();
  } catch (...) {
  }
}

__attribute__((destructor)) static void DeklinUnload() {
  deklin::FreeExceptionDict();
}

// ---- Full names ----

int32_t GetFIODeklin(const char16_t* lastName, const char16_t* firstName,
                     const char16_t* middleName, uint8_t sex, int32_t caseNum,
                     char16_t* dest, int32_t* destLen) {
  // Each part is cleaned on its own, as a name.
  return RunExport(dest, destLen, [&]() -> std::u16string {
    const Clean last(lastName, true), first(firstName, true),
        middle(middleName, true);
    return deklin::DeclineFIO(last.text, first.text, middle.text, caseNum,
                              deklin::SexFromByte(sex));
  });
}

int32_t GetFIODeklinAS(const char16_t* lastName, const char16_t* firstName,
                       const char16_t* middleName, int32_t caseNum,
                       char16_t* dest, int32_t* destLen) {
  return RunExport(dest, destLen, [&]() -> std::u16string {
    const Clean last(lastName, true), first(firstName, true),
        middle(middleName, true);
    // The AS variants take no sex from the caller and pass an empty one to the engine.
    return deklin::DeclineFIO(last.text, first.text, middle.text, caseNum, u"");
  });
}

int32_t GetFIODeklinFS(const char16_t* fullName, uint8_t sex, int32_t caseNum,
                       char16_t* dest, int32_t* destLen) {
  return RunExport(dest, destLen, [&]() -> std::u16string {
    // The FS variants take the whole name in one string and keep its brackets, quotes and trailing
    // punctuation around the declined part.
    return WrappedName(fullName, [&](std::u16string_view name) {
      return deklin::DeclineFIOString(name, deklin::SexFromByte(sex), caseNum);
    });
  });
}

int32_t GetFIODeklinFSAS(const char16_t* fullName, int32_t caseNum,
                         char16_t* dest, int32_t* destLen) {
  return RunExport(dest, destLen, [&]() -> std::u16string {
    return WrappedName(fullName, [&](std::u16string_view name) {
      return deklin::DeclineFIOString(name, u"", caseNum);
    });
  });
}

int32_t GetIFDeklin(const char16_t* firstNames, const char16_t* lastName,
                    uint8_t sex, int32_t caseNum, char16_t* dest,
                    int32_t* destLen) {
  return RunExport(dest, destLen, [&]() -> std::u16string {
    const Clean first(firstNames, true), last(lastName, true);
    return deklin::DeclineIF(first.text, last.text, deklin::SexFromByte(sex),
                             caseNum);
  });
}

int32_t GetIFDeklinFS(const char16_t* text, uint8_t sex, int32_t caseNum,
                      char16_t* dest, int32_t* destLen) {
  return RunExport(dest, destLen, [&]() -> std::u16string {
    return WrappedName(text, [&](std::u16string_view name) {
      return deklin::DeclineIFString(name, deklin::SexFromByte(sex), caseNum);
    });
  });
}

int32_t GetNominativeDeklin(const char16_t* fullName, char16_t* dest,
                            int32_t* destLen) {
  return RunExport(dest, destLen, [&]() -> std::u16string {
    return WrappedName(fullName, [](std::u16string_view name) {
      return deklin::NominativeFIO(name);
    });
  });
}

// Returns DetectCase's value directly and writes no buffer; it cleans, strips the bracketed part
// and unwraps as WrappedName does before splitting into three parts, and any exception becomes
// kResInternal.
int32_t GetDeklinID(const char16_t* fullName) {
  try {
    const deklin::TDictCall call;
    std::u16string last, first, middle;
    const Clean clean(fullName, true);
    deklin::TBracketPart bracket;
    const std::u16string_view text =
        deklin::SplitBracketPart(clean.text, bracket) ? bracket.rest
                                                      : clean.text;
    deklin::SplitFIO(deklin::SplitNameWrap(text).core, last, first, middle);
    // The sex DetectCase writes here is not returned.
    char16_t sex = 0;
    return deklin::DetectCase(last, first, middle, sex);
  } catch (...) {
    return deklin::kResInternal;
  }
}

// ---- Posts and offices ----

int32_t GetAppointmentDeklin(const char16_t* post, int32_t caseNum,
                             char16_t* dest, int32_t* destLen) {
  return RunExport(dest, destLen, [&]() -> std::u16string {
    // The temporary Clean lives to the end of the full expression, so its text stays valid while
    // DeclineAppointment runs.
    return deklin::DeclineAppointment(Clean(post, false).text, caseNum);
  });
}

int32_t GetOfficeDeklin(const char16_t* office, int32_t caseNum, char16_t* dest,
                        int32_t* destLen) {
  return RunExport(dest, destLen, [&]() -> std::u16string {
    return deklin::DeclineOffice(Clean(office, false).text, caseNum);
  });
}

int32_t GetFullAppointmentDeklin(const char16_t* post, const char16_t* office,
                                 int32_t caseNum, char16_t* dest,
                                 int32_t* destLen) {
  return RunExport(dest, destLen, [&]() -> std::u16string {
    const Clean p(post, false), o(office, false);
    return deklin::DeclineFullAppointment(p.text, o.text, caseNum);
  });
}

// ---- Numbers, sums and currencies ----

int32_t NumberToString(long double value, int8_t gender, uint8_t fracDigits,
                       uint8_t stripZeros, uint8_t fracInWords, char16_t* dest,
                       int32_t* destLen) {
  return RunExport(dest, destLen, [&]() -> std::u16string {
    // form is passed as a local the caller never sees.
    deklin::TRangeEnds form = 3;
    return deklin::NumberToWords(deklin::GenderFromByte(gender), fracDigits,
                                 stripZeros != 0, value, fracInWords != 0,
                                 form);
  });
}

int32_t SumInWords(const char16_t* number, int8_t gender, uint8_t fracDigits,
                   uint8_t stripZeros, uint8_t fracInWords, char16_t* dest,
                   int32_t* destLen) {
  return RunExport(dest, destLen, [&]() -> std::u16string {
    deklin::TRangeEnds form = 3;
    return deklin::NumberTextToWords(FromCStr(number),
                                     deklin::GenderFromByte(gender), fracDigits,
                                     stripZeros != 0, fracInWords != 0, form);
  });
}

int32_t DoubleToVerbal(long double value, char16_t* dest, int32_t* destLen) {
  return RunExport(dest, destLen, [&]() -> std::u16string {
    return deklin::FloatToWords(value);
  });
}

int32_t DeclCurrency(int64_t value, const char16_t* iso, int32_t caseNum,
                     uint8_t numberMode, char16_t* dest, int32_t* destLen) {
  return RunExport(dest, destLen, [&]() -> std::u16string {
    // The case number is checked before the currency is looked up.
    deklin::CheckCase(caseNum);
    return deklin::CurrencyToWords(FromCStr(iso), caseNum, numberMode, value);
  });
}

int32_t DeclNumeral(const char16_t* numeral, int32_t caseNum, int8_t gender,
                    uint8_t ordinal, uint8_t animate, char16_t* dest,
                    int32_t* destLen) {
  return RunExport(dest, destLen, [&]() -> std::u16string {
    deklin::CheckCase(caseNum);
    return deklin::DeclineNumeral(FromCStr(numeral), caseNum,
                                  deklin::GenderFromByte(gender), ordinal != 0,
                                  animate != 0);
  });
}

// ---- Currency catalogue ----

int32_t GetCurrencyFile(char16_t* dest, int32_t* destLen) {
  return RunExport(dest, destLen, [&]() -> std::u16string {
    // The path comes from the engine in UTF-8 and goes out as UTF-16.
    return deklin::Utf8ToUtf16(deklin::TLoadCurrency::FindCurrencyDic());
  });
}

int32_t CatalogISO(char16_t* dest, int32_t* destLen) {
  return RunExport(dest, destLen, [&]() -> std::u16string {
    return deklin::CatalogueCodes();
  });
}

int32_t NameCurrency(const char16_t* iso, char16_t* dest, int32_t* destLen) {
  return RunExport(dest, destLen, [&]() -> std::u16string {
    return deklin::TLoadCurrency::NameCurrency(FromCStr(iso));
  });
}

// ---- Name parts ----

int32_t GetSex(const char16_t* middleName) {
  try {
    const char16_t sex = deklin::SexByPatronymic(FromCStr(middleName));
    // Returns 1 for a male patronymic, 0 for a female one and -1 when neither is found.
    return sex == deklin::kSexMaleChar     ? 1
           : sex == deklin::kSexFemaleChar ? 0
                                           : -1;
  } catch (...) {
    return deklin::kResInternal;
  }
}

int32_t GetFIOParts(const char16_t* fullName, TFIOParts* parts) {
  try {
    // A null parts pointer returns kResTruncated without splitting.
    if (!parts) return deklin::kResTruncated;
    std::u16string last, first, middle;
    // The name is split as given, without the cleaning, bracket or wrapping steps of GetDeklinID.
    deklin::SplitFIO(FromCStr(fullName), last, first, middle);
    return deklin::StoreFIOParts(last, first, middle, *parts);
  } catch (...) {
    return deklin::kResInternal;
  }
}

int32_t FormingFIO(const char16_t* text, char16_t* dest, int32_t* destLen) {
  return RunExport(dest, destLen, [&]() -> std::u16string {
    return deklin::FormFIOOrder(FromCStr(text));
  });
}

// ---- Exception dictionary ----

uint8_t UpdateExceptions(void) {
  try {
    deklin::TExceptionDict* dict = deklin::ExceptionDict();
    // Returns 1 only when a dictionary exists and its update succeeds; no dictionary, a failed
    // update and an exception all give 0.
    return dict && dict->UpdateExceptions() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int32_t GetExceptionsFileName(char16_t* dest, int32_t* destLen) {
  return RunExport(dest, destLen, [&]() -> std::u16string {
    deklin::TExceptionDict* dict = deklin::ExceptionDict();
    // With no dictionary the result is an empty string, not an error code.
    return dict ? deklin::Utf8ToUtf16(dict->FileName()) : std::u16string();
  });
}

uint8_t SetDictionary(const char16_t* fileName) {
  try {
    deklin::TExceptionDict* dict = deklin::ExceptionDict();
    // The UTF-16 name is turned into UTF-8 before the dictionary takes it, and 1 is returned only
    // when assigning and updating succeed.
    return dict && dict->AssignAndUpdate(
                       deklin::Utf16ToUtf8(FromCStr(fileName)))
               ? 1
               : 0;
  } catch (...) {
    return 0;
  }
}
