// The dynamic value and its JSON as the game's files and server documents use them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/value.hpp"

using namespace eng;

namespace {

TEST(Value, AbsentIsNotFalseAndNumberIsNotText) {
    Value session = Value::record({{"music", false}, {"first_run", 1798761600}, {"coppa", "1"}});
    // a switch turned off is there; a key never written is not
    EXPECT_TRUE(session.get("music").is_bool());
    EXPECT_FALSE(session.get("music").truthy());
    EXPECT_TRUE(session.get("first_day_rate").is_nil());
    EXPECT_FALSE(session.has("first_day_rate"));
    EXPECT_TRUE(session.has("music"));
    EXPECT_NE(session.get("music"), Value());
    // "1" the text and 1 the number stay apart, in comparisons and in JSON
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_EQ(to_json(session), R"({"music":false,"first_run":1798761600,"coppa":"1"})");
    Value back = parse_json(R"({"a": 1, "b": "1", "c": false, "d": null})");
    EXPECT_TRUE(back.get("a").is_number());
    EXPECT_TRUE(back.get("b").is_text());
    EXPECT_TRUE(back.get("c").is_bool());
    EXPECT_TRUE(back.get("d").is_nil());
    // truthiness: only nil and false are false, 0 and "" are true
    EXPECT_TRUE(Value(0).truthy());
    EXPECT_TRUE(Value("").truthy());
    EXPECT_FALSE(Value("true").is_true());
    EXPECT_TRUE(Value(true).is_true());
}

TEST(Value, AccessorsNeverThrowAndFallBack) {
    Value n(3.9), t("x"), nil;
    EXPECT_EQ(n.as_text(), "");
    EXPECT_EQ(n.as_text("fallback"), "fallback");
    EXPECT_EQ(t.as_number(7), 7);
    EXPECT_EQ(n.as_int(), 3);
    EXPECT_EQ(Value(-3.9).as_int(), -3);
    EXPECT_EQ(Value(1e20).as_int(), std::numeric_limits<int>::max());
    EXPECT_EQ(Value(-1e20).as_int(), std::numeric_limits<int>::min());
    EXPECT_EQ(Value(std::nan("")).as_int(5), 5);
    EXPECT_FALSE(nil.number().has_value());
    EXPECT_EQ(*n.number(), 3.9);
    EXPECT_TRUE(t.get("k").get("deeper").is_nil());
    EXPECT_TRUE(t.at(4).is_nil());
    EXPECT_EQ(t.size(), 0u);
    EXPECT_TRUE(n.fields().empty());
    EXPECT_TRUE(n.items().empty());
    EXPECT_FALSE(nil.erase("k"));
    // writing a key into nil makes a record
    nil.set("k", 1);
    EXPECT_TRUE(nil.is_record());
    EXPECT_EQ(nil.get("k"), Value(1));
}

TEST(Value, RecordsKeepTheirOrderAndCopiesAreIndependent) {
    Value r;
    r.set("zeta", 1);
    r.set("alpha", 2);
    r.set("mid", 3);
    r.set("zeta", 4);  // replaced in place, keeps its first place
    EXPECT_EQ(to_json(r), R"({"zeta":4,"alpha":2,"mid":3})");
    Value copy = r;
    copy.set("alpha", "changed");
    copy.fields_mut().emplace_back("new", true);
    EXPECT_EQ(r.get("alpha"), Value(2));
    EXPECT_EQ(r.size(), 3u);
    EXPECT_TRUE(r.erase("alpha"));
    EXPECT_EQ(to_json(r), R"({"zeta":4,"mid":3})");
    // equality of records ignores order, lists do not
    EXPECT_EQ(Value::record({{"a", 1}, {"b", 2}}), Value::record({{"b", 2}, {"a", 1}}));
    EXPECT_NE(Value::list({1, 2}), Value::list({2, 1}));
    // a repeated key in a literal keeps one entry
    EXPECT_EQ(Value::record({{"a", 1}, {"a", 2}}).size(), 1u);
    // parsed documents keep the server's order
    Value doc = parse_json(R"({"c":1,"a":2,"b":{"y":1,"x":2}})");
    ASSERT_EQ(doc.fields().size(), 3u);
    EXPECT_EQ(doc.fields()[0].first, "c");
    EXPECT_EQ(doc.fields()[1].first, "a");
    EXPECT_EQ(doc.get("b").fields()[0].first, "y");
    EXPECT_EQ(to_json(parse_json(R"({"k":1,"k":2,"j":3})")), R"({"k":2,"j":3})");
}

// Records large enough to be looked up through their index behave exactly as small ones: order,
// replacing in place, absent keys, erasing, copies, repeated keys and changes through fields_mut.
TEST(Value, LargeRecordsKeepEveryRuleOfSmallOnes) {
    for (int n : {3, 15, 16, 17, 100, 5000}) {
        Value r;
        for (int i = 0; i < n; ++i) r.set("k" + std::to_string(i * 7 % n), i);
        ASSERT_EQ(r.size(), size_t(n)) << n;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(r.fields()[size_t(i)].first, "k" + std::to_string(i * 7 % n)) << n;  // insertion order
            EXPECT_EQ(r.get("k" + std::to_string(i * 7 % n)), Value(i)) << n;
        }
        EXPECT_TRUE(r.get("k" + std::to_string(n)).is_nil()) << n;
        EXPECT_TRUE(r.get("").is_nil()) << n;
        // Replaced in place: the same place, a new value.
        r.set("k0", "again");
        EXPECT_EQ(r.fields()[0].second, Value("again")) << n;
        EXPECT_EQ(r.size(), size_t(n)) << n;
        // A copy changes alone.
        Value copy = r;
        copy.set("extra", true);
        copy.set("k1", false);
        EXPECT_FALSE(r.has("extra")) << n;
        EXPECT_NE(r.get("k1"), Value(false)) << n;
        EXPECT_TRUE(copy.get("extra").is_true()) << n;
        // Erasing moves the later entries down; every key is still found where it now is.
        ASSERT_TRUE(r.erase("k0")) << n;
        EXPECT_FALSE(r.erase("k0")) << n;
        EXPECT_TRUE(r.get("k0").is_nil()) << n;
        for (const auto& [k, v] : r.fields()) EXPECT_EQ(r.get(k), v) << n << " " << k;
        // Keys renamed through fields_mut are found by their new names at once.
        Value m = copy;
        m.fields_mut()[1].first = "renamed";
        m.fields_mut().emplace_back("appended", 1);
        EXPECT_EQ(m.get("renamed"), copy.fields()[1].second) << n;
        EXPECT_TRUE(m.get(copy.fields()[1].first).is_nil()) << n;
        EXPECT_EQ(m.get("appended"), Value(1)) << n;
        m.set("after", 2);  // and the index, rebuilt, still knows them
        EXPECT_EQ(m.get("renamed"), copy.fields()[1].second) << n;
        EXPECT_EQ(m.get("appended"), Value(1)) << n;
        EXPECT_EQ(m.get("after"), Value(2)) << n;
    }
    // A document repeating a key keeps its first place and its last value, large or small.
    std::string doc = "{";
    for (int i = 0; i < 40; ++i) doc += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    doc += "\"k3\":\"last\"}";
    Value d = parse_json(doc);
    EXPECT_EQ(d.size(), 40u);
    EXPECT_EQ(d.fields()[3], Field("k3", "last"));
    // Equal records compare equal whatever their order.
    Value a, b;
    for (int i = 0; i < 50; ++i) a.set("x" + std::to_string(i), i);
    for (int i = 49; i >= 0; --i) b.set("x" + std::to_string(i), i);
    EXPECT_EQ(a, b);
    b.set("x7", -1);
    EXPECT_NE(a, b);
}

TEST(Value, TextFormOfNumbers) {
    struct Case {
        double n;
        const char* text;
    };
    const Case cases[] = {
        {3, "3"},
        {0.1, "0.1"},
        {1.34, "1.34"},
        {1.0 / 3.0, "0.33333333333333"},
        {2.0 / 3.0, "0.66666666666667"},
        {0.1 + 0.2, "0.3"},
        {1e20, "1e+20"},
        {1e14, "1e+14"},
        {99999999999999, "99999999999999"},
        {123456789012345, "1.2345678901234e+14"},
        {1798761600, "1798761600"},
        {-0.0, "0"},
        {-2.5, "-2.5"},
        {1e-5, "1e-05"},
        {0.0001, "0.0001"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::nan(""), "nan"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(number_to_string(c.n), c.text) << c.text;
        EXPECT_EQ(Value(c.n).to_string(), c.text) << c.text;
    }
    EXPECT_EQ(Value().to_string(), "nil");
    EXPECT_EQ(Value(true).to_string(), "true");
    EXPECT_EQ(Value(false).to_string(), "false");
    EXPECT_EQ(Value("12:30").to_string(), "12:30");
    EXPECT_EQ(Value::list({1, "a", Value()}).to_string(), R"([1,"a",null])");
}

TEST(Value, JsonAcceptsATrailingCommaAndRejectsWhatIsNotJson) {
    bool ok = false;
    Value v = parse_json(R"({"a": [1, 2, 3,], "b": {"c": true,},})", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(v, Value::record({{"a", Value::list({1, 2, 3})}, {"b", Value::record({{"c", true}})}}));
    EXPECT_EQ(parse_json("\xEF\xBB\xBF{\"bom\":1}", &ok).get("bom"), Value(1));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(parse_json("  [ ]  ", &ok).is_list());
    EXPECT_TRUE(ok);
    EXPECT_EQ(parse_json("\"just text\"", &ok), Value("just text"));
    EXPECT_TRUE(ok);
    for (const char* bad : {"", "   ", "{", "{\"a\":}", "not json", "{} {}", "[1 2]", "{'a':1}", "[1,,]", "{,}", "nul",
                            "01", "{\"a\":1} x"}) {
        ok = true;
        EXPECT_TRUE(parse_json(bad, &ok).is_nil()) << bad;
        EXPECT_FALSE(ok) << bad;
    }
}

TEST(Value, JsonRoundTripsKeepEveryValue) {
    Value doc = Value::record({
        {"music", true},
        {"sound", false},
        {"first_run", 1798761600},
        {"coppa", Value()},
        {"ratio", 0.1 + 0.2},  // must come back as exactly this double, not 0.3
        {"third", 1.0 / 3.0},
        {"tiny", 5e-324},
        {"huge", 1.7976931348623157e308},
        {"big", 1e20},
        {"neg", -1234.5678},
        {"text", "quote \" backslash \\ slash / tab \t newline \n bell \x07 del \x7f"},
        {"utf8",
         "Fr\xC3\xA9"
         "d\xC3\xA9ric \xF0\x9F\x90\xB6"},
        {"empty", Value::record()},
        {"list", Value::list({1, "2", Value::list({}), Value::record({{"x", -0.5}})})},
    });
    for (bool pretty : {false, true}) {
        bool ok = false;
        std::string text = to_json(doc, pretty);
        Value back = parse_json(text, &ok);
        ASSERT_TRUE(ok) << text;
        EXPECT_EQ(back, doc) << text;
        EXPECT_EQ(to_json(back, pretty), text);  // order and form are stable
        EXPECT_EQ(back.get("ratio").as_number(), 0.1 + 0.2);
    }
    EXPECT_EQ(to_json(Value::record({{"x", 1.5}, {"l", Value::list({1})}}), true),
              "{\n  \"x\": 1.5,\n  \"l\": [\n    1\n  ]\n}");
    // the short form, for answers people read
    EXPECT_EQ(to_json(Value::list({0.1 + 0.2, 1.0 / 3.0, 1e20}), false, NumberForm::Text),
              "[0.3,0.33333333333333,1e+20]");
    EXPECT_EQ(to_json(Value::list({0.1 + 0.2})), "[0.30000000000000004]");
    // JSON has no infinities or NaN: they are written as null
    EXPECT_EQ(to_json(Value::list({std::nan(""), std::numeric_limits<double>::infinity()})), "[null,null]");
    // numbers of any JSON form read as numbers
    EXPECT_EQ(parse_json("[-0, 1E3, 2.5e-3, 18446744073709551616, 1e999, -1e999, 1e-999]"),
              Value::list({0, 1000, 0.0025, 18446744073709551616.0, std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 0}));
    // escapes and unicode escapes
    EXPECT_EQ(parse_json(R"("a\u00e9\ud83d\udc36\n")"), Value("a\xC3\xA9\xF0\x9F\x90\xB6\n"));
    // control characters are escaped so the file stays one clean line
    EXPECT_EQ(to_json(Value("a\x01"
                            "b")),
              R"("a\u0001b")");
}

TEST(Value, RandomDoublesRoundTripExactly) {
    // bit patterns from a fixed generator, so the run is the same every time
    uint64_t s = 0x9E3779B97F4A7C15ull;
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        double d;
        std::memcpy(&d, &s, sizeof d);
        if (!std::isfinite(d)) continue;
        Value back = parse_json(to_json(Value::list({d})));
        ASSERT_EQ(back.at(0).as_number(), d) << to_json(Value(d));
        ++checked;
    }
    EXPECT_GT(checked, 19000);
}

}  // namespace
