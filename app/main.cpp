/*
 * Parses the command line into Options and hands control to the headless driver or the window
 * loop, whose result becomes the exit code. A bad argument ends the run first, with the reason on
 * standard error and code 2.
 */
#include <cstdio>
#include <string>

#include "app/driver.hpp"
#include "app/options.hpp"

int main(int argc, char** argv) {
    app::Options o;
    std::string error;
    if (!app::parse_options(argc, argv, o, error)) {
        std::fprintf(stderr, "mivoria: %s\n", error.c_str());
        std::fprintf(stderr,
                     "usage: mivoria [--headless] [--target NAME] [--screen WxH] [--seed N] [--docs DIR]\n"
                     "               [--script FILE] [--platform NAME] [--env simulator|device] [--api N]\n"
                     "               [--safe-area TOP,BOTTOM,LEFT,RIGHT] [--server SCHEME://HOST:PORT]\n"
                     "               [--set KEY=VALUE ...]\n");
        return 2;
    }
    return o.headless ? app::run_headless(o) : app::run_window(o);
}
