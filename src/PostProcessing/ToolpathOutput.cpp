#include "PostProcessing/ToolpathOutput.h"

#include "Core/Exceptions.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/ToolpathEvaluator.h"
#include "Macro/RuntimeContext.h"

namespace {
// Toolpaths reach the post program in the frame of their collection.
constexpr std::int32_t kWalkRotated = 1;

// The argument lists of the post program's output functions, refilled for
// every call.
struct SOutputArguments
{
    explicit SOutputArguments(CEntityKey tapeFile) { file.Add(tapeFile); }

    void SetMove(const ToolpathSegment& segment)
    {
        index.Clear();
        index.Add(GetSegmentMoveClass(segment));
        fraction.Clear();
        fraction.Add(GetSegmentValue(segment));
        type.Clear();
        type.Add(GetSegmentToolpathType(segment));
    }
    static void Set(PointList& list, const Cxyz<double>& point)
    {
        list.Clear();
        list.Add(point);
    }

    EntityList file;
    PointList point, axis, centre, end;
    IntList index, type;
    RealList fraction, radius;
    BoolList helix;
};
}  // namespace

void OutputToolpath(CMacroRuntimeContext& context, CEntityKey tapeFile, CEntityKey toolpath)
{
    if (!context.Database())
        ThrowMacroRuntimeException(nullptr, 0);
    CToolpathEvaluator walker(context.Database(), toolpath, kWalkRotated);
    if (walker.fragCount == 0)
        return;
    const bool multiAxis = walker.CurrentFragHasAxisVectors();
    SOutputArguments a(tapeFile);
    auto outputPoint = [&](const Cxyz<double>& point, const Cxyz<double>& axis) {
        SOutputArguments::Set(a.point, point);
        if (multiAxis) {
            SOutputArguments::Set(a.axis, axis);
            context.CallFunction("OutputPointMultiAxis", nullptr,
                                 {&a.file, &a.point, &a.axis, &a.index, &a.fraction, &a.type});
        } else {
            context.CallFunction("OutputPoint", nullptr,
                                 {&a.file, &a.point, &a.index, &a.fraction, &a.type});
        }
    };
    a.SetMove(walker.segment);
    outputPoint(walker.segment.start, walker.segment.startAxis);
    do {
        const ToolpathSegment& segment = walker.segment;
        a.SetMove(segment);
        if (IsAnyArcKind(segment.kind)) {
            SOutputArguments::Set(a.point, segment.start);
            SOutputArguments::Set(a.centre, GetSegmentCentrePoint(segment));
            SOutputArguments::Set(a.end, segment.end);
            SOutputArguments::Set(a.axis, GetSegmentArcAxis(segment));
            a.radius.Clear();
            a.radius.Add(GetSegmentRadius(segment));
            a.helix.Clear();
            a.helix.Add(segment.kind == kSegmentHelix);
            context.CallFunction("OutputArc", nullptr,
                                 {&a.file, &a.point, &a.centre, &a.end, &a.axis, &a.radius,
                                  &a.helix, &a.index, &a.fraction, &a.type});
        } else {
            outputPoint(segment.end, GetSegmentEndAxis(segment));
        }
    } while (walker.Next());
}

bool ToolpathHasAxisVectors(CEntityDatabase& database, CEntityKey toolpath)
{
    const CToolpathEvaluator walker(&database, toolpath, kWalkRotated);
    return walker.fragCount != 0 && walker.CurrentFragHasAxisVectors();
}

Cxyz<double> GetFirstToolpathPoint(CEntityDatabase& database, CEntityKey toolpath)
{
    const CToolpathEvaluator walker(&database, toolpath, kWalkRotated);
    return walker.fragCount != 0 ? walker.segment.start : Cxyz<double>{};
}
