#pragma once

#include "Core/Cxyz.h"

// The frame that an outermost geometry evaluator maps its output through:
// the work plane entity implements it, so evaluators need not know the
// tessellated classes above them. Its determinant decides whether arcs
// keep their sense.
class IOutputFrame
{
public:
    virtual Cxyz<double> TransformPoint(const Cxyz<double>& p) const = 0;
    virtual Cxyz<double> TransformVector(const Cxyz<double>& v) const = 0;
    virtual double Determinant() const = 0;

protected:
    ~IOutputFrame() = default;
};
