#include "Host/KLVHBPlanTranslator.h"

#include <cstdlib>

#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Host/HostRecords.h"
#include "Host/KLVHBInterface.h"

namespace {
constexpr std::int32_t kCategoryBoundaryPlans = 5;
constexpr std::int32_t kCategoryPassesPlans = 6;
constexpr std::int32_t kCategoryLinkingPlans = 7;
constexpr std::int32_t kCategoryPassesEditingPlans = 8;
constexpr std::int32_t kCategoryOtherPlans = 9;
constexpr std::int32_t kTypeStockModelPlan = 5141;
constexpr std::int32_t kTypeCuttingParametersPlan = 5194;

std::uint8_t RandomByte()
{
    return static_cast<std::uint8_t>(std::rand() & 0xFF);
}
}  // namespace

CKLVHBPlanTranslator::CKLVHBPlanTranslator(CEntityDatabase* database, CKLVHBInterface* receiver)
    : m_database(database), m_receiver(receiver)
{
}

CKLVHBPlanTranslator::~CKLVHBPlanTranslator()
{
    m_database = nullptr;
    m_receiver = nullptr;
}

bool CKLVHBPlanTranslator::CanTranslate(CEntityKey key)
{
    const std::int32_t type = m_database->GetEntityStore().GetEntityType(key);
    switch (GetEntityCategory(type)) {
    case kCategoryBoundaryPlans:
    case kCategoryPassesPlans:
    case kCategoryLinkingPlans:
    case kCategoryPassesEditingPlans:
        return true;
    case kCategoryOtherPlans:
        return type == kTypeStockModelPlan || type == kTypeCuttingParametersPlan;
    default:
        return false;
    }
}

void* CKLVHBPlanTranslator::Scrambled(std::uint32_t code, const void* data)
{
    const std::size_t size = HostRecord::DataSize(code);
    std::vector<std::uint8_t>& buffer = m_scrambleBuffers[code];
    buffer.resize(HostRecord::kPrefixLength + size);
    std::uint8_t prefix[HostRecord::kPrefixLength];
    for (std::uint8_t& byte : prefix)
        byte = RandomByte();
    const auto w = static_cast<std::uint32_t>(std::rand());
    HostRecord::Scramble(static_cast<const std::uint8_t*>(data), size, w, prefix, buffer.data());
    return buffer.data();
}

void CKLVHBPlanTranslator::Send(std::uint32_t code, void* data)
{
    if (!m_receiver)
        return;
    if (data && HostRecord::IsScrambled(code)) {
        if (m_scramble)
            data = Scrambled(code, data);
    } else if (!HostRecord::PassesUnchanged(code)) {
        data = nullptr;
    }
    m_receiver->ReceiveRecord(code, data);
}

void CKLVHBPlanTranslator::SendError(std::uint32_t errorCode, std::uint32_t detail)
{
    std::uint8_t record[HostRecord::DataSize(HostRecord::kError)] = {};
    HostRecord::Write(record, 0, detail);
    HostRecord::Write(record, 4, errorCode);
    Send(HostRecord::kError, record);
}

std::uint16_t CKLVHBPlanTranslator::SendProgress(std::uint32_t planType, std::uint32_t percent)
{
    std::uint8_t record[HostRecord::DataSize(HostRecord::kProgress)] = {};
    HostRecord::Write(record, 0, planType);
    HostRecord::Write(record, 4, percent);
    Send(HostRecord::kProgress, record);
    return HostRecord::Read<std::uint16_t>(record, 8);
}

bool CKLVHBPlanTranslator::SendPlanWithoutOutput(CEntityKey key)
{
    const auto type = static_cast<std::uint32_t>(m_database->GetEntityStore().GetEntityType(key));
    SendError(HostRecord::kErrorInternal, type);
    return false;
}

bool CKLVHBPlanTranslator::TranslateBoundaries(CEntityKey key)
{
    return SendPlanWithoutOutput(key);
}

bool CKLVHBPlanTranslator::TranslateToolpaths(CEntityKey key)
{
    return SendPlanWithoutOutput(key);
}

bool CKLVHBPlanTranslator::TranslateCuttingParameters(CEntityKey key)
{
    m_feedRates.Clear();
    return SendPlanWithoutOutput(key);
}

bool CKLVHBPlanTranslator::TranslatePostProcessor(CEntityKey)
{
    return false;
}

bool CKLVHBPlanTranslator::TranslateStockModel(CEntityKey key)
{
    return SendPlanWithoutOutput(key);
}

bool CKLVHBPlanTranslator::Translate(CEntityKey key)
{
    if (key == kNoEntity || !CanTranslate(key)) {
        SendError(HostRecord::kErrorBadArgument, 0);
        return false;
    }
    const std::int32_t type = m_database->GetEntityStore().GetEntityType(key);
    switch (GetEntityCategory(type)) {
    case kCategoryLinkingPlans:
        return TranslateToolpaths(key);
    case kCategoryOtherPlans:
        return type == kTypeStockModelPlan ? TranslateStockModel(key)
                                           : TranslateCuttingParameters(key);
    default:
        return TranslateBoundaries(key);
    }
}
