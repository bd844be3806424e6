#pragma once
#include <initializer_list>
#include <cstdint>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Evaluator/EvaRationalBSplineCurve.h"
#include "Evaluator/KnotVector.h"
#include "Geometry/Cxy.h"
#include "IGES/IGESBase.h"

// IGES entity 126: a rational B-spline curve as the file gives it; knots,
// weights and range are checked only when it is evaluated.
class IGESRationalBSplineCurve : public IGESBase
{
public:
    IGESRationalBSplineCurve();

    bool CheckDirectoryEntry(CIGESFile& file) override;
    // Counts that the record cannot hold fail the entity with 5064 before
    // any list is sized.
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    // A planar quadratic Bezier segment over [0, 1] in the XY plane.
    void SetQuadraticBezier(const Cxy<double>& p0, const Cxy<double>& p1, const Cxy<double>& p2);
    // The same of degree 3.
    void SetCubicBezier(const Cxy<double>& p0, const Cxy<double>& p1, const Cxy<double>& p2,
                        const Cxy<double>& p3);

    std::int32_t K = 0;  // K + 1 control points
    std::int32_t M = 0;  // degree
    std::int32_t N = 0;  // spans, K - M + 1
    std::int32_t PROP1 = 0, PROP2 = 0, PROP3 = 1, PROP4 = 0;
    KnotVector knots;  // T(-M) .. T(N + M)
    std::vector<double> weights;
    std::vector<double> X, Y, Z;
    double V0 = 0, V1 = 0;
    double XNORM = 0, YNORM = 0, ZNORM = 0;  // 0, 0, 0 when the record has none

private:
    void SetBezier(std::initializer_list<Cxy<double>> points);
};

// The generic rational B-spline set up from the entity; its log lines name
// the entity's directory record.
class EvaIGESRationalBSplineCurve : public EvaRationalBSplineCurve
{
public:
    EvaIGESRationalBSplineCurve(CEntityDatabase& database, const CEntityKey& key,
                                const CEntityKey& workPlaneKey, std::int32_t depth,
                                const CEntityKey& placementKey);

    // Two samples in every knot span inside the range must lie on the chord.
    bool IsStraight(Cxyz<double>& start, Cxyz<double>& direction) override;

    bool planar = false;  // PROP1 with a normal given

private:
    const IGESRationalBSplineCurve& m_curve;
};
