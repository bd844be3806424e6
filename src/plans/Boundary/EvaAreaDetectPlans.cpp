/*
 * Sets up three kinds of area detection and runs them through the shared PrepareBoxSets and
 * DetectAreas. Each kind differs in the state it fills before DetectAreas: the shallow kind adds
 * none, the cutter contact kind prepares protected surfaces and a probe cutter, and the rest kind
 * loads earlier toolpaths as reference box sets. That state lives in the evaluator's inherited
 * members, where the scan's judgement finds it, so it has to be complete before detection starts.
 */
#include "plans/Boundary/EvaAreaDetectPlans.h"

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/NumberText.h"
#include "Core/Quaternion.h"
#include "Core/RotationAngles.h"
#include "Machining/StockModel/StockModelMessages.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessCollections.h"
#include "plans/Boundary/AreaDetectionMessages.h"
#include "plans/Framework/PlanBase.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kOutputTessellations = 6810;
// Rotations of the reference toolpaths and the boundaries that carry the
// tool axis the same way (radians).
constexpr double kSameAxisTolerance = 1e-12;
// The protected surfaces' box set reaches past the scan by this much more
// than the cutter and the cells need (mm).
constexpr double kProtectedMargin = 0.1;
// The reference sets are laid out over the boundaries widened by both
// cutters and this (mm), and over their own heights widened by
// kReferenceHeightMargin.
constexpr float kReferenceMargin = 0.1f;
constexpr float kReferenceHeightMargin = 10.0f;
constexpr float kReferenceCellSize = 10.0f;
const Quaternion kIdentity{0, 0, 0, 1};

// Unit index 0 prints lengths with 3 decimals, any other index with 4.
int LengthDecimals()
{
    return LengthUnitIndex.load() == 0 ? 3 : 4;
}

CString Length(double millimetres)
{
    return FormatLength(millimetres, LengthDecimals(), DecimalPoint);
}

// Lets a caller pass null when it wants no progress. The result may refer to detached, so that
// object has to live as long as the reference is used.
LiveWorkUnit& UnitOr(LiveWorkUnit* given, LiveWorkUnit& detached)
{
    return given ? *given : detached;
}
}  // namespace

bool EvaAreaDetectShallowPlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
    LiveWorkUnit& unit = UnitOr(workUnit, detached);
    {
        // Preparation takes a tenth of the progress. Its unit closes with the block, before
        // detection claims the rest.
        LiveWorkUnit preparation(unit, 0.1f);
        PrepareBoxSets(0, preparation);
    }
    LiveWorkUnit detection(unit, 1.0f);
    return DetectAreas(detection);
}

EvaAreaDetectCutterContactPlan::EvaAreaDetectCutterContactPlan(CEntityDatabase& database,
                                                               CEntityKey planKey)
    : EvaAreaDetectPlan(database, planKey)
{
    // Set at construction, whether or not protected surfaces are given. DetectAreas also reads it
    // when it decides whether to widen the scan by the shaft radius.
    constraintSurfaceCheck = true;
}

bool EvaAreaDetectCutterContactPlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
    LiveWorkUnit& unit = UnitOr(workUnit, detached);
    {
        LiveWorkUnit preparation(unit, 0.1f);
        PrepareBoxSets(0, preparation);
    }
    // The slope constants must be on the cutter before PrepareProtectedSurfaces runs, since that
    // derives the probe cutter from it. A factor of 0 leaves the cutter unchanged.
    if (GetBoolParameter(BoundaryOffsetContactEnable)) {
        const double factor = GetRealParameter(FlatBulgeFac);
        if (factor != 0)
            cutter.SetSlopeConstants(factor);
    }
    // Protected surfaces are optional: the key stays kNoEntity when the parameter is not set, and
    // the check surfaces are then not prepared.
    CEntityKey protectedPlan = kNoEntity;
    TryGetEntityKeyParameter(ProtectedSurfaces, protectedPlan);
    if (protectedPlan != kNoEntity) {
        LiveWorkUnit preparation(unit, 0.2f);
        PrepareProtectedSurfaces(protectedPlan, preparation);
    }
    LiveWorkUnit detection(unit, 1.0f);
    return DetectAreas(detection);
}

void EvaAreaDetectCutterContactPlan::PrepareProtectedSurfaces(CEntityKey protectedPlan,
                                                              LiveWorkUnit& unit)
{
    // The thickness to be kept clear is put on the cutter instead of on the surfaces, so the
    // surfaces can be used as they are stored.
    probeCutter.InitOffset(cutter, 0, GetRealParameter(ConstraintSurfaceThickness), 0);
    const Quaternion q = QuaternionFromEulerAngles({GetAngleParameter(ToolARotation),
                                                    GetAngleParameter(ToolBRotation),
                                                    GetAngleParameter(ToolCRotation)});
    // The inverse of a unit quaternion is its conjugate. A quarter turn about Z, (0, 0, 0.707,
    // 0.707), becomes (0, 0, -0.707, 0.707), which undoes the tool's rotation for the surfaces
    // loaded below.
    Quaternion inverse{-q.x, -q.y, -q.z, q.w};
    CEntityKey tessellations = kNoEntity;
    {
        // The plan is held for reading just long enough to fetch the key, and is let go before the
        // evaluator is created.
        CEntityHolderR<CPlanBase> plan(GetDatabase(), protectedPlan);
        tessellations = plan->FindOutputKey(kOutputTessellations);
    }
    checkSurfaces.Assign(CreateEvaluator(Database(), tessellations, inverse, 0));
    EvaBoxSet& check = *checkSurfaces.Get();
    // The set is told the radii of the grown probe cutter, not those of the plan's cutter.
    check.SetCutter(check.baseZ, probeCutter.radius, probeCutter.cornerRadius);
    // A cutter with a profile counts with the radius of the profile's last entry, one without a
    // profile with its plain radius.
    const double profileRadius =
        cutter.profile.empty() ? cutter.radius : cutter.profile.back().radius;
    // For a tolerance of 0.01, a plain cutter of radius 5, a resolution of 0.1 and a box width of
    // 1, the margin is 0.01 + 5 + 0.2 + 10 + 2 + 0.1 = 17.31 mm.
    const double margin = GetRealParameter(MachFibreEndpointTolerance) + profileRadius +
                          2 * GetRealParameter(MachWeaveResolution) + 2 * cutter.radius +
                          2 * GetRealParameter(SurfaceBoxWidth) + kProtectedMargin;
    check.PrepareForPlan(*this, check.GetExtents(), static_cast<float>(margin), false, unit);
}

EvaAreaDetectRestPlan::EvaAreaDetectRestPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaAreaDetectPlan(database, planKey)
{
    // Tells the inherited judgement to consult the reference toolpaths, which Evaluate loads
    // before it detects.
    referenceToolpathCheck = true;
}

bool EvaAreaDetectRestPlan::Evaluate(LiveWorkUnit* workUnit)
{
    // A rest plan told to look nowhere has failed, not found nothing.
    if (BoundaryToolBoxSet().region.count == 0)
        throw CPlanAbortException(kMsgNoBoundaries);
    LiveWorkUnit detached;
    LiveWorkUnit& unit = UnitOr(workUnit, detached);
    {
        LiveWorkUnit preparation(unit, 0.1f);
        PrepareBoxSets(0, preparation);
    }
    // The references are read, then grown, then compared with the boundaries' axis, and detection
    // begins only if they agree. A mismatch is logged as an error and answered with false, whereas
    // an empty region throws.
    WarnOfCoarseTriangulation();
    ReadReferences();
    GrowReferences();
    if (!ReferenceAxesMatch()) {
        CString text;
        LoadMessageText(text, kMsgToolpathAxisMismatch);
        CLogFilePtr(kLogError, GetDatabase()).AppendString(text);
        return false;
    }
    LiveWorkUnit detection(unit, 1.0f);
    return DetectAreas(detection);
}

void EvaAreaDetectRestPlan::WarnOfCoarseTriangulation()
{
    const double tolerance = GetRealParameter(Tolerance);
    const double depth = GetRealParameter(RestMinMaterialDepth);
    // This is a warning and the run goes on. A tolerance of 0.1 against a depth of 0.05 is
    // reported, while equal values are not.
    if (tolerance > depth)
        CLogFilePtr(kLogWarning, GetDatabase())
            .AppendString(MessageText(kMsgTriangulationCoarserThanRestDepth,
                                      Length(tolerance).c_str(), Length(depth).c_str()));
}

// Follows keys through several levels: the input plan's first output is a collection, its members
// are plans, and the first output of each of those becomes one reference box set.
void EvaAreaDetectRestPlan::ReadReferences()
{
    CEntityKey passesPlan = kNoEntity;
    TryGetEntityKeyParameter(MachiningPassesIn, passesPlan);
    std::vector<CEntityKey> plans;
    {
        CEntityHolderR<CPlanBase> plan(GetDatabase(), passesPlan);
        const CEntityKey first = plan->Outputs().empty() ? kNoEntity : plan->Outputs().front().key;
        CEntityHolderR<CEntityCollection> collection(GetDatabase(), first);
        // The member keys are copied out, so the collection need not stay open while the plans
        // behind them are opened in turn.
        plans = collection->GetMembers().Elements();
    }
    const double arcTolerance = GetRealParameter(ToolpathInterpolationArcTolerance);
    for (const CEntityKey key : plans) {
        CEntityKey output = kNoEntity;
        {
            CEntityHolderR<CPlanBase> plan(GetDatabase(), key);
            output = plan->Outputs().empty() ? kNoEntity : plan->Outputs().front().key;
        }
        Quaternion identity = kIdentity;
        EvaluatorHolder<ToolBoxSet> reference;
        reference.Assign(CreateEvaluator(Database(), output, identity, 0));
        // Assigned before GrowReferences lays out the cells, so the set has its arc tolerance by
        // then.
        reference->chordTolerance = arcTolerance;
        referenceBoxSets.push_back(reference);
    }
}

void EvaAreaDetectRestPlan::GrowReferences()
{
    const double depth = GetRealParameter(RestMinMaterialDepth);
    const FloatBox& region = BoundaryToolBoxSet().region;
    std::int32_t index = 0;
    for (EvaluatorHolder<ToolBoxSet>& holder : referenceBoxSets) {
        ToolBoxSet& reference = *holder.Get();
        CCutter grown;
        // The grown cutter is built in a separate object, because the reference's own cutter is
        // the source of the offset.
        grown.InitOffset(reference.cutter, 0, depth, 0);
        reference.cutter = grown;
        // The growth is recorded with a negative sign: a depth of 0.2 is stored as -0.2.
        reference.cutterRadialOffset = -depth;
        // The references are numbered from 0 in list order, which is the member order of the input
        // collection.
        reference.toolClass = index++;
        // This needs the grown radius, so it comes after the offset. A grown radius of 5.2 and a
        // cutter radius of 3 give 8.3 mm, and a region from 0 to 100 in X is then laid out from
        // -8.3 to 108.3.
        const auto h = static_cast<float>(grown.radius + cutter.radius + kReferenceMargin);
        const FloatBox& own = reference.region;
        // X and Y come from the boundaries, as contacts are sought there, but the heights come
        // from the reference itself: 0 to 20 becomes -10 to 30.
        reference.BuildCells({region.xmin - h, region.xmax + h}, {region.ymin - h, region.ymax + h},
                             {own.zmin - kReferenceHeightMargin, own.zmax + kReferenceHeightMargin},
                             kReferenceCellSize, false, kIdentity);
    }
}

bool EvaAreaDetectRestPlan::ReferenceAxesMatch()
{
    const CTessBoundaryCollection* bounds = BoundaryToolBoxSet().boundaries;
    // A boundary set without a collection counts as unrotated, and the same holds for a reference
    // below, so two sets without collections agree.
    const SAngleTriple boundaryAxis =
        bounds
            ? SAngleTriple{bounds->GetARotation(), bounds->GetBRotation(), bounds->GetCRotation()}
            : SAngleTriple{0, 0, 0};
    for (const EvaluatorHolder<ToolBoxSet>& holder : referenceBoxSets) {
        // A reference that is not made of toolpath frags has no axis to compare here and is passed
        // over. With no references at all the answer is true.
        const auto* frags = dynamic_cast<const EvaToolBoxFrags*>(holder.Get());
        if (!frags)
            continue;
        const CTessBoundaryCollection* own = frags->boundaries;
        const SAngleTriple axis =
            own ? SAngleTriple{own->GetARotation(), own->GetBRotation(), own->GetCRotation()}
                : SAngleTriple{0, 0, 0};
        if (!SameZAxis(axis, boundaryAxis, kSameAxisTolerance))
            return false;
    }
    return true;
}
