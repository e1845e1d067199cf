// The one dynamic value of the engine: nil, boolean, number, text, record (ordered) and list.
// Used wherever data is open: server documents, event fields, definition records, the session.
// "Absent" (nil) is kept apart from false and numbers apart from texts. Accessors never throw.
#pragma once
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

class Value;
using Field = std::pair<std::string, Value>;

class Value {
  public:
    enum class Type { Nil, Bool, Number, Text, Record, List };
    using Record = std::vector<Field>;  // insertion order is kept
    using List = std::vector<Value>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int n) : v_(double(n)) {}
    Value(long n) : v_(double(n)) {}
    Value(long long n) : v_(double(n)) {}
    Value(unsigned n) : v_(double(n)) {}
    Value(unsigned long n) : v_(double(n)) {}
    Value(double n) : v_(n) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}

    static Value record(std::initializer_list<Field> fields = {});
    static Value list(std::initializer_list<Value> items = {});

    Type type() const { return Type(v_.index()); }
    bool is_nil() const { return type() == Type::Nil; }
    bool is_bool() const { return type() == Type::Bool; }
    bool is_number() const { return type() == Type::Number; }
    bool is_text() const { return type() == Type::Text; }
    bool is_record() const { return type() == Type::Record; }
    bool is_list() const { return type() == Type::List; }

    // Truthiness as the game's scripts saw it: only nil and false are false.
    bool truthy() const { return !is_nil() && !(is_bool() && !std::get<bool>(v_)); }
    // True only for the boolean true (settings switches: "is true").
    bool is_true() const { return is_bool() && std::get<bool>(v_); }

    bool as_bool(bool fallback = false) const { return is_bool() ? std::get<bool>(v_) : fallback; }
    double as_number(double fallback = 0) const { return is_number() ? std::get<double>(v_) : fallback; }
    // Whole part (towards zero), held to the range of int; NaN gives the fallback.
    int as_int(int fallback = 0) const;
    const std::string& as_text() const;  // empty text for non-texts
    std::string as_text(std::string_view fallback) const { return is_text() ? as_text() : std::string(fallback); }
    std::optional<double> number() const {
        return is_number() ? std::optional<double>(std::get<double>(v_)) : std::nullopt;
    }

    // Record access. get() gives nil for a missing key or a non-record; set() turns nil into a record.
    const Value& get(std::string_view key) const;
    const Value& operator[](std::string_view key) const { return get(key); }
    bool has(std::string_view key) const { return !get(key).is_nil(); }
    // Looking a key up and setting one take constant time on average, whatever the record's size
    // (an index beside the ordered entries), so a document of n keys reads in time linear in n.
    Value& set(std::string_view key, Value v);  // replaces in place, or appends
    bool erase(std::string_view key);           // linear in the record's size
    const Record& fields() const;               // empty for non-records
    // Turns a nil into a record. The entries may be changed through it (keys too), up to the
    // next call of another member of this value.
    Record& fields_mut();

    // List access (0-based here; the game's own 1-based indexes are the callers' business).
    const List& items() const;  // empty for non-lists
    List& items_mut();          // turns a nil into a list
    const Value& at(size_t i) const;
    void push(Value v) { items_mut().push_back(std::move(v)); }
    size_t size() const;  // fields of a record, items of a list, 0 otherwise

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    // The text form: numbers in their shortest form with at most 14 significant digits,
    // booleans "true"/"false", nil "nil"; records and lists as compact JSON.
    std::string to_string() const;

  private:
    struct RecordBox;  // a record's ordered entries, with an index by key for the larger ones
    std::variant<std::monostate, bool, double, std::string, std::shared_ptr<RecordBox>, std::shared_ptr<List>> v_;
    // Records and lists are copied on write so that a Value behaves as a plain value.
    RecordBox& own_record();
    List& own_list();
};

// Shortest text of a number, at most 14 significant digits ("3", "0.1", "1.34", "1e+20");
// -0 is "0", and NaN and the infinities are "nan", "inf" and "-inf".
std::string number_to_string(double n);

// JSON. parse_json accepts a trailing comma before a closing brace or bracket (and a leading
// byte-order mark); it gives nil (and ok=false) for text that is not one JSON document. A key
// that repeats keeps its first place and its last value. to_json writes compact JSON (or
// indented with pretty), records in their order, numbers in the shortest digits that read back
// to the same double (NaN and infinities as null), so a written file reads back to equal values.
// With NumberForm::Text numbers are written in their text form instead (at most 14 significant
// digits): shorter for answers a person reads, but 0.1 + 0.2 then reads back as 0.3.
enum class NumberForm { Exact, Text };
Value parse_json(std::string_view text, bool* ok = nullptr);
std::string to_json(const Value& v, bool pretty = false, NumberForm numbers = NumberForm::Exact);

}  // namespace eng
