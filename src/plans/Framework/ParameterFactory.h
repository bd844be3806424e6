#pragma once
#include <cstdint>
#include <map>
#include <span>

#include "Core/Singleton.h"
#include "Platform/CString.h"

// One registered parameter: its id and the name macros call it by.
struct SParameterName
{
    std::int32_t id;
    const char* name;
};

// The registry of plan parameter names: every parameter of every plan kind by
// its id. Built once, on first use, from the fixed table and only read
// afterwards, so lookups take no lock and any thread may make them.
class CParameterFactory : public CSingleton<CParameterFactory>
{
public:
    CParameterFactory();
    ~CParameterFactory() override;

    // The registered name, or the empty name for an id without one.
    const CString& GetName(std::int32_t parameterId) const;

private:
    std::map<std::int32_t, CString> m_names;
};

// The fixed table in ascending id order; 7363 and 7801 share a name.
std::span<const SParameterName> ParameterNameRows();
