/*
 * Offsets, unites, intersects or rolls the boundaries of the input plan and adds the resulting
 * loops to the plan's output collection. Evaluate has Prepare load the input and the settings,
 * checks them, and lets the flags pick one operation. Offsetting and combining leave their result
 * as intervals in m_weave, which WriteWeaveLoops turns into boundaries; the roll works on the
 * curves themselves and writes its own output. The roll's intermediate entities gather in
 * m_temporaries, which Evaluate erases after the output is written. Prepare has to run first,
 * because the later steps read the members it fills.
 */
#include "plans/Boundary/EvaCombinedBoundariesPlan.h"

#include <cmath>
#include <string>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/NumberText.h"
#include "Database/EntityStore.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Geometry/OffsetProfileBuilder.h"
#include "Machining/Fibre/WeaveSegmentVisitor.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCollections.h"
#include "plans/Boundary/BoundariesPlan.h"
#include "plans/Boundary/CombinedBoundariesPlan.h"
#include "plans/Boundary/ConvexHull.h"
#include "plans/Boundary/ConvertToBoundaryPlan.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/Machining/EvaMachBoundaryBasePlan.h"

namespace {
// No rotation, scalar part last: the boundaries are scanned and offset in their own axes.
constexpr Quaternion kIdentity{0, 0, 0, 1};
// Offsets this small leave the spans where they are.
constexpr double kNoOffset = 1e-6;  // mm
// Fibres one family may have: past this the weave's intervals would not fit
// in memory, and the run stops with a message rather than exhausting it.
constexpr double kMaxFibresPerFamily = 400000;
// Slice height and Z range of the band weave: every boundary lies at z = 0
// inside it.
constexpr double kBandSliceHeight = -10.0;  // mm
// Used with both signs, so the box runs from -10 to 10 and the slice height is its floor.
constexpr float kBandBoxHeight = 10.0f;     // mm

// Z is left out because the fibre budget uses X and Y alone. The test has to precede that budget:
// comparisons with NaN are false, so a NaN width would pass as small enough.
bool IsFiniteBox(const FloatBox& box)
{
    return std::isfinite(box.xmin) && std::isfinite(box.xmax) && std::isfinite(box.ymin) &&
           std::isfinite(box.ymax);
}

// The distance as labels show it: the current unit, up to three decimals.
CString DistanceLabel(float distance)
{
    return FormatFloatLength(distance, 3, ".", true);
}

CPipeThinSettings PlainSettings()
{
    CPipeThinSettings settings;
    // A cosine of 1 belongs to an angle of zero.
    settings.cornerCosine = 1.0;
    return settings;
}
}  // namespace

EvaCombinedBoundariesPlan::EvaCombinedBoundariesPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

// Defined here because the header only forward declares EvaToolBoxFrags, and the unique_ptr member
// needs the full type to delete it.
EvaCombinedBoundariesPlan::~EvaCombinedBoundariesPlan() = default;

void EvaCombinedBoundariesPlan::Prepare()
{
    CEntityKey inputPlan = kNoEntity;
    // The parameter has precedence; the plan's own input link is the fallback when it is unset or
    // holds no entity. InputMembers repeats this lookup and must resolve to the same plan, or the
    // checks and the operation would see different boundaries.
    if (!TryGetEntityKeyParameter(kParamBoundariesIn, inputPlan) || inputPlan == kNoEntity)
        inputPlan = InputKey(GetPlan(), kParamBoundariesIn);
    CEntityKey collection = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(&Database(), inputPlan);
        collection = plan->FindOutputKey(kParamBoundaries);
    }
    if (collection != kNoEntity) {
        Quaternion identity = kIdentity;
        std::unique_ptr<EvaBase> evaluator = CreateEvaluator(Database(), collection, identity, 0);
        // Ownership passes to m_input only when the evaluator is of the expected kind. Any other
        // evaluator is destroyed at the end of the block and m_input stays null, which Evaluate
        // reports as having no boundaries.
        if (auto* frags = dynamic_cast<EvaToolBoxFrags*>(evaluator.get())) {
            evaluator.release();
            m_input.reset(frags);
        }
    }
    m_offsetDistance = static_cast<float>(GetRealParameter(kParamOffsetDistance));
    m_resolution = static_cast<float>(GetRealParameter(kParamMachWeaveResolution));
    m_offsetDirection = GetIntParameter(kParamOffsetDirection);
    const double tolerance = GetRealParameter(kParamThinCurveTolerance);
    // A tolerance of 0 turns arc fitting off whatever ThinArcEnable says.
    m_thin = ReadPlanThinSettings(*this, tolerance,
                                  tolerance != 0 && GetBoolParameter(kParamThinArcEnable));
    m_minDiameter = static_cast<float>(GetRealParameter(kParamMinDiameter));
}

// The file and line defaults in the declaration are evaluated where the call stands, so the
// message names the failing check in Evaluate rather than this helper.
void EvaCombinedBoundariesPlan::FailBadInput(const char* file, int line)
{
    FailBadInputData(Database(), file, line);
}

bool EvaCombinedBoundariesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
    // Without a caller's work unit, progress goes to a local one, so the code below needs no null
    // test.
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    Prepare();
    if (!m_input || m_input->frags.empty()) {
        CLogFilePtr(kLogError, &Database()).AppendText("There are no boundaries");
        return false;
    }
    if (!std::isfinite(m_resolution) || !(m_resolution > 0))
        FailBadInput();
    if (!IsFiniteBox(m_input->region) || !std::isfinite(m_offsetDistance))
        FailBadInput();
    RefuseNonFinitePoints(Database(), InputMembers());
    // Room on both sides for one resolution step plus an outward offset; a negative offset adds
    // nothing. A region 100 mm wide with offset 5 and resolution 0.3 gives 100 + 2 * 5.3 = 110.6
    // mm, about 369 fibres. The sums are done in double and tested before the weave is built, so
    // an oversized job stops before its fibres are allocated.
    const double margin = 2.0 * (m_resolution + std::max(m_offsetDistance, 0.0f));
    const double spanX = static_cast<double>(m_input->region.xmax) - m_input->region.xmin + margin;
    const double spanY = static_cast<double>(m_input->region.ymax) - m_input->region.ymin + margin;
    if (spanX / m_resolution > kMaxFibresPerFamily || spanY / m_resolution > kMaxFibresPerFamily)
        ThrowSourceLocationException(kMsgTerminatedShortOfMemory);

    const bool enableOffset = GetBoolParameter(kParamEnableOffset);
    const bool enableRoll = GetBoolParameter(kParamEnableRoll);
    if (enableOffset && enableRoll) {
        // Both would run the offset and then drop it unwritten.
        CLogFilePtr(kLogError, &Database())
            .AppendText("EnableOffset and EnableRoll cannot both be true");
        return false;
    }
    m_weave = CWeave(*m_input, m_offsetDistance, m_resolution);

    CString label;
    if (enableOffset) {
        LiveWorkUnit child(unit, 0.9f);
        OffsetBoundaries(label);
        child.SetProgress(1.0f);
    } else if (enableRoll) {
        RollBoundaries(InputMembers(), unit);
    } else {
        CombineBoundaries(InputMembers(), unit, label);
    }
    // RollBoundaries has already filled the output collection, and m_weave holds no result of its
    // own in that case.
    if (!enableRoll)
        WriteWeaveLoops(label);
    // Filled by the roll alone. Erasing waits until here because the second and third passes read
    // the entities of the pass before.
    if (!m_temporaries.IsEmpty())
        Database().GetEntityStore().EraseEntities(m_temporaries.Elements());
    unit.SetProgress(1.0f);
    return true;
}

EntityList EvaCombinedBoundariesPlan::InputMembers()
{
    CEntityKey inputPlan = kNoEntity;
    if (!TryGetEntityKeyParameter(kParamBoundariesIn, inputPlan) || inputPlan == kNoEntity)
        inputPlan = InputKey(GetPlan(), kParamBoundariesIn);
    CEntityHolderR<CPlanBase> plan(&Database(), inputPlan);
    CEntityHolderR<CTessCollection> collection(&Database(), plan->FindOutputKey(kParamBoundaries));
    return collection->GetMembers();
}

void EvaCombinedBoundariesPlan::OffsetBoundaries(CString& label)
{
    const float d = m_offsetDistance;
    // A distance of 0 has no band to sweep, so direction 2 then takes the other branch with side
    // 0.
    if (m_offsetDirection == 2 && d != 0) {
        // A flat cutter of radius d centred on each fibre touches a boundary
        // along the band of half-width d on both sides of it.
        m_weave.cutter.InitFromRadii(d, 0);
        m_weave.sliceHeight = kBandSliceHeight;
        // The fibre range is widened by d because a cutter centred on the outermost fibre still
        // reaches that far beyond it.
        const float box[6] = {m_weave.xFibres.lo - d, m_weave.xFibres.hi + d,
                              m_weave.yFibres.lo - d, m_weave.yFibres.hi + d,
                              -kBandBoxHeight,        kBandBoxHeight};
        std::copy(std::begin(box), std::end(box), std::begin(m_weave.box));
        m_weave.chordTolerance = GetRealParameter(kParamMachBoundaryArcTolerance);
        // With d = 2, a straight boundary at x = 10 covers 8 to 12 on a fibre crossing it at right
        // angles. The inversion below leaves 8 to 12 as the gap, so the loops run at 8 and at 12.
        VisitToolBoxSetInRegion(m_weave, *m_input, kIdentity);
        // The weave rings its gaps: the bands become the gaps, and both
        // their sides loops.
        m_weave.xFibres.Invert(false);
        m_weave.yFibres.Invert(false);
        m_weave.CloseBorders();
    } else {
        m_input->BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
        // Direction 1 gives side 1, direction 0 gives side -1, and any other value gives side 0.
        // The labels below follow the same split.
        const std::int32_t side = m_offsetDirection == 1 ? 1 : (m_offsetDirection == 0 ? -1 : 0);
        m_weave.FillFromToolBoxSet(*m_input, d, side, true);
    }
    const CString distance = DistanceLabel(d);
    if (m_offsetDirection == 0)
        label = "Offset In " + distance;
    else if (m_offsetDirection == 1)
        label = "Offset Out " + distance;
    else if (d != 0)
        label = "Offset " + distance;
    else
        label = "Subtraction";
}

// Scans the boundaries one by one and merges their intervals in m_weave. On a fibre where one
// boundary spans 0 to 10 and another 6 to 16, a union merges to 0 to 16. An intersection merges
// the outsides, below 0 and above 10 with below 6 and above 16, which leaves the gap 6 to 10.
void EvaCombinedBoundariesPlan::CombineBoundaries(const EntityList& keys, LiveWorkUnit& unit,
                                                  CString& label)
{
    const bool intersect = GetBoolParameter(kParamBoundariesIntersect);
    LiveWorkUnit child(unit, 0.9f);
    const std::size_t n = keys.Size();
    // One scratch weave serves every boundary after the first: its layout
    // stays, only its intervals are cleared.
    CWeave scratch;
    // The scratch fibres must match those of m_weave one for one, as the merge below joins the two
    // sets of intervals.
    scratch.CopyLayout(m_weave);
    for (std::size_t i = 0; i < n; ++i) {
        EntityList one(true);
        one.Add(keys.Elements()[i]);
        EvaToolBoxFrags set(Database(), one);
        set.BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
        CWeave& target = i == 0 ? m_weave : scratch;
        // Without clearing, the intervals of the previous boundary would be counted again with
        // this one.
        if (i > 0) {
            scratch.xFibres.ClearIntervals();
            scratch.yFibres.ClearIntervals();
        }
        target.xFibres.ComputeFromToolBoxSet(set, 0, 0, intersect);
        target.yFibres.ComputeFromToolBoxSet(set, 0, 0, intersect);
        target.CloseBorders();
        if (i > 0) {
            m_weave.xFibres.MergeIntervals(scratch.xFibres);
            m_weave.yFibres.MergeIntervals(scratch.yFibres);
        }
        child.SetProgress(static_cast<float>(i + 1) / static_cast<float>(n));
    }
    if (intersect) {
        // Each boundary gave its outside: the merged intervals cover what lies
        // outside one of them at least, and their loops bound the common inside.
        label = "Intersection";
        return;
    }
    // The weave rings its gaps: what no boundary covers stays covered, and
    // the united insides become the gaps.
    label = "Union";
    m_weave.xFibres.Invert(false);
    m_weave.yFibres.Invert(false);
    m_weave.CloseBorders();
}

// Runs three offsets of -d, +2d and -d, which add up to zero: with d = 3 they are -3, +6 and -3.
// An edge that no pass trims returns to its place, while detail that a pass removes does not come
// back. Each pass reads the frags the previous one wrote to the database, so the order is fixed.
void EvaCombinedBoundariesPlan::RollBoundaries(const EntityList& keys, LiveWorkUnit& unit)
{
    LiveWorkUnit child(unit, 0.9f);
    const double d = m_offsetDistance;
    EntityList first(true);
    OffsetBoundarySet(keys, -d, first);
    m_temporaries.Unite(first);
    child.SetProgress(0.33f);
    EntityList second(true);
    OffsetBoundarySet(first, 2 * d, second);
    m_temporaries.Unite(second);
    child.SetProgress(0.66f);
    EntityList result(true);
    OffsetBoundarySet(second, -d, result);
    // The temporaries are the boundaries behind the frags, and the frags.
    EntityList boundaries(true);
    // The boundary keys are read from the frags while these still exist, and go into a separate
    // list so that m_temporaries does not change while it is being walked.
    for (const CEntityKey frag : m_temporaries.Elements()) {
        CEntityHolderR<CToolpathFrag> held(&Database(), frag);
        boundaries.Add(held->toolpathKey);
    }
    m_temporaries.Unite(boundaries);

    // The third pass is kept out of m_temporaries, as its entities are the output and must survive
    // the erasing in Evaluate.
    GetPlan().AddKeysToOutputCollection(FirstOutputId(GetPlan()), result);
    {
        CEntityHolderW<CTessBoundaryCollection> output;
        output.Attach(&Database(), GetPlan().FindOutputKey(kParamBoundaries));
        output->SetRotation(GetAngleParameter(kParamToolARotation),
                            GetAngleParameter(kParamToolBRotation),
                            GetAngleParameter(kParamToolCRotation));
    }
    child.SetProgress(1.0f);
}

void EvaCombinedBoundariesPlan::OffsetBoundarySet(const EntityList& keys, double distance,
                                                  EntityList& result)
{
    for (const CEntityKey key : keys.Elements()) {
        EntityList one(true);
        OffsetOneBoundary(key, distance, one);
        result.Unite(one);
    }
}

// Offsets the curve behind one frag and adds the frags of the resulting loops to result. Keys in
// and keys out are of the same kind, which lets RollBoundaries feed one pass into the next. A
// curve that cannot be built, or a pass index beyond the toolpath's passes, adds nothing and the
// run goes on.
void EvaCombinedBoundariesPlan::OffsetOneBoundary(CEntityKey key, double distance,
                                                  EntityList& result)
{
    MsArray points;
    GridC pass;
    {
        CEntityHolderR<CToolpathFrag> frag(&Database(), key);
        CEntityHolderR<CTessLinearBase> toolpath(&Database(), frag->toolpathKey);
        if (frag->passIndex >= toolpath->passes.size())
            return;
        points = toolpath->points;
        pass = toolpath->passes[frag->passIndex];
    }
    COffsetProfileBuilder builder;
    if (!builder.BuildFromCurve(points, &pass, 0, distance, false, kIdentity))
        return;
    COffsetSpanList& offset = builder.AddList();
    offset.CopyProfile(*builder.sourceList);
    offset.OffsetAll(distance);
    // Spans that have hardly moved still meet at their ends, so there are no gaps between
    // neighbours to join.
    if (std::abs(distance) > kNoOffset)
        offset.JoinAllNeighbours();
    offset.ResolveProfile();
    builder.CollectLoops();
    for (COffsetSpan* first : builder.loops) {
        CPipeThinToolpath thin(m_thin, PlainSettings());
        bool walked = false;
        for (COffsetSpan* span = first; span;) {
            span->state = 6;
            if (!walked) {
                // A span without a start point starts the pass at its end; if it is a line, the
                // equality test below then adds no second point there.
                const OffsetPoint* start = span->start ? span->start.get() : span->end.get();
                thin.StartPass({start->x, start->y, 0}, true, CPipeThinToolpath::kGeneralPassKind,
                               false);
                walked = true;
            }
            const PipePoint end{span->end->x, span->end->y, 0};
            if (span->kind == COffsetSpan::kLine) {
                // Drops lines of zero length. Arcs are not tested this way, because an arc may end
                // where it began and still be a full circle.
                if (end.x != thin.lastPoint.x || end.y != thin.lastPoint.y)
                    thin.AddPoint(end, true);
            } else if (const OffsetPoint* centre = span->GetCentre()) {
                thin.AddArcPoint(end, {centre->x, centre->y}, std::abs(span->GetRadius()),
                                 !span->counterclockwise, true, true);
            }
            COffsetSpan* next = span->Successor();
            // A closed loop ends on returning to its first span, an open chain when there is no
            // successor.
            if (!next || next == first)
                break;
            span = next;
        }
        if (!walked)
            continue;
        // The chain must be ended and the passes finished before they are marked and written. The
        // minimum diameter is applied in this call for all three roll passes, not just the last.
        thin.EndChain();
        thin.FinishPasses();
        MarkLoopsCutting(thin);
        thin.WriteBoundaries(Database(), result, "Roll", m_minDiameter);
    }
}

// Turns the gaps of m_weave into thinned boundaries. The operation must have left its intended
// region as the gaps by now, which is why the union and the band offset invert their intervals
// first.
void EvaCombinedBoundariesPlan::WriteWeaveLoops(const CString& label)
{
    CPipeThinToolpath toolpath(m_thin, PlainSettings());
    m_weave.ExtractLoops(toolpath);
    toolpath.FinishPasses();
    MarkLoopsCutting(toolpath);
    EntityList keys(true);
    toolpath.WriteBoundaries(Database(), keys, label, m_minDiameter);
    GetPlan().AddKeysToOutputCollection(FirstOutputId(GetPlan()), keys);
    CEntityHolderW<CTessBoundaryCollection> output;
    output.Attach(&Database(), GetPlan().FindOutputKey(kParamBoundaries));
    EvaBoundariesPlan::StampToolAndRotation(*this, *output);
}
