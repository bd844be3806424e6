#pragma once
#include <array>
#include <cstdint>

#include "PostProcessing/PostProcessorExecuteBase.h"

class CMacroFunction;

// The post-processor of registry types 0, 3 and 4: a post program that
// either writes the whole output in one call of its "ppWriteToolpath"
// (type 0) or receives one handler call per toolpath event (types 3 and 4,
// the latter for toolsheets). Every program of this kind sees a preamble of
// integer constants: plan parameter ids and linking plan kinds. One thread,
// the one that made it.
class CMacroPostProcessor : public CPostProcessorExecuteBase
{
public:
    // The handlers of the event walk, resolved afresh for every walk.
    static constexpr std::size_t kHandlerCount = 34;

    CMacroPostProcessor(std::int32_t type, bool visible, CString description, CString fileName,
                        CString name);
    ~CMacroPostProcessor() override;

    // False for a type other than 0, 3 and 4, and for a post-processor that
    // is not open; a run-time error of the program raises.
    bool Run(LiveWorkUnit& unit, const EntityList& toolpaths, std::int32_t units,
             const CString& fileName) override;
    bool DefinePreamble(CMacroEnvironment& environment) override;

    // Calls "ppWriteToolpath" (toolpath keys, file name, units) and closes
    // what the program left open; true when it answered true.
    bool RunWriteToolpath(LiveWorkUnit& unit, const EntityList& toolpaths, std::int32_t units,
                          const CString& fileName);
    // Placeholder: the walk that raises the program's handlers per toolpath
    // event is not built yet; it answers false and calls nothing.
    bool RunPushWalk(LiveWorkUnit& unit, const EntityList& toolpaths, std::int32_t units,
                     const CString& fileName);

private:
    std::array<CMacroFunction*, kHandlerCount> m_handlers{};  // null: no such handler
    bool m_lastPositionValid = false;
    std::array<double, 6> m_lastPosition{};  // position and tool axis last written
};
