#include "Database/InputFileProperties.h"

CInputFileProperties::~CInputFileProperties() = default;

bool CInputFileProperties::ShowProperties()
{
    return false;
}
