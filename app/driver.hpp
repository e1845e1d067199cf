// The headless driver: one command a line, one line of JSON a command, flushed at once.
#pragma once
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "app/options.hpp"
#include "engine/display.hpp"
#include "engine/screen.hpp"
#include "engine/value.hpp"

namespace app {

class Driver {
  public:
    explicit Driver(std::unique_ptr<eng::Screen> screen);
    // Runs one command line; answers the JSON line to print ("" for blank lines and comments).
    // Sets quit when the command was "quit".
    std::string execute(const std::string& line, bool& quit);
    // Reads commands until the end of the input or "quit".
    void run(std::istream& in, std::ostream& out);

  private:
    std::unique_ptr<eng::Screen> screen_;
    eng::Value answer_error(const std::string& msg) { return eng::Value::record({{"error", msg}}); }
    void touch_at(eng::TouchPhase phase, double x, double y);
};

// A display object as the driver reports it.
eng::Value describe_tree(const eng::DisplayObject& o, bool with_children = true);

int run_headless(const Options& o);
int run_window(const Options& o);

}  // namespace app
