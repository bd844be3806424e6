#include "plans/Framework/Machining/EvaMachLocBasePlan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/RotationAngles.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Machining/ToolBoxSet/ContactPoint.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/ToolBoxSet/ToolChopPos.h"
#include "Machining/Tools/CutterOutline.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/Machining/MachiningBaseMessages.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/MachiningParameters/CutterParameters.h"
#include "plans/Framework/ParameterFactory.h"
#include "Core/NumberText.h"

namespace {

// Ids of the parameters and outputs read here that the parameter groups do
// not name.
constexpr std::int32_t kOutputTessellations = 6810;
constexpr std::int32_t kOutputBoundaries = 6980;
constexpr std::int32_t kParamRasterAngle = 6872;
constexpr std::int32_t kParamRasterStepoverCutoffDistance = 7519;
constexpr std::int32_t kParamRasterStepoverCutoffOverlapAngle = 7520;
constexpr std::int32_t kParamSurfaceRampTangentFactor = 7009;

// Linking kinds whose leads do not reach below the passes.
bool LinkingKindKeepsFloor(std::int32_t kind)
{
    return kind == kTypeWaterlineLinkingPlan || kind == kTypeAreaClearanceLinkingPlan ||
           kind == kTypeHorizontalAreaLinkingPlan || kind == kTypeZigZagRoughingLinkingPlan;
}

// Cosines outside every contact cosine: a limit set to one is off.
constexpr double kHighLimitOff = -0.1;
constexpr double kLowLimitOff = 1.1;

// The rest reference tool's floor sits this many corner radii under the
// lowest band of a rest finishing plan, so that the tool reaches the
// surfaces' lowest corners.
constexpr double kRestFloorCornerFactor = 1.1;

// The probe that tells a ball cutter's contact on the check surfaces from
// the surfaces' own: nearly a point.
constexpr double kSmallProbeRadius = 0.01;  // mm

double DeclaredReal(EvaPlan& plan, std::int32_t id)
{
    return plan.IsParameterDeclared(id) ? plan.GetRealParameter(id) : 0.0;
}

bool DeclaredBool(EvaPlan& plan, std::int32_t id)
{
    return plan.IsParameterDeclared(id) && plan.GetBoolParameter(id);
}

bool RestPassesRequested(EvaPlan& plan)
{
    using namespace MachParam;
    return plan.IsParameterDeclared(RestPassesAllowed) &&
           plan.GetBoolParameter(RestPassesAllowed) && plan.GetBoolParameter(RestPassesEnable);
}

// A boundary's box narrower than this holds no area to machine.
constexpr float kLeastBoundarySide = 1e-6f;  // mm

}  // namespace

EvaMachLocBasePlan::EvaMachLocBasePlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaMachBoundaryBasePlan(database, planKey)
{
    using namespace MachParam;
    // Loops drawn on a line or a point have frags but no inside, and the
    // cells of what is built over them would have no size.
    const FloatBox& box = BoundaryToolBoxSet().region;
    if (box.count == 0 || !(box.xmax - box.xmin > kLeastBoundarySide) ||
        !(box.ymax - box.ymin > kLeastBoundarySide))
        throw CPlanAbortException(kMsgBoundariesHoldNoArea);
    const std::int32_t kind = PlanKind();
    thinSettings = ReadThinSettings();

    const Quaternion q = QuaternionFromEulerAngles({GetAngleParameter(ToolARotation),
                                                    GetAngleParameter(ToolBRotation),
                                                    GetAngleParameter(ToolCRotation)});
    ReadSurfaces(Quaternion{-q.x, -q.y, -q.z, q.w});

    if (kind == kTypeSilhouetteBoundaryPlan) {
        shaftRadius = GetRealParameter(ToolShaftRadius);
        CTypedDtbObjectPtrW<CTessBoundaryCollection> boundaries;
        boundaries.Attach(&database, GetPlan().FindOutputKey(kOutputBoundaries));
        boundaries->SetRotation(GetAngleParameter(ToolARotation), GetAngleParameter(ToolBRotation),
                                GetAngleParameter(ToolCRotation));
        return;
    }

    StoreToolOnOutput(kind);
    const bool linking = GetEntityCategory(kind) == kCategoryLinkingPlans;
    shaftRadius = GetRealParameter(ToolShaftRadius);
    cornerRadius = GetRealParameter(linking ? LinkerToolCornerRadius : ToolCornerRadius);
    thickness = kind == kTypeFilletSurfacesPlan
                    ? 0.0
                    : GetRealParameter(linking ? LinkerToolThickness : ToolThicknessZ);
    BuildCutters(linking);

    if (GetBoolParameter(PosContactOnly))
        contactSegmentRule = cutter.tipClass != 0 ? 1 : 0;
    secondSegmentFlat = cutter.tipClass == 2;

    BuildZBands(kind);
    currentBand = 0;
    referenceToolpathCheck = false;
    constraintSurfaceCheck = false;
    engineFlag = true;
    SetContactLimits();
    if (kind == kTypeRasterPassesPlan)
        SetRasterStepover();
    SetZFloor(kind, linking);

    restPassesOn = RestPassesRequested(*this);
    referenceOverOffsetInZ = DeclaredReal(*this, ReferenceOverOffsetInZ);
    if (IsParameterDeclared(MachiningPassesIn))
        TryGetEntityKeyParameter(MachiningPassesIn, sourcePassesKey);
}

EvaMachLocBasePlan::~EvaMachLocBasePlan() = default;

void EvaMachLocBasePlan::ReadSurfaces(const Quaternion& rotation)
{
    CEntityKey surfacesPlan = kNoEntity;
    TryGetEntityKeyParameter(MachParam::Surfaces, surfacesPlan);
    CEntityKey tessellations = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(GetDatabase(), surfacesPlan);
        tessellations = plan->FindOutputKey(kOutputTessellations);
    }
    if (tessellations == kNoEntity) {
        // Nothing is shown from a worker thread: the refusal goes to the log
        // and the plan fails with it.
        CString text;
        LoadMessageText(text, kMsgNoSurfacesSelected);
        CLogFilePtr(kLogError, GetDatabase()).AppendString(text);
        throw CPlanAbortException(kMsgNoSurfacesSelected);
    }
    Quaternion orientation = rotation;
    surfaces.Assign(CreateEvaluator(Database(), tessellations, orientation, 0));
}

double EvaMachLocBasePlan::ModelWidthAcross() const
{
    if (!surfaces.Get() || surfaces->GetExtents().count <= 0)
        return 0;
    const FloatBox& box = surfaces->GetExtents();
    return std::hypot(double(box.xmax) - box.xmin, double(box.ymax) - box.ymin,
                      double(box.zmax) - box.zmin) +
           2 * cutter.radius;
}

bool EvaMachLocBasePlan::LengthFitsTheModel(int messageId, const char* name, double value)
{
    const double across = ModelWidthAcross();
    if (across <= 0 || !(std::fabs(value) > 10 * across))
        return true;
    CLogFilePtr(kLogError, GetDatabase())
        .AppendString(MessageText(messageId, name, value, across, name));
    return false;
}

SStepControl EvaMachLocBasePlan::ReadStepControl()
{
    using namespace MachParam;
    SStepControl limits;
    limits.maxVerticalChange = GetRealParameter(StepMaxVerticalChange);
    limits.contactPointChordChange = GetRealParameter(StepContactPointChordChange);
    limits.maxHorizontalChange = GetRealParameter(MaxHorizontalStepChange);
    limits.machTolerance = GetRealParameter(StepMachTolerance);
    limits.minHorizontalChange = GetRealParameter(StepMinHorizontalChange);
    limits.cutter = &cutter;
    limits.cutterFlag = cutter.tipClass != 0 ? 1 : 0;
    return limits;
}

double EvaMachLocBasePlan::GetToolThicknessZ()
{
    return PlanKind() == kTypeFilletSurfacesPlan ? 0.0
                                                 : GetRealParameter(MachParam::ToolThicknessZ);
}

void EvaMachLocBasePlan::StoreToolOnOutput(std::int32_t kind)
{
    using namespace MachParam;
    if (kind == kTypeFilletSurfacesPlan || kind == kTypeWaterlinePlusParallelPencilPassesPlan)
        return;
    RealList body;
    RealList holder;
    GetRealListParameter(ToolBodyDefinition, body);
    GetRealListParameter(ToolHolderDefinition, holder);
    CToolGeometry tool;
    // The holder thickness goes in the record's last field, which the
    // collections otherwise leave 0: the passes' consumers read it there.
    tool.Init(GetRealParameter(ToolCornerRadius), GetRealParameter(ToolCutterDiameterAdjusted),
              GetAngleParameter(ToolTaperAngle), GetRealParameter(ToolShaftRadius),
              GetRealParameter(ToolFluteLength), body, holder, GetRealParameter(ToolThicknessXY),
              GetToolThicknessZ(), GetRealParameter(ToolHolderThickness));
    CTypedDtbObjectPtrW<CTessBoundaryCollection> output;
    output.Attach(GetDatabase(), GetPlan().GetOutputKey(0));
    output->toolGeometry = tool;
    output->toolMode = CTessBoundaryCollection::kModeToolRecorded;
    output->aRotation = GetAngleParameter(ToolARotation);
    output->bRotation = GetAngleParameter(ToolBRotation);
    output->cRotation = GetAngleParameter(ToolCRotation);
}

void EvaMachLocBasePlan::BuildCutters(bool linking)
{
    using namespace MachParam;
    const double flute = GetRealParameter(linking ? LinkerToolFluteLength : ToolFluteLength);
    // The shaft radius follows the adjusted diameter, which follows the
    // diameter and the stocks: the one of them given past the limit is the
    // one to change, and a stock past it is named as itself below.
    std::int32_t diameterId = ToolCutterDiameter;
    double diameter = 2 * shaftRadius;
    const bool stocksWithin =
        std::fabs(GetRealParameter(ToolThicknessXY)) <= kLargestCutterMeasure &&
        std::fabs(GetToolThicknessZ()) <= kLargestCutterMeasure;
    for (const std::int32_t id : {ToolCutterDiameter, ToolCutterDiameterAdjusted}) {
        double given = 0;
        if (stocksWithin && TryGetRealParameter(id, given) &&
            std::fabs(given) > kLargestCutterMeasure) {
            diameterId = id;
            diameter = given;
            break;
        }
    }
    RefuseOversizedMeasures({
        {diameterId, diameter},
        {linking ? LinkerToolCornerRadius : ToolCornerRadius, cornerRadius},
        {linking ? LinkerToolFluteLength : ToolFluteLength, flute},
        {linking ? LinkerToolThickness : ToolThicknessZ, thickness},
        {ToolThicknessXY, GetRealParameter(ToolThicknessXY)},
        {ToolHolderThickness, GetRealParameter(ToolHolderThickness)},
    });
    const double r = std::max(cornerRadius, -thickness);
    // A negative corner is refused by its own check, which says so: the
    // stock does not reach past a corner there is none of.
    if (r > cornerRadius && cornerRadius >= 0)
        TellOnceChecked(kLogWarning, MessageText(kMsgNegativeThicknessBeyondCorner));
    const double length = std::max(flute, r);

    RealList definition;
    GetRealListParameter(ToolBodyDefinition, definition);
    const double widening =
        2 * (GetRealParameter(ToolThicknessXY) - GetRealParameter(ToolThicknessZ));
    RealList body;
    const std::vector<double>& pairs = definition.Elements();
    for (std::size_t i = 0; i < pairs.size(); ++i)
        body.Add(i % 2 == 0 ? pairs[i] + widening : pairs[i]);
    RealList holder;
    GetRealListParameter(ToolHolderDefinition, holder);

    CutterOutline outline;
    std::uint64_t shaftReference = 0;
    BuildCutterOutline(outline, shaftReference, GetRealParameter(ToolShaftRadius), r,
                       GetAngleParameter(ToolTaperAngle), length, body, holder);
    CCutter basic;
    basic.InitWithOutline(shaftRadius, r, outline, shaftReference);
    cutter.InitOffset(basic, GetRealParameter(ToolHolderThickness), thickness, 0);
}

namespace {
// Past a billion the digits of a fixed form say nothing a user can read.
CString ShownMeasure(double value)
{
    return std::fabs(value) < 1e9 ? FormatReal(value, 4, false, ".", true, false)
                                  : FormatRealScientific(value, 3, false, ".", true, false);
}
}  // namespace

// The plan's evaluator builds its cutter before the parameters are validated:
// a measure that would overflow the cutter's geometry ends the plan here, with
// the parameter named, rather than in a floating-point trap.
void EvaMachLocBasePlan::RefuseOversizedMeasures(
    std::initializer_list<std::pair<std::int32_t, double>> measures)
{
    for (const auto& [id, value] : measures) {
        if (std::fabs(value) <= kLargestCutterMeasure)
            continue;
        const CString limit = FormatReal(kLargestCutterMeasure, 0, false, ".", true, false);
        CLogFilePtr(kLogError, GetDatabase())
            .AppendString(MessageText(kMsgCutterMeasureTooLarge,
                                      CParameterFactory::Instance()->GetName(id).c_str(),
                                      ShownMeasure(value).c_str(), limit.c_str(), limit.c_str()));
        throw CPlanAbortException(kMsgBadInputData);
    }
}

void EvaMachLocBasePlan::BuildZBands(std::int32_t kind)
{
    using namespace MachParam;
    const double hi = GetRealParameter(PosZHi);
    const double lo = GetRealParameter(PosZLo);
    double step = hi - lo;
    std::int32_t stepId = PosZHi;
    if (kind == kTypeRasterPassesPlan) {
        const double stepdown = GetRealParameter(Stepdown);
        if (stepdown <= hi - lo) {
            step = stepdown;
            stepId = Stepdown;
        }
    }
    const double limit = lo + GetRealParameter(StepMachTolerance);
    // A band height that is not positive would repeat the top band for ever
    // once the first band leaves room below it.
    if (!(step > 0) && !(hi - step <= limit)) {
        CLogFilePtr(kLogError, GetDatabase())
            .AppendText(stepId == Stepdown ? "Stepdown is " : "The Z range is ")
            .AppendDouble(step)
            .AppendText(": the Z bands need a height above 0.");
        throw CPlanAbortException(kMsgBadInputData);
    }
    const double widen = GetRealParameter(MachTrimZTolerance);
    zBands.clear();
    zBandsWithTolerance.clear();
    double top = hi;
    double cur = 0;
    do {
        cur = top - step;
        const double bottom = cur >= limit ? cur : lo;
        zBands.push_back({bottom, top});
        zBandsWithTolerance.push_back({bottom - widen, top + widen});
        top = cur;
    } while (cur > limit);
}

void EvaMachLocBasePlan::SetContactLimits()
{
    using namespace MachParam;
    const double hi = GetAngleParameter(ContactAngleHi);
    const double lo = GetAngleParameter(ContactAngleLo);
    const double tol = GetAngleParameter(ContactAngleTol);
    const double halfPi = std::acos(0.0);
    if (hi > halfPi - tol) {
        contactHigh = kHighLimitOff;
        contactHighTolerance = kHighLimitOff;
    } else {
        contactHigh = std::cos(hi);
        contactHighTolerance = std::cos(hi + tol);
    }
    if (lo >= tol) {
        contactLow = std::cos(lo);
        contactLowTolerance = std::cos(lo - tol);
    } else {
        contactLow = kLowLimitOff;
        contactLowTolerance = kLowLimitOff;
    }
}

void EvaMachLocBasePlan::SetRasterStepover()
{
    using namespace MachParam;
    rasterStepoverMode = GetIntParameter(RasterStepoverMode);
    const double stepover = GetRealParameter(MachStepover);
    const double cutoff = GetRealParameter(kParamRasterStepoverCutoffDistance);
    rasterStepoverLimits[0] = rasterStepoverLimits[1] = 0;
    if (rasterStepoverMode == 1) {
        if (cutoff > 0)
            rasterStepoverLimits[0] = rasterStepoverLimits[1] = stepover / cutoff;
    } else if (rasterStepoverMode == 2) {
        if (cutoff > 0) {
            // A stepover beyond the cutoff has no angle: it is taken as the
            // cutoff, so that the limit stays a number.
            const double a = std::acos(std::clamp(stepover / cutoff, -1.0, 1.0));
            const double overlap = GetAngleParameter(kParamRasterStepoverCutoffOverlapAngle);
            rasterStepoverLimits[0] = std::cos(a - overlap);
            rasterStepoverLimits[1] = std::cos(a + overlap);
        }
    } else {
        rasterStepoverMode = 0;
    }
    const double angle = GetAngleParameter(kParamRasterAngle);
    rasterDirection[0] = std::cos(angle);
    rasterDirection[1] = std::sin(angle);
}

double EvaMachLocBasePlan::LinkingSourceLowestZ(std::int32_t kind)
{
    using namespace MachParam;
    CEntityKey passesPlan = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(GetDatabase(), PlanKey());
        for (const CPlanIORecord& record : plan->Inputs())
            if (record.parameterId == static_cast<std::uint32_t>(MachiningPasses))
                passesPlan = record.key;
    }
    CEntityKey passesKey = kNoEntity;
    {
        CEntityHolderR<CPlanBase> source(GetDatabase(), passesPlan);
        passesKey = source->FindOutputKey(MachiningPasses);
    }
    CEntityHolderR<CMachiningPassesCollection> passes(GetDatabase(), passesKey);
    double lowest = passes->extent.count ? passes->extent.zmin : 0.0;
    if (!LinkingKindKeepsFloor(kind)) {
        double reach = std::max(GetRealParameter(LinkVerticalLeadInRadius),
                                GetRealParameter(LinkVerticalLeadOutRadius));
        if (IsParameterDeclared(kParamSurfaceRampTangentFactor))
            reach = std::max(reach, GetRealParameter(kParamSurfaceRampTangentFactor));
        lowest -= reach;
    }
    return lowest;
}

float EvaMachLocBasePlan::LowestSurfaceZ()
{
    // The surfaces' box is the model's box turned with the tool, which
    // reaches below the model once the tool is tilted; the Extents are the
    // model's own under the rotations, as the Z range is.
    PointList extents;
    if (IsParameterDeclared(MachParam::Extents) &&
        GetPointListParameter(MachParam::Extents, extents) && !extents.IsEmpty())
        return std::max(surfaces->GetExtents().zmin,
                        static_cast<float>(extents.Elements().front().z));
    return surfaces->GetExtents().zmin;
}

namespace {
// The nearest float to z that lies no lower than z.
float FloatNotBelow(double z)
{
    const auto near = static_cast<float>(z);
    return double(near) < z ? std::nextafter(near, std::numeric_limits<float>::infinity()) : near;
}
}  // namespace

void EvaMachLocBasePlan::SetZFloor(std::int32_t kind, bool linking)
{
    using namespace MachParam;
    float floor = FloatNotBelow(zBands.back().lo);
    if (linking)
        floor = std::min(floor, static_cast<float>(LinkingSourceLowestZ(kind)));
    if (kind == kTypeRestFinishingPassesPlan) {
        const float zmin = LowestSurfaceZ();
        const double reach =
            kRestFloorCornerFactor * GetRealParameter(RestReferenceToolCornerRadius);
        if (floor > zmin)
            floor = floor - zmin > reach ? static_cast<float>(floor - reach) : zmin;
    } else if (GetBoolParameter(PosContactOnly)) {
        // Clear of the range, so that no location on the floor counts as a
        // contact: a millimetre, but no more than the cutter's radius, or
        // on a part smaller than that millimetre the passes that leave it
        // go down past the flutes of a tool sized to it.
        const double gap = std::min(1.0, cutter.radius);
        floor = static_cast<float>(floor - (GetRealParameter(MachTrimZTolerance) + gap));
    }
    // A tip resting on the floor is judged against the range with the stock
    // added back: a floor rounded down into a float stood below the range by
    // the rounding alone, and where the tool meets nothing above the floor,
    // beside a part that overhangs its lowest face, one stock kept those
    // places and another threw every one of them away.
    floor = FloatNotBelow(floor - GetToolThicknessZ());
    surfaces->SetCutterSmoothed(floor, cutter.radius, cutter.cornerRadius,
                                GetBoolParameter(PosSmoothEnabled));
}

const SZBand& EvaMachLocBasePlan::CurrentBand(bool withTolerance) const
{
    const TArray<SZBand>& bands = withTolerance ? zBandsWithTolerance : zBands;
    // Silhouette plans have no bands, and the pass engines move the index:
    // a location is never judged against a band that is not there.
    if (currentBand < 0 || static_cast<std::size_t>(currentBand) >= bands.size())
        ThrowSourceLocationException(kMsgBadInputData);
    return bands[static_cast<std::size_t>(currentBand)];
}

bool EvaMachLocBasePlan::CheckSurfacesEmpty() const
{
    return !checkSurfaces || checkSurfaces->IsEmpty();
}

double EvaMachLocBasePlan::AdjustContactPoint(SCutterLocation& location, bool useTolerance,
                                              const SCutterLocation* material)
{
    using namespace MachParam;
    const SZBand& band = CurrentBand(useTolerance);
    const double z = location.tip.z + thickness;
    judgedLow = std::min(judgedLow, z);
    judgedHigh = std::max(judgedHigh, z);
    if (z < band.lo || z > band.hi)
        return -1;

    const Cxyz<float> n = DecodeContactNormal(location.contact, cutter);
    const double high = useTolerance ? contactHighTolerance : contactHigh;
    const double low = useTolerance ? contactLowTolerance : contactLow;
    if (n.z < high || n.z > low)
        return -1;

    if (rasterStepoverMode == 1) {
        const double along = n.x * rasterDirection[0] + n.y * rasterDirection[1];
        if (std::sqrt(n.z * n.z + along * along) < rasterStepoverLimits[0])
            return -1;
    } else if (rasterStepoverMode == 2) {
        const double across = n.x * rasterDirection[1] - n.y * rasterDirection[0];
        if (std::sqrt(n.z * n.z + across * across) > rasterStepoverLimits[0])
            return -1;
    }

    const std::int32_t segment = ContactSegment(location.contact.code);
    if (contactSegmentRule != -1 && segment != 0) {
        const bool allowed = contactSegmentRule == 1 && segment == 1 &&
                             (secondSegmentFlat || !ContactFlag(location.contact.code));
        if (!allowed)
            return -1;
    }

    if (constraintSurfaceCheck) {
        if (!CheckConstraintSurfaces(location, location.tip.z))
            return -1;
        if (!GetBoolParameter(BoundaryOffsetContactEnable))
            return 0;
        const Cxyz<double> offset = DecodeContactPoint(location.contact, cutter);
        const double allowance = GetRealParameter(BoundaryOffsetContact);
        const double m =
            MeasureInteriorDistance2D(location.tip.x + offset.x, location.tip.y + offset.y,
                                      allowance + 1, BoundaryToolBoxSet());
        const double beyond = m - allowance;
        return beyond < 0 ? -1 : beyond;
    }

    if (restPassesOn) {
        CCutter reference;
        reference.InitFromRadii(GetRealParameter(RestReferenceToolShaftRadius),
                                GetRealParameter(RestReferenceToolCornerRadius));
        const double zThickness = GetRealParameter(RestReferenceToolZThickness);
        reference.InitOffset(reference, 0, zThickness,
                             GetRealParameter(RestReferenceToolXYThickness) - zThickness);
        reference.InitOffset(reference, 0, 0,
                             useTolerance ? GetRealParameter(RestDefragXYThickness) : 0.0);
        if (!IsRestAgainstReferenceTool(reference, location,
                                        GetRealParameter(RestOffSurfacePerturbation)))
            return -1;
    }

    if (!referenceToolpathCheck)
        return 0;
    const double rise = ReferenceToolpathRise(location, material ? *material : location);
    if (rise < 0 || RejectedByPencilPasses(location))
        return -1;
    return rise;
}

double EvaMachLocBasePlan::ReferenceToolpathRise(const SCutterLocation& location,
                                                 const SCutterLocation& material)
{
    const double start = std::fabs(thickness) + surfaces->GetExtents().zmax + 1;
    // A contact on theoretical fillet surfaces lies on the reference
    // cutter's own envelope, where no material is left to measure: the
    // depth is measured at the model contact below it.
    const Cxyz<double> p = material.tip + DecodeContactPoint(material.contact, cutter);
    const Quaternion identity{0, 0, 0, 1};
    // The bottom of the reference's swept cutter: a set's cutter grown by the
    // minimum depth is lowered by it, so that the growth keeps the centres
    // and the chop stands the depth off the reference's envelope.
    auto chop = [&](ToolBoxSet& set) {
        CToolChopPos position(p.x, p.y, start, set.cutter, set.chordTolerance);
        position.ChopToolBoxSet(set, identity);
        return position.height + std::min(set.cutterRadialOffset, 0.0);
    };

    double h = start;
    if (positioningCutter.kind != 0) {
        const Cxyz<double> q = p - DecodeContactPoint(location.contact, positioningCutter);
        if (ReferenceCutterReaches({q.x, q.y}, q.z + referenceOverOffsetInZ))
            return -1;
        // A positioning cutter comes with its reference toolpaths; without
        // any there is nothing above the point.
        if (!referenceBoxSets.empty()) {
            h = chop(*referenceBoxSets.front().Get());
            if (h < p.z)
                return -1;
        }
    } else {
        for (const EvaluatorHolder<ToolBoxSet>& set : referenceBoxSets) {
            h = chop(*set.Get());
            if (h < p.z)
                return -1;
        }
    }

    double d = h - p.z;
    const double top = CurrentBand(false).hi;
    const double z = location.tip.z + thickness;
    if (z + d > top)
        d = std::max(top - z, 0.0);
    return d;
}

bool EvaMachLocBasePlan::IsRestAgainstReferenceTool(const CCutter& reference,
                                                    const SCutterLocation& location,
                                                    double perturbation)
{
    const double r = cutter.cornerRadius;
    const double a = cutter.flatRadius;
    const double rr = reference.cornerRadius;
    const double ar = reference.flatRadius;
    const Cxyz<float> n = DecodeContactNormal(location.contact, cutter);
    const double length = std::hypot(n.x, n.y);
    const double divisor = length == 0 ? 1.0 : length;
    const double ux = n.x / divisor;
    const double uy = n.y / divisor;
    const auto x =
        static_cast<float>(location.tip.x + (perturbation + ar - a) * ux + (rr - r) * n.x);
    const auto y =
        static_cast<float>(location.tip.y + (perturbation + ar - a) * uy + (rr - r) * n.y);
    const auto z0 = static_cast<float>(location.tip.z + perturbation + r - rr + (rr - r) * n.z);
    const SDropContact dropped = surfaces->DropCutter(x, y, z0, reference);
    return dropped.tip.z > z0;
}

bool EvaMachLocBasePlan::ReferenceCutterReaches(const Cxy<double>& point, double z)
{
    const SDropContact dropped = surfaces->DropCutter(point.x, point.y, z, referenceCutter);
    return dropped.tip.z == z;
}

bool EvaMachLocBasePlan::CheckConstraintSurfaces(const SCutterLocation& location, double z)
{
    using namespace MachParam;
    if (CheckSurfacesEmpty())
        return true;
    const double x = location.tip.x;
    const double y = location.tip.y;
    const double thicknessAbove = GetRealParameter(ConstraintSurfaceThickness);
    if (cutter.kind != kCutterBall) {
        const double start = z - thicknessAbove;
        return checkSurfaces->DropCutter(x, y, start, probeCutter).tip.z == start;
    }

    CCutter small;
    small.InitFromRadii(kSmallProbeRadius, 0);
    const double gap = DeclaredReal(*this, ConstraintSurfaceEdgeGap);
    const double lip = DeclaredReal(*this, ConstraintSurfaceEdgeLip);
    const double perturbation = DeclaredReal(*this, RestOffSurfacePerturbation);
    const double start = checkSurfaces->baseZ;
    const double onSurfaces = surfaces->DropCutter(x, y, start, small).tip.z;
    const double onCheck = checkSurfaces->DropCutter(x, y, start, small).tip.z;
    const double probe = checkSurfaces->DropCutter(x, y, start, probeCutter).tip.z;
    const bool above = probe > z - std::max(perturbation, gap);
    if (onCheck >= onSurfaces)
        return !above;
    if (!above)
        return true;
    const double side = GetBoolParameter(ConstraintSurfaceAllowEncroachment) ? 1.0 : -1.0;
    const double raise = GetRealParameter(ConstraintSurfaceThicknessRaiseFactor);
    return !(probe > z + raise * side * thicknessAbove && probe >= onSurfaces + lip);
}

bool EvaMachLocBasePlan::IsContactInLimits(const SCompactCutterLocation& location)
{
    const SZBand& band = CurrentBand(false);
    const double z = location.tip.z + thickness;
    if (z < band.lo || z > band.hi)
        return false;
    const Cxyz<float> n = DecodeContactNormal(location.contact, cutter);
    return !(n.z < contactHigh || n.z > contactLow);
}

double EvaMachLocBasePlan::RaiseAboveCheckSurfaces(SCutterLocation& location)
{
    if (CheckSurfacesEmpty())
        return 0;
    const SDropContact dropped =
        checkSurfaces->DropCutter(location.tip.x, location.tip.y, location.tip.z, cutter);
    const double rise = dropped.tip.z - location.tip.z;
    if (rise > 0)
        location.contact = dropped.contact;
    return rise;
}

SCutterLocation EvaMachLocBasePlan::DropCutterAt(const Cxy<double>& point, double z)
{
    return surfaces->DropCutter(point.x, point.y, z, dropThroughBoxSet ? cutter : probeCutter);
}

SDropContact EvaMachLocBasePlan::PlungeDrop(double x, double y)
{
    return DropCutterAt({x, y}, surfaces->baseZ);
}

namespace {
// Where the check surfaces hold the cutter higher, it is judged there.
double JudgeAboveCheckSurfaces(EvaMachLocBasePlan& plan, const SDropContact& point,
                               bool useTolerance)
{
    SCutterLocation location = point;
    const double rise = plan.RaiseAboveCheckSurfaces(location);
    if (!(rise > 0))
        return plan.AdjustContactPoint(location, useTolerance);
    location.tip.z += rise;
    const SCutterLocation material = point;
    return plan.AdjustContactPoint(location, useTolerance, &material);
}
}  // namespace

double EvaMachLocBasePlan::PlungeJudge(const SDropContact& point)
{
    return JudgeAboveCheckSurfaces(*this, point, false);
}

double EvaMachLocBasePlan::PlungeJudgeWithTolerance(const SDropContact& point)
{
    return JudgeAboveCheckSurfaces(*this, point, true);
}

std::pair<double, double> EvaMachLocBasePlan::PlungeHeightLimits() const
{
    const SZBand& band = CurrentBand(false);
    return {band.lo, band.hi};
}

float EvaMachLocBasePlan::GetModelMargin(const CCutter& tool, double extra)
{
    using namespace MachParam;
    const double shaft = DeclaredBool(*this, ShaftProfileEnable)
                             ? GetRealParameter(ShaftProfileMaxShaftRadius)
                             : 0.0;
    double margin = std::max(shaft, tool.profile.empty() ? 0.0 : tool.profile.back().radius);
    if (RestPassesRequested(*this))
        margin += 2 * (DeclaredReal(*this, RestReferenceToolXYThickness) +
                       DeclaredReal(*this, RestReferenceToolShaftRadius) +
                       DeclaredReal(*this, RestDefragXYThickness)) +
                  DeclaredReal(*this, RestOffSurfacePerturbation);
    return static_cast<float>(2 * GetRealParameter(SurfaceBoxWidth) + margin + extra + 0.1);
}
