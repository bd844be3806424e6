#pragma once

#include "Core/Cxyz.h"

// A rotation-and-translation matrix entity as the matrix evaluator reads it:
// the reader's matrix class implements it, so the evaluators of every source
// share one chain walk without knowing the reader.
class ITransformationMatrixRecord
{
public:
    // R p + T.
    virtual Cxyz<double> ApplyMatrix(const Cxyz<double>& p) const = 0;
    // R v.
    virtual Cxyz<double> ApplyRotation(const Cxyz<double>& v) const = 0;
    virtual bool IsIdentity() const = 0;
    virtual double Determinant() const = 0;

protected:
    ~ITransformationMatrixRecord() = default;
};
