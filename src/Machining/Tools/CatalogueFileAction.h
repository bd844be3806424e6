#pragma once
#include "Core/Exceptions.h"

// Runs one read or write of a catalogue or material file and answers whether
// it succeeded. A failure of the system's own (a missing file, a bad record)
// answers false for the caller to report; a hardware fault is no file's
// doing and goes on up.
template <class TAction> bool CatalogueFileActionSucceeds(TAction action)
{
    try {
        return action();
    } catch (const CStructuredException&) {
        throw;
    } catch (const CException&) {
        return false;
    }
}
