// SPDX-License-Identifier: MIT
// A strict little JSON reader for checking the tool's documents: it fails on anything that
// RFC 8259 does not allow, and keeps each number's text so a float can be read back exactly.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    std::string text;  // a number's characters, or a string's bytes (\u00XX as one byte)
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    // The member of that key; nullptr when absent or not an object.
    const JsonValue* get(const std::string& key) const;
};

// Parses a whole document (surrounding whitespace allowed); false and an error text on
// failure.
bool parseJson(const std::string& document, JsonValue& value, std::string& error);
