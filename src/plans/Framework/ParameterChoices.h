#pragma once
#include <cstdint>
#include <span>

#include "Platform/CString.h"

// The values of a parameter that picks one of a few ways of working: the
// values are 0, 1, 2, ... in turn, each with what the dialog calls it.
struct SParameterChoices
{
    std::int32_t id;
    std::span<const char* const> meanings;  // by value
    // Offered by no dialog: the choices are those the parameter's help
    // text lists.
    bool listedInHelp = false;
};

// The choices of the parameter, or null where it is no choice (a count, a
// number, a name the dialog lists from the project).
const SParameterChoices* FindParameterChoices(std::int32_t id);
std::span<const SParameterChoices> AllParameterChoices();

// "1 (Minimal vertical retract)"
CString ChoiceText(const SParameterChoices& choices, std::size_t value);
// "0 (Shortest route), 1 (Minimal vertical retract), 2 (Full vertical retract)"
CString ChoicesText(const SParameterChoices& choices);
