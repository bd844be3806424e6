#pragma once
#include <cstdint>

#include "Evaluator/TransformationMatrixRecord.h"
#include "IGES/IGESBase.h"

inline constexpr std::int32_t kTypeIGESTransformationMatrix = 124;

// IGES entity 124: x maps to R x + T, then through the matrix's own
// transformation (its parent), and so on up the chain.
// Placeholder: the directory check, the IGES and VDA-FS parameter readers and
// the shared-matrix composition are missing.
class IGESTransformationMatrix : public IGESBase, public ITransformationMatrixRecord
{
public:
    IGESTransformationMatrix() : IGESBase(kTypeIGESTransformationMatrix) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    // Warns of a form other than 0, 1, 10, 11 or 12 (and keeps it), then
    // recomputes the determinant. Every maker calls it after setting values.
    void Update();
    // R exactly the identity, T exactly 0 and the determinant exactly 1.
    bool IsIdentity() const override;
    Cxyz<double> ApplyMatrix(const Cxyz<double>& p) const override;
    Cxyz<double> ApplyRotation(const Cxyz<double>& v) const override;
    double Determinant() const override { return determinant; }

    double R11 = 0, R12 = 0, R13 = 0, T1 = 0;
    double R21 = 0, R22 = 0, R23 = 0, T2 = 0;
    double R31 = 0, R32 = 0, R33 = 0, T3 = 0;
    double determinant = 0;  // of R, stored by Update, never used to reject
};
