#pragma once
#include <functional>
#include <string>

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
