// SPDX-License-Identifier: MIT
#include "json_value.h"

#include <cctype>

namespace {

// A recursive descent parser around one shared cursor, pos_. Each method starts with the cursor on
// the first character of its construct and leaves it just past the last one. A false return ends
// the whole parse, since no caller backs up to try another reading.
class Reader {
public:
    explicit Reader(const std::string& s) : s_(s) {}

    bool document(JsonValue& v) {
        space();
        if (!value(v, 0)) return false;
        space();
        return pos_ == s_.size() || fail("trailing characters");
    }

    std::string error;

private:
    // Far deeper than any document the tool writes.
    static constexpr int MAX_DEPTH = 64;

    // Keeps only the first error, and returns false so that callers can report and leave in one
    // statement.
    bool fail(const char* what) {
        if (error.empty()) error = std::string(what) + " at offset " + std::to_string(pos_);
        return false;
    }
    bool more() const { return pos_ < s_.size(); }
    // The '\0' at the end of the text matches nothing in the grammar, so most callers need no end
    // test of their own. A zero byte in the text looks the same, which is why string() asks more()
    // instead.
    char peek() const { return more() ? s_[pos_] : '\0'; }
    void space() {
        while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++pos_;
    }
    // Checks the word alone: "nullx" passes here, and the x is then refused by the caller, which
    // wants a separator, a closing bracket or the end.
    bool literal(const char* word) {
        for (const char* p = word; *p; ++p, ++pos_) {
            if (peek() != *p) return fail("bad literal");
        }
        return true;
    }
    bool digits() {
        size_t start = pos_;
        while (std::isdigit(static_cast<unsigned char>(peek()))) ++pos_;
        return pos_ > start || fail("digit expected");
    }

    bool value(JsonValue& v, int depth) {
        // Bounds the recursion, and with it the stack. The outermost value has depth 0, so a
        // number inside 64 nested arrays is still read and one inside 65 is not.
        if (depth > MAX_DEPTH) return fail("too deep");
        switch (peek()) {
        case 'n': v.type = JsonValue::Type::Null; return literal("null");
        case 't': v.type = JsonValue::Type::Bool; v.boolean = true; return literal("true");
        case 'f': v.type = JsonValue::Type::Bool; v.boolean = false; return literal("false");
        case '"': v.type = JsonValue::Type::String; return string(v.text);
        case '[': return array(v, depth);
        case '{': return object(v, depth);
        // Any other character, and the end of the text, lands here and fails with "digit
        // expected".
        default: return number(v);
        }
    }

    bool number(JsonValue& v) {
        size_t start = pos_;
        if (peek() == '-') ++pos_;
        // A leading zero stands alone: "012" is read as 0, and the remaining "12" then fails in
        // the caller.
        if (peek() == '0') {
            ++pos_;
        } else if (!digits()) {
            return false;
        }
        if (peek() == '.') {
            ++pos_;
            if (!digits()) return false;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++pos_;
            if (peek() == '+' || peek() == '-') ++pos_;
            if (!digits()) return false;
        }
        v.type = JsonValue::Type::Number;
        v.text = s_.substr(start, pos_ - start);
        return true;
    }

    bool hex4(unsigned& code) {
        code = 0;
        for (int i = 0; i < 4; ++i, ++pos_) {
            char c = peek();
            if (!std::isxdigit(static_cast<unsigned char>(c))) return fail("bad \\u escape");
            // Setting bit 0x20 turns A-F into a-f, so both cases share one formula. For 00e4 the
            // code goes 0, 0, 14, and then 14 * 16 + 4 = 228, or 0xE4.
            code = code * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                                                               : (c | 0x20) - 'a' + 10);
        }
        return true;
    }

    bool string(std::string& out) {
        ++pos_;  // opening quote
        out.clear();
        while (true) {
            if (!more()) return fail("unterminated string");
            // Unsigned, so that bytes from 0x80 up are not negative and mistaken for control
            // characters in the test below.
            auto c = static_cast<unsigned char>(s_[pos_++]);
            if (c == '"') return true;
            if (c < 0x20) return fail("control character in string");
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            // After a backslash at the very end this is '\0', which falls through to "bad escape".
            char e = peek();
            ++pos_;
            switch (e) {
            case '"': case '\\': case '/': out += e; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned code = 0;
                if (!hex4(code)) return false;
                // The tool writes only \u0000..\u00FF, one per byte of the name.
                if (code > 0xFF) return fail("\\u escape above 0xFF");
                out += static_cast<char>(code);
                break;
            }
            default: return fail("bad escape");
            }
        }
    }

    bool array(JsonValue& v, int depth) {
        v.type = JsonValue::Type::Array;
        ++pos_;
        space();
        // The empty array is handled only here. After a comma the loop insists on a value, so
        // "[1,]" fails.
        if (peek() == ']') {
            ++pos_;
            return true;
        }
        while (true) {
            // The element is appended first and filled in place. The reference stays good during
            // the recursion, which adds only to the element's own lists.
            v.items.emplace_back();
            space();
            if (!value(v.items.back(), depth + 1)) return false;
            space();
            if (peek() == ']') {
                ++pos_;
                return true;
            }
            if (peek() != ',') return fail("',' or ']' expected");
            ++pos_;
        }
    }

    bool object(JsonValue& v, int depth) {
        v.type = JsonValue::Type::Object;
        ++pos_;
        space();
        if (peek() == '}') {
            ++pos_;
            return true;
        }
        while (true) {
            space();
            if (peek() != '"') return fail("key expected");
            std::string key;
            if (!string(key)) return false;
            space();
            if (peek() != ':') return fail("':' expected");
            ++pos_;
            space();
            // A repeated key is stored again and not refused, and get() then finds the first one.
            v.members.emplace_back(key, JsonValue{});
            if (!value(v.members.back().second, depth + 1)) return false;
            space();
            if (peek() == '}') {
                ++pos_;
                return true;
            }
            if (peek() != ',') return fail("',' or '}' expected");
            ++pos_;
        }
    }

    // A reference and not a copy, so the text must outlive the reader.
    const std::string& s_;
    size_t pos_ = 0;
};

}  // namespace

const JsonValue* JsonValue::get(const std::string& key) const {
    for (const auto& m : members) {
        if (m.first == key) return &m.second;
    }
    return nullptr;
}

bool parseJson(const std::string& document, JsonValue& value, std::string& error) {
    Reader r(document);
    // Clears what an earlier parse left, because array() and object() only append. After a failure
    // the value may hold the part that was read.
    value = JsonValue{};
    bool ok = r.document(value);
    // Copied on success as well, which empties a message left from an earlier call.
    error = r.error;
    return ok;
}
