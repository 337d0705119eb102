// GetFIODeklinFS through the exported C interface: a thousand varied full
// names (men and women, initials, double last names, Turkic patronymics,
// short foreign names), each in all six cases, as the program calls it for
// court documents. Run first as the library starts (no dictionary unless the
// machine configuration names one), then with the dictionary that ships with
// the library.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "deklin.h"

namespace {

// One generated full name together with the sex flag that is handed to GetFIODeklinFS unchanged.
struct Name
{
    std::u16string text;
    // 1 for a man's name, 0 for a woman's, taken from the parity of the drawn kind.
    uint8_t male;
};

// Surnames that keep one form for both sexes, such as Кочубей, Гоголь, Черных or Цой, stand in
// both lists, so they are declined as either sex.
const std::vector<std::u16string> kLastM = {
    u"Иванов",     u"Петров",     u"Сидоров", u"Кузнецов",   u"Смирнов",   u"Толстой",   u"Горький",   u"Крайний",
    u"Кочубей",    u"Гоголь",     u"Бондарь", u"Шевченко",   u"Черных",    u"Пушкин",    u"Лермонтов", u"Рабинович",
    u"Гудок",      u"Боец",       u"Стрелец", u"Песец",      u"Сковорода", u"Ковальски", u"Задорный",  u"Дарвин",
    u"Дюма",       u"Мамедов",    u"Алиев",   u"Ким",        u"Цой",       u"Шульц",     u"Левша",     u"Зозуля",
    u"Белых",      u"Жуков",      u"Соколов", u"Лебедев",    u"Новиков",   u"Морозов",   u"Волков",    u"Зайцев",
    u"Павлов",     u"Семенов",    u"Голубев", u"Виноградов", u"Богданов",  u"Воробьев",  u"Лев",       u"Кравец",
    u"Джугашвили", u"Шеварднадзе"};
const std::vector<std::u16string> kLastW = {
    u"Иванова",   u"Петрова",  u"Сидорова", u"Кузнецова", u"Смирнова", u"Толстая",  u"Горькая",     u"Крайняя",
    u"Кочубей",   u"Гоголь",   u"Бондарь",  u"Шевченко",  u"Черных",   u"Пушкина",  u"Лермонтова",  u"Рабинович",
    u"Ковальска", u"Лисицына", u"Калина",   u"Дюма",      u"Мамедова", u"Алиева",   u"Ким",         u"Цой",
    u"Шульц",     u"Левша",    u"Зозуля",   u"Белых",     u"Жукова",   u"Соколова", u"Лебедева",    u"Новикова",
    u"Морозова",  u"Волкова",  u"Зайцева",  u"Павлова",   u"Семенова", u"Голубева", u"Виноградова", u"Богданова",
    u"Воробьева", u"Рыжая",    u"Синяя",    u"Гарсиа"};
const std::vector<std::u16string> kFirstM = {u"Иван",   u"Пётр",    u"Сергей",    u"Алексей", u"Николай", u"Василий",
                                             u"Игорь",  u"Никита",  u"Илья",      u"Лев",     u"Павел",   u"Михаил",
                                             u"Андрей", u"Дмитрий", u"Александр", u"Юрий",    u"Олег",    u"Фома",
                                             u"Кузьма", u"Рашид",   u"Данило",    u"Жан-Поль"};
const std::vector<std::u16string> kFirstW = {u"Анна",    u"Мария", u"Ольга",    u"Любовь",     u"Наталья",   u"Елена",
                                             u"Татьяна", u"Ирина", u"Светлана", u"Юлия",       u"Екатерина", u"Дарья",
                                             u"Ксения",  u"Лейла", u"Нина",     u"Анна-Мария", u"Кармен"};
const std::vector<std::u16string> kMiddleM = {u"Иванович",   u"Петрович",  u"Сергеевич", u"Алексеевич", u"Николаевич",
                                              u"Васильевич", u"Игоревич",  u"Ильич",     u"Львович",    u"Павлович",
                                              u"Михайлович", u"Андреевич", u"Мамед оглы"};
const std::vector<std::u16string> kMiddleW = {u"Ивановна",   u"Петровна",  u"Сергеевна",  u"Алексеевна", u"Николаевна",
                                              u"Васильевна", u"Игоревна",  u"Ильинична",  u"Львовна",    u"Павловна",
                                              u"Михайловна", u"Андреевна", u"Гейдар кызы"};
const std::vector<std::u16string> kForeign = {u"Ли Сяо", u"Ким Чен", u"Пак Ин", u"Ван Мин", u"Нгуен Ван"};

std::vector<Name> Names()
{
    std::mt19937 rng(20261217);
    auto pick = [&rng](const std::vector<std::u16string> &v) -> const std::u16string & {
        // Draws a uniform index from 0 to size minus 1, so every list must be non-empty; it
        // returns a reference into the list rather than a copy.
        return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)];
    };
    std::vector<Name> names;
    names.reserve(1000);
    while (names.size() < 1000) {
        const int kind = std::uniform_int_distribution<int>(0, 99)(rng);
        const bool male = kind % 2 == 0;
        const auto &last = male ? kLastM : kLastW;
        const auto &first = male ? kFirstM : kFirstW;
        const auto &middle = male ? kMiddleM : kMiddleW;
        std::u16string t;
        if (kind < 65) {
            t = pick(last) + u" " + pick(first) + u" " + pick(middle);
        } else if (kind < 77) {
            // Initials, joined or apart.
            std::u16string f = pick(first).substr(0, 1), m = pick(middle).substr(0, 1);
            // A kind not divisible by 3 gives spaced initials such as "И. П."; otherwise they are
            // joined as "И.П.". For example, kind 66 is joined and kind 67 is spaced.
            t = pick(last) + (kind % 3 ? u" " + f + u". " + m + u"." : u" " + f + u"." + m + u".");
        } else if (kind < 87) {
            t = pick(last) + u"-" + pick(last) + u" " + pick(first) + u" " + pick(middle);
        } else if (kind < 93) {
            t = pick(last) + u" " + pick(first);
        } else {
            t = pick(kForeign);
        }
        names.push_back({t, uint8_t(male ? 1 : 0)});
    }
    return names;
}

void Run(benchmark::State &state)
{
    // Being static, the list is built once and shared by both benchmarks, so they decline exactly
    // the same names.
    static const std::vector<Name> names = Names();
    char16_t buf[256];
    size_t i = 0;
    // Each name goes through cases 1 to 6 before the next one, and after the last name the loop
    // wraps to the first, so a full pass takes 6000 iterations.
    int32_t caseNum = 1;
    for (auto _ : state) {
        const Name &n = names[i];
        // len is reset to the buffer's capacity before every call because it is passed by pointer
        // and may be rewritten.
        int32_t len = 256;
        const int32_t rc = GetFIODeklinFS(n.text.c_str(), n.male, caseNum, buf, &len);
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(buf);
        if (++caseNum > 6) {
            caseNum = 1;
            if (++i == names.size())
                i = 0;
        }
    }
    // Each iteration counts as one item, that is, one name in one case.
    state.SetItemsProcessed(state.iterations());
}

void BM_GetFIODeklinFS(benchmark::State &state)
{
    char16_t file[1024];
    int32_t len = 1024;
    GetExceptionsFileName(file, &len);
    // A length of 0 from GetExceptionsFileName is read as no dictionary file being named.
    state.SetLabel(len == 0 ? "no dictionary" : "configured dictionary");
    Run(state);
}
BENCHMARK(BM_GetFIODeklinFS);

void BM_GetFIODeklinFS_ShippedDictionary(benchmark::State &state)
{
    // Loading the shipped dictionary changes library state for the rest of the process, which is
    // why this runs after the plain benchmark, in registration order.
    if (!SetDictionary(DEKLIN_SHIPPED_DIC)) {
        state.SkipWithError("the shipped dictionary could not be loaded");
        return;
    }
    Run(state);
}
BENCHMARK(BM_GetFIODeklinFS_ShippedDictionary);

} // namespace

BENCHMARK_MAIN();
