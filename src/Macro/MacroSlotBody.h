#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CMacroFunction;
class CMacroRuntimeContext;
class MList;
struct CMacroSymbol;

namespace MacroSlots {
class CStatement;
struct SSlot;
struct SStorage;
}  // namespace MacroSlots

// The body of a user function in a form made to run fast: its parameters
// and locals in numbered slots instead of stack lists found through the
// frame, its expressions flattened into operators on those slots. Singlet
// bool, int and real values are plain values; strings, points, entities and
// lists are lists of the run's own classes, kept from call to call so that
// their storage is reused. Globals are read and written where the run keeps
// them; calls from this form or from native code place their arguments
// straight into the callee's slots when the callee has this form too, and
// built-ins get the lists themselves as the tree walk gives them. Built
// once, when the function's check passes, for a body of nothing but those
// values, their arithmetic, comparisons, logic, conversions and string
// joins, calls, assignments, blocks, branches, while and do loops and
// returns; any other construct leaves the function to the tree walk, so the
// two never differ in what a function does or how it fails. Runs on several
// threads may share it: each run takes storage of its own. The members a
// call runs through are hidden: they bind within the library also in a
// build that exports every name for its tests, so that a call costs no
// lookup through the library's import table.
class CMacroSlotBody
{
public:
    // Null when the body uses a construct this form does not run, or while
    // the form is turned off.
    static std::unique_ptr<CMacroSlotBody> Compile(const CMacroFunction& function);
    // On from the start. Off, functions compiled from then on run on the
    // tree walk alone: the tests run the same macros both ways and compare.
    static void SetEnabled(bool enabled);
    static bool Enabled();
    CMacroSlotBody(const CMacroSlotBody&) = delete;
    CMacroSlotBody& operator=(const CMacroSlotBody&) = delete;
    ~CMacroSlotBody();

    // Runs the body of a call whose parameters the run context has bound.
    // False, with nothing done, for a call whose parameter lists this form
    // cannot hold (more than one value in a singlet), or whose parameters
    // are not bound where a call binds them: the tree walk runs it.
    bool Run(CMacroRuntimeContext& context) const;
    // Runs a call made from this form, as the context's call of the
    // function named so would: the argument lists, one a parameter, are
    // copied into the parameters' slots, and the returned value goes into
    // result, which is left empty when the body returns none. Bit i of
    // temporaries says that argument i is a value its caller reads no more
    // and overwrites before its next use: that list's storage may be taken
    // in place of a copy. False, with nothing done, for arguments the slots
    // cannot hold: a singlet's list must hold at most one value of its
    // class, any other parameter's be of its class.
    [[gnu::visibility("hidden")]] bool RunCall(CMacroRuntimeContext& context, const char* name,
                                               MList* const* arguments, std::size_t count,
                                               MList* result, std::uint32_t temporaries = 0) const;
    // The same for a call from native code, which owns every list: none is
    // taken, and result keeps what it held when the body returns none, as
    // on the tree walk.
    [[gnu::visibility("hidden")]] bool RunNativeCall(CMacroRuntimeContext& context,
                                                     const char* name, MList* const* arguments,
                                                     std::size_t count, MList* result) const;
    // Tells this body from any other, also one made later where it was.
    std::uint64_t Serial() const { return m_serial; }

private:
    CMacroSlotBody();
    class CStorageScope;
    // The two calls: false, with nothing done, for arguments that do not fit.
    [[gnu::visibility("hidden")]] bool Call(CMacroRuntimeContext& context, const char* name,
                                            MList* const* arguments, std::size_t count,
                                            MList* result, std::uint32_t temporaries,
                                            bool clearUnreturned) const;
    // True when the body returned into result.
    [[gnu::visibility("hidden")]] bool RunBody(CMacroRuntimeContext& context, MList** lists,
                                               MacroSlots::SSlot* slots, MList* result) const;
    [[gnu::visibility("hidden")]] MacroSlots::SStorage* Acquire() const;
    [[gnu::visibility("hidden")]] std::unique_ptr<MacroSlots::SStorage> MakeStorage() const;
    [[gnu::visibility("hidden")]] void Release(MacroSlots::SStorage* storage) const noexcept;

    // The parameters in order; they fill the first slots.
    std::vector<const CMacroSymbol*> m_parameters;
    // Each parameter's slot: a value slot, or a list slot when kept in a list.
    std::vector<std::uint32_t> m_parameterSlots;
    std::vector<bool> m_parameterInList;
    std::uint64_t m_serial = 0;
    bool m_returnsValue = false;  // the function's type is not void
    std::uint32_t m_slotCount = 0;
    // The type codes of the list slots: variables, then the values of
    // expressions.
    std::vector<std::uint32_t> m_listCodes;
    // The list slots of the function's own locals, empty at every entry.
    std::vector<std::uint32_t> m_listLocals;
    std::vector<std::unique_ptr<MacroSlots::CStatement>> m_statements;
    // Where each of them stands in the source, for an error of no place.
    std::vector<std::pair<const char*, std::int32_t>> m_statementPlaces;
    // The storage of a run that finds it free, and the others no run is
    // using; a run takes one, or makes one.
    std::unique_ptr<MacroSlots::SStorage> m_first;
    mutable std::atomic<bool> m_firstBusy{false};
    mutable std::vector<MacroSlots::SStorage*> m_idle;
    mutable std::atomic_flag m_idleLock = ATOMIC_FLAG_INIT;
};
