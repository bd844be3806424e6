#include "Tessellation/TessToolpathCollections.h"

#include <map>
#include <typeinfo>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Toolpath/EvaToolpathFrag.h"
#include "Machining/Toolpath/ToolpathFrag.h"

namespace {
constexpr const char* kSource = "Tessellation\\tesstoolpathcollection";

constexpr std::int32_t kParamFeedrateRapid = 6743;
constexpr std::int32_t kParamFeedrateRampDown = 6773;
constexpr std::int32_t kParamFeedrateRampUp = 6779;
constexpr std::int32_t kParamFeedrateCutting = 6776;
constexpr std::int32_t kParamToolARotation = 6833;
constexpr std::int32_t kParamToolBRotation = 6834;
constexpr std::int32_t kParamToolCRotation = 7427;

// A 32-bit sorted flag, an 8-byte count, then the values.
void WriteRealValues(EntityArchive& archive, const RealList& list)
{
    archive.WriteValue(static_cast<std::int32_t>(list.IsSorted() ? 1 : 0));
    archive.WriteCount(list.Size());
    for (const double value : list.Elements())
        archive.WriteValue(value);
}

void ReadRealValues(EntityArchive& archive, RealList& list)
{
    std::int32_t sorted = 0;
    archive.ReadValue(sorted);
    const std::size_t count = archive.ReadBoundedCount(sizeof(double));
    RealList values(false);
    for (std::size_t i = 0; i < count; ++i) {
        double value = 0;
        archive.ReadValue(value);
        values.Add(value);
    }
    list = values;
    list.SetSorted(sorted != 0);
}
}  // namespace

void CMachiningPassesCollection::WritePassesPart(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    SaveBoundaryCollectionRecord(archive);
    archive.WriteKey(fragAdjacencyKey);
    archive.WriteKey(reservedKey);
}

void CMachiningPassesCollection::ReadPassesPart(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    LoadBoundaryCollectionRecord(archive);
    archive.ReadKey(fragAdjacencyKey);
    archive.ReadKey(reservedKey);
}

void CMachiningPassesCollection::CopySettings(const CEntityCollection& source)
{
    const auto& passes = dynamic_cast<const CMachiningPassesCollection&>(source);
    CopySettingsFrom(passes);
    fragAdjacencyKey = passes.fragAdjacencyKey;
    reservedKey = passes.reservedKey;
}

void CTessToolpathCollection::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WritePassesPart(archive);
    archive.WriteKey(reservedKey);
    WriteCuttingRecord(archive);
}

void CTessToolpathCollection::Load(EntityArchive& archive)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    switch (version) {
    case 1:
        ThrowSourceLocationException(kSource, 166, kMsgFailedToCreateEntity);
    case 2:
        LoadBoundaryCollectionRecord(archive);
        archive.ReadKey(reservedKey);
        return;
    case 3:
        ReadPassesPart(archive);
        archive.ReadKey(reservedKey);
        return;
    case 4:
        ReadPassesPart(archive);
        archive.ReadKey(reservedKey);
        ReadCuttingRecord(archive);
        return;
    default:
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    }
}

void CTessToolpathCollection::WriteCuttingRecord(EntityArchive& archive)
{
    archive.WriteValue(kCuttingRecordVersion);
    archive.WriteValue(toolNumber).WriteValue(spindleSpeed);
    archive.WriteValue(spindleCounterClockwise).WriteValue(coolant);
    archive.WriteValue(rapidFeedRate).WriteValue(rampDownFeedRate);
    archive.WriteValue(rampUpFeedRate).WriteValue(cuttingFeedRate);
    WriteRealValues(archive, feedRates);
}

void CTessToolpathCollection::ReadCuttingRecord(EntityArchive& archive)
{
    const std::int32_t version = ReadClassVersion(archive, {1, 2, 3});
    archive.ReadValue(toolNumber);
    if (version < 3) {
        double dropped = 0;  // a retired field between the tool and the spindle
        archive.ReadValue(dropped);
    }
    archive.ReadValue(spindleSpeed);
    archive.ReadValue(spindleCounterClockwise).ReadValue(coolant);
    archive.ReadValue(rapidFeedRate).ReadValue(rampDownFeedRate);
    archive.ReadValue(rampUpFeedRate).ReadValue(cuttingFeedRate);
    if (version >= 2)
        ReadRealValues(archive, feedRates);
}

void CTessToolpathCollection::CopySettings(const CEntityCollection& source)
{
    const auto& toolpaths = dynamic_cast<const CTessToolpathCollection&>(source);
    CMachiningPassesCollection::CopySettings(toolpaths);
    reservedKey = toolpaths.reservedKey;
}

double CTessToolpathCollection::GetCuttingParameterReal(std::int32_t parameterId) const
{
    const bool cutting = toolNumber >= 0;
    const bool toolRecorded = toolMode == kModeToolRecorded;
    switch (parameterId) {
    case kParamFeedrateRapid:
        return cutting ? rapidFeedRate : 0;
    case kParamFeedrateRampDown:
        return cutting ? rampDownFeedRate : 0;
    case kParamFeedrateRampUp:
        return cutting ? rampUpFeedRate : 0;
    case kParamFeedrateCutting:
        return cutting ? cuttingFeedRate : 0;
    case kParamToolARotation:
        return toolRecorded ? aRotation : 0;
    case kParamToolBRotation:
        return toolRecorded ? bRotation : 0;
    case kParamToolCRotation:
        return toolRecorded ? cRotation : 0;
    default:
        return 0;
    }
}

void CTessToolpathCollection::GetCuttingMetrics(CEntityDatabase& database, RealList& totals) const
{
    std::map<std::int32_t, double> byClass;
    for (CEntityKey key : GetMembers().Elements()) {
        Quaternion identity = IdentityOrientation();
        EvaluatorHolder<EvaToolpathFrag> frag;
        frag.Assign(CreateEvaluator(database, key, identity, 0));
        byClass[frag->GetFrag().moveClass] += frag->GetCachedFragLength();
    }
    for (const auto& [moveClass, length] : byClass)
        totals.Add(length);
}
