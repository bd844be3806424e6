#pragma once
#include <iomanip>
#include <sstream>
#include <string>

// Texts of the job macros the whole-job tests write for kavrel.

// A number as the macro reads it back unchanged to the tests' precision.
inline std::string MacroNumber(double v)
{
    std::ostringstream text;
    text << std::setprecision(10) << v;
    return text.str();
}

// A parameter text that is a string value: the macro's Quoted of it.
inline std::string MacroQuoted(const std::string& text)
{
    return "Quoted(\"" + text + "\")";
}
