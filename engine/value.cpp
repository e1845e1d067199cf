/*
 * Holds nil, booleans, numbers, texts, records and lists in one Value type, and reads and writes
 * them as JSON. Records and lists sit behind shared pointers and are copied only when a shared one
 * is about to be changed, which is why each change goes through own_record or own_list. Reading
 * runs the parser's events through Builder, which stacks open containers and puts each finished
 * value into the one around it. Writing walks the value recursively. Reads of a missing key, a
 * wrong type or an index past the end give shared empty constants instead of failing.
 */
#include "engine/value.hpp"

#include <boost/json/basic_parser_impl.hpp>
#include <charconv>
#include <cstdint>
#include <functional>
#include <cmath>
#include <cstdio>

namespace eng {

namespace {
// These have static lifetime because the getters return references, which must stay valid when
// there is nothing to refer to.
const Value kNil;
const std::string kEmpty;
const Value::Record kNoFields;
const Value::List kNoItems;
}  // namespace

// Records: the ordered entries, and from kIndexFrom entries on an index of them by key (open
// addressing over entry numbers), so that reading a document of n keys costs n steps, not n².
struct Value::RecordBox {
    // Below this many entries slots stays empty and find walks the entries.
    static constexpr size_t kIndexFrom = 16;
    Record entries;
    std::vector<int32_t> slots;  // entry numbers, -1 for a free slot; a power of two in size
    bool stale = false;          // the entries changed behind the index's back (fields_mut)

    static size_t hash(std::string_view k) { return std::hash<std::string_view>{}(k); }

    // The entry number of key, or -1.
    int64_t find(std::string_view key) const {
        // A stale index must not be used: after a change through fields_mut its entry numbers may
        // name other keys or lie past the end of entries.
        if (slots.empty() || stale) {
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].first == key) return int64_t(i);
            return -1;
        }
        // The size is a power of two, so the mask does the work of a remainder and also wraps the
        // probe around at the end.
        const size_t mask = slots.size() - 1;
        for (size_t s = hash(key) & mask;; s = (s + 1) & mask) {
            int32_t i = slots[s];
            // A free slot ends the search. There is always one, since appended keeps the table at
            // most half full.
            if (i < 0) return -1;
            if (entries[size_t(i)].first == key) return i;
        }
    }
    // Puts entry i into the index (the first of equal keys keeps its slot).
    void place(size_t i) {
        const size_t mask = slots.size() - 1;
        // Equal keys can only come in through fields_mut. rebuild places entries from the front,
        // so the index finds the same one of them as the walk in find does.
        for (size_t s = hash(entries[i].first) & mask;; s = (s + 1) & mask) {
            int32_t& slot = slots[s];
            if (slot < 0) {
                slot = int32_t(i);
                return;
            }
            if (entries[size_t(slot)].first == entries[i].first) return;
        }
    }
    void rebuild() {
        stale = false;
        slots.clear();
        if (entries.size() < kIndexFrom) return;
        // 16 entries need 64 slots, so 32 doubles once; 33 entries need 132 and get 256.
        size_t n = 32;
        while (n < entries.size() * 4) n *= 2;  // at most a quarter full, so it grows seldom
        slots.assign(n, -1);
        for (size_t i = 0; i < entries.size(); ++i) place(i);
    }
    // After entries.back() was appended.
    void appended() {
        if (entries.size() < kIndexFrom) return;
        // With 64 slots, entries up to the 32nd are simply placed; at the 33rd, 66 > 64 forces a
        // rebuild.
        if (slots.empty() || entries.size() * 2 > slots.size())
            rebuild();
        else
            place(entries.size() - 1);
    }
};

Value Value::record(std::initializer_list<Field> fields) {
    Value v;
    v.v_ = std::make_shared<RecordBox>();
    for (const auto& [k, f] : fields) v.set(k, f);  // a repeated key keeps one entry
    return v;
}

Value Value::list(std::initializer_list<Value> items) {
    Value v;
    v.v_ = std::make_shared<List>(items);
    return v;
}

int Value::as_int(int fallback) const {
    if (!is_number()) return fallback;
    double n = std::get<double>(v_);
    if (std::isnan(n)) return fallback;
    // The limits are checked before the cast, because converting a double outside the range of int
    // is undefined. Within it the fraction is cut toward zero: -2.7 gives -2.
    if (n >= 2147483647.0) return 2147483647;
    if (n <= -2147483648.0) return -2147483647 - 1;
    return int(n);
}

const std::string& Value::as_text() const { return is_text() ? std::get<std::string>(v_) : kEmpty; }

// The way to a record that may be changed. A value of another type is replaced by an empty record
// and its old content is lost. A box shared with other Values is copied first, so that they don't
// see the change; nested records and lists stay shared until they are changed themselves.
Value::RecordBox& Value::own_record() {
    if (!is_record()) v_ = std::make_shared<RecordBox>();
    auto& p = std::get<std::shared_ptr<RecordBox>>(v_);
    if (p.use_count() > 1) p = std::make_shared<RecordBox>(*p);
    return *p;
}

Value::List& Value::own_list() {
    if (!is_list()) v_ = std::make_shared<List>();
    auto& p = std::get<std::shared_ptr<List>>(v_);
    if (p.use_count() > 1) p = std::make_shared<List>(*p);
    return *p;
}

// A missing key and a stored nil look the same to the caller. The reference points into the record
// and does not outlive a change that moves its entries.
const Value& Value::get(std::string_view key) const {
    if (!is_record()) return kNil;
    const RecordBox& b = *std::get<std::shared_ptr<RecordBox>>(v_);
    int64_t i = b.find(key);
    return i < 0 ? kNil : b.entries[size_t(i)].second;
}

// Replaces the value in place, so an existing key keeps its position; a new key goes to the end.
// The returned reference holds only until entries are next added or erased, as the vector may move
// them.
Value& Value::set(std::string_view key, Value v) {
    RecordBox& b = own_record();
    // Before find and appended, both of which rely on the index matching the entries.
    if (b.stale) b.rebuild();
    if (int64_t i = b.find(key); i >= 0) return b.entries[size_t(i)].second = std::move(v);
    b.entries.emplace_back(std::string(key), std::move(v));
    b.appended();
    return b.entries.back().second;
}

bool Value::erase(std::string_view key) {
    if (!is_record()) return false;
    // Looked up in the box as it is, so that erasing an absent key does not copy a shared record.
    if (std::get<std::shared_ptr<RecordBox>>(v_)->find(key) < 0) return false;
    RecordBox& b = own_record();
    b.entries.erase(b.entries.begin() + b.find(key));
    b.rebuild();  // every later entry moved down by one
    return true;
}

const Value::Record& Value::fields() const {
    return is_record() ? std::get<std::shared_ptr<RecordBox>>(v_)->entries : kNoFields;
}
Value::Record& Value::fields_mut() {
    RecordBox& b = own_record();
    // Set once per call, so changes made through a reference kept from before a set or erase go
    // unnoticed by the index; call this again instead.
    b.stale = true;  // looked up by a walk until the next set or erase rebuilds the index
    return b.entries;
}

const Value::List& Value::items() const { return is_list() ? *std::get<std::shared_ptr<List>>(v_) : kNoItems; }
Value::List& Value::items_mut() { return own_list(); }

const Value& Value::at(size_t i) const {
    const auto& l = items();
    return i < l.size() ? l[i] : kNil;
}

size_t Value::size() const {
    if (is_record()) return fields().size();
    if (is_list()) return items().size();
    return 0;
}

// Values of different types are never equal, so the number 1 is not the text "1". Records compare
// by key, whatever the order of their entries; lists compare item by item in order.
bool Value::operator==(const Value& o) const {
    if (type() != o.type()) return false;
    switch (type()) {
        case Type::Nil:
            return true;
        case Type::Bool:
            return as_bool() == o.as_bool();
        case Type::Number:
            return as_number() == o.as_number();
        case Type::Text:
            return as_text() == o.as_text();
        case Type::Record: {
            const auto& a = fields();
            const auto& b = o.fields();
            if (a.size() != b.size()) return false;
            for (const auto& [k, v] : a)
                if (o.get(k) != v) return false;
            return true;
        }
        case Type::List:
            return items() == o.items();
    }
    return false;
}

std::string number_to_string(double n) {
    if (std::isnan(n)) return "nan";
    if (std::isinf(n)) return n > 0 ? "inf" : "-inf";
    if (n == 0) return "0";  // also -0: a minus sign on nothing only puzzles a reader
    char buf[40];
    // 14 digits hide the usual rounding noise: 0.1 + 0.2 shows as 0.3. Whole numbers come without
    // a decimal point, and from 1e14 up the exponent form appears.
    std::snprintf(buf, sizeof buf, "%.14g", n);
    return buf;
}

// A text comes back bare at the top level, but within a record or list it goes through to_json and
// is quoted and escaped.
std::string Value::to_string() const {
    switch (type()) {
        case Type::Nil:
            return "nil";
        case Type::Bool:
            return as_bool() ? "true" : "false";
        case Type::Number:
            return number_to_string(as_number());
        case Type::Text:
            return as_text();
        default:
            return to_json(*this);
    }
}

namespace {

// Builds values straight from the parser's events. Numbers are read from their own text with
// from_chars: the library's quick double conversion is off by one unit in the last place for
// many values, and a file must read back to exactly what was written.
class Builder {
  public:
    // The parser reads these limits from its handler; the largest size_t means no limit of their
    // own.
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);

    Value root;
    bool done = false;

    bool on_document_begin(boost::system::error_code&) { return true; }
    bool on_document_end(boost::system::error_code&) {
        done = true;
        return true;
    }
    bool on_array_begin(boost::system::error_code&) { return open(Value::list()); }
    bool on_array_end(std::size_t, boost::system::error_code&) { return close(); }
    bool on_object_begin(boost::system::error_code&) { return open(Value::record()); }
    bool on_object_end(std::size_t, boost::system::error_code&) { return close(); }
    // A long or escaped string may arrive in pieces. They gather in text_ until on_string brings
    // the last one.
    bool on_string_part(boost::json::string_view s, std::size_t, boost::system::error_code&) {
        text_.append(s.data(), s.size());
        return true;
    }
    bool on_string(boost::json::string_view s, std::size_t, boost::system::error_code&) {
        text_.append(s.data(), s.size());
        std::string t;
        // Takes the text and leaves text_ empty for the next string or key in one step.
        t.swap(text_);
        return add(Value(std::move(t)));
    }
    bool on_key_part(boost::json::string_view s, std::size_t, boost::system::error_code&) {
        text_.append(s.data(), s.size());
        return true;
    }
    bool on_key(boost::json::string_view s, std::size_t, boost::system::error_code&) {
        text_.append(s.data(), s.size());
        // The swap puts the container's previous key into text_, so it must be cleared or it would
        // run into the next text.
        keys_.back().swap(text_);
        text_.clear();
        return true;
    }
    bool on_number_part(boost::json::string_view s, boost::system::error_code&) {
        number_.append(s.data(), s.size());
        return true;
    }
    // The converted value goes unused. s may be only the last piece of the digits, so number joins
    // it to what on_number_part has gathered.
    bool on_int64(int64_t, boost::json::string_view s, boost::system::error_code& ec) { return number(s, ec); }
    bool on_uint64(uint64_t, boost::json::string_view s, boost::system::error_code& ec) { return number(s, ec); }
    bool on_double(double, boost::json::string_view s, boost::system::error_code& ec) { return number(s, ec); }
    bool on_bool(bool b, boost::system::error_code&) { return add(Value(b)); }
    bool on_null(boost::system::error_code&) { return add(Value()); }
    bool on_comment_part(boost::json::string_view, boost::system::error_code&) { return true; }
    bool on_comment(boost::json::string_view, boost::system::error_code&) { return true; }

  private:
    // stack_ and keys_ grow and shrink together, so the back of keys_ belongs to the innermost
    // container; for a list it stays empty and unused.
    std::vector<Value> stack_;       // open containers, innermost last
    std::vector<std::string> keys_;  // the pending key of each open container
    std::string text_;
    std::string number_;

    bool open(Value v) {
        stack_.push_back(std::move(v));
        keys_.emplace_back();
        return true;
    }
    bool close() {
        // The container is moved out and popped before add, which must find the enclosing one on
        // top. With the outermost closed the stack is empty, and add makes the value the root.
        Value v = std::move(stack_.back());
        stack_.pop_back();
        keys_.pop_back();
        return add(std::move(v));
    }
    bool add(Value v) {
        if (stack_.empty()) {
            root = std::move(v);
            return true;
        }
        Value& top = stack_.back();
        if (top.is_list())
            top.push(std::move(v));
        else
            top.set(keys_.back(), std::move(v));  // a repeated key keeps its first place, last value wins
        return true;
    }
    bool number(boost::json::string_view s, boost::system::error_code& ec) {
        number_.append(s.data(), s.size());
        double d = 0;
        const char* b = number_.data();
        const char* e = b + number_.size();
        auto r = std::from_chars(b, e, d);
        if (r.ec == std::errc::result_out_of_range) {
            // 1e999 and 1e-999: as far as a double goes, on the side the digits point to
            bool tiny =
                number_.find_first_of("eE") != std::string::npos && number_[number_.find_first_of("eE") + 1] == '-';
            d = tiny ? 0.0 : HUGE_VAL;
            if (number_[0] == '-') d = -d;
        } else if (r.ec != std::errc() || r.ptr != e) {
            // The parser expects an error code to be set whenever a handler returns false.
            ec = boost::json::error::syntax;
            return false;
        }
        number_.clear();
        return add(Value(d));
    }
};

void escape(std::string& out, const std::string& s) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    // Read as unsigned char, so that bytes from 0x80 up don't turn negative and pass for control
    // characters; they are copied unchanged.
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += char(c);
                }
        }
    }
    out += '"';
}

// The shortest digits that read back to the same double (so files round-trip exactly).
void write_number(std::string& out, double n, NumberForm form) {
    if (!std::isfinite(n)) {
        out += "null";  // JSON has no infinities; nil is what a reader can take
        return;
    }
    // Negative zero is also written as 0, so its sign is the one thing that does not survive a
    // round trip.
    if (n == 0) {
        out += '0';
        return;
    }
    // This form gives up exactness for readable digits: 0.1 + 0.2 is written 0.3 here and
    // 0.30000000000000004 below.
    if (form == NumberForm::Text) {
        out += number_to_string(n);
        return;
    }
    char buf[32];
    // The longest double takes 24 characters, so the buffer cannot run out and r needs no check.
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
}

// Appends to one shared string all the way down. depth only sets the indent, two blanks per level
// in the pretty form.
void write(std::string& out, const Value& v, bool pretty, NumberForm form, int depth) {
    auto nl = [&](int d) {
        if (!pretty) return;
        out += '\n';
        out.append(size_t(d) * 2, ' ');
    };
    switch (v.type()) {
        case Value::Type::Nil:
            out += "null";
            break;
        case Value::Type::Bool:
            out += v.as_bool() ? "true" : "false";
            break;
        case Value::Type::Number:
            write_number(out, v.as_number(), form);
            break;
        case Value::Type::Text:
            escape(out, v.as_text());
            break;
        case Value::Type::Record: {
            out += '{';
            bool first = true;
            for (const auto& [k, f] : v.fields()) {
                if (!first) out += ',';
                first = false;
                nl(depth + 1);
                escape(out, k);
                out += pretty ? ": " : ":";
                write(out, f, pretty, form, depth + 1);
            }
            // Only after at least one entry, so an empty record stays "{}" even in the pretty
            // form.
            if (!first) nl(depth);
            out += '}';
            break;
        }
        case Value::Type::List: {
            out += '[';
            bool first = true;
            for (const auto& e : v.items()) {
                if (!first) out += ',';
                first = false;
                nl(depth + 1);
                write(out, e, pretty, form, depth + 1);
            }
            if (!first) nl(depth);
            out += ']';
            break;
        }
    }
}

}  // namespace

Value parse_json(std::string_view text, bool* ok) {
    // A byte-order mark from a desktop editor is not part of the document.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    boost::json::parse_options opt;
    opt.allow_trailing_commas = true;
    opt.allow_invalid_utf8 = true;  // texts are kept byte for byte, as the game always did
    // Deeper nesting than the next setting allows makes parsing fail, which also bounds how deep
    // write recurses on a parsed value.
    opt.max_depth = 256;
    boost::json::basic_parser<Builder> p(opt);
    boost::system::error_code ec;
    // false says that no more input follows, so a number at the very end, such as a bare 12,
    // counts as finished.
    size_t used = p.write_some(false, text.data(), text.size(), ec);
    bool good = !ec && p.handler().done && used == text.size();  // nothing may follow the document
    if (ok) *ok = good;
    // Failure gives nil, as does the valid document null; only ok tells them apart. Nothing of a
    // half-read document gets out.
    if (!good) return Value();
    return std::move(p.handler().root);
}

std::string to_json(const Value& v, bool pretty, NumberForm numbers) {
    std::string out;
    write(out, v, pretty, numbers, 0);
    return out;
}

}  // namespace eng
