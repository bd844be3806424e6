#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Geometry/ParameterResults.h"
#include "IGES/IGESBase.h"

// IGES entity 144: a base surface with an optional outer boundary and inner
// boundaries, each a curve on the surface (141, 142 or 508).
class IGESTrimmedParametricSurface : public IGESBase
{
public:
    IGESTrimmedParametricSurface() : IGESBase(kTypeIGESTrimmedParametricSurface) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    // N1 outside 0 and 1, or N2 above 1,000,000, is logged (5108, 5109); an
    // N2 that the record cannot hold then fails the entity (5064).
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    // The surface, the outer boundary wherever N1 is not 0, the inner ones.
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void CollectBoundaryKeys(MSet<CEntityKey>& keys) override;
    // The base surface, which users asking for the geometry evaluate.
    CEntityKey* GetKeyAddress() override { return &SurfaceKey; }
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    CEntityKey SurfaceKey = kNoEntity;          // PTS
    std::int32_t OuterBoundaryFlag = 0;         // N1: 0 the whole domain
    std::int32_t InnerBoundaryCount = 0;        // N2
    CEntityKey OuterBoundaryKey = kNoEntity;    // PTO
    std::vector<CEntityKey> InnerBoundaryKeys;  // PTI
};

// The trimmed surface as the triangulator takes it: the base surface and
// the boundary evaluators, sharing the one surface evaluator. preference 0
// lets each boundary use its own representation, and then rebuilds on its
// model-space curve a boundary whose (u, v) leave the surface's range; 1
// and 2 ask every boundary for one representation.
class EvaIGESTrimmedParametricSurface : public EvaTrimmedSurface
{
public:
    EvaIGESTrimmedParametricSurface(CEntityDatabase& database, const CEntityKey& key,
                                    const CEntityKey& workPlaneKey, std::int32_t depth,
                                    std::int32_t preference);

private:
    EvaluatorHolder<EvaPCurve> Boundary(CEntityKey key);
    // Parameter-space trims that leave the range of a surface closed in
    // that direction: the surface is seen over the period they lie in and
    // the boundaries are built again on it. Trims that leave it otherwise
    // are cut where they leave, with a warning.
    void FitClosedSurfaceToTrims();

    const IGESTrimmedParametricSurface& m_entity;
    std::int32_t m_preference;
    // The (u, v) box of the boundaries used in parameter space.
    SInterval m_trimU{std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
    SInterval m_trimV = m_trimU;
};
