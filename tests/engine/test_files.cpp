// The app's folders as the game's files see them: state files that survive a crash mid-write,
// names from servers that cannot leave their folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/files.hpp"
#include "engine/runtime.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Files : ::testing::Test {
    fs::path root;
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "mivoria-test-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        fs::create_directories(root / "res" / "images");
        std::ofstream(root / "res" / "images" / "cat.png") << "png";
        RuntimeConfig c;
        c.docs_dir = (root / "docs").string();
        c.res_dir = (root / "res").string();
        Runtime::reset(c);
    }
    void TearDown() override {
        Runtime::reset();
        fs::remove_all(root);
    }
    fs::path docs() const { return root / "docs"; }
};

TEST_F(Files, TheFourFoldersAreWhereTheRuntimeSays) {
    EXPECT_FALSE(fs::exists(docs()));  // made on first use, not before
    EXPECT_EQ(dir_path(Dir::Documents), docs().string());
    EXPECT_TRUE(fs::is_directory(docs()));
    EXPECT_EQ(dir_path(Dir::Resources), (root / "res").string());
    EXPECT_EQ(dir_path(Dir::Temporary), (root / "docs-tmp").string());
    EXPECT_EQ(dir_path(Dir::Caches), (root / "docs-caches").string());
    EXPECT_TRUE(fs::is_directory(root / "docs-tmp"));
    EXPECT_TRUE(fs::is_directory(root / "docs-caches"));

    set_dir_path(Dir::Caches, (root / "elsewhere").string());
    EXPECT_TRUE(write_file("icon.png", "x", Dir::Caches));
    EXPECT_EQ(slurp(root / "elsewhere" / "icon.png"), "x");

    // the build's own resources when the runtime names none
    Runtime::reset();
    EXPECT_EQ(dir_path(Dir::Resources), std::string(MIVORIA_BINARY_DIR) + "/res");
}

TEST_F(Files, WithoutADocumentsFolderARuntimeGetsAThrowAwayOne) {
    Runtime::reset();
    std::string d = dir_path(Dir::Documents);
    ASSERT_TRUE(write_file("session.dat", "{}"));
    std::string t = dir_path(Dir::Temporary);
    EXPECT_NE(d, t);
    EXPECT_TRUE(fs::exists(fs::path(d) / "session.dat"));
    Runtime::reset();  // a test that forgot its folder leaves nothing behind
    EXPECT_FALSE(fs::exists(d));
    EXPECT_FALSE(fs::exists(t));
}

TEST_F(Files, PathsStayInsideTheirFolder) {
    const std::string d = docs().string();
    struct Case {
        const char* name;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"session.dat", d + "/session.dat"},
        {"xpcache/lak_ref.json", d + "/xpcache/lak_ref.json"},
        {"./a//b/", d + "/a/b"},
        {"", d},
        {"..", std::nullopt},
        {"../docs/session.dat", std::nullopt},
        {"a/../../b", std::nullopt},
        {"a/..", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"a\\b", std::nullopt},
        {"\\", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(path_for(c.name), c.path) << c.name;
    EXPECT_EQ(path_for(std::string_view("a\0b", 3)), std::nullopt);
    // a resource that is not there has no path; one that is has
    EXPECT_EQ(path_for("images/cat.png", Dir::Resources), (root / "res" / "images" / "cat.png").string());
    EXPECT_EQ(path_for("images/dog.png", Dir::Resources), std::nullopt);
    EXPECT_FALSE(file_exists("images/dog.png", Dir::Resources));
    EXPECT_TRUE(file_exists("images/cat.png", Dir::Resources));
    // nothing is written outside, whatever the name
    for (const char* bad : {"../outside.txt", "a/../../outside.txt", "/tmp/outside.txt", "..\\outside.txt"})
        EXPECT_FALSE(write_file(bad, "x")) << bad;
    EXPECT_FALSE(fs::exists(root / "outside.txt"));
    EXPECT_FALSE(make_folder("../outside"));
    EXPECT_FALSE(fs::exists(root / "outside"));
    std::ofstream(root / "keep.txt") << "keep";
    EXPECT_FALSE(delete_file("../keep.txt"));
    EXPECT_TRUE(fs::exists(root / "keep.txt"));
}

TEST_F(Files, WholeFilesAreWrittenReadAndDeleted) {
    EXPECT_FALSE(file_exists("session.dat"));
    EXPECT_EQ(read_file("session.dat"), std::nullopt);
    ASSERT_TRUE(write_file("session.dat", R"({"music":true})"));
    EXPECT_TRUE(file_exists("session.dat"));
    EXPECT_EQ(read_file("session.dat"), R"({"music":true})");
    ASSERT_TRUE(write_file("session.dat", "{}"));  // replaces, never appends
    EXPECT_EQ(slurp(docs() / "session.dat"), "{}");
    // binary content and the empty file come back byte for byte
    std::string bytes("\0\x01\xff\n\r", 5);
    ASSERT_TRUE(write_file("blob.bin", bytes));
    EXPECT_EQ(read_file("blob.bin"), bytes);
    ASSERT_TRUE(write_file("empty.txt", ""));
    EXPECT_EQ(read_file("empty.txt"), "");
    EXPECT_TRUE(file_exists("empty.txt"));

    // a folder must be made before files go into it
    EXPECT_FALSE(write_file("xpcache/a.json", "1"));
    EXPECT_TRUE(make_folder("xpcache"));
    EXPECT_TRUE(make_folder("xpcache"));  // already there is fine
    EXPECT_TRUE(folder_exists("xpcache"));
    EXPECT_FALSE(file_exists("xpcache"));  // a folder is not a file
    EXPECT_EQ(read_file("xpcache"), std::nullopt);
    EXPECT_TRUE(write_file("xpcache/a.json", "1"));
    EXPECT_EQ(list_folder("xpcache"), std::vector<std::string>{"a.json"});
    EXPECT_EQ(list_folder(), (std::vector<std::string>{"blob.bin", "empty.txt", "session.dat", "xpcache"}));

    EXPECT_TRUE(delete_file("xpcache/a.json"));
    EXPECT_FALSE(delete_file("xpcache/a.json"));
    EXPECT_FALSE(delete_file("xpcache"));  // folders are not deleted as files
    EXPECT_TRUE(folder_exists("xpcache"));

    // resources are read-only
    EXPECT_FALSE(write_file("images/cat.png", "overwritten", Dir::Resources));
    EXPECT_FALSE(delete_file("images/cat.png", Dir::Resources));
    EXPECT_EQ(read_file("images/cat.png", Dir::Resources), "png");
    // a folder cannot be written over as a file
    EXPECT_FALSE(write_file("xpcache", "x"));
    EXPECT_TRUE(folder_exists("xpcache"));
}

TEST_F(Files, ADeathBetweenWriteAndRenameLeavesTheOldFileWhole) {
    const std::string old_text = R"({"music":true,"sound":true,"first_run":1798761600})";
    for (WriteFault fault : {WriteFault::MidWrite, WriteFault::BeforeRename}) {
        ASSERT_TRUE(write_file("session.dat", old_text));
        inject_write_fault(fault);
        EXPECT_FALSE(write_file("session.dat", R"({"music":false,"sound":true,"first_run":1798761600})"));
        EXPECT_EQ(read_file("session.dat"), old_text);
        // the leftover of the dead write is there on disk, but no reader sees it as a file
        EXPECT_TRUE(fs::exists(docs() / ".session.dat.1.tmp"));
        EXPECT_EQ(list_folder(), std::vector<std::string>{"session.dat"});
        // the next save goes through (under the next free name) and tidies up
        EXPECT_TRUE(write_file("session.dat", "{}"));
        EXPECT_EQ(read_file("session.dat"), "{}");
        EXPECT_EQ(std::distance(fs::directory_iterator(docs()), fs::directory_iterator()), 1);
    }
    // a first save that dies leaves no file at all, rather than a torn one
    inject_write_fault(WriteFault::MidWrite);
    EXPECT_FALSE(write_file("options.data", "rate_dialog_choice<=>1~"));
    EXPECT_FALSE(file_exists("options.data"));
    // the hook counts: two failures, then writes work again
    inject_write_fault(WriteFault::BeforeRename, 2);
    EXPECT_FALSE(write_file("a.txt", "1"));
    EXPECT_FALSE(write_file("a.txt", "2"));
    EXPECT_TRUE(write_file("a.txt", "3"));
    EXPECT_EQ(read_file("a.txt"), "3");
    // and a fresh runtime carries no armed fault
    inject_write_fault(WriteFault::MidWrite);
    RuntimeConfig c;
    c.docs_dir = docs().string();
    Runtime::reset(c);
    EXPECT_TRUE(write_file("a.txt", "4"));
}

TEST_F(Files, AWriteNeverFollowsALinkPlantedAtItsTemporaryName) {
    ASSERT_TRUE(write_file("session.dat", "old"));
    std::ofstream(root / "victim.txt") << "precious";
    // Links at the names a write of session.dat may take: the first numbers and the older form.
    for (const char* planted : {".session.dat.tmp", ".session.dat.1.tmp", ".session.dat.2.tmp"})
        fs::create_symlink(root / "victim.txt", docs() / planted);
    fs::create_symlink(root / "nowhere.txt", docs() / ".session.dat.3.tmp");  // a dangling one
    ASSERT_TRUE(write_file("session.dat", R"({"music":true})"));
    EXPECT_EQ(slurp(root / "victim.txt"), "precious");
    EXPECT_FALSE(fs::exists(root / "nowhere.txt")) << "a dangling link is not created through either";
    EXPECT_FALSE(fs::is_symlink(docs() / "session.dat"));
    EXPECT_EQ(slurp(docs() / "session.dat"), R"({"music":true})");
    // The links went as links; what they pointed at stays.
    EXPECT_EQ(std::distance(fs::directory_iterator(docs()), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::exists(root / "victim.txt"));
    // A folder full of such links refuses the write rather than following one.
    for (int k = 1; k <= 64; ++k)
        fs::create_symlink(root / "victim.txt", docs() / (".options.data." + std::to_string(k) + ".tmp"));
    EXPECT_FALSE(write_file("options.data", "x"));
    EXPECT_EQ(slurp(root / "victim.txt"), "precious");
    EXPECT_FALSE(file_exists("options.data"));
}

TEST_F(Files, TheSanitiserTurnsHostileNamesIntoPlainOnes) {
    const std::string long_stem(300, 'a');
    std::string accents;
    for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";  // "é" is two bytes
    struct Case {
        std::string in;
        std::optional<std::string> out;
    };
    const Case cases[] = {
        {"icon_kitchen.png", "icon_kitchen.png"},
        {"https://cdn.example.com/icons/ab12.png", "ab12.png"},
        {"https://cdn.example.com/icons/ab12.png?v=3#top", "ab12.png"},
        {"https://cdn.example.com/a.png?next=/x/y.exe", "a.png"},
        {"..", std::nullopt},
        {".", std::nullopt},
        {"...", std::nullopt},
        {"a/../../b", "b"},
        {"../../etc/passwd", "passwd"},
        {"\\", std::nullopt},
        {"..\\..\\windows\\win.ini", "win.ini"},
        {"dir/", std::nullopt},
        {"", std::nullopt},
        {std::string("a\0b.png", 7), std::nullopt},
        {"a\x01\x1f\x7f"
         "b.png",
         "a___b.png"},
        {"line\nbreak.txt", "line_break.txt"},
        {"c:<>|*\"?x", "c______"},
        {".hidden", "hidden"},
        {"  name.json  ", "name.json"},
        {"trailing.", "trailing"},
        {"with space.png", "with space.png"},
        {"%2e%2e", "%2e%2e"},  // not decoded: a literal, harmless name
        {"Fr\xC3\xA9"
         "d.png",
         "Fr\xC3\xA9"
         "d.png"},
        {long_stem + ".png", std::string(kMaxFileName - 4, 'a') + ".png"},
        {long_stem, std::string(kMaxFileName, 'a')},
        {long_stem + ".averyveryverylongextension", std::string(kMaxFileName, 'a')},
        {"x" + accents + ".png", "x" + accents.substr(0, 114) + ".png"},  // cut before a whole "é"
    };
    for (const auto& c : cases) {
        auto got = sanitize_file_name(c.in);
        EXPECT_EQ(got, c.out) << "input: " << c.in;
        if (got) {
            EXPECT_LE(got->size(), kMaxFileName);
            // whatever comes out lands directly in the folder it is joined to
            auto p = path_for(*got, Dir::Caches);
            ASSERT_TRUE(p) << *got;
            EXPECT_EQ(fs::path(*p).parent_path(), fs::path(dir_path(Dir::Caches))) << *got;
            EXPECT_TRUE(write_file(*got, "ok", Dir::Caches)) << *got;
        }
    }
}

}  // namespace
