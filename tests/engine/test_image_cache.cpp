// Pictures the game downloads into its documents folder: a file that is replaced or deleted is
// read again, also after a load that failed because the file was not there yet.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/files.hpp"
#include "engine/runtime.hpp"
#include "engine/stage.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// A w x h BMP file's bytes (SDL_image reads BMP like PNG).
std::string bmp(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 10, 10, 255));
    std::string out(size_t(w * h * 4 + 1024), '\0');
    SDL_RWops* rw = SDL_RWFromMem(out.data(), int(out.size()));
    SDL_SaveBMP_RW(s, rw, 0);
    out.resize(size_t(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return out;
}

struct ImageCache : ::testing::Test {
    fs::path root = fs::path(MIVORIA_BINARY_DIR) / "test-out" / ("image-cache-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(root);
        RuntimeConfig c;
        c.docs_dir = (root / "docs").string();
        Runtime::reset(c);
    }
    void TearDown() override {
        Runtime::reset();
        fs::remove_all(root);
    }
};

TEST_F(ImageCache, AReplacedOrDeletedDocumentsFileIsReadAgain) {
    ASSERT_TRUE(make_folder("xpcache"));
    const std::string path = *path_for("xpcache/star.bmp");
    auto width = [&] {
        SDL_Surface* s = stage().image_surface(path);
        return s ? s->w : 0;
    };
    EXPECT_EQ(width(), 0);  // not downloaded yet: the failed load is remembered...
    ASSERT_TRUE(write_file("xpcache/star.bmp", bmp(2, 2)));
    EXPECT_EQ(width(), 2);  // ...but forgotten when the file arrives
    EXPECT_EQ(width(), 2);
    ASSERT_TRUE(write_file("xpcache/star.bmp", bmp(5, 3)));
    EXPECT_EQ(width(), 5);
    ASSERT_TRUE(delete_file("xpcache/star.bmp"));
    EXPECT_EQ(width(), 0);
    // each forget is told to the renderers, which drop their textures of the file
    EXPECT_EQ(stage().forgotten_since(0), (std::vector<std::string>{path, path, path}));
    EXPECT_TRUE(stage().forgotten_since(3).empty());
}

}  // namespace
