#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Database/EntityBase.h"

inline constexpr std::int32_t kTypeTessWorkPlane = 5102;

// A frame mapping model coordinates to output coordinates: a point (x, y, z)
// goes to x X + y Y + z Z + O.
// Placeholder: the list of steps that built the frame is missing.
struct CWorkPlaneTransform
{
    Cxyz<double> xAxis{1, 0, 0};
    Cxyz<double> yAxis{0, 1, 0};
    Cxyz<double> zAxis{0, 0, 1};
    Cxyz<double> origin;
};

// The work plane entity that output points are mapped through.
// Placeholder: only the frame and its determinant; the tessellation base, steps, save and load are missing; saving raises.
class CTessWorkPlane : public CEntityBase
{
public:
    CTessWorkPlane() : CEntityBase(kTypeTessWorkPlane) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive&) override {}

    Cxyz<double> TransformPoint(const Cxyz<double>& p) const;
    Cxyz<double> TransformVector(const Cxyz<double>& v) const;
    // Computes the determinant of the three axes and keeps it.
    void UpdateDeterminant();
    // The kept determinant, or the axes' one when none is kept yet.
    double Determinant() const;

    CWorkPlaneTransform transform;
    double determinant = 0;
    bool hasDeterminant = false;
};
