#include "plans/Framework/ParameterCall.h"

#include "plans/Framework/ParameterFactory.h"

CString MakeParameterCall(std::int32_t parameterId)
{
    return CParameterFactory::Instance()->GetName(parameterId) + "()";
}

CString MakeEntityVariableName(std::int32_t parameterId)
{
    return "ek" + CParameterFactory::Instance()->GetName(parameterId);
}
