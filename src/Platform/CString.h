#pragma once
#include <string>

// Text of the system: UTF-8 in a standard string. Ordinal comparison of UTF-8
// bytes orders text by code point.
using CString = std::string;
