#!/usr/bin/env python3
"""Builds the name list that decline-forms.py declines.

Usage: decline-names.py DICTIONARY [PACKAGES_DIR] > LIST

Sources: the entries of the library's own dictionary, a short list of
posts, offices and Turkic names written here, and, when PACKAGES_DIR is
given, the name lists of npm packages unpacked under it (they are read in
place and never copied into the repository); scripts/decline-firstnames.sh
PACKAGES_DIR lays them out:
  PACKAGES_DIR/russian_name/json/{names,surnames}_{male,female}.json
  PACKAGES_DIR/faker-persons.tsv   "first_name.male<TAB>Name" lines dumped
                                   from @faker-js/faker locales (ru, uk, az,
                                   hy)
Only Cyrillic words are kept; every line is printed once.
"""
import json
import os
import re
import sys

CYR = re.compile(r"^[А-ЯЁа-яё][А-ЯЁа-яё'’ -]*$")

POSTS = """судья
судебный пристав-исполнитель
старший судебный пристав
помощник прокурора района
генеральный директор
флигель-адъютант
посол
чтец
гонец
новосел
жрец
мудрец
главный бухгалтер
председатель правления
индивидуальный предприниматель
начальник отдела
временно исполняющий обязанности начальника
заведующий лабораторией
заведующий лабораторией судебной экспертизы
управляющий компанией
командующий армией
заведующая канцелярией
третье лицо
третья сторона
шнурок
сурок
ледок
храбрец
челнок
индивидуальный предприниматель Иванов""".split("\n")

OFFICES = """ТУ Росимущества в Московской области
МТУ Росимущества в городе Москве и Московской области
Территориальное управление Росимущества
ПАО Сбербанк
АО Тинькофф Банк
ООО «Ромашка»
ПАО «Сбербанк России»
АО «Альфа-Банк»
ИП Иванов
ИП Соколов Игорь
ИП Мамедова Айтен Рамиз кызы
ИП Юлдашев Бобур Алишер угли
глава КФХ Мамедов Али Тофик оглы
Межрайонная ИФНС России № 5
ГУ ФССП России по Москве
Арбитражный суд города Москвы
Тверской районный суд города Москвы""".split("\n")

# Full names written as one text, sex read from them.
FULL = """Рахимов Бобур Алишер угли
Рахимова Дилноза Алишер кизи
Мамедов Али Тофик оглы
Мамедова Лейла Тофик кызы
Алиева Айнур Вагиф гызы
Гасанов Эльчин Вагиф оглу
Кох Рамиль
Тен Марсель
Шмидт Шарль
Алиев Хамза Магомедович
Алиев Иса Магомедович
Алиев Муса Магомедович
Алиев Мирза Магомедович
Асланбек Иванов
Лебедев-Кумач Василий Иванович
«Романов» Глеб Олегович
Ибн Сина
Абу Али ибн Сина
Новачек Иржи
Томашек Ян
Гашек Ярослав
Чапек Карел
Волчок Иван Петрович
Комаров Тимур
Ковалек Петр Иванович
Ким Равиль
Тен Фидель
Шмидт Михель
Пак Исмаиль
Гросс Даниль
Гасанов Таха Алиевич
Гасанов Ваха Алиевич
Гасанов Гамза Алиевич
Оглу Анна Петровна
Каракурт-Оглу Иван Петрович
Иванова Агарья Петровна
Ким Алсу
Керимова Айсель Намик кызы
Галиева Эльфия Ринатовна
Ким Гульчечек
Дюма Александр
Алиева Патимат
Омарова Айшат
Мамедова Айтен
Шмидт Ингрид
Кузнецова Ингрид
Хабибуллин Ирек
Нуриев Ахтар
Бокерия Давид Георгиевич
Данелия Георгий
Данелия Софико Георгиевна
Гулиа Дмитрий Иосифович
Ковальски Адам
Левандовски Роберт
Пак Фанзиль
Тен Ильнель
Хан Фидаиль
Ахметова Ринель
Руставели Шота Иванович
Тома Иван
Иванов Тома Петрович""".split("\n")


def names(path, key):
    try:
        return [x[key] for x in json.load(open(path, encoding="utf-8"))]
    except OSError:
        return []


def main():
    seen = set()

    def put(*fields):
        if all(f == "" or CYR.match(f) for f in fields[2:]):
            line = "\t".join(fields)
            if line not in seen:
                seen.add(line)
                print(line)

    first_m, first_w, last_m, last_w, mid_m, mid_w = [], [], [], [], [], []
    section = ""
    for raw in open(sys.argv[1], encoding="utf-8-sig"):
        w = raw.split(";")[0].strip()
        if w.startswith("["):
            section = w[1:-1]
        elif w and "*" not in w and "?" not in w and "=" not in w:
            w = w.replace('"', "")
            w = w[:1].upper() + w[1:]
            if section in ("FirstNameM", "NoDeclFirstName"):
                first_m.append(w)
            elif section == "FirstNameW":
                first_w.append(w)
            elif section in ("LastName", "BaseNonRussian", "Accent", "NonLeaveVocalic"):
                last_m.append(w)
            elif section in ("LastNameW", "DependedLastNameW"):
                last_w.append(w)
            elif section in ("Plural", "NonAdjective", "OfficeNoLowerCase"):
                POSTS.append(w.lower())

    turkic = []
    if len(sys.argv) > 2:
        d = sys.argv[2]
        rn = os.path.join(d, "russian_name", "json")
        first_m += names(os.path.join(rn, "names_male.json"), "name")
        first_w += names(os.path.join(rn, "names_female.json"), "name")
        last_m += names(os.path.join(rn, "surnames_male.json"), "surname")
        last_w += names(os.path.join(rn, "surnames_female.json"), "surname")
        try:
            for row in open(os.path.join(d, "faker-persons.tsv"), encoding="utf-8"):
                k, _, v = row.rstrip("\n").partition("\t")
                {"first_name.male": first_m, "first_name.female": first_w,
                 "last_name.male": last_m, "last_name.female": last_w,
                 "middle_name.male": mid_m, "middle_name.female": mid_w,
                 "turkic": turkic}.get(k, []).append(v)
        except OSError:
            pass

    for n in first_m:
        put("fio", "a", "Иванов", n, "Петрович")
        put("fs", "a", "Кох " + n)
    for n in first_w:
        put("fio", "a", "Иванова", n, "Петровна")
        put("fs", "a", "Ким " + n)
        # Without a patronymic a woman's last name tells her sex where her
        # first name does not.
        if n[-1:] not in "аяеиоуыэюь":
            put("fs", "a", "Иванова " + n)
    for n in last_m:
        put("fio", "m", n, "Иван", "Петрович")
    for n in last_w:
        put("fio", "f", n, "Анна", "Петровна")
    for n in mid_m:
        put("fio", "a", "Петров", "Иван", n)
    for n in mid_w:
        put("fio", "a", "Петрова", "Анна", n)
    # Turkic patronymics: a sample of the men's names as fathers' names.
    for n in turkic + first_m[::25]:
        put("fs", "a", "Мамедов Али " + n + " оглы")
        put("fs", "a", "Рахимов " + n + " Алишер угли")
        put("fs", "a", "Алиева Айнур " + n + " кызы")
    for t in FULL:
        put("fs", "a", t)
    for t in POSTS:
        put("post", "-", t)
    for t in OFFICES:
        put("office", "-", t)


if __name__ == "__main__":
    main()
