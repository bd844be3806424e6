#pragma once
#include <cstdint>

#include "Display/EvaTessArea.h"
#include "Evaluator/EvaluatorHolder.h"

class CTessSurfaceCollection;

// The area evaluator of a surface collection: its members are the area
// evaluators of the collection's surfaces. The rotation form builds them at
// once and gathers the collection's toolpath frags into one tool box set
// over a horizontal stock model; it is the base of the triangle box set.
// Short-lived, one thread; destroy it on the thread that built it. A frag
// tool box that cannot be made raises 5715 rather than lose the frags.
class EvaSurfaceCollection : public EvaTessArea
{
public:
    // Members are made later, by UpdateMembers.
    EvaSurfaceCollection(CEntityDatabase& database, const CEntityKey& key, std::int32_t primaryMode,
                         std::int32_t secondaryMode, std::int32_t depth);
    // Members are made at once with the rotation; a member without a display
    // evaluator raises 5715, the members before it kept.
    EvaSurfaceCollection(CEntityDatabase& database, const CEntityKey& key,
                         const Quaternion& rotation, std::int32_t depth);
    ~EvaSurfaceCollection() override;

    // No members and no frag tool box.
    bool IsEmpty() const override;
    // Prepares every member area.
    void PrepareVertices() override;

    const CTessSurfaceCollection* GetSurfaceCollection() const { return m_surfaces; }
    const CEvaluatorHolder& GetFragToolBox() const { return m_fragToolBox; }

private:
    void BuildMembers(const Quaternion& rotation);

    const CTessSurfaceCollection* m_surfaces = nullptr;
    CEvaluatorHolder m_fragToolBox;
};
