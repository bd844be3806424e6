#pragma once
#include <cstdint>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Evaluator/EvaRationalBSplineSurface.h"
#include "Evaluator/KnotVector.h"
#include "IGES/IGESBase.h"

// IGES entity 128: a rational B-spline surface with its knots, weights,
// control points and parameter window. Point (i, j) of the (K1 + 1) by
// (K2 + 1) net is element i (K2 + 1) + j of the four arrays. The arrays use
// the C run-time heap, since the entity outlives the thread that read it.
class IGESRationalBSplineSurface : public IGESBase
{
public:
    IGESRationalBSplineSurface();

    bool CheckDirectoryEntry(CIGESFile& file) override;
    // Counts that do not fit the record fail the entity with 5064 before
    // anything is sized from them.
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void Save(EntityArchive& archive) override;
    // N1 and N2 are read back as stored, not recomputed.
    void Load(EntityArchive& archive) override;

    std::int32_t UpperIndexU = 0, UpperIndexV = 0;  // K1, K2
    std::int32_t DegreeU = 0, DegreeV = 0;          // M1, M2
    std::int32_t SpanCountU = 0, SpanCountV = 0;    // N1 = K1 - M1 + 1, N2
    std::int32_t ClosedU = 0, ClosedV = 0;
    std::int32_t Polynomial = 1;  // 1: all weights equal
    std::int32_t PeriodicU = 0, PeriodicV = 0;
    KnotVector KnotsU, KnotsV;
    std::vector<double> Weights;
    std::vector<double> ControlX, ControlY, ControlZ;
    double StartU = 0, EndU = 0, StartV = 0, EndV = 0;

private:
    // An empty or backward window becomes the knot range, with a warning.
    void RepairBackwardWindow();
};

// The evaluator of entity 128: the generic rational B-spline surface set up
// from the entity's arrays. Construction fails with 5715 for another entity
// class and with "Bad input data." for knots or weights that cannot be
// evaluated.
class EvaIGESRationalBSplineSurface : public EvaRationalBSplineSurface
{
public:
    EvaIGESRationalBSplineSurface(CEntityDatabase& database, const CEntityKey& key,
                                  const CEntityKey& workPlaneKey, std::int32_t depth,
                                  const CEntityKey& placementKey);

private:
    const IGESRationalBSplineSurface* m_surface;  // kept alive by the entity reference
};
