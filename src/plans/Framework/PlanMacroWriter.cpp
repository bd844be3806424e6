#include "plans/Framework/PlanMacroWriter.h"

bool WritePlanMacro(CEntityDatabase&, CEntityKey, std::FILE*)
{
    return false;
}
