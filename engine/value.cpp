#include "engine/value.hpp"

#include <boost/json.hpp>
#include <cmath>
#include <cstdio>

namespace eng {

namespace {
const Value kNil;
const std::string kEmpty;
const Value::Record kNoFields;
const Value::List kNoItems;
}  // namespace

Value Value::record(std::initializer_list<Field> fields) {
    Value v;
    v.v_ = std::make_shared<Record>(fields);
    return v;
}

Value Value::list(std::initializer_list<Value> items) {
    Value v;
    v.v_ = std::make_shared<List>(items);
    return v;
}

const std::string& Value::as_text() const { return is_text() ? std::get<std::string>(v_) : kEmpty; }

Value::Record& Value::own_record() {
    if (!is_record()) v_ = std::make_shared<Record>();
    auto& p = std::get<std::shared_ptr<Record>>(v_);
    if (p.use_count() > 1) p = std::make_shared<Record>(*p);
    return *p;
}

Value::List& Value::own_list() {
    if (!is_list()) v_ = std::make_shared<List>();
    auto& p = std::get<std::shared_ptr<List>>(v_);
    if (p.use_count() > 1) p = std::make_shared<List>(*p);
    return *p;
}

const Value& Value::get(std::string_view key) const {
    if (!is_record()) return kNil;
    for (const auto& [k, v] : *std::get<std::shared_ptr<Record>>(v_))
        if (k == key) return v;
    return kNil;
}

Value& Value::set(std::string_view key, Value v) {
    auto& r = own_record();
    for (auto& [k, old] : r)
        if (k == key) return old = std::move(v);
    r.emplace_back(std::string(key), std::move(v));
    return r.back().second;
}

bool Value::erase(std::string_view key) {
    if (!is_record()) return false;
    auto& r = own_record();
    for (auto it = r.begin(); it != r.end(); ++it)
        if (it->first == key) {
            r.erase(it);
            return true;
        }
    return false;
}

const Value::Record& Value::fields() const {
    return is_record() ? *std::get<std::shared_ptr<Record>>(v_) : kNoFields;
}
Value::Record& Value::fields_mut() { return own_record(); }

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

bool Value::operator==(const Value& o) const {
    if (type() != o.type()) return false;
    switch (type()) {
        case Type::Nil: return true;
        case Type::Bool: return as_bool() == o.as_bool();
        case Type::Number: return as_number() == o.as_number();
        case Type::Text: return as_text() == o.as_text();
        case Type::Record: {
            const auto& a = fields();
            const auto& b = o.fields();
            if (a.size() != b.size()) return false;
            for (const auto& [k, v] : a)
                if (o.get(k) != v) return false;
            return true;
        }
        case Type::List: return items() == o.items();
    }
    return false;
}

std::string number_to_string(double n) {
    if (std::isnan(n)) return "nan";
    if (std::isinf(n)) return n > 0 ? "inf" : "-inf";
    if (n == std::floor(n) && std::fabs(n) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", n);
        return std::string(buf) == "-0" ? "0" : buf;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14g", n);
    return buf;
}

std::string Value::to_string() const {
    switch (type()) {
        case Type::Nil: return "nil";
        case Type::Bool: return as_bool() ? "true" : "false";
        case Type::Number: return number_to_string(as_number());
        case Type::Text: return as_text();
        default: return to_json(*this);
    }
}

namespace {

Value from_boost(const boost::json::value& j) {
    switch (j.kind()) {
        case boost::json::kind::null: return Value();
        case boost::json::kind::bool_: return Value(j.get_bool());
        case boost::json::kind::int64: return Value(double(j.get_int64()));
        case boost::json::kind::uint64: return Value(double(j.get_uint64()));
        case boost::json::kind::double_: return Value(j.get_double());
        case boost::json::kind::string: return Value(std::string(j.get_string()));
        case boost::json::kind::array: {
            Value v = Value::list();
            for (const auto& e : j.get_array()) v.push(from_boost(e));
            return v;
        }
        case boost::json::kind::object: {
            Value v = Value::record();
            for (const auto& kv : j.get_object()) v.set(std::string(kv.key()), from_boost(kv.value()));
            return v;
        }
    }
    return Value();
}

void escape(std::string& out, const std::string& s) {
    out += boost::json::serialize(boost::json::string_view(s));
}

void write(std::string& out, const Value& v, bool pretty, int depth) {
    auto nl = [&](int d) {
        if (!pretty) return;
        out += '\n';
        out.append(size_t(d) * 2, ' ');
    };
    switch (v.type()) {
        case Value::Type::Nil: out += "null"; break;
        case Value::Type::Bool: out += v.as_bool() ? "true" : "false"; break;
        case Value::Type::Number: {
            double n = v.as_number();
            out += std::isfinite(n) ? number_to_string(n) : "null";
            break;
        }
        case Value::Type::Text: escape(out, v.as_text()); break;
        case Value::Type::Record: {
            out += '{';
            bool first = true;
            for (const auto& [k, f] : v.fields()) {
                if (!first) out += ',';
                first = false;
                nl(depth + 1);
                escape(out, k);
                out += pretty ? ": " : ":";
                write(out, f, pretty, depth + 1);
            }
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
                write(out, e, pretty, depth + 1);
            }
            if (!first) nl(depth);
            out += ']';
            break;
        }
    }
}

}  // namespace

Value parse_json(std::string_view text, bool* ok) {
    boost::json::parse_options opt;
    opt.allow_trailing_commas = true;
    boost::system::error_code ec;
    boost::json::value j = boost::json::parse(boost::json::string_view(text.data(), text.size()), ec, {}, opt);
    if (ok) *ok = !ec;
    if (ec) return Value();
    return from_boost(j);
}

std::string to_json(const Value& v, bool pretty) {
    std::string out;
    write(out, v, pretty, 0);
    return out;
}

}  // namespace eng
