#pragma once
#include <cstdint>

#include "Display/EvaTessBase.h"
#include "Machining/Toolpath/FragQueries.h"

class CFragIterator;
class CGeometrySink;
class CTessDisplay;
class CTessDisplayDrawBase;

// The evaluator of one toolpath frag, made by the evaluator factory for type
// 5087: the frag's queries (CFragQueries, which everything below the display
// uses) and its drawing as a display evaluator, by display mode, in the
// colour index of its toolpath's kind of move. One thread, the one whose GL
// context is current while it draws.
class EvaToolpathFrag : public EvaTessBase, public CFragQueries
{
public:
    // The options creator's form (display modes) and the general creator's
    // (view rotation); an entity that is not a frag raises 5726, a frag
    // without a toolpath 5718.
    EvaToolpathFrag(CEntityDatabase& database, const CEntityKey& key, std::int32_t primaryMode,
                    std::int32_t secondaryMode, std::int32_t depth);
    EvaToolpathFrag(CEntityDatabase& database, const CEntityKey& key, const Quaternion& rotation,
                    std::int32_t depth);
    ~EvaToolpathFrag() override;

    // From the own start to the own end, not flattened.
    void Draw(CTessDisplayDrawBase& context, float scale) override;
    // Render with the frag flattened to height 0 when asked: renderMode clear
    // is picking, and the frag's pick name is pushed around the drawing.
    void DrawPicked(CTessDisplay& context, float scale, bool renderMode, bool flatten);
    // From one position to another in the frag's own direction, by the
    // display mode of the scale: 3 the vertices as points (the whole frag),
    // 4 and 19 lines and arcs, 5 dashed, 6 and 20 with an arrow head on every
    // segment, any other nothing.
    void DrawRange(CTessDisplayDrawBase& context, float scale, const FragPosition& from,
                   const FragPosition& to, bool flatten);
    // The frag's points in its own direction, unrotated and not flattened,
    // tagged with the grid index of each segment's end.
    void WriteGeometry(CGeometrySink& sink) override;
    void VisitPoints(CPointVisitor& visitor) override;
    // The same with every point at height 0 when flat.
    void VisitFlat(CPointVisitor& visitor, bool flat);

private:
    void DrawFragRange(CTessDisplayDrawBase& context, const FragPosition& from,
                       const FragPosition& to, std::int32_t colour, bool flatten) const;
};

// The colour index in which the moves of a toolpath kind are drawn; arcs
// take the next index.
std::int32_t MoveColourIndexOfToolpathType(std::int32_t toolpathType);

// The rest of a walk into the open line strip of the context in the colour
// index (arcs in the next one), each segment's end feed factor as the element
// value; lines turned by the rotation unless it is the identity, arcs as they
// lie; arcs of no known form are left out. The strip is ended afterwards.
void DrawWalkSegments(CFragIterator& walk, CTessDisplayDrawBase& context,
                      const Quaternion& rotation, std::int32_t colour);
// The vertices of the rest of a walk as points, turned by the rotation
// unless it is the identity: element 1 for arcs, 0 for lines.
void DrawWalkPoints(CFragIterator& walk, CTessDisplayDrawBase& context, const Quaternion& rotation);
