#include "PostProcessing/PostProcessorExecute.h"

#include <utility>

CPostProcessorExecute::CPostProcessorExecute(bool visible, CString description, CString fileName,
                                             CString name)
    : CPostProcessorExecuteBase(kPostTypePull, visible, std::move(description), std::move(fileName),
                                std::move(name))
{
}

bool CPostProcessorExecute::Run(LiveWorkUnit&, const EntityList&, std::int32_t, const CString&)
{
    return false;
}

bool CPostProcessorExecute::DefinePreamble(CMacroEnvironment&)
{
    return true;
}
