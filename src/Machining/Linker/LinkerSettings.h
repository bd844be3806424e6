#pragma once
#include <array>
#include <cstdint>

#include "Core/EntityKey.h"

class CEntityDatabase;
class EvaPlan;

// The linker's codes for the kind of the passes a plan makes.
namespace PassesKind {
inline constexpr std::int32_t Waterline = 0;
inline constexpr std::int32_t Pattern = 1;
inline constexpr std::int32_t AreaClearance = 2;
inline constexpr std::int32_t HorizontalArea = 3;
inline constexpr std::int32_t CoreRoughing = 4;
inline constexpr std::int32_t DrillingCycle = 5;
inline constexpr std::int32_t AlongCurve = 6;
inline constexpr std::int32_t ConstantZImported = 7;
inline constexpr std::int32_t ZigZagRoughing = 8;
inline constexpr std::int32_t RestFinishing = 9;
inline constexpr std::int32_t Other = -1;
}  // namespace PassesKind

// Passes cut level by level at constant Z: area clearance, horizontal area,
// core roughing, imported constant-Z passes and zig-zag roughing.
constexpr bool IsLevelPassesKind(std::int32_t kind)
{
    return kind == PassesKind::AreaClearance || kind == PassesKind::HorizontalArea ||
           kind == PassesKind::CoreRoughing || kind == PassesKind::ConstantZImported ||
           kind == PassesKind::ZigZagRoughing;
}

// The level kinds whose link moves keep to the levels' regions themselves:
// area clearance, core roughing and horizontal area passes.
constexpr bool IsRegionLinkedPassesKind(std::int32_t kind)
{
    return kind == PassesKind::AreaClearance || kind == PassesKind::CoreRoughing ||
           kind == PassesKind::HorizontalArea;
}

// The kinds that clear areas level by level: area clearance, horizontal area,
// core roughing and zig-zag roughing.
constexpr bool IsClearingPassesKind(std::int32_t kind)
{
    return kind == PassesKind::AreaClearance || kind == PassesKind::HorizontalArea ||
           kind == PassesKind::CoreRoughing || kind == PassesKind::ZigZagRoughing;
}

// The roughing kinds: area clearance, core roughing and zig-zag roughing.
constexpr bool IsRoughingPassesKind(std::int32_t kind)
{
    return kind == PassesKind::AreaClearance || kind == PassesKind::CoreRoughing ||
           kind == PassesKind::ZigZagRoughing;
}

// The kinds whose frags follow profiles of the part: the waterline and the
// level kinds.
constexpr bool IsProfilePassesKind(std::int32_t kind)
{
    return kind == PassesKind::Waterline || IsLevelPassesKind(kind);
}

// How far a rapid keeps off the model and the stock left on it: beyond the
// 0.01 mm that no rapid may come nearer, the tessellations' deviation from
// the surfaces and the posted program's rounding.
inline constexpr double kLinkRapidMargin = 0.02;  // mm

// A rapid stops at least this much above the cut it comes down to, so that
// the tool feeds in onto it.
inline constexpr double kLeastFeedIn = 0.25;  // mm

// The height of the clearance plane over surfaces whose top is given: the
// links' clearance above it, and at a clearance of 0 the rapids' margin, so
// that no rapid along the plane touches the top.
inline double ClearancePlaneOver(double top, double clearSurfaceBy)
{
    return top + (clearSurfaceBy > kLinkRapidMargin ? clearSurfaceBy : kLinkRapidMargin);
}

// The passes kind of the plan behind a key (PassesKind). The linking plans own the classification;
// they install it at load, and none is installed before.
using PassesKindReader = int (*)(CEntityDatabase* database, CEntityKey planKey);
void InstallPassesKindReader(PassesKindReader reader);

// Every linking parameter, read once from the linking plan before anything
// is linked; later stages read these members and never the parameters.
// Angles are held in radians, percentages as fractions.
struct SLinkerSettings
{
    bool ToolDiffersFromSource = false;  // set by the evaluator, which knows the tools
    std::int32_t PassesKind = ::PassesKind::Other;
    std::int32_t PlanType = 0;
    bool DirectionStyleIs1 = false;
    bool LinkReverseDirection = false;
    bool Link2ndReverseDirection = false;
    bool LinkReverseOrder = false;
    bool LinkRFDiscardShortPass = false;
    double LinkRFMinPassLength = 0;
    bool LinkRFDiscardSmallProfile = false;
    double LinkRFMinProfileDiameter = 0;
    bool DirectionStyleIs2Or3 = false;
    bool LinkDownMilling = false;
    double LinkDMExtendStart = 0;
    double LinkDMExtendEnd = 0;
    double LinkDMShallowSlope = 0;
    double LinkDMMoveBreaks = 0;
    std::int32_t LinkDMMoveIteration = 0;
    double LinkDMMergePercentage = 0;
    bool LinkRFDiscardSpikes = false;
    bool LinkRGEndSpikesOnly = false;
    double LinkRFMaxSpikeAngle = 0;
    double LinkRFMaxSpikeSearchLength = 0;
    CEntityKey AdjacencyKey = kNoEntity;
    bool LinkORWholeLevelBeforeNext = false;
    bool LinkHeadNorthwards = false;
    std::int32_t LinkOrderingType = 0;
    bool LinkORLimitRangeSameLevel = false;
    double LinkORSameLevelOverlap = 0;
    bool LinkORSameLevelUseApproach = false;
    bool LinkORLimitRangeAdjacentLevel = false;
    double LinkORAdjacentLevelOverlap = 0;
    bool LinkORLimitRangeOverLevel = false;
    double LinkOROverLevelOverlap = 0;
    bool LinkORMeasureInUV = false;
    bool LinkORAccurateClosestPair = false;
    bool OrderingReverseDirection = false;
    bool LinkORLocalNorth = false;
    bool LinkORLocalNorthReverseFor = false;
    bool LinkORRestrictOverlapForReversed = false;
    bool LinkORCoagulateBunches = false;
    bool LinkORUsePrerequisiteStack = false;
    bool RetractStyleNonZero = false;
    bool RetractStyleIs2 = false;
    bool TrimmingStyleIs0 = false;
    bool TrimmingStyleIs2 = false;
    bool TrimmingStyleIs1 = false;
    double LinkTrimMinOverlapDiff = 0;
    double LinkMaxAllowedTrimming = 0;
    double LinkMaxStayOnSurface = 0;
    bool LinkSurfaceRampSmooth = false;
    double LinkVerticalLeadInRadius = 0;
    double LinkVerticalLeadOutRadius = 0;
    double LinkCurlOverradius = 0;
    double LinkCurlDownRadius = 0;
    double LinkSmoothingRadius = 0;
    double LinkMinSmoothingAngle = 0;
    double LinkClearSurfaceWithin = 0;
    double LinkClearSurfaceBy = 0;
    // A drilling source's: each hole's toolpath starts this far above it.
    double DrillingSetUpClearance = 0;
    double LinkMinArcAngle = 0;
    double LinkMinThinningTolerance = 0;
    double LinkRampHeightOffset = 0;
    bool LinkAllowWandering = false;
    double LinkWanderInitialOffset = 0;
    double LinkWanderDistanceRatioLo = 0;
    double LinkWanderDistanceRatioHi = 0;
    double LeadAngleLimit = 0.785398163397448309616;  // pi / 4
    std::int32_t FragSampleCount = 100;
    bool LinkByZLevel = false;
    double RampHeightOffset = 0;
    double SideTolerance = 0.0012;
    bool ExcludeFirstLevel = false;
    bool ProfileRampStyleIs0 = false;
    double DropPerHelixRevolution = 0;
    double MinProfileRampDiameter = 0;
    double ProfileRampDropPerStep = 0;
    double ProfileRampScanForward = 0;
    double HelixDiameter = 0;
    double ProfileLinkRadius = 0;
    double ProfileLinkAdvanceRound = 0;
    double MaxRampAngle = 0;
    double LiftAngle = 0;
    double HorizontalLeadInRadius = 0;
    double HorizontalLeadOutRadius = 0;
    bool SurfaceRampStyleIs1 = false;
    double SurfaceRampMaxDeviation = 0;
    double SurfaceRampCosAngle = 0;
    double SurfaceRampTanAngle = 0;
    double SurfaceRampLength = 0;
    std::int32_t SurfaceRampSteps = 0;
    bool SurfaceRampExludeSameLevel = false;
    double RampStep = 0;
    // The stepover of passes that clear an area side by side; 0 for others.
    double ClearingStepover = 0;
    bool SourceIsOffset = false;
    bool TrimToSurfaces = false;
    // Level passes the source trimmed to its boundaries after making them:
    // the boundaries (kNoEntity when it did not), the band about them in
    // which passes were cut away (mm), whether the passes outside them were
    // kept, and whether the trim turned the passes or the boundaries. The
    // trim may take the top levels whole: the block stands to the top of
    // the source's Z range (mm) where no kept pass cut it.
    CEntityKey TrimBoundariesKey = kNoEntity;
    double TrimBoundaryBand = 0;
    double TrimBlockTop = 0;
    bool TrimKeepsExterior = false;
    bool TrimTurned = false;
    bool EnableZProfileRamp = false;
    // Along-curve passes: the side the source plan cuts on (1 left), the
    // linker's cutter compensation (0 off, 1 left when the side is 0) and
    // the compensation run, 0 with compensation off.
    std::int32_t MachineAlongCurveSide = 0;
    std::int32_t MachineAlongCurveCutterComp = 0;
    double MachineAlongCurveCutterCompLength = 0;
    bool LinkForceRetractRampMotion = false;
    bool MachHorzAreaPassOutToIn = false;

    // Beside the table: where the passes come from, and the thicknesses the
    // linking cutter is grown by.
    CEntityKey MachiningPassesKey = kNoEntity;
    std::int32_t MachiningPassesPlanType = 0;
    CEntityKey InputCollectionKey = kNoEntity;  // the first output of the MachiningPasses plan
    double ToolHolderThickness = 0;
    // How much thinner than the stock the linker's machining cutter is grown
    // (mm): a rapid's test grows it back.
    double LinkerNarrowing = 0;
    // How much more stock the passes leave on walls than on floors (mm, 0
    // when no more): the links' cutters are grown by it sideways, so that
    // they keep off the stock on the walls as they keep off the floors'.
    double SideStockExcess = 0;
    // LinkMinThinningTolerance + LinkClearSurfaceBy is 0 and the walls keep
    // no more stock than the floors: the links' cutter is the plan's own.
    bool ZeroLinkThickness = false;

    // Resolves the source plan and reads every member from the linking
    // plan's evaluator (its cache first). A MachiningPasses key that is 0 or
    // names no plan, an input that is not a passes collection, and a chain
    // of offset plans that ends without a source raise 5718 or 5726.
    void ReadLinkSettings(EvaPlan& linking);
    void ReadSurfaceRampSettings(EvaPlan& linking);
    // The Trim* members from the source plan of the passes.
    void ReadBoundaryTrim(EvaPlan& source);
    void ReadProfileRampSettings(EvaPlan& linking);
};

// The thinning settings of an intermediate toolpath.
struct SThinningBlock
{
    std::int32_t mode = 0;
    std::array<double, 4> values{};
    bool flag = false;
    double scale = 1;
    double last = 0;
};

// What the link movements read of the linker beside the settings: heights,
// clearances, the home point, the tool frame and the thinning of the links.
struct SLinkerContext
{
    const SLinkerSettings* settings = nullptr;
    CEntityDatabase* database = nullptr;
    double firstHeight = 0;   // ToolThicknessZ
    double secondHeight = 0;  // that with LinkClearSurfaceBy and LinkMinThinningTolerance
    double carriedHeight = 0;
    double linkedCuttingLength = 0;
    bool LnkUseClearancePlaneOnly = false;
    double ZClearance = 0;
    double EffectiveZClearance = 0;
    double SafeZ = 0;
    // LinkZClearance and, unless the clearance plane alone is used,
    // LinkSafeZ lie below EffectiveZClearance: the approaches and the last
    // retract rise to it.
    bool retractsRaised = false;
    bool previousLinked = false;
    double StepMachTolerance = 0;
    double MinProfileDiameter = -1;
    double SurfaceRampMaxVerticalChange = 0;
    bool LinkRampDownToPasses = false;
    double ToolARotation = 0, ToolBRotation = 0, ToolCRotation = 0;
    bool LnkStartFromHomePoint = false;
    bool LinkReturnToHomePoint = false;
    std::array<double, 3> HomePoint{};
    SThinningBlock firstThinning;
    SThinningBlock secondThinning;

    // Fills the context from the settings and the linking plan; the top of
    // the Surfaces plan's tessellations in the tool frame, cleared by
    // LinkClearSurfaceBy, raises EffectiveZClearance above LinkZClearance.
    void Init(const SLinkerSettings& settings, EvaPlan& linking);
};
