#pragma once
#include <cstdint>

#include "Display/EvaLineCollections.h"
#include "Display/ToolShape.h"
#include "Machining/Toolpath/FragPosition.h"

// The display evaluator of a toolpath collection (5104) or a passes
// collection (5108): the boundary collection's drawing of its frags in the
// colours of the first frag, ticks along the tool axis at every vertex of
// five-axis toolpaths in modes 19 and 20, a start marker (a 4 x 4 square
// with its diagonals at the first point, square to the tool axis, under the
// collection's own pick name; toolpath collections only), and a partial
// display that hands its visitors the tool shape where the replay ends and
// the toolpath between the replay's start and end. One thread.
class EvaToolpathCollection : public EvaDrawTessBoundaryCollection
{
public:
    // A replay end or start: a place on the frag of the index.
    struct SReplayPosition
    {
        FragPosition position;
        std::int32_t fragIndex = 0;
    };

    EvaToolpathCollection(CEntityDatabase& database, const CEntityKey& key,
                          std::int32_t primaryMode, std::int32_t secondaryMode, std::int32_t depth);
    ~EvaToolpathCollection() override;

    // Switching on loads the tool shape when it is not, and resets the
    // replay when it was off; answers whether the flag changed.
    bool SetPartialDisplay(bool partial) override;
    void UpdateMembers(bool release) override;
    std::int32_t DrawMembers(CTessDisplay& context, float scale, bool renderMode,
                             std::int32_t restart, std::int32_t pass) override;
    void VisitMembersClipped(CClippedPointVisitor& visitor) override;
    void VisitMembers(CPointVisitor& visitor) override;

    // Whether the first frag's toolpath has one tool axis a point. A frag
    // without toolpath raises 5718.
    bool HasToolAxes() const;
    // Both replay positions to the first frag's own start.
    void ResetReplay();

    const CToolShape& GetToolShape() const { return m_toolShape; }
    const Cxyz<double>& GetToolAxis() const { return m_toolAxis; }
    float GetTickLength() const { return m_tickLength; }
    SReplayPosition& ReplayStart() { return m_replayStart; }
    SReplayPosition& ReplayEnd() { return m_replayEnd; }

private:
    void LoadToolShape(bool onlyWithToolSettings);
    void ComputeToolAxis();
    void DecideTickLength(float scale);
    void DrawStartMarker(CTessDisplay& context);
    void VisitPartial(CPointVisitor& visitor);
    bool HasToolRotation() const;

    CToolShape m_toolShape;
    std::int32_t m_toolStyles[3] = {1, 1, 1};
    SReplayPosition m_replayEnd;
    SReplayPosition m_replayStart;
    Cxyz<double> m_toolAxis{0, 0, 1};
    double m_toolAngles[3] = {0, 0, 0};
    float m_tickLength = 0;
    std::int32_t m_lastDisplayMode = -1;
};
