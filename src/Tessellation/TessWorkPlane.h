#pragma once
#include <cstdint>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Evaluator/OutputFrame.h"
#include "Platform/CString.h"
#include "Tessellation/TessGeometryBase.h"

// One step of a work plane, applied to the output of the frame before it.
struct WorkPlaneStep
{
    static constexpr std::int32_t kRotate = 0;     // vector the axis, value the angle in degrees
    static constexpr std::int32_t kTranslate = 1;  // vector added to the origin
    static constexpr std::int32_t kScale = 2;      // vector the factors along X, Y and Z
    static constexpr std::int32_t kMirror = 3;     // vector the plane's normal
    static constexpr std::int32_t kClassVersion = 2;

    std::int32_t kind = kRotate;  // any other kind is kept but changes nothing
    Cxyz<double> vector;
    double value = 0;
};

// A frame mapping model coordinates to output coordinates, a point (x, y, z)
// going to x X + y Y + z Z + O, and the steps that built it: the frame is
// always the identity followed by every step in order. A plain value.
struct CWorkPlaneTransform
{
    static constexpr std::int32_t kClassVersion = 1;

    CWorkPlaneTransform() = default;
    // Five reals a step: kind (truncated), the three vector components,
    // value. The caller keeps the length a multiple of five.
    static CWorkPlaneTransform FromRealList(const std::vector<double>& reals);

    void Reset();
    void AddStep(const WorkPlaneStep& step);
    void AppendSteps(const CWorkPlaneTransform& other);
    void AddRotation(const Cxyz<double>& axis, double degrees);
    void AddTranslation(const Cxyz<double>& offset);
    // Appends five reals a step.
    void ToRealList(std::vector<double>& reals) const;
    // X, 0, Y, 0, Z, 0, O, 1 in single precision: the 4x4 matrix by columns,
    // which decides whether two work planes are the same.
    void GetMatrix4x4(std::vector<float>& matrix) const;

    Cxyz<double> xAxis{1, 0, 0};
    Cxyz<double> yAxis{0, 1, 0};
    Cxyz<double> zAxis{0, 0, 1};
    Cxyz<double> origin;
    std::vector<WorkPlaneStep> steps;
};

// The most steps a work plane keeps, its repetitions included. Every step is
// stored, so a repeat count from a macro or an archive would otherwise take
// all memory.
inline constexpr std::int64_t kMaxWorkPlaneSteps = 100000;

// The number of steps that count repetitions of the transform's steps come to.
inline std::int64_t RepeatedStepCount(const CWorkPlaneTransform& transform, std::int32_t count)
{
    return count <= 0 ? 0 : static_cast<std::int64_t>(transform.steps.size()) * count;
}

// The work plane entity that output points are mapped through: a transform
// and its determinant, filled once and then only read. Locked like any entity.
class CTessWorkPlane : public CTessBase, public IOutputFrame
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    CTessWorkPlane() : CTessBase(kTypeTessWorkPlane) {}

    // Version 1, with steps of versions 1 (a scale of one factor) and 2; any
    // other raises 5712. The frame is read as stored, never rebuilt.
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    // The identity followed by the steps of transform repeated count times
    // (none for a count of 0 or less), with its determinant.
    void SetTransform(const CWorkPlaneTransform& newTransform, std::int32_t count);

    Cxyz<double> TransformPoint(const Cxyz<double>& p) const override;
    Cxyz<double> TransformVector(const Cxyz<double>& v) const override;
    // The image of a direction, snapped to a coordinate axis (+Z, +X, +Y
    // first, each either way) when within 0.0001 rad of it.
    Cxyz<double> TransformDirection(const Cxyz<double>& direction) const;
    // Computes the determinant of the three axes and keeps it.
    void UpdateDeterminant();
    // The kept determinant, or the axes' one when none is kept yet.
    double Determinant() const override;

    CWorkPlaneTransform transform;
    double determinant = 0;
    bool hasDeterminant = false;
};

// The text of a step for the dialogs: translations as lengths in the
// current unit, everything else as plain reals, at the shared decimal count
// with trailing zeros trimmed; a kind outside 0 to 3 gives the empty text.
CString FormatWorkPlaneStep(const WorkPlaneStep& step);

// Whether the frame maps horizontal planes to horizontal planes without
// bending arcs: each step a rotation about exactly (0, 0, 1), a translation, a
// scale of three equal factors, a mirror in a vertical plane, or a step that
// changes nothing.
bool KeepsHorizontalPlane(const CWorkPlaneTransform& transform);
// Some scale step has factors that are not all equal: arcs become ellipses.
bool HasNonUniformScale(const CWorkPlaneTransform& transform);
// postRotation(frame(preRotation(p))), each rotation skipped when it is the
// identity (w exactly 1).
Cxyz<double> MapThroughWorkPlane(const CTessWorkPlane& plane, const Quaternion& preRotation,
                                 const Quaternion& postRotation, const Cxyz<double>& p);
// The image of a tool-axis direction: the normal of the mapped plane square
// to it, turned over by a mirroring frame; (0, 0, 1) for the zero direction
// and the zero vector for a degenerate frame.
Cxyz<double> TransformAxisVector(const Cxyz<double>& direction, const CTessWorkPlane& plane);
