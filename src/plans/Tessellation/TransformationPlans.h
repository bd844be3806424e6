#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Framework/SimplePlanRecord.h"

namespace TransformationParam {
inline constexpr std::int32_t Geometry = 6806;
inline constexpr std::int32_t Workplane = 6827;
inline constexpr std::int32_t WorkplaneFormulae = 7717;
inline constexpr std::int32_t RepeatCount = 7437;
inline constexpr std::int32_t ToolARotation = 6833;
inline constexpr std::int32_t ToolBRotation = 6834;
inline constexpr std::int32_t ToolCRotation = 7427;
inline constexpr std::int32_t ToolpathNumber = 7445;
inline constexpr std::int32_t FileName = 6807;
}  // namespace TransformationParam

// The default of the transformed rotation with index 0 (A), 1 (B) or 2 (C):
// the source plan's three rotations carried through the work plane.
CString TransformedRotationExpression(int index);

// The plan base of the five kinds that copy their source plan's output
// through a work plane built from formulae: it declares the source input
// and the work-plane parameters, has the source plan's outputs (new
// entities of the same types) and reports the source plan's type. Locked
// like any entity.
class CWorkPlaneTransformationPlan : public CSimplePlan
{
public:
    explicit CWorkPlaneTransformationPlan(std::int32_t kind);

    std::int32_t GetPlanType() override;
    bool CreateOutputs(EvaPlan& evaluator) override;
};

class CTransformSurfaceTessellationPlan : public CWorkPlaneTransformationPlan
{
public:
    CTransformSurfaceTessellationPlan()
        : CWorkPlaneTransformationPlan(kTypeTransformSurfaceTessellationPlan)
    {
    }
};

class CTransformCurveTessellationPlan : public CWorkPlaneTransformationPlan
{
public:
    CTransformCurveTessellationPlan()
        : CWorkPlaneTransformationPlan(kTypeTransformCurveTessellationPlan)
    {
    }
};

// Its tool parameters, rotations, toolpath number and file name default to
// the source plan's; the rotations are 0 over a five-axis source.
class CTransformToolpathPlan : public CWorkPlaneTransformationPlan
{
public:
    CTransformToolpathPlan();
};

// Record: version 2, then the plan. Version 1 plans carry the older default
// rotations, which loading replaces by the transformed-rotation defaults.
class CTransformBoundariesPlan : public CWorkPlaneTransformationPlan
{
public:
    static constexpr std::uint32_t kClassVersion = 2;

    explicit CTransformBoundariesPlan(std::int32_t kind);

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // 5712 for another version

protected:
    void SaveBoundariesRecord(EntityArchive& archive);
    void LoadBoundariesRecord(EntityArchive& archive);
};

// Record: own version 1, then the boundaries record. Archives of software
// 4.0 have no own version word.
class CTransformBoundariesKindPlan : public CTransformBoundariesPlan
{
public:
    static constexpr std::uint32_t kOwnClassVersion = 1;

    using CTransformBoundariesPlan::CTransformBoundariesPlan;

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // 5712 for another version
};

class CTransform2DBoundariesPlan : public CTransformBoundariesKindPlan
{
public:
    CTransform2DBoundariesPlan() : CTransformBoundariesKindPlan(kTypeTransform2DBoundariesPlan) {}
};

class CTransform3DBoundariesPlan : public CTransformBoundariesKindPlan
{
public:
    CTransform3DBoundariesPlan() : CTransformBoundariesKindPlan(kTypeTransform3DBoundariesPlan) {}
};
