/*
 * Reads the "data.json" of a ZIP package, lists its debtors, and imports one debtor as premises
 * with calculation parameters. ReadTarvPackage opens the archive with libzip, refuses an entry
 * above the size limit, reads exactly its stated size and parses it through TPackageSax. That
 * parser enforces depth and count limits while the document is being built, and the result must be
 * an array. TarvDebtors lists each account once. ImportTarvDebtor checks the limits first, takes
 * the parameters from the debtor's first element and makes one premise per element. It names the
 * premises whose parameters differ from the first, and OtherParamsNotice words that list.
 */
#include "frames/hcpenalties/TarvPackage.h"

#include "frames/hcpenalties/HCPenaltiesFile.h"
#include "net/ServiceText.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <zip.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tv::hcpenalties {

namespace {

// Checks each value of "data.json" against what a package means before the DOM builder
// takes it: a list of premise records, each a flat object with two lists of rows. A
// text beyond that shape or its counts is refused as soon as it goes over, without
// building what it asks for (15 KB of "{}" packed would otherwise take 500 MB).
class TPackageSax
{
public:
    using json = nlohmann::json;
    // The second argument makes the DOM builder throw nlohmann exceptions on syntax errors;
    // ReadTarvPackage turns those into NotJson.
    explicit TPackageSax(json &result) : FDom(result, true) {}

    // Each scalar is counted by Value() before the builder stores it, so a refusal happens before
    // the value is kept.
    bool null() { return Value() && FDom.null(); }
    bool boolean(bool v) { return Value() && FDom.boolean(v); }
    bool number_integer(json::number_integer_t v) { return Value() && FDom.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return Value() && FDom.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t &t) { return Value() && FDom.number_float(v, t); }
    bool string(json::string_t &v) { return Value() && FDom.string(v); }
    bool binary(json::binary_t &v) { return Value() && FDom.binary(v); }
    bool start_object(std::size_t n) { return Open(false) && FDom.start_object(n); }
    bool start_array(std::size_t n) { return Open(true) && FDom.start_array(n); }
    // The pop is balanced by the push in Open(), which runs for every container the builder
    // starts.
    bool end_object()
    {
        FStack.pop_back();
        return FDom.end_object();
    }
    bool end_array()
    {
        FStack.pop_back();
        return FDom.end_array();
    }
    bool key(json::string_t &k)
    {
        // Keys occur only inside objects, so this counts the members of the open object at any
        // depth. The key is kept at no more than 40 characters, for messages only.
        if (!FStack.empty() && ++FStack.back().count > kMaxPackageMembers)
            Refuse(QStringLiteral("в одной записи больше %1 полей").arg(kMaxPackageMembers));
        FKey = QString::fromStdString(k.substr(0, 40));
        return FDom.key(k);
    }
    template <class TException>
    bool parse_error(std::size_t position, const std::string &token, const TException &e)
    {
        return FDom.parse_error(position, token, e);
    }

private:
    // count is the number of values for a list, or the number of keys for an object.
    struct TLevel
    {
        bool array = false;
        std::size_t count = 0;
        QString key; // the member that holds this list
    };

    // TTarvError is not a nlohmann exception, so it passes straight through sax_parse and the
    // catch in ReadTarvPackage.
    [[noreturn]] static void Refuse(const QString &why)
    {
        throw TTarvError(TTarvFailure::TooComplex,
                         QStringLiteral("Данные пакета (data.json) не прочитаны: %1.").arg(why));
    }

    // A value starts inside the container on top.
    bool Value()
    {
        // Values inside an object are not counted here; their keys were already counted in key().
        if (FStack.empty() || !FStack.back().array)
            return true;
        TLevel &list = FStack.back();
        ++list.count;
        // Level 1 is the list of records. Any deeper list counts against its own limit and against
        // the package-wide total in FRows.
        if (FStack.size() == 1) {
            if (list.count > kMaxPackageRecords)
                Refuse(QStringLiteral("в нем больше %1 записей о помещениях").arg(CountText(kMaxPackageRecords)));
        } else {
            if (list.count > kMaxPackageRowsPerList)
                Refuse(QStringLiteral("в списке \"%1\" одной записи больше %2 строк")
                           .arg(list.key, CountText(kMaxPackageRowsPerList)));
            if (++FRows > kMaxPackageRows)
                Refuse(QStringLiteral("в нем больше %1 начислений и платежей").arg(CountText(kMaxPackageRows)));
        }
        return true;
    }
    bool Open(bool array)
    {
        // the list of records, a record, its lists of rows, a row
        if (FStack.size() >= 4)
            Refuse(QStringLiteral("данные вложены глубже, чем в пакете расчета"));
        // Its result is ignored because Value() either returns true or throws.
        Value();
        // The new level remembers the key that preceded it, so a list is named by its member, for
        // example "debts", in messages.
        FStack.push_back({array, 0, FStack.empty() ? QString() : FKey});
        return true;
    }

    // Builds the accepted values into the json passed to the constructor.
    nlohmann::detail::json_sax_dom_parser<json> FDom;
    std::vector<TLevel> FStack;
    QString FKey;
    // Values in all row lists of all records together.
    std::size_t FRows = 0;
};

nlohmann::json ParsePackage(const std::string &text)
{
    nlohmann::json result;
    TPackageSax sax(result);
    // A refusal leaves as TTarvError, and malformed text leaves as a nlohmann exception.
    nlohmann::json::sax_parse(text.begin(), text.end(), &sax);
    return result;
}

// Deleters for unique_ptr. zip_discard closes the archive without writing anything back.
struct TZipCloser
{
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct TZipFileCloser
{
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

// Strings go through ShownServiceText and are trimmed. Numbers give their JSON text, so 12345
// becomes "12345". Any other kind gives an empty string.
QString Scalar(const nlohmann::json &v)
{
    // the service's export: nothing in it may reorder or hide the text around it
    if (v.is_string())
        return ShownServiceText(QString::fromStdString(v.get<std::string>())).trimmed();
    if (v.is_number())
        return QString::fromStdString(v.dump());
    return QString();
}

// Views one package element. It keeps a reference, so the json must outlive it, and it keeps the
// element's position in the whole package for error messages.
class TElement
{
public:
    TElement(const nlohmann::json &e, int index) : FE(e), FIndex(index) {}

    bool Has(const char *key) const { return FE.contains(key); }
    // Has treats a null member as present; HasValue does not.
    bool HasValue(const char *key) const { return FE.contains(key) && !FE.at(key).is_null(); }

    THCError Bad(const char *key, const QString &what) const
    {
        return THCError(
            QStringLiteral("Пакет, должник %1, значение \"%2\": %3").arg(FIndex + 1).arg(QLatin1String(key), what));
    }

    // Accepts only a JSON integer in [0, count): for count 3, only 0, 1 and 2 pass. Floats such as
    // 1.0, and null, are refused.
    int Index(const char *key, int count) const
    {
        const nlohmann::json &v = FE.at(key);
        if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::int64_t>() >= count)
            throw Bad(key, QStringLiteral("ожидается номер от 0 до %1").arg(count - 1));
        return int(v.get<std::int64_t>());
    }
    bool Flag(const char *key) const
    {
        const nlohmann::json &v = FE.at(key);
        if (!v.is_boolean())
            throw Bad(key, QStringLiteral("ожидается true или false"));
        return v.get<bool>();
    }
    // Only a string in yyyy-MM-dd form, after trimming, is accepted; a non-string or an impossible
    // day gives an invalid date and is refused.
    QDate Date(const nlohmann::json &v, const char *key) const
    {
        const QDate d = v.is_string() ? QDate::fromString(QString::fromStdString(v.get<std::string>()).trimmed(),
                                                          QStringLiteral("yyyy-MM-dd"))
                                      : QDate();
        if (!d.isValid())
            throw Bad(key, QStringLiteral("ожидается дата вида ГГГГ-ММ-ДД"));
        return d;
    }
    QDate Date(const char *key) const { return Date(FE.at(key), key); }
    Money Amount(const nlohmann::json &v, const char *key) const
    {
        // "." is the separator of the package; a comma would be a guess
        const std::optional<Money> m = JsonMoney(v, false);
        // Whatever JsonMoney cannot read as a sum is refused with the member's name.
        if (!m)
            throw Bad(key, QStringLiteral("ожидается сумма"));
        return *m;
    }
    Money Amount(const char *key) const { return Amount(FE.at(key), key); }

    // The rows of "debts" or "payments" (absent: none).
    void Rows(const char *key, const char *dateKey, bool payments, QList<TOperationRow> &rows) const
    {
        // A missing or null list adds no rows. The rows are appended to the caller's list, so
        // debts and payments collect in one list.
        if (!HasValue(key))
            return;
        const nlohmann::json &list = FE.at(key);
        if (!list.is_array())
            throw Bad(key, QStringLiteral("ожидается список"));
        for (const nlohmann::json &item : list) {
            // Each item must be an object with a non-null date and a non-null amount before any of
            // its values is read.
            if (!item.is_object() || !item.contains(dateKey) || !item.contains("amount") ||
                item.at(dateKey).is_null() || item.at("amount").is_null())
                throw Bad(
                    key,
                    QStringLiteral("каждая запись должна содержать \"%1\" и \"amount\"").arg(QLatin1String(dateKey)));
            TOperationRow r;
            r.guid = NewGuid();
            r.part = QStringLiteral("1/1");
            r.srvcType = 0;
            r.date = Date(item.at(dateKey), dateKey);
            (payments ? r.pay : r.debt) = Amount(item.at("amount"), "amount");
            // a row the tables would refuse (a negative sum) is refused here
            if (const QString why = ValidateRow(r); !why.isEmpty())
                throw Bad(key, why);
            rows.push_back(r);
        }
    }

private:
    const nlohmann::json &FE;
    int FIndex;
};

// Only the members present override p; absent ones keep the values p already held. A member
// present as null is read and refused, except exact_date, custom_rate, zero_start and zero_stop,
// which need a value.
void ApplyParams(const TElement &e, TCalcParamsData &p)
{
    if (e.Has("type"))
        p.type = e.Index("type", kTypeCount);
    if (e.Has("rate"))
        p.rate = e.Index("rate", kRateCount);
    if (e.Has("method"))
        p.method = e.Index("method", kMethodCount);
    if (e.Has("correct_debt_dates"))
        p.correctDebtDates = e.Flag("correct_debt_dates");
    if (e.Has("zero_penalty"))
        p.zeroPenalty = e.Flag("zero_penalty");
    // The exact date is always reset, and it is set again only for the exact-date rate.
    p.exactDate = QDate();
    if (p.rate == kRateExactDate && e.HasValue("exact_date"))
        p.exactDate = e.Date("exact_date");
    if (p.rate == kRateCustom && e.HasValue("custom_rate")) {
        p.customRate = e.Amount("custom_rate");
        if (p.customRate.isNegative())
            throw e.Bad("custom_rate", QStringLiteral("ставка не может быть отрицательной"));
    }
    if (e.Has("stop"))
        p.stop = e.Date("stop");
    // Zero-penalty dates are read only while the flag is on, whether that flag came from this
    // element or was already in p.
    if (p.zeroPenalty) {
        if (e.HasValue("zero_start"))
            p.zeroStart = e.Date("zero_start");
        if (e.HasValue("zero_stop"))
            p.zeroStop = e.Date("zero_stop");
    }
    // The statute date is taken only when both members are present and the flag is true; otherwise
    // the earlier value stays.
    if (e.Has("statute_of_limitations") && e.Has("statute_of_limitations_date") && e.Flag("statute_of_limitations"))
        p.statuteOfLimit = e.Date("statute_of_limitations_date");
    // Every import sets this, whatever the element says.
    p.specialRate = true;
}

// Whether an element states parameters other than those taken: what it does not state
// is the taken ones'.
bool GivesOtherParams(const TElement &e, const TCalcParamsData &taken)
{
    // The element is applied over a copy of the taken parameters, so anything it does not state
    // compares equal.
    TCalcParamsData own = taken;
    try {
        ApplyParams(e, own);
        // ApplyParams keeps an earlier statute date when the flag is false; here a false flag must
        // clear it to count as a difference.
        if (e.Has("statute_of_limitations") && !e.Flag("statute_of_limitations"))
            own.statuteOfLimit = QDate();
    } catch (const THCError &) {
        return true; // its own do not even read
    }
    // ApplyParams resets the exact date every time; an element that never states one must not look
    // different because of that reset.
    if (!e.Has("exact_date"))
        own.exactDate = taken.exactDate;
    return own != taken;
}

} // namespace

nlohmann::json ReadTarvPackage(const QString &path, std::uint64_t maxSize)
{
    // Fails on an empty path and on a path that is not a regular file, such as a folder.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw TTarvError(TTarvFailure::NotFound, QStringLiteral("Файл пакета не найден: %1").arg(path));
    int error = 0;
    // encodeName gives the file-system encoding of the path.
    std::unique_ptr<zip_t, TZipCloser> archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    if (!archive)
        throw TTarvError(TTarvFailure::NotZip,
                         QStringLiteral("Файл не является пакетом TARV (архивом ZIP): %1").arg(path));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive.get(), "data.json", 0, &st) != 0)
        throw TTarvError(TTarvFailure::NoData, QStringLiteral("В пакете нет данных расчета (data.json)."));
    // The size must be known from the archive; the limit is shown in whole MB, so a limit of 50
    // MiB reads as 50.
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > maxSize)
        throw TTarvError(
            TTarvFailure::TooLarge,
            QStringLiteral("Данные пакета (data.json) слишком велики: больше %1 МБ.").arg(maxSize / (1024 * 1024)));
    std::string text(std::size_t(st.size), '\0');
    {
        std::unique_ptr<zip_file_t, TZipFileCloser> file(zip_fopen(archive.get(), "data.json", 0));
        if (!file)
            throw TTarvError(TTarvFailure::Damaged, QStringLiteral("Данные пакета (data.json) повреждены."));
        std::uint64_t done = 0;
        while (done < st.size) {
            // Reads until the stated size is filled; a zero or negative result stops the loop.
            const zip_int64_t n = zip_fread(file.get(), text.data() + done, st.size - done);
            if (n <= 0)
                break;
            done += std::uint64_t(n);
        }
        char extra;
        // A short read, or one byte more than stated, means the entry does not match its header.
        if (done != st.size || zip_fread(file.get(), &extra, 1) != 0)
            throw TTarvError(TTarvFailure::Damaged, QStringLiteral("Данные пакета (data.json) повреждены."));
    }
    nlohmann::json value;
    try {
        value = ParsePackage(text);
    } catch (const nlohmann::json::exception &) {
        // the reason of the parser is of no use to the user
        throw TTarvError(TTarvFailure::NotJson, QStringLiteral("Данные пакета (data.json) не являются текстом JSON."));
    }
    // Only a top-level list is a package; a single object is refused here.
    if (!value.is_array())
        throw TTarvError(TTarvFailure::NotArray,
                         QStringLiteral("Данные пакета (data.json) должны быть списком должников."));
    return value;
}

QList<TTarvDebtor> TarvDebtors(const nlohmann::json &array)
{
    QList<TTarvDebtor> list;
    // Anything but an array gives an empty list rather than an error.
    if (!array.is_array())
        return list;
    // a debtor with several premises has an element per premise: listed once
    QSet<QString> accounts;
    for (const nlohmann::json &e : array) {
        // Elements lacking a name or an account are skipped, not refused.
        if (!e.is_object() || !e.contains("name") || !e.contains("debtor_account"))
            continue;
        TTarvDebtor d;
        d.account = Scalar(e.at("debtor_account"));
        // Accounts are compared as Scalar gives them, so they are trimmed. The first element of an
        // account gives its name and address, in the order the accounts first appear.
        if (accounts.contains(d.account))
            continue;
        accounts.insert(d.account);
        d.name = Scalar(e.at("name"));
        if (e.contains("debtor_address"))
            d.address = Scalar(e.at("debtor_address"));
        list.push_back(d);
    }
    return list;
}

TTarvImport ImportTarvDebtor(const nlohmann::json &array, const TTarvDebtor &debtor, const TCalcParamsData &defaults)
{
    TTarvImport result;
    result.params = defaults;
    // Matching uses the trimmed account, in the same form Scalar gives for each element.
    const QString account = debtor.account.trimmed();
    auto isDebtors = [&](const nlohmann::json &e) {
        return e.is_object() && e.contains("debtor_account") && Scalar(e.at("debtor_account")) == account;
    };
    // refused before any premise is made
    const auto count = std::count_if(array.begin(), array.end(), isDebtors);
    if (count > kMaxPremises)
        throw THCError(QStringLiteral("Должник «%1»: ").arg(debtor.name) + TooManyPremisesText(count));
    qsizetype rows = 0;
    // Only arrays are counted here; a debts or payments member of another kind is refused later by
    // Rows.
    for (const nlohmann::json &e : array)
        if (isDebtors(e))
            for (const char *list : {"debts", "payments"})
                if (const auto it = e.find(list); it != e.end() && it->is_array())
                    rows += qsizetype(it->size());
    if (rows > kMaxCalcOperations)
        throw THCError(QStringLiteral("Должник «%1»: ").arg(debtor.name) + TooManyOperationsText(rows));
    bool first = true;
    int index = 0;
    QSet<QString> names;
    for (const nlohmann::json &e : array) {
        // The position counts every element of the package, so messages name the element's place
        // in the whole file, not among this debtor's elements.
        const int at = index++;
        if (!isDebtors(e))
            continue;
        const TElement element(e, at);
        // the first element's parameters are the calculation's; another element that
        // gives other ones is named to the user
        bool otherParams = false;
        if (first) {
            // Unreadable parameters in the first element throw and stop the import; in later
            // elements they only mark the premise.
            ApplyParams(element, result.params);
        } else {
            otherParams = GivesOtherParams(element, result.params);
        }
        first = false;
        TPremise p;
        p.guid = NewGuid();
        // each premise is named and addressed by its own element; a name that an earlier
        // premise has is numbered, so that the tabs can be told apart
        const QString name = e.contains("name") ? Scalar(e.at("name")) : QString();
        p.name = name.isEmpty() ? debtor.name : name;
        // Numbering starts at the count of premises made so far plus one. If "A" is taken when the
        // second premise is made, it becomes "A (2)"; if that is also taken, "A (3)" is tried, and
        // so on.
        if (names.contains(p.name))
            for (qsizetype n = result.premises.size() + 1;; ++n)
                if (const QString numbered = p.name + QStringLiteral(" (%1)").arg(n); !names.contains(numbered)) {
                    p.name = numbered;
                    break;
                }
        names.insert(p.name);
        p.address = e.contains("debtor_address") ? Scalar(e.at("debtor_address")) : QString();
        element.Rows("debts", "debt_date", false, p.rows);
        element.Rows("payments", "payment_date", true, p.rows);
        // Debts and payments are merged by date after both lists are read.
        SortByDate(p.rows);
        if (otherParams)
            result.otherParams << p.name;
        result.premises.push_back(p);
    }
    // the import brings only what a save can keep
    if (const QString why = PremisesSaveProblem(result.premises); !why.isEmpty())
        throw THCError(QStringLiteral("Должник «%1»: ").arg(debtor.name) + why);
    return result;
}

QString OtherParamsNotice(const QStringList &premises)
{
    // No names means no notice.
    if (premises.isEmpty())
        return QString();
    // a box for a thousand premises would not fit the screen
    constexpr qsizetype kShown = 10;
    QStringList names;
    for (qsizetype i = 0; i < std::min(premises.size(), kShown); ++i)
        names << QStringLiteral("«%1»").arg(premises[i].left(100));
    QString list = names.join(QStringLiteral(", "));
    if (premises.size() > kShown)
        list += QStringLiteral(" и еще %1").arg(CountText(premises.size() - kShown));
    // A single premise gets the singular wording; any other count gets the plural one.
    if (premises.size() == 1)
        return QStringLiteral("Параметры расчета взяты из первой записи должника в пакете. У записи помещения %1 в "
                              "пакете другие параметры; это помещение рассчитывается с параметрами первой записи.")
            .arg(list);
    return QStringLiteral("Параметры расчета взяты из первой записи должника в пакете. У записей помещений %1 в "
                          "пакете другие параметры; эти помещения рассчитываются с параметрами первой записи.")
        .arg(list);
}

} // namespace tv::hcpenalties
