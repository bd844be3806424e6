#pragma once
#include <cstdint>

#include "Database/EntityBase.h"

// An entity that a macro run holds open by key, such as an output file of a
// post program: the run lists it while it is open and closes what is still
// listed when the run ends. Used under a write reference.
class CMacroResource : public CEntityBase
{
public:
    explicit CMacroResource(std::int32_t typeNumber) : CEntityBase(typeNumber) {}

    // Flushes and closes the resource; closing a closed one answers true.
    virtual bool Close() = 0;
    // Closes the resource and drops what the run wrote to it: what stood at
    // its target stays as it was. Raises nothing.
    virtual void Discard() = 0;
};
