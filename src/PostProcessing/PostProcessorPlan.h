#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Templates/TypedDtbObjectPtr.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

inline constexpr std::int32_t kParamPostProcessorToolpathsIn = 7344;
inline constexpr std::int32_t kParamTapeFileName = 6807;
inline constexpr std::int32_t kParamPostProcessorName = 6967;
inline constexpr std::int32_t kParamTapefileUnits = 6869;

// The plan that writes the toolpaths of its input plan into an NC tape file
// through a registered post-processor: its input, the post-processor's name,
// the tape file and its units. It makes no output entity: the file is
// written by the post program.
class CPostProcessorPlan : public CPlanBase
{
public:
    static constexpr std::int32_t kClassVersion = 2;

    CPostProcessorPlan();

    // The class version, then the plan record.
    void Save(EntityArchive& archive) override;
    // Versions 2 and 1 (whose retired output is dropped); another raises 5712.
    void Load(EntityArchive& archive) override;

protected:
    CPostProcessorPlan(std::int32_t kind, const CString& defaultPostProcessor);

private:
    void DeclareParameters(const CString& defaultPostProcessor);
};

// The plan that writes a toolsheet through a toolsheet post-processor.
class CToolsheetPlan : public CPostProcessorPlan
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    CToolsheetPlan();

    // Its own version before everything the post-processor plan stores.
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
};

// The plan named by a post-processor plan's input and its first output
// collection, held for reading while a run lasts so that neither changes
// under it. Raises the read-reference errors when either is missing.
struct SPostInput
{
    explicit SPostInput(EvaPlan& evaluator);

    CTypedDtbObjectPtrR<CPlanBase> plan;
    CTypedDtbObjectPtrR<CEntityCollection> toolpaths;
};

// TapefileUnits from the evaluator's cache, else evaluated and cached.
std::int32_t ReadTapefileUnits(EvaPlan& evaluator);

// Logs "Post processor "name" failed in step: reason." and answers false.
bool LogFailedPostStep(CEntityDatabase& database, const CString& postProcessor, const char* step,
                       const CString& reason);

// Runs the named post-processor over the keys of the input plan's first
// output collection: Open, SetOutput, ApplyUserParameters and Run, each only
// when the one before answered true. The input plan and the collection are
// held for reading until the run ends. A step that answers false fails the
// plan with a log line naming the post-processor, the step and its reason.
class EvaPostProcessorPlan : public EvaPlan
{
public:
    EvaPostProcessorPlan(CEntityDatabase& database, CEntityKey planKey) : EvaPlan(database, planKey)
    {
    }

    bool Evaluate(LiveWorkUnit* workUnit) override;

protected:
    // The units SetOutput is given; Run is given TapefileUnits.
    virtual std::int32_t OutputUnits(std::int32_t tapefileUnits) const { return tapefileUnits; }
};

// A toolsheet is laid out in millimetres whatever the tape file's units: its
// post program's "__ppUnits" is 0, and only Run hears of TapefileUnits.
class EvaToolsheetPlan : public EvaPostProcessorPlan
{
public:
    using EvaPostProcessorPlan::EvaPostProcessorPlan;

protected:
    std::int32_t OutputUnits(std::int32_t) const override { return 0; }
};
