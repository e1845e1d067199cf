#include "engine/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <system_error>

#include "engine/runtime.hpp"
#include "engine/stage.hpp"

#ifndef MIVORIA_RES_DIR
#define MIVORIA_RES_DIR "res"
#endif
#ifndef MIVORIA_INSTALL_RES_DIR
#define MIVORIA_INSTALL_RES_DIR ""
#endif

namespace eng {

namespace fs = std::filesystem;

namespace {

// Unfinished writes: "." + name + "." + a number + ".tmp" (older builds left "." + name + ".tmp").
constexpr std::string_view kTempSuffix = ".tmp";
constexpr int kTempTries = 64;

struct FilesState {
    std::optional<std::string> dirs[4];  // overrides, or filled on first use
    std::string auto_root;               // made by us when no documents folder was named
    WriteFault fault = WriteFault::None;
    int fault_times = 0;
    std::function<void(std::string_view, std::string_view)> observer;

    ~FilesState() {
        if (!auto_root.empty()) {
            std::error_code ec;
            fs::remove_all(auto_root, ec);
        }
    }
};

FilesState& state() { return rt().module<FilesState>(); }

std::string strip_slashes(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::string documents_root() {
    auto& st = state();
    const std::string& cfg = rt().config().docs_dir;
    if (!cfg.empty()) return strip_slashes(cfg);
    if (st.auto_root.empty()) {
        std::error_code ec;
        fs::path tmp = fs::temp_directory_path(ec);
        if (ec) tmp = "/tmp";
        std::string tmpl = (tmp / "mivoria-XXXXXX").string();
        if (::mkdtemp(tmpl.data()))
            st.auto_root = tmpl;
        else
            st.auto_root = (tmp / ("mivoria-" + std::to_string(::getpid()))).string();
    }
    return st.auto_root + "/documents";
}

std::string base_of(Dir dir) {
    auto& st = state();
    auto& slot = st.dirs[int(dir)];
    if (slot) return *slot;
    switch (dir) {
        case Dir::Documents:
            return documents_root();
        case Dir::Resources: {
            const std::string& r = rt().config().res_dir;
            return strip_slashes(r.empty() ? default_resource_root() : r);
        }
        case Dir::Temporary:
        case Dir::Caches: {
            const char* leaf = dir == Dir::Temporary ? "tmp" : "caches";
            if (st.dirs[int(Dir::Documents)]) return *st.dirs[int(Dir::Documents)] + "-" + leaf;
            std::string d = documents_root();
            return st.auto_root.empty() ? d + "-" + leaf : st.auto_root + "/" + leaf;
        }
    }
    return documents_root();
}

// The relative parts of name, or none when the name tries to leave its folder.
std::optional<std::string> relative_parts(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    if (name.find('\\') != std::string_view::npos) return std::nullopt;
    if (!name.empty() && name.front() == '/') return std::nullopt;
    std::string out;
    size_t i = 0;
    while (i <= name.size()) {
        size_t j = name.find('/', i);
        if (j == std::string_view::npos) j = name.size();
        std::string_view part = name.substr(i, j - i);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") {
            if (!out.empty()) out += '/';
            out.append(part);
        }
        i = j + 1;
    }
    return out;
}

// The path of name inside dir's folder (which is made when missing), without the resources'
// existence check.
std::optional<std::string> resolve(std::string_view name, Dir dir) {
    auto rel = relative_parts(name);
    if (!rel) return std::nullopt;
    std::string base = dir_path(dir);
    return rel->empty() ? base : base + "/" + *rel;
}

bool is_regular(const std::string& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool write_all(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= size_t(w);
    }
    return true;
}

bool take_fault(WriteFault where) {
    auto& st = state();
    if (st.fault != where || st.fault_times <= 0) return false;
    if (--st.fault_times == 0) st.fault = WriteFault::None;
    return true;
}

// A picture decoded from a file that has just been replaced or deleted must be read again.
void forget_decoded(const std::string& full_path) {
    if (rt().stage) rt().stage->forget_image(full_path);
}

bool is_temp_name(const std::string& n) {
    return n.size() > 1 + kTempSuffix.size() && n.front() == '.' &&
           n.compare(n.size() - kTempSuffix.size(), kTempSuffix.size(), kTempSuffix) == 0;
}

// Unfinished writes of leaf that a crash left in folder, once a write of it has gone through:
// the numbers below the one this write took (each was there, or it would have been taken) and
// the older ".leaf.tmp". A link among them goes as a link, never its target.
void remove_leftovers(const std::string& folder, const std::string& leaf, int below) {
    const std::string stem = folder + "/." + leaf;
    for (int k = 0; k < below; ++k)
        ::unlink((stem + (k == 0 ? "" : "." + std::to_string(k)) + std::string(kTempSuffix)).c_str());
}

}  // namespace

std::string default_resource_root() {
    // Looked up once: the executable does not move while it runs.
    static const std::string root = [] {
        std::vector<fs::path> candidates;
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        if (!ec && exe.has_parent_path()) {
            candidates.push_back(exe.parent_path() / "res");
            candidates.push_back(exe.parent_path().parent_path() / "share" / "mivoria" / "res");
        }
        if (*MIVORIA_INSTALL_RES_DIR) candidates.emplace_back(MIVORIA_INSTALL_RES_DIR);
        for (const auto& c : candidates)
            if (fs::is_directory(c, ec)) return fs::weakly_canonical(c, ec).string();
        return std::string(MIVORIA_RES_DIR);
    }();
    return root;
}

std::string dir_path(Dir dir) {
    std::string base = base_of(dir);
    if (dir != Dir::Resources) {
        std::error_code ec;
        fs::create_directories(base, ec);
    }
    return base;
}

void set_dir_path(Dir dir, std::string path) { state().dirs[int(dir)] = strip_slashes(std::move(path)); }

std::optional<std::string> path_for(std::string_view name, Dir dir) {
    auto p = resolve(name, dir);
    if (!p) return std::nullopt;
    if (dir == Dir::Resources) {
        std::error_code ec;
        if (!fs::exists(*p, ec)) return std::nullopt;
    }
    return p;
}

bool file_exists(std::string_view name, Dir dir) {
    auto p = path_for(name, dir);
    if (!p || !is_regular(*p)) return false;
    int fd = ::open(p->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool folder_exists(std::string_view name, Dir dir) {
    auto p = path_for(name, dir);
    std::error_code ec;
    return p && fs::is_directory(*p, ec);
}

std::optional<std::string> read_file(std::string_view name, Dir dir) {
    auto p = path_for(name, dir);
    if (!p || !is_regular(*p)) return std::nullopt;
    int fd = ::open(p->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buf[65536];
    while (true) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (r == 0) break;
        out.append(buf, size_t(r));
    }
    ::close(fd);
    return out;
}

bool write_file(std::string_view name, std::string_view data, Dir dir) {
    if (dir == Dir::Resources || name.empty() || name.back() == '/') return false;
    auto rel = relative_parts(name);
    if (!rel || rel->empty()) return false;
    auto p = resolve(*rel, dir);
    if (!p) return false;
    const std::string& target = *p;
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    std::string leaf = slash == std::string::npos ? target : target.substr(slash + 1);

    // The temporary file is made anew under a name nobody holds (never opened when something,
    // a link above all, is already there), so a link planted at it cannot lead the write out of
    // its folder; a leftover of an earlier crash only moves us on to the next number.
    std::string temp;
    int fd = -1, taken = 0;
    while (fd < 0 && taken < kTempTries) {
        temp = folder + "/." + leaf + "." + std::to_string(++taken) + std::string(kTempSuffix);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    if (take_fault(WriteFault::MidWrite)) {
        write_all(fd, data.data(), data.size() / 2);
        ::close(fd);
        return false;  // as if the app died here: the half file stays, the target is untouched
    }
    bool ok = write_all(fd, data.data(), data.size());
    // On disk before the rename, or a power cut could leave the new name on empty content.
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    if (take_fault(WriteFault::BeforeRename)) return false;
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // The new name is in the folder's entries only once the folder is on disk too: without this a
    // power cut can bring back the old file, or none on a first save. A folder that cannot be
    // synced leaves the write done all the same (the new content is there to read).
    if (int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    remove_leftovers(folder, leaf, taken);
    forget_decoded(target);
    if (auto& obs = state().observer) obs(name, data);
    return true;
}

void observe_writes(std::function<void(std::string_view name, std::string_view data)> fn) {
    state().observer = std::move(fn);
}

bool make_folder(std::string_view name, Dir dir) {
    if (dir == Dir::Resources) return false;
    auto p = resolve(name, dir);
    if (!p) return false;
    std::error_code ec;
    fs::create_directories(*p, ec);
    return fs::is_directory(*p, ec);
}

bool delete_file(std::string_view name, Dir dir) {
    if (dir == Dir::Resources) return false;
    auto rel = relative_parts(name);
    if (!rel || rel->empty()) return false;
    auto p = resolve(*rel, dir);
    std::error_code ec;
    auto st = fs::symlink_status(*p, ec);
    if (ec || !fs::exists(st) || fs::is_directory(st)) return false;
    if (::unlink(p->c_str()) != 0) return false;
    forget_decoded(*p);
    return true;
}

std::vector<std::string> list_folder(std::string_view name, Dir dir) {
    std::vector<std::string> out;
    auto p = path_for(name, dir);
    if (!p) return out;
    std::error_code ec;
    for (fs::directory_iterator it(*p, ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (!is_temp_name(n)) out.push_back(std::move(n));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::string> sanitize_file_name(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
    // 2. an address's query and fragment, then everything up to the last separator
    size_t q = name.find_first_of("?#");
    if (q != std::string_view::npos) name = name.substr(0, q);
    size_t sep = name.find_last_of("/\\");
    if (sep != std::string_view::npos) name = name.substr(sep + 1);
    // 3. bytes no file name should hold
    std::string s;
    s.reserve(name.size());
    for (unsigned char c : name) {
        bool bad = c < 0x20 || c == 0x7f || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '*';
        s += bad ? '_' : char(c);
    }
    // 4. leading and trailing dots and blanks
    size_t b = s.find_first_not_of(". ");
    if (b == std::string::npos) return std::nullopt;
    size_t e = s.find_last_not_of(". ");
    s = s.substr(b, e - b + 1);
    // 5. length, keeping the extension
    if (s.size() > kMaxFileName) {
        std::string ext;
        size_t dot = s.rfind('.');
        if (dot != std::string::npos && dot > 0 && s.size() - dot <= 16) ext = s.substr(dot);
        size_t keep = kMaxFileName - ext.size();
        // back off to the start of a UTF-8 character (continuation bytes are 10xxxxxx)
        while (keep > 0 && (static_cast<unsigned char>(s[keep]) & 0xC0) == 0x80) --keep;
        s = s.substr(0, keep) + ext;
    }
    return s;
}

void inject_write_fault(WriteFault where, int times) {
    auto& st = state();
    st.fault = times > 0 ? where : WriteFault::None;
    st.fault_times = where == WriteFault::None ? 0 : times;
}

}  // namespace eng
