#pragma once
#include <utility>

#include "Platform/CString.h"

// What a reader found in the header of one input file, kept by the database
// for as long as it lives. Each file kind derives its own.
class CInputFileProperties
{
public:
    explicit CInputFileProperties(CString path) : m_path(std::move(path)) {}
    virtual ~CInputFileProperties();
    CInputFileProperties(const CInputFileProperties&) = delete;
    CInputFileProperties& operator=(const CInputFileProperties&) = delete;

    // Shows the properties to the user; the library shows nothing.
    virtual bool ShowProperties();

    const CString& GetPath() const { return m_path; }

private:
    CString m_path;
};
