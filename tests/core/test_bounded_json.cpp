// JSON from outside under limits: nesting and value counts stop the parse early,
// and a quoted value is only ever an excerpt.

#include "core/BoundedJson.h"

#include <gtest/gtest.h>

using namespace tv;

TEST(BoundedJsonTest, WithinLimitsParsesAsUsual)
{
    const auto j = ParseJsonBounded(R"({"total_debt_amount": 1500.25, "rows": [1, 2, [3]]})");
    EXPECT_EQ(j["rows"][2][0], 3);
    EXPECT_THROW(ParseJsonBounded("{\"a\": "), nlohmann::json::parse_error);
}

TEST(BoundedJsonTest, DeepNestingAndFloodsAreRefused)
{
    // 100 000 levels would overflow the stack of anything recursive downstream.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_THROW(ParseJsonBounded(deep), JsonLimitError);
    const std::string atLimit = std::string(64, '[') + std::string(64, ']');
    EXPECT_NO_THROW(ParseJsonBounded(atLimit));
    const std::string overLimit = std::string(65, '[') + std::string(65, ']');
    EXPECT_THROW(ParseJsonBounded(overLimit), JsonLimitError);

    std::string many = "[";
    for (int i = 0; i < 1000; ++i)
        many += "{},";
    many += "{}]";
    EXPECT_THROW(ParseJsonBounded(many, {64, 1000}), JsonLimitError);
    EXPECT_NO_THROW(ParseJsonBounded(many, {64, 1002}));
}

TEST(BoundedJsonTest, ExcerptIsShortAndWholeCharacters)
{
    EXPECT_EQ(JsonExcerpt(nlohmann::json("ok")), "\"ok\"");
    const std::string cut = JsonExcerpt(nlohmann::json(std::string(500, 'x')), 20);
    EXPECT_EQ(cut, "\"" + std::string(19, 'x') + "…");
    // Cyrillic letters are two bytes: the cut never splits one.
    const std::string ru = JsonExcerpt(nlohmann::json("Неверные параметры расчета"), 10);
    EXPECT_EQ(ru, "\"Неве…");
}
