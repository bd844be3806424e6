#pragma once
#include <cstdint>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/HeapContainers.h"
#include "Evaluator/CompositeCurveOrientation.h"
#include "Evaluator/EvaCurve.h"
#include "IGES/IGESBase.h"

// IGES entity 102: curves joined end to end, each used forwards or (for a
// negative factor) backwards. Boundaries, loops and the font plan make them
// in code as well.
class IGESCompositeCurve : public IGESBase
{
public:
    static constexpr std::int32_t kCompositeVersion = 3;

    IGESCompositeCurve() : IGESBase(kTypeIGESCompositeCurve) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    // A count of 0 is a warning, a negative one fails the entity (5110); one
    // that the record cannot hold fails it with 5064.
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    // Version 2 records carry one more 32-bit value after the factors.
    void Load(EntityArchive& archive) override;

    // The keys in order; with sense codes (1 forward, 2 reversed) one factor
    // each, without them +1 for every new place.
    void SetCurves(const std::vector<CEntityKey>& keys, const std::vector<std::int32_t>* senses);
    void SetCurvesFromList(const EntityList& list);

    std::int32_t count = 0;
    std::vector<CEntityKey> curveKeys;
    std::vector<double> directionFactors;  // negative: reversed
};

// IGES entity 130: a base curve offset in a plane over [TT1, TT2].
class IGESOffsetCurve : public IGESBase
{
public:
    IGESOffsetCurve() : IGESBase(kTypeIGESOffsetCurve) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    // TT1 > TT2 fails the entity with 5050.
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    CEntityKey baseCurveKey = kNoEntity;      // BPTR
    std::int32_t distanceKind = 0;            // FLAG: 1 uniform, 2 linear, 3 function
    CEntityKey functionCurveKey = kNoEntity;  // PTR
    std::int32_t functionCoordinate = 0;      // C
    std::int32_t taperKind = 0;               // F
    double D1 = 0, TD1 = 0, D2 = 0, TD2 = 0;
    double VX = 0, VY = 0, VZ = 0;  // normal of the plane of offset
    double TT1 = 0, TT2 = 0;
};

// The chain over 0 .. the sum of the constituents' parameter lengths. It
// finds the constituent of a parameter afresh on every call and keeps no
// other state, so it is as thread-safe as its constituents.
class EvaIGESCompositeCurve : public EvaCurve
{
public:
    // A composite of no constituents raises "Bad input data.".
    EvaIGESCompositeCurve(CEntityDatabase& database, const CEntityKey& key,
                          const CEntityKey& workPlaneKey, std::int32_t depth,
                          const CEntityKey& placementKey);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

    struct SSegment
    {
        std::size_t index;
        double local;  // in the constituent's own parameter
    };
    SSegment FindSegment(double t, std::int32_t side) const;

    std::size_t SegmentCount() const { return m_segments.size(); }
    EvaCurve& Segment(std::size_t i) const { return *m_segments[i].Get(); }
    bool IsReversed(std::size_t i) const;

private:
    TArray<EvaluatorHolder<EvaCurve>> m_segments;
    CCompositeCurveOrientation m_orientation;
    TArray<double> m_joints;  // P0 = 0 .. PN
    TArray<double> m_from;    // b_i: the chain's own start of segment i
    TArray<double> m_to;      // c_i
};

// The offset of the base curve by D1 in the plane normal to (VX, VY, VZ):
// C(t) + D1 (n x T(t)), T the unit tangent. Distances that vary (kinds 2
// and 3) are refused when evaluated, with an error line.
class EvaIGESOffsetCurve : public EvaCurve
{
public:
    EvaIGESOffsetCurve(CEntityDatabase& database, const CEntityKey& key,
                       const CEntityKey& workPlaneKey, std::int32_t depth,
                       const CEntityKey& placementKey);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

private:
    void RequireUniform() const;
    // n x T at t, zero where the tangent vanishes or lies along n.
    Cxyz<double> OffsetDirection(double t, std::int32_t side);

    const IGESOffsetCurve& m_offset;
    EvaluatorHolder<EvaCurve> m_base;
    double m_distance = 0;
    Cxyz<double> m_normal;  // unit
};
