/*
 * Turns a plan's surfaces, within its constraint boundaries, into a stock model grid of uncut
 * material. BuildWeaveFromBoundaries comes first and leaves the boundary set, the weave, the new
 * stock model and the surface box set in members; InitialiseGridFromSurfaces needs all four to
 * give each node its height. Evaluate then completes the model, releases its write holder and adds
 * the key to the output. A failure while the grid is filled or completed discards the entity and
 * passes the exception on.
 */
#include "plans/StockModel/EvaConvertToStockModelPlan.h"

#include <cmath>
#include <limits>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/RotationAngles.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/StockModel/StockModelMessages.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Tessellation/TessGeometryBase.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/StockModel/EvaStockModelPlan.h"
#include "plans/StockModel/StockModelPlans.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kOutputBoundaries = 6980;
// Beyond the region's diagonal, so that the nearest segment of every node
// of the widened grid is in reach.
constexpr double kSearchMargin = 10;  // mm
}  // namespace

EvaConvertToStockModelPlan::EvaConvertToStockModelPlan(CEntityDatabase& database,
                                                       CEntityKey planKey)
    : EvaPlan(database, planKey)
{
    // The member hides the parameter id of the same name, so the id has to be qualified here.
    PosZLo = static_cast<float>(GetRealParameter(MachParam::PosZLo));
    PosZHi = static_cast<float>(GetRealParameter(MachParam::PosZHi));
    m_resolution = static_cast<float>(GetRealParameter(MachWeaveResolution));
    // An infinite resolution would pass the test for a positive value below, so finiteness is
    // checked on its own, on the values as floats.
    if (!std::isfinite(PosZLo) || !std::isfinite(PosZHi) || !std::isfinite(m_resolution))
        throw CPlanAbortException(kMsgStockHeightsNotNumbers);
    if (!(m_resolution > 0))
        throw CPlanAbortException(kMsgStockResolutionNotPositive);
}

EvaConvertToStockModelPlan::~EvaConvertToStockModelPlan() = default;

void EvaConvertToStockModelPlan::BuildWeaveFromBoundaries(LiveWorkUnit& unit)
{
    CEntityDatabase& database = Database();
    const SAngleTriple angles{GetAngleParameter(ToolARotation), GetAngleParameter(ToolBRotation),
                              GetAngleParameter(ToolCRotation)};
    // The inverse turn carries the model into the tool's frame.
    Quaternion placement = QuaternionFromEulerAngles(angles);
    // Negating x, y and z and keeping w inverts a unit quaternion: a quarter turn about Z, (0, 0,
    // 0.707, 0.707), becomes (0, 0, -0.707, 0.707), the quarter turn back.
    placement.x = -placement.x;
    placement.y = -placement.y;
    placement.z = -placement.z;

    CEntityKey boundaries = kNoEntity;
    {
        // The inner scope lets go of the source plan once the key of its output is copied out.
        CEntityKey plan = kNoEntity;
        TryGetEntityKeyParameter(ConstraintBoundaries, plan);
        CEntityHolderR<CPlanBase> read(&database, plan);
        boundaries = read->FindOutputKey(kOutputBoundaries);
    }
    // A working copy, set again from placement before the second CreateEvaluator call, so that
    // boundaries and surfaces start from the same turn.
    Quaternion orientation = placement;
    BoundaryToolSet.Assign(CreateEvaluator(database, boundaries, orientation, 0));
    EvaToolBoxBoundaries& set = *BoundaryToolSet.Get();
    // The set keeps its frags and region as they lie; its cells hold them
    // turned into the tool's frame, where the weave and the measures read.
    const bool turned = !IsIdentityQuaternion(placement);
    // From here on the region is in the tool's frame, as the grid check, the cells, the surface
    // box and the search reach expect.
    if (turned)
        set.region = QuaternionRotateBox(placement, set.region);
    RequireStockRegion(set.region, &database);
    CheckStockGridBudget(set.region, m_resolution, ToolBoxSetMemoryBudget(), &database);
    if (turned) {
        const FloatBox& r = set.region;
        const std::pair<float, float> x{r.xmin - 1, r.xmax + 1}, y{r.ymin - 1, r.ymax + 1};
        set.BuildCells(x, y, {r.zmin - 1, r.zmax + 1}, AutomaticToolBoxCellSize(x, y), true,
                       placement);
    } else {
        set.BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
    }
    Weave = CWeave(set, 0, m_resolution);
    Weave.FillFromToolBoxSet(set, 0, 0, false);

    StockModel =
        std::make_unique<CEntityHolderW<CStockModel>>(&database, kTypeStockModel, StockModelKey);

    CEntityKey surfaces = kNoEntity;
    {
        CEntityKey plan = kNoEntity;
        TryGetEntityKeyParameter(Surfaces, plan);
        CEntityHolderR<CPlanBase> read(&database, plan);
        surfaces = read->FindOutputKey(kParamTessellations);
    }
    orientation = placement;
    SurfaceBoxSet.Assign(CreateEvaluator(database, surfaces, orientation, 0));
    // Only x and y limit the surfaces. Half the largest float at each end keeps the box's height
    // finite; the full range would overflow when zmin is subtracted from zmax.
    FloatBox box = set.region;
    box.zmin = -std::numeric_limits<float>::max() / 2;
    box.zmax = std::numeric_limits<float>::max() / 2;
    // The zero radii match the point cutter that InitialiseGridFromSurfaces drops on this set.
    SurfaceBoxSet->BuildForCutter(PosZLo, 0, 0, box, 2 * m_resolution);
    unit.SetProgress(1.0f);
}

void EvaConvertToStockModelPlan::InitialiseGridFromSurfaces()
{
    EvaToolBoxBoundaries& set = *BoundaryToolSet.Get();
    // For a region of 300 by 400 and a resolution of 0.5 the reach comes to 500 + 1 + 10 = 511.
    const FloatBox& region = set.region;
    // The reach must cover the whole region wherever the node lies: a fixed
    // reach misses boundaries of large parts and those below y = 0.
    const double reach = std::hypot(region.xmax - region.xmin, region.ymax - region.ymin) +
                         2 * m_resolution + kSearchMargin;
    // A cutter without size touches at the node's own x and y, so the grid takes the height of the
    // surface and not that of an offset from it.
    CCutter point;
    point.InitFromRadii(0, 0);
    const SampleAttribute outside = StockAttribute(NoStockClass);
    LayOutStockGrid(*StockModel->Get(), Weave, PosZHi,
                    static_cast<float>(GetRealParameter(StockModelDrawBlockSize)),
                    ToolBoxSetMemoryBudget(), &Database(),
                    [&](SStockNode& node, float x, float y, bool) {
                        // Written as a negation so that a node exactly on the boundary, at
                        // distance 0, counts as outside, as would a distance that is not a number.
                        // Such nodes lie at PosZLo without stock, and no cutter is dropped for
                        // them.
                        if (!(MeasureInteriorDistance2D(x, y, reach, set) > 0)) {
                            node.Z = node.TopZ = PosZLo;
                            node.Attribute = outside;
                            return;
                        }
                        const CToolDropPos drop = SurfaceBoxSet->DropCutterPos(x, y, PosZLo, point);
                        node.Z = node.TopZ = static_cast<float>(drop.TipZ);
                        // The contact's own normal: the surface's slope shows.
                        node.Attribute = StockAttribute(kUncutStockClass, drop.ContactNormal);
                    });
}

bool EvaConvertToStockModelPlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    {
        LiveWorkUnit child(unit, 0.5f);
        BuildWeaveFromBoundaries(child);
    }
    try {
        InitialiseGridFromSurfaces();
        CStockModel& model = *StockModel->Get();
        model.SampleListCount = 0;
        // The plan's own angles go in here, not the inverse turn with which the grid was laid out.
        const double toolA = GetAngleParameter(ToolARotation);
        const double toolB = GetAngleParameter(ToolBRotation);
        const double toolC = GetAngleParameter(ToolCRotation);
        CompleteStockModel(model, toolA, toolB, toolC, unit);
    } catch (...) {
        // A partly filled model must not stay in the database, whatever was thrown.
        DiscardStockModel(Database(), StockModel, StockModelKey);
        throw;
    }
    // The write holder goes before the key is added to the output, so the entity is no longer held
    // for writing by then.
    StockModel.reset();
    GetPlan().AddToOutputCollection(kParamTessellations, StockModelKey);
    unit.SetProgress(1.0f);
    return true;
}
