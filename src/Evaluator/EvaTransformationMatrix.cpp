/*
 * Presents one transformation matrix record as an evaluator and answers questions about the chain
 * it heads. Point, vector and determinant calls go straight to the record, while the chain queries
 * recurse through GetTransformation and, for the identity test, GetPlacement as well.
 */
#include "Evaluator/EvaTransformationMatrix.h"

#include "Evaluator/TransformationMatrixRecord.h"

EvaTransformationMatrix::EvaTransformationMatrix(CEntityDatabase& database, const CEntityKey& key,
                                                 const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaGeometryBase(database, key, workPlaneKey, depth, kNoEntity),
      m_matrix(dynamic_cast<const ITransformationMatrixRecord*>(GetEntity()))
{
    // A null entity fails the cast too, so once construction succeeds the other methods can use
    // m_matrix.
    if (!m_matrix)
        ThrowSourceLocationException("evaluator\\EvaTransformationMatrix", 21,
                                     kMsgEntityWrongTypeInEvaluator);
}

Cxyz<double> EvaTransformationMatrix::ApplyMatrix(const Cxyz<double>& p) const
{
    return m_matrix->ApplyMatrix(p);
}

Cxyz<double> EvaTransformationMatrix::ApplyRotation(const Cxyz<double>& v) const
{
    return m_matrix->ApplyRotation(v);
}

bool EvaTransformationMatrix::IsIdentityChain() const
{
    if (!m_matrix || !m_matrix->IsIdentity())
        return false;
    if (GetTransformation() && !GetTransformation()->IsIdentityChain())
        return false;
    return !GetPlacement() || GetPlacement()->IsIdentityChain();
}

double EvaTransformationMatrix::ChainDeterminant() const
{
    // Each link contributes the determinant of the next one: if the two matrices after this one
    // have determinants -1 and 2, the result is -2.
    const EvaTransformationMatrix* next = GetTransformation();
    if (!next)
        return 1.0;
    return next->Determinant() * next->ChainDeterminant();
}

double EvaTransformationMatrix::Determinant() const
{
    return m_matrix->Determinant();
}
