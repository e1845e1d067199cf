// The key-value option files: exact text, round trips, what does not survive, damaged files,
// the missing-file message in every build and the text split.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "frame/globals.hpp"
#include "frame/load_save.hpp"
#include "frame/settings.hpp"
#include "tests/frame/value_print.hpp"
#include "tests/support/runtime.hpp"

using eng::Value;

namespace {

namespace fs = std::filesystem;

// file() gives back the raw text on disk. A file that is not there reads as "<missing>", so it
// cannot be mistaken for an empty one, which is a valid result of saving an empty record.
struct LoadSave : support::RuntimeTest {
    void SetUp() override { fresh(support::target_options("calvina")); }
    std::string file(const std::string& name) { return eng::read_file(name).value_or("<missing>"); }
};

// The first entry takes 27 + 3 + 3 + 1 = 34 characters and the second 18 + 3 + 1 + 1 = 23,
// together 57. The entries follow the order of the record, not the alphabet.
TEST_F(LoadSave, TheRateRecordIsExactlyFiftySevenCharacters) {
    Value r = Value::record({{"rate_dialog_first_show_date", 100}, {"rate_dialog_choice", 1}});
    load_save::Save(r, "options.data");
    EXPECT_EQ(file("options.data"), "rate_dialog_first_show_date<=>100~rate_dialog_choice<=>1~");
    EXPECT_EQ(file("options.data").size(), 57u);
    EXPECT_EQ(load_save::Load("options.data"), r);
}

TEST_F(LoadSave, WhatSurvivesASaveAndWhatDoesNot) {
    struct Case {
        const char* what;
        Value saved;
        const char* text;
        Value loaded;
    };
    // Types are not stored, so Load works them out from the text: "42" comes back as a number and
    // "0x10" as 16. A colon is taken as the mark of an inner record before the entry is split into
    // key and value, so t<=>12:30 loads as the key "t<=>12" with an empty record. Empty texts are
    // dropped, and lists come back as records keyed "1", "2" and so on.
    const Case cases[] = {
        {"plain values", Value::record({{"a", true}, {"b", false}, {"n", 1.5}, {"t", "hello world"}}),
         "a<=>true~b<=>false~n<=>1.5~t<=>hello world~",
         Value::record({{"a", true}, {"b", false}, {"n", 1.5}, {"t", "hello world"}})},
        {"numbers keep 14 digits", Value::record({{"pi", 3.14159265358979}, {"big", 1e20}, {"neg", -7}}),
         "pi<=>3.1415926535898~big<=>1e+20~neg<=>-7~",
         Value::record({{"pi", 3.1415926535898}, {"big", 1e20}, {"neg", -7}})},
        {"one inner record", Value::record({{"k", Value::record({{"x", 1}})}}), "k:x<=>1~",
         Value::record({{"k", Value::record({{"x", 1}})}})},
        {"texts that read as other values", Value::record({{"a", "true"}, {"b", "42"}, {"c", "0x10"}}),
         "a<=>true~b<=>42~c<=>0x10~", Value::record({{"a", true}, {"b", 42}, {"c", 16}})},
        {"a colon in a value", Value::record({{"t", "12:30"}}), "t<=>12:30~",
         Value::record({{"t<=>12", Value::record()}})},
        {"an empty text", Value::record({{"e", ""}, {"f", 2}}), "e<=>~f<=>2~", Value::record({{"f", 2}})},
        {"numeric keys in their number form", Value::record({{"01", "a"}, {"2.50", "b"}}), "01<=>a~2.50<=>b~",
         Value::record({{"1", "a"}, {"2.5", "b"}})},
        {"a list under its indexes", Value::record({{"l", Value::list({"p", "q"})}}), "l:1<=>p~l:2<=>q~",
         Value::record({{"l", Value::record({{"1", "p"}, {"2", "q"}})}})},
        {"an empty record", Value::record(), "", Value::record()},
    };
    // Every row uses the same file name, so each save must also replace what the row before it
    // left.
    for (const auto& c : cases) {
        load_save::Save(c.saved, "case.txt");
        EXPECT_EQ(file("case.txt"), c.text) << c.what;
        EXPECT_EQ(load_save::Load("case.txt"), c.loaded) << c.what;
    }
}

TEST_F(LoadSave, DamagedFilesGiveWhatTheyStillHoldNeverAnError) {
    // A piece without a separator is skipped, and a last entry without its closing ~ is still
    // read. When a key appears first as a value and then as an inner record, the record replaces
    // the value. Anything after a second <=> is ignored, and bytes that are not valid text pass
    // through unchanged.
    const std::pair<const char*, Value> cases[] = {
        {"garbage without entries", Value::record()},
        {"~~~<=>~:~<=><=>~", Value::record()},
        {"::~", Value::record({{"", Value::record()}})},
        {"a<=>1~broken~b<=>2", Value::record({{"a", 1}, {"b", 2}})},
        {"k<=>5~k:x<=>1~", Value::record({{"k", Value::record({{"x", 1}})}})},
        {"\xff\xfe\x01<=>\x80~", Value::record({{"\xff\xfe\x01", "\x80"}})},
        {"a<=>b<=>c~", Value::record({{"a", "b"}})},
    };
    for (const auto& [text, expected] : cases) {
        ASSERT_TRUE(eng::write_file("damaged.txt", text));
        EXPECT_EQ(load_save::Load("damaged.txt"), expected) << text;
    }
}

// A missing file gives false while an empty one gives an empty record, so callers can tell the two
// apart. They must check for false before using the result as a record.
TEST_F(LoadSave, AMissingFileSaysSoInEveryBuildAndGivesFalse) {
    for (bool debug : {false, true}) {
        frame::globals().kavuro_settings.set("debug", debug);
        // Empties the console first, so that the comparison below sees only the line that Load
        // writes.
        eng::console().take();
        EXPECT_EQ(load_save::Load("nothing_here.txt"), Value(false));
        EXPECT_EQ(eng::console().take(), std::vector<std::string>{"No data to load yet."}) << debug;
    }
    // Default name, and a folder other than the documents.
    EXPECT_EQ(load_save::Load(), Value(false));
    load_save::Save(Value::record({{"a", 1}}));
    EXPECT_EQ(file("data.txt"), "a<=>1~");
    // The same name in another folder is another file, so the data.txt just saved is not found
    // there.
    EXPECT_EQ(load_save::Load("data.txt", eng::Dir::Temporary), Value(false));
}

TEST_F(LoadSave, TheFileIsReplacedWholeAndAFailedWriteKeepsTheOldOne) {
    load_save::Save(Value::record({{"a", 1}, {"b", 2}}), "o.txt");
    load_save::Save(Value::record({{"c", 3}}), "o.txt");
    EXPECT_EQ(file("o.txt"), "c<=>3~");
    // The fault is set again for each round and hits the save that follows it. In both rounds the
    // write breaks off before the new text has taken the place of the old, so the earlier content
    // must still be whole.
    for (auto fault : {eng::WriteFault::MidWrite, eng::WriteFault::BeforeRename}) {
        eng::inject_write_fault(fault);
        load_save::Save(Value::record({{"d", 4}}), "o.txt");
        EXPECT_EQ(file("o.txt"), "c<=>3~");
    }
    load_save::Save(Value::record({{"a", 1}}), "../escape.txt");  // a name that leaves the folder writes nothing
    EXPECT_FALSE(fs::exists(fs::path(docs).parent_path() / "escape.txt"));
}

TEST_F(LoadSave, SplitKeepsInnerEmptyPiecesAndDropsALeadingOne) {
    using V = std::vector<std::string>;
    // Only an empty piece at the very start or the very end is dropped. "~~" has three empty
    // pieces, so the middle one is left. An empty separator gives the whole text back as one
    // piece, and an empty text gives no pieces.
    const std::tuple<const char*, const char*, V> cases[] = {
        {"a~b~", "~", V{"a", "b"}},
        {"~a", "~", V{"a"}},
        {"a~~b", "~", V{"a", "", "b"}},
        {"abc", "~", V{"abc"}},
        {"", "~", V{}},
        {"one two  three", " ", V{"one", "two", "", "three"}},
        {"k<=>v<=>", "<=>", V{"k", "v"}},
        {"a.b", ".", V{"a", "b"}},  // plain text, no patterns
        {"a;b,c", ",", V{"a;b", "c"}},
        {"~~", "~", V{""}},
        {"abc", "", V{"abc"}},
    };
    for (const auto& [text, sep, expected] : cases)
        EXPECT_EQ(load_save::split(text, sep), expected) << text << " / " << sep;
    // Without a separator the text is split at spaces.
    EXPECT_EQ(load_save::split("x y"), (V{"x", "y"}));
}

}  // namespace
