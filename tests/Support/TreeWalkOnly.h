#pragma once
#include <gtest/gtest.h>

#include <optional>

#include "Macro/MacroSlotBody.h"

// Turns the slot form of function bodies off for the scope: the macros
// compiled meanwhile run on the tree walk alone, which the tests compare
// the slot form against. It leaves the form as it found it, so that a run
// with the form off throughout (the TreeWalk/ tests) stays so.
struct STreeWalkOnly
{
    STreeWalkOnly() : m_was(CMacroSlotBody::Enabled()) { CMacroSlotBody::SetEnabled(false); }
    ~STreeWalkOnly() { CMacroSlotBody::SetEnabled(m_was); }
    STreeWalkOnly(const STreeWalkOnly&) = delete;
    STreeWalkOnly& operator=(const STreeWalkOnly&) = delete;

private:
    bool m_was;
};

// Runs the body as the library runs macros, then on the tree walk alone.
template <class TBody> void InBothForms(const TBody& body)
{
    for (const bool slots : {true, false}) {
        std::optional<STreeWalkOnly> treeWalk;
        if (!slots)
            treeWalk.emplace();
        SCOPED_TRACE(slots ? "slot form" : "tree walk");
        body();
    }
}
