/*
 * Draws and measures a collection by passing the work to one evaluator per member. UpdateMembers
 * builds the evaluators still lacking and spreads the override colours over them. DrawMembers
 * calls it first, except in GL select mode and in the transparent pass. The point visits take only
 * members already built, so an update must have come before them. m_nextMember keeps the place
 * where the last draw ended, which lets a later draw take up only what was added since.
 */
#include "Display/EvaTessBaseCollection.h"

#include <GL/gl.h>

#include <algorithm>

#include "Database/EntityDatabase.h"
#include "Display/TessDisplay.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Tessellation/ColorDefinition.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessGeometryBase.h"

namespace {
bool ModeSwitchesCullingOff(std::int32_t mode)
{
    return mode == 8 || mode == 9 || mode == 10 || mode == 16;
}

// Packs the signs into 0 to 7, x weighing 4, y 2 and z 1: (1, -2, 3) gives 4 + 0 + 1 = 5. A zero
// component counts as not positive.
int Octant(const Cxyz<float>& d)
{
    return 4 * (d.x > 0) + 2 * (d.y > 0) + (d.z > 0);
}
}  // namespace

EvaTessBaseCollection::EvaTessBaseCollection(CEntityDatabase& database, const CEntityKey& key,
                                             const Quaternion& rotation, std::int32_t depth)
    : EvaTessBase(database, key, rotation, depth), m_collectionExtents(EmptyFloatRange()),
      m_culling(!ModeSwitchesCullingOff(GetPrimaryMode())), m_depth(depth)
{
}

EvaTessBaseCollection::EvaTessBaseCollection(CEntityDatabase& database, const CEntityKey& key,
                                             std::int32_t primaryMode, std::int32_t secondaryMode,
                                             std::int32_t depth, bool release)
    : EvaTessBase(database, key, primaryMode, secondaryMode, depth),
      m_collectionExtents(EmptyFloatRange()), m_culling(!ModeSwitchesCullingOff(primaryMode)),
      m_depth(depth)
{
    if (release)
        ReleaseEntity();
}

EvaTessBaseCollection::~EvaTessBaseCollection() = default;

bool EvaTessBaseCollection::SetZOffset(float offset)
{
    if (offset == m_zOffset)
        return false;
    m_zOffset = offset;
    return true;
}

bool EvaTessBaseCollection::SetDisplayModes(std::int32_t primaryMode, std::int32_t secondaryMode)
{
    bool changed = EvaTessBase::SetDisplayModes(primaryMode, secondaryMode);
    m_culling = !ModeSwitchesCullingOff(primaryMode);
    // The member call stands left of &&, so every member receives the modes even once changed is
    // false: answers of true, false, true give false with all three updated.
    for (const EvaluatorHolder<EvaTessBase>& member : m_members)
        changed = member->SetDisplayModes(primaryMode, secondaryMode) && changed;
    return changed;
}

void EvaTessBaseCollection::HoldEntity()
{
    if (!GetEntity())
        Acquire(&GetDatabase(), GetEntityKey());
}

// The extents are read before the move, which gives the evaluator away. The count follows each
// append, so when a creation throws, the next update resumes at the member that failed.
void EvaTessBaseCollection::AppendMember(EvaluatorHolder<EvaTessBase> holder)
{
    m_collectionExtents.Merge(holder->GetExtents());
    m_members.push_back(std::move(holder));
    m_memberCount = m_members.size();
}

void EvaTessBaseCollection::UpdateMembers(bool release)
{
    HoldEntity();
    const auto* collection = dynamic_cast<const CTessCollection*>(GetEntity());
    if (!collection)
        return;
    const std::vector<CEntityKey>& keys = collection->GetMembers().Elements();
    // With 3 evaluators, 5 keys build only indices 3 and 4, while 2 keys clear the array and build
    // 0 and 1.
    if (keys.size() < m_members.size()) {
        m_members.clear();
        m_memberCount = 0;
    }
    m_members.reserve(m_members.size() + keys.size());
    for (std::size_t i = m_memberCount; i < keys.size(); ++i) {
        CEntityKey key = keys[i];
        EvaluatorHolder<EvaTessBase> holder;
        holder.Assign(CreateEvaluatorWithOptions(GetDatabase(), key, GetPrimaryMode(),
                                                 GetSecondaryMode(), m_depth));
        AppendMember(std::move(holder));
    }
    // The loop above reads the collection through the held reference, so it is dropped only here.
    if (release)
        ReleaseEntity();
    m_highlightTransparent = false;
    for (const EvaluatorHolder<EvaTessBase>& member : m_members)
        member->SetColorKeys(GetColorKeys());
    for (const EvaluatorHolder<EvaTessBase>& member : m_members)
        member->SetColorKey(m_highlightedKeys.Contains(member->GetEntityKey()) ? GetColorKey()
                                                                               : kNoEntity);
    // Highlighting without an override colour has no colour to show: the
    // highlighted members keep their own.
    if (m_highlightedKeys.Size() != 0 && GetColorKey() != kNoEntity)
        m_highlightTransparent = IsTransparentColor(GetDatabase(), GetColorKey());
}

void EvaTessBaseCollection::Render(CTessDisplay& context, float scale, bool renderMode)
{
    DrawMembers(context, scale, renderMode, 0, 2);
}

void EvaTessBaseCollection::Draw(CTessDisplayDrawBase&, float) {}

std::int32_t EvaTessBaseCollection::DrawMembers(CTessDisplay& context, float scale, bool renderMode,
                                                std::int32_t restart, std::int32_t pass)
{
    if (pass == 1)
        glDepthMask(GL_FALSE);
    GLint glMode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &glMode);
    // Select mode and the transparent pass use the evaluators as the last update left them. The
    // update precedes the restart test below because it can change the count.
    if (glMode != GL_SELECT && pass != 1)
        UpdateMembers(true);
    // With 5 members drawn and 2 added, the count of 7 differs from m_nextMember 5, and restart 1
    // draws indices 5 and 6. With none added the two are equal and the draw begins at 0 again.
    if (restart == 0 || GetCount() == m_nextMember)
        m_nextMember = 0;
    context.SetModelRotation(static_cast<float>(m_angles[0]), static_cast<float>(m_angles[1]),
                             static_cast<float>(m_angles[2]));
    context.m_liftDistance = m_zOffset;
    std::int32_t counted = 0;
    if (!m_culling || context.IsBoxInView(m_collectionExtents)) {
        for (std::uint64_t i = m_nextMember; i < m_memberCount; ++i) {
            EvaTessBase& member = *m_members[i].Get();
            // A member out of view is skipped before IsDrawnInPass, so the returned number leaves
            // it out.
            if (m_culling && !context.IsBoxInView(member.GetExtents()))
                continue;
            if (!IsDrawnInPass(member, restart, pass, counted))
                continue;
            member.PrepareRender(context, scale, renderMode);
            member.Draw(context, scale);
            // Takes off the pick name PrepareRender pushed, so the name stack does not grow from
            // member to member.
            if (!renderMode)
                glPopName();
        }
        // Set only when the collection's box passed the view test: a draw culled as a whole leaves
        // its members due for the next one.
        m_nextMember = m_memberCount;
    }
    if (pass == 1)
        glDepthMask(GL_TRUE);
    return counted;
}

// The restart filter comes first, so a member it rejects is not counted. Of 3 opaque and 2
// transparent members, pass 0 draws the 3 and counts 2; pass 2 draws all and counts none.
bool EvaTessBaseCollection::IsDrawnInPass(const EvaTessBase& member, std::int32_t restart,
                                          std::int32_t pass, std::int32_t& counted) const
{
    if (restart == 2 && !m_highlightedKeys.Contains(member.GetEntityKey()) &&
        !m_markedKeys.Contains(member.GetEntityKey()))
        return false;
    const bool transparent = member.IsDrawnTransparent();
    if (pass == 0) {
        counted += transparent;
        return !transparent;
    }
    if (pass == 1) {
        counted += !transparent;
        return transparent;
    }
    return pass == 2;
}

void EvaTessBaseCollection::VisitPoints(CPointVisitor& visitor)
{
    VisitMembers(visitor);
}

void EvaTessBaseCollection::VisitMembers(CPointVisitor& visitor)
{
    visitor.SetRotation(static_cast<float>(m_angles[0]), static_cast<float>(m_angles[1]),
                        static_cast<float>(m_angles[2]));
    visitor.zOffset = m_zOffset;
    for (std::uint64_t i = 0; i < m_memberCount; ++i)
        m_members[i]->VisitPoints(visitor);
}

void EvaTessBaseCollection::VisitMembersClipped(CClippedPointVisitor& visitor)
{
    visitor.SetRotation(static_cast<float>(m_angles[0]), static_cast<float>(m_angles[1]),
                        static_cast<float>(m_angles[2]));
    visitor.zOffset = m_zOffset;
    if (!visitor.BoxPasses(m_collectionExtents))
        return;
    // Each member is tested just before its visit, against the range as it stands then, so a range
    // widened by one member can spare the visit of a later one.
    for (std::uint64_t i = 0; i < m_memberCount; ++i) {
        EvaTessBase& member = *m_members[i].Get();
        if (member.GetExtents().count == 0 || visitor.BoxPasses(member.GetExtents()))
            member.VisitPoints(visitor);
    }
}

void EvaTessBaseCollection::AddPickCandidates(CSurfacePick&) {}

void EvaTessBaseCollection::SetRotation(double a, double b, double c)
{
    if (a != m_angles[0] || b != m_angles[1] || c != m_angles[2]) {
        m_angles[0] = a;
        m_angles[1] = b;
        m_angles[2] = c;
    }
}

bool CClippedPointVisitor::BoxPasses(const FloatBox& input) const
{
    if (input.count == 0)
        return true;
    FloatBox box = input;
    if (zOffset != 0) {
        box.zmin += zOffset;
        box.zmax += zOffset;
        box.count = 6;
    }
    // A box fails only when it lies wholly outside a slab in use: against 2 to 5, an extent of 0
    // to 1.9 fails and 0 to 2 passes.
    for (const SSlab& slab : slabs) {
        if (slab.octant == -1)
            continue;
        std::pair<float, float> extent;
        box.ProjectOnDirection(extent, slab.direction, slab.octant);
        if (extent.second < slab.low || extent.first > slab.high)
            return false;
    }
    // Before the first point there is no measured range to compare with. With 0 to 10 measured, an
    // extent of 3 to 7 cannot widen it and fails, while 3 to 12 passes.
    if (pointCount > 0) {
        std::pair<float, float> extent;
        box.ProjectOnDirection(extent, direction, Octant(direction));
        if (extent.first >= minimum && extent.second <= maximum)
            return false;
    }
    return true;
}

bool ContainsAll(const EntityList& whole, const EntityList& part)
{
    const std::vector<CEntityKey>& keys = whole.Elements();
    for (const CEntityKey key : part.Elements()) {
        const bool found = whole.IsSorted()
                               ? std::binary_search(keys.begin(), keys.end(), key)
                               : std::find(keys.begin(), keys.end(), key) != keys.end();
        if (!found)
            return false;
    }
    return true;
}
