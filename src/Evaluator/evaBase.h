#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Database/EntityBase.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Platform/CString.h"
#include "Templates/EntityHolder.h"

class CEntityDatabase;
class CSourceEntity;
class IOutputFrame;
class EvaTransformationMatrix;

// A parameter range or extent not set yet: the 32-bit floats 99999.99 and
// -8.88888e28 widened, start above end.
inline constexpr double kUnsetRangeStart = 99999.9921875;
inline constexpr double kUnsetRangeEnd = -8.888880207560043e28;

// Deeper than this the evaluators refuse to be built: geometry that refers
// to itself through transformations or sub-curves would recurse without end.
inline constexpr std::int32_t kMaxEvaluatorDepth = 100;

// The root of every evaluator: a read reference to the evaluated entity for
// the evaluator's whole life. Created and used on one thread.
class EvaBase : public CEntityHolderR<CEntityBase>
{
public:
    EvaBase(CEntityDatabase& database, const CEntityKey& key);
    // Bound to the entity under key, or with kNoEntity to none: evaluators
    // over geometry held in memory, whose database may then be null.
    EvaBase(CEntityDatabase* database, const CEntityKey& key);
    ~EvaBase() override;

    CEntityDatabase& GetDatabase() const { return *m_database; }
    CEntityDatabase* GetDatabasePointer() const { return m_database; }
    CEntityKey GetEntityKey() const { return m_entityKey; }

private:
    CEntityDatabase* m_database;
    CEntityKey m_entityKey;
};

// The base of the geometry evaluators: the entity's own chain of
// transformation matrices, applied to every position and derivative, and the
// separate output transform (placement chain, unit scale, work plane) that
// only callers wanting output coordinates apply.
class EvaGeometryBase : public EvaBase
{
public:
    // A depth above the limit raises 5717. The work plane and the placement
    // belong to the outermost evaluator: sub-evaluators get neither.
    EvaGeometryBase(CEntityDatabase& database, const CEntityKey& key,
                    const CEntityKey& workPlaneKey, std::int32_t depth,
                    const CEntityKey& placementKey);
    ~EvaGeometryBase() override;

    // Through the entity's own matrix, then that matrix's chain.
    Cxyz<double> TransformPoint(const Cxyz<double>& p) const;
    Cxyz<double> TransformVector(const Cxyz<double>& v) const;
    // A model-space point to output space: placement chain, then scale (when
    // not exactly 1), then work plane. Vectors take no translation or scale.
    Cxyz<double> TransformToOutput(const Cxyz<double>& p) const;
    Cxyz<double> TransformVectorToOutput(const Cxyz<double>& v) const;

    std::int32_t GetDepth() const { return m_depth; }
    CEntityKey GetPlacementKey() const { return m_placementKey; }
    const CString& GetSourceSystem() const { return m_sourceSystem; }
    const CString& GetSourceTranslator() const { return m_sourceTranslator; }
    float GetScale() const { return m_scale; }
    EvaTransformationMatrix* GetTransformation() const;
    EvaTransformationMatrix* GetPlacement() const;
    const IOutputFrame* GetWorkPlane() const;

private:
    std::int32_t m_depth;
    EvaluatorHolder<EvaTransformationMatrix> m_placement;  // empty for an identity placement
    CEntityKey m_placementKey;
    CEntityHolderR<CEntityBase> m_workPlaneEntity;
    const IOutputFrame* m_workPlane = nullptr;  // m_workPlaneEntity as a frame
    CEntityHolderR<CSourceEntity> m_sourceEntity;
    CString m_sourceSystem;      // the source entity's second text
    CString m_sourceTranslator;  // its third text
    float m_scale = 1.0f;        // model units to millimetres
    EvaluatorHolder<EvaTransformationMatrix> m_transformation;
};
