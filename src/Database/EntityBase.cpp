/*
 * Supplies the behaviour entity classes inherit: no references, no dependencies, no instance
 * order, a count of zero, and a record made of the class version alone. VDA-FS input and
 * conversion from another type raise unless a class overrides them.
 */
#include "Database/EntityBase.h"

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/TrivialOperations.h"
#include "Database/DatabaseMessages.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"

CDtbHandler::~CDtbHandler()
{
    m_database = nullptr;
}

CEntityBase::~CEntityBase() = default;

bool CEntityBase::InputVDARecord(CVDARecordPtr&)
{
    // The log line must come first, as the raise does not return; that is also why no result
    // follows.
    CLogFilePtr(kLogError, GetDatabase()).AppendString(MessageText(kMsgNonVDAInput));
    ThrowSourceLocationException("Database\\EntityBase", 55, kMsgBadInputData);
}

void CEntityBase::GetReferencedKeys(MSet<CEntityKey>&)
{
    NoOperation();
}

void CEntityBase::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
}

void CEntityBase::Load(EntityArchive& archive)
{
    archive.ReadEntityBase(*this);
}

void CEntityBase::ConvertFrom(EntityArchive&, std::int32_t)
{
    ThrowEntityArchiveException(kMsgNoConversionRoutine);
}

std::int32_t CEntityBase::GetCount()
{
    return 0;
}

bool CEntityBase::GetDependencyKeys(EntityList&) const
{
    return false;
}

std::optional<std::int32_t> CEntityBase::GetInstanceOrder() const
{
    return std::nullopt;
}

std::int32_t CEntityBase::ResolvePlanType(CEntityKey key) const
{
    // Only for an entity that already belongs to a database: the pointer is used unchecked.
    return GetDatabase()->ResolvePlanKind(key);
}

CEntityTypeNumber::~CEntityTypeNumber() = default;
