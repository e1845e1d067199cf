#include "frame/load_save.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "engine/log.hpp"

namespace load_save {

using eng::Value;

std::vector<std::string> split(std::string_view text, std::string_view sep) {
    std::vector<std::string> out;
    if (sep.empty()) {
        if (!text.empty()) out.emplace_back(text);
        return out;
    }
    size_t pos = 0;
    for (size_t found; (found = text.find(sep, pos)) != std::string_view::npos; pos = found + sep.size()) {
        if (found == pos && pos == 0) continue;  // nothing before a separator at the very start
        out.emplace_back(text.substr(pos, found - pos));
    }
    if (pos < text.size()) out.emplace_back(text.substr(pos));
    return out;
}

std::optional<double> to_number(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace((unsigned char)text[b])) ++b;
    while (e > b && std::isspace((unsigned char)text[e - 1])) --e;
    if (b == e) return std::nullopt;
    std::string s(text.substr(b, e - b));
    size_t i = 0;
    bool neg = false;
    if (s[i] == '+' || s[i] == '-') neg = s[i++] == '-';
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        // Hexadecimal whole numbers.
        i += 2;
        if (i == s.size()) return std::nullopt;
        double v = 0;
        for (; i < s.size(); ++i) {
            if (!std::isxdigit((unsigned char)s[i])) return std::nullopt;
            int d = std::isdigit((unsigned char)s[i]) ? s[i] - '0' : std::tolower((unsigned char)s[i]) - 'a' + 10;
            v = v * 16 + d;
        }
        return neg ? -v : v;
    }
    // Decimal: digits with an optional point and exponent; no "inf", "nan" or other words.
    size_t digits = 0, j = i;
    while (j < s.size() && std::isdigit((unsigned char)s[j])) ++j, ++digits;
    if (j < s.size() && s[j] == '.') {
        ++j;
        while (j < s.size() && std::isdigit((unsigned char)s[j])) ++j, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        ++j;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        size_t ed = 0;
        while (j < s.size() && std::isdigit((unsigned char)s[j])) ++j, ++ed;
        if (ed == 0) return std::nullopt;
    }
    if (j != s.size()) return std::nullopt;
    return std::strtod(s.c_str(), nullptr);
}

namespace {

// The text a value is written as.
std::string value_text(const Value& v) {
    if (v.is_text()) return v.as_text();
    return v.to_string();  // booleans, numbers (14 significant digits), deeper records as JSON
}

Value read_value(const std::string& t) {
    if (t == "true") return Value(true);
    if (t == "false") return Value(false);
    if (auto n = to_number(t)) return Value(*n);
    return Value(t);
}

// Keys that read as numbers are kept in their number form ("01" and "1.0" both become "1").
std::string read_key(const std::string& t) {
    if (auto n = to_number(t)) return eng::number_to_string(*n);
    return t;
}

// Fields of a record, or of a list under the keys 1, 2, ... as the scripts' tables had them.
std::vector<std::pair<std::string, const Value*>> entries(const Value& v) {
    std::vector<std::pair<std::string, const Value*>> out;
    if (v.is_record())
        for (const auto& [k, x] : v.fields()) out.emplace_back(k, &x);
    else if (v.is_list())
        for (size_t i = 0; i < v.size(); ++i) out.emplace_back(std::to_string(i + 1), &v.at(i));
    return out;
}

}  // namespace

std::string to_text(const Value& record) {
    std::string out;
    for (const auto& [key, v] : entries(record)) {
        if (v->is_nil()) continue;  // an absent value has no entry
        if (v->is_record() || v->is_list()) {
            for (const auto& [inner, iv] : entries(*v)) {
                if (iv->is_nil()) continue;
                out += key + ":" + inner + "<=>" + value_text(*iv) + "~";
            }
        } else {
            out += key + "<=>" + value_text(*v) + "~";
        }
    }
    return out;
}

Value from_text(std::string_view text) {
    Value out = Value::record();
    for (const std::string& entry : split(text, "~")) {
        if (entry.find(':') != std::string::npos) {
            auto parts = split(entry, ":");
            if (parts.empty()) continue;
            const std::string outer = read_key(parts[0]);
            Value inner = out.get(outer).is_record() ? out.get(outer) : Value::record();
            // The record leaves its place while it grows (the key keeps its place): shared with
            // out it would be copied whole for every field, n² for a record of n fields.
            out.set(outer, Value());
            if (parts.size() >= 2) {
                auto kv = split(parts[1], "<=>");
                if (kv.size() >= 2) inner.set(read_key(kv[0]), read_value(kv[1]));
            }
            out.set(outer, std::move(inner));
        } else {
            auto kv = split(entry, "<=>");
            if (kv.size() >= 2) out.set(read_key(kv[0]), read_value(kv[1]));
            // A key without a value (an empty text was saved) or an entry without a key stays absent.
        }
    }
    return out;
}

void Save(const Value& record, std::string_view name) {
    if (!record.is_record() && !record.is_list()) return;
    eng::write_file(name, to_text(record), eng::Dir::Documents);
}

Value Load(std::string_view name, eng::Dir dir) {
    auto text = eng::read_file(name, dir);
    if (!text) {
        eng::print("No data to load yet.");
        return Value(false);
    }
    return from_text(*text);
}

}  // namespace load_save
