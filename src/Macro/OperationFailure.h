#pragma once
#include <type_traits>

#include "Core/Exceptions.h"
#include "Macro/BuiltinFailure.h"
#include "Macro/MacroMessages.h"
#include "Macro/MacroOperators.h"

// The run-time error of an operator that found no value, at its place: with
// the cause where it is one the user can change (a divisor of 0), else the
// place alone (an overflow, a conversion).
template <class TOp, class T>
[[noreturn]] void RaiseOperationFailure(const char* sourceName, int line, T divisor)
{
    if constexpr (std::is_same_v<TOp, MacroOperators::SDivide> ||
                  std::is_same_v<TOp, MacroOperators::SModulus>) {
        if (divisor == T{})
            ThrowBuiltinFailureAtCall(sourceName, line,
                                      std::is_same_v<TOp, MacroOperators::SDivide>
                                          ? kMsgDivisionByZero
                                          : kMsgModulusByZero);
    }
    ThrowMacroRuntimeException(sourceName, line);
}
