// The app's folders and whole-file access. Every name given here is a path relative to one of
// the four base folders and can never leave it; every write is atomic (a temporary file in the
// same folder, created anew under a free name and never through a link, flushed, renamed over the
// old one, then the folder flushed), so a crash or a power cut leaves either the old file or the
// new one, never a torn one. Nothing here throws.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class Dir {
    Documents,  // the player's files; the runtime's docs_dir, made when missing
    Resources,  // read-only art, sounds and fonts; the runtime's res_dir, else default_resource_root()
    Temporary,  // scratch files; "<documents>-tmp" beside the documents folder, made when missing
    Caches,     // downloads that can be fetched again; "<documents>-caches", made when missing
};
// When the runtime names no documents folder, all three live in a fresh folder of the system's
// temporary directory that goes away with the runtime (so a test never writes into a home).

// Where the game's art, sounds and fonts are when the runtime names no resource folder: the first
// folder of these that exists, so that a copied or installed game finds its own:
//  1. "res" beside the executable;
//  2. "../share/mivoria/res" from the executable (an installed game, wherever its prefix went);
//  3. the install prefix's "share/mivoria/res", as configured;
//  4. the build's own res folder, as a last resort (and when none exists).
std::string default_resource_root();

// The base folder of dir (made when missing, except resources).
std::string dir_path(Dir dir);
// Puts a base folder elsewhere for the rest of this runtime (the desktop build's cache folder).
void set_dir_path(Dir dir, std::string path);

// The full path of name in dir. name is relative: "session.dat", "xpcache/lak_ref.json"; empty
// names the folder itself. None when name is absolute, holds a ".." part, a backslash or a NUL
// byte, and for a resource that does not exist. Other folders give the path whether or not the
// file is there (so it can be written).
std::optional<std::string> path_for(std::string_view name, Dir dir = Dir::Documents);

// True when name is a regular file in dir that opens for reading.
bool file_exists(std::string_view name, Dir dir = Dir::Documents);
bool folder_exists(std::string_view name, Dir dir = Dir::Documents);

// The whole content; none when the file is missing or cannot be read.
std::optional<std::string> read_file(std::string_view name, Dir dir = Dir::Documents);

// Replaces the whole file atomically (a picture decoded from it before is read again at its next
// use; delete_file does the same). False, with the old file left as it was, when the name is
// not allowed, dir is the resources, the folder is missing or anything fails on the way.
bool write_file(std::string_view name, std::string_view data, Dir dir = Dir::Documents);

// Makes the folder (and any missing folders above it inside dir). True when it exists afterwards.
bool make_folder(std::string_view name, Dir dir = Dir::Documents);

// Removes a file (not a folder). True when a file was removed.
bool delete_file(std::string_view name, Dir dir = Dir::Documents);

// Names in a folder of dir, sorted; unfinished writes left by a crash are not listed.
std::vector<std::string> list_folder(std::string_view name = "", Dir dir = Dir::Documents);

// The one sanitiser for every file name that comes from outside (server replies, downloaded
// addresses). It gives a plain file name that stays in whatever folder it is joined to, or none:
//  1. none for an empty name or one holding a NUL byte;
//  2. an address's query and fragment go (from the first '?' or '#' on), then only the part
//     after the last '/' or '\' counts, so "https://host/icons/a.png?v=2" gives "a.png" and
//     "a/../../b" gives "b";
//  3. control bytes and the characters < > : " | * become '_';
//  4. leading and trailing dots and blanks go (no hidden files, no "." or ".."); none when
//     nothing is left ("..", "\", "x/");
//  5. at most kMaxFileName bytes: a longer name is cut in its stem and keeps its extension (the
//     part from the last '.', when at most 16 bytes), never inside a UTF-8 character.
inline constexpr size_t kMaxFileName = 120;
std::optional<std::string> sanitize_file_name(std::string_view name);

// Test hook: the next `times` writes fail at the given point as if the app had died there. The
// half-done temporary file is left behind, as a crash would leave it; the target file is not
// touched.
enum class WriteFault {
    None,
    MidWrite,      // half of the data written to the temporary file
    BeforeRename,  // all data written and flushed, the rename not done
};
void inject_write_fault(WriteFault where, int times = 1);
// Test hook: called after every completed write with the name and the whole new content.
void observe_writes(std::function<void(std::string_view name, std::string_view data)> fn);

}  // namespace eng
