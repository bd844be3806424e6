#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Core/RotationAngles.h"
#include "Core/ValueList.h"
#include "Machining/Toolpath/ToolpathBuffer.h"
#include "PostProcessing/PostProcessorExecuteBase.h"
#include "PostProcessing/PushWalkSupport.h"  // SArcEventLists

class ArcSpan3D;
class CMacroFunction;
class EvaPlan;

// An integer constant of the preamble every macro post program sees.
struct SPreambleConstant
{
    const char* name;
    std::int32_t value;
};
// The plan parameter ids and linking plan kinds of the preamble, in the
// order they are declared.
std::span<const SPreambleConstant> MacroPreambleConstants();
// Declares the constant in the environment on its own, so that one clashing
// with a name of the program's includes does not keep the others out.
void CompilePreambleConstant(CMacroEnvironment& environment, const SPreambleConstant& constant);

// The post-processor of registry types 0, 3 and 4: a post program that
// either writes the whole output in one call of its "ppWriteToolpath"
// (type 0) or receives one handler call per toolpath event (types 3 and 4,
// the latter for toolsheets). Every program of this kind sees a preamble of
// integer constants: plan parameter ids and linking plan kinds. One thread,
// the one that made it.
class CMacroPostProcessor : public CPostProcessorExecuteBase
{
public:
    // The handlers of the event walk, in the order they are resolved, afresh
    // for every walk.
    enum EHandler : std::size_t
    {
        kTapefile,
        kTapefileBegin,
        kTapefileEnd,
        kToolpath,
        kToolpathBegin,
        kToolpathEnd,
        kMultiAxisToolpathBegin,
        kMultiAxisToolpathEnd,
        kFrag,
        kFragBegin,
        kFragEnd,
        kSetFeedrate,
        kGoto,
        kGeneralArc,
        kGotoHArc,
        kGotoHArcBegin,
        kGotoHArcEnd,
        kGotoHelix,
        kGotoHelixBegin,
        kGotoHelixEnd,
        kGotoVArc,
        kGotoVArcBegin,
        kGotoVArcEnd,
        kMultiAxisGoto,
        kCycleSpotDrilling,
        kCycleSpotDrillingWithDwell,
        kCycleDeepDrilling,
        kCycleFastDeepDrilling,
        kCycleReaming,
        kCycleReamingWithDwell,
        kCycleTapping,
        kCycleBoring,
        kCycleFineBoring,
        kCycleBoreMilling,
        kHandlerCount
    };
    static const char* HandlerName(EHandler handler);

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
    // Walks the toolpaths and calls the program's handler of every event it
    // defines; the first false answer ends the walk with false. Files the
    // program left open are closed when the walk ends without an exception.
    bool RunPushWalk(LiveWorkUnit& unit, const EntityList& toolpaths, std::int32_t units,
                     const CString& fileName);
    // Looks every handler up in the program; the walk does so at its start.
    bool ResolveHandlers();
    bool WalkTapefile(LiveWorkUnit& unit, const EntityList& toolpaths, std::int32_t units,
                      const CString& fileName);
    bool WalkToolpath(LiveWorkUnit& unit, CEntityKey toolpathPlan);
    // A, B and C are the tool rotation in radians, R the rotation they make.
    bool WalkFrag(const CToolpathBuffer::FragListEntry& frag, const SAngleTriple& angles,
                  const Quaternion& rotation);
    bool WalkMultiAxisFrag(const CToolpathBuffer::FragListEntry& frag, const Quaternion& rotation);
    bool WalkDrillingToolpath(LiveWorkUnit& unit, CEntityKey toolpathPlan);

    // One circular move in machine coordinates, as the program's arc events
    // or as straight moves along it.
    bool OutputArc(const Cxyz<double>& start, const Cxyz<double>& centre, const Cxyz<double>& end,
                   double radius, const Cxyz<double>& axis, bool planar, double feed);
    bool OutputHorizontalArc(const Cxyz<double>& start, const Cxyz<double>& centre,
                             const Cxyz<double>& end, double radius, const Cxyz<double>& axis,
                             bool planar, double feed);
    bool OutputVerticalArc(const Cxyz<double>& start, const Cxyz<double>& centre,
                           const Cxyz<double>& end, double radius, const Cxyz<double>& axis,
                           double feed);
    bool LineariseArc(const ArcSpan3D& span, double radius, double feed);

    // Null when there is no such handler.
    CMacroFunction* Handler(EHandler handler) const { return m_handlers[handler]; }
    // True without the handler; false when it declares more parameters than
    // the event passes (logged), when it is refused or when its run is ended.
    // It receives as many leading arguments as it declares.
    bool CallHandler(EHandler handler, MList* result, std::initializer_list<MList*> arguments);
    bool CallHandler(EHandler handler, MList* result, std::span<MList* const> arguments);
    // The bool handlers: a call that ran and answered true.
    bool CallBoolHandler(EHandler handler, std::initializer_list<MList*> arguments);
    bool CallBoolHandler(EHandler handler, std::span<MList* const> arguments);
    bool CallGoto(const Cxyz<double>& position, double feed, std::int32_t moveCode);

private:
    struct SDrillingCycle;
    struct SCycleLists;
    bool OutputDrillingCycle(EvaPlan& drilling, const SDrillingCycle& cycle,
                             const Quaternion& rotation);
    // Whether the post mills the drilling plan's holes by its own moves
    // rather than a cycle handler's.
    bool EmulatesBoreMilling(EvaPlan& drilling);
    bool OutputBoreMillingCycle(EvaPlan& drilling, const SDrillingCycle& cycle,
                                const Quaternion& rotation);
    bool EmulatedGoto(const Cxyz<double>& point, std::int32_t feedKind, const Quaternion& rotation);
    bool EmulatedHelixTurn(const Cxyz<double>& centre, double radius, double step,
                           const Quaternion& rotation);
    void LogMissingHandler(EHandler handler) const;
    void SetLastPosition(const Cxyz<double>& position, const Cxyz<double>& axis);
    CEntityDatabase& Database() const;

    std::array<CMacroFunction*, kHandlerCount> m_handlers{};  // null: no such handler
    bool m_lastPositionValid = false;
    std::array<double, 6> m_lastPosition{};  // position and tool axis last written, stored frame
    // The lists of the commonest events, kept to spare their allocation per move.
    PointList m_point, m_axis;
    RealList m_feed;
    IntList m_moveCode;
    // Those of the arc events, and the answer of a bool handler.
    SArcEventLists m_arc;
    RealList m_arcFeed;
    PointList m_arcAxis;
    BoolList m_answer;
};
