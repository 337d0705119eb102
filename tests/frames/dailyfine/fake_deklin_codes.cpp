// A stand-in for the declension library whose answers the test sets: the result
// code, the length it reports and how long a buffer it needs.
#include <cstdint>
#include <string>

namespace {
std::int32_t g_code = 0;
std::int32_t g_sex = -1;
std::uint8_t g_update = 1;
std::int32_t g_needed = 0;       // > 0: answer -3 while the capacity is smaller
std::int32_t g_reportedLen = -1; // other than -1: report this length instead of the real one
std::int32_t g_calls = 0;
std::int32_t g_lastCapacity = -1;
bool g_lastNameNull = false;
std::u16string g_lastName;
} // namespace

#define FAKE_API extern "C" __attribute__((visibility("default")))

FAKE_API void FakeConfigure(std::int32_t code, std::int32_t sex, std::uint8_t update, std::int32_t needed,
                            std::int32_t reportedLen)
{
    g_code = code;
    g_sex = sex;
    g_update = update;
    g_needed = needed;
    g_reportedLen = reportedLen;
    g_calls = 0;
    g_lastCapacity = -1;
}
FAKE_API std::int32_t FakeCalls()
{
    return g_calls;
}
FAKE_API std::int32_t FakeLastCapacity()
{
    return g_lastCapacity;
}
FAKE_API bool FakeLastNameNull()
{
    return g_lastNameNull;
}

FAKE_API std::int32_t GetSex(const char16_t *)
{
    return g_sex;
}
// No dictionary configured.
FAKE_API std::int32_t GetExceptionsFileName(char16_t *dest, std::int32_t *destLen)
{
    if (*destLen > 0)
        dest[0] = u'\0';
    *destLen = 0;
    return 0;
}
FAKE_API std::uint8_t UpdateExceptions()
{
    return g_update;
}

// Writes "<name> (sex, case)" so the test sees what arrived.
FAKE_API std::int32_t GetFIODeklinFS(const char16_t *fullName, std::uint8_t sex, std::int32_t caseNum, char16_t *dest,
                                     std::int32_t *destLen)
{
    ++g_calls;
    g_lastNameNull = fullName == nullptr;
    g_lastCapacity = *destLen;
    if (g_code != 0)
        return g_code;
    if (g_needed > 0 && *destLen < g_needed)
        return -3;
    std::u16string out = fullName ? fullName : u"";
    out += u"|" + std::u16string(1, char16_t(u'0' + (sex ? 1 : 0))) + std::u16string(1, char16_t(u'0' + caseNum));
    std::int32_t n = 0;
    for (; n < *destLen && n < std::int32_t(out.size()); ++n)
        dest[n] = out[std::size_t(n)];
    *destLen = g_reportedLen != -1 ? g_reportedLen : n;
    return 0;
}
