/*
 * Connects a machining plan to the pass trimmer: it reads the trim parameters, builds the contact
 * test on the protected surfaces, can lay a weave for answers level by level, and trims finished
 * passes. Everything shared lives in the evaluator's surfaceTrimming state. SetupSurfaceTrimming
 * comes first and stores the cutters and settings; PrepareSurfaceTrimming uses them to build the
 * contact; SetupSurfaceTrimLevels does nothing until that contact is in place. Passes are then
 * trimmed as a list by TrimEntityListToSurfaces, or while they are made, through the trimmer that
 * SimultaneousPassTrimmer hands out.
 */
#include "plans/Stepover/SurfaceTrimming.h"

#include <cmath>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/Quaternion.h"
#include "Core/RotationAngles.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Tessellation/TessCollections.h"
#include "plans/Framework/EntityHolders.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Tessellation/TessBoundary.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/Machining/EvaMachLocBasePlan.h"
#include "plans/Framework/Machining/MachiningBaseMessages.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
constexpr std::int32_t kOutputTessellations = 6810;
constexpr std::int32_t kParamTrimmedOutPasses = 7346;

// The grown cutters pushed up from a pass point onto the protected surfaces:
// the point is in contact when the cutter of its mode, its tip lowered by
// the mode's thickness, must rise above that tip to clear them.
class CBoxSetContact final : public ISurfaceContact
{
public:
    CBoxSetContact(EvaBoxSet& surfaces, const CCutter& normal, const CCutter& defragment,
                   double thickness, double defragmentThickness)
        : m_surfaces(surfaces), m_cutters{&normal, &defragment}, m_thickness{thickness,
                                                                             defragmentThickness}
    {
    }

    bool InContact(const Cxyz<double>& point, int mode) override
    {
        // Every mode other than 1 falls back to the normal cutter, so the index stays inside both
        // arrays.
        const int m = mode == 1 ? 1 : 0;
        // With a thickness of 0.5 and a pass point at z 10, the tip is tested at 9.5, and there is
        // contact when the cutter has to rise above 9.5.
        return m_surfaces.CutterRisesAbove(point.x, point.y, point.z - m_thickness[m],
                                           *m_cutters[m]);
    }

private:
    // Neither the surfaces nor the cutters are owned. PrepareSurfaceTrimming passes those held in
    // the plan's trimming state, so they must stay in place as long as this contact is used.
    EvaBoxSet& m_surfaces;
    const CCutter* m_cutters[2];
    // Entry 1 is the total of both thicknesses, not the defragment addition alone.
    double m_thickness[2];
};

// Logs the message text before throwing its id. It never returns, so callers need no return value
// or else branch after it.
[[noreturn]] void FailWith(EvaPlan& plan, int messageId)
{
    CString text;
    LoadMessageText(text, messageId);
    CLogFilePtr(kLogError, plan.GetDatabase()).AppendString(text);
    throw CPlanAbortException(messageId);
}

// The plan's base thickness, before any defragment addition. With an over thickness of 0.2 and a
// tool Z thickness of 0.3 it is 0.5 when the exterior is kept, otherwise 0.2.
double Thickness(EvaMachLocBasePlan& plan)
{
    using namespace MachParam;
    const bool keepExterior = plan.GetBoolParameter(SurfaceTrimKeepExterior);
    return plan.GetRealParameter(OverThickness) + (keepExterior ? plan.GetToolThicknessZ() : 0.0);
}
}  // namespace

// How far below a level its slice lies: the weave ball's radius k less the corner radius.
// LaySurfaceTrimLevels adds the corner radius again to recover k, so both must be given the same
// one. Corner 3, defragment thickness 1 and spacing 1 give k0 = 4, sag = sqrt(15.5) = 3.937, k = 4
// + 0.1 + 0.063 = 4.163 and a margin of 1.163.
float SurfaceTrimLevelMargin(double cornerRadius, double defragmentThickness,
                             double weaveResolution)
{
    const float k0 = static_cast<float>(cornerRadius + defragmentThickness);
    const float w = static_cast<float>(weaveResolution);
    // The subtracted term is the square of half a weave cell's diagonal, the farthest a point can
    // lie from the nearest crossing of the fibres.
    const float square = k0 * k0 - 2 * (w / 2) * (w / 2);
    // A spacing too coarse for the ball would put a negative number under the root and make the
    // margin NaN. With k0 = 1 and w = 2 the square is -1, sag becomes 0 and k is 2.2.
    const float sag = square > 0 ? std::sqrt(square) : 0.0f;
    const float k = k0 + 0.1f * w + (k0 - sag);
    return k - static_cast<float>(cornerRadius);
}

bool WantsTrimToSurfaces(EvaPlan& plan)
{
    // The declaration is tested first, so a plan without this parameter answers false and its
    // value is not read.
    return plan.IsParameterDeclared(MachParam::EnableTrimToSurfaces) &&
           plan.GetBoolParameter(MachParam::EnableTrimToSurfaces);
}

void RefuseSurfaceTrimming(EvaPlan& plan)
{
    FailWith(plan, kMsgTrimToSurfacesNotSetUp);
}

// Null means the passes are not trimmed while they are made. When that is asked for but
// PrepareSurfaceTrimming has not yet published the trimmer, the plan aborts instead of running
// untrimmed.
IPassTrimmer* SimultaneousPassTrimmer(EvaMachLocBasePlan& evaluator)
{
    using namespace MachParam;
    if (!WantsTrimToSurfaces(evaluator) ||
        !evaluator.IsParameterDeclared(TrimToSurfaceSimultanious) ||
        !evaluator.GetBoolParameter(TrimToSurfaceSimultanious))
        return nullptr;
    if (!evaluator.surfaceTrimming.passTrimmer)
        RefuseSurfaceTrimming(evaluator);
    return evaluator.surfaceTrimming.passTrimmer;
}

void SetupSurfaceTrimming(CSurfaceTrimmingState& state, EvaMachLocBasePlan& evaluator,
                          const CCutter& trimCutter, const CCutter& defragmentCutter)
{
    using namespace MachParam;
    state.trimCutter = trimCutter;
    state.defragmentCutter = defragmentCutter;
    SSurfaceTrimSettings settings;
    settings.resolution = static_cast<float>(evaluator.GetRealParameter(TrimToSurfaceResolution));
    settings.tolerance = evaluator.GetRealParameter(TrimToSurfaceTolerance);
    settings.extension = evaluator.GetRealParameter(TrimToSurfExtension);
    settings.joinGap = evaluator.GetRealParameter(TrimToSurfJoinGaps);
    settings.fragmentAllowance = evaluator.GetRealParameter(TrimToSurfFragmentAllowance);
    settings.defragmentThickness = evaluator.GetRealParameter(DefragmentThickness);
    settings.keepExterior = evaluator.GetBoolParameter(SurfaceTrimKeepExterior);
    try {
        // The null contact lets bad values fail early while IsSetUp stays false.
        // PrepareSurfaceTrimming passes the same settings again together with the real contact.
        state.trimmer.Setup(settings, nullptr);
    } catch (const CException&) {
        FailWith(evaluator, kMsgBadInputData);
    }
    const float thickness = static_cast<float>(Thickness(evaluator));
    // Here the defragment thickness includes the base thickness, unlike the value in settings. The
    // margin is thus worked out for the larger of the two grown corners.
    const float defragmentThickness = static_cast<float>(settings.defragmentThickness) + thickness;
    // Plans that declare no weave spacing have no levels to slice.
    if (evaluator.IsParameterDeclared(MachWeaveResolution))
        state.levelMargin = SurfaceTrimLevelMargin(evaluator.GetRealParameter(ToolCornerRadius),
                                                   defragmentThickness,
                                                   evaluator.GetRealParameter(MachWeaveResolution));
    // PosZHi 50 and a trim cutter radius of 5 give 65. This becomes the first slice height in
    // LaySurfaceTrimLevels.
    if (evaluator.IsParameterDeclared(PosZHi))
        state.levelHeight =
            static_cast<float>(evaluator.GetRealParameter(PosZHi) + 10 + trimCutter.radius);
    state.setUp = true;
}

// Needs SetupSurfaceTrimming first, because it reads the stored cutters and the trimmer's
// settings. A missing plan, a plan without tessellation output and an empty output all end in the
// same refusal.
void PrepareSurfaceTrimming(EvaMachLocBasePlan& evaluator, LiveWorkUnit& unit)
{
    using namespace MachParam;
    CSurfaceTrimmingState& state = evaluator.surfaceTrimming;
    CEntityKey protectedPlan = kNoEntity;
    evaluator.TryGetEntityKeyParameter(ProtectedSurfaces, protectedPlan);
    CEntityKey tessellations = kNoEntity;
    if (protectedPlan != kNoEntity) {
        CEntityHolderR<CPlanBase> plan(evaluator.GetDatabase(), protectedPlan);
        tessellations = plan->FindOutputKey(kOutputTessellations);
    }
    // The refusal names no input: what to give is told before it.
    const auto failWithoutSurfaces = [&evaluator] {
        CLogFilePtr(kLogWarning, evaluator.GetDatabase())
            .AppendString(MessageText(kMsgProtectedSurfacesHoldNone));
        FailWith(evaluator, kMsgNoSurfacesSelected);
    };
    if (tessellations == kNoEntity)
        failWithoutSurfaces();

    const Quaternion q = QuaternionFromEulerAngles({evaluator.GetAngleParameter(ToolARotation),
                                                    evaluator.GetAngleParameter(ToolBRotation),
                                                    evaluator.GetAngleParameter(ToolCRotation)});
    // The conjugate of a unit quaternion is its inverse, so the surfaces' evaluator receives the
    // reverse of the tool rotation.
    Quaternion frame{-q.x, -q.y, -q.z, q.w};
    state.surfaces.Assign(CreateEvaluator(evaluator.Database(), tessellations, frame, 0));
    EvaBoxSet& surfaces = *state.surfaces.Get();
    if (surfaces.IsEmpty())
        failWithoutSurfaces();

    const double thickness = Thickness(evaluator);
    const double defragmentThickness = thickness + evaluator.GetRealParameter(DefragmentThickness);
    const CCutter& cutter = evaluator.GetCutter();
    surfaces.SetCutter(evaluator.Surfaces().baseZ, cutter.radius, cutter.cornerRadius);
    FloatBox region = surfaces.GetExtents();
    // Absolute values make a negative thickness widen the region too. Thickness 0.5, defragment
    // addition 0.3 and shaft radius 6 give 0.5 + 0.3 + 6 + 1 = 7.8 on every side.
    const float grow =
        static_cast<float>(std::abs(thickness) + std::abs(defragmentThickness - thickness) +
                           evaluator.GetRealParameter(ToolShaftRadius) + 1.0);
    region.xmin -= grow, region.ymin -= grow, region.zmin -= grow;
    region.xmax += grow, region.ymax += grow, region.zmax += grow;
    const double shaft = evaluator.GetBoolParameter(ShaftProfileEnable)
                             ? evaluator.GetRealParameter(ShaftProfileMaxShaftRadius)
                             : 0.0;
    // The widest of shaft and cutters decides. Box width 2, no shaft profile and radii 5 and 5.5
    // give 4 + 5.5 + 0.1 = 9.6.
    const float margin = static_cast<float>(
        2 * evaluator.GetRealParameter(SurfaceBoxWidth) +
        std::max({shaft, state.trimCutter.radius, state.defragmentCutter.radius}) + 0.1);
    {
        LiveWorkUnit child(unit, 1.0f);
        surfaces.PrepareForPlan(evaluator, region, margin, false, child);
    }
    // Preparing again destroys the previous contact here, while the trimmer holds a plain pointer
    // to it. The Setup call must therefore follow directly.
    state.contact = std::make_unique<CBoxSetContact>(
        surfaces, state.trimCutter, state.defragmentCutter, thickness, defragmentThickness);
    state.trimmer.Setup(state.trimmer.Settings(), state.contact.get());
    // Published last, so SimultaneousPassTrimmer refuses until surfaces and contact are complete.
    state.passTrimmer = &state.trimmer;
}

SSurfaceTrimLevels LaySurfaceTrimLevels(ToolBoxSet& region, float spacing, float margin,
                                        double cornerRadius, double sliceHeight,
                                        const CCutter& normal, const CCutter& defragment,
                                        EvaBoxSet& surfaces)
{
    const float k = margin + static_cast<float>(cornerRadius);
    SSurfaceTrimLevels levels;
    levels.weave = CWeave(region, static_cast<float>(defragment.flatRadius), spacing);
    // Covered outside the region: the loops bound where the ball is clear.
    levels.weave.FillFromToolBoxSet(region, 0.0f, 0, true);
    CWeave& weave = levels.weave;
    // Equal radius and corner radius make the weave's cutter a ball of radius k.
    weave.cutter.InitFromRadii(k, k);
    const auto z = static_cast<float>(sliceHeight);
    // Widened by the ball's radius beyond the outer fibres, and flat in z because one slice lies
    // at a single height.
    const float box[6] = {weave.xFibres.lo - k,
                          weave.xFibres.hi + k,
                          weave.yFibres.lo - k,
                          weave.yFibres.hi + k,
                          z,
                          z};
    std::copy(std::begin(box), std::end(box), std::begin(weave.box));
    weave.sliceHeight = sliceHeight;
    levels.margin = margin;
    levels.sliceHeight = sliceHeight;
    const CCutter* cutters[2] = {&normal, &defragment};
    for (int m = 0; m < 2; ++m) {
        levels.flatRadius[m] = cutters[m]->flatRadius;
        // Relies on the last profile point being the widest; a cutter without a profile uses its
        // plain radius. Index 0 is the normal cutter and 1 the defragment one, matching the
        // contact modes.
        levels.reach[m] =
            cutters[m]->profile.empty() ? cutters[m]->radius : cutters[m]->profile.back().radius;
    }
    levels.surfaces = &surfaces;
    return levels;
}

// Level answers are optional: whatever rules them out makes this return quietly, and the trimmer
// goes on testing points by dropping the cutter.
void SetupSurfaceTrimLevels(EvaMachLocBasePlan& evaluator, ToolBoxSet* region,
                            CEntityKey sourcePasses)
{
    using namespace MachParam;
    CSurfaceTrimmingState& state = evaluator.surfaceTrimming;
    if (!state.trimmer.IsSetUp() || state.trimmer.Skips() || !state.surfaces.Get())
        return;
    if (!evaluator.IsParameterDeclared(TrimToSurfacePerZLevel) ||
        !evaluator.GetBoolParameter(TrimToSurfacePerZLevel) ||
        evaluator.GetBoolParameter(SurfaceTrimKeepExterior) ||
        !evaluator.IsParameterDeclared(MachWeaveResolution))
        return;
    const double spacing = evaluator.GetRealParameter(MachWeaveResolution);
    const double thickness = Thickness(evaluator);
    const double defragment = evaluator.GetRealParameter(DefragmentThickness);
    // The weave's ball sits on the corner centre of both cutters only while
    // neither thickness shrinks the corner.
    if (!(spacing > 0) || !std::isfinite(spacing) || !(thickness >= 0) || !(defragment >= 0))
        return;
    // Declared outside the branch because region points into it until the weave has been laid.
    std::unique_ptr<EvaToolBoxFrags> boxBoundary;
    if (!region) {
        if (state.levelBox.count == 0)
            return;
        const CEntityKey frag = CreateBoxBoundary(evaluator.Database(), state.levelBox, false);
        if (frag == kNoEntity)
            return;
        EntityList keys(true);
        keys.Add(frag);
        boxBoundary =
            std::make_unique<EvaToolBoxFrags>(evaluator.Database(), keys, IdentityOrientation(), 0);
        boxBoundary->BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
        region = boxBoundary.get();
    }
    if (region->region.count == 0)
        return;

    // The margin taken from the state was computed in SetupSurfaceTrimming under the same
    // condition on the weave spacing as is checked above.
    state.trimmer.SetupLevels(
        LaySurfaceTrimLevels(*region, static_cast<float>(spacing), state.levelMargin,
                             evaluator.GetRealParameter(ToolCornerRadius), state.levelHeight,
                             state.trimCutter, state.defragmentCutter, *state.surfaces.Get()));
    if (sourcePasses != kNoEntity)
        state.trimmer.CollectLevelInputs(evaluator.Database(), sourcePasses);
}

EntityList TrimEntityListToSurfaces(EvaMachLocBasePlan& evaluator, const EntityList& fragKeys,
                                    LiveWorkUnit& unit)
{
    CSurfaceTrimmingState& state = evaluator.surfaceTrimming;
    // A trimmer that is not set up keeps every frag whole, so without this check the passes would
    // come back untrimmed with no message.
    if (!state.trimmer.IsSetUp())
        RefuseSurfaceTrimming(evaluator);
    const CEntityKey trimmedOutKey = evaluator.GetPlan().FindOutputKey(kParamTrimmedOutPasses);
    EntityList trimmedOut(true);
    // A plan without the output for trimmed passes hands over null, and the stretches cut away are
    // then not collected.
    EntityList kept = state.trimmer.TrimPassList(
        evaluator.Database(), fragKeys, trimmedOutKey != kNoEntity ? &trimmedOut : nullptr, unit);
    // The collection is opened for writing only when there is something to add.
    if (trimmedOutKey != kNoEntity && !trimmedOut.IsEmpty()) {
        CEntityHolderW<CEntityCollection> collection;
        collection.Attach(&evaluator.Database(), trimmedOutKey);
        collection->AddKeys(trimmedOut);
    }
    return kept;
}
