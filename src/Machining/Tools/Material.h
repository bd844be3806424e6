#pragma once
#include <cstdint>

#include "Platform/CString.h"

// A workpiece material of the material list. A plain value; copy freely.
class CMaterial
{
public:
    CMaterial() = default;
    CMaterial(const CMaterial&) = default;
    CMaterial& operator=(const CMaterial&) = default;
    virtual ~CMaterial() = default;

    // The cutting speed as a length text in the current unit.
    CString GetCuttingSpeedText() const;

    CString Name;
    double CuttingSpeed = 150000.0;  // mm per minute
    CString SecondText;
    std::int32_t Number = -1;  // -1 for none
};
