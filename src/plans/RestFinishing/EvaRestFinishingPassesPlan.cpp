/*
 * Makes passes for the material a larger reference cutter leaves in corners. Evaluate first puts
 * the reference cutter in place of the plan's own, builds a net of pencil chains with it, and
 * repairs, cleans and judges those chains by the contact paths along their two sides. It then
 * restores the plan's cutter, turns the remaining chains into fillet sequences, projects these
 * onto the surfaces and writes them as linked toolpath fragments. The chains, the fillets and the
 * one thinning toolpath are shared by these steps, so their order matters.
 */
#include "plans/RestFinishing/EvaRestFinishingPassesPlan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/ToolBoxSet/ContactPoint.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/TessToolpathKinds.h"
#include "Tessellation/TessCollections.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/Machining/MachiningBaseMessages.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/RestFinishing/RestFinishingMessages.h"
#include "plans/RestFinishing/RestFinishingPassesPlan.h"
#include "plans/Stepover/SurfaceTrimming.h"

using namespace MachParam;
using namespace RestParam;

namespace {
constexpr std::int32_t kDebugOutputs[] = {8093, 8094, 8095, 8096, 8097, 8098, 8099, 8100};
constexpr std::int32_t kLogRestWarning = kLogWarning | kLogKernelCategory;
constexpr std::int32_t kLogRestInformation = kLogInformation | kLogReportCategory;
// The end repair takes the contacts of another chain's end within this
// fraction of the reference corner radius.
constexpr double kEndRepairFraction = 0.05;

Cxyz<double> AsDouble(const Cxyz<float>& p)
{
    return {p.x, p.y, p.z};
}

// A zero vector comes back as zero instead of dividing by zero, so a cross product made from it is
// zero too.
Cxyz<double> Unit(const Cxyz<double>& p)
{
    const double length = Length(p);
    return p / (length == 0 ? 1.0 : length);
}

// True when both node pointers name the same node and there is no crossing. Two null pointers also
// pass, so a caller still has to test nodeA before reading it.
bool SingleContact(const PencilChainItem& item)
{
    return item.crossing == nullptr && item.nodeA == item.nodeB;
}

// The item must have a crossing, since the pointer is followed without a test.
const CSCutL& NamedPosition(const PencilChainItem& item)
{
    return item.swapped ? item.crossing->second : item.crossing->first;
}

// The higher of the item's two contacts: the one whose point lies higher
// over the cutter tip, the second on a tie.
SCutterContact HigherContact(const PencilChainItem& item, const CCutter& cutter)
{
    const CSCutLB* a = item.nodeA;
    // A missing second node falls back on the first, and a missing first node leaves the second.
    // With neither, the result is a default contact.
    const CSCutLB* b = item.nodeB != nullptr ? item.nodeB : item.nodeA;
    if (a == nullptr)
        return b != nullptr ? b->contact : SCutterContact{};
    return DecodeContactPoint(a->contact, cutter).z > DecodeContactPoint(b->contact, cutter).z
               ? a->contact
               : b->contact;
}

// Measures the diagonal of the bounding box, not the length of the path: a box of 3 by 4 by 0
// gives 5 however much the path winds inside it. A box without points counts as 0, because its
// limits mean nothing.
double FragDiagonal(CEntityDatabase& database, CEntityKey key)
{
    CEntityHolderR<CToolpathFrag> frag(&database, key);
    const FloatBox& box = frag->box;
    if (box.count == 0)
        return 0;
    const double dx = double(box.xmax) - box.xmin, dy = double(box.ymax) - box.ymin,
                 dz = double(box.zmax) - box.zmin;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
}  // namespace

EvaRestFinishingPassesPlan::EvaRestFinishingPassesPlan(CEntityDatabase& database,
                                                       CEntityKey planKey)
    : EvaPencilNetPlan(database, planKey)
{
    // Surfaces trim the paths while they are written only if trimming is enabled as well as set to
    // simultaneous; WriteTrimmer relies on this flag.
    m_trimToSurfacesSimultaneously =
        GetBoolParameter(EnableTrimToSurfaces) && GetBoolParameter(TrimToSurfaceSimultanious);
    m_maxVerticalStepforward = GetRealParameter(PencilBiTangentMaxVerticalStepforward);
    m_chordChangeThreshold = GetRealParameter(PencilBiTangentMaxContactPointChordChangeThreshold);
    m_minFragLength = GetRealParameter(MinFragLength);

    SFilletSettings& s = m_fillets.settings;
    s.maxDepthOfCut = GetRealParameter(RestMaxDepthOfCut);
    s.minDepthOfCut = GetRealParameter(RestMinDepthOfCut);
    s.stepdown = GetRealParameter(Stepdown);
    s.stepover = GetRealParameter(MachStepover);
    s.lowestZ = GetRealParameter(PosZLo);
    // A value of 2 sets both flags, while another nonzero value sets just the first.
    const std::int32_t spiral = GetIntParameter(SpiralConnections);
    s.spiral = spiral != 0;
    s.spiralOffSurface = spiral == 2;
    // The gap is 25 machining tolerances, capped at 1, and is stored squared. A tolerance of 0.01
    // gives 0.25 and so 0.0625, while 0.1 would give 2.5 and is held at 1.
    const double gap = std::min(25 * StepControl().machTolerance, 1.0);
    s.squaredGap = gap * gap;

    // The passes are held clear of the part by drops of a plain ball of the
    // tool's corner radius: a flank tapering out above it would cut into
    // the walls beside the corners they run in.
    if (GetRealParameter(ToolTaperAngle) != 0)
        throw CPlanAbortException(kMsgRestTaperedTool);
    BuildReferenceCutter();

    const std::vector<CPlanIORecord>& outputs = GetPlan().Outputs();
    const CEntityKey first = outputs.empty() ? kNoEntity : outputs.front().key;
    CEntityHolderR<CTessBoundaryCollection> passes(&Database(), first);
    // The debug outputs are optional. One that is missing, or that is itself the first output, is
    // skipped; the others take over the settings of the first output so that they match the real
    // passes.
    for (const std::int32_t id : kDebugOutputs) {
        const CEntityKey key = GetPlan().FindOutputKey(id);
        if (key == kNoEntity || key == first)
            continue;
        CEntityHolderW<CTessBoundaryCollection> debug;
        debug.Attach(&Database(), key);
        debug->CopySettingsFrom(*passes);
    }
}

EvaRestFinishingPassesPlan::~EvaRestFinishingPassesPlan()
{
    m_chains.clear();
    m_fillets.Clear();
}

void EvaRestFinishingPassesPlan::BuildReferenceCutter()
{
    const double corner = GetRealParameter(RestReferenceToolCornerRadius);
    double shaft = GetRealParameter(RestReferenceToolShaftRadius);
    // The shaft radius is not validated with the plan: a value that is no
    // number, or narrower than the corner, describes no cutter at all. The
    // diameter's own check lets its half, the shaft's default, fall short of
    // the corner by the distance checks' tolerance, as a diameter written to
    // fewer decimals than its corner does: that is the ball it was given as.
    constexpr double kDistanceCheckTolerance = 1e-8;  // mm
    // The negated comparison is also true when either radius is not a number, so such a value is
    // refused here. With a corner of 5, a shaft of 4.999999995 passes and the next step raises it
    // to 5, while 4.9 ends the plan.
    if (!std::isfinite(shaft) || !std::isgreaterequal(shaft, corner - kDistanceCheckTolerance))
        throw CPlanAbortException(kMsgReferenceShaftInvalid);
    shaft = std::max(shaft, corner);
    const double thicknessZ = GetToolThicknessZ();
    // Keeps the corner radius from falling below zero once the thickness is added. A corner of 1
    // with a thickness of -1.5 is taken as 1.5 and ends up as 0, not -0.5.
    const double used = std::max(corner, -thicknessZ);
    // Only a negative thickness is told of here: a corner below 0 comes from
    // a reference diameter below 0, which the plan's checks refuse by name.
    if (thicknessZ < 0 && used > corner)
        TellOnceChecked(kLogRestWarning, MessageText(kMsgNegativeThicknessBeyondCorner));
    m_referenceCutter.InitFromRadii(shaft + thicknessZ, used + thicknessZ);
}

// Prepares the cutter, net, surfaces and spacing test, then builds the net. It runs while Evaluate
// has the reference cutter in place, so the pencil cutter is derived from that one.
bool EvaRestFinishingPassesPlan::ReadInputs(LiveWorkUnit& unit)
{
    const double overthickness = GetRealParameter(PencilOverthickness);
    m_zeroOverthickness = overthickness == 0;
    // Without overthickness the cutter is copied as it is; otherwise both of its radii grow by the
    // same amount. The flag is kept because the weave below also depends on it.
    if (m_zeroOverthickness)
        m_pencilCutter = GetCutter();
    else
        m_pencilCutter.InitFromRadii(GetCutter().radius + overthickness,
                                     GetCutter().cornerRadius + overthickness);
    ToolBoxSet& boundaries = BoundaryToolBoxSet();
    if (boundaries.region.count == 0) {
        // A plan whose boundaries enclose nothing has nothing to machine;
        // it fails rather than succeed with no passes.
        CString text;
        LoadMessageText(text, kMsgBoxsetInvalidRegion);
        CLogFilePtr(kLogRestWarning, GetDatabase()).AppendString(text);
        throw CPlanAbortException(kMsgBoxsetInvalidRegion);
    }
    // The big cell size sets the weave and, doubled, widens the margin within which surfaces are
    // prepared. A weave without overthickness is given -1 in place of the minimum horizontal step.
    const double bigCell = GetRealParameter(PencilBigCellResolution);
    m_net.BuildWeave(static_cast<float>(bigCell), 0, *this, overthickness,
                     m_zeroOverthickness ? -1.0 : StepControl().minHorizontalChange);
    {
        LiveWorkUnit child(unit, 0.8f);
        Surfaces().PrepareForPlan(*this, boundaries.region,
                                  GetModelMargin(GetCutter(), 2 * bigCell), true, child);
    }
    boundaries.BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
    if (GetBoolParameter(EnableTrimToBoundaries))
        ResolveConstraintBoundaries();

    // The test takes the pencil cutter as it stands now, so the cutter has to be set before this
    // line, and the test has to exist before the net is built with it.
    m_spacing.test.emplace(GetRealParameter(PencilBiTangentMinHorizontalChange),
                           GetRealParameter(PencilCellResolution),
                           GetRealParameter(PencilBiTangentMaxContactPointChordChange),
                           m_maxVerticalStepforward, m_pencilCutter, -1, -1);
    const std::int32_t tipClass = GetCutter().tipClass;
    // The mode is -1 unless only contact positions are wanted. In that case a tip class of 0 gives
    // 0 and another class gives 1.
    m_spacing.contactMode = GetBoolParameter(PosContactOnly) ? (tipClass != 0 ? 1 : 0) : -1;
    m_spacing.classifiedTwo = tipClass == 2;
    LiveWorkUnit child(unit, 0.9f);
    return m_net.Build(*m_spacing.test, StepTest(), child);
}

// Splits the paths of the net into chains, one list for each path, then extends and tidies them.
// Later steps walk these lists in m_chains and remove chains from them in place.
void EvaRestFinishingPassesPlan::BuildPencilChains(LiveWorkUnit& unit)
{
    CLogFilePtr(kLogRestInformation, GetDatabase())
        .AppendText("pencil chains ")
        .AppendInt(static_cast<std::int32_t>(m_net.chains.size()));
    const SampleSpacingTest step = StepTest();
    const bool flat = GetCutter().cornerRadius == 0;
    const auto offset = static_cast<float>(GetToolThicknessZ());
    for (PencilChain& path : m_net.chains) {
        TList<PencilChain>& list = m_chains.emplace_back();
        path.SplitIntoPieces(list, m_maxVerticalStepforward, m_chordChangeThreshold,
                             m_minFragLength, flat, m_net.overthickness != 0, step);
        // Extending comes after splitting, so the ends made by a split are extended as well as the
        // ends of the original path.
        for (PencilChain& chain : list)
            m_net.ExtendChainEnds(chain, offset, step);
        unit.SetProgress(-1.0f);
    }
    // Repair goes first because it may drop an end item and leave a chain too short to use, which
    // the cleaning then removes.
    RepairSingleContactEnds();
    CleanChains();
}

// Gives a chain end that touches at one contact a second one, borrowed from the chains that start
// and finish close by. An end that cannot be repaired loses its item.
void EvaRestFinishingPassesPlan::RepairSingleContactEnds()
{
    const CCutter& reference = GetCutter();
    // A corner radius of 6 gives a limit of 0.3 and a squared limit of 0.09. With a corner radius
    // of 0 no distance is below the limit, so every single-contact end is dropped.
    const double limit = kEndRepairFraction * reference.cornerRadius;
    // Squared distances are compared with the squared limit.
    const double squaredLimit = limit * limit;
    TArray<std::pair<float, const PencilChainItem*>> starts, ends;
    // Finds the nearest start, or the nearest end, among the other chains, or null if none lies
    // strictly within the limit. The chain itself is left out, since its own end would be found at
    // distance zero.
    const auto nearest = [&](const PencilChain& self, const Cxyz<float>& at, bool toStarts) {
        TArray<std::pair<float, const PencilChainItem*>>& found = toStarts ? starts : ends;
        found.clear();
        for (const TList<PencilChain>& list : m_chains)
            for (const PencilChain& other : list) {
                // A chain can be empty here, because the repair of an earlier one may have removed
                // its last item.
                if (&other == &self || other.empty())
                    continue;
                const PencilChainItem& end = toStarts ? other.front() : other.back();
                const Cxyz<float> d = end.Position(0, false) - at;
                found.emplace_back(d.x * d.x + d.y * d.y + d.z * d.z, &end);
            }
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        return found.empty() || !(found.front().first < squaredLimit) ? nullptr
                                                                      : found.front().second;
    };
    // Needs both a start and an end of other chains nearby, as at a place where chains meet. It
    // returns false when the item should be dropped.
    const auto repaired = [&](PencilChain& chain, PencilChainItem& item) {
        const Cxyz<float> at = item.Position(0, false);
        const PencilChainItem* start = nearest(chain, at, true);
        const PencilChainItem* end = start != nullptr ? nearest(chain, at, false) : nullptr;
        if (start == nullptr || end == nullptr || item.nodeA == nullptr)
            return false;
        // The item gets copies of its own, so nodes belonging to the net keep their contacts.
        // SingleContact held for this item, so nodeB equals nodeA and is not null either.
        CSCutLB* first = m_net.AllocateNode();
        *first = *item.nodeA;
        // The copied link would otherwise still lead into the list of the original node.
        first->next = nullptr;
        first->contact = HigherContact(*start, reference);
        CSCutLB* second = m_net.AllocateNode();
        *second = *item.nodeB;
        second->next = nullptr;
        second->contact = HigherContact(*end, reference);
        // Two equal contact points would leave the end with a single contact in effect, so the
        // item counts as not repaired.
        if (DecodeContactPoint(first->contact, reference) ==
            DecodeContactPoint(second->contact, reference))
            return false;
        item.nodeA = first;
        item.nodeB = second;
        return true;
    };
    for (TList<PencilChain>& list : m_chains)
        for (PencilChain& chain : list) {
            // At most one item is taken from the front, and the new front is not tested again.
            if (!chain.empty() && SingleContact(chain.front()) && !repaired(chain, chain.front()))
                chain.pop_front();
            // A chain of one item has only the one end.
            if (chain.size() > 1 && SingleContact(chain.back()) && !repaired(chain, chain.back()))
                chain.pop_back();
        }
}

// Removes repeated positions and then chains too short to have a direction. Positions A, A, B
// become A, B and stay, while A, A becomes A and the chain is erased.
void EvaRestFinishingPassesPlan::CleanChains()
{
    for (TList<PencilChain>& list : m_chains)
        for (auto chain = list.begin(); chain != list.end();) {
            for (auto item = chain->begin(); item != chain->end();) {
                // The comparison is exact and is made with the item kept last, so a run of equal
                // positions shrinks to one.
                if (item != chain->begin() &&
                    item->Position(0, false) == std::prev(item)->Position(0, false))
                    item = chain->erase(item);
                else
                    ++item;
            }
            chain = chain->size() <= 1 ? list.erase(chain) : std::next(chain);
        }
}

// Writes the contact points along one side of a chain as a toolpath and returns its fragments,
// trimmed to the boundaries if that is enabled. The scratch list collects what was written on the
// way, trimmed or not, because the caller has to erase it from the database.
EntityList EvaRestFinishingPassesPlan::WriteContactPath(const PencilChain& chain, bool firstSide,
                                                        IPassTrimmer* trimmer, EntityList& scratch)
{
    thinToolpath.Clear();
    thinToolpath.Init(thinSettings, CPipeThinSettings{});
    EntityList written;
    // A chain of two items or fewer gives an empty list, which TestContactPaths takes as a side
    // without a path.
    if (chain.size() <= 2)
        return written;
    const CCutter& reference = GetCutter();
    const double r = reference.cornerRadius;
    Cxyz<double> direction{0, 0, 0};
    bool started = false;
    for (auto it = chain.begin(); it != chain.end(); ++it) {
        const PencilChainItem& item = *it;
        const Cxyz<double> c = AsDouble(item.Position(0, false));
        // The last item has no successor and keeps the direction of the segment that led to it.
        if (std::next(it) != chain.end())
            direction = AsDouble(std::next(it)->Position(0, false)) - c;
        // Contacts are stored relative to the cutter tip, so the position is added. A missing node
        // yields the position itself.
        const auto contact = [&](const CSCutLB* node) {
            return node == nullptr ? c : c + DecodeContactPoint(node->contact, reference);
        };
        const Cxyz<double> p1 = contact(item.nodeA);
        const Cxyz<double> p2 = contact(item.nodeB != nullptr ? item.nodeB : item.nodeA);
        // The point one corner radius above the position; its foot on the line through the two
        // contacts gives the direction away from the corner.
        const Cxyz<double> q = c + Cxyz<double>{0, 0, r};
        Cxyz<double> foot = p1;
        // Equal contacts have no chord, and the projection would divide by a squared length of
        // zero.
        if (p1 != p2) {
            const Cxyz<double> chord = p2 - p1;
            foot = p1 + chord * (Dot(chord, q - p1) / LengthSquared(chord));
        }
        // The two nodes of an item have no fixed side, so the side is found from the geometry.
        // When travelling along +y with q straight above the foot, w is -x: a contact at x = -1
        // then scores higher than one at x = 1, and firstSide selects it. Calling with true and
        // then false thus follows two opposite sides.
        const Cxyz<double> w = Cross(Unit(q - foot), Unit(direction));
        const bool firstHigher = Dot(w, p1) > Dot(w, p2);
        const Cxyz<double>& point = firstHigher == firstSide ? p1 : p2;
        bool accepted = false;
        if (item.crossing != nullptr) {
            // The adjustment works on a copy, so the position stored in the net stays as it was
            // for the second side.
            CSCutL at = NamedPosition(item);
            accepted = AdjustContactPoint(at) >= 0;
        } else {
            accepted = item.nodeA != nullptr && NodeInRange(*item.nodeA);
        }
        const PipePoint pipe{point.x, point.y, point.z};
        if (!started)
            thinToolpath.StartPass(pipe, accepted, CPipeThinToolpath::kGeneralPassKind, false);
        else
            thinToolpath.AddPoint(pipe, accepted);
        started = true;
    }
    thinToolpath.EndChain();
    CEntityKey key = kNoEntity;
    LiveWorkUnit detached;
    thinToolpath.WriteToolpath(key, Database(), written, trimmer, kTypeTessToolpathMill, detached,
                               static_cast<std::int32_t>(OutputFrags().Size()));
    thinToolpath.Clear();
    // The toolpath's own key is added apart from the fragments in the written list, so that it is
    // erased with them.
    if (key != kNoEntity)
        scratch.Add(key);
    scratch.Unite(written);
    if (!GetBoolParameter(EnableTrimToBoundaries))
        return written;
    // Trimming returns a separate list. Both lists go into scratch, since the untrimmed fragments
    // have to be erased too.
    EntityList trimmed = TrimToBoundaries(written, TrimBoundaryBoxSet());
    scratch.Unite(trimmed);
    return trimmed;
}

IPassTrimmer* EvaRestFinishingPassesPlan::WriteTrimmer()
{
    // Null is an ordinary answer here and means that paths are written without trimming to
    // surfaces.
    if (!m_trimToSurfacesSimultaneously)
        return nullptr;
    if (surfaceTrimming.passTrimmer == nullptr)
        RefuseSurfaceTrimming(*this);
    return surfaceTrimming.passTrimmer;
}

void EvaRestFinishingPassesPlan::TestContactPaths(TList<PencilChain>& chains)
{
    TestContactPaths(chains, WriteTrimmer());
}

// Keeps a chain if both sides leave a path. If one side does, that path has to be long enough, and
// if neither does, the chain is erased.
void EvaRestFinishingPassesPlan::TestContactPaths(TList<PencilChain>& chains, IPassTrimmer* trimmer)
{
    const double r = GetCutter().cornerRadius;
    for (auto chain = chains.begin(); chain != chains.end();) {
        EntityList scratch;
        const EntityList first = WriteContactPath(*chain, true, trimmer, scratch);
        const EntityList second = WriteContactPath(*chain, false, trimmer, scratch);
        bool keep = !first.IsEmpty() && !second.IsEmpty();
        // The box diagonals of the remaining fragments are summed and compared with the corner
        // radius. With a radius of 3, fragments of 1 and 1.5 sum to 2.5 and the chain goes, while
        // 2 and 1.5 keep it. An exact tie also keeps it.
        if (first.IsEmpty() != second.IsEmpty()) {
            double sum = 0;
            for (const CEntityKey key : (first.IsEmpty() ? second : first).Elements())
                sum += FragDiagonal(Database(), key);
            keep = !(r > sum);
        }
        // The paths only judge the chain: none of them stays in the database.
        for (const CEntityKey key : scratch.Elements())
            Database().GetEntityStore().EraseEntities({&key, 1});
        chain = keep ? std::next(chain) : chains.erase(chain);
    }
}

void EvaRestFinishingPassesPlan::BuildFillets()
{
    SFilletBuild build;
    build.areasToMachine = GetIntParameter(RestAreasToMachine);
    build.steepAngle = GetRealParameter(RestSteepAngle);
    build.smooth = GetBoolParameter(RestSmoothFillet);
    build.smoothTolerance = GetRealParameter(RestSmoothFilletTolerance);
    // The plan pointer chooses the route. Evaluate calls PrepareFilletPlan first, which sets it,
    // so its passes are built as sequences for projection.
    if (m_fillets.plan != nullptr)
        m_fillets.BuildFilletSequences(m_chains, build);
    else
        m_fillets.BuildFillets(m_chains, m_referenceCutter, build);
}

// Collects what the fillet sequences need for projection. The surfaces must have been prepared by
// ReadInputs, and the plan's own cutter must be back in place.
void EvaRestFinishingPassesPlan::PrepareFilletPlan()
{
    SFilletPlan& plan = m_filletPlan;
    plan.surfaces = &Surfaces();
    plan.surfaces->KeepRawFacetCopies();
    plan.cutter = &GetCutter();
    plan.reference = &m_referenceCutter;
    plan.log = GetDatabase();
    const SStepControl& step = StepControl();
    // These values are given by position, so their order has to match the members of the steps
    // structure.
    plan.steps = {step.minHorizontalChange, step.machTolerance, step.maxHorizontalChange,
                  step.contactPointChordChange, step.maxVerticalChange};
    plan.machTolerance = step.machTolerance;
    plan.smoothTolerance = GetRealParameter(RestSmoothFilletTolerance);
    plan.cornerConnections = GetIntParameter(CornerConnections);
    plan.spiralConnections = GetIntParameter(SpiralConnections);
    plan.cornerAngleLimit = GetRealParameter(CornerConnectionAngleLimit);
    plan.clockwise = GetBoolParameter(RestSprialClockWiseDirection);
    plan.cleanFolds = GetBoolParameter(RestCleanFolds);
    plan.foldAngle = GetRealParameter(RestCleanFoldsAngularThreshold);
    plan.foldCoarseAngle = GetRealParameter(RestCleanFoldsCoarseAngularThreshold);
    plan.foldShortSegment = GetRealParameter(RestCleanFoldsShortSegmentTolerance);
    plan.foldCycles = GetIntParameter(RestCleanFoldsNumberOfCycles);
    // Comes after the cutter and reference pointers are set. The fillets then receive a pointer to
    // a member of this object, not a plan of their own.
    plan.PrepareCutters();
    m_fillets.plan = &plan;
}

void EvaRestFinishingPassesPlan::WriteProjectedPasses(LiveWorkUnit& unit)
{
    TList<CProjectedFilletSequence> projected;
    m_fillets.ProjectSequences(projected, unit);
    WriteProjectedSequences(projected);
}

// Writes a fragment group for each sequence and links the fragments within it in pass order.
void EvaRestFinishingPassesPlan::WriteProjectedSequences(TList<CProjectedFilletSequence>& projected)
{
    IPassTrimmer* trimmer = WriteTrimmer();
    std::int64_t group = 0;
    for (CProjectedFilletSequence& sequence : projected) {
        StartFragGroup();
        // Each group points to the one after it: when the second sequence starts, entry 0 is set
        // to 1. A sequence that writes nothing still takes a number, which keeps the count level
        // with the calls to StartFragGroup.
        if (group > 0)
            if (CFragAdjacency* adjacency = FragAdjacency())
                adjacency->groupLinks[group - 1] = group;
        ++group;
        // Reset for each sequence, so LinkFrags does not join fragments of different groups.
        CEntityKey previous = kNoEntity;
        for (const std::uint64_t index : sequence.order) {
            // An index past the passes or an empty pass is skipped. FillPipeThinToolpath reads the
            // first sample without a test and depends on this.
            if (index >= sequence.passes.size() || sequence.passes[index].empty())
                continue;
            FillPipeThinToolpath(sequence.closed, sequence.passes[index]);
            CEntityKey key = kNoEntity;
            EntityList frags;
            LiveWorkUnit detached;
            thinToolpath.WriteToolpath(key, Database(), frags, trimmer,
                                       sequence.across ? kTypeTessToolpathSteep
                                                       : kTypeTessToolpathShallow,
                                       detached, static_cast<std::int32_t>(OutputFrags().Size()));
            thinToolpath.Clear();
            // Nothing was written for this pass. The previous key stays, so the next fragment is
            // linked to the last one that exists.
            if (key == kNoEntity)
                continue;
            // Added after writing, because WriteToolpath is given the number of output fragments
            // before this one.
            AddOutputFrag(key);
            if (previous != kNoEntity)
                LinkFrags(previous, key);
            previous = key;
            TrimPassesToBoundaries(frags, detached);
        }
    }
}

// Turns a projected pass into pieces in the thinning toolpath, closing a cyclic pass and splitting
// it where a move is not clear. It may append a sample to the pass it is given.
void EvaRestFinishingPassesPlan::FillPipeThinToolpath(bool closed, ProjectedPass& pass)
{
    if (closed && pass.size() > 1 && pass.back().tip != pass.front().tip) {
        const Cxyz<double> last = pass.back().tip, first = pass.front().tip;
        const double gap = Length(first - last);
        bool close = true;
        // A gap within the machining tolerance is closed without a test. A wider one is logged and
        // closed only if the straight move across it is clear.
        if (gap > StepControl().machTolerance) {
            CLogFilePtr(kLogRestWarning, GetDatabase())
                .AppendText("EvaRestFinishingPassesPlan::FillPipeThinToolpath: gap in cyclic "
                            "greater than pointtol: ")
                .AppendDouble(gap)
                .AppendText(" between (")
                .AppendDouble(last.x)
                .AppendText(", ")
                .AppendDouble(last.y)
                .AppendText(", ")
                .AppendDouble(last.z)
                .AppendText(") and (")
                .AppendDouble(first.x)
                .AppendText(", ")
                .AppendDouble(first.y)
                .AppendText(", ")
                .AppendDouble(first.z)
                .AppendText(")");
            // A wide gap closed by a straight move could cut through the
            // material between the ends.
            close = m_fillets.MoveIsClear(last, first);
        }
        // The pass is closed by repeating its first sample at the end. If the move is not clear,
        // it is treated as an open pass from here on.
        if (close) {
            CFilletProjection closing = pass.front();
            closing.nearPrevious = false;
            pass.push_back(closing);
        } else {
            closed = false;
        }
    }
    thinToolpath.Clear();
    thinToolpath.Init(thinSettings, CPipeThinSettings{});
    const double thickness = GetToolThicknessZ();
    const double tolerance = StepControl().machTolerance;
    // A sample the push reached from the side, under material that a drop
    // from above meets first (an undercut), is raised onto that material
    // and not cut: the passes never come into the part.
    const auto raisedTip = [&](const CFilletProjection& sample, bool& raised) {
        // With a tolerance of 0.01 and a tip at z = 5, a lowest clear tip of 5.2 raises the sample
        // to 5.2 and marks it. One of 5.005 is within tolerance, and the tip stays at 5.
        const double clear = m_fillets.LowestClearTip(sample.tip, sample.clear);
        raised = clear > sample.tip.z + tolerance;
        return FilletPoint{sample.tip.x, sample.tip.y, raised ? clear : sample.tip.z};
    };
    // Clearance is tested on the tips without the thickness; it is added just to the points that
    // are written.
    const auto point = [&](const FilletPoint& tip) {
        return PipePoint{tip.x, tip.y, tip.z + thickness};
    };
    bool raised = false;
    FilletPoint tipBefore = raisedTip(pass.front(), raised);
    bool raisedBefore = raised;
    const PipePoint first = point(tipBefore);
    // In a closed pass the last sample repeats the first, so the step arriving there decides
    // whether the first point is accepted. An open pass has no such step and relies on the sample
    // itself.
    const bool firstFlag =
        !raised &&
        (closed && pass.size() > 1 ? m_fillets.StepIsClear(*std::prev(pass.end(), 2), pass.back())
                                   : !pass.front().Invalid());
    // A move that would cut into the part (an end placed up a wall, a jump
    // between samples far apart) is left out: the pass is split there and
    // the linking joins the pieces clear of the part. A piece of one point
    // cuts nothing and is dropped.
    std::vector<std::pair<PipePoint, bool>> piece{{first, firstFlag}};
    // Writes the piece gathered so far and empties it, so the loop can call it at each split and
    // once more at the end.
    const auto flush = [&] {
        if (piece.size() >= 2) {
            thinToolpath.StartPass(piece.front().first, piece.front().second,
                                   CPipeThinToolpath::kGeneralPassKind, false);
            for (auto p = std::next(piece.begin()); p != piece.end(); ++p)
                thinToolpath.AddPoint(p->first, p->second);
            thinToolpath.EndChain();
        }
        piece.clear();
    };
    // Declared outside the loop so that it lasts from one call of SegmentIsClear to the next.
    std::optional<FilletPoint> clearPoint;
    for (auto it = std::next(pass.begin()); it != pass.end(); ++it) {
        const FilletPoint tip = raisedTip(*it, raised);
        const PipePoint next = point(tip);
        // A raised end moves the segment off the one between the samples,
        // onto the material over them: from a wall's foot up onto its top
        // edge, say. The move as written is tested as well.
        const bool clear = m_fillets.SegmentIsClear(*std::prev(it), *it, &clearPoint) &&
                           (!(raised || raisedBefore) || m_fillets.MoveIsClear(tipBefore, tip));
        // Updated before the branch, because the next move starts at this sample whether or not
        // the pass is split here.
        tipBefore = tip;
        raisedBefore = raised;
        if (!clear) {
            flush();
            // The sample after a split opens the next piece. No tested segment leads to it, so its
            // own validity decides its flag, whereas points inside a piece are refused only when
            // raised.
            piece.emplace_back(next, !raised && !it->Invalid());
            continue;
        }
        piece.emplace_back(next, !raised);
    }
    // The last piece has no split after it and would be lost without this call.
    flush();
}

void EvaRestFinishingPassesPlan::ProfileAndCommitPasses(LiveWorkUnit& unit)
{
    // The shaft profile is applied before the links between fragments are committed. The chains
    // are no longer needed after that and are released.
    if (GetBoolParameter(ShaftProfileEnable)) {
        LiveWorkUnit child(unit, 1.0f);
        ApplyShaftProfile(child);
    }
    CommitFragAdjacency();
    m_chains.clear();
}

bool EvaRestFinishingPassesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    // Leaves before the cutter is exchanged or an input is read.
    if (!ChordChangeCanBeMet())
        return false;
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit != nullptr ? *workUnit : detached;
    // The reference cutter stands in while the net is built and the chains are judged, since the
    // contacts belong to it. The plan's own cutter is kept here to be put back afterwards.
    const CCutter own = cutter;
    cutter = m_referenceCutter;
    {
        LiveWorkUnit inputs(unit, 0.1f);
        ReadInputs(inputs);
    }
    {
        LiveWorkUnit chains(unit, 0.2f);
        BuildPencilChains(chains);
    }
    // Has to run before the cutter is restored: the contact points are decoded, and the short
    // paths measured, with the cutter then in place.
    for (TList<PencilChain>& list : m_chains)
        TestContactPaths(list);
    // From here on the passes are those of the plan's own cutter; the reference is still reached
    // through m_referenceCutter.
    cutter = own;
    PrepareFilletPlan();
    BuildFillets();
    {
        LiveWorkUnit projection(unit, 0.9f);
        WriteProjectedPasses(projection);
    }
    ProfileAndCommitPasses(unit);
    return true;
}
