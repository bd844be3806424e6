/*
 * Builds the area evaluators of a surface collection and sets its toolpath frags apart for one
 * shared tool box set. The rotation constructor calls BuildMembers last, once the base has its
 * rotation and m_surfaces is cast. Surfaces go through the evaluator factory into the base's
 * member list, while the frags end up in m_fragToolBox, outside that list, so a walk by GetCount
 * does not meet them.
 */
#include "Display/EvaSurfaceCollection.h"

#include "Core/RotationAngles.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/HorizStockModelCreator.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/TessSurfaceCollection.h"

namespace {
// The chord tolerance of the stock model the frags stand for.
constexpr float kFragChordTolerance = 0.02f;  // mm
}  // namespace

EvaSurfaceCollection::EvaSurfaceCollection(CEntityDatabase& database, const CEntityKey& key,
                                           std::int32_t primaryMode, std::int32_t secondaryMode,
                                           std::int32_t depth)
    : EvaTessArea(database, key, primaryMode, secondaryMode, depth),
      m_surfaces(dynamic_cast<const CTessSurfaceCollection*>(GetEntity()))
{
}

EvaSurfaceCollection::EvaSurfaceCollection(CEntityDatabase& database, const CEntityKey& key,
                                           const Quaternion& rotation, std::int32_t depth)
    : EvaTessArea(database, key, rotation, depth),
      m_surfaces(dynamic_cast<const CTessSurfaceCollection*>(GetEntity()))
{
    BuildMembers(rotation);
}

EvaSurfaceCollection::~EvaSurfaceCollection() = default;

void EvaSurfaceCollection::BuildMembers(const Quaternion& rotation)
{
    if (!m_surfaces)
        return;
    EntityList frags(false);
    for (CEntityKey member : m_surfaces->GetMembers().Elements()) {
        // Only the key is gathered here: the tool box is made once, after the loop, from all the
        // frags together.
        if (GetDatabase().GetEntityStore().GetEntityType(member) == kTypeToolpathFrag) {
            frags.Add(member);
            continue;
        }
        Quaternion orientation = rotation;
        EvaluatorHolder<EvaTessBase> holder;
        holder.Assign(CreateEvaluator(GetDatabase(), member, orientation, GetDepth()));
        AppendMember(std::move(holder));
    }
    if (frags.IsEmpty())
        return;
    // The frags stand for a horizontal stock model in the collection's own
    // frame, turned after the view.
    const Quaternion frame = QuaternionMultiply(
        rotation, QuaternionFromEulerAngles({m_surfaces->GetARotation(), m_surfaces->GetBRotation(),
                                             m_surfaces->GetCRotation()}));
    m_fragToolBox = CEvaluatorHolder(CreateToolBoxHorizStockModelEvaluator(
        GetDatabase(), frags, kFragChordTolerance, frame, GetDepth()));
    if (!m_fragToolBox)
        ThrowEvaluatorWrongType();
}

bool EvaSurfaceCollection::IsEmpty() const
{
    // A collection of frags alone has GetCount() 0 and is still not empty.
    return GetCount() == 0 && !m_fragToolBox;
}

void EvaSurfaceCollection::PrepareVertices()
{
    // Members that are not areas are passed over, and the frag tool box is not touched.
    for (std::uint64_t i = 0; i < GetCount(); ++i)
        if (auto* area = dynamic_cast<EvaTessArea*>(GetMember(i)))
            area->PrepareVertices();
}
