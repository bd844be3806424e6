/*
 * Finds the boundary collection a machining plan has to stay inside and opens it as a tool box
 * set. The constructor drives everything: it resolves the collection, builds an evaluator over it
 * and aborts the plan if no boundary comes out. Resolving starts from the constraint plan's output
 * and, depending on the plan's kind and parameters, hands on that output, a widened box or an
 * offset copy. The first read of the output also looks for loops that cancel in pairs; the result
 * is kept in members, so later reads return the same key without a new search.
 */
#include "plans/Framework/Machining/EvaMachBoundaryBasePlan.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/Messages.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Display/EvaToolpathFrag.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/CurveDiameter.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCollections.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {

constexpr std::int32_t kOutputBoundaries = 6980;
constexpr Quaternion kIdentityRotation{0, 0, 0, 1};
constexpr const char* kOffsetBoundaryName = "Offset Boundary";

// The frag's points in XY appended to the loop, its first only where the
// loop is still empty; arcs by chords that keep within half of within of
// them.
void AppendFlatFrag(CEntityDatabase& database, CEntityKey key, double within, FlatLoop& loop)
{
    EvaluatorHolder<EvaToolpathFrag> frag(database, key, kIdentityRotation, 0);
    CFragIterator walk(*frag.Get(), false);
    do {
        // In a do-while, continue jumps to the condition, so Next() still runs and a piece that is
        // not loaded is stepped over.
        if (!walk.loaded)
            continue;
        if (loop.empty())
            loop.push_back({walk.start.x, walk.start.y});
        if (IsHelicalKind(walk.kind) && walk.radius > 0) {
            const ArcSpan2D span{walk.centre.x, walk.centre.y, walk.radius, walk.start.x,
                                 walk.start.y,  walk.end.x,    walk.end.y,  walk.IsHelixSegment()};
            // A chord c on radius r leaves the arc by about c*c/(8r); with c = 2*sqrt(within*r)
            // that is within/2. For within 0.01 and radius 100 the chord is 2 and the gap 0.005.
            const double chord = 2 * std::sqrt(within * walk.radius);
            // On a tiny radius the chord falls below within, and within takes its place as the
            // divisor, which limits the pieces. A quarter turn of radius 100 with chord 2 is
            // 157.08 / 2, rounded up to 79 pieces.
            const double pieces =
                std::ceil(walk.radius * span.SweepAngle() / std::max(chord, within));
            // Clamped while still a double, so that the conversion to int stays in range. Beyond
            // 1e5 pieces the cap wins over the chord tolerance; with 1 piece the loop below adds
            // nothing and the arc is its end point alone.
            const int count = static_cast<int>(std::clamp(pieces, 1.0, 1e5));
            for (int i = 1; i < count; ++i)
                loop.push_back(span.PointAtParameter(static_cast<double>(i) / count));
        }
        // The end comes from the walk itself and not from the span, so the next piece joins on
        // without rounding from the arc's formula.
        loop.push_back({walk.end.x, walk.end.y});
    } while (walk.Next());
}

}  // namespace

void WriteOffsetBoundaryLoops(CEntityDatabase& database, EvaToolBoxBoundaries& set, float offset,
                              float resolution, const CPipeThinSettings& thin, const CString& name,
                              EntityList& keys)
{
    CWeave weave(set, offset, resolution);
    set.BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
    // The weave takes the size of the offset and its direction apart: -2.5 is passed as 2.5 with
    // side -1, and an offset of 0 as 0 with side 0.
    const std::int32_t side = offset < 0 ? -1 : (offset > 0 ? 1 : 0);
    weave.FillFromToolBoxSet(set, std::fabs(offset), side, true);

    CPipeThinToolpath toolpath(thin, CPipeThinSettings{});
    weave.ExtractLoops(toolpath);
    toolpath.FinishPasses();
    // Marks the segments present at this moment, so it has to follow the extraction of the loops
    // and come before WriteBoundaries, which looks for cutting moves.
    MarkLoopsCutting(toolpath);
    toolpath.WriteBoundaries(database, keys, name, 0.0);
}

// m_kind is set in the initializer list because ResolveMachiningBoundaries, called in the body,
// chooses its case by it.
EvaMachBoundaryBasePlan::EvaMachBoundaryBasePlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey), m_kind(GetPlan().GetPlanType())
{
    m_boundaryCollectionKey = ResolveMachiningBoundaries(database, planKey);
    // A constraint plan that made no boundaries output gives the plan no
    // boundaries, which is what it is told, not an evaluator fault.
    if (m_boundaryCollectionKey == kNoEntity)
        throw CPlanAbortException(kMsgNoBoundaries);
    MakeBoundaryEvaluator(m_boundaryHolder, database, m_boundaryCollectionKey, kIdentityRotation);
    // A plain pointer into what m_boundaryHolder owns: assigning the holder anew means fetching
    // this pointer again.
    m_boundaryToolBoxSet = m_boundaryHolder.Get();
    // The key alone does not prove there is a boundary: a collection can exist and still hold no
    // frags.
    if (m_boundaryToolBoxSet->frags.empty())
        throw CPlanAbortException(kMsgNoBoundaries);
    m_boundaryToolBoxSet->chordTolerance = GetRealParameter(MachParam::MachBoundaryArcTolerance);
}

EvaMachBoundaryBasePlan::~EvaMachBoundaryBasePlan() = default;

void EvaMachBoundaryBasePlan::MakeBoundaryEvaluator(EvaluatorHolder<EvaToolBoxBoundaries>& holder,
                                                    CEntityDatabase& database,
                                                    CEntityKey collectionKey,
                                                    const Quaternion& rotation)
{
    Quaternion orientation = rotation;
    holder.Assign(CreateEvaluator(database, collectionKey, orientation, 0));
}

bool EvaMachBoundaryBasePlan::IsThinArcEnabled()
{
    return GetBoolParameter(MachParam::ThinArcEnable);
}

double EvaMachBoundaryBasePlan::GetThinCurveTolerance()
{
    return GetRealParameter(MachParam::ThinCurveTolerance);
}

void MarkLoopsCutting(CPipeThinToolpath& toolpath)
{
    for (CPipeThinPass& pass : toolpath.passes)
        for (CThinSeg& seg : pass.segs)
            seg.signal = 1;
}

// The angles go straight into cos and sin, so they are needed in radians. Only a tolerance of
// exactly 0 gives mode 0, whatever arcs says.
CPipeThinSettings ReadPlanThinSettings(EvaPlan& plan, double tolerance, bool arcs)
{
    using namespace MachParam;
    CPipeThinSettings settings;
    settings.mode = tolerance == 0 ? 0 : (arcs ? 2 : 1);
    settings.tolerance = tolerance;
    settings.minCosine = std::cos(plan.GetAngleParameter(ThinAngleTolerance));
    settings.value3 = plan.GetRealParameter(ThinSegmentLengthMin);
    settings.maxLength = plan.GetBoolParameter(ThinSegmentLengthMaxEnable)
                             ? plan.GetRealParameter(ThinSegmentLengthMax)
                             : -1.0;
    settings.snapToPieceEnds = plan.GetBoolParameter(StraightLineEnable);
    const double straight = plan.GetAngleParameter(StraightLineAngleTolerance);
    // One angle sets both limits, which therefore move against each other: at angle 0 the cosine
    // is 1 and the sine 0, and a wider angle lowers the first and raises the second.
    settings.cornerCosine = std::cos(straight);
    settings.turnLimit = std::sin(straight);
    return settings;
}

CPipeThinSettings EvaMachBoundaryBasePlan::ReadThinSettings()
{
    const double tolerance = GetThinCurveTolerance();
    // With a tolerance of 0 the arc switch is not even read, since the mode is 0 either way.
    return ReadPlanThinSettings(*this, tolerance, tolerance != 0 && IsThinArcEnabled());
}

CEntityKey EvaMachBoundaryBasePlan::ReadConstraintBoundariesOutput()
{
    CEntityKey constraint = kNoEntity;
    TryGetEntityKeyParameter(MachParam::ConstraintBoundaries, constraint);
    CEntityKey boundaries = kNoEntity;
    try {
        CEntityHolderR<CPlanBase> plan(GetDatabase(), constraint);
        boundaries = plan->FindOutputKey(kOutputBoundaries);
    } catch (CExceptionSourceLocation& failure) {
        // A linking plan's constraint is no input but read through its
        // passes: the host names the input from the parameter.
        failure.SetReadParameter(MachParam::ConstraintBoundaries);
        // Rethrows the same exception object, so callers see its original type together with the
        // parameter just set.
        throw;
    }
    // Without an output or without StepMachTolerance there is no search, and m_cancelling stays
    // empty; CancellingConstraintLoops relies on that and fills in an empty result.
    if (boundaries == kNoEntity || !IsParameterDeclared(MachParam::StepMachTolerance))
        return boundaries;
    if (!m_cancelling)
        FindCancellingLoops(boundaries);
    // m_keptLoopsKey is set only when the search made a reduced copy; otherwise the constraint
    // plan's own collection stands.
    return m_keptLoopsKey != kNoEntity ? m_keptLoopsKey : boundaries;
}

const EvaMachBoundaryBasePlan::SCancellingLoops&
EvaMachBoundaryBasePlan::CancellingConstraintLoops()
{
    if (!m_cancelling)
        ReadConstraintBoundariesOutput();
    // Still empty after the read means there was nothing to search. An empty result is stored so
    // that the reference returned is valid and the next call does not read again.
    if (!m_cancelling)
        m_cancelling.emplace();
    return *m_cancelling;
}

// Runs once per evaluator: loop numbers are counted from found.loops, and m_loopMembers, which is
// not cleared here, matches them only if it starts out empty.
void EvaMachBoundaryBasePlan::FindCancellingLoops(CEntityKey boundaries)
{
    m_cancelling.emplace();
    SCancellingLoops& found = *m_cancelling;
    // The copies of each pass the collection names, each a loop: a frag
    // named again starts the pass's next copy.
    std::map<std::pair<CEntityKey, std::uint64_t>, std::vector<std::size_t>> copiesOf;
    // Runs parallel to found.loops and m_loopMembers: the three grow together, and one loop number
    // indexes them all.
    std::vector<std::set<CEntityKey>> fragsOf;
    CEntityHolderR<CTessBoundaryCollection> collection(GetDatabase(), boundaries);
    const FloatBox& e = collection->extent;
    // The loops' points are held in single precision.
    const double size =
        std::max({std::abs(e.xmin), std::abs(e.xmax), std::abs(e.ymin), std::abs(e.ymax), 1.0f});
    found.tolerance = GetRealParameter(MachParam::StepMachTolerance);
    // The tolerance is raised to a millionth of the largest coordinate, so that rounding does not
    // part loops that coincide. With coordinates up to 2000 and a tolerance of 0.001, within is
    // 0.002; found.tolerance keeps the 0.001.
    const double within = std::max(found.tolerance, 1e-6 * size);
    const std::vector<CEntityKey> members = collection->GetMembers().Elements();
    for (std::size_t index = 0; index < members.size(); ++index) {
        const CEntityKey member = members[index];
        // Members of another type join no loop, so they are not marked as cancelled and pass into
        // the reduced copy.
        if (Database().GetEntityStore().GetEntityType(member) != kTypeToolpathFrag)
            continue;
        std::pair<CEntityKey, std::uint64_t> pass;
        {
            CEntityHolderR<CToolpathFrag> frag(GetDatabase(), member);
            pass = {frag->toolpathKey, frag->passIndex};
        }
        // A closed loop whose codes change their flags is cut into several
        // frags: the loop is the pass they lie on.
        std::vector<std::size_t>& copies = copiesOf[pass];
        // Takes the first copy that lacks this frag. For members A, B, A, B on one pass, the first
        // A and B fill loop 0; the second A is already in it and opens loop 1, where the second B
        // follows.
        const auto copy = std::find_if(copies.begin(), copies.end(), [&](std::size_t loop) {
            return fragsOf[loop].count(member) == 0;
        });
        std::size_t loop = 0;
        if (copy != copies.end()) {
            loop = *copy;
        } else {
            loop = found.loops.size();
            copies.push_back(loop);
            found.loops.emplace_back();
            fragsOf.emplace_back();
            m_loopMembers.emplace_back();
        }
        fragsOf[loop].insert(member);
        m_loopMembers[loop].push_back(index);
        // Points are appended in the order of the collection, so the frags of a loop must follow
        // one another along it for the outline to be right.
        AppendFlatFrag(Database(), member, within, found.loops[loop]);
    }
    found.pairs = PairCoincidentLoops(found.loops, within);
    // No copy is made when nothing cancels or when the pairs use up every loop; readers then get
    // the full collection. Two pairs among 4 loops return here, while one pair among 5 goes on and
    // leaves 3. The count takes a loop to be in one pair at most.
    if (found.pairs.empty() || 2 * found.pairs.size() == found.loops.size())
        return;
    // Marked by place and not by key, because the same frag key can stand in the collection
    // several times while only some of its copies cancel.
    std::vector<bool> cancelled(members.size(), false);
    for (const auto& [i, j] : found.pairs)
        for (const std::size_t loop : {i, j})
            for (const std::size_t index : m_loopMembers[loop])
                cancelled[index] = true;
    CEntityHolderW<CTessBoundaryCollection> kept(GetDatabase(), kTypeTessBoundaryCollection,
                                                 m_keptLoopsKey);
    for (std::size_t index = 0; index < members.size(); ++index)
        if (!cancelled[index])
            kept->AddKey(members[index]);
    kept->CopySettingsFrom(*collection);
}

CEntityKey EvaMachBoundaryBasePlan::ResolveMachiningBoundaries(CEntityDatabase& database,
                                                               CEntityKey /*planKey*/)
{
    using namespace MachParam;
    const CEntityKey boundaries = ReadConstraintBoundariesOutput();
    // IsParameterDeclared is asked first because only some plan kinds carry this parameter.
    const bool fixUndercut = IsParameterDeclared(ProfileOffsetBoundaryToFixUndercutRemoval) &&
                             GetBoolParameter(ProfileOffsetBoundaryToFixUndercutRemoval);
    bool adapt = false;
    if (m_kind == kTypeCoreRoughingPassesPlan) {
        adapt = IsParameterDeclared(CoreRoughAdaptPassesToBoundary) &&
                GetBoolParameter(CoreRoughAdaptPassesToBoundary);
        // Decided before the undercut switch is looked at: a core-roughing plan that does not
        // adapt gets the box whatever fixUndercut says.
        if (!adapt)
            return MakeCoreRoughingBox(database, boundaries);
    }

    float offset = 0;
    if (fixUndercut &&
        (m_kind == kTypeAreaClearancePassesPlan || m_kind == kTypeWaterlinePassesPlan)) {
        offset = static_cast<float>(GetRealParameter(StepMachTolerance));
        CLogFilePtr(kLogWarning, &database)
            .AppendText("Offsetting Z profile boundary by ")
            .AppendFloat(offset);
    } else if (!adapt) {
        // May still be kNoEntity, which the constructor turns into the abort for missing
        // boundaries.
        return boundaries;
    } else {
        // The offset is as large as the constraint boundaries themselves, their diagonal or
        // diameter.
        offset = static_cast<float>(MeasureConstraintBoundaries(database));
    }
    return MakeOffsetBoundaries(database, offset);
}

CEntityKey EvaMachBoundaryBasePlan::MakeCoreRoughingBox(CEntityDatabase& database,
                                                        CEntityKey boundaries)
{
    FloatBox box;
    {
        CEntityHolderR<CTessBoundaryCollection> collection(&database, boundaries);
        // An extent without points has no width to widen by, so the source collection is handed
        // back as it is.
        if (collection->extent.count == 0)
            return boundaries;
        const FloatBox& e = collection->extent;
        // Widened on each side by its own width and depth, and at least by
        // the trim offset.
        const auto trim = static_cast<float>(GetRealParameter(MachParam::CoreRoughingTrimOffset));
        box.count = 6;
        // For x from 10 to 30 and a trim of 5, the own width wins: -10 to 50, three times as wide.
        // For 10 to 12 the trim wins: 5 to 17.
        box.xmin = std::min(2 * e.xmin - e.xmax, e.xmin - trim);
        box.xmax = std::max(2 * e.xmax - e.xmin, e.xmax + trim);
        box.ymin = std::min(2 * e.ymin - e.ymax, e.ymin - trim);
        box.ymax = std::max(2 * e.ymax - e.ymin, e.ymax + trim);
        box.zmin = e.zmin;
        box.zmax = e.zmax;
    }
    const CEntityKey boundary = CreateBoxBoundary(database, box, false);
    CEntityKey key = kNoEntity;
    // key goes in as kNoEntity and holds the new collection's key once the holder has made it;
    // that is the key returned.
    CEntityHolderW<CTessBoundaryCollection> made(&database, kTypeTessBoundaryCollection, key);
    made->AddKey(boundary);
    CEntityHolderR<CTessBoundaryCollection> source(&database, boundaries);
    made->CopySettingsFrom(*source);
    return key;
}

CEntityKey EvaMachBoundaryBasePlan::MakeOffsetBoundaries(CEntityDatabase& database, float offset)
{
    using namespace MachParam;
    const CEntityKey boundaries = ReadConstraintBoundariesOutput();
    // Opened first so that a missing Boundaries output raises 5718 before
    // anything is made.
    CEntityHolderR<CTessBoundaryCollection> source(&database, boundaries);
    // A separate evaluator: the constructor fills m_boundaryHolder only after this has returned,
    // and building the offset changes the set it works on.
    EvaluatorHolder<EvaToolBoxBoundaries> holder;
    MakeBoundaryEvaluator(holder, database, boundaries, kIdentityRotation);
    CEntityKey key = kNoEntity;
    CEntityHolderW<CTessBoundaryCollection> made(&database, kTypeTessBoundaryCollection, key);

    EntityList keys;
    WriteOffsetBoundaryLoops(database, *holder.Get(), offset,
                             static_cast<float>(GetRealParameter(MachWeaveResolution)),
                             ReadThinSettings(), kOffsetBoundaryName, keys);
    made->AddKeys(keys);
    made->CopySettingsFrom(*source);
    return key;
}

double EvaMachBoundaryBasePlan::MeasureConstraintBoundaries(CEntityDatabase& database)
{
    const CEntityKey boundaries = ReadConstraintBoundariesOutput();
    CEntityHolderR<CTessBoundaryCollection> collection(&database, boundaries);
    const std::vector<CEntityKey> members = collection->GetMembers().Elements();
    // Members are frags, not loops, so a single loop cut into several frags is also measured by
    // its box. A box of 30 by 40 gives 50.
    if (members.size() >= 2) {
        const FloatBox& e = collection->extent;
        const float dx = e.xmax - e.xmin;
        const float dy = e.ymax - e.ymin;
        return std::sqrt(dy * dy + dx * dx);
    }
    if (members.empty())
        return 0;
    CEntityHolderR<CToolpathFrag> frag(&database, members.front());
    CEntityHolderR<CTessBoundary> boundary(&database, frag->toolpathKey);
    // The result 0 is still used as an offset: the caller goes on to write loops at offset 0, with
    // side 0.
    if (boundary->passes.empty())
        return 0;
    FGridC grid(boundary->passes.front());
    return MeasureCurveDiameter(FMsArray(boundary->points), grid);
}
