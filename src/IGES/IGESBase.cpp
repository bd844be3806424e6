#include "IGES/IGESBase.h"

#include <initializer_list>

#include "Database/EntityDatabase.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "IGES/IGESNull.h"
#include "Templates/TypedDtbObjectPtr.h"

namespace {
bool StandsForOneOf(CEntityDatabase& database, CEntityKey key,
                    std::initializer_list<std::int32_t> types)
{
    const std::int32_t recorded = database.GetEntityStore().GetEntityType(key);
    for (const std::int32_t type : types)
        if (recorded == type)
            return true;
    if (recorded != 0)
        return false;
    CTypedDtbObjectPtrR<IGESNull> placeholder;
    placeholder.Attach(&database, key);
    for (const std::int32_t type : types)
        if (placeholder->GetIGESEntityType() == type)
            return true;
    return false;
}
}  // namespace

void IGESBase::CheckReference(CEntityKey& key, std::int32_t expectedType)
{
    if (key != kNoEntity && !StandsForOneOf(*GetDatabase(), key, {expectedType}))
        key = kNoEntity;
}

void IGESBase::CheckViewReference(CEntityKey& key)
{
    if (key != kNoEntity && !StandsForOneOf(*GetDatabase(), key, {402, 410}))
        key = kNoEntity;
}

void IGESBase::SetStatusNumber(std::int32_t number)
{
    statusNumber = number;
    blankStatus = number / 1000000 % 100;
    subordinateSwitch = number / 10000 % 100;
    entityUseFlag = number / 100 % 100;
    hierarchy = number % 100;
}

namespace {
void WriteIntArray(EntityArchive& archive, const std::vector<std::int32_t>& values)
{
    archive.WriteCount(values.size());
    for (const std::int32_t value : values)
        archive.WriteValue(value);
}

void ReadIntArray(EntityArchive& archive, std::vector<std::int32_t>& values)
{
    values.resize(archive.ReadBoundedCount(sizeof(std::int32_t)));
    for (std::int32_t& value : values)
        archive.ReadValue(value);
}
}  // namespace

void ReadIGESClassVersion(EntityArchive& archive)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    if (version != IGESBase::kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
}

void IGESBase::WriteIGESBase(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    archive.WriteGeometryBase(*this);
    archive.WriteValue(associativityCount);
    WriteIntArray(archive, associativityPointers);
    archive.WriteValue(propertyCount);
    WriteIntArray(archive, propertyPointers);
    for (const std::int32_t value :
         {formNumber, statusNumber, blankStatus, subordinateSwitch, entityUseFlag, hierarchy,
          parameterPointer, parameterLineCount, sequenceNumber, colorNumber})
        archive.WriteValue(value);
    archive.WriteKey(lineFontKey)
        .WriteKey(labelDisplayKey)
        .WriteKey(viewKey)
        .WriteKey(structureKey);
}

void IGESBase::ReadIGESBase(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    archive.ReadGeometryBase(*this);
    archive.ReadValue(associativityCount);
    ReadIntArray(archive, associativityPointers);
    archive.ReadValue(propertyCount);
    ReadIntArray(archive, propertyPointers);
    for (std::int32_t* value :
         {&formNumber, &statusNumber, &blankStatus, &subordinateSwitch, &entityUseFlag, &hierarchy,
          &parameterPointer, &parameterLineCount, &sequenceNumber, &colorNumber})
        archive.ReadValue(*value);
    archive.ReadKey(lineFontKey).ReadKey(labelDisplayKey).ReadKey(viewKey).ReadKey(structureKey);
}
