#pragma once
#include <utility>
#include <vector>

#include "Database/InputFileProperties.h"
#include "Platform/CString.h"

// The header of a loaded Veldra part file, filled by the model walk.
class CMarlstoneHeader
{
public:
    virtual ~CMarlstoneHeader() = default;

    // The five rows of the header page, name then value.
    std::vector<std::pair<CString, CString>> Rows() const;

    CString fileName;
    double lengthConversion = 0.0;  // metres per model unit
    CString banner;
    CString release = "Unknown";
    CString build = "Unknown";
};

class CMarlstoneFileProperties : public CInputFileProperties
{
public:
    explicit CMarlstoneFileProperties(CString path) : CInputFileProperties(std::move(path)) {}

    // The library has no sheet to show: the header stays rows of data.
    bool ShowProperties() override { return false; }

    CMarlstoneHeader header;
};
