#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Evaluator/EvaSurface.h"
#include "IGES/IGESBase.h"

// IGES entity 114: M by N bicubic patches over the breakpoints TU and TV;
// coefficient k of patch (i, j) is PatchCoefficients[k][i N + j], in the
// IGES order AX .. SX, AY .. SY, AZ .. SZ.
class IGESParametricSplineSurface : public IGESBase
{
public:
    static constexpr std::size_t kCoefficients = 48;

    IGESParametricSplineSurface() : IGESBase(kTypeIGESParametricSplineSurface) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    // Patch counts below 1 (5062, 5063), counts the record cannot hold
    // (5064) and breakpoints that do not increase (5047, 5048) fail the
    // entity, the first three before anything is sized.
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    // No patches: the counts 0 and one breakpoint 0 each way.
    void Clear();

    std::int32_t SplineType = 0;  // CTYPE, stored only
    std::int32_t PatchType = 0;   // PTYPE, stored only
    std::int32_t USegmentCount = 0;
    std::int32_t VSegmentCount = 0;
    std::vector<double> UBreakpoints{0.0};
    std::vector<double> VBreakpoints{0.0};
    std::array<std::vector<double>, kCoefficients> PatchCoefficients;
};

// The bicubic patches, extended beyond the breakpoints. The patch of a
// parameter is searched afresh on every call: no state between calls.
class EvaIGESParametricSplineSurface : public EvaSurface
{
public:
    EvaIGESParametricSplineSurface(CEntityDatabase& database, const CEntityKey& key,
                                   const CEntityKey& workPlaneKey, std::int32_t depth,
                                   const CEntityKey& placementKey);

    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;

private:
    struct SPatch
    {
        std::size_t index;
        double s, t;
    };
    SPatch FindPatch(double u, double v) const;
    // Coefficient k of the patch for coordinate axis (0 x, 1 y, 2 z).
    double C(const SPatch& patch, std::size_t axis, std::size_t k) const;

    const IGESParametricSplineSurface& m_surface;
    std::int32_t m_m = 0;  // patches every list holds
    std::int32_t m_n = 0;
};
