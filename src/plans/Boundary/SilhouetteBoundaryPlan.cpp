/*
 * Finds silhouette outlines by scanning a weave with a flat cylinder of the shaft radius over the
 * given surfaces, inside the constraint boundaries. CSilhouetteBoundaryPlan declares the inputs
 * and parameters, and EvaSilhouetteBoundaryPlan reads them for one run. Evaluate covers what lies
 * outside the constraint, adds the positions where the cylinder meets the surfaces, sweeps the
 * cylinder along the loops found, and extracts the final loops from what remains. m_main carries
 * the intervals through all these steps, m_saved keeps the constraint's share, and thinToolpath
 * serves both extractions, so it is cleared in between.
 */
#include "plans/Boundary/SilhouetteBoundaryPlan.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/Messages.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/BoxSet/SliceVisitors.h"
#include "Machining/Fibre/WeaveSegmentVisitor.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "plans/Boundary/AreaDetectionPlans.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kOutputBoundaries = 6980;
// These seven ids are declared in the plan's constructor and read back by ReadWeaveThinSettings.
// They shape the intermediate scan loops, while the parameters without Weave in their names are
// declared separately.
constexpr std::int32_t kParamWeaveThinCurveTolerance = 7301;
constexpr std::int32_t kParamWeaveThinSegmentLengthMin = 7302;
constexpr std::int32_t kParamWeaveThinSegmentLengthMax = 7303;
constexpr std::int32_t kParamWeaveThinAngleTolerance = 7304;
constexpr std::int32_t kParamWeaveThinEnableArcs = 7305;
constexpr std::int32_t kParamWeaveThinStraightLineEnable = 7306;
constexpr std::int32_t kParamWeaveThinStraightLineAngleTolerance = 7307;

// The constraint boundaries' cells: automatic size, the boundary margin.
constexpr float kAutomaticCellSize = -1.0f;
constexpr float kBoundaryCellMargin = 1.0f;

// Passed as the second block to both Init calls, so the first block alone makes the difference
// between the scan loops and the output loops.
const CPipeThinSettings kSecondThinBlock{0, 0.0, 0.0, 0.0, 0.0, false, 1.0, 0.0};

CString ToolAxisHelp(const char* axis, const char* around)
{
    // The text starts from a CString object because two character pointers cannot be added with +.
    return CString("The ") + axis + " rotation (rotation around " + around +
           ") of the tool being machined with.  This would be inherited from the boundaries.";
}

// Collects the thinning settings for the first extraction. The angles are stored as cosine and
// sine, so later comparisons need no trigonometry: the default 45 degrees becomes 0.7071, and the
// default straight-line angle of 0.1 degrees becomes a cosine of 0.9999985 and a sine of 0.001745.
CPipeThinSettings ReadWeaveThinSettings(EvaPlan& plan)
{
    CPipeThinSettings settings;
    const double tolerance = plan.GetRealParameter(kParamWeaveThinCurveTolerance);
    // A tolerance of 0 gives mode 0 whatever the arc switch says; otherwise the mode is 2 with
    // arcs and 1 without. The default tolerance of 0.005 with arcs off gives mode 1.
    settings.mode = tolerance == 0 ? 0 : (plan.GetBoolParameter(kParamWeaveThinEnableArcs) ? 2 : 1);
    settings.tolerance = tolerance;
    settings.minCosine = std::cos(plan.GetAngleParameter(kParamWeaveThinAngleTolerance));
    settings.value3 = plan.GetRealParameter(kParamWeaveThinSegmentLengthMin);
    settings.maxLength = plan.GetRealParameter(kParamWeaveThinSegmentLengthMax);
    settings.snapToPieceEnds = plan.GetBoolParameter(kParamWeaveThinStraightLineEnable);
    const double straight = plan.GetAngleParameter(kParamWeaveThinStraightLineAngleTolerance);
    settings.cornerCosine = std::cos(straight);
    settings.turnLimit = std::sin(straight);
    return settings;
}

}  // namespace

// Declares both inputs with the same settings, then the parameters as a table of id, type, unit,
// default expression, checks and help text. Defaults may call other parameters, so changing one
// can move another: a MachWeaveResolution of 0.3 makes the default ThinCurveTolerance 0.03.
CSilhouetteBoundaryPlan::CSilhouetteBoundaryPlan() : CMachiningBasePlan(kTypeSilhouetteBoundaryPlan)
{
    for (const std::int32_t input : {ConstraintBoundaries, Surfaces})
        DeclareInput(input, kInputDependent, kNoEntity, true, UndocumentedHelp());
    const CString& undocumented = UndocumentedHelp();
    // The default Z range is the extent of the surfaces widened by 10 at both ends, so surfaces
    // from 0 to 25 are scanned from -10 to 35. The checks tie PosZLo and PosZHi to each other,
    // which keeps the low end from passing the high one. The tool rotations are taken from the
    // constraint boundaries by default.
    const SParameterRow rows[] = {
        {ToolShaftRadius, MachType::Real, kUnitDistance, "0.1", "DDV_MinDistance(%1, 0)", "true",
         "DO NOT ADJUST - The radius of the cutter which has been adjusted for thicknesses."},
        {MachWeaveResolution, MachType::Real, kUnitDistance, "0.3", "DDV_MinDistanceEx(%1, 0)",
         "true", "Resolution of scanning.  This is normally relative to the size of the cutter."},
        {kParamMachWeaveMaxFibres, MachType::Int, kUnitPlain, "200000", "DDV_MinIntEx(%1, 0)",
         "true", undocumented},
        {MachBoundaryArcTolerance, MachType::Real, kUnitDistance, "-1", "true", "true",
         "This parameter defines the boundary, whether the tbsBound arcs should be linearized.  "
         "Only applied in const stepover from 2D boundaries, though maybe it should be 3D "
         "boundaries.  One of the measurerad functions can't do arcs at the moment.  It is also "
         "required for machine along curve which can produce helix in the toolpath."},
        {EnableTrimToBoundaries, MachType::Bool, kUnitPlain, "false", "true", "true",
         "Whether we are trimming to boundaries."},
        {EnableTrimToZRange, MachType::Bool, kUnitPlain, "false", "true", "true",
         "Whether we are trimming to Z range."},
        {Extents, CMacroType{0, MACRO_TYPE_POINT}, kUnitPlain,
         "GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), ToolARotation(), ToolBRotation(), "
         "ToolCRotation())",
         "true", "true", "To make it easier to calculate z lo and z high"},
        {PosZLo, MachType::Real, kUnitDistance, "GetZPosition(GetSinglet(Extents(), 0)) - 10.0",
         "DDV_MaxDistance(%1, PosZHi())", "true",
         "The low z height of the calculation being performed."},
        {PosZHi, MachType::Real, kUnitDistance, "GetZPosition(GetSinglet(Extents(), 1)) + 10.0",
         "DDV_MinDistance(%1, PosZLo())", "true",
         "The high z height of the calculation being performed."},
        {ToolARotation, MachType::Real, kUnitAngle, "EvaluateA(ConstraintBoundaries(), 6833)",
         "DDV_MinMaxReal(%1, -360, 360)", "true", ToolAxisHelp("A", "X")},
        {ToolBRotation, MachType::Real, kUnitAngle, "EvaluateA(ConstraintBoundaries(), 6834)",
         "DDV_MinMaxReal(%1, -360, 360)", "true", ToolAxisHelp("B", "Y")},
        {ToolCRotation, MachType::Real, kUnitAngle, "EvaluateA(ConstraintBoundaries(), 7427)",
         "DDV_MinMaxReal(%1, -360, 360)", "true", ToolAxisHelp("C", "Z")},
        {DisplayGlobalRotation, MachType::Bool, kUnitPlain,
         "EvaluateB(ConstraintBoundaries(), 7617)", "true", "true",
         "Whether the displayed rotations are local or global."},
        {PreferredRotationModel, MachType::String, kUnitPlain,
         "EvaluateS(ConstraintBoundaries(), 7618)", "true", "true",
         "The preferred rotation model."},
        {ThinSegmentLengthMaxEnable, MachType::Bool, kUnitPlain, "false", "true", "true",
         undocumented},
        {ThinCurveTolerance, MachType::Real, kUnitDistance, "0.1 * MachWeaveResolution()",
         "DDV_MinDistance(%1, 0)", "true",
         "Points which deviate by less than this amount (the chordal deviation) from the straight "
         "line between the adjacent points are discarded."},
        {ThinSegmentLengthMin, MachType::Real, kUnitDistance, "0.0005", "DDV_MinDistanceEx(%1, 0)",
         "true",
         "If a segment between two nodes is shorter than this value, then one of its end nodes "
         "will be removed."},
        {ThinSegmentLengthMax, MachType::Real, kUnitDistance, "-1",
         "ThinSegmentLengthMax() == -1 || DDV_MinDistance(%1, ThinSegmentLengthMin())", "true",
         "This parameter prevents the creation of segments between two nodes which are longer "
         "than the specified value. "},
        {ThinAngleTolerance, MachType::Real, kUnitAngle, "45", "DDV_MinMaxReal(%1, 0, 180)", "true",
         "Limit of angular change from the straight line at the nodes that are removed. This "
         "preserves the position of corners in the curve when they would otherwise be lost to the "
         "curve tolerance."},
        {StraightLineEnable, MachType::Bool, kUnitPlain, "true", "true", "true",
         "Whether to 'prefer straight lines' when thinning, ie enables the "
         "StraightLineAngleTolerance check."},
        {StraightLineAngleTolerance, MachType::Real, kUnitAngle, "0.1",
         "DDV_MinMaxReal(%1, 0, 180)", "true",
         "If the angle between two segments is smaller than this, the two segments are considered "
         "to be on a straight line when thinning."},
        {ThinArcEnable, MachType::Bool, kUnitPlain, "true", "true", "true",
         "Whether to attempt to replace sequences of straight line and arc segments with single "
         "arcs."},
        {kParamWeaveThinCurveTolerance, MachType::Real, kUnitDistance, "0.005",
         "DDV_MinDistance(%1, 0)", "true", undocumented},
        {kParamWeaveThinSegmentLengthMin, MachType::Real, kUnitDistance, "0.0005",
         "DDV_MinDistanceEx(%1, 0)", "true", undocumented},
        {kParamWeaveThinSegmentLengthMax, MachType::Real, kUnitDistance, "-1",
         "WeaveThinSegmentLengthMax() == -1 || DDV_MinDistance(%1, WeaveThinSegmentLengthMin())",
         "true", undocumented},
        {kParamWeaveThinAngleTolerance, MachType::Real, kUnitAngle, "45",
         "DDV_MinMaxReal(%1, 0, 180)", "true", undocumented},
        {kParamWeaveThinStraightLineEnable, MachType::Bool, kUnitPlain, "true", "true", "true",
         undocumented},
        {kParamWeaveThinStraightLineAngleTolerance, MachType::Real, kUnitAngle, "0.1",
         "DDV_MinMaxReal(%1, 0, 180)", "true", undocumented},
        {kParamWeaveThinEnableArcs, MachType::Bool, kUnitPlain, "false", "DDV_MinMaxInt(%1, 0, 0)",
         "true", undocumented},
        {MinDiameter, MachType::Real, kUnitDistance, "0", "DDV_MinDistance(%1, 0)", "true",
         undocumented},
    };
    DeclareParameterRows(*this, rows);
}

// Saving, loading and output creation go through the shared area plan routines. What SaveAreaPlan
// writes must stay in step with what LoadAreaPlan reads.
void CSilhouetteBoundaryPlan::Save(EntityArchive& archive)
{
    SaveAreaPlan(archive, *this);
}

void CSilhouetteBoundaryPlan::Load(EntityArchive& archive)
{
    CDetectRestAreasPlan::LoadAreaPlan(archive, *this);
}

bool CSilhouetteBoundaryPlan::CreateOutputs(EvaPlan&)
{
    return CDetectRestAreasPlan::CreateAreaOutputs(*this);
}

// The weave thinning is read in the initialiser list, which works because the EvaMachLocBasePlan
// part is constructed before the members.
EvaSilhouetteBoundaryPlan::EvaSilhouetteBoundaryPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaMachLocBasePlan(database, planKey), m_weaveThin(ReadWeaveThinSettings(*this))
{
}

EvaSilhouetteBoundaryPlan::~EvaSilhouetteBoundaryPlan() = default;

// Returns the requested resolution, or a coarser one when the constraint region would need more
// fibres than the cap. For a region of 100 by 60 mm at 0.3 mm the counts are 333 and 200. With a
// cap of 200 the spacing becomes 100 / 200 = 0.5 mm, giving 200 and 120. The cap is measured on
// the region itself, without the margin Evaluate adds round it.
double EvaSilhouetteBoundaryPlan::FibreSpacing()
{
    double spacing = GetRealParameter(MachWeaveResolution);
    // Written as a negated comparison so that NaN fails as well as zero and negative values.
    if (!(spacing > 0) || !std::isfinite(spacing))
        throw CPlanAbortException(kMsgBadInputData);
    // A plan that does not declare the cap keeps its requested spacing.
    if (!IsParameterDeclared(kParamMachWeaveMaxFibres))
        return spacing;
    const std::int32_t cap = GetIntParameter(kParamMachWeaveMaxFibres);
    // The cap is a divisor below, so zero has to be refused here.
    if (cap <= 0)
        throw CPlanAbortException(kMsgBadInputData);
    const FloatBox& region = BoundaryToolBoxSet().region;
    const double width = static_cast<double>(region.xmax) - region.xmin;
    const double depth = static_cast<double>(region.ymax) - region.ymin;
    // The counts stay in double, so a very fine spacing cannot overflow an integer. Rounding down
    // lets a region of 200.7 steps pass a cap of 200.
    const double nx = std::floor(width / spacing);
    const double ny = std::floor(depth / spacing);
    if (nx > cap || ny > cap)
        spacing = std::max(width, depth) / cap;
    return spacing;
}

// Runs the scan in a fixed order: constraint cover, surface cover, sweep along the loops, merge
// with the saved cover, final extraction. Each step adds to the intervals the previous one left in
// m_main. It returns true even when no loop is found.
bool EvaSilhouetteBoundaryPlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    const auto zHigh = static_cast<float>(GetRealParameter(PosZHi));
    const auto zLow = static_cast<float>(GetRealParameter(PosZLo));
    ToolBoxSet& constraint = BoundaryToolBoxSet();
    constraint.BuildToolBoxSetRoundEverything(true, kAutomaticCellSize, kBoundaryCellMargin);

    const auto spacing = static_cast<float>(FibreSpacing());
    const auto radius = static_cast<float>(shaftRadius);
    // The margin leaves space beyond the grown constraint region. With a radius of 5 and a spacing
    // of 0.3 it is 2 * 5.3 = 10.6 mm.
    m_main = CWeave(constraint, 2 * (radius + spacing), spacing);
    {
        LiveWorkUnit filling(unit, 0.2f);
        // Covered: everything outside the constraint region grown by the
        // aperture, which no cylinder position may enter.
        m_main.FillFromToolBoxSet(constraint, radius, radius > 0 ? 1 : 0, true);
    }
    // Widened by the radius because a cylinder centred on the outermost fibre reaches that far
    // past it. At radius 0 the box equals the fibre range.
    const float region[6] = {m_main.xFibres.lo - radius,
                             m_main.xFibres.hi + radius,
                             m_main.yFibres.lo - radius,
                             m_main.yFibres.hi + radius,
                             zLow,
                             zHigh};
    std::copy(std::begin(region), std::end(region), std::begin(m_main.box));
    m_main.sliceHeight = zHigh;
    m_main.cutter.InitFromRadii(radius, 0);
    // Must happen before the surfaces are visited, so that m_saved holds the constraint cover
    // alone. The layout goes first, as the intervals belong to its fibres.
    m_saved.CopyLayout(m_main);
    m_saved.CopyIntervals(m_main);

    {
        LiveWorkUnit visiting(unit, 0.9f);
        // The cylinder is lowered to the bottom of the range, so it meets surface material at any
        // height from zLow up to zHigh and not just near the top.
        m_main.sliceHeight = zLow;
        // Only areas whose box reaches into the Z range count.
        const FloatBox reach{6, region[0], region[1], region[2], region[3], zLow, zHigh};
        VisitSliceFacets(m_main, Surfaces(), visiting, reach);
        // The surfaces may come without a tool box set, and then the facets alone are used.
        if (Surfaces().toolBoxSet)
            SliceToolBoxSetAtZ(m_main, *Surfaces().toolBoxSet);
    }

    // The scan loops are thinned with the weave settings, as they are only an aid for the sweep
    // below and do not reach the output.
    thinToolpath.Init(m_weaveThin, kSecondThinBlock);
    m_main.ExtractLoops(thinToolpath);
    m_main.CloseBorders();
    // Without loops there is nothing to sweep, and the intervals go on to the merge as they are.
    if (!thinToolpath.passes.empty()) {
        // Every position within the aperture of a loop is covered: the
        // cylinder standing there would reach the outline.
        TMsArray points;
        std::vector<TGridC> grids;
        // Every step is swept: none of them stands for a scan border.
        thinToolpath.FinishPasses();
        // Marking comes after FinishPasses and before the conversion to grids, so that the grids
        // carry the cutting state.
        MarkLoopsCutting(thinToolpath);
        thinToolpath.ToValueGrids(points, grids, false);
        // Made after ToValueGrids has filled the points, and used while they are still in scope.
        const FMsArray view(points);
        // This takes back the earlier growth at the constraint. With a radius of 5 and a
        // constraint edge at x = 100, the cover starts at 105 and the loop runs there; sweeping it
        // covers 100 to 110, so the free region ends at 100 again.
        for (const TGridC& grid : grids)
            m_main.AddGridProfile(view, grid, zHigh);
    }
    // Drops the scan loops; left in place, they would be written out together with the final ones.
    thinToolpath.Clear();
    // Unites the constraint cover taken before the surface scan with the swept result, so
    // positions outside the grown constraint region count as covered in the final extraction.
    m_main.xFibres.MergeIntervals(m_saved.xFibres);
    m_main.yFibres.MergeIntervals(m_saved.yFibres);

    // The second extraction uses the plan's own thinning settings, since these loops become the
    // output. The tolerance is set after Init so that it applies on top of those settings.
    thinToolpath.Init(thinSettings, kSecondThinBlock);
    thinToolpath.pointTolerance = 0.0003;
    m_main.ExtractLoops(thinToolpath);

    const CString label = "Silhouette";
    const double minDiameter = GetRealParameter(MinDiameter);
    // The passes must be finished and marked as cutting before they are written. The keys
    // collected here then go to the output collection in one call.
    thinToolpath.FinishPasses();
    MarkLoopsCutting(thinToolpath);
    EntityList keys(true);
    thinToolpath.WriteBoundaries(Database(), keys, label, minDiameter);
    GetPlan().AddKeysToOutputCollection(kOutputBoundaries, keys);
    unit.SetProgress(1.0f);
    return true;
}
