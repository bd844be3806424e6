#include "plans/Framework/EmptyInputs.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/EntityDatabase.h"
#include "plans/Framework/FrameworkMessages.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/Framework/PlanBase.h"

bool InputHoldsNothing(CEntityDatabase& database, CEntityKey key)
{
    if (key == kNoEntity)
        return true;
    const CDtbObjectPtrR<CEntityBase> entity = database.AcquireForRead(key, true);
    // A plan without outputs (an edited passes plan whose OutputID names
    // none of its source's) gives the plans that read it nothing.
    if (const auto* plan = dynamic_cast<const CPlanBase*>(entity.Get()))
        return plan->Outputs().empty();
    const auto* collection = dynamic_cast<const CEntityCollection*>(entity.Get());
    return collection && collection->GetMembers().IsEmpty();
}

bool IsOptionalInput(const CPlanBase& plan, const CString& name)
{
    const CString test = "IsNullKey(" + name + "()";
    // A kind named after what an input holds, as an edit after its source's
    // strategy, cannot do without that input, whatever else guards it.
    if (const CParameterDefinition* strategy = plan.FindParameter(kParamStrategy))
        if (strategy->defaultText.find(name + "()") != CString::npos &&
            strategy->defaultText.find(test) == CString::npos)
            return false;
    for (const auto& [id, definition] : plan.Definitions())
        for (const CString* text :
             {&definition.defaultText, &definition.validationText, &definition.enabledText})
            if (text->find(test) != CString::npos)
                return true;
    return false;
}

std::vector<std::int32_t>
ParametersCalledIn(const CString& text, std::int32_t self,
                   const std::map<std::int32_t, CParameterDefinition>& definitions)
{
    std::vector<std::int32_t> called;
    for (const std::string_view name : NamesCalledIn(std::string_view(text.c_str(), text.size()))) {
        for (const auto& [id, definition] : definitions) {
            if (id != self && std::string_view(definition.GetName().c_str()) == name &&
                std::ranges::find(called, id) == called.end())
                called.push_back(id);
        }
    }
    return called;
}

std::vector<CString> EmptyInputNames(CEntityDatabase& database, const CPlanBase& plan,
                                     const std::function<bool(const CString&)>& filled,
                                     std::int32_t failedRead)
{
    const CParameterDefinition* read = failedRead != 0 ? plan.FindParameter(failedRead) : nullptr;
    // What the parameter reads, through the parameters it calls as well.
    std::vector<std::int32_t> called;
    if (read) {
        called = ParametersCalledIn(read->defaultText, failedRead, plan.Definitions());
        for (std::size_t k = 0; k < called.size(); ++k)
            if (const CParameterDefinition* next = plan.FindParameter(called[k]))
                for (const std::int32_t id :
                     ParametersCalledIn(next->defaultText, called[k], plan.Definitions()))
                    if (id != failedRead && std::ranges::find(called, id) == called.end())
                        called.push_back(id);
    }
    bool readsAnInput = false;
    // An optional input's emptiness explains a failure only when nothing
    // else does, and an input left out, which the plan may do without, only
    // when no input it was given holds nothing.
    std::vector<CString> named, given, needed, optionalOnes;
    for (const CPlanIORecord& input : plan.Inputs()) {
        const auto inputId = static_cast<std::int32_t>(input.parameterId);
        readsAnInput |=
            read && (inputId == failedRead || std::ranges::find(called, inputId) != called.end());
        if (!InputHoldsNothing(database, input.key))
            continue;
        const CString name =
            CParameterFactory::Instance()->GetName(static_cast<std::int32_t>(input.parameterId));
        if (name.empty() || (filled && filled(name)))
            continue;
        const auto id = static_cast<std::int32_t>(input.parameterId);
        if (read && (id == failedRead || std::ranges::find(called, id) != called.end()))
            named.push_back(name);
        (input.key != kNoEntity        ? given
         : IsOptionalInput(plan, name) ? optionalOnes
                                       : needed)
            .push_back(name);
    }
    if (!named.empty())
        return named;
    // A parameter that reads inputs, none of them empty, missed a record
    // inside what they hold: no empty input explains that.
    if (readsAnInput)
        return {};
    if (!given.empty())
        return given;
    return needed.empty() ? optionalOnes : needed;
}

namespace {
// What each input must hold, in the words of a macro that gives it.
struct SInputHolds
{
    const char* name;
    const char* holds;
};
constexpr SInputHolds kInputHolds[] = {
    {"Surfaces", "the model to machine (a loader's or tessellation's output)"},
    {"ConstraintBoundaries",
     "the boundaries to keep the passes to (a Boundaries plan, as BoundaryPlan makes)"},
    {"TrimBoundaries", "the boundaries to trim to (a Boundaries plan, as BoundaryPlan makes)"},
    {"DriveBoundaries",
     "the curves that drive the passes (a Boundaries plan, as BoundaryPlan makes)"},
    {"BoundariesIn", "the boundaries to work on (a Boundaries plan, as BoundaryPlan makes)"},
    {"MachiningPasses", "the passes to link (a passes plan that makes some)"},
    {"MachiningPassesIn", "the passes to work on (a passes plan that makes some)"},
    {"ToolpathIn", "the toolpath to read (a linking plan that makes one)"},
    {"PostProcessorToolpathsIn", "the toolpaths to post (linking plans that make them)"},
    {"DrillingPlansIn", "the holes to drill (a Folder of Drilling Data plans, of kind 5221)"},
};
}  // namespace

CString WhatInputHolds(const CString& name)
{
    for (const SInputHolds& input : kInputHolds)
        if (name == input.name)
            return input.holds;
    return MessageText(kMsgInputHoldsAPlansOutput);
}

CString RecordMissingText(const std::vector<CString>& emptyInputs)
{
    if (emptyInputs.empty())
        return MessageText(kMsgRecordNotOfExpectedType);
    CString text;
    for (const CString& name : emptyInputs)
        text += (text.empty() ? "" : " ") +
                MessageText(kMsgGiveTheEmptyInput, name.c_str(), WhatInputHolds(name).c_str());
    return text;
}
