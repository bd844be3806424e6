#include "plans/Framework/Machining/EvaMachiningBasePlan.h"

#include <algorithm>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/DatabaseFactory.h"
#include "Machining/Tools/CutterOutline.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/FragOrder/LinkMoveLinker.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/Toolpath/FragBoundaryTrim.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/Stepover/SurfaceTrimming.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kCategoryLinking = 7;
constexpr std::int32_t kCategoryEditing = 8;
constexpr std::int32_t kParamPassesExtension = 6871;
constexpr std::int32_t kParamHorizontalLeadInRadius = 6909;
constexpr std::int32_t kParamHorizontalLeadOutRadius = 6962;
constexpr std::int32_t kParamCoreRoughingExtensionOffset = 7526;
}  // namespace

EvaMachiningBasePlan::EvaMachiningBasePlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaMachLocBasePlan(database, planKey), m_cover(m_shaftGrid, m_cells, m_chordTolerance),
      m_profiler(GetRealParameter(ShaftProfileMinShaftRadius),
                 GetRealParameter(ShaftProfileSliceHeight),
                 GetRealParameter(ShaftProfileMaxShaftRadius), GetRealParameter(ToolThicknessXY))
{
    const std::int32_t category = GetEntityCategory(PlanKind());
    if (category != kCategoryLinking && category != kCategoryEditing &&
        PlanKind() != kTypeShaftProfilePlan)
        CreateFragAdjacency();
    if (GetBoolParameter(ShaftProfileEnable))
        SetupShaftGrid();

    m_stepControl = ReadStepControl();

    if (GetBoolParameter(EnableTrimToSurfaces))
        SetupSurfaceTrimmingTool();
}

// The members' order is the release order: the output frag list, the
// adjacency (ending its write reference), the profiler, the cells, the grid.
EvaMachiningBasePlan::~EvaMachiningBasePlan() = default;

void EvaMachiningBasePlan::CreateFragAdjacency()
{
    CEntityHolderW<CMachiningPassesCollection> passes;
    passes.Attach(&Database(), GetPlan().FindOutputKey(MachiningPasses));
    CEntityKey key = passes->fragAdjacencyKey;
    auto adjacency = std::make_unique<CEntityHolderW<CFragAdjacency>>(
        &Database(), static_cast<std::uint32_t>(kTypeFragAdjacency), key);
    passes->fragAdjacencyKey = key;
    m_adjacency = std::move(adjacency);
    m_adjacencyKey = key;
}

void EvaMachiningBasePlan::SetupShaftGrid()
{
    m_chordTolerance = GetRealParameter(ShaftProfileTolerance) * static_cast<double>(0.3f);
    const FloatBox& region = BoundaryToolBoxSet().region;
    float xmin = region.xmin, xmax = region.xmax;
    float ymin = region.ymin, ymax = region.ymax;

    double margin = 0;
    const std::int32_t kind = PlanKind();
    if (IsParameterDeclared(kParamPassesExtension)) {
        margin = GetRealParameter(kParamPassesExtension);
    } else if (kind != kTypeCoreRoughingPassesPlan && GetEntityCategory(kind) == kCategoryLinking) {
        const double vertical = 2 * std::max(GetRealParameter(LinkVerticalLeadInRadius),
                                             GetRealParameter(LinkVerticalLeadOutRadius));
        margin = kind == kTypeCoreRoughingLinkingPlan
                     ? GetRealParameter(kParamCoreRoughingExtensionOffset) + vertical
                     : 2 * std::max(GetRealParameter(kParamHorizontalLeadOutRadius),
                                    GetRealParameter(kParamHorizontalLeadInRadius)) +
                           vertical;
    }
    const float m = static_cast<float>(margin);
    xmin -= m, xmax += m, ymin -= m, ymax += m;

    if (kind == kTypeShaftProfilePlan) {
        CEntityHolderR<CPlanBase> source(&Database(), SourcePlanKey());
        const CEntityKey first =
            source->Outputs().empty() ? kNoEntity : source->Outputs().front().key;
        CEntityHolderR<CMachiningPassesCollection> passes(&Database(), first);
        const FloatBox& box = passes->extent;
        if (box.count != 0) {
            xmin = std::min(xmin, box.xmin), xmax = std::max(xmax, box.xmax);
            ymin = std::min(ymin, box.ymin), ymax = std::max(ymax, box.ymax);
        }
    }
    const FloatBox& model = Surfaces().grid.box;
    InitShaftGrid({xmin - 1.0f, xmax + 1.0f}, {ymin - 1.0f, ymax + 1.0f},
                  static_cast<float>(GetRealParameter(ShaftProfileTolerance)) * 0.71428573f,
                  {model.zmin - 1.0f, model.zmax + 1.0f});
    m_shaftGrid.rawFacets = 1;
    m_shaftGrid.smoothedFacets = 0;
}

CEntityKey EvaMachiningBasePlan::SourcePlanKey()
{
    for (const CPlanIORecord& input : GetPlan().Inputs())
        if (input.parameterId == static_cast<std::uint32_t>(SourcePlan))
            return input.key;
    return kNoEntity;
}

void EvaMachiningBasePlan::InitShaftGrid(std::pair<float, float> xRange,
                                         std::pair<float, float> yRange, float size,
                                         std::pair<float, float> zRange)
{
    m_shaftGrid.Init(xRange, yRange, size, zRange, 1, 0);
    AllocateShaftGridCells(m_shaftGrid, m_cells);
    m_cellsReady = true;
}

ToolBoxSet& EvaMachiningBasePlan::TrimBoundaryBoxSet()
{
    if (SharedBoundaryBoxSet())
        return *SharedBoundaryBoxSet().Get();
    return BoundaryToolBoxSet();
}

EntityList EvaMachiningBasePlan::TrimToBoundaries(const EntityList& frags, ToolBoxSet& boundaries)
{
    const SAngleTriple pass{GetAngleParameter(TrimPassARotation),
                            GetAngleParameter(TrimPassBRotation),
                            GetAngleParameter(TrimPassCRotation)};
    const SAngleTriple boundary{GetAngleParameter(TrimBoundaryARotation),
                                GetAngleParameter(TrimBoundaryBRotation),
                                GetAngleParameter(TrimBoundaryCRotation)};
    return TrimFragsToBoundaries(Database(), frags, GetRealParameter(TrimBoundaryThickness),
                                 GetRealParameter(JoinGaps), GetBoolParameter(KeepExteriorOfPasses),
                                 boundaries, pass, boundary,
                                 GetRealParameter(ArcLinearisationTolerance));
}

EntityList EvaMachiningBasePlan::TrimToSurfaces(const EntityList& frags, LiveWorkUnit& unit)
{
    LiveWorkUnit child(unit, 0.9f);
    return TrimEntityListToSurfaces(*this, frags, child);
}

SDropContact EvaMachiningBasePlan::DropLinkCutter(const Cxyz<double>& point, double startHeight)
{
    return ::DropLinkCutter(Surfaces(), GetCutter(), m_linkClearanceCutter, m_linkClearanceIsZero,
                            point, startHeight);
}

void EvaMachiningBasePlan::SetLinkClearanceCutter(const CCutter& clearance, bool clearanceIsZero)
{
    m_linkClearanceCutter = clearance;
    m_linkClearanceIsZero = clearanceIsZero;
}
