#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Boundary/BoundariesPlan.h"

inline constexpr std::int32_t kParamMachWeaveResolution = 6970;
inline constexpr std::int32_t kParamMinDiameter = 6985;
inline constexpr std::int32_t kParamMachBoundaryArcTolerance = 7090;
inline constexpr std::int32_t kParamThinSegmentLengthMaxEnable = 8041;
inline constexpr std::int32_t kParamThinCurveTolerance = 6864;
inline constexpr std::int32_t kParamThinSegmentLengthMin = 6866;
inline constexpr std::int32_t kParamThinSegmentLengthMax = 6865;
inline constexpr std::int32_t kParamThinAngleTolerance = 6867;
inline constexpr std::int32_t kParamStraightLineEnable = 7295;
inline constexpr std::int32_t kParamStraightLineAngleTolerance = 7294;
inline constexpr std::int32_t kParamThinArcEnable = 6868;
inline constexpr std::int32_t kParamExactOffsetTolerance = 7390;
inline constexpr std::int32_t kParamBoundariesIntersect = 7283;
inline constexpr std::int32_t kParamEnableOffset = 7018;
inline constexpr std::int32_t kParamEnableRoll = 7029;
inline constexpr std::int32_t kParamOffsetDistance = 7013;
inline constexpr std::int32_t kParamOffsetDirection = 7121;  // "OfffsetDirection"

// The shared base of the union, intersection, subtraction, offset and roll
// plans: the boundaries of the plan named by "BoundariesIn" made into new
// ones. The kinds differ only in the defaults that choose the operation.
// Locked like any entity.
class CCombinedBoundariesPlan : public CBoundariesPlan
{
public:
    void Save(EntityArchive& archive) override;
    // The kind's version, which archives of software 4.0 lack, then the
    // combined and the boundaries plan's versions, each 1, else 5712.
    void Load(EntityArchive& archive) override;

    static void DeclareScanParameters(CPlanBase& plan, std::int32_t kind);
    // The tool rotations, read from the input plan by default.
    static void DeclareRotationParameters(CPlanBase& plan);
    static void DeclareOperationParameters(CPlanBase& plan, bool enableOffset,
                                           std::int32_t direction, double distance);

protected:
    explicit CCombinedBoundariesPlan(std::int32_t kind);
    // "BoundariesIntersect", then the operation switches of the kind.
    void DeclareKindParameters(bool intersect, bool enableOffset, bool enableRoll,
                               std::int32_t direction, double distance);
};

class CUnionBoundariesPlan : public CCombinedBoundariesPlan
{
public:
    CUnionBoundariesPlan();
};

class COffsetBoundariesPlan : public CCombinedBoundariesPlan
{
public:
    COffsetBoundariesPlan();
};

class CIntersectBoundariesPlan : public CCombinedBoundariesPlan
{
public:
    CIntersectBoundariesPlan();
};

class CSubtractBoundariesPlan : public CCombinedBoundariesPlan
{
public:
    CSubtractBoundariesPlan();
};

class CRollBoundariesPlan : public CCombinedBoundariesPlan
{
public:
    CRollBoundariesPlan();

    static void DeclareRollParameters(CPlanBase& plan);
};
