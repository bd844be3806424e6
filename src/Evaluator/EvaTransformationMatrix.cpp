#include "Evaluator/EvaTransformationMatrix.h"

#include "IGES/IGESTransformationMatrix.h"

EvaTransformationMatrix::EvaTransformationMatrix(CEntityDatabase& database, const CEntityKey& key,
                                                 const CEntityKey& workPlaneKey, std::int32_t depth)
    : EvaGeometryBase(database, key, workPlaneKey, depth, kNoEntity),
      m_matrix(dynamic_cast<const IGESTransformationMatrix*>(GetEntity()))
{
    if (!m_matrix)
        ThrowSourceLocationException("evaluator\\EvaTransformationMatrix", 21,
                                     kMsgEntityWrongTypeInEvaluator);
}

Cxyz<double> EvaTransformationMatrix::ApplyMatrix(const Cxyz<double>& p) const
{
    const IGESTransformationMatrix& m = *m_matrix;
    return {m.R11 * p.x + m.R12 * p.y + m.R13 * p.z + m.T1,
            m.R21 * p.x + m.R22 * p.y + m.R23 * p.z + m.T2,
            m.R31 * p.x + m.R32 * p.y + m.R33 * p.z + m.T3};
}

Cxyz<double> EvaTransformationMatrix::ApplyRotation(const Cxyz<double>& v) const
{
    const IGESTransformationMatrix& m = *m_matrix;
    return {m.R11 * v.x + m.R12 * v.y + m.R13 * v.z, m.R21 * v.x + m.R22 * v.y + m.R23 * v.z,
            m.R31 * v.x + m.R32 * v.y + m.R33 * v.z};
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
    const EvaTransformationMatrix* next = GetTransformation();
    if (!next)
        return 1.0;
    return next->Determinant() * next->ChainDeterminant();
}

double EvaTransformationMatrix::Determinant() const
{
    return m_matrix->determinant;
}
