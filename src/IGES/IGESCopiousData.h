#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Evaluator/EvaCurve.h"
#include "Geometry/Cxy.h"
#include "IGES/IGESBase.h"

// IGES entity 106: a list of points, as pairs at height ZT (IP 1), triples
// (IP 2) or sextuples of a point and a vector (IP 3); the vectors are kept
// but never evaluated.
class IGESCopiousData : public IGESBase
{
public:
    IGESCopiousData() : IGESBase(kTypeIGESCopiousData) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    // A count that the record cannot hold fails the entity with 5064 before
    // any list is sized.
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    // Warns with 5037 for a form the standard does not list; the form stays.
    void CheckFormNumber();
    // A planar polyline from one curve record of a glyph outline: a 16-bit
    // type, a 16-bit count and that many points of two 16.16 fixed-point
    // coordinates, each rounded to the nearest whole number. Points are
    // (p + offset) * scale; start first, then the record's, then closing
    // when close is set. A record shorter than its count raises 5717.
    void SetFromPolyCurve(const Cxy<double>& start, std::span<const std::uint8_t> curveRecord,
                          bool close, const Cxy<double>& closing, const Cxy<double>& offset,
                          double scale);

    std::int32_t IP = 0;
    std::int32_t N = 0;
    double ZT = 0;                // IP 1 only
    std::vector<double> X, Y, Z;  // Z empty for IP 1
    std::vector<double> I, J, K;  // IP 3 only
};

// The polyline through the points, parameter i at point i over [0, N - 1].
// Parameters outside the range continue the end pieces; a polyline of one
// point is that point with a zero derivative. Stateless between calls.
class EvaIGESCopiousData : public EvaCurve
{
public:
    EvaIGESCopiousData(CEntityDatabase& database, const CEntityKey& key,
                       const CEntityKey& workPlaneKey, std::int32_t depth,
                       const CEntityKey& placementKey);

    // "Unspecified exception." for a list without points.
    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

private:
    Cxyz<double> PointAt(std::int64_t i) const;
    // The piece [i, i + 1] that t falls in, the end pieces beyond the range.
    std::int64_t PieceOf(double t, std::int32_t side) const;
    void RequirePoints() const;

    const IGESCopiousData& m_data;
    std::int64_t m_count = 0;  // the points all lists hold
};
