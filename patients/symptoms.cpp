#include "patients/symptoms.hpp"

#include <algorithm>

#include "engine/runtime.hpp"
#include "patients/lib_pets.hpp"

namespace symptoms {

using patients::CaterpillarEntry;
using patients::PatientRecord;
using patients::StickEntry;

// --- Spot tables ---------------------------------------------------------------------------

const std::vector<Spot>& stick_positions(const std::string& kind) {
    static const std::vector<Spot> branch = {
        {-58, 17, -15, "paw_left"}, {-56, 50, 15, "paw_left"}, {54, 11, 15, "paw_right"},
        {61, 43, 20, "paw_right"},  {16, 63, 20, ""},
    };
    static const std::vector<Spot> thorn = {
        {-40, 2, 15, "paw_left"}, {-67, 43, -70, "paw_left"}, {48, 35, -30, "paw_right"},
        {60, 60, 50, "paw_right"}, {-15, 24, 20, ""},         {10, 20, -20, ""},
        {-45, 71, 20, ""},         {40, 70, -20, ""},          {-12, 75, 20, ""},
        {31, 83, -30, ""},
    };
    static const std::vector<Spot> none;
    if (kind == "branch") return branch;
    if (kind == "thorn") return thorn;
    return none;
}

const std::vector<Spot>& caterpillar_positions() {
    static const std::vector<Spot> t = {
        {-25, -119, 40, "head"}, {-62, 59, -30, "paw_left"}, {36, 1, 15, "paw_right"},
        {28, 8, 75, ""},         {-28, 52, -30, ""},         {-11, 90, 20, ""},
        {98, 104, 80, ""},       {-106, 45, 0, ""},
    };
    return t;
}

const std::vector<Spot>& tick_positions() {
    static const std::vector<Spot> t = {
        {39, -112, 0, "head"}, {-53, -32, 0, "head"}, {31, -19, 0, "head"}, {1, 32, 0, ""},
        {-39, 18, 0, ""},      {-47, 104, 0, ""},     {50, 115, 0, ""},
    };
    return t;
}

const std::vector<Spot>& rash_positions() {
    static const std::vector<Spot> t = {
        {-44, -103, 0, "head"}, {10, -114, 0, "head"}, {-2, -89, 0, "head"}, {43, -100, 0, "head"},
        {58, -46, 0, "head"},   {36, -36, 0, "head"},  {7, -17, 0, "head"},  {-20, -20, 0, "head"},
        {-32, -39, 0, "head"},  {-59, -48, 0, "head"}, {11, 93, 0, ""},      {-3, 14, 0, ""},
        {-20, 38, 0, ""},
    };
    return t;
}

const Spot* spot_at(const std::vector<Spot>& table, int n) {
    if (n < 1 || size_t(n) > table.size()) return nullptr;
    return &table[size_t(n) - 1];
}

// --- Drawing -------------------------------------------------------------------------------

namespace {

long long draw(long long lo, long long hi) { return eng::rt().random.range(lo, hi); }

std::vector<int> numbers(size_t n) {
    std::vector<int> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = int(i) + 1;
    return v;
}

// Takes one number at random out of the free ones (the caller keeps the list non-empty).
int take(std::vector<int>& free) {
    size_t k = size_t(draw(1, (long long)free.size())) - 1;
    int v = free[k];
    free.erase(free.begin() + long(k));
    return v;
}

// How many props a new list gets: the count asked (or every spot), never more than there are
// spots, never below none.
size_t wanted(std::optional<int> n, size_t spots) {
    long long c = n ? *n : (long long)spots;
    return size_t(std::clamp<long long>(c, 0, (long long)spots));
}

int flip() { return draw(1, 2) == 2 ? -1 : 1; }

// A spot-number list (ticks, rash): the record's, or a new one of distinct spots.
std::vector<int>& layout_spots(std::optional<std::vector<int>>& slot, std::optional<int> n,
                               size_t spots) {
    if (!slot) {
        std::vector<int> list;
        std::vector<int> free = numbers(spots);
        size_t count = wanted(n, spots);
        for (size_t i = 0; i < count; ++i) list.push_back(take(free));
        slot = std::move(list);
    }
    return *slot;
}

}  // namespace

std::vector<std::string>& layout_infected_ears(PatientRecord& rec) {
    if (!rec.infected_ears) {
        static const char* sides[] = {"left", "right"};
        long long first = draw(1, 2);
        std::vector<std::string> list{sides[first - 1]};
        if (draw(1, 100) < 30) list.push_back(sides[2 - first]);
        rec.infected_ears = std::move(list);
    }
    return *rec.infected_ears;
}

std::vector<StickEntry>* layout_sticks(PatientRecord& rec, const std::string& t, std::optional<int> cnt) {
    auto* slot = rec.sticks(t);
    const auto& positions = stick_positions(t);
    if (!slot || positions.empty()) return nullptr;
    size_t kinds = lib_pets::stick_kinds(t).size();
    if (!*slot) {
        std::vector<StickEntry> list;
        std::vector<int> free = numbers(positions.size());
        size_t count = wanted(cnt, positions.size());
        for (size_t i = 0; i < count; ++i) {
            StickEntry e;
            e.pos_id = take(free);
            e.id = int(draw(1, (long long)std::max<size_t>(kinds, 1)));
            e.t = t;
            e.x_scale = flip();
            list.push_back(e);
        }
        *slot = std::move(list);
    }
    for (auto& e : **slot) {
        if (e.t.empty()) e.t = t;
        if (!e.x_scale) e.x_scale = flip();
    }
    return &**slot;
}

std::vector<CaterpillarEntry>& layout_caterpillars(PatientRecord& rec, std::optional<int> n) {
    const size_t spots = caterpillar_positions().size();
    if (!rec.caterpillars) {
        std::vector<CaterpillarEntry> list;
        std::vector<int> free = numbers(spots);
        size_t count = wanted(n, spots);
        for (size_t i = 0; i < count; ++i) {
            CaterpillarEntry e;
            e.id = take(free);
            e.color_id = int(draw(1, 2));
            e.x_scale = flip();
            list.push_back(e);
        }
        rec.caterpillars = std::move(list);
    }
    for (auto& e : *rec.caterpillars)
        if (!e.x_scale) e.x_scale = flip();
    return *rec.caterpillars;
}

std::vector<int>& layout_ticks(PatientRecord& rec, std::optional<int> n) {
    return layout_spots(rec.ticks, n, tick_positions().size());
}

std::vector<int>& layout_rash(PatientRecord& rec, std::optional<int> n) {
    return layout_spots(rec.rash, n, rash_positions().size());
}

bool usable(const StickEntry& e) {
    return spot_at(stick_positions(e.t), e.pos_id) != nullptr && e.id >= 1 &&
           size_t(e.id) <= lib_pets::stick_kinds(e.t).size();
}

bool usable(const CaterpillarEntry& e) {
    return spot_at(caterpillar_positions(), e.id) != nullptr && (e.color_id == 1 || e.color_id == 2);
}

bool usable_side(const std::string& side) { return side == "left" || side == "right"; }

}  // namespace symptoms
