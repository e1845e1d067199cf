// The game's toolbox: JSON table files and the session record, screen placement, colours,
// records, random helpers and masks. Other members of the toolbox live with what they serve
// (rate dialog, analytics, debug tools).
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display.hpp"
#include "engine/files.hpp"
#include "engine/value.hpp"

namespace utils {

// --- JSON table files and the session --------------------------------------------------------

// True when the file opens for reading (documents unless another folder is given). An empty
// name is a run-time error "fileName is missing" (thrown to the global error handler).
bool fileExists(std::string_view file_name, eng::Dir dir = eng::Dir::Documents);
// Writes the record as one JSON text into the documents folder (a name with a folder in front is
// taken relative to it); false, with nothing written, when it cannot be written.
bool saveTable(const eng::Value& record, std::string_view file_name);
// The decoded JSON of the whole file; nil when it is missing or does not decode.
eng::Value loadTable(std::string_view file_name, eng::Dir dir = eng::Dir::Documents);
// saveTable(session, session_data_file).
void saveSession();

// --- Screen placement --------------------------------------------------------------------------

double calcY(double y);
double calcYBottom(double y);
struct Suffix {
    std::string suffix;
    double size_factor;
    double ratio;
};
Suffix getSuffix();
double get_safe_offset(std::string_view orientation = "");
double get_left_safe_offset();
double get_right_safe_offset();
double get_safe_width();
double get_safe_origin();

// --- Colour, records, debug dump ---------------------------------------------------------------

// 0..255 components to 0..1, from (1, 1, 1, 1); missing components keep the start value.
std::array<double, 4> rgb2unit(const eng::Value& rgb);
eng::Color rgb2color(const eng::Value& rgb);
eng::Value copy_table(const eng::Value& v);
// Debug dump of a value, one line per record entry; prints nothing unless the setting debug is on.
// Secrets show as "***": keys holding "secret", "password", "token" or "signature", ending in
// "_key", `appKey`, and `sid` inside a Chartboost or Fyber record (their app signature and token).
void print_r(const eng::Value& v, std::string_view prefix = "");
// The lines print_r makes (without the debug check), for the dump and its test.
std::vector<std::string> print_r_lines(const eng::Value& v, std::string_view prefix = "");

// --- Sound files, random and sign --------------------------------------------------------------

std::string get_sfx_suffix();
int get_direction(double v);
int random_sign();
// A random whole number in [a, b] other than c. When the range holds no other value, c itself
// comes back at once (drawing for ever would hang the game).
long long different_random(long long a, long long b, long long c);
long long different_random(long long a, long long b);  // 1..a, not b
long long different_random(long long a);               // 1..a
void shuffle_array(std::vector<eng::Value>& list);
template <class T>
void shuffle_array(std::vector<T>& list);

// --- Masks -------------------------------------------------------------------------------------

struct ThumbMaskOptions {
    double scale = 1;
    double scale_x = 0, scale_y = 0;  // 0: from scale
    double offset_x = 0, offset_y = 0;
};
// Replaces the object's mask with name + "-hd.png" (at half scale) or name + ".png".
void set_thumb_mask(eng::DisplayObject& obj, const std::string& name, const ThumbMaskOptions& opts = {});

// --- Pictures ----------------------------------------------------------------------------------

// A picture of the game's art at w x h: the image, or, when its file cannot be loaded, a
// stand-in box of the same size in a plain magenta that shows the gap (field "missing" holds the
// file). In a debug run the miss is also reported to the error handler, so it is never silent.
eng::Obj picture(std::string_view file, double w, double h, eng::Group* parent = nullptr);

// The debug log line of a module: "TAG (seconds): message", printed only in debug builds.
void debug_log(std::string_view tag, std::string_view message);

}  // namespace utils

#include "engine/runtime.hpp"

namespace utils {
template <class T>
void shuffle_array(std::vector<T>& list) {
    for (size_t i = list.size(); i >= 2; --i) {
        size_t j = size_t(eng::rt().random.range(1, (long long)i));
        std::swap(list[i - 1], list[j - 1]);
    }
}
}  // namespace utils
