#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Core/ValueList.h"
#include "Core/Quaternion.h"
#include "Machining/Tools/ToolGeometry.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

namespace CheckerParam {
inline constexpr std::int32_t ToolpathIn = 6966;
inline constexpr std::int32_t EnableGougeCheck = 8079;
inline constexpr std::int32_t EnableGapCheck = 8080;
inline constexpr std::int32_t EnableArcCheck = 8081;
inline constexpr std::int32_t EnableNullFragCheck = 8082;
inline constexpr std::int32_t LimitErrors = 8073;
inline constexpr std::int32_t MinTolerance = 8137;
inline constexpr std::int32_t GougeTolerance = 8071;
inline constexpr std::int32_t Step = 8072;
inline constexpr std::int32_t GapTolerance = 8076;
inline constexpr std::int32_t ArcRadiusTolerance = 8077;
inline constexpr std::int32_t ArcPlaneTolerance = 8078;
inline constexpr std::int32_t Toolpath = 6960;
inline constexpr std::int32_t MachiningPasses = 6832;
inline constexpr std::int32_t CollisionPoints = 8163;
inline constexpr std::int32_t InvalidArcPoints = 8191;
inline constexpr std::int32_t DiscontinuityPoints = 8193;
}  // namespace CheckerParam

// A plan that examines the toolpath of the plan it names: gaps between
// frags, frags of no length, inconsistent arcs and gouges into the model.
// It shows the examined toolpath as its own and owns three collections of
// the collision points its evaluation finds. Locked like any entity.
class CToolpathCheckerPlan : public CPlanBase
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    CToolpathCheckerPlan();

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // version 1 only, else 5712
    bool CreateOutputs(EvaPlan& evaluator) override;
};

// Runs the four checks over the input plan's toolpath, logs each problem
// and writes gaps, invalid arcs and gouges as collision points in the model
// frame; answers false when any enabled check found something. One run, one
// worker thread.
class EvaToolpathCheckerPlan : public EvaPlan
{
public:
    EvaToolpathCheckerPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;

private:
    // A committed collision point at the point of the checker's frame,
    // added to the keys.
    void AddCollisionPoint(const Cxyz<double>& point, EntityList& keys);
    // The output collection of the id takes the toolpath's tool and the keys.
    void FillCollection(std::int32_t outputId, const EntityList& keys);
    Cxyz<double> ToModel(const Cxyz<double>& point) const;

    Quaternion m_rotation{0, 0, 0, 1};
    Cxyz<float> m_toolAxis{0, 0, 1};
    CToolGeometry m_toolGeometry;  // the examined toolpath's
};
