#pragma once
#include <cstdint>

#include "PostProcessing/PostProcessorExecuteBase.h"

// The post-processor of registry type 5: a post program with its own
// "ppMain" that pulls the moves of the toolpaths through callbacks. One
// thread, the one that made it.
// Placeholder: its preamble declares nothing yet and Run answers false
// without calling the program; opening, document types and user parameters
// work as for every post program.
class CPostProcessorExecute : public CPostProcessorExecuteBase
{
public:
    CPostProcessorExecute(bool visible, CString description, CString fileName, CString name);

    bool Run(LiveWorkUnit& unit, const EntityList& toolpaths, std::int32_t units,
             const CString& fileName) override;
    bool DefinePreamble(CMacroEnvironment& environment) override;
};
