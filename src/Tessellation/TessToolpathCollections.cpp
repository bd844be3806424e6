#include "Tessellation/TessToolpathCollections.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <typeinfo>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Toolpath/FragQueries.h"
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
constexpr std::int32_t kParamToolCornerRadius = 6845;
constexpr std::int32_t kParamToolCutterDiameter = 7275;
constexpr std::int32_t kParamToolTaperAngle = 6995;
constexpr std::int32_t kParamToolShaftRadius = 6846;
constexpr std::int32_t kParamToolFluteLength = 7000;
constexpr std::int32_t kParamToolBodyLength = 6996;
constexpr std::int32_t kParamToolShankDiameter = 7274;
constexpr std::int32_t kParamToolThicknessXY = 7457;
constexpr std::int32_t kParamToolThicknessZ = 7456;
constexpr std::int32_t kParamToolHolderThickness = 6998;
constexpr std::int32_t kParamToolpathToolNumber = 6726;
constexpr std::int32_t kParamToolpathSpindleSpeed = 6730;
constexpr std::int32_t kParamToolpathCoolant = 6733;
constexpr std::int32_t kParamToolpathFeedrates = 6732;

// Toward zero, held within the 32-bit range: a speed read from a file may
// lie outside it, or be no number at all (0).
std::int32_t TruncatedToInt(double value)
{
    if (std::isnan(value))
        return 0;
    const double limited = std::clamp(std::trunc(value), -2147483648.0, 2147483647.0);
    return static_cast<std::int32_t>(limited);
}

// The tool's answers by parameter id, 0 for an id that is not the tool's.
double ToolParameter(const CToolGeometry& tool, std::int32_t parameterId)
{
    const std::vector<double>& body = tool.ToolBodyDefinition.Elements();
    switch (parameterId) {
    case kParamToolCornerRadius:
        return tool.ToolCornerRadius;
    case kParamToolCutterDiameter:
        return tool.ToolCutterDiameter;
    case kParamToolTaperAngle:
        return tool.ToolTaperAngle * 180.0 / std::numbers::pi;
    case kParamToolShaftRadius:
        return tool.CutterRadius;
    case kParamToolFluteLength:
        return tool.ToolFluteLength;
    case kParamToolBodyLength:
        return body.empty() ? 0 : body.back() + tool.ToolFluteLength;
    case kParamToolShankDiameter:
        return body.size() < 2 ? 0 : body[body.size() - 2];
    case kParamToolThicknessXY:
        return tool.ToolThicknessXY;
    case kParamToolThicknessZ:
        return tool.ToolThicknessZ;
    case kParamToolHolderThickness:
        // The machining plans keep the holder thickness in the record's extra value.
        return tool.ToolExtraValue;
    default:
        return 0;
    }
}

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
        return toolRecorded ? ToolParameter(toolGeometry, parameterId) : 0;
    }
}

std::int32_t CTessToolpathCollection::GetCuttingParameterInt(std::int32_t parameterId) const
{
    if (toolNumber < 0)
        return 0;
    switch (parameterId) {
    case kParamToolpathToolNumber:
        return toolNumber;
    case kParamToolpathSpindleSpeed:
        return TruncatedToInt(spindleSpeed);
    case kParamToolpathCoolant:
        return coolant;
    default:
        return 0;
    }
}

RealList CTessToolpathCollection::GetCuttingParameterRealList(std::int32_t parameterId) const
{
    if (toolNumber < 0 || parameterId != kParamToolpathFeedrates)
        return RealList(false);
    return feedRates;
}

void CTessToolpathCollection::GetCuttingMetrics(CEntityDatabase& database, RealList& totals) const
{
    for (const auto& [moveClass, length] : GetCuttingMetricsByIndex(database))
        totals.Add(length);
}

std::map<std::int32_t, double>
CTessToolpathCollection::GetCuttingMetricsByIndex(CEntityDatabase& database) const
{
    std::map<std::int32_t, double> byClass;
    for (CEntityKey key : GetMembers().Elements()) {
        Quaternion identity = IdentityOrientation();
        CFragQueriesHolder frag;
        frag.Assign(CreateEvaluator(database, key, identity, 0));
        byClass[frag->GetFrag().moveClass] += frag->GetCachedFragLength();
    }
    return byClass;
}

void CTessToolpathCollection::CopyCuttingParameters(const CTessToolpathCollection& source)
{
    toolNumber = source.toolNumber;
    spindleSpeed = source.spindleSpeed;
    spindleCounterClockwise = source.spindleCounterClockwise;
    coolant = source.coolant;
    rapidFeedRate = source.rapidFeedRate;
    rampDownFeedRate = source.rampDownFeedRate;
    rampUpFeedRate = source.rampUpFeedRate;
    cuttingFeedRate = source.cuttingFeedRate;
    feedRates = source.feedRates;
}
