#pragma once
#include <cstdint>

#include "Display/EvaTessBaseCollection.h"

// The display evaluator of a collection of tessellated curves: drawn as the
// base collection draws, picked at the vertices and segments of its curves.
class EvaDrawCurveCollection : public EvaTessBaseCollection
{
public:
    EvaDrawCurveCollection(CEntityDatabase& database, const CEntityKey& key,
                           std::int32_t primaryMode, std::int32_t secondaryMode,
                           std::int32_t depth);

    // Every straight segment, and the ends and centre of every helical arc
    // (its start alone when its ends coincide); the ends of skipped
    // segments (flag part exactly 0x40000000) offer nothing.
    void AddPickCandidates(CSurfacePick& picker) override;
};

// The display evaluator of a boundary collection, whose members are toolpath
// frags: it takes the collection's rotation once the tool mode is set, and
// with tool mode 1 draws, visits and picks every frag flat, at the
// collection's Z offset. Members are culled one by one; the depth mask is
// left alone; nothing is drawn while partial display is on.
class EvaDrawTessBoundaryCollection : public EvaTessBaseCollection
{
public:
    // An entity that is not a boundary collection raises 5726 at the first
    // member update.
    EvaDrawTessBoundaryCollection(CEntityDatabase& database, const CEntityKey& key,
                                  std::int32_t primaryMode, std::int32_t secondaryMode,
                                  std::int32_t depth);

    bool IsPlain() const override { return !m_fragMode; }
    void UpdateMembers(bool release) override;
    std::int32_t DrawMembers(CTessDisplay& context, float scale, bool renderMode,
                             std::int32_t restart, std::int32_t pass) override;
    void VisitMembers(CPointVisitor& visitor) override;
    // The frags' straight segments, and the start, end and centre of their
    // helical arcs (the start alone when the ends coincide), under the
    // collection's rotation; plain and vertical arcs offer nothing.
    void AddPickCandidates(CSurfacePick& picker) override;
    // Reads the tool mode again; answers whether frag mode changed.
    bool RefreshFragMode() override;

    bool IsFragMode() const { return m_fragMode; }

private:
    bool m_fragMode = false;
    bool m_rotationTaken = false;
};
