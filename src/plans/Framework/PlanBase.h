#pragma once
#include <cstdint>

#include "Core/ValueList.h"
#include "Database/EntityBase.h"

// Base of every plan entity; the plan type number is its entity type number.
// Placeholder: parameters, inputs, outputs, save and load are missing.
class CPlanBase : public CEntityBase
{
public:
    explicit CPlanBase(std::int32_t planType) : CEntityBase(planType) {}

    // Adds the keys of the plan's inputs, the entities and plans it reads.
    virtual void CollectInputKeys(MSet<CEntityKey>&) {}
};
