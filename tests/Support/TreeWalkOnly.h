#pragma once
#include "Macro/MacroSlotBody.h"

// Turns the slot form of function bodies off for the scope: the macros
// compiled meanwhile run on the tree walk alone, which the tests compare
// the slot form against.
struct STreeWalkOnly
{
    STreeWalkOnly() { CMacroSlotBody::SetEnabled(false); }
    ~STreeWalkOnly() { CMacroSlotBody::SetEnabled(true); }
    STreeWalkOnly(const STreeWalkOnly&) = delete;
    STreeWalkOnly& operator=(const STreeWalkOnly&) = delete;
};
