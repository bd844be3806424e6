/*
 * Keeps an IGES entity whose parameters are not interpreted: it stores the entity type number,
 * shows the type in the entity's name and can tell whether that type is one of those accepted
 * without a class.
 */
#include "IGES/IGESNull.h"

#include <algorithm>
#include <array>

#include "Core/MessageTable.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "IGES/IGESMessages.h"

void IGESNull::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    archive.WriteValue(m_igesEntityType);
}

void IGESNull::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    archive.ReadValue(m_igesEntityType);
}

bool IGESNull::CheckDirectoryEntry(CIGESFile& file)
{
    ClearNonGeometricDirectoryData(false);
    // The file's form number is dropped here, so forms of one type cannot be told apart
    // afterwards.
    formNumber = 0;
    return CheckStatus(file, "????????");
}

// Takes nothing from the record, so bad parameters cannot make it fail.
bool IGESNull::ReadParameters(CIGESRecordPtr&, MSet<CEntityKey>&)
{
    const CString typeName =
        m_igesEntityType == 0 ? CString("Null") : GetEntityTypeName(m_igesEntityType);
    CEntityAttributesHolderW attributes(*this);
    // Appends to the name instead of replacing it: type 0 on an entity already named PART gives
    // PART[Null].
    attributes->name += MessageText(kMsgIGESNullName, typeName.c_str());
    return true;
}

// True for a type number that is neither 0 nor in the list: 402 gives false, 999 gives true. The
// binary search needs the list in ascending order, so a new number goes in its sorted place and
// the array size grows with it.
bool IGESNull::AwaitsClass() const
{
    // The accepted numbers that have no class of their own.
    static constexpr std::array<std::int32_t, 21> kClassless = {132, 202, 206, 210, 212, 214, 216,
                                                                218, 220, 222, 228, 230, 304, 312,
                                                                320, 322, 402, 404, 406, 410, 420};
    return m_igesEntityType != 0 &&
           !std::binary_search(kClassless.begin(), kClassless.end(), m_igesEntityType);
}
