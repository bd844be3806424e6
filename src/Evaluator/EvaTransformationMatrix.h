#pragma once
#include <cstdint>

#include "Evaluator/evaBase.h"

class ITransformationMatrixRecord;

// The evaluator of a transformation matrix entity: x to R x + T, and the
// chain of the matrices that transform this one.
class EvaTransformationMatrix : public EvaGeometryBase
{
public:
    // An entity that is not a transformation matrix raises 5715.
    EvaTransformationMatrix(CEntityDatabase& database, const CEntityKey& key,
                            const CEntityKey& workPlaneKey, std::int32_t depth);

    // This matrix alone, without its chain.
    Cxyz<double> ApplyMatrix(const Cxyz<double>& p) const;
    Cxyz<double> ApplyRotation(const Cxyz<double>& v) const;
    // The matrix is exactly the identity, and so are its own transformation
    // and placement chains.
    bool IsIdentityChain() const;
    // The product of the determinants further down the chain, not counting
    // this matrix; 1 without a transformation.
    double ChainDeterminant() const;
    double Determinant() const;

private:
    const ITransformationMatrixRecord* m_matrix;  // kept alive by the entity reference
};
