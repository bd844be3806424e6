#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class CMacroFunction;
class CMacroRuntimeContext;
struct CMacroSymbol;

namespace MacroSlots {
class CStatement;
}

// The body of a user function in a form made to run fast: its parameters
// and locals in numbered slots of plain bool, int and real values instead of
// stack lists found through the frame, its expressions flattened into
// operators on those values. Built once, when the function's check passes,
// for a body of nothing but singlet bool, int and real locals and value
// parameters, their arithmetic, comparisons, logic and conversions,
// assignments, blocks, branches, while and do loops and returns; any other
// construct leaves the function to the tree walk, so the two never differ
// in what a function does or how it fails. Immutable once built, so runs on
// several threads may share it; each run keeps its slots on its own stack.
class CMacroSlotBody
{
public:
    // Null when the body uses a construct this form does not run.
    static std::unique_ptr<CMacroSlotBody> Compile(const CMacroFunction& function);
    CMacroSlotBody(const CMacroSlotBody&) = delete;
    CMacroSlotBody& operator=(const CMacroSlotBody&) = delete;
    ~CMacroSlotBody();

    // Runs the body of a call whose parameters the run context has bound.
    // False, with nothing done, for a call whose parameter lists this form
    // cannot hold (more than one value in a singlet), or whose parameters
    // are not bound where a call binds them: the tree walk runs it.
    bool Run(CMacroRuntimeContext& context) const;

private:
    CMacroSlotBody();

    // The parameters in order; they fill the first slots.
    std::vector<const CMacroSymbol*> m_parameters;
    std::uint32_t m_slotCount = 0;
    std::vector<std::unique_ptr<MacroSlots::CStatement>> m_statements;
};
