// Damaged files in the documents folder: the game still starts on its title, a session.dat that
// is not a JSON record gives the default record, a damaged options.data reads as what it still
// holds. Hand-made cases plus every file of the fuzzers' seed corpus (minimised finds land there).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "frame/database.hpp"
#include "frame/load_save.hpp"
#include "tools/fuzz/boot.hpp"

using eng::Value;
namespace fs = std::filesystem;

namespace {

// Boots the game on a private documents folder holding damaged session or options files, then
// checks the scene it reaches and the data it ends up with. The bytes come from a hand-made table
// and from the fuzz corpus, and both pass through fuzzkit::boot. Session cases compare the loaded
// record with the defaults or with the file's own fields. Options cases go on to read and write
// the rate dialog through the database. The runtime is reset before the folder is deleted.
struct DamagedFiles : ::testing::Test {
    // The process id keeps test processes running side by side out of each other's folder.
    fs::path docs = fs::temp_directory_path() / ("mivoria-damaged-" + std::to_string(::getpid()));
    void TearDown() override {
        eng::Runtime::reset();
        fs::remove_all(docs);
    }
};

std::string read_all(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Returns file name and content pairs from one corpus folder, in whatever order the directory
// gives them. A missing folder yields an empty list, so a test that relies on the corpus has to
// check for that itself.
std::vector<std::pair<std::string, std::string>> corpus(const char* part) {
    std::vector<std::pair<std::string, std::string>> out;
    fs::path dir = fs::path(MIVORIA_SOURCE_DIR) / "tools/fuzz/corpus" / part;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            out.emplace_back(e.path().filename().string(), read_all(e.path()));
    return out;
}

const std::vector<std::pair<std::string, std::string>> kBrokenSessions = {
    {"empty", ""},
    {"blank", "   \n\t"},
    {"cut record", "{\"music\":true,\"sou"},
    {"a list", "[true,false]"},
    {"a number", "42"},
    {"a text", "\"music\""},
    {"null", "null"},
    {"zeros", std::string(64, '\0')},
    {"deep nesting", std::string(5000, '[') + std::string(5000, ']')},
    {"deep record",
     [] {
         std::string s;
         // Opens 3000 nested records around a single number, and the line below closes them again.
         for (int i = 0; i < 3000; ++i) s += "{\"a\":";
         return s + "1" + std::string(3000, '}');
     }()},
    {"two documents", "{}{}"},
    {"garbage after", "{\"music\":true} x"},
    {"lone surrogate key", "{\"\\ud800\":1"},
    {"huge number", "{\"music\":1e999999"},
    {"binary", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"},
};

TEST_F(DamagedFiles, ASessionThatIsNoJsonRecordGivesTheDefaultAndTheTitle) {
    auto cases = kBrokenSessions;
    cases.emplace_back("missing", "");  // written below as no file at all
    for (const auto& [what, bytes] : cases) {
        fuzzkit::Files f;
        // "missing" leaves the optional unset, so no session is supplied, unlike the "empty" case,
        // which supplies a file of zero bytes.
        if (what != "missing") f.session = bytes;
        auto s = fuzzkit::boot(docs, f);
        EXPECT_EQ(s.scene, "menu") << what;
        EXPECT_TRUE(fuzzkit::is_default_session(s.session)) << what << ": " << eng::to_json(s.session);
        // The repaired record is what the next start reads back.
        bool ok = false;
        // Read from disk rather than from the booted game, which shows that the repair was saved
        // as well as held in memory.
        Value saved = eng::parse_json(read_all(docs / "session.dat"), &ok);
        EXPECT_TRUE(ok && saved.is_record() && saved["music"].is_true()) << what;
    }
}

TEST_F(DamagedFiles, EverySessionOfTheFuzzCorpusStartsTheTitle) {
    auto files = corpus("session");
    // Without this, an empty or misplaced corpus would let the loop below pass with nothing
    // tested.
    ASSERT_FALSE(files.empty());
    for (const auto& [name, bytes] : files) {
        auto s = fuzzkit::boot(docs, {bytes, std::nullopt});
        EXPECT_EQ(s.scene, "menu") << name;
        bool ok = false;
        Value file = eng::parse_json(bytes, &ok);
        // The expected result depends on the bytes: a JSON record must keep its fields, apart from
        // notifications, and anything else must give the default record.
        if (ok && file.is_record()) {
            for (const auto& f : file.fields())
                if (f.first != "notifications") {
                    EXPECT_EQ(s.session[f.first], f.second) << name << ": " << f.first;
                }
        } else {
            EXPECT_TRUE(fuzzkit::is_default_session(s.session)) << name;
        }
    }
}

TEST_F(DamagedFiles, ADamagedOptionsFileReadsAsWhatItHoldsAndTheRateDialogStillWorks) {
    auto cases = corpus("options");
    // The broken sessions serve as options files too, since the options reader has to cope with
    // arbitrary bytes.
    for (const auto& c : kBrokenSessions) cases.push_back(c);
    cases.emplace_back("separators only", "~~~<=><=>:::");
    cases.emplace_back("keys without values", "rate_dialog_choice~rate_dialog_first_show_date~");
    cases.emplace_back("a text for the choice", "rate_dialog_choice<=>many~");
    for (const auto& [what, bytes] : cases) {
        auto s = fuzzkit::boot(docs, {std::nullopt, bytes});
        EXPECT_EQ(s.scene, "menu") << what;
        EXPECT_TRUE(load_save::Load(database::kOptionsFile).is_record()) << what;
        // Reads the damaged data before anything is written over it. The result is ignored; the
        // call just has to return.
        database::getRateDialog();
        // The new values have to read back exactly, even where the damaged file held the same keys
        // with no value or with text.
        database::setRateDialog(2, 1798761600);
        auto st = database::getRateDialog();
        EXPECT_EQ(st.choice, Value(2)) << what;
        EXPECT_EQ(st.date, Value(1798761600)) << what;
    }
}

}  // namespace
