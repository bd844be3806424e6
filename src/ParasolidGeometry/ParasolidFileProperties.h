#pragma once
#include <map>
#include <utility>
#include <vector>

#include "Database/InputFileProperties.h"
#include "Platform/CString.h"

using HeaderRows = std::vector<std::pair<CString, CString>>;

// The transmit file's header fields. The library has no sheet to show: the
// header page stays rows of data.
class CParasolidFileProperties : public CInputFileProperties
{
public:
    explicit CParasolidFileProperties(CString path) : CInputFileProperties(std::move(path)) {}

    bool ShowProperties() override { return false; }
    // Each of the seven fields present in the table (exact keys) takes its
    // value; the others keep theirs.
    void CopyHeader(const std::map<CString, CString>& header);
    // The eight rows of the header page, name then value.
    HeaderRows Rows() const;

    CString APPL, FRU, MC, OS, FORMAT, DATE, SCH;
};

class CSolidWorksFileProperties : public CInputFileProperties
{
public:
    explicit CSolidWorksFileProperties(CString path) : CInputFileProperties(std::move(path)) {}

    bool ShowProperties() override { return false; }
    HeaderRows Rows() const;

    CString createdWith;  // the version name
    CString timeStamp;    // in decimal
};
