/*
 * Draws where a patient's symptoms sit and builds them as display props on the pet. Fixed tables
 * give the spots, the layout functions pick distinct row numbers from them for a record that has
 * no list yet, and the setters turn each usable entry into a prop under the parent its spot names.
 * Setting a disease runs the single setters one after another with drawn counts. The patient
 * record is the shared state: the setters work on references into it, so its lists must not be
 * replaced while a setter loops over them.
 */
#include "patients/symptoms.hpp"

#include <algorithm>

#include "engine/runtime.hpp"
#include "frame/debug_tools.hpp"
#include "frame/globals.hpp"
#include "frame/ui_effects.hpp"
#include "frame/utils.hpp"
#include "patients/lib_pets.hpp"

namespace symptoms {

using patients::CaterpillarEntry;
using patients::PatientRecord;
using patients::StickEntry;

// --- Spot tables ---------------------------------------------------------------------------

const std::vector<Spot>& stick_positions(const std::string& kind) {
    // The record stores row numbers, so moving or removing a row here shifts the sticks of
    // patients already laid out; a row added at the end leaves the old numbers as they are.
    static const std::vector<Spot> branch = {
        {-58, 17, -15, "paw_left"}, {-56, 50, 15, "paw_left"}, {54, 11, 15, "paw_right"},
        {61, 43, 20, "paw_right"},  {16, 63, 20, ""},
    };
    static const std::vector<Spot> thorn = {
        {-40, 2, 15, "paw_left"}, {-67, 43, -70, "paw_left"}, {48, 35, -30, "paw_right"}, {60, 60, 50, "paw_right"},
        {-15, 24, 20, ""},        {10, 20, -20, ""},          {-45, 71, 20, ""},          {40, 70, -20, ""},
        {-12, 75, 20, ""},        {31, 83, -30, ""},
    };
    // A static empty table, so that an unknown kind still has something to return a reference to.
    static const std::vector<Spot> none;
    if (kind == "branch") return branch;
    if (kind == "thorn") return thorn;
    return none;
}

const std::vector<Spot>& caterpillar_positions() {
    static const std::vector<Spot> t = {
        {-25, -119, 40, "head"}, {-62, 59, -30, "paw_left"}, {36, 1, 15, "paw_right"}, {28, 8, 75, ""},
        {-28, 52, -30, ""},      {-11, 90, 20, ""},          {98, 104, 80, ""},        {-106, 45, 0, ""},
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

// Numbers start at 1 and vector indexes at 0: n = 3 gives table[2], while 0, a negative number and
// size + 1 give nullptr. The pointer looks into the table passed in and lives no longer than it;
// the tables above are static.
const Spot* spot_at(const std::vector<Spot>& table, int n) {
    if (n < 1 || size_t(n) > table.size()) return nullptr;
    return &table[size_t(n) - 1];
}

// --- Drawing -------------------------------------------------------------------------------

namespace {

// Both ends can come out: take() needs that to reach the first and the last free number.
long long draw(long long lo, long long hi) { return eng::rt().random.range(lo, hi); }

// The pool take() draws from: the row numbers 1 to n, as spot_at() expects them.
std::vector<int> numbers(size_t n) {
    std::vector<int> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = int(i) + 1;
    return v;
}

// Takes one number at random out of the free ones (the caller keeps the list non-empty).
int take(std::vector<int>& free) {
    // With free = {1, 2, 4} a draw of 3 gives k = 2, returns 4 and leaves {1, 2}. Erasing the
    // number is what keeps two props off the same spot.
    size_t k = size_t(draw(1, (long long)free.size())) - 1;
    int v = free[k];
    free.erase(free.begin() + long(k));
    return v;
}

// How many props a new list gets: the count asked (or every spot), never more than there are
// spots, never below none.
size_t wanted(std::optional<int> n, size_t spots) {
    // Clamped as a signed number before the cast, since a negative count would turn into a huge
    // size_t. For 5 spots, -2 gives 0, and both 9 and no count give 5.
    long long c = n ? *n : (long long)spots;
    return size_t(std::clamp<long long>(c, 0, (long long)spots));
}

int flip() { return draw(1, 2) == 2 ? -1 : 1; }

// A spot-number list (ticks, rash): the record's, or a new one of distinct spots.
std::vector<int>& layout_spots(std::optional<std::vector<int>>& slot, std::optional<int> n, size_t spots) {
    // Only a slot without a list is filled. An empty list counts as drawn, so a patient laid out
    // with no spots stays that way.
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
        // sides[first - 1] is the drawn side and sides[2 - first] the opposite one: first = 2
        // gives "right", then index 0, "left".
        long long first = draw(1, 2);
        std::vector<std::string> list{sides[first - 1]};
        if (draw(1, 100) < 30) list.push_back(sides[2 - first]);
        rec.infected_ears = std::move(list);
    }
    return *rec.infected_ears;
}

std::vector<StickEntry>* layout_sticks(PatientRecord& rec, const std::string& t, std::optional<int> cnt) {
    // Points at the optional inside the record, so filling *slot below changes the patient itself.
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
            // The max keeps the range at 1 to 1 when the kind has no rows; usable() then turns
            // that id down, as 1 is above a size of 0.
            e.id = int(draw(1, (long long)std::max<size_t>(kinds, 1)));
            e.t = t;
            e.x_scale = flip();
            list.push_back(e);
        }
        *slot = std::move(list);
    }
    // Runs over lists that were already in the record too. usable() looks the tables up by e.t, so
    // an entry without a kind takes the one its list was asked for.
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
            // 1 and 2 are the colours usable() accepts.
            e.color_id = int(draw(1, 2));
            e.x_scale = flip();
            list.push_back(e);
        }
        rec.caterpillars = std::move(list);
    }
    // Freshly drawn entries have their flip by now; this loop is for entries that came without
    // one.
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
    // An unknown or empty kind gets the empty table, so spot_at() returns nullptr and the test
    // ends there. With 4 kind rows, id 4 passes while 0 and 5 fail.
    return spot_at(stick_positions(e.t), e.pos_id) != nullptr && e.id >= 1 &&
           size_t(e.id) <= lib_pets::stick_kinds(e.t).size();
}

bool usable(const CaterpillarEntry& e) {
    return spot_at(caterpillar_positions(), e.id) != nullptr && (e.color_id == 1 || e.color_id == 2);
}

bool usable_side(const std::string& side) { return side == "left" || side == "right"; }

}  // namespace symptoms

// --- The setters on the pet ----------------------------------------------------------------

namespace lib_pets {

using symptoms::Spot;

namespace {

long long draw(long long lo, long long hi) { return eng::rt().random.range(lo, hi); }

// The group field is left out when the spot has none, so a reader must expect it to be missing.
eng::Value spot_value(const Spot& s) {
    eng::Value v = eng::Value::record();
    v.set("x", s.x);
    v.set("y", s.y);
    v.set("r", s.r);
    if (!s.group.empty()) v.set("group", s.group);
    return v;
}

void place_at(const eng::Obj& o, const Spot& s, double rotation) {
    o->x = s.x;
    o->y = s.y;
    o->rotation = rotation;
}

// A prop as a named item of the pet, inserted on top of its parent.
void add_prop(lib_object::Object& pet, const std::string& key, const std::shared_ptr<Prop>& prop, eng::Group* parent) {
    // The same key goes into the prop and the item map, so either leads to the other. With a null
    // parent the prop is registered but not inserted.
    prop->idx = key;
    pet.items[key] = prop;
    if (parent) parent->insert(prop->view);
}

}  // namespace

// Tries the named group, then the "front" layer, then the pet's own view. The spot's x and y count
// from whichever parent is found. The pointer is borrowed; the caller must not free it.
eng::Group* PetSymptoms::spot_parent(const Spot& spot) {
    lib_object::Object& pet = pet_object();
    if (!spot.group.empty())
        if (auto* g = pet.groups.find(spot.group)) return g->get().get();
    if (auto* front = pet.layers.find("front")) return front->get().get();
    return pet.view.get();
}

void PetSymptoms::set_disease(std::optional<int> disease) {
    const DiseaseRow* row = disease ? disease_row(*disease) : nullptr;
    // A missing index, an index without a row and a destroyed pet all end here, before anything is
    // drawn into the record.
    if (!row || pet_object().destroyed()) return;
    if (row->red_eyes) set_red_eyes(true);
    if (row->fever) set_fever(true);
    if (row->ear_infection) set_ear_infection(true);
    if (row->sore_throat) set_sore_throat(true);
    // The counts are drawn at every build; a list already in the record wins over them.
    if (row->branches) set_sticks({"branch", int(draw(2, 4)), std::nullopt});
    if (row->thorns) set_sticks({"thorn", int(draw(2, 4)), std::nullopt});
    // The drawn counts stay below the table sizes, so wanted() has nothing to cut: at most 8 of 13
    // rash spots, 3 of 7 ticks, 3 of 8 caterpillars, and 4 of 5 branches or 10 thorns.
    if (row->rash) set_rash(int(draw(6, 8)));
    if (row->ticks) set_ticks(int(draw(2, 3)));
    if (row->caterpillars) set_caterpillars(int(draw(2, 3)));
}

void PetSymptoms::set_red_eyes(bool on) { pet_set_red_eyes(on); }

void PetSymptoms::set_fever(bool on) {
    lib_object::Object& pet = pet_object();
    if (pet.destroyed()) return;
    auto* item = pet.items.find("fever");
    // Off hides the glow but keeps the item, so switching on again can reuse the picture.
    if (!on) {
        if (item) (*item)->isVisible = false;
        return;
    }
    // No item and an item without a display object both lead to a new picture under the same key.
    eng::Obj glow = item ? item->display() : nullptr;
    if (!glow) {
        auto* head = pet.groups.find("head");
        eng::Group* parent = head ? head->get().get() : spot_parent({});
        glow = utils::picture("images/fever/fever-redness.png", 105, 45);
        parent->insert(glow);  // above the eyes and mouth
        glow->x = 0;
        glow->y = -120;
        pet.items["fever"] = glow;
    }
    // A reused glow may still be hidden by an earlier off call.
    glow->isVisible = true;
    glow->alpha = 1;
    // Widens and narrows, then stretches up and back, once a second.
    ui_effects::Params pulse;
    pulse.times = {250, 250, 250, 250};
    pulse.scales_x = {1.2, 1, 1, 1};
    pulse.scales_y = {1, 1, 1.3, 1};
    pulse.loop = true;
    ui_effects::bounce(glow, pulse);
}

void PetSymptoms::set_ear_infection(bool on) {
    lib_object::Object& pet = pet_object();
    if (pet.destroyed()) return;
    // Off takes the ears from the pet but leaves the sides in the record, so a later on infects
    // the same ears again.
    if (!on) {
        pet.destroy_item("infected_ear_left");
        pet.destroy_item("infected_ear_right");
        return;
    }
    const EarRow* ears = ears_by_kind(pet_kind());
    auto* head = pet.groups.find("head");
    for (const std::string& side : symptoms::layout_infected_ears(pet_record())) {
        // Without an ear row for this kind every side is skipped, though the sides have been drawn
        // into the record by then.
        if (!symptoms::usable_side(side) || !ears) continue;
        std::string key = "infected_ear_" + side;
        // An ear already on the pet is left alone, so a second call adds no copy and does not
        // infect it anew.
        if (pet.items.has(key)) continue;
        auto ear = new_infected_ear({pet_kind(), side});
        if (!ear) continue;
        ear->idx = key;
        pet.items[key] = ear;
        (head ? head->get().get() : spot_parent({}))->insert(ear->view);
        const EarSide& point = side == "left" ? ears->left : ears->right;
        ear->view->x = point.x;
        ear->view->y = point.y;
        ear->infect(int(draw(2, 3)));  // drawn anew at every build
    }
}

void PetSymptoms::set_sore_throat(bool on) {
    // Off does nothing here: the mouth stays as it is.
    if (on) pet_set_mouth("sore_throat", false);
}

void PetSymptoms::set_sticks(const StickOptions& opts) {
    lib_object::Object& pet = pet_object();
    // Tested before the layout call, so that an empty kind or a destroyed pet draws nothing into
    // the record.
    if (opts.t.empty() || pet.destroyed()) return;
    auto* list = symptoms::layout_sticks(pet_record(), opts.t, opts.cnt);
    if (!list) return;
    const auto& positions = symptoms::stick_positions(opts.t);
    for (size_t i = 0; i < list->size(); ++i) {
        const patients::StickEntry& e = (*list)[i];
        if (!symptoms::usable(e)) continue;
        auto stick = new_stick(e);
        if (!stick) continue;
        const Spot& spot = *symptoms::spot_at(positions, e.pos_id);
        // The number is the place in the list, so a skipped second entry leaves a gap:
        // stick_branch_1, stick_branch_3. The kind in the key keeps branches and thorns apart on
        // one pet.
        std::string key = "stick_" + opts.t + "_" + std::to_string(i + 1);
        stick->id = e.pos_id;
        stick->tool = "tweezers";
        stick->pos_data = spot_value(spot);
        stick->pickup_rotation = opts.pickup_rotation;
        eng::Group* parent = spot_parent(spot);
        add_prop(pet, key, stick, parent);
        place_at(stick->view, spot, spot.r);
        stick->view->xScale = e.x_scale.value_or(1);

        // The dirt patch under it, at its place, turn and flip, directly below it.
        const StickRow* row = stick->data;
        // The counter belongs to the pet and runs on across calls: after three branches the first
        // thorn's patch is stick_wound_4.
        ++wounds_id;
        std::string wkey = "stick_wound_" + std::to_string(wounds_id);
        std::string file = row && !row->image_wound.empty() ? row->image_wound : "dirt.png";
        auto wound = utils::picture("images/fall/" + file, row ? row->wound_width : 35, row ? row->wound_height : 30);
        if (row) {
            wound->anchorX = row->anchor_x;
            wound->anchorY = row->anchor_y;
        }
        const auto& kids = parent->children();
        // The stick must already be in the parent. Inserting at its index pushes it up by one: a
        // stick at 6 moves to 7 and the patch takes 6.
        size_t at = size_t(std::find(kids.begin(), kids.end(), eng::Obj(stick->view)) - kids.begin());
        parent->insert(at, wound);
        // Read from the stick's view, so this has to follow place_at() and the flip above.
        wound->x = stick->view->x;
        wound->y = stick->view->y;
        wound->rotation = stick->view->rotation;
        wound->xScale = stick->view->xScale;
        wound->fields.set("name", "stick_wound");
        wound->fields.set("idx", wkey);
        pet.items[wkey] = wound;
    }
}

void PetSymptoms::set_caterpillars(std::optional<int> n) {
    lib_object::Object& pet = pet_object();
    if (pet.destroyed()) return;
    auto& list = symptoms::layout_caterpillars(pet_record(), n);
    for (size_t i = 0; i < list.size(); ++i) {
        // A reference, because the flip written back below has to reach the record.
        patients::CaterpillarEntry& e = list[i];
        if (!symptoms::usable(e)) continue;
        // A named variable, since x_scale is read from it again after the call.
        Caterpillar::Params params{e.color_id, e.x_scale};
        auto cat = new_caterpillar(params);
        if (!cat) continue;
        e.x_scale = params.x_scale;  // the flip in force stays with the patient
        const Spot& spot = *symptoms::spot_at(symptoms::caterpillar_positions(), e.id);
        cat->id = e.id;
        cat->tool = "tweezers";
        add_prop(pet, "caterpillar_" + std::to_string(i + 1), cat, spot_parent(spot));
        // Spot 1 has r = 40, so its turn lands between 25 and 55.
        place_at(cat->view, spot, spot.r + double(draw(-15, 15)));  // the tilt is new every build
    }
}

void PetSymptoms::set_ticks(std::optional<int> n) {
    lib_object::Object& pet = pet_object();
    if (pet.destroyed()) return;
    const auto& list = symptoms::layout_ticks(pet_record(), n);
    for (size_t i = 0; i < list.size(); ++i) {
        // list[i] is the spot number and i the place in the list: {5, 2} gives tick_1 with id 5
        // and tick_2 with id 2.
        const Spot* spot = symptoms::spot_at(symptoms::tick_positions(), list[i]);
        if (!spot) continue;
        auto tick = new_tick();
        if (!tick) continue;
        tick->id = list[i];
        tick->data = spot_value(*spot);
        add_prop(pet, "tick_" + std::to_string(i + 1), tick, spot_parent(*spot));
        place_at(tick->view, *spot, 0);
        if (frame::debug_on()) utils::show_coords(tick->view);
    }
}

void PetSymptoms::set_rash(std::optional<int> n) {
    lib_object::Object& pet = pet_object();
    if (pet.destroyed()) return;
    const auto& list = symptoms::layout_rash(pet_record(), n);
    for (size_t i = 0; i < list.size(); ++i) {
        // Built the same way as the ticks. Ten of the 13 spots name the head group; without that
        // group they keep their x and y but count them from the fallback parent.
        const Spot* spot = symptoms::spot_at(symptoms::rash_positions(), list[i]);
        if (!spot) continue;
        auto rash = new_rash();
        if (!rash) continue;
        rash->id = list[i];
        rash->data = spot_value(*spot);
        add_prop(pet, "rash_" + std::to_string(i + 1), rash, spot_parent(*spot));
        place_at(rash->view, *spot, 0);
    }
}

}  // namespace lib_pets
