#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "Platform/CString.h"

// Conversions between the UTF-8 text held in memory and the UTF-16 code units
// of byte-exact file formats. Malformed input (a broken UTF-8 sequence, a lone
// surrogate) becomes U+FFFD, so every text converts.
std::u16string ToUtf16(std::string_view utf8);
CString FromUtf16(std::u16string_view utf16);
// Code units of ToUtf16(utf8), without building it.
std::size_t Utf16Length(std::string_view utf8);
