#include "Machining/Tools/Material.h"

#include "Machining/Tools/ToolDefinitions.h"

CString CMaterial::GetCuttingSpeedText() const
{
    return ToolLengthText(CuttingSpeed);
}
