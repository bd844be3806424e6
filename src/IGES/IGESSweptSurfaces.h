#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaRuledSurface.h"
#include "Evaluator/EvaSurface.h"
#include "IGES/IGESBase.h"

// IGES entity 122: a directrix curve swept along the line from its start
// point to the terminate point L.
class IGESTabulatedCylinder : public IGESBase
{
public:
    IGESTabulatedCylinder() : IGESBase(kTypeIGESTabulatedCylinder) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    CEntityKey DirectrixKey = kNoEntity;
    double TerminateX = 0, TerminateY = 0, TerminateZ = 0;
};

// IGES entity 118: straight rulings between two curves.
class IGESRuledSurface : public IGESBase
{
public:
    static constexpr std::int32_t kRuledVersion = 2;

    IGESRuledSurface() : IGESBase(kTypeIGESRuledSurface) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    // A curve key of 0 (5036) or a flag outside 0 and 1 (5041, 5042) fails
    // the entity; only the first fault is reported.
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    // Version 1 records carry one more 32-bit value, dropped.
    void Load(EntityArchive& archive) override;

    CEntityKey FirstCurveKey = kNoEntity;
    CEntityKey SecondCurveKey = kNoEntity;
    std::int32_t DirectionFlag = 0;    // 1: first end joins last end
    std::int32_t DevelopableFlag = 0;  // stored only
};

// The tabulated cylinder: u along the directrix (over [0, 1] for most
// systems, else the directrix's own range), v along the generatrix.
class EvaIGESTabulatedCylinder : public EvaSurface
{
public:
    EvaIGESTabulatedCylinder(CEntityDatabase& database, const CEntityKey& key,
                             const CEntityKey& workPlaneKey, std::int32_t depth,
                             const CEntityKey& placementKey);

    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;
    // With a normalised u, per unit of u: the directrix's derivative times
    // the length of its range.
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;

    bool NormalisedU = true;

private:
    double DirectrixParameter(double u) const;

    const IGESTabulatedCylinder& m_cylinder;
    EvaluatorHolder<EvaCurve> m_directrix;
    Cxyz<double> m_generatrix;  // L - P0
};

// The ruled surface: the generic one over the entity's two curves, the
// second traversed backwards for DIRFLG 1.
class EvaIGESRuledSurface : public EvaRuledSurface
{
public:
    EvaIGESRuledSurface(CEntityDatabase& database, const CEntityKey& key,
                        const CEntityKey& workPlaneKey, std::int32_t depth,
                        const CEntityKey& placementKey);
};
