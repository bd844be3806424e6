#include "Host/KLVHBPlanTranslator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Core/Exceptions.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityHolders.h"
#include "Host/HostMessages.h"
#include "Host/HostRecords.h"
#include "Host/KLVHBInterface.h"
#include "Core/Messages.h"
#include "Core/RotationAngles.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Toolpath/EvaToolpathFrag.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessLinear.h"

namespace {
constexpr const char* kSource = "Host\\KLVHBPlanTranslator";
constexpr std::int32_t kParamTessellations = 6810;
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
// The unit normal of a curved segment as the host takes it: a vertical arc's
// plane normal laid flat, else up or down by the arc's sense.
Cxyz<double> CurvedSegmentNormal(CFragIterator& walk)
{
    if (walk.kind == kSegmentVerticalArc) {
        Cxyz<double> n = Cross(walk.start - walk.centre, walk.end - walk.centre);
        const double length = Length(n);
        n = n / (length == 0 ? 1.0 : length);
        n.z = 0;
        return n;
    }
    return {0, 0, walk.IsHelixSegment() ? -1.0 : 1.0};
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

std::optional<CEntityKey> CKLVHBPlanTranslator::FirstOutput(CEntityKey key)
{
    CEntityHolderR<CPlanBase> plan(m_database, key);
    const CEntityKey output = plan->GetOutputKey(0);
    if (output == kNoEntity) {
        SendError(HostRecord::kErrorInternal, static_cast<std::uint32_t>(plan->GetTypeNumber()));
        return std::nullopt;
    }
    return output;
}

bool CKLVHBPlanTranslator::SendToolpaths(CEntityKey collectionKey)
{
    CEntityHolderR<CEntityCollection> collection(m_database, collectionKey);
    if (!collection->GetMembers().IsEmpty())
        ThrowSourceLocationException(kSource, 141, kMsgHostGeometryMissing);
    std::uint8_t header[HostRecord::DataSize(HostRecord::kToolpathHeader)] = {};
    Send(HostRecord::kToolpathHeader, header);
    if (HostRecord::Read<std::uint16_t>(header, 12) != 0)
        return false;
    Send(HostRecord::kEndOfToolpaths, nullptr);
    return true;
}

bool CKLVHBPlanTranslator::TranslateBoundaries(CEntityKey key)
{
    const std::optional<CEntityKey> output = FirstOutput(key);
    if (!output)
        return false;
    std::vector<CEntityKey> members;
    Quaternion rotation{};
    {
        CEntityHolderR<CTessBoundaryCollection> collection(m_database, *output);
        members = collection->GetMembers().Elements();
        rotation = QuaternionFromEulerAngles(
            {collection->aRotation, collection->bRotation, collection->cRotation});
    }
    if (members.empty()) {
        const auto type = static_cast<std::uint32_t>(m_database->GetEntityStore().GetEntityType(key));
        SendError(HostRecord::kErrorEmptyResult, type);
        return false;
    }
    auto sendPoint = [&](const Cxyz<double>& point) {
        const Cxyz<double> turned = QuaternionRotate(rotation, point);
        std::uint8_t record[HostRecord::DataSize(HostRecord::kBoundaryPoint)] = {};
        HostRecord::Write(record, 0, turned.x);
        HostRecord::Write(record, 8, turned.y);
        HostRecord::Write(record, 16, turned.z);
        Send(HostRecord::kBoundaryPoint, record);
    };
    auto sendArc = [&](CFragIterator& walk) {
        std::uint8_t record[HostRecord::DataSize(HostRecord::kBoundaryArc)] = {};
        const auto put = [&](std::size_t offset, const Cxyz<double>& v) {
            const Cxyz<double> turned = QuaternionRotate(rotation, v);
            HostRecord::Write(record, offset, turned.x);
            HostRecord::Write(record, offset + 8, turned.y);
            HostRecord::Write(record, offset + 16, turned.z);
        };
        put(0, walk.centre);
        HostRecord::Write(record, 24, walk.radius);
        put(32, CurvedSegmentNormal(walk));
        put(56, walk.start);
        put(80, walk.end);
        Send(HostRecord::kBoundaryArc, record);
    };
    for (const CEntityKey member : members) {
        const EvaluatorHolder<EvaToolpathFrag> frag(*m_database, member, IdentityOrientation(), 0);
        CFragIterator walk(*frag.Get(), false);
        Send(HostRecord::kBoundaryBegin, nullptr);
        bool firstSegment = true;
        do {
            if (!walk.loaded)
                continue;
            if (IsLineKind(walk.kind)) {
                if (firstSegment)
                    sendPoint(walk.start);
                sendPoint(walk.end);
            } else if (walk.kind != kSegmentHelix) {
                sendArc(walk);
            }
            firstSegment = false;
        } while (walk.Next());
        Send(HostRecord::kBoundaryEnd, nullptr);
    }
    return true;
}

bool CKLVHBPlanTranslator::TranslateToolpaths(CEntityKey key)
{
    const std::optional<CEntityKey> output = FirstOutput(key);
    return output && SendToolpaths(*output);
}

bool CKLVHBPlanTranslator::TranslateCuttingParameters(CEntityKey key)
{
    m_feedRates.Clear();
    const std::optional<CEntityKey> output = FirstOutput(key);
    return output && SendToolpaths(*output);
}

bool CKLVHBPlanTranslator::TranslatePostProcessor(CEntityKey)
{
    return false;
}

bool CKLVHBPlanTranslator::TranslateStockModel(CEntityKey key)
{
    CEntityHolderR<CPlanBase> plan(m_database, key);
    // A stock model plan without the output raises from the reference.
    CEntityHolderR<CEntityCollection> surfaces(m_database, plan->FindOutputKey(kParamTessellations));
    if (!surfaces->GetMembers().IsEmpty())
        ThrowSourceLocationException(kSource, 195, kMsgHostGeometryMissing);
    Send(HostRecord::kStockModelBegin, nullptr);
    Send(HostRecord::kStockModelEnd, nullptr);
    return true;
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
