#pragma once
#include <cstdio>
#include <string>

// A real as an IGES parameter, to the significant digits asked (every digit
// a double holds by default), always with a point.
inline std::string IGESReal(double value, int digits = 17)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    std::string s = text;
    if (s.find_first_of(".e") == std::string::npos)
        s += ".";
    return s;
}
