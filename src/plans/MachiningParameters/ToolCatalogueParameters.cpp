/*
 * Declares the parameters that record which catalogue entries a plan's cutter and holder were
 * loaded from. Both entry points run through one table of rows, and an optional source expression
 * decides whether a default is a read from that plan or an empty value. The rows carry no checks
 * and are all enabled.
 */
#include "plans/MachiningParameters/ToolCatalogueParameters.h"

#include <optional>

#include "Core/NumberText.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "plans/Framework/PlanWords.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
using namespace MachParam;

// Without a source every default is the plan's own.
void DeclareRows(CPlanBase& plan, const std::optional<CString>& source)
{
    // Picks the default of one row: a read of the same id from the source, or the own text when
    // there is no source. The evaluate prefix has to match the row's type, such as EvaluateSL for
    // a string list.
    const auto inheritOr = [&](const char* evaluate, std::int32_t id, const CString& own) {
        return source ? MakeInheritedText(evaluate, *source, id) : own;
    };
    const CString none = "\"\"";
    const CString noIndex = FormatInt(-1);
    const CString& undocumented = PlanWords().undocumentedParameter;
    // The first two rows bypass inheritOr, so they start empty even when a source is given. The
    // two holder lists are inherited together or start empty together, which keeps their entries
    // paired by position.
    const SParameterRow rows[] = {
        {ToolHolderCatalogue, MachType::String, kUnitPlain, none, "true", "true", undocumented},
        {ToolLibraryToolHolderID, MachType::Int, kUnitPlain, noIndex, "true", "true", undocumented},
        {DatabaseForTool, MachType::String, kUnitPlain,
         inheritOr("EvaluateS(", DatabaseForTool, none), "true", "true",
         "The catalogue that contains the loaded tool."},
        {DatabaseIDForTool, MachType::Int, kUnitPlain,
         inheritOr("EvaluateI(", DatabaseIDForTool, noIndex), "true", "true",
         "The index into the catalogue of the loaded tool."},
        {ToolLibraryCatalogue, MachType::String, kUnitPlain,
         inheritOr("EvaluateS(", ToolLibraryCatalogue, none), "true", "true",
         "The catalogue that holds the definition of the cutter in use."},
        {ToolLibraryToolTipID, MachType::Int, kUnitPlain,
         inheritOr("EvaluateI(", ToolLibraryToolTipID, noIndex), "true", "true",
         "The id of the loaded cutter in the tool library."},
        {DatabasesForHolder, MachType::StringList, kUnitPlain,
         inheritOr("EvaluateSL(", DatabasesForHolder, "[s: ]"), "true", "true",
         "The catalogues of the segments of the toolholder, one per segment. This is a 1:1 "
         "mapping with DatabaseIDsForHolder."},
        {DatabaseIDsForHolder, MachType::IntList, kUnitPlain,
         inheritOr("EvaluateIL(", DatabaseIDsForHolder, "[i: ]"), "true", "true",
         "The indices of the segments of the toolholder in their catalogues. This is a 1:1 "
         "mapping with DatabasesForHolder."},
    };
    DeclareParameterRows(plan, rows);
}
}  // namespace

void DeclareDefaultToolCatalogueParameters(CPlanBase& plan)
{
    DeclareRows(plan, std::nullopt);
}

void DeclareToolCatalogueParameters(CPlanBase& plan, const CString& source)
{
    DeclareRows(plan, source);
}
