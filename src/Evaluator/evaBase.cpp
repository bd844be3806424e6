/*
 * Builds the state that geometry evaluators share and uses it to carry points and vectors into
 * model or output space. The constructor resolves the work plane, the source entity's scale and
 * texts, the entity's own matrix and the placement's matrix, in that order, and skips a part whose
 * key is kNoEntity. The transform methods only read what it stored, so a part left empty drops out
 * of the calculation.
 */
#include "Evaluator/evaBase.h"

#include "Database/EntityDatabase.h"
#include "Database/GeometryBase.h"
#include "Evaluator/EvaTransformationMatrix.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Database/SourceEntity.h"
#include "Evaluator/OutputFrame.h"

namespace {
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

// The work plane under key, held by holder; an entity that is no frame
// raises as a typed reference to the wrong class does.
const IOutputFrame* AcquireOutputFrame(CEntityHolderR<CEntityBase>& holder,
                                       CEntityDatabase& database, CEntityKey key)
{
    holder.Acquire(&database, key);
    // The frame is the held entity seen through another base, so the pointer is good only while
    // holder keeps its reference. The constructor therefore passes a member as holder, not a
    // local.
    if (const auto* frame = dynamic_cast<const IOutputFrame*>(holder.Get()))
        return frame;
    // The reference is given up before raising, so holder does not keep an entity of the wrong
    // class.
    holder.Reset();
    using Source = STypedReferenceSource<kAcquireRead>;
    ThrowSourceLocationException(Source::kFile, Source::kWrongClassLine,
                                 kMsgRecordNotOfTheExpectedType);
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

EvaBase::EvaBase(CEntityDatabase* database, const CEntityKey& key)
    : m_database(database), m_entityKey(key)
{
    // With kNoEntity the database pointer is only stored, never used here. If it is null, callers
    // must stay with GetDatabasePointer, because GetDatabase dereferences it.
    if (key != kNoEntity)
        Acquire(database, key);
}

EvaBase::~EvaBase() = default;

EvaGeometryBase::EvaGeometryBase(CEntityDatabase& database, const CEntityKey& key,
                                 const CEntityKey& workPlaneKey, std::int32_t depth,
                                 const CEntityKey& placementKey)
    : EvaBase(database, key), m_depth(depth), m_placementKey(placementKey)
{
    // The limit itself still passes: depth 100 is built and 101 raises. The test stands before any
    // matrix evaluator is created, so a reference cycle ends here.
    if (depth > kMaxEvaluatorDepth)
        ThrowSourceLocationException("Evaluator\\evaBase", 24, kMsgBadInputData);
    if (workPlaneKey != kNoEntity)
        m_workPlane = AcquireOutputFrame(m_workPlaneEntity, database, workPlaneKey);
    auto* geometry = dynamic_cast<CGeometryBase*>(GetEntity());
    // An entity that is not geometry keeps scale 1 and gets no transformation or placement, but
    // its work plane is already set.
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
        // The inner block limits the read reference on the placing entity to the lookup of its
        // matrix key; only the key is needed afterwards.
        CEntityHolderR<CGeometryBase> placement(&database, placementKey);
        placementMatrixKey = placement->GetTransformKey();
    }
    if (placementMatrixKey == kNoEntity)
        return;
    EvaluatorHolder<EvaTransformationMatrix> placementChain;
    CreateMatrixEvaluator(placementChain, database, placementMatrixKey, depth);
    // An identity chain leaves m_placement empty, so the output transforms skip it instead of
    // multiplying by it for each point.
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

const IOutputFrame* EvaGeometryBase::GetWorkPlane() const
{
    return m_workPlane;
}

Cxyz<double> EvaGeometryBase::TransformPoint(const Cxyz<double>& p) const
{
    if (!m_transformation)
        return p;
    // The entity's own matrix comes first and the chain behind it second. Rotations and
    // translations do not commute, so swapping the two calls would move the point elsewhere.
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
    // Scaling follows the placement, so the placement's translation is scaled too: x = 1 moved by
    // 4 at scale 10 gives 50, not 14.
    if (m_scale != 1.0f)
        out = out * static_cast<double>(m_scale);
    if (m_workPlane)
        out = m_workPlane->TransformPoint(out);
    return out;
}

// The scale is left out on purpose of direction, so a derivative passed through here keeps its
// length in model units; GetScale supplies the missing factor.
Cxyz<double> EvaGeometryBase::TransformVectorToOutput(const Cxyz<double>& v) const
{
    Cxyz<double> out = v;
    if (m_placement)
        out = m_placement->TransformVector(m_placement->ApplyRotation(out));
    if (m_workPlane)
        out = m_workPlane->TransformVector(out);
    return out;
}
