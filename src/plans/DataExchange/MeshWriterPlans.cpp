/*
 * Exports the triangles of tessellated surfaces to a RAW or an STL file. Both evaluators take the
 * plans named by the input, go from each suitable plan to its tessellation collection, and from
 * there to the surfaces and their facets, using the same visiting functions. They differ in when
 * the file is made: the RAW evaluator opens it first and writes surface by surface, while the STL
 * evaluator gathers the facets and opens it only if there is something to write. In both, an
 * exception after opening discards the file and is passed on.
 */
#include "plans/DataExchange/MeshWriterPlans.h"

#include <functional>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/Messages.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Display/EvaTessBase.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/BoxSet/BoxSetFuncs.h"
#include "Machining/BoxSet/MeshExportVisitors.h"
#include "PostProcessing/OutputFile.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanWords.h"
#include "plans/Utility/PlanOfPlans.h"

namespace {
using namespace MeshWriterParam;

const CMacroType kString{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};

void DeclareMeshWriterParameters(CPlanBase& plan)
{
    const SPlanWords& words = PlanWords();
    plan.DeclareInput(Entities, kInputDependent, kNoEntity, false, words.undocumentedParameter);
    // The default is an expression put together as text, which is why the extension carries its
    // own quotes. The call for the plan instance gives plans with different instance numbers
    // different file names.
    const CString fileName = "GetProjectDirectory() + GetProjectPrefix() + IntToStringEx(" +
                             MakeParameterCall(kParamPlanInstance) + ", 2) + \".wrl\"";
    plan.DeclareParameter(FileName, kString, kUnitFileText, fileName, words.alwaysTrue,
                          words.alwaysTrue, "A filename.", 0);
}

// Plans of other types among the input are passed over without a message. A type added here must
// have an output under the id Tessellations, because VisitTessellations looks it up without a
// further check.
bool HasTessellations(std::int32_t planType)
{
    return planType == kTypeStockModelPlan || planType == kTypeSurfaceTessellationPlan ||
           planType == kTypeFilletSurfacesPlan;
}

// The Tessellations collection of each stock model, surface tessellation and
// fillet surfaces plan, in the plans' order, each under a child unit.
void VisitTessellations(CEntityDatabase& database, const EntityList& plans, LiveWorkUnit& unit,
                        const std::function<void(CEntityKey, LiveWorkUnit&)>& visit)
{
    const std::vector<CEntityKey>& keys = plans.Elements();
    const std::size_t n = keys.size();
    for (std::size_t i = 0; i < n; ++i) {
        {
            // The plan stays held for reading while its surfaces are visited, and the child unit
            // ends before the parent's progress is set.
            CEntityHolderR<CPlanBase> plan(&database, keys[i]);
            if (HasTessellations(plan->GetPlanType())) {
                const CEntityKey tessellations = plan->FindOutputKey(Tessellations);
                // The child's figure equals the progress set after this plan: for the second of
                // four plans both are 0.5. Dividing by n is sound since the loop body does not run
                // when n is 0.
                LiveWorkUnit child(unit, static_cast<float>(i + 1) / static_cast<float>(n));
                visit(tessellations, child);
            }
        }
        unit.SetProgress(i + 1, n);
    }
    unit.SetProgress(1.0f);
}

void VisitCollection(CEntityDatabase& database, CEntityKey collection, LiveWorkUnit& unit,
                     const std::function<void(CEntityKey)>& visit)
{
    // The member list is copied out so that the collection's holder is released before the visits,
    // which may take long and open other entities.
    EntityList members(false);
    {
        CEntityHolderR<CTessSurfaceCollection> surfaces(&database, collection);
        members = surfaces->GetMembers();
    }
    const std::vector<CEntityKey>& keys = members.Elements();
    for (std::size_t k = 0; k < keys.size(); ++k) {
        visit(keys[k]);
        unit.SetProgress(k + 1, keys.size());
    }
}

// A template, so that both writers share this path without a common base class.
template <class W> void VisitSurfaceFacets(W& writer, CEntityDatabase& database, CEntityKey surface)
{
    // The identity rotation leaves the facets in the orientation they are stored in.
    Quaternion identity{0, 0, 0, 1};
    CEntityKey key = surface;
    CEvaluatorHolder evaluator(CreateEvaluator(database, key, identity, 0));
    // The pointer belongs to the evaluator in the holder and is used only while that lives. An
    // entity that is no tessellation raises an exception instead of being skipped, so the export
    // stops rather than leaving a surface out unnoticed.
    EvaTessBase* area = dynamic_cast<EvaTessBase*>(evaluator.Get());
    if (!area)
        ThrowSourceLocationException(kMsgUnspecifiedException);
    VisitTessAreaTriangles(writer, area);
}

}  // namespace

CRAWWriterPlan::CRAWWriterPlan() : CSimplePlan(kTypeRAWWriterPlan)
{
    DeclareMeshWriterParameters(*this);
}

CSTLWriterPlan::CSTLWriterPlan() : CSimplePlan(kTypeSTLWriterPlan)
{
    DeclareMeshWriterParameters(*this);
}

EvaRAWWriterPlan::EvaRAWWriterPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

bool EvaRAWWriterPlan::Evaluate(LiveWorkUnit* workUnit)
{
    CEntityDatabase& database = Database();
    // Stands in when the caller passes no work unit, so the visiting functions can take a
    // reference and need no null test.
    LiveWorkUnit scratch;
    LiveWorkUnit& unit = workUnit ? *workUnit : scratch;
    const EntityList plans = MemberPlansOfInput(*this, Entities);
    // With no plans the result is true and no file is opened; the STL evaluator answers false in
    // the same case.
    if (plans.IsEmpty())
        return true;
    COutputFile output;
    output.OpenForWriting(GetStringParameter(FileName), AllowedOutputFolders(&database));
    // Opening stands before the try, so Discard runs only for a file that was opened. Closing
    // stands inside it, so a failed close discards the file too.
    try {
        CRAWTriangleWriter writer(output);
        VisitTessellations(database, plans, unit, [&](CEntityKey collection, LiveWorkUnit& child) {
            WriteSurfaceCollection(writer, collection, child);
        });
        output.CloseFile();
    } catch (...) {
        output.Discard();
        throw;
    }
    return true;
}

void EvaRAWWriterPlan::WriteSurfaceCollection(CRAWTriangleWriter& writer, CEntityKey collection,
                                              LiveWorkUnit& unit)
{
    VisitCollection(Database(), collection, unit,
                    [&](CEntityKey surface) { WriteSurface(writer, surface); });
}

void EvaRAWWriterPlan::WriteSurface(CRAWTriangleWriter& writer, CEntityKey surface)
{
    CEntityDatabase& database = Database();
    {
        // The name is kept in a separate attributes entity, which is released before the facets
        // are visited.
        const CEntityKey attributes = database.GetEntityStore().GetAttributesKey(surface);
        CEntityHolderR<CEntityAttributes> names(&database, attributes);
        writer.SetName(names->GetDisplayName());
    }
    VisitSurfaceFacets(writer, database, surface);
    // Written once per surface, before the next call of SetName replaces the name these triangles
    // belong to.
    writer.WriteTriangles();
}

EvaSTLWriterPlan::EvaSTLWriterPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

bool EvaSTLWriterPlan::Evaluate(LiveWorkUnit* workUnit)
{
    CEntityDatabase& database = Database();
    LiveWorkUnit scratch;
    LiveWorkUnit& unit = workUnit ? *workUnit : scratch;
    const EntityList plans = MemberPlansOfInput(*this, Entities);
    if (plans.IsEmpty())
        return false;
    const CString fileName = GetStringParameter(FileName);
    const std::vector<std::filesystem::path> allowed = AllowedOutputFolders(&database);
    // Refused before the facets are gathered, and again when the file is made.
    ResolveAllowedOutputPath(fileName, allowed);
    // The file name is declared before the writer and so outlives it, which keeps the characters
    // passed here valid.
    CSTLTriangleWriter writer(fileName.c_str());
    VisitTessellations(database, plans, unit, [&](CEntityKey collection, LiveWorkUnit& child) {
        CollectSurfaceCollection(writer, collection, child);
    });
    // Tested before the file is opened, so an export without facets leaves an existing file of
    // that name as it was.
    if (!writer.HasWholeFacets())
        return false;
    COutputFile output;
    output.OpenForWriting(fileName, allowed);
    try {
        writer.WriteTo(output);
        output.CloseFile();
    } catch (...) {
        output.Discard();
        throw;
    }
    return true;
}

// Only gathers: all facets of all surfaces stay in the writer until WriteTo, so memory use grows
// with the whole export.
void EvaSTLWriterPlan::CollectSurfaceCollection(CSTLTriangleWriter& writer, CEntityKey collection,
                                                LiveWorkUnit& unit)
{
    VisitCollection(Database(), collection, unit,
                    [&](CEntityKey surface) { CollectSurface(writer, surface); });
}

void EvaSTLWriterPlan::CollectSurface(CSTLTriangleWriter& writer, CEntityKey surface)
{
    VisitSurfaceFacets(writer, Database(), surface);
}
