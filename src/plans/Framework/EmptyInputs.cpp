#include "plans/Framework/EmptyInputs.h"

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

std::vector<CString> EmptyInputNames(CEntityDatabase& database, const CPlanBase& plan,
                                     const std::function<bool(const CString&)>& filled)
{
    // An optional input's emptiness explains a failure only when nothing
    // else does.
    std::vector<CString> needed, optionalOnes;
    for (const CPlanIORecord& input : plan.Inputs()) {
        if (!InputHoldsNothing(database, input.key))
            continue;
        const CString name =
            CParameterFactory::Instance()->GetName(static_cast<std::int32_t>(input.parameterId));
        if (name.empty() || (filled && filled(name)))
            continue;
        (IsOptionalInput(plan, name) ? optionalOnes : needed).push_back(name);
    }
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
