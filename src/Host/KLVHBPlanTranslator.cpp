/*
 * Turns the finished output of a plan into the records a host receives. Translate chooses the
 * result kind from the plan's type, and the method for that kind reads entities from the database,
 * fills byte records at fixed offsets and passes them to Send, through which they reach the
 * receiver. Record order carries meaning: a toolpath's header comes before its points and arcs,
 * and begin and end records enclose boundaries and stock models. The feed rate list is shared
 * state, so it has to be read for a plan before that plan's tool record or feed records are built.
 */
#include "Host/KLVHBPlanTranslator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "plans/Framework/EntityHolders.h"
#include "Host/HostMessages.h"
#include "Host/HostRecords.h"
#include "Host/KLVHBInterface.h"
#include "Host/ModelSummary.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/RotationAngles.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/BoxSet/BoxSetFuncs.h"
#include "Display/EvaToolpathFrag.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/ToolpathBuffer.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Machining/Toolpath/ToolpathSegment.h"
#include "Tessellation/ToolpathStatistics.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanScheduler.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessSurfaceCollection.h"

namespace {
// The category numbers must match what GetEntityCategory answers, and the parameter numbers what
// the plans' evaluators answer to. The writer's file name and the tape file name share the number
// 6807; which one is meant follows from the plan that is asked.
constexpr std::int32_t kParamTessellations = 6810;
constexpr std::int32_t kCategoryBoundaryPlans = 5;
constexpr std::int32_t kCategoryPassesPlans = 6;
constexpr std::int32_t kCategoryLinkingPlans = 7;
constexpr std::int32_t kCategoryPassesEditingPlans = 8;
constexpr std::int32_t kCategoryOtherPlans = 9;
constexpr std::int32_t kParamWriterFileName = 6807;
constexpr std::int32_t kParamToolpathFeedrates = 6732;
constexpr std::int32_t kParamToolpath = 6960;
constexpr std::int32_t kParamToolpathToolNumber = 6726;
constexpr std::int32_t kParamToolCutterDiameter = 7275;
constexpr std::int32_t kParamToolCornerRadius = 6845;
constexpr std::int32_t kParamTapeFileName = 6807;
constexpr std::int32_t kParamToolToolNumber = 7133;
constexpr std::int32_t kParamToolSpindleSpeed = 7141;
constexpr std::int32_t kParamToolCuttingFeedrate = 7145;  // per tooth
constexpr std::int32_t kParamToolNumberOfTeeth = 7258;
constexpr std::int32_t kParamToolRampDown = 7805;
// Kinds 0 to 3, the range HostMoveKind answers. It also sizes the rate table of the tool record,
// four doubles from offset 20 to 51.
constexpr std::uint32_t kHostMoveKinds = 4;
bool IsFileWriterPlanType(std::int32_t type)
{
    return type == kTypeVRMLWriterPlan || type == kTypeRAWWriterPlan ||
           type == kTypeSTLWriterPlan || type == kTypeBitmapWriterPlan;
}

// The path as a plan resolved it against the working folder.
std::string AbsolutePath(const CString& name)
{
    // The overload with an error code reports failure instead of throwing, and the name then goes
    // out as it was given. The normal form is worked out on the text alone, so "/work/out/../a.nc"
    // becomes "/work/a.nc" whether or not the file exists.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(name, error);
    return error ? std::string(name) : absolute.lexically_normal().string();
}

// Below every height a flat frag can have: the first flat frag always
// starts a level.
constexpr double kNoLevel = -1e38;

std::uint8_t RandomByte()
{
    return static_cast<std::uint8_t>(std::rand() & 0xFF);
}
// The unit normal of a curved segment as the host takes it: a vertical arc's
// plane normal laid flat, else up or down by the arc's sense.
Cxyz<double> CurvedSegmentNormal(CFragIterator& walk)
{
    if (walk.kind == kSegmentVerticalArc)
        return VerticalArcAxis(walk.start, walk.centre, walk.end);
    return {0, 0, walk.IsHelixSegment() ? -1.0 : 1.0};
}

// The move kind a host knows: the frag's move class, cutting for any value
// outside the four classes.
std::uint32_t HostMoveKind(std::int32_t moveClass)
{
    // The range is tested while the value is still signed: -1 and 7 both come out as 2, and a
    // negative class never wraps to a large unsigned number.
    return moveClass >= 0 && moveClass <= 3 ? static_cast<std::uint32_t>(moveClass) : 2;
}

// Writes a vector at the offset in the collection's frame.
void PutTurned(std::uint8_t* record, std::size_t offset, const Quaternion& rotation,
               const Cxyz<double>& v)
{
    // Takes 24 bytes from the offset on, so the next field can start at offset + 24 at the
    // earliest. Points and directions can share this helper because a rotation about the origin
    // moves nothing: a unit normal stays a unit normal.
    const Cxyz<double> turned = QuaternionRotate(rotation, v);
    HostRecord::Write(record, offset, turned.x);
    HostRecord::Write(record, offset + 8, turned.y);
    HostRecord::Write(record, offset + 16, turned.z);
}

// The normal of a buffered arc: a vertical arc's plane normal, a horizontal
// arc's by its recorded sense, any other arc's by the sense of its radii.
Cxyz<double> BufferedArcNormal(const CToolpathBuffer::FragSeg& segment)
{
    // Tested first because the answers below are straight up or down, which cannot describe the
    // plane of a vertical arc.
    if (segment.isVerticalArc)
        return VerticalArcAxis(segment.start, segment.centre, segment.end);
    if (segment.isHorizontalArc)
        return {0, 0, segment.clockwise ? -1.0 : 1.0};
    // The z of the cross product of the two radii gives the turn. With the centre at the origin
    // and the start at (1,0), an end at (0,1) gives 1 and the normal points up; an end at (0,-1)
    // gives -1 and it points down.
    const double turn = Cross(segment.start - segment.centre, segment.end - segment.centre).z;
    return {0, 0, turn < 0 ? -1.0 : 1.0};
}
}  // namespace

// The translating methods use the database without testing it, so it must not be null. A null
// receiver is allowed: Send then drops the records.
CKLVHBPlanTranslator::CKLVHBPlanTranslator(CEntityDatabase* database, CKLVHBInterface* receiver)
    : m_database(database), m_receiver(receiver)
{
}

CKLVHBPlanTranslator::~CKLVHBPlanTranslator()
{
    m_database = nullptr;
    m_receiver = nullptr;
}

// Decides by category first and by single type only among the other plans. The two flags widen
// what is accepted: a post-processor plan gives kNcFile with summaries on, and falls through to
// kRefused with them off. CanTranslate and Translate both ask here with the same flags, so what is
// accepted and how it is dispatched cannot drift apart; a new kind needs its case in Translate
// too.
EHostResult HostResultOf(std::int32_t type, bool summaries, bool modelSummaries)
{
    switch (GetEntityCategory(type)) {
    case kCategoryBoundaryPlans:
    case kCategoryPassesPlans:
    case kCategoryPassesEditingPlans:
        return EHostResult::kBoundaries;
    case kCategoryLinkingPlans:
        return EHostResult::kToolpaths;
    case kCategoryOtherPlans:
        // Its one output is a toolpath collection, as a linking plan's.
        if (type == kTypeUVFineFinishingMacroPlan)
            return EHostResult::kToolpaths;
        if (type == kTypeStockModelPlan)
            return EHostResult::kStockModel;
        if (type == kTypeCuttingParametersPlan)
            return EHostResult::kCuttingParameters;
        if (summaries && type == kTypePostProcessorPlan)
            return EHostResult::kNcFile;
        if (summaries && IsFileWriterPlanType(type))
            return EHostResult::kWrittenFile;
        if (modelSummaries && IsModelPlanType(type))
            return EHostResult::kModelSummary;
        return EHostResult::kRefused;
    default:
        return EHostResult::kRefused;
    }
}

bool CKLVHBPlanTranslator::CanTranslate(CEntityKey key)
{
    return HostResultOf(m_database->GetEntityStore().GetEntityType(key), m_summaries,
                        m_modelSummaries) != EHostResult::kRefused;
}

// The result lives in a member buffer kept for each record code, so the pointer outlasts this call
// but is overwritten by the next record of the same code. The buffer is longer than the data by
// the prefix, whose bytes are drawn anew for each record along with the word w. The data must hold
// at least DataSize(code) bytes.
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

// An unscrambled record is the caller's own array, so whatever the host writes into it can be read
// once this returns; SendProgress and SendToolpathHeader get their answers that way. A scrambled
// record is a copy, and changes to it do not come back.
void CKLVHBPlanTranslator::Send(std::uint32_t code, void* data)
{
    if (!m_receiver)
        return;
    if (data && HostRecord::IsScrambled(code)) {
        if (m_scramble)
            data = Scrambled(code, data);
    } else if (!HostRecord::PassesUnchanged(code)) {
        // A code that is neither scrambled nor passed unchanged reaches the host as a bare code,
        // whatever data the caller gave.
        data = nullptr;
    }
    m_receiver->ReceiveRecord(code, data);
}

void CKLVHBPlanTranslator::SendError(std::uint32_t errorCode, std::uint32_t detail)
{
    // Runs before the error record is built, so anything the hook sends reaches the host ahead of
    // the error it belongs to.
    if (m_beforeError)
        m_beforeError();
    std::uint8_t record[HostRecord::DataSize(HostRecord::kError)] = {};
    HostRecord::Write(record, 0, detail);
    HostRecord::Write(record, 4, errorCode);
    Send(HostRecord::kError, record);
}

// The answer is the 16-bit word at offset 8, read after the host has had the record. It starts at
// zero, so a host that leaves it alone answers zero.
std::uint16_t CKLVHBPlanTranslator::SendProgress(std::uint32_t planType, std::uint32_t percent)
{
    std::uint8_t record[HostRecord::DataSize(HostRecord::kProgress)] = {};
    HostRecord::Write(record, 0, planType);
    HostRecord::Write(record, 4, percent);
    Send(HostRecord::kProgress, record);
    return HostRecord::Read<std::uint16_t>(record, 8);
}

// Sends the error itself, with the plan's type as detail, when output 0 is missing. Callers
// therefore just return false on an empty result; a second error record from them would report the
// same failure twice.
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

// Besides sending the counts, this fills the rotation that the caller applies to every later point
// and normal, so it has to run before any of them is written.
bool CKLVHBPlanTranslator::SendToolpathHeader(CEntityKey collectionKey, Quaternion& rotation)
{
    // Declared outside the block so that the collection's holder is gone before the statistics
    // walk the members and before the host is called.
    EntityList members(false);
    {
        CEntityHolderR<CTessBoundaryCollection> collection(m_database, collectionKey);
        members = collection->GetMembers();
        rotation = QuaternionFromEulerAngles(
            {collection->GetARotation(), collection->GetBRotation(), collection->GetCRotation()});
    }
    ToolpathStatistics statistics;
    statistics.Accumulate(*m_database, members);
    // The host gets one arc count: 5 flat and 2 vertical arcs are sent as 7.
    const std::int64_t arcs = statistics.arcLengths.count + statistics.verticalArcLengths.count;
    std::uint8_t header[HostRecord::DataSize(HostRecord::kToolpathHeader)] = {};
    HostRecord::Write(header, 0, static_cast<std::uint32_t>(statistics.lineLengths.count));
    HostRecord::Write(header, 4, static_cast<std::uint32_t>(arcs));
    HostRecord::Write(header, 8, static_cast<std::uint32_t>(statistics.fragCount));
    Send(HostRecord::kToolpathHeader, header);
    // The host may set the word at offset 12 to turn the toolpath down. Both callers then return
    // false at once, sending neither points nor the end-of-toolpaths record.
    return HostRecord::Read<std::uint16_t>(header, 12) == 0;
}

// Has to be called before the frag's own points, so that the level record precedes them. Sloping
// frags neither start a level nor change the remembered one: heights 10, 10, sloping, 10, 5 give
// two records, one before the first frag and one before the last. Heights are compared exactly,
// without a tolerance.
void CKLVHBPlanTranslator::SendLevel(const EvaToolpathFrag& frag, double& lastLevel)
{
    if (!frag.IsFlat() || frag.GetPlanarHeight() == lastLevel)
        return;
    Send(HostRecord::kNewLevel, nullptr);
    lastLevel = frag.GetPlanarHeight();
}

namespace {
// What a plan of the kind makes, and what making none of it means.
struct SEmptyMeaning
{
    int made;
    int means;
};

// The single types are tested before the categories because they have a more specific meaning to
// tell than their category's general one. Both members are message numbers, which TellEmptyResult
// turns into text.
SEmptyMeaning EmptyMeaning(std::int32_t type)
{
    switch (type) {
    case kTypePencilPassesPlan:
        return {kMsgHostMadeNoPasses, kMsgHostEmptyPencil};
    case kTypeRestFinishingPassesPlan:
        return {kMsgHostMadeNoPasses, kMsgHostEmptyRest};
    case kTypeBoundariesPlan:
        return {kMsgHostMadeNoBoundaries, kMsgHostEmptyBoundaries};
    default:
        break;
    }
    switch (GetEntityCategory(type)) {
    case kCategoryPassesPlans:
        return {kMsgHostMadeNoPasses, kMsgHostEmptyPasses};
    case kCategoryBoundaryPlans:
        return {kMsgHostMadeNoBoundaries, kMsgHostEmptyDetection};
    case kCategoryPassesEditingPlans:
        return {kMsgHostMadeNoPasses, kMsgHostEmptyEditing};
    default:
        return {kMsgHostMadeNothing, kMsgHostEmptyOther};
    }
}
}  // namespace

// The error record names a kind by its number alone: the user learns which
// plan made nothing, what that means for its kind and where the reason is.
void CKLVHBPlanTranslator::TellEmptyResult(CEntityKey key, std::int32_t type)
{
    // A plan without a name of its own is called by the title of its kind, so the message always
    // has a subject.
    CString label = m_database->GetPlanScheduler().PlanName(key);
    if (label.empty())
        label = EntityKindTitle(type);
    const SEmptyMeaning meaning = EmptyMeaning(type);
    const CString kind = EntityKindText(type, ", ");
    CLogFilePtr(kLogError, m_database)
        .AppendString(MessageText(kMsgHostResultEmpty, label.c_str(), kind.c_str(),
                                  MessageText(meaning.made).c_str(),
                                  MessageText(meaning.means).c_str()));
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
    // An empty collection counts as a failure here, whereas a toolpath collection without members
    // still sends its header and end record. The log line is written before the error record goes
    // out, and no boundary record has been sent by then.
    if (members.empty()) {
        const auto type =
            static_cast<std::uint32_t>(m_database->GetEntityStore().GetEntityType(key));
        TellEmptyResult(key, static_cast<std::int32_t>(type));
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
    // Layout: centre at 0, radius at 24, normal at 32, start at 56, end at 80. The radius is a
    // length and goes in as it is, while the vectors are turned into the host's frame.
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
        // The frag is evaluated with the identity orientation, so the collection's rotation is
        // applied once only, when the vectors are written.
        const EvaluatorHolder<EvaToolpathFrag> frag(*m_database, member, IdentityOrientation(), 0);
        CFragIterator walk(*frag.Get(), false);
        Send(HostRecord::kBoundaryBegin, nullptr);
        // Reset for each boundary, so each one stands alone: three joined lines give four points.
        // After an arc a line sends only its end, since the arc record already holds the shared
        // point.
        bool firstSegment = true;
        do {
            // In a do-while loop, continue jumps to the condition, so Next still advances past a
            // segment that is not loaded, and the following one still counts as the first.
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
    if (!output)
        return false;
    Quaternion rotation{};
    if (!SendToolpathHeader(*output, rotation))
        return false;
    // The order matters: SendToolpathTool takes its rates from the list that ReadFeedRates fills,
    // and would otherwise use what an earlier plan left there.
    if (m_summaries) {
        ReadFeedRates(key);
        SendToolpathTool(key);
    }
    EntityList members(false);
    {
        CEntityHolderR<CTessBoundaryCollection> collection(m_database, *output);
        members = collection->GetMembers();
    }
    // Kept across frags, unlike in TranslateBoundaries: a frag from (0,0) to (1,0) followed by one
    // from (1,0) to (2,0) sends three points, not four. A rapid break sets it again, because the
    // path after the break does not continue from the last point sent.
    bool firstPoint = true;
    double lastLevel = kNoLevel;
    for (const CEntityKey member : members.Elements()) {
        const EvaluatorHolder<EvaToolpathFrag> frag(*m_database, member, IdentityOrientation(), 0);
        SendLevel(*frag.Get(), lastLevel);
        const std::uint32_t moveKind = HostMoveKind(frag->GetFrag().moveClass);
        auto sendPoint = [&](const Cxyz<double>& point) {
            std::uint8_t record[HostRecord::DataSize(HostRecord::kPoint)] = {};
            PutTurned(record, 0, rotation, point);
            HostRecord::Write(record, 24, moveKind);
            Send(HostRecord::kPoint, record);
        };
        CFragIterator walk(*frag.Get(), false);
        do {
            if (!walk.loaded)
                continue;
            if (IsLineKind(walk.kind)) {
                if (firstPoint)
                    sendPoint(walk.start);
                sendPoint(walk.end);
            } else if (IsAnyArcKind(walk.kind)) {
                // The first 104 bytes are laid out as in a boundary arc; the move kind at 104 and
                // the 16-bit helix flag at 108 follow.
                std::uint8_t record[HostRecord::DataSize(HostRecord::kArc)] = {};
                PutTurned(record, 0, rotation, walk.centre);
                HostRecord::Write(record, 24, walk.radius);
                PutTurned(record, 32, rotation, CurvedSegmentNormal(walk));
                PutTurned(record, 56, rotation, walk.start);
                PutTurned(record, 80, rotation, walk.end);
                HostRecord::Write(record, 104, moveKind);
                HostRecord::Write(record, 108,
                                  static_cast<std::uint16_t>(walk.kind == kSegmentHelix));
                Send(HostRecord::kArc, record);
            }
            firstPoint = false;
        } while (walk.Next());
        if (frag->GetFrag().toolpathType == kTypeTessToolpathRapidBreak) {
            Send(HostRecord::kRapidBreak, nullptr);
            firstPoint = true;
        }
    }
    Send(HostRecord::kEndOfToolpaths, nullptr);
    return true;
}

// With the rates {5000, 300, 800}, class 1 gives 300, class 7 has no entry and takes the cutting
// rate 800, and class 3 finds no entry either way and gives 0. With six entries class 5 would get
// its own rate, although the host is told kind 2.
double CKLVHBPlanTranslator::FeedRateOf(std::int32_t moveClass) const
{
    // The list is indexed by the raw move class; a class it has no entry
    // for takes the rate of the kind the host is told (cutting for the
    // unknown ones), and without that entry either no rate (0).
    const std::vector<double>& rates = m_feedRates.Elements();
    // The 64-bit index holds both a signed class and an unsigned kind, and the negative test comes
    // before the cast, which would otherwise turn -1 into a huge index.
    auto entry = [&](std::int64_t index) {
        return index >= 0 && static_cast<std::uint64_t>(index) < rates.size();
    };
    if (entry(moveClass))
        return rates[static_cast<std::size_t>(moveClass)];
    const std::uint32_t kind = HostMoveKind(moveClass);
    return entry(kind) ? rates[kind] : 0.0;
}

void CKLVHBPlanTranslator::ReadFeedRates(CEntityKey planKey)
{
    // Cleared first so that a plan without the list does not inherit the rates of the plan
    // translated before it. An empty list also has a meaning of its own: it sends SendToolpathTool
    // to the tool data.
    m_feedRates.Clear();
    const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(*m_database, planKey);
    if (evaluator->FindCachedRealListParameter(kParamToolpathFeedrates, m_feedRates))
        return;
    if (evaluator->GetRealListParameter(kParamToolpathFeedrates, m_feedRates))
        evaluator->CacheRealListParameter(kParamToolpathFeedrates, m_feedRates);
}

bool CKLVHBPlanTranslator::TranslateCuttingParameters(CEntityKey key)
{
    const std::optional<CEntityKey> output = FirstOutput(key);
    if (!output)
        return false;
    // Read whether or not summaries were asked for, since every point and arc record below carries
    // a feed rate.
    ReadFeedRates(key);
    Quaternion rotation{};
    if (!SendToolpathHeader(*output, rotation))
        return false;
    if (m_summaries)
        SendToolpathTool(key);
    // Two outputs are in play: the header counts and the rotation come from the plan's first
    // output, the segments from the one found under kParamToolpath.
    CEntityKey toolpath = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(m_database, key);
        toolpath = plan->FindOutputKey(kParamToolpath);
    }
    CToolpathBuffer buffer(m_database, toolpath);
    bool firstPoint = true;
    double lastLevel = kNoLevel;
    for (const CToolpathBuffer::FragListEntry& entry : buffer.frags) {
        const EvaluatorHolder<EvaToolpathFrag> frag(*m_database, entry.fragKey,
                                                    IdentityOrientation(), 0);
        SendLevel(*frag.Get(), lastLevel);
        for (const CToolpathBuffer::FragSeg& segment : entry.segments) {
            // The factor scales the rate of the segment's class, so 0.5 at a rate of 800 sends
            // 400. The raw class is used for the lookup, because the list may have entries beyond
            // the four kinds the host knows.
            const double feedRate = segment.feedFactor * FeedRateOf(segment.moveClass);
            const std::uint32_t moveKind = HostMoveKind(segment.moveClass);
            auto sendPoint = [&](const Cxyz<double>& point) {
                std::uint8_t record[HostRecord::DataSize(HostRecord::kFeedPoint)] = {};
                HostRecord::Write(record, 0, feedRate);
                PutTurned(record, 8, rotation, point);
                HostRecord::Write(record, 32, moveKind);
                Send(HostRecord::kFeedPoint, record);
            };
            if (segment.isLine) {
                if (firstPoint)
                    sendPoint(segment.start);
                sendPoint(segment.end);
            } else {
                // The feed rate comes first, so every field of the plain toolpath arc sits 8 bytes
                // further on: radius at 32 instead of 24, move kind at 112 instead of 104, helix
                // flag at 116 instead of 108.
                std::uint8_t record[HostRecord::DataSize(HostRecord::kFeedArc)] = {};
                HostRecord::Write(record, 0, feedRate);
                PutTurned(record, 8, rotation, segment.centre);
                HostRecord::Write(record, 32, segment.radius);
                PutTurned(record, 40, rotation, BufferedArcNormal(segment));
                PutTurned(record, 64, rotation, segment.start);
                PutTurned(record, 88, rotation, segment.end);
                HostRecord::Write(record, 112, moveKind);
                HostRecord::Write(record, 116, static_cast<std::uint16_t>(segment.isHelix));
                Send(HostRecord::kFeedArc, record);
            }
            firstPoint = false;
        }
        if (frag->GetFrag().toolpathType == kTypeTessToolpathRapidBreak) {
            Send(HostRecord::kRapidBreak, nullptr);
            firstPoint = true;
        }
    }
    Send(HostRecord::kEndOfToolpaths, nullptr);
    return true;
}

void CKLVHBPlanTranslator::SendToolpathTool(CEntityKey planKey)
{
    const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(*m_database, planKey);
    // A plan that states its toolpath's cutting parameters gives them; a
    // machining or linking plan gives its own tool's.
    std::int32_t number = 0;
    // The second number is asked for only when the first is not there, so the toolpath's own tool
    // number wins. The later lookups ignore their answers: a missing parameter does not hold the
    // record back.
    if (!evaluator->TryGetIntParameter(kParamToolpathToolNumber, number))
        evaluator->TryGetIntParameter(kParamToolToolNumber, number);
    double diameter = 0;
    double cornerRadius = 0;
    evaluator->TryGetRealParameter(kParamToolCutterDiameter, diameter);
    evaluator->TryGetRealParameter(kParamToolCornerRadius, cornerRadius);
    std::uint8_t record[HostRecord::DataSize(HostRecord::kToolpathTool)] = {};
    HostRecord::Write(record, 0, static_cast<std::uint32_t>(number));
    HostRecord::Write(record, 4, diameter);
    HostRecord::Write(record, 12, cornerRadius);
    // Without a feed rate list the tool data give them, as they do to the
    // example post: no rapid rate, cutting and ramping up at spindle speed
    // times feed per tooth times teeth, ramping down at the ramp-down rate.
    double rates[kHostMoveKinds] = {};
    if (!m_feedRates.IsEmpty()) {
        for (std::uint32_t kind = 0; kind < kHostMoveKinds; ++kind)
            rates[kind] = FeedRateOf(static_cast<std::int32_t>(kind));
    } else {
        int speed = 0;
        int teeth = 0;
        double perTooth = 0;
        evaluator->TryGetIntParameter(kParamToolSpindleSpeed, speed);
        evaluator->TryGetIntParameter(kParamToolNumberOfTeeth, teeth);
        evaluator->TryGetRealParameter(kParamToolCuttingFeedrate, perTooth);
        evaluator->TryGetRealParameter(kParamToolRampDown, rates[1]);
        // 0.1 per tooth at speed 6000 with 2 teeth gives 1200. Starting with the double keeps the
        // whole product in floating point; speed * teeth on its own would be an integer product.
        // Kind 0 is left at zero.
        rates[2] = rates[3] = perTooth * speed * teeth;
    }
    // Rates stand at 20, 28, 36 and 44, in the order of the move kinds.
    for (std::uint32_t kind = 0; kind < kHostMoveKinds; ++kind)
        HostRecord::Write(record, 20 + 8 * kind, rates[kind]);
    Send(HostRecord::kToolpathTool, record);
}

bool CKLVHBPlanTranslator::TranslatePostProcessor(CEntityKey key)
{
    // Translate does not get here without summaries, as HostResultOf refuses the type first. A
    // direct call answers false and sends no record.
    if (!m_summaries)
        return false;
    CString name;
    {
        const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(*m_database, key);
        name = evaluator->GetStringParameter(kParamTapeFileName);
    }
    const std::string path = AbsolutePath(name);
    std::vector<std::uint8_t> record(HostRecord::DataSize(HostRecord::kTapeFile));
    // A longer path is cut to the room in the record. The count at offset 0 is the number of bytes
    // actually copied, and the bytes after them stay zero, so the host should go by the count.
    const std::size_t count = std::min(path.size(), HostRecord::kTapeFilePathBytes);
    HostRecord::Write(record.data(), 0, static_cast<std::uint32_t>(count));
    std::copy_n(path.begin(), count, record.begin() + 4);
    Send(HostRecord::kTapeFile, record.data());
    return true;
}

bool CKLVHBPlanTranslator::TranslateWrittenFile(CEntityKey key)
{
    if (!m_summaries)
        return false;
    CString name;
    {
        const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(*m_database, key);
        name = evaluator->GetStringParameter(kParamWriterFileName);
    }
    const std::string path = AbsolutePath(name);
    // A plan of plans without plans leaves no file; neither does a folder
    // entry of another kind count as one.
    std::error_code error;
    // Failing to find or query the file is not an error of the translation: the size stays kNoFile
    // and the record still goes out with the path. The size is replaced only when both the status
    // and the size query succeed, so a file that vanishes between the two also counts as none.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    std::uint64_t size = HostRecord::kNoFile;
    if (!error && std::filesystem::is_regular_file(status)) {
        const std::uintmax_t bytes = std::filesystem::file_size(path, error);
        if (!error)
            size = bytes;
    }
    // Size at 0, path length at 8, path bytes from 12 on; the path is cut as for a tape file.
    std::vector<std::uint8_t> record(HostRecord::DataSize(HostRecord::kWrittenFile));
    const std::size_t count = std::min(path.size(), HostRecord::kTapeFilePathBytes);
    HostRecord::Write(record.data(), 0, size);
    HostRecord::Write(record.data(), 8, static_cast<std::uint32_t>(count));
    std::copy_n(path.begin(), count, record.begin() + 12);
    Send(HostRecord::kWrittenFile, record.data());
    return true;
}

bool CKLVHBPlanTranslator::TranslateStockModel(CEntityKey key)
{
    CEntityHolderR<CPlanBase> plan(m_database, key);
    // A stock model plan without the output raises from the reference.
    CEntityHolderR<CTessSurfaceCollection> surfaces(m_database,
                                                    plan->FindOutputKey(kParamTessellations));
    // Sent only after the output has been found, so a plan without it raises before the host has
    // seen a begin record that would lack its end.
    Send(HostRecord::kStockModelBegin, nullptr);
    for (CEntityKey member : surfaces->GetMembers().Elements()) {
        Quaternion identity = IdentityOrientation();
        EvaluatorHolder<EvaTessArea> area;
        area.Assign(CreateEvaluator(*m_database, member, identity, 0));
        VisitTessArea(area.Get());
    }
    Send(HostRecord::kStockModelEnd, nullptr);
    return true;
}

// Passes the translator itself as the taker of the area's triangles; AddFacet turns the three
// corners and sends them as one record.
void CKLVHBPlanTranslator::VisitTessArea(EvaTessBase* area)
{
    VisitTessAreaTriangles(*this, area);
}

void CKLVHBPlanTranslator::AddFacet(const Cxyz<float>& p1, const Cxyz<float>& p2,
                                    const Cxyz<float>& p3, const Quaternion* rotation)
{
    SendTriangle(RotateFacetPoint(p1, rotation), RotateFacetPoint(p2, rotation),
                 RotateFacetPoint(p3, rotation));
}

void CKLVHBPlanTranslator::SendTriangle(const Cxyz<float>& p1, const Cxyz<float>& p2,
                                        const Cxyz<float>& p3)
{
    // Not zeroed, unlike the other records, because the loop is meant to fill it: nine doubles, 72
    // bytes. A larger record would need zeroing. Coordinate c of corner k lands at 8 * (3k + c),
    // so the y of the second corner is at 32.
    std::uint8_t record[HostRecord::DataSize(HostRecord::kTriangle)];
    std::size_t offset = 0;
    for (const Cxyz<float>* p : {&p1, &p2, &p3})
        for (const float v : {p->x, p->y, p->z}) {
            HostRecord::Write(record, offset, static_cast<double>(v));
            offset += sizeof(double);
        }
    Send(HostRecord::kTriangle, record);
}

bool CKLVHBPlanTranslator::Translate(CEntityKey key)
{
    // The empty key is tested first, so no type is looked up for it. Refused types end here as
    // well, which is why the default case below can only mean boundaries.
    if (key == kNoEntity || !CanTranslate(key)) {
        SendError(HostRecord::kErrorBadArgument, 0);
        return false;
    }
    const std::int32_t type = m_database->GetEntityStore().GetEntityType(key);
    switch (HostResultOf(type, m_summaries, m_modelSummaries)) {
    case EHostResult::kToolpaths:
        return TranslateToolpaths(key);
    case EHostResult::kStockModel:
        return TranslateStockModel(key);
    case EHostResult::kModelSummary:
        return TranslateModelSummary(key);
    case EHostResult::kWrittenFile:
        return TranslateWrittenFile(key);
    case EHostResult::kNcFile:
        return TranslatePostProcessor(key);
    case EHostResult::kCuttingParameters:
        return TranslateCuttingParameters(key);
    default:
        return TranslateBoundaries(key);
    }
}

bool CKLVHBPlanTranslator::TranslateModelSummary(CEntityKey key)
{
    const SModelSummary summary = SummarizeModel(*m_database, key);
    std::uint8_t record[HostRecord::DataSize(HostRecord::kModelSummary)] = {};
    const auto type = static_cast<std::uint32_t>(m_database->GetEntityStore().GetEntityType(key));
    HostRecord::Write(record, 0, type);
    HostRecord::Write(record, 4, summary.fileKind);
    HostRecord::Write(record, 8, summary.unitFlag);
    // The order of this array is the record's layout: six 4-byte counts from offset 16, so the
    // meshes are at 32 and the refused ones at 36. Reordering it changes what the host reads.
    const std::uint32_t counts[] = {summary.surfaces, summary.trimmedSurfaces, summary.curves,
                                    summary.points,   summary.meshes,          summary.refused};
    for (std::size_t i = 0; i < std::size(counts); ++i)
        HostRecord::Write(record, 16 + 4 * i, counts[i]);
    // An unknown count has its own marker because zero is a real answer: a model may have no
    // top-level surfaces. The triangle count does the same with all 64 bits set when nothing was
    // tessellated.
    HostRecord::Write(record, 40,
                      summary.topKnown ? summary.topLevelSurfaces : HostRecord::kModelUnknownCount);
    HostRecord::Write(record, 48, summary.tessellated ? summary.triangles : ~std::uint64_t{0});
    // Six doubles from 56 to 103, ending right where the pair count begins.
    for (std::size_t i = 0; i < 6; ++i)
        HostRecord::Write(record, 56 + 8 * i, summary.box[i]);
    std::uint32_t pairs = 0;
    // Pairs beyond the room in the record are left out. The count at 104 is therefore written
    // after the loop and tells how many pairs are in the record, not how many ids were refused.
    // Each pair takes 8 bytes, the id and then its count.
    for (const auto& [id, count] : summary.refusalsById) {
        if (pairs == HostRecord::kModelSummaryRefusalPairs)
            break;
        const std::size_t at = HostRecord::kModelSummaryRefusalOffset + 8 * pairs;
        HostRecord::Write(record, at, static_cast<std::uint32_t>(id));
        HostRecord::Write(record, at + 4, static_cast<std::uint32_t>(count));
        ++pairs;
    }
    HostRecord::Write(record, 104, pairs);
    HostRecord::Write(record, HostRecord::kModelSummaryToleranceOffset, summary.tolerance);
    HostRecord::Write(record, HostRecord::kModelSummaryToleranceOffset + 8,
                      summary.beyondTolerance);
    HostRecord::Write(record, HostRecord::kModelSummaryToleranceOffset + 16,
                      summary.worstDeviation);
    Send(HostRecord::kModelSummary, record);
    return true;
}

void CKLVHBPlanTranslator::SendPlanMessage(std::uint32_t kind, std::uint32_t planType,
                                           double seconds, const CString& text)
{
    std::vector<std::uint8_t> record(HostRecord::DataSize(HostRecord::kPlanMessage));
    HostRecord::Write(record.data(), 0, kind);
    HostRecord::Write(record.data(), 4, planType);
    HostRecord::Write(record.data(), 8, seconds);
    // Longer texts are cut to the record's room; the length at 16 counts the bytes copied, and the
    // text carries no promise of a terminating zero when it fills the room.
    const std::size_t count = std::min(text.size(), HostRecord::kPlanMessageTextBytes);
    HostRecord::Write(record.data(), 16, static_cast<std::uint32_t>(count));
    std::copy_n(text.begin(), count, record.begin() + HostRecord::kPlanMessageTextOffset);
    Send(HostRecord::kPlanMessage, record.data());
}
