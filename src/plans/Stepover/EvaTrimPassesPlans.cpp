#include "plans/Stepover/EvaTrimPassesPlans.h"

#include <vector>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Database/EntityAttributes.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/Toolpath/FragHeightTrim.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/Machining/MachiningBaseMessages.h"
#include "plans/Framework/PlanBase.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Stepover/TrimPassesPlans.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kOutputBoundaries = 6980;
constexpr float kAutomaticBoxSize = -1;
constexpr float kBoxMargin = 1;
const Quaternion kIdentity{0, 0, 0, 1};

// The output of the id, opened for writing, takes the source's frag
// adjacency (and, for the trimmed-out passes, all its settings).
void ShareSourceAdjacency(CEntityDatabase& database, CEntityKey output,
                          const CMachiningPassesCollection& source, bool allSettings)
{
    CEntityHolderW<CMachiningPassesCollection> passes;
    passes.Attach(&database, output);
    if (allSettings)
        passes->CopySettings(source);
    passes->fragAdjacencyKey = source.fragAdjacencyKey;
}
}  // namespace

CEntityKey SourcePassesOf(EvaPlan& plan)
{
    CEntityKey sourceKey = kNoEntity;
    plan.TryGetEntityKeyParameter(MachiningPassesIn, sourceKey);
    CEntityHolderR<CPlanBase> source(plan.GetDatabase(), sourceKey);
    return source->GetOutputKey(0);
}

EvaTrimPassesToSurfacePlan::EvaTrimPassesToSurfacePlan(CEntityDatabase& database,
                                                       CEntityKey planKey)
    : EvaMachiningBasePlan(database, planKey)
{
}

bool EvaTrimPassesToSurfacePlan::TrimInputPasses(LiveWorkUnit& unit)
{
    if (!CheckProtectedSurfacesToolAxis())
        return false;
    CEntityHolderR<CMachiningPassesCollection> source(&Database(), SourcePassesOf(*this));
    ShareSourceAdjacency(Database(), GetPlan().FindOutputKey(MachiningPasses), *source, false);
    ShareSourceAdjacency(Database(), GetPlan().FindOutputKey(TrimPlanParam::TrimmedOutPasses),
                         *source, true);

    ToolBoxSet* boundaries =
        GetBoolParameter(EnableTrimToBoundaries) ? &TrimBoundaryBoxSet() : nullptr;
    if (boundaries)
        boundaries->BuildToolBoxSetRoundEverything(true, kAutomaticBoxSize, kBoxMargin);
    const std::vector<CEntityKey> keys = source->GetMembers().Elements();
    const std::size_t n = keys.size();
    // Without surfaces the trims left are the boundaries and the Z range:
    // with neither the plan hands its passes on untouched, which a user who
    // asked for a trim should hear.
    CEntityKey surfaces = kNoEntity;
    TryGetEntityKeyParameter(ProtectedSurfaces, surfaces);
    if (n > 0 && surfaces == kNoEntity && !GetBoolParameter(EnableTrimToBoundaries) &&
        !GetBoolParameter(EnableTrimToZRange)) {
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&Database(), PlanKey(), true);
        CLogFilePtr(kLogWarning, GetDatabase())
            .AppendString(MessageText(kMsgTrimPlanTrimsNothing,
                                      attributes->GetDisplayName().c_str(), static_cast<int>(n)));
    }
    // Level by level the trimmer hands the inputs out in its own order:
    // the level passes from the highest down, then every other pass.
    CSurfaceTrimmer& trimmer = surfaceTrimming.trimmer;
    const bool perLevel = trimmer.WorksPerLevel() && trimmer.InputCount() == n;
    for (std::size_t i = 1; i <= n; ++i) {
        const float done = static_cast<float>(i) / static_cast<float>(n);
        EntityList one(true);
        {
            LiveWorkUnit child(unit, done);
            one.Add(perLevel ? trimmer.GetInputToolpath(i - 1, child) : keys[i - 1]);
        }
        {
            LiveWorkUnit child(unit, done);
            TrimPasses(one, boundaries, child);
        }
        unit.SetProgress(done);
    }
    return true;
}

bool EvaTrimPassesToSurfacePlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    {
        LiveWorkUnit child(unit, 0.8f);
        if (!TrimInputPasses(child))
            return false;
    }
    if (GetBoolParameter(ShaftProfileEnable)) {
        LiveWorkUnit child(unit, 1.0f);
        ApplyShaftProfile(child);
    }
    return true;
}

EvaToolpathEditingPlan::EvaToolpathEditingPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaMachiningBasePlan(database, planKey)
{
}

bool EvaToolpathEditingPlan::SegmentPositionsAreValid(const std::vector<int>& indices,
                                                      const std::vector<double>& values,
                                                      std::int64_t segments)
{
    if (indices.size() != values.size() || indices.size() % 2 != 0)
        return false;
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const int index = indices[k];
        const double value = values[k];
        if (index < 0 || index >= segments || !(value >= 0.0 && value <= 1.0))
            return false;
        if (k > 0 && (index < indices[k - 1] || (index == indices[k - 1] && value < values[k - 1])))
            return false;
    }
    return true;
}

bool EvaToolpathEditingPlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    const bool shaftProfile = GetBoolParameter(ShaftProfileEnable);
    {
        LiveWorkUnit trimming(unit, shaftProfile ? 0.9f : 1.0f);
        CEntityHolderR<CMachiningPassesCollection> source(&Database(), SourcePassesOf(*this));

        if (GetBoolParameter(EnableTrimToParametricValues)) {
            IntList indices;
            RealList values;
            GetIntListParameter(TrimSegmentIndices, indices);
            GetRealListParameter(TrimSegmentParametricValues, values);
            const std::int64_t segments = CountRunSegments(Database(), source->GetMembers());
            if (!SegmentPositionsAreValid(indices.Elements(), values.Elements(), segments))
                return false;
        }

        CEntityKey trimPlan = kNoEntity;
        TryGetEntityKeyParameter(TrimBoundaries, trimPlan);
        CEntityKey boundaries = kNoEntity;
        {
            CEntityHolderR<CPlanBase> plan(&Database(), trimPlan);
            boundaries = plan->FindOutputKey(kOutputBoundaries);
        }
        CreateToolBoxFragsHolder(m_trimBoundaries, Database(), boundaries, kIdentity);
        // Trimmed to no loop, every pass would go as lying outside the
        // loops, which tells the user to move loops there are none of.
        if (GetBoolParameter(EnableTrimToBoundaries) && m_trimBoundaries->frags.empty()) {
            CLogFilePtr(kLogError, GetDatabase())
                .AppendString(MessageText(kMsgTrimBoundariesHoldNone));
            throw CPlanAbortException(kMsgTrimBoundariesHoldNone);
        }
        m_trimBoundaries->BuildToolBoxSetRoundEverything(true, kAutomaticBoxSize, kBoxMargin);

        {
            CEntityHolderW<CMachiningPassesCollection> output;
            output.Attach(&Database(), GetPlan().FindOutputKey(MachiningPasses));
            output->fragAdjacencyKey = source->fragAdjacencyKey;
        }
        TrimPasses(source->GetMembers(), m_trimBoundaries.Get(), trimming);
    }
    if (shaftProfile) {
        LiveWorkUnit shaft(unit, 1.0f);
        const float margin = GetModelMargin(GetCutter(), 0);
        {
            LiveWorkUnit child(shaft, 0.1f);
            Surfaces().PrepareForPlan(*this, BoundaryToolBoxSet().region, margin, false, child);
        }
        LiveWorkUnit child(shaft, 1.0f);
        ApplyShaftProfile(child);
    }
    return true;
}
