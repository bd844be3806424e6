/*
 * Gives a toolpath its own cutting data and, on request, feedrates that vary along the cutting
 * passes. CreateOutputs either makes a new collection or binds the source's collection unchanged.
 * Evaluate then leaves that binding alone, fills the new collection with the source's frags, or
 * loads the toolpath into a buffer, adjusts its feeds and rebuilds the cutting frags. The source's
 * collection is shared with its own plan, so results are written into a separate one. Parameter
 * defaults are expression texts that read through ToolpathIn. Two free functions at the end
 * estimate and format machining time.
 */
#include "plans/DataExchange/CuttingParametersPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/Messages.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Machining/Toolpath/CreateMachining.h"
#include "Machining/Toolpath/ToolpathBuffer.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/Framework/PlanWords.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/CutterParameters.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/MachiningParameters/ToolCatalogueParameters.h"
#include "plans/MachiningParameters/ToolDataParameters.h"
#include "plans/MachiningParameters/ToolRotationParameters.h"

namespace {
using namespace CuttingParam;

// These ids are read from different plans: the passes and the two link parameters from the source
// plan, the stepdown and full width resolution from its passes plan, and the cutter diameter from
// this plan.
constexpr std::int32_t kParamMachiningPasses = 6832;
constexpr std::int32_t kParamLinkReverseDirection = 6763;
constexpr std::int32_t kParamLinkDirectionStyle = 6768;
constexpr std::int32_t kParamStepdown = 6874;
constexpr std::int32_t kParamFullWidthResolution = 7862;
constexpr std::int32_t kParamToolCutterDiameter = 7275;
// Compared with a frag's moveClass. The value is also the place of Cutting in ToolpathFeedrates,
// counted from 0: Rapid, Ramp Down, Cutting, Ramp Up.
constexpr std::int32_t kCuttingIndex = 2;
// Chords of arcs the builder cannot keep as arcs stay within this (mm) when
// the plan's own tolerance is no length.
constexpr double kFallbackChordTolerance = 0.01;

const char* const kSource = "ToolpathIn()";
// Plan types whose toolpath collection holds recorded cutting values. The text has a bare || in
// it, so it needs parentheses before ! or && is applied, as notLoaded below does.
const char* const kLoaded =
    "PlanTypeNumber(ToolpathIn()) == 5214 || PlanTypeNumber(ToolpathIn()) == 5224";
const char* const kCollection = "GetPlanOutputByIndex(ToolpathIn(), 0)";
// Type 5148 qualifies just when its parameter 7356 is 0 or 1; the other three types qualify
// without a further test.
const char* const kPathShape =
    "PlanTypeNumber(ToolpathIn()) == 5149 || (PlanTypeNumber(ToolpathIn()) == 5148 && "
    "(EvaluateI(ToolpathIn(), 7356) == 0 || EvaluateI(ToolpathIn(), 7356) == 1)) || "
    "PlanTypeNumber(ToolpathIn()) == 5217 || PlanTypeNumber(ToolpathIn()) == 5196";
// Differs from the path shape condition at both ends: 5241 is accepted here but not there, and
// 5148 there but not here.
const char* const kFullWidth =
    "PlanTypeNumber(ToolpathIn()) == 5149 || PlanTypeNumber(ToolpathIn()) == 5217 || "
    "PlanTypeNumber(ToolpathIn()) == 5196 || PlanTypeNumber(ToolpathIn()) == 5241";

// Composes a conditional default: for a loaded toolpath the getter is called on the source's first
// output with the given id, otherwise the other text is used. With id 10, getter G and otherwise X
// it ends in "? G(GetPlanOutputByIndex(ToolpathIn(), 0), 10) : X".
CString Loaded(const char* getter, std::int32_t id, const CString& otherwise)
{
    return CString(kLoaded) + " ? " + getter + "(" + kCollection + ", " + std::to_string(id) +
           ") : " + otherwise;
}

void DeclareFeedControlParameters(CPlanBase& plan)
{
    const SPlanWords& words = PlanWords();
    const CString yes = words.alwaysTrue;
    const CString help = words.undocumentedParameter;
    // The parentheses matter because kPathShape is a chain of ||, and && would otherwise bind to
    // its last term alone.
    const CString pathShapeOn =
        CString("(") + kPathShape + ") && FeedrateControlAdjustForPathShape()";
    const CString fullWidthOn =
        CString("(") + kFullWidth + ") && FeedrateControlAdjustForFullWidthCuts()";
    // After the unit come the default, the value check, the condition and the help text. The
    // switches are chained through their defaults: turning on FeedrateControlEnabled makes
    // AdjustForPathShape default to true, which in turn makes FeedrateControlActive default to
    // true. The full width pair works the same way. As these are defaults, a value set explicitly
    // breaks the chain at that point.
    const SParameterRow rows[] = {
        {FeedrateControlEnabled, MachType::Bool, kUnitPlain, "false", yes, yes, help},
        {AdjustForPathShape, MachType::Bool, kUnitPlain, "FeedrateControlEnabled()", yes,
         kPathShape, help},
        {FeedrateControlMin, MachType::Real, kUnitPlain, "50", "DDV_MinMaxReal(%1, 1.0, 100.0)",
         pathShapeOn, help},
        {FeedrateControlMax, MachType::Real, kUnitPlain,
         "PlanTypeNumber(ToolpathIn()) == 5148 ? 100.0 : 100.0", "DDV_MinMaxReal(%1, 100.0, 500.0)",
         "false", help},
        {ChangeThreshold, MachType::Real, kUnitPlain, "5", "DDV_MinMaxReal(%1, 0.0, 100.0)",
         pathShapeOn, help},
        {AreaClearanceScaleFactor, MachType::Real, kUnitPlain, "0.3", "DDV_MinReal(%1, 0.0)",
         pathShapeOn, help},
        {FullWidthCutReductionEnabled, MachType::Bool, kUnitPlain, "false", yes, yes, help},
        {AdjustForFullWidthCuts, MachType::Bool, kUnitPlain,
         "FeedrateControlFullWidthCutReductionEnabled()", yes, kFullWidth, help},
        {FullWidthCutReductionPercentage, MachType::Real, kUnitPlain, "60",
         "DDV_MinMaxReal(%1, 0.0, 100.0)", fullWidthOn, help},
        {FeedrateControlActive, MachType::Bool, kUnitPlain,
         "FeedrateControlAdjustForPathShape() || FeedrateControlAdjustForFullWidthCuts()", yes, yes,
         help},
    };
    DeclareParameterRows(plan, rows);
}

void DeclareNCParameters(CPlanBase& plan)
{
    const SPlanWords& words = PlanWords();
    const CString yes = words.alwaysTrue;
    const CString help = words.undocumentedParameter;
    const CString atLeastZero = MakeDistanceValidationValue(kMinDistanceEx, 0);
    // Used as the condition of the four single feedrates, which for a loaded toolpath come from
    // its recorded values.
    const CString notLoaded = CString("!(") + kLoaded + ")";
    const CString empty = "\"\"";
    // Without recorded values the feeds derive from the tool: a spindle speed of 5000, a
    // ToolCuttingFeedrate of 0.1 and 4 teeth give a cutting feed of 2000. Ramp up follows the
    // cutting feed, and ToolpathFeedrates is assembled from the four single values, so a change to
    // one of them reaches the list. The order in that list is fixed, since feedrates are looked up
    // by position.
    const SParameterRow rows[] = {
        {ToolpathToolNumber, MachType::Int, kUnitPlain,
         Loaded("GetCuttingParameterInt", ToolpathToolNumber, "ToolToolNumber()"), yes, yes,
         "The tool number for the tool on this toolpath."},
        {ToolpathToolLength, MachType::Real, kUnitDistance, "0", yes, yes, help},
        {ToolpathDatumOffset, MachType::Int, kUnitPlain, "0", yes, yes, help},
        {WorkOffset, MachType::Int, kUnitPlain, "0", yes, yes, help},
        {ToolpathSpindleSpeed, MachType::Int, kUnitPlain,
         Loaded("GetCuttingParameterInt", ToolpathSpindleSpeed, "ToolSpindleSpeed()"), yes, yes,
         "The spindle speed associated with the toolpath."},
        {FeedrateRapid, MachType::Real, kUnitDistance,
         Loaded("GetCuttingParameterReal", FeedrateRapid, "10000"), atLeastZero, notLoaded,
         "The rapid feedrate for the toolpath."},
        {FeedrateRampDown, MachType::Real, kUnitDistance,
         Loaded("GetCuttingParameterReal", FeedrateRampDown, "ToolRampDown()"), atLeastZero,
         notLoaded, "The ramp down feedrate for the toolpath."},
        {FeedrateCutting, MachType::Real, kUnitDistance,
         Loaded("GetCuttingParameterReal", FeedrateCutting,
                "round(ToolSpindleSpeed() * ToolCuttingFeedrate() * ToolNumberOfTeeth(), 0)"),
         atLeastZero, notLoaded, "The cutting feedrate for the toolpath."},
        {FeedrateRampUp, MachType::Real, kUnitDistance,
         Loaded("GetCuttingParameterReal", FeedrateRampUp, "FeedrateCutting()"), atLeastZero,
         notLoaded, "The ramp up feedrate for the toolpath."},
        {ToolpathFeedrates, MachType::RealList, kUnitDistance,
         Loaded("GetCuttingParameterRealList", ToolpathFeedrates,
                "[r: FeedrateRapid(), FeedrateRampDown(), FeedrateCutting(), FeedrateRampUp()]"),
         yes, yes,
         "A real list containing the feedrates for the toolpath.  The first four values should "
         "be: Rapid, Ramp Down, Cutting, Ramp Up."},
        {ToolpathCoolant, MachType::Int, kUnitPlain,
         Loaded("GetCuttingParameterInt", ToolpathCoolant, "ToolCoolant()"), yes, yes,
         "The coolant for the toolpath.  eCoolantOff = 0<br/>eCoolantOn = 1<br/>eCoolantFlood = "
         "2<br/>eCoolantAir = 3"},
        {RequiredBodyLength, MachType::Real, kUnitDistance, "0",
         MakeDistanceValidationValue(kMinDistance, 0), yes, help},
        {RequiredBodyShaftDefinition, MachType::String, kUnitPlain, empty, yes, yes, help},
        {RequiredBodyCatalogue, MachType::String, kUnitPlain, empty, yes, yes, help},
        {RequiredBodyHolderID, MachType::Int, kUnitPlain, "-1", yes, yes, help},
        {RequiredBodyHolderName, MachType::String, kUnitPlain, empty, yes, yes, help},
        {MachineAlongCurveCutterComp, MachType::Int, kUnitPlain, "EvaluateI(ToolpathIn(), 7870)",
         yes, yes, "The cutter compensation applied to passes, 0 is Off, 1 is Left, 2 is Right"},
        {ToolpathComment, MachType::String, kUnitPlain, empty, yes, yes,
         "The comment associated with the toolpath."},
        {StepMachTolerance, MachType::Real, kUnitDistance, "EvaluateR(ToolpathIn(), 6860)",
         atLeastZero, yes, help},
        {SurfaceBoxWidth, MachType::Real, kUnitDistance, "EvaluateR(ToolpathIn(), 6875)",
         atLeastZero, yes, help},
    };
    DeclareParameterRows(plan, rows);
}

CEntityKey SourcePlanKey(EvaPlan& evaluator)
{
    CEntityKey key = kNoEntity;
    evaluator.TryGetEntityKeyParameter(ToolpathIn, key);
    return key;
}

// Finds the collection by the Toolpath id, so its position among the source's outputs does not
// matter here.
CEntityKey SourceCollectionKey(CEntityDatabase& database, CEntityKey sourcePlan)
{
    CEntityHolderR<CPlanBase> source(&database, sourcePlan);
    return source->FindOutputKey(Toolpath);
}

// Raises on NaN and on both infinities. A NaN would otherwise slip through later range tests,
// because ordered comparisons with it are false.
void RequireFinite(double value)
{
    if (!std::isfinite(value))
        ThrowSourceLocationException(kMsgBadInputData);
}

double FiniteReal(EvaPlan& evaluator, std::int32_t id)
{
    const double value = evaluator.GetRealParameter(id);
    RequireFinite(value);
    return value;
}

// Shares the source's frags, settings and cutting record.
void FillWithSourceFrags(CEntityDatabase& database, CEntityKey output, CEntityKey sourceCollection)
{
    // Stays open for the whole copy, as the settings and the member list are read from it while
    // the output is written.
    CEntityHolderR<CTessToolpathCollection> source(&database, sourceCollection);
    {
        CEntityHolderW<CTessToolpathCollection> own;
        own.Attach(&database, output);
        // Emptied first so that evaluating again replaces the members instead of adding to them.
        own->Clear();
        own->CopyCuttingParameters(*source);
        own->CopySettings(*source);
        // Adds the keys of the existing frags, so no toolpath geometry is duplicated.
        for (const CEntityKey frag : source->GetMembers().Elements())
            own->AddKey(frag);
    }
    // The writing holder's scope has ended by now, so the commit sees the finished collection.
    database.GetEntityStore().CommitEntity(output);
}
}  // namespace

CCuttingParametersPlan::CCuttingParametersPlan() : CSimplePlan(kTypeCuttingParametersPlan)
{
    const SPlanWords& words = PlanWords();
    DeclareInput(ToolpathIn, kInputDependent, kNoEntity, true, words.undocumentedParameter);
    DeclareFeedControlParameters(*this);
    const CString source = kSource;
    DeclareCutterParameters(*this, kTypeCuttingParametersPlan,
                            CDatabaseFactory::Instance().GetCategory(kTypeCuttingParametersPlan),
                            source, RestrainNegativeThickness());
    DeclareToolDataParameters(*this, source);
    DeclareToolCatalogueParameters(*this, source);
    DeclareToolRotationParameters(*this, source);
    DeclareNCParameters(*this);
}

// Tests the two adjustment switches and not FeedrateControlActive, which Evaluate goes by. The two
// answers can differ when that parameter is set by hand, and Evaluate handles both mismatches. A
// switch that cannot be read counts as off.
bool CCuttingParametersPlan::IsFeedrateControlRequested(EvaPlan& evaluator)
{
    bool requested = false;
    if (evaluator.TryGetBoolParameter(AdjustForFullWidthCuts, requested) && requested)
        return true;
    return evaluator.TryGetBoolParameter(AdjustForPathShape, requested) && requested;
}

bool CCuttingParametersPlan::CreateOutputs(EvaPlan& evaluator)
{
    if (IsFeedrateControlRequested(evaluator))
        return CreateOutput(Toolpath, kTypeTessToolpathCollection, true,
                            PlanWords().undocumentedParameter);
    // Without a request the source's collection itself becomes the output, and Evaluate has
    // nothing to fill.
    const CEntityKey collection =
        SourceCollectionKey(*evaluator.GetDatabase(), SourcePlanKey(evaluator));
    return BindOutput(Toolpath, collection, true, PlanWords().undocumentedParameter);
}

EvaCuttingParametersPlan::EvaCuttingParametersPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

// Returns a collection that may be written to. The bound one is reused if it exists, is not the
// source's and has the right type; in all other cases a new one takes its place.
CEntityKey EvaCuttingParametersPlan::OwnOutput(CEntityKey sourceCollection)
{
    CPlanBase& plan = GetPlan();
    const CEntityKey bound = plan.FindOutputKey(Toolpath);
    const auto type = Database().GetEntityStore().GetEntityType(bound);
    if (bound != kNoEntity && bound != sourceCollection && type == kTypeTessToolpathCollection)
        return bound;
    // Switched on after its outputs were made: writing into the bound
    // collection would rewrite the source's own toolpath.
    std::vector<CPlanIORecord>& outputs = plan.Outputs();
    // The old record has to go before the new one is made, or the lookup at the end could still
    // find the source's key. Outputs with other ids keep their order.
    outputs.erase(std::remove_if(outputs.begin(), outputs.end(),
                                 [](const CPlanIORecord& r) { return r.parameterId == Toolpath; }),
                  outputs.end());
    if (!plan.CreateOutput(Toolpath, kTypeTessToolpathCollection, true,
                           PlanWords().undocumentedParameter))
        ThrowSourceLocationException(kMsgFailedToCreateEntity);
    return plan.FindOutputKey(Toolpath);
}

// Adjusts the feed factors in the buffer and leaves the database toolpath alone. Full width
// reduction comes first and path shape second, each if switched on; lookahead and the change
// threshold follow in either case because they work on the factors set before them.
void EvaCuttingParametersPlan::ApplyFeedControl(CToolpathBuffer& buffer, CEntityKey sourcePlan)
{
    CEntityDatabase& database = Database();
    EvaPlan source(database, sourcePlan, EvaPlan::SInteractive{});
    bool flag = false;
    if (TryGetBoolParameter(AdjustForFullWidthCuts, flag) && flag) {
        CEntityKey machining = kNoEntity;
        source.TryGetEntityKeyParameter(kParamMachiningPasses, machining);
        EvaPlan passes(database, machining, EvaPlan::SInteractive{});
        const std::int32_t kind = passes.GetPlan().GetPlanType();
        // The reads below are not tested, so -1 and 0 are the starting values for a passes plan
        // that lacks these parameters.
        double resolution = -1;
        double stepdown = 0;
        passes.TryGetRealParameter(kParamFullWidthResolution, resolution);
        passes.TryGetRealParameter(kParamStepdown, stepdown);
        buffer.ApplyFullWidthCutReduction(kind, resolution, stepdown,
                                          FiniteReal(*this, FullWidthCutReductionPercentage));
    }
    CToolpathBuffer::FeedControlSettings settings;
    // This is the type of the toolpath plan, whereas the full width reduction above is given the
    // type of the passes plan.
    settings.planType = source.GetPlan().GetPlanType();
    // A link parameter the source does not have leaves the default of the settings structure in
    // place.
    int style = 0;
    if (source.TryGetIntParameter(kParamLinkDirectionStyle, style))
        settings.linkDirectionStyle = style;
    bool reverse = false;
    if (source.TryGetBoolParameter(kParamLinkReverseDirection, reverse))
        settings.reverseDirection = reverse;
    settings.minimumPercent = FiniteReal(*this, FeedrateControlMin);
    settings.maximumPercent = FiniteReal(*this, FeedrateControlMax);
    settings.changeThresholdPercent = FiniteReal(*this, ChangeThreshold);
    if (TryGetBoolParameter(AdjustForPathShape, flag) && flag) {
        // Half the diameter, so a 12 mm cutter gives 6. It is read inside this branch, so a
        // diameter that is not finite does not fail a run with path shape switched off.
        settings.cutterRadius = 0.5 * FiniteReal(*this, kParamToolCutterDiameter);
        settings.scale = FiniteReal(*this, AreaClearanceScaleFactor);
        buffer.ApplyPathShapeFactors(settings);
    }
    buffer.ApplyLookahead();
    buffer.ApplyChangeThreshold(settings);
}

// Replays the buffered segments of one cutting frag through a builder and appends the resulting
// frag keys to output. The source frag is opened for reading and stays as it is, since the
// source's collection still refers to it.
void EvaCuttingParametersPlan::RebuildCuttingFrag(const CToolpathBuffer& buffer, std::size_t entry,
                                                  EntityList& output)
{
    CEntityDatabase& database = Database();
    const CToolpathBuffer::FragListEntry& frag = buffer.frags[entry];
    CEntityHolderR<CToolpathFrag> held(&database, frag.fragKey);
    CEntityHolderR<CTessToolpath> toolpath(&database, held->toolpathKey);
    const std::int32_t kind = held->toolpathType;
    const bool withAxes = toolpath->HasToolAxes();
    const MsArray& points = toolpath->points;
    double tolerance = 0;
    // Written as !(tolerance > 0) so that NaN falls back too: 0, -1, NaN and infinity all become
    // 0.01, while 0.05 is kept.
    if (!TryGetRealParameter(StepMachTolerance, tolerance) || !(tolerance > 0) ||
        !std::isfinite(tolerance))
        tolerance = kFallbackChordTolerance;
    EntityList toolpaths(false);
    EntityList frags(false);
    {
        // The builder gets the planar flag, direction and offset of the source's points, so the
        // new passes are set up in the same frame.
        CCreateMachining builder(database, tolerance, toolpaths, frags, points.planar,
                                 {points.directionCos, points.directionSin}, points.offset);
        // The start point goes in once. Later segments add just their ends, so 3 segments with
        // length make 4 points.
        bool first = true;
        for (const CToolpathBuffer::FragSeg& s : frag.segments) {
            // Checked ahead of the zero length test, so a bad factor raises even on a segment that
            // would be skipped.
            RequireFinite(s.feedFactor);
            if (first) {
                if (withAxes)
                    builder.AddMoveWithAxis(s.start, s.startAxis, kind, -1);
                else
                    builder.AddMove(s.start, kind, true, -1, s.feedFactor);
                first = false;
            }
            // Comes after the start point is added, so a frag that opens with a zero length
            // segment still gets its beginning.
            if (s.end == s.start)
                continue;
            // A segment marked as an arc but without a positive radius is replayed as a straight
            // move to its end.
            const bool arc = !s.isLine && s.radius > 0;
            // Toolpaths with tool axes are sorted out first, because the later calls take no axis.
            // A vertical arc brings its own arc axis; a flat one turns about z, with -1 for
            // clockwise and 1 for the other way.
            if (withAxes && arc)
                builder.AddArcWithAxis(
                    s.end, s.centre, s.radius,
                    s.isVerticalArc ? s.arcAxis : Cxyz<double>{0, 0, s.clockwise ? -1.0 : 1.0},
                    s.endAxis, kind, -1);
            else if (withAxes)
                builder.AddMoveWithAxis(s.end, s.endAxis, kind, -1);
            else if (arc && s.isVerticalArc)
                builder.AddVerticalArc(s.end, s.centre, s.radius, s.arcAxis, kind, -1);
            else if (arc)
                builder.AddCircularMove(s.end, s.centre, s.radius, {0, 0, s.clockwise ? -1.0 : 1.0},
                                        kind, true, -1, s.feedFactor);
            else
                builder.AddMove(s.end, kind, true, -1, s.feedFactor);
        }
        // Closes the pass after the last segment, while the builder still exists; the frags are
        // read once its scope has ended.
        builder.FlushPass(0, -1);
    }
    for (const CEntityKey key : frags.Elements())
        output.Add(key);
}

bool EvaCuttingParametersPlan::Evaluate(LiveWorkUnit* workUnit)
{
    CEntityDatabase& database = Database();
    const bool active = GetBoolParameter(FeedrateControlActive);
    const CEntityKey bound = GetPlan().FindOutputKey(Toolpath);
    if (!active) {
        // Requested but not active: the host would read an empty toolpath as
        // a finished one, so the new collection shares the source's frags.
        if (bound != kNoEntity) {
            const CEntityKey sourceCollection = SourceCollectionKey(database, SourcePlanKey(*this));
            // When both keys are equal the output is the source's collection, and filling it would
            // begin by clearing the very members to be copied.
            if (bound != sourceCollection &&
                database.GetEntityStore().GetEntityType(bound) == kTypeTessToolpathCollection)
                FillWithSourceFrags(database, bound, sourceCollection);
        }
        if (workUnit)
            workUnit->SetProgress(1.0f);
        return true;
    }

    const CEntityKey sourcePlan = SourcePlanKey(*this);
    const CEntityKey sourceCollection = SourceCollectionKey(database, sourcePlan);
    // Kept open to the end because its cutting parameters and settings are copied into the output
    // after the frags are rebuilt.
    CEntityHolderR<CTessToolpathCollection> source(&database, sourceCollection);
    CToolpathBuffer buffer(&database, sourceCollection);
    ApplyFeedControl(buffer, sourcePlan);

    // The members are gathered before the output is touched, so an exception while adjusting or
    // rebuilding leaves the output collection as it was.
    EntityList members(false);
    for (std::size_t i = 0; i < buffer.frags.size(); ++i) {
        const CEntityKey fragKey = buffer.frags[i].fragKey;
        CEntityHolderR<CToolpathFrag> frag(&database, fragKey);
        CEntityHolderR<CTessToolpath> toolpath(&database, frag->toolpathKey);
        // Cutting frags are replaced by rebuilt ones; rapid, ramp and other frags are shared by
        // key. Both go into one list in buffer order, which keeps the sequence of the toolpath.
        if (frag->moveClass == kCuttingIndex)
            RebuildCuttingFrag(buffer, i, members);
        else
            members.Add(fragKey);
    }

    // Also covers feed control that became active after the source's collection had been bound.
    const CEntityKey output = OwnOutput(sourceCollection);
    {
        CEntityHolderW<CTessToolpathCollection> own;
        own.Attach(&database, output);
        own->Clear();
        own->CopyCuttingParameters(*source);
        own->CopySettings(*source);
        for (const CEntityKey key : members.Elements())
            own->AddKey(key);
    }
    database.GetEntityStore().CommitEntity(output);
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return true;
}

// Sums length over feedrate, with the map key as position in the rate list. Lengths {0: 1000, 2:
// 5000} with rates 10000, 300, 1000, 1000 give 0.1 + 5 = 5.1 minutes.
double EstimateMachiningMinutes(const std::map<std::int32_t, double>& lengthsByIndex,
                                const RealList& feedRates)
{
    const std::vector<double>& rates = feedRates.Elements();
    double minutes = 0;
    for (const auto& [index, length] : lengthsByIndex) {
        if (index < 0)
            continue;
        // An index beyond the list makes the whole estimate 0 rather than a partial sum that would
        // look complete.
        if (static_cast<std::size_t>(index) >= rates.size())
            return 0;
        // A rate of zero or less is passed over, which avoids the division and leaves that length
        // out of the time.
        if (rates[static_cast<std::size_t>(index)] > 0)
            minutes += length / rates[static_cast<std::size_t>(index)];
    }
    return std::isfinite(minutes) ? minutes : 0;
}

CString FormatMachiningTime(double minutes, const CString& separator)
{
    // Caps the time at 2147483647 minutes, because converting a double too large for the integer
    // type is undefined. Negative and NaN minutes fail the test below and become 0.
    const double limit = 60.0 * 2147483647.0;
    const double total = minutes > 0 ? std::min(minutes * 60, limit) : 0.0;
    // Fractions of a second are cut off, not rounded. With ":" as separator, 75.5 minutes are 4530
    // seconds and come out as 01:15:30.
    const auto seconds = static_cast<long long>(total);
    const long long hours = seconds / 3600;
    const long long mins = seconds / 60 - hours * 60;
    char buffer[64];
    // Hours take two digits or more, up to eight at the cap. snprintf stops at 63 characters, a
    // limit that just a long separator could reach.
    std::snprintf(buffer, sizeof buffer, "%02lld%s%02lld%s%02lld", hours, separator.c_str(), mins,
                  separator.c_str(), seconds % 60);
    return buffer;
}
