#include "plans/Framework/EmptyInputs.h"

#include <cctype>

#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/EntityDatabase.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/Framework/PlanBase.h"

bool InputHoldsNothing(CEntityDatabase& database, CEntityKey key)
{
    if (key == kNoEntity)
        return true;
    const CDtbObjectPtrR<CEntityBase> entity = database.AcquireForRead(key, true);
    const auto* collection = dynamic_cast<const CEntityCollection*>(entity.Get());
    return collection && collection->GetMembers().IsEmpty();
}

bool IsOptionalInput(const CPlanBase& plan, const CString& name)
{
    const CString test = "IsNullKey(" + name + "()";
    for (const auto& [id, definition] : plan.Definitions())
        for (const CString* text :
             {&definition.defaultText, &definition.validationText, &definition.enabledText})
            if (text->find(test) != CString::npos)
                return true;
    return false;
}

namespace {
// Whether a parameter text calls the function of that name, as it reads an
// input: the whole name, then an empty argument list.
bool CallsFunction(const CString& text, const CString& name)
{
    for (std::size_t at = text.find(name); at != CString::npos; at = text.find(name, at + 1)) {
        const auto before = static_cast<unsigned char>(at == 0 ? ' ' : text[at - 1]);
        std::size_t after = at + name.size();
        while (after < text.size() && text[after] == ' ')
            ++after;
        if (!std::isalnum(before) && before != '_' && text.compare(after, 2, "()") == 0)
            return true;
    }
    return false;
}
}  // namespace

std::vector<CString> EmptyInputNames(CEntityDatabase& database, const CPlanBase& plan,
                                     const std::function<bool(const CString&)>& filled,
                                     std::int32_t failedRead)
{
    const CParameterDefinition* read = failedRead != 0 ? plan.FindParameter(failedRead) : nullptr;
    // An optional input's emptiness explains a failure only when nothing
    // else does.
    std::vector<CString> named, needed, optionalOnes;
    for (const CPlanIORecord& input : plan.Inputs()) {
        if (!InputHoldsNothing(database, input.key))
            continue;
        const CString name =
            CParameterFactory::Instance()->GetName(static_cast<std::int32_t>(input.parameterId));
        if (name.empty() || (filled && filled(name)))
            continue;
        if (read && (static_cast<std::int32_t>(input.parameterId) == failedRead ||
                     CallsFunction(read->defaultText, name)))
            named.push_back(name);
        (IsOptionalInput(plan, name) ? optionalOnes : needed).push_back(name);
    }
    if (!named.empty())
        return named;
    return needed.empty() ? optionalOnes : needed;
}

CString RecordMissingText(const std::vector<CString>& emptyInputs)
{
    CString text = MessageText(kMsgRecordNotOfExpectedType);
    if (emptyInputs.empty())
        return text;
    CString names;
    for (const CString& name : emptyInputs)
        names += (names.empty() ? "" : ", ") + name;
    text += emptyInputs.size() == 1 ? " (input " + names + " is empty)"
                                    : " (inputs " + names + " are empty)";
    return text;
}
