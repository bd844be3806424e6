/*
 * Copies header fields into members and lays them out as labelled rows; Rows shows the values held
 * when it is called, so CopyHeader has to run first.
 */
#include "ParasolidGeometry/ParasolidFileProperties.h"

void CParasolidFileProperties::CopyHeader(const std::map<CString, CString>& header)
{
    // Each key is paired with the address of its member, so the loop writes straight into this
    // object.
    const std::pair<const char*, CString*> fields[] = {
        {"MC", &MC},         {"FRU", &FRU},   {"APPL", &APPL}, {"OS", &OS},
        {"FORMAT", &FORMAT}, {"DATE", &DATE}, {"SCH", &SCH},
    };
    for (const auto& [key, field] : fields)
        if (const auto found = header.find(key); found != header.end())
            *field = found->second;
}

HeaderRows CParasolidFileProperties::Rows() const
{
    return {
        {"File Name", GetPath()},       {"Model created by", APPL},
        {"Supplier and Name", FRU},     {"Operating System", OS},
        {"Model created on (CPU)", MC}, {"File Format", FORMAT},
        {"Creation Date", DATE},        {"Schema", SCH},
    };
}

HeaderRows CSolidWorksFileProperties::Rows() const
{
    return {
        {"File Name", GetPath()},
        {"Created With", createdWith},
        {"Time Stamp", timeStamp},
    };
}
