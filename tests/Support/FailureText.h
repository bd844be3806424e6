#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "Core/Exceptions.h"

// Runs f and returns the user's text of the family exception it raises, or
// "<no exception>" when it returns normally.
inline std::string FailureText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CException& e) {
        return ExceptionText(e);
    }
    return "<no exception>";
}

// The text with the line of each place raised from file written as "N": the
// checks that take their place from where they are raised move with the code
// around them, so a test holds their message and file, not their line. Only a
// positive line is masked; any other stays, and the comparison shows it.
inline std::string MaskedLine(std::string text, std::string_view file)
{
    const std::string place = "[exception thrown from " + std::string(file) + ", line ";
    for (std::size_t at = text.find(place); at != std::string::npos;
         at = text.find(place, at + 1)) {
        const std::size_t from = at + place.size();
        std::size_t to = from;
        while (to < text.size() && text[to] >= '0' && text[to] <= '9')
            ++to;
        if (to > from && text[from] != '0' && text.compare(to, 2, ".]") == 0)
            text.replace(from, to - from, "N");
    }
    return text;
}
