#pragma once
#include <cstdint>

#include "Core/HeapContainers.h"
#include "Core/ValueList.h"
#include "Display/EvaTessBase.h"
#include "Evaluator/EvaluatorHolder.h"

class CClippedPointVisitor;
struct CSurfacePick;

// The display evaluator base of collections: one display evaluator per
// member, made lazily in member order with the collection's display modes,
// the union of their extents, a Z offset and rotation handed to the context
// or visitor before the members, incremental drawing of members added since
// the last draw, opaque and transparent passes and culling by the pick
// region. The member holders live on the private heap of the building
// thread: destroy the evaluator on that thread.
class EvaTessBaseCollection : public EvaTessBase
{
public:
    EvaTessBaseCollection(CEntityDatabase& database, const CEntityKey& key,
                          const Quaternion& rotation, std::int32_t depth);
    // With release the entity reference is dropped at once; UpdateMembers
    // takes it again.
    EvaTessBaseCollection(CEntityDatabase& database, const CEntityKey& key,
                          std::int32_t primaryMode, std::int32_t secondaryMode, std::int32_t depth,
                          bool release = false);
    ~EvaTessBaseCollection() override;

    bool SetZOffset(float offset) override;
    float GetZOffset() const override { return m_zOffset; }
    // Modes 8, 9, 10 and 16 switch culling off. Answers true only when the
    // own modes changed and every member answered true.
    bool SetDisplayModes(std::int32_t primaryMode, std::int32_t secondaryMode) override;
    // DrawMembers with restart 0 and pass 2.
    void Render(CTessDisplay& context, float scale, bool renderMode) override;
    void Draw(CTessDisplayDrawBase& context, float scale) override;  // nothing
    // VisitMembers.
    void VisitPoints(CPointVisitor& visitor) override;
    std::uint64_t GetCount() const override { return m_memberCount; }
    const FloatBox& GetExtents() const override { return m_collectionExtents; }

    // Makes the evaluators of members added since the last call, or all of
    // them again when the collection lost members; then hands every member
    // the override colour keys and, to the highlighted ones, the override
    // colour key. A member without a display evaluator raises 5715, the
    // members before it kept.
    virtual void UpdateMembers(bool release);
    // Restart 0 draws every member, 1 those added since the last draw (all
    // of them when none was), 2 the highlighted and marked ones. Pass 0
    // draws the opaque members, 1 the transparent ones (depth mask off), 2
    // all; answers the number left for the other pass.
    virtual std::int32_t DrawMembers(CTessDisplay& context, float scale, bool renderMode,
                                     std::int32_t restart, std::int32_t pass);
    std::int32_t DrawOpaqueMembers(CTessDisplay& context, float scale, bool renderMode,
                                   std::int32_t restart)
    {
        return DrawMembers(context, scale, renderMode, restart, 0);
    }
    std::int32_t DrawTransparentMembers(CTessDisplay& context, float scale, bool renderMode,
                                        std::int32_t restart)
    {
        return DrawMembers(context, scale, renderMode, restart, 1);
    }
    // Members whose extents cannot change what the visitor measured, or lie
    // outside its slabs, are skipped.
    virtual void VisitMembersClipped(CClippedPointVisitor& visitor);
    virtual void VisitMembers(CPointVisitor& visitor);
    virtual void AddPickCandidates(CSurfacePick& picker);  // nothing here
    virtual bool RefreshFragMode() { return false; }
    // Stores all three when any differs.
    virtual void SetRotation(double a, double b, double c);
    virtual bool IsEmpty() const { return m_memberCount == 0; }

    bool IsCulling() const { return m_culling; }
    bool IsHighlightTransparent() const { return m_highlightTransparent; }
    EntityList& HighlightedKeys() { return m_highlightedKeys; }
    EntityList& MarkedKeys() { return m_markedKeys; }
    CEntityKey GetPlanKey() const { return m_planKey; }
    void SetPlanKey(CEntityKey planKey) { m_planKey = planKey; }
    double GetARotation() const { return m_angles[0]; }
    double GetBRotation() const { return m_angles[1]; }
    double GetCRotation() const { return m_angles[2]; }
    EvaTessBase* GetMember(std::size_t index) const { return m_members[index].Get(); }

protected:
    // Takes the entity reference again when it was dropped.
    void HoldEntity();
    void ReleaseEntity() { Reset(); }
    void AppendMember(EvaluatorHolder<EvaTessBase> holder);
    void SetMemberCount(std::uint64_t count) { m_memberCount = count; }
    std::int32_t GetDepth() const { return m_depth; }
    std::uint64_t GetNextMember() const { return m_nextMember; }
    void SetNextMember(std::uint64_t index) { m_nextMember = index; }
    // Whether the member is drawn in the pass (0 opaque, 1 transparent, 2
    // all) and restart (2: only highlighted and marked members); counted
    // grows by a member left for the other pass.
    bool IsDrawnInPass(const EvaTessBase& member, std::int32_t restart, std::int32_t pass,
                       std::int32_t& counted) const;

private:
    FloatBox m_collectionExtents;
    TArray<EvaluatorHolder<EvaTessBase>> m_members;
    float m_zOffset = 0;
    std::uint64_t m_memberCount = 0;
    EntityList m_highlightedKeys;
    EntityList m_markedKeys;
    std::uint64_t m_nextMember = 0;
    double m_angles[3] = {0, 0, 0};
    bool m_highlightTransparent = false;
    bool m_culling = true;
    std::int32_t m_depth = 0;
    CEntityKey m_planKey = kNoEntity;
};

// Whether every key of part is in whole (by halving when whole is sorted);
// an empty part is.
bool ContainsAll(const EntityList& whole, const EntityList& part);

// The point visitor of clipped visits: the range already measured along its
// direction and up to two slabs (octant -1 when unused) that a member's box
// must reach to be visited.
class CClippedPointVisitor : public CPointVisitor
{
public:
    struct SSlab
    {
        Cxyz<float> direction{0, 0, 1};
        float low = 0, high = 0;
        std::int32_t octant = -1;
    };

    // An empty box passes; a box inside the range measured so far fails.
    bool BoxPasses(const FloatBox& box) const;

    Cxyz<float> direction{0, 0, 1};
    float minimum = 0, maximum = 0;
    std::uint32_t pointCount = 0;
    SSlab slabs[2];
};
