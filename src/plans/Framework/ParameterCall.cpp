#include "plans/Framework/ParameterCall.h"

CString MakeParameterCall(std::int32_t parameterId)
{
    switch (parameterId) {
    case 6832:
        return "MachiningPasses()";
    case 7445:
        return "ToolpathNumber()";
    default:
        return "()";
    }
}
