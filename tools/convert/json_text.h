// SPDX-License-Identifier: MIT
// JSON text for the converter's glTF documents and report lines.
#pragma once

#include <string>

// `text` as a quoted JSON string. Names in 3DS files are bytes of the author's code page:
// valid UTF-8 sequences are kept, any other byte is read as Latin-1 and written as its
// UTF-8 form, so the document is always valid UTF-8. Control characters are escaped.
std::string jsonString(const std::string& text);

// A finite number in the shortest form that reads back as the same float; NaN and
// infinities (which JSON cannot hold) become 0.
std::string jsonNumber(float value);
std::string jsonNumber(double value);
