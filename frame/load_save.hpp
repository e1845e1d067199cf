// The one-line key-value text format of the game's small option files:
//   key<=>value~            a plain entry
//   outer:inner<=>value~    one entry per field of an inner record
// Values come back as booleans ("true", "false"), numbers (texts that read as numbers) or
// texts; keys that read as numbers come back in their number form. There is no escaping, so
// "~", ":" and "<=>" inside keys or values, empty texts and deeper records do not survive.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files.hpp"
#include "engine/value.hpp"

namespace load_save {

// Writes the record, replacing the whole file atomically; nothing is written when the file
// cannot be written (or the value is no record).
void Save(const eng::Value& record, std::string_view name = "data.txt");
// The record read back (empty for an empty file), or false when the file cannot be opened,
// which prints "No data to load yet." in every build. Entries without a key are skipped, so a
// damaged file gives what it still holds, never an error.
eng::Value Load(std::string_view name = "data.txt", eng::Dir dir = eng::Dir::Documents);

// The pieces of text between separators (plain text, a blank by default): an empty first piece
// is dropped, empty pieces further on stay, a non-empty rest after the last separator is the
// last piece. "a~b~" -> a, b; "~a" -> a; "a~~b" -> a, "", b; "" -> none. An empty separator
// gives the text itself (as one piece, none when empty).
std::vector<std::string> split(std::string_view text, std::string_view sep = " ");

// The format's pieces, for the option files and their tests.
std::string to_text(const eng::Value& record);
eng::Value from_text(std::string_view text);
// A text that reads as a number (decimal with an optional exponent, or hexadecimal, blanks
// around allowed), as the scripts' number conversion read them; none otherwise.
std::optional<double> to_number(std::string_view text);

}  // namespace load_save
