/*
 * Turns the filled shaft grid into the shaft profile stored on the plan's first output. Inputs are
 * checked first, then the profiler runs over the candidate cells, deepest first, and its staircase
 * is appended to a profile list that is finally written to the output. With no candidates the
 * profiler does not run, but a profile is still written.
 */
#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/Messages.h"
#include "Database/DatabaseFactory.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Tessellation/TessCollections.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/Machining/EvaMachiningBasePlan.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kCategoryLinking = 7;
}  // namespace

void EvaMachiningBasePlan::ApplyShaftProfile(LiveWorkUnit& unit)
{
    // The profile is measured above the top of the tool body and written
    // into the first output: without either there is nothing to measure
    // from or to, and the plan fails before the kernel runs.
    RealList body;
    GetRealListParameter(ToolBodyDefinition, body);
    if (body.IsEmpty() || !m_cellsReady)
        ThrowSourceLocationException(kMsgBadInputData);
    if (GetPlan().Outputs().empty())
        ThrowSourceLocationException("templates\\TypedDtbObjectPtrW", 86,
                                     kMsgRecordNotOfExpectedType);

    const std::vector<std::int32_t> candidates = ShaftProfileCandidates(m_shaftGrid, m_cells);
    if (!candidates.empty()) {
        EvaBoxSet* surfaces = &Surfaces();
        m_profiler.BoxSet = surfaces;
        const std::size_t n = candidates.size();
        // The profiler is one shared object: its position fields must be set before Profile is
        // called for that cell.
        for (std::size_t k = 0; k < n; ++k) {
            const SShaftProfileCell& cell = m_cells[static_cast<std::size_t>(candidates[k])];
            m_profiler.X = cell.x;
            m_profiler.Y = cell.y;
            m_profiler.BaseZ = cell.z;
            m_profiler.Profile(*surfaces);
            unit.SetProgress(static_cast<float>(k + 1) / static_cast<float>(n));
        }
    }

    RealList profile;
    // The list opens with the shaft's diameter and a zero, so a radius of 5 gives 10, 0 ahead of
    // the staircase values.
    profile.Add(2 * GetRealParameter(ToolShaftRadius));
    profile.Add(0.0);
    const double widening =
        GetEntityCategory(PlanKind()) == kCategoryLinking
            ? GetRealParameter(ToolThicknessZ) - GetRealParameter(LinkerToolThickness)
            : 0.0;
    // back() relies on the empty-body check at the top of the method.
    const double base = GetRealParameter(ToolFluteLength) + body.Elements().back();
    m_profiler.Staircase.AppendShaftProfile(profile, widening, base,
                                            GetRealParameter(ShaftProfileTolerance),
                                            GetRealParameter(ToolHolderThickness));

    CEntityHolderW<CTessBoundaryCollection> output;
    output.Attach(&Database(), GetPlan().Outputs().front().key);
    output->shaftProfile = profile;
    // Set together with the profile, so that the output records that one is present.
    output->shaftProfileSet = true;
}
