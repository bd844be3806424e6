#include "Kavrel/KVBase.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"

void KVBase::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    archive.WriteGeometryBase(*this);
    archive.WriteValue(static_cast<std::int32_t>(topLevel ? 1 : 0));
    archive.WriteValue(rangeStart1).WriteValue(rangeEnd1);
    archive.WriteValue(rangeStart2).WriteValue(rangeEnd2);
}

void KVBase::Load(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version != kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    archive.ReadGeometryBase(*this);
    std::int32_t flag = 0;
    archive.ReadValue(flag);
    topLevel = flag != 0;
    archive.ReadValue(rangeStart1).ReadValue(rangeEnd1);
    archive.ReadValue(rangeStart2).ReadValue(rangeEnd2);
}
