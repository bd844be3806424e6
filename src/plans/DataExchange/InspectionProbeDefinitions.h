#pragma once
#include "Core/ValueList.h"
#include "Platform/CString.h"

class CEntityDatabase;

// The inspection probes of "InspectionTool.ini": per probe its holder
// definition, diameter and length. Loaded once by the program settings and
// read-only afterwards, so any thread may read it.
// Placeholder: the file is not read yet; the definitions never count as loaded.
class CInspectionProbeDefinitions
{
public:
    static constexpr double kDefaultDiameter = 6.0;   // mm
    static constexpr double kDefaultLength = 100.0;   // mm

    void Load(const CString& path);
    bool IsLoaded(const CEntityDatabase* database) const;
    // When loaded, the list holds the outlines of every probe of that exact
    // name, in file order; otherwise it is left as it was.
    void GetHolderDefinition(const CEntityDatabase* database, const CString& name,
                             RealList& values) const;
    double GetDiameter(const CEntityDatabase* database, const CString& name) const;
    double GetLength(const CEntityDatabase* database, const CString& name) const;

    const CString& Path() const { return m_path; }

private:
    CString m_path;
    bool m_loaded = false;
};
