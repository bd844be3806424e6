#include "Evaluator/evaBase.h"

#include "Database/EntityDatabase.h"
#include "Database/GeometryBase.h"
#include "Evaluator/EvaTransformationMatrix.h"
#include "Evaluator/EvaluatorFactory.h"
#include "IGES/IGESTrimmingEntities.h"
#include "Tessellation/TessWorkPlane.h"
#include "plans/Framework/SourceEntity.h"

namespace {
// The solid kernel's trimmed face: its loops come oriented from the kernel.
constexpr std::int32_t kTypePKTrimmedSurface = 3003;

// The evaluator of a matrix key, without work plane or placement: those
// belong to the outermost evaluator only.
void CreateMatrixEvaluator(EvaluatorHolder<EvaTransformationMatrix>& holder,
                           CEntityDatabase& database, CEntityKey matrixKey, std::int32_t depth)
{
    CEntityKey noWorkPlane = kNoEntity;
    CEntityKey noPlacement = kNoEntity;
    CEvaluatorHolder noSurface;
    holder.Assign(CreateGeometryEvaluator(database, matrixKey, noWorkPlane, depth, false, noSurface,
                                          -1, noPlacement));
}
}  // namespace

void ThrowEvaluatorWrongType()
{
    ThrowSourceLocationException("evaluator\\EvaluatorHolder", 267, kMsgEntityWrongTypeInEvaluator);
}

EvaBase::EvaBase(CEntityDatabase& database, const CEntityKey& key)
    : CEntityHolderR<CEntityBase>(&database, key), m_database(&database), m_entityKey(key)
{
}

EvaBase::~EvaBase() = default;

EvaGeometryBase::EvaGeometryBase(CEntityDatabase& database, const CEntityKey& key,
                                 const CEntityKey& workPlaneKey, std::int32_t depth,
                                 const CEntityKey& placementKey)
    : EvaBase(database, key), m_depth(depth), m_placementKey(placementKey)
{
    if (depth > kMaxEvaluatorDepth)
        ThrowSourceLocationException("Evaluator\\evaBase", 24, kMsgBadInputData);
    if (workPlaneKey != kNoEntity)
        m_workPlane.Acquire(&database, workPlaneKey);
    auto* geometry = dynamic_cast<CGeometryBase*>(GetEntity());
    if (!geometry)
        return;
    if (geometry->GetSourceKey() != kNoEntity) {
        m_sourceEntity.Acquire(&database, geometry->GetSourceKey());
        m_scale = m_sourceEntity->scale;
        m_sourceSystem = m_sourceEntity->text2;
        m_sourceTranslator = m_sourceEntity->text3;
    }
    if (geometry->GetTransformKey() != kNoEntity)
        CreateMatrixEvaluator(m_transformation, database, geometry->GetTransformKey(), depth);
    if (placementKey == kNoEntity)
        return;
    CEntityKey placementMatrixKey = kNoEntity;
    {
        CEntityHolderR<CGeometryBase> placement(&database, placementKey);
        placementMatrixKey = placement->GetTransformKey();
    }
    if (placementMatrixKey == kNoEntity)
        return;
    EvaluatorHolder<EvaTransformationMatrix> placementChain;
    CreateMatrixEvaluator(placementChain, database, placementMatrixKey, depth);
    if (!placementChain->IsIdentityChain())
        m_placement = placementChain;
}

EvaGeometryBase::~EvaGeometryBase() = default;

EvaTransformationMatrix* EvaGeometryBase::GetTransformation() const
{
    return m_transformation.Get();
}

EvaTransformationMatrix* EvaGeometryBase::GetPlacement() const
{
    return m_placement.Get();
}

const CTessWorkPlane* EvaGeometryBase::GetWorkPlane() const
{
    return m_workPlane ? m_workPlane.Get() : nullptr;
}

Cxyz<double> EvaGeometryBase::TransformPoint(const Cxyz<double>& p) const
{
    if (!m_transformation)
        return p;
    return m_transformation->TransformPoint(m_transformation->ApplyMatrix(p));
}

Cxyz<double> EvaGeometryBase::TransformVector(const Cxyz<double>& v) const
{
    if (!m_transformation)
        return v;
    return m_transformation->TransformVector(m_transformation->ApplyRotation(v));
}

Cxyz<double> EvaGeometryBase::TransformToOutput(const Cxyz<double>& p) const
{
    Cxyz<double> out = p;
    if (m_placement)
        out = m_placement->TransformPoint(m_placement->ApplyMatrix(out));
    if (m_scale != 1.0f)
        out = out * static_cast<double>(m_scale);
    if (m_workPlane)
        out = m_workPlane->TransformPoint(out);
    return out;
}

Cxyz<double> EvaGeometryBase::TransformVectorToOutput(const Cxyz<double>& v) const
{
    Cxyz<double> out = v;
    if (m_placement)
        out = m_placement->TransformVector(m_placement->ApplyRotation(out));
    if (m_workPlane)
        out = m_workPlane->TransformVector(out);
    return out;
}

bool HasTrustedBoundaryOrientation(const EvaBase& evaluator)
{
    CEntityDatabase& database = evaluator.GetDatabase();
    const CEntityKey key = evaluator.GetEntityKey();
    switch (database.GetEntityStore().GetEntityType(key)) {
    case kTypeIGESFace:
    case kTypePKTrimmedSurface:
        return true;
    case kTypeIGESBoundedSurface: {
        CEntityHolderR<IGESBoundedSurface> surface(&database, key);
        return surface->orientationMarker == IGESBoundedSurface::kOrientationUnread;
    }
    default:
        return false;
    }
}

bool FaceHasOuterLoop(const EvaBase& evaluator)
{
    CEntityDatabase& database = evaluator.GetDatabase();
    const CEntityKey key = evaluator.GetEntityKey();
    if (database.GetEntityStore().GetEntityType(key) != kTypeIGESFace)
        return false;
    CEntityHolderR<IGESFace> face(&database, key);
    return face->outerLoopFlag;
}
