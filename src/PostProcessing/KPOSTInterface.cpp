#include "PostProcessing/KPOSTInterface.h"

bool CKPOSTInterface::GetPostProcessors(std::vector<CKPOSTPostProcessor>& list)
{
    list.clear();
    return false;
}
