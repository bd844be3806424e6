/*
 * Turns the linked toolpaths into a stock model: a grid of nodes starts at the uncut height, is
 * lowered by the tool box sets, and gets extra samples along its edges. Evaluate runs the steps in
 * a fixed order: PrepareToolSets, the region and memory checks, the weave, InitialiseGrid,
 * ChopNodes, SampleEdges and CompleteStockModel. The weave decides which nodes lie inside the
 * boundary, ChopSets is what both the nodes and the edge samples are cut by, and the model is
 * reached through the StockModel holder until the run ends. A throw after the model entity is made
 * erases it again.
 */
#include "plans/StockModel/EvaStockModelPlan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/RotationAngles.h"
#include "Database/EntityDatabase.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/StockModel/PackDirection.h"
#include "Machining/StockModel/StockModelMessages.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessGeometryBase.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/Machining/MachiningBaseMessages.h"
#include "plans/Framework/PlanGroups.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/StockModel/StockModelPlans.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kParamToolThicknessXY = 7457;
constexpr std::int32_t kParamToolThicknessZ = 7456;
constexpr std::int32_t kLastToolClass = 62;
constexpr double kAxisTolerance = 0.001;
constexpr Quaternion kIdentity{0, 0, 0, 1};
// Bytes of a node, and of a grid line with its fibre.
constexpr std::uint64_t kNodeBytes = sizeof(SStockNode);
constexpr std::uint64_t kLineBytes = 64;

// The fibre count of one axis over [lo, hi] widened by one spacing each
// side, as the weave lays them out.
std::int64_t FibreCount(float lo, float hi, float spacing)
{
    // Widening to double before the subtraction keeps the span exact for large coordinates that
    // lie close together.
    const double span = (static_cast<double>(hi) - lo) + 2.0 * spacing;
    const double steps = std::trunc(span / spacing);
    // The test is negated so that NaN lands here too. A quarter of the maximum still lets the
    // caller add two such counts without overflow.
    if (!(steps < 1e12))
        return std::numeric_limits<std::int64_t>::max() / 4;
    // For lo 0, hi 10 and spacing 1 the span is 12, so 12 steps give 15 fibres; a tiny region
    // still gets 5.
    return std::max<std::int64_t>(static_cast<std::int64_t>(steps) + 2, 4) + 1;
}

// Whether x lies in one of the fibre's intervals; index walks forward with
// rising x.
bool InsideFibre(const FibreIntervalList& fibre, std::size_t& index, float x)
{
    // Intervals must be sorted and x must not fall between calls that share an index, because
    // skipped intervals are not looked at again. The comparison is strict so that x on an
    // interval's upper end still counts as inside.
    while (index < fibre.size() && fibre[index].high < x)
        ++index;
    // Both ends are inclusive. A fibre without intervals, or an index past the last one, gives
    // false.
    return index < fibre.size() && x >= fibre[index].low && x <= fibre[index].high;
}

bool InsideFibre(const FibreIntervalList& fibre, float q)
{
    // A lone query scans from the first interval, so its callers may ask for positions in any
    // order.
    std::size_t index = 0;
    return InsideFibre(fibre, index, q);
}

// Splits the line indices 0 to lines - 1 into blocks of nearly equal line count, not of equal
// width. With 11 lines from 0 to 100 and size 30 there are 4 blocks, bounded by 0, 3, 5, 8 and 10.
// Neighbouring blocks share the line at their bound; size must be above 0.
std::vector<std::int32_t> BlockBounds(std::size_t lines, float first, float last, float size)
{
    const auto blocks =
        static_cast<std::int32_t>(std::floor(static_cast<double>(last - first) / size)) + 1;
    std::vector<std::int32_t> bounds(static_cast<std::size_t>(blocks) + 1);
    // Adding 0.5 before the cast rounds to the nearest line. With more blocks than lines,
    // neighbouring bounds can repeat.
    for (std::int32_t k = 0; k <= blocks; ++k)
        bounds[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(
            static_cast<float>(lines - 1) * (static_cast<float>(k) / static_cast<float>(blocks)) +
            0.5f);
    return bounds;
}
}  // namespace

SampleAttribute StockAttribute(std::uint8_t toolClass, const Cxyz<double>& normal)
{
    SampleAttribute attribute;
    const std::array<std::uint8_t, 3> packed = PackDirection(normal);
    for (int k = 0; k < 3; ++k)
        attribute.normal[k] = packed[static_cast<std::size_t>(k)];
    attribute.flags = 0;
    attribute.SetToolClass(toolClass);
    return attribute;
}

void CompleteStockModel(CStockModel& model, double toolA, double toolB, double toolC,
                        LiveWorkUnit& unit)
{
    // The flag is raised before the sides and block extents are worked out. If either step throws,
    // Evaluate's handler discards the model, so a flagged but half-finished one does not stay in
    // the database.
    model.IsComplete = true;
    model.ToolARotation = toolA;
    model.ToolBRotation = toolB;
    model.ToolCRotation = toolC;
    LiveWorkUnit child(unit, 1.0f);
    model.ClassifySides(child);
    model.ComputeBlockExtents();
}

void DiscardStockModel(CEntityDatabase& database,
                       std::unique_ptr<CEntityHolderW<CStockModel>>& model, CEntityKey& key)
{
    // The write holder has to go first, so that the entity is not erased while this plan still
    // holds it open.
    model.reset();
    if (key != kNoEntity)
        database.GetEntityStore().EraseEntities({&key, 1});
    // Clearing the key makes a second call harmless: it finds nothing to erase.
    key = kNoEntity;
}

// The conditions state what must hold, so a NaN extent fails them and aborts as well. Evaluate
// calls this before the budget check and the weave, which both work from these extents.
void RequireStockRegion(const FloatBox& region, const ILogContext* log)
{
    // A boundary without area would leave the plan with no result and no
    // word of why.
    if (region.count != 0 && region.xmax > region.xmin && region.ymax > region.ymin)
        return;
    CLogFilePtr(kLogError, log).AppendString(MessageText(kMsgStockBoundaryInvalid));
    throw CPlanAbortException(kMsgStockBoundaryInvalid);
}

// Estimates the grid from the region alone, so that an oversized one is refused before the weave
// itself is built. LayOutStockGrid checks the nodes again with the weave's real counts.
void CheckStockGridBudget(const FloatBox& region, float spacing, std::uint64_t budget,
                          const ILogContext* log)
{
    const std::int64_t nx = FibreCount(region.xmin, region.xmax, spacing);
    const std::int64_t ny = FibreCount(region.ymin, region.ymax, spacing);
    // The product is formed in double because two capped fibre counts multiplied as integers would
    // overflow. The second term covers the lines: 1000 by 1000 fibres add 2000 * 64 = 128000 bytes
    // to the nodes.
    const double bytes = static_cast<double>(nx) * static_cast<double>(ny) * kNodeBytes +
                         static_cast<double>(nx + ny) * kLineBytes;
    if (bytes > static_cast<double>(budget))
        RaiseStockGridOverBudget(nx, ny, log);
}

void LayOutStockGrid(CStockModel& model, const CWeave& weave, float top, float blockSize,
                     std::uint64_t budget, const ILogContext* log, const StockNodeFill& fill)
{
    const CFibreSet& xs = weave.xFibres;
    const CFibreSet& ys = weave.yFibres;
    const auto nx = static_cast<std::size_t>(xs.count), ny = static_cast<std::size_t>(ys.count);
    // This must stay ahead of the resizes below, which allocate by these counts.
    if (static_cast<double>(nx) * static_cast<double>(ny) * kNodeBytes >
        static_cast<double>(budget))
        RaiseStockGridOverBudget(static_cast<std::int64_t>(nx), static_cast<std::int64_t>(ny), log);
    model.XSamples.resize(nx);
    model.YSamples.resize(ny);
    for (std::size_t i = 0; i < nx; ++i)
        model.XSamples[i] = xs.fibres[i].position;
    for (std::size_t j = 0; j < ny; ++j)
        model.YSamples[j] = ys.fibres[j].position;
    // The box spans the outermost fibres, which can lie beyond the boundary region. The weave must
    // have at least one fibre each way, since front and back are read unchecked. In Z the box
    // starts flat at top, whatever heights fill gives the nodes.
    model.box = FloatBox{};
    model.box.count = 6;
    model.box.xmin = model.XSamples.front();
    model.box.xmax = model.XSamples.back();
    model.box.ymin = model.YSamples.front();
    model.box.ymax = model.YSamples.back();
    model.box.zmin = model.box.zmax = top;
    // Nodes are stored row by row, with x running fastest: with nx = 10, the node at i = 3, j = 2
    // has index 23.
    model.Nodes.assign(nx * ny, SStockNode{});
    for (std::size_t j = 0; j < ny; ++j) {
        const FibreIntervalList& row = ys.fibres[j];
        // Each row restarts the interval walk, because x begins again at its lowest sample.
        std::size_t interval = 0;
        for (std::size_t i = 0; i < nx; ++i) {
            SStockNode& node = model.Nodes[j * nx + i];
            const float x = model.XSamples[i];
            fill(node, x, model.YSamples[j], InsideFibre(row, interval, x));
            // Set after fill, so that a callback cannot leave a sample list index behind; edge
            // samples come only later.
            node.SampleListIndex = -1;
        }
    }
    model.XBlockBounds = BlockBounds(nx, model.XSamples.front(), model.XSamples.back(), blockSize);
    model.YBlockBounds = BlockBounds(ny, model.YSamples.front(), model.YSamples.back(), blockSize);
    // Every block starts with an empty range; the real extents are computed in CompleteStockModel,
    // once nodes and edges have their final heights.
    model.BlockExtents.assign(model.BlockCount(), EmptyFloatRange());
    model.IsComplete = false;
}

EvaStockModelPlanBase::EvaStockModelPlanBase(CEntityDatabase& database, CEntityKey planKey)
    : EvaMachBoundaryBasePlan(database, planKey)
{
    ToolARotation = GetAngleParameter(MachParam::ToolARotation);
    ToolBRotation = GetAngleParameter(MachParam::ToolBRotation);
    ToolCRotation = GetAngleParameter(MachParam::ToolCRotation);
    PosZLo = static_cast<float>(GetRealParameter(MachParam::PosZLo));
    PosZHi = static_cast<float>(GetRealParameter(MachParam::PosZHi));
    Resolution = static_cast<float>(GetRealParameter(MachWeaveResolution));
    // The checks look at the values after narrowing to float, the form in which the rest of the
    // run uses them.
    if (!std::isfinite(PosZLo) || !std::isfinite(PosZHi) || !std::isfinite(Resolution))
        throw CPlanAbortException(kMsgStockHeightsNotNumbers);
    if (!(Resolution > 0))
        throw CPlanAbortException(kMsgStockResolutionNotPositive);
    // The output collection gets the tool's rotation at construction, before any evaluation;
    // CompleteStockModel later gives the model the same three angles.
    const CEntityKey output = GetPlan().FindOutputKey(kParamTessellations);
    CEntityHolderW<CTessSurfaceCollection> collection;
    collection.Attach(&database, output);
    collection->SetRotation(ToolARotation, ToolBRotation, ToolCRotation);
}

EvaStockModelPlanBase::~EvaStockModelPlanBase() = default;

// Works in passes over ToolSets: create a set per member, find the widest cutter, assign classes
// and build cells, then compare tool axes. The order matters, since classes depend on the cutters
// and offsets set in the first pass. It also returns false, after logging, when the resolution is
// far coarser than the region.
bool EvaStockModelPlanBase::PrepareToolSets(LiveWorkUnit& unit)
{
    CEntityDatabase& database = Database();
    EvaToolBoxBoundaries& boundary = BoundaryToolBoxSet();
    boundary.BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);

    CEntityKey passesPlan = kNoEntity;
    TryGetEntityKeyParameter(MachiningPassesIn, passesPlan);
    EntityList members;
    {
        // The inner scope closes both read holders before the loop below opens the member plans
        // and creates evaluators on their output.
        CEntityHolderR<CPlanBase> plan(&database, passesPlan);
        if (plan->Outputs().empty())
            ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
        CEntityHolderR<CEntityCollection> collection(&database, plan->GetOutputKey(0));
        members = collection->GetMembers();
    }
    bool warned = false;
    for (const CEntityKey member : members.Elements()) {
        CEntityKey passes = kNoEntity;
        {
            CEntityHolderR<CPlanBase> plan(&database, member);
            // Unlinked passes are still used; the warning is logged once, for the first such
            // member.
            if (!warned && !IsLinkerPlanKind(plan->GetPlanType())) {
                CLogFilePtr(kLogWarning, &database)
                    .AppendString(MessageText(kMsgUnlinkedPassesForStockModel));
                warned = true;
            }
            passes = plan->GetOutputKey(0);
        }
        // This reference holds only until the next emplace_back, which may move the elements, so
        // it is not kept past the iteration.
        EvaluatorHolder<ToolBoxSet>& holder = ToolSets.emplace_back();
        Quaternion orientation = kIdentity;
        holder.Assign(CreateEvaluator(database, passes, orientation, 0));
        ToolBoxSet& set = *holder.Get();
        // A fragment set whose cutter has no radius yet takes its radii from the tool geometry of
        // its boundaries; a set that already has a radius keeps it.
        if (auto* frags = dynamic_cast<EvaToolBoxFrags*>(&set);
            frags && frags->boundaries && set.cutter.radius == 0) {
            const CToolGeometry& tool = frags->boundaries->toolGeometry;
            set.cutter.InitFromRadii(tool.CutterRadius, tool.ToolCornerRadius);
        }
        EvaPlan source(database, member, EvaPlan::SInteractive{});
        double difference = 0;
        // Both thicknesses must be declared on the member, otherwise the offset stays 0. An XY
        // thickness of 0.5 and a Z thickness of 0.2 give 0.3. The offset also takes part in the
        // class comparison below.
        if (source.IsParameterDeclared(kParamToolThicknessXY) &&
            source.IsParameterDeclared(kParamToolThicknessZ))
            difference = source.GetRealParameter(kParamToolThicknessXY) -
                         source.GetRealParameter(kParamToolThicknessZ);
        set.cutterRadialOffset = difference;
        // The tolerance is read from this plan, not from the member that supplied the passes.
        set.chordTolerance = GetRealParameter(ToolpathInterpolationArcTolerance);
    }

    const FloatBox& region = boundary.region;
    // The grid of samples is as fine as the resolution over the region
    // widened by it: one far wider than the region is told here rather than
    // as the memory it asks for.
    if (region.count > 0) {
        double widest = 0;
        for (const auto& holder : ToolSets)
            widest = std::max(widest, holder.Get()->cutter.radius);
        // The region's longer side plus the widest cutter's diameter. For a region of 100 by 60
        // and a largest radius of 5 this is 110, so a resolution above 1100 is refused.
        const double across =
            std::max(double(region.xmax) - region.xmin, double(region.ymax) - region.ymin) +
            2 * widest;
        if (double(Resolution) > 10 * across) {
            CLogFilePtr(kLogError, &database)
                .AppendString(MessageText(kMsgScanResolutionPastModel, "MachWeaveResolution",
                                          GetRealParameter(MachWeaveResolution), across,
                                          "MachWeaveResolution"));
            return false;
        }
    }
    std::int32_t nextClass = 1;
    bool classesWarned = false;
    for (std::size_t j = 0; j < ToolSets.size(); ++j) {
        LiveWorkUnit child(unit, static_cast<float>(j + 1) / static_cast<float>(ToolSets.size()));
        ToolBoxSet& set = *ToolSets[j].Get();
        std::size_t k = 0;
        // Looks for an earlier set with the same cutter. The comparison is exact, so the slightest
        // difference in radius, corner radius or offset makes a new class. Sets with radii 5, 3
        // and 5, otherwise equal, get classes 1, 2 and 1.
        for (; k < j; ++k) {
            const ToolBoxSet& other = *ToolSets[k].Get();
            if (other.cutter.radius == set.cutter.radius &&
                other.cutter.cornerRadius == set.cutter.cornerRadius &&
                other.cutterRadialOffset == set.cutterRadialOffset)
                break;
        }
        if (k < j) {
            set.toolClass = ToolSets[k].Get()->toolClass;
        } else if (nextClass <= kLastToolClass) {
            set.toolClass = nextClass++;
        } else {
            // Classes 63 and 64 would read as no stock and as uncut stock.
            set.toolClass = kLastToolClass;
            if (!classesWarned)
                CLogFilePtr(kLogWarning, &database)
                    .AppendString(MessageText(kMsgStockToolClassesExhausted));
            classesWarned = true;
        }
        // With an empty region there is nothing to build cells over, yet the set has already
        // received its class.
        if (region.count == 0)
            continue;
        const auto v = static_cast<float>(set.cutter.radius);
        // A cutter centred outside the region still cuts inside it, so the cells must reach past
        // the edge by more than the radius. Resolution 1 and radius 6 give 1 + 6 + 2 = 9.
        const float widen = Resolution + v + v / 3;
        // The lower bound lies 1 below the set's lowest point and stays below PosZHi even when the
        // set is empty or lies higher. With PosZHi 50, a set bottom of 12 gives 11 and one of 60
        // gives 49.
        const float low = std::min(PosZHi, set.region.count ? set.region.zmin : PosZHi) - 1;
        set.BuildCells({region.xmin - widen, region.xmax + widen},
                       {region.ymin - widen, region.ymax + widen}, {low, PosZHi},
                       v > 0 ? v / 3 : -1.0f, false, kIdentity);
    }

    // Filled from the pointers that the ToolSets holders hand out, so it is rebuilt here, after
    // that list has stopped growing, and must be rebuilt whenever the list changes.
    ChopSets.clear();
    for (const auto& holder : ToolSets)
        ChopSets.push_back({holder.Get()});

    // Without boundaries the reference axis is that of three zero angles.
    const SAngleTriple boundaryAxis{boundary.boundaries ? boundary.boundaries->GetARotation() : 0,
                                    boundary.boundaries ? boundary.boundaries->GetBRotation() : 0,
                                    boundary.boundaries ? boundary.boundaries->GetCRotation() : 0};
    for (const auto& holder : ToolSets) {
        // Only fragment sets with boundaries carry angles to compare; other sets pass without a
        // check.
        const auto* frags = dynamic_cast<const EvaToolBoxFrags*>(holder.Get());
        if (!frags || !frags->boundaries)
            continue;
        const SAngleTriple axis{frags->boundaries->GetARotation(),
                                frags->boundaries->GetBRotation(),
                                frags->boundaries->GetCRotation()};
        if (!SameZAxis(axis, boundaryAxis, kAxisTolerance)) {
            CLogFilePtr(kLogError, &database).AppendString(MessageText(kMsgToolpathAxisMismatch));
            const auto degrees = [](double radians) { return radians * 180 / std::numbers::pi; };
            CLogFilePtr(kLogError, &database)
                .AppendString(MessageText(kMsgStockAxisWhatToChange, degrees(axis.a),
                                          degrees(axis.b), degrees(axis.c), degrees(boundaryAxis.a),
                                          degrees(boundaryAxis.b), degrees(boundaryAxis.c)));
            return false;
        }
    }
    return true;
}

EvaStockModelPlan::EvaStockModelPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaStockModelPlanBase(database, planKey)
{
    CEntityKey base = kNoEntity;
    TryGetEntityKeyParameter(kParamStockModelIn, base);
    // The base model is optional: without one, StartHeight returns PosZHi everywhere and
    // BaseStockBoxSet stays unassigned.
    HasBaseStockModel = base != kNoEntity;
    if (!HasBaseStockModel)
        return;
    CEntityKey tessellations = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(&database, base);
        tessellations = plan->FindOutputKey(kParamTessellations);
    }
    Quaternion orientation = kIdentity;
    BaseStockBoxSet.Assign(CreateEvaluator(database, tessellations, orientation, 0));
    FloatBox box = BoundaryToolBoxSet().region;
    // Opens the box in Z so that the base model is limited only in X and Y. Half the float maximum
    // each way keeps zmax - zmin finite.
    box.zmin = -std::numeric_limits<float>::max() / 2;
    box.zmax = std::numeric_limits<float>::max() / 2;
    BaseStockBoxSet->BuildForCutter(PosZLo, 0, 0, box, 2 * Resolution);
}

EvaStockModelPlan::~EvaStockModelPlan() = default;

// Drops a cutter of zero radius, in effect a point, onto the base model and clamps the tip to the
// plan's Z range. With PosZLo 0 and PosZHi 20, a tip at 25 gives 20 and one at -3 gives 0.
float EvaStockModelPlan::StartHeight(float x, float y)
{
    if (!HasBaseStockModel)
        return PosZHi;
    CCutter point;
    point.InitFromRadii(0, 0);
    const SDropContact drop = BaseStockBoxSet->DropCutter(x, y, PosZLo, point);
    return std::min(std::max(static_cast<float>(drop.tip.z), PosZLo), PosZHi);
}

// Repeats for one point what InitialiseGrid and ChopNodes do for a node: start height, uncut
// class, then the same chop. Keep them in step, or edge samples will disagree with the nodes
// beside them.
SStockEdgeSample EvaStockModelPlan::MakeSample(const FibreIntervalList& fibre, float along, float x,
                                               float y)
{
    SStockEdgeSample s;
    if (!InsideFibre(fibre, along)) {
        s.Z = s.TopZ = PosZLo;
        s.Attribute = StockAttribute(NoStockClass);
        return s;
    }
    s.Z = s.TopZ = StartHeight(x, y);
    s.Attribute = StockAttribute(kUncutStockClass);
    SStockNode::ChopByToolSets(s, x, y, ChopSets, PosZLo);
    return s;
}

bool EvaStockModelPlan::Evaluate(LiveWorkUnit* workUnit)
{
    // Stands in when the caller passes no work unit, so the steps below can report progress
    // without testing for null.
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    {
        LiveWorkUnit child(unit, 0.05f);
        // The reason has already been logged, and no model entity exists yet, so there is nothing
        // to discard.
        if (!PrepareToolSets(child))
            return false;
    }
    EvaToolBoxBoundaries& boundary = BoundaryToolBoxSet();
    RequireStockRegion(boundary.region, &Database());
    CheckStockGridBudget(boundary.region, Resolution, ToolBoxSetMemoryBudget(), &Database());
    Weave = CWeave(boundary, 0, Resolution);
    Weave.FillFromToolBoxSet(boundary, 0, 0, false);

    StockModel =
        std::make_unique<CEntityHolderW<CStockModel>>(&Database(), kTypeStockModel, StockModelKey);
    // From here on a model entity exists, so whatever is thrown must erase it before travelling
    // on.
    try {
        InitialiseGrid();
        {
            LiveWorkUnit child(unit, 0.5f);
            ChopNodes(child);
        }
        {
            LiveWorkUnit child(unit, 0.95f);
            SampleEdges(child);
        }
        CompleteStockModel(*StockModel->Get(), ToolARotation, ToolBRotation, ToolCRotation, unit);
    } catch (...) {
        DiscardStockModel(Database(), StockModel, StockModelKey);
        throw;
    }
    // The write holder is released before the key joins the output collection, so the model is no
    // longer open for writing when it is published.
    StockModel.reset();
    GetPlan().AddToOutputCollection(kParamTessellations, StockModelKey);
    return true;
}

void EvaStockModelPlan::InitialiseGrid()
{
    CStockModel& model = *StockModel->Get();
    const SampleAttribute uncut = StockAttribute(kUncutStockClass);
    const SampleAttribute outside = StockAttribute(NoStockClass);
    LayOutStockGrid(model, Weave, PosZHi,
                    static_cast<float>(GetRealParameter(StockModelDrawBlockSize)),
                    ToolBoxSetMemoryBudget(), &Database(),
                    [&](SStockNode& node, float x, float y, bool inside) {
                        node.Z = node.TopZ = inside ? StartHeight(x, y) : PosZLo;
                        node.Attribute = inside ? uncut : outside;
                    });
    // Kept for SampleEdges, which therefore has to run after this method.
    NormalChangeLimit = StockNormalChangeLimit(GetAngleParameter(StockModelMaxNormalChange));
}

void EvaStockModelPlan::ChopNodes(LiveWorkUnit& unit)
{
    CStockModel& model = *StockModel->Get();
    const std::int32_t nx = model.XCount(), ny = model.YCount();
    for (std::int32_t j = 0; j < ny; ++j) {
        ChopRow = j;
        const float y = model.YSamples[static_cast<std::size_t>(j)];
        for (std::int32_t i = 0; i < nx; ++i) {
            SStockNode& node = model.Node(i, j);
            // Nodes outside the boundary keep PosZLo and their no-stock class; chopping them could
            // give them a tool's class.
            if (node.Attribute.ToolClass() == NoStockClass)
                continue;
            SStockNode::ChopByToolSets(node, model.XSamples[static_cast<std::size_t>(i)], y,
                                       ChopSets, PosZLo);
        }
        unit.SetProgress(static_cast<float>(j + 1) / static_cast<float>(ny));
    }
}

void EvaStockModelPlan::SampleEdges(LiveWorkUnit& unit)
{
    SStockEdgeLimits limits;
    limits.shaftStep = static_cast<float>(GetRealParameter(StockModelVerticalShaftStep));
    limits.verticalStep = static_cast<float>(GetRealParameter(StockModelVerticalStep));
    limits.horizontalStep = static_cast<float>(GetRealParameter(StockModelHorizontalStep));
    limits.normalLimit = NormalChangeLimit;
    // An edge along x lies on a row of constant y, so its fibre comes from yFibres and the
    // position along it is x; for an edge along y the two swap.
    const auto make = [this](bool xEdge, std::int32_t fixedIndex, float x, float y) {
        const FibreIntervalList& fibre =
            xEdge ? Weave.yFibres.fibres[static_cast<std::size_t>(fixedIndex)]
                  : Weave.xFibres.fibres[static_cast<std::size_t>(fixedIndex)];
        return MakeSample(fibre, xEdge ? x : y, x, y);
    };
    CStockModel& model = *StockModel->Get();
    const std::uint64_t budget = ToolBoxSetMemoryBudget();
    const std::uint64_t held = model.Nodes.size() * kNodeBytes;
    // The samples may use only what the nodes have left of the budget. The values are unsigned, so
    // the test stops a wrap: budget 100 with 120 held gives 0, not a huge number.
    SampleStockEdges(model, limits, make, budget > held ? budget - held : 0, unit, &Database());
}
