#include "core/BoundedJson.h"

namespace tv {

namespace {

// Checks each event before the library's own DOM builder sees it. (Its callback parser
// searches the parent for the discarded value at the end of every object, which is
// quadratic for an array of objects: 200 000 empty objects took 40 s.)
class TBoundedSax
{
public:
    using json = nlohmann::json;
    TBoundedSax(json &result, const TJsonLimits &limits) : FDom(result, true), FLimits(limits) {}

    bool null() { return Value() && FDom.null(); }
    bool boolean(bool v) { return Value() && FDom.boolean(v); }
    bool number_integer(json::number_integer_t v) { return Value() && FDom.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return Value() && FDom.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t &s) { return Value() && FDom.number_float(v, s); }
    bool string(json::string_t &v) { return Value() && FDom.string(v); }
    bool binary(json::binary_t &v) { return Value() && FDom.binary(v); }
    bool start_object(std::size_t n) { return Open() && FDom.start_object(n); }
    bool key(json::string_t &v) { return FDom.key(v); }
    bool end_object()
    {
        --FDepth;
        return FDom.end_object();
    }
    bool start_array(std::size_t n) { return Open() && FDom.start_array(n); }
    bool end_array()
    {
        --FDepth;
        return FDom.end_array();
    }
    // A template, as the library's own handlers, so that parse_error is thrown as itself.
    template <class TException>
    bool parse_error(std::size_t position, const std::string &token, const TException &e)
    {
        return FDom.parse_error(position, token, e);
    }

private:
    bool Value()
    {
        if (++FValues > FLimits.maxValues)
            throw JsonLimitError("В данных больше значений, чем допустимо (" + std::to_string(FLimits.maxValues) +
                                 ").");
        return true;
    }
    bool Open()
    {
        if (FDepth >= FLimits.maxDepth)
            throw JsonLimitError("Данные вложены глубже допустимого (" + std::to_string(FLimits.maxDepth) +
                                 " уровней).");
        ++FDepth;
        return Value();
    }

    nlohmann::detail::json_sax_dom_parser<json> FDom;
    const TJsonLimits &FLimits;
    std::size_t FDepth = 0;
    std::size_t FValues = 0;
};

} // namespace

nlohmann::json ParseJsonBounded(std::string_view text, const TJsonLimits &limits)
{
    // The parser builds the value without recursion; the checks stop it as soon as a
    // limit is passed, before the rest of the text is read.
    nlohmann::json result;
    TBoundedSax sax(result, limits);
    nlohmann::json::sax_parse(text.begin(), text.end(), &sax);
    return result;
}

std::string JsonExcerpt(const nlohmann::json &value, std::size_t maxChars)
{
    std::string text;
    try {
        text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception &) {
        return "…";
    }
    if (text.size() <= maxChars)
        return text;
    // Cut on a UTF-8 character boundary.
    std::size_t cut = maxChars;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut) + "…";
}
} // namespace tv
