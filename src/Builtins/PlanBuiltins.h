#pragma once
#include <typeinfo>

#include "Core/Exceptions.h"

// Runs a read of the evaluator's value cache. A value cached under another
// type than the one asked for is the macro run-time error, not a bad cast
// that would leave the error family.
template <class TRead>
void ReadCachedParameter(TRead read)
{
    try {
        read();
    } catch (const std::bad_cast&) {
        ThrowMacroRuntimeException(nullptr, 0);
    }
}
