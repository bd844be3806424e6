/*
 * Keeps the path of a probe file and answers each query with a constant: 6 mm for a diameter, 100
 * mm for a length, and an untouched list for a holder. Load opens no file; calling it again just
 * replaces the path.
 */
#include "plans/DataExchange/InspectionProbeDefinitions.h"

void CInspectionProbeDefinitions::Load(const CString& path)
{
    m_path = path;
    m_loaded = false;
}

bool CInspectionProbeDefinitions::IsLoaded(const CEntityDatabase*) const
{
    return m_loaded;
}

void CInspectionProbeDefinitions::GetHolderDefinition(const CEntityDatabase* database,
                                                      const CString&, RealList&) const
{
    IsLoaded(database);
}

double CInspectionProbeDefinitions::GetDiameter(const CEntityDatabase* database,
                                                const CString&) const
{
    IsLoaded(database);
    return kDefaultDiameter;
}

double CInspectionProbeDefinitions::GetLength(const CEntityDatabase* database,
                                              const CString&) const
{
    IsLoaded(database);
    return kDefaultLength;
}
