#pragma once
#include <cstdint>

#include "plans/MachiningParameters/MachiningBasePlan.h"

class EntityArchive;
class EvaPlan;

// The base of the pattern passes plans (raster, radial, spiral, boundary,
// morphed and UV fine finishing passes): the inputs every such kind reads and the
// machining groups of its kind, then each kind's own parameters; the kinds
// hold no data of their own. Their archive part is one version word (1) in
// front of the machining plan record; their one output is the passes
// collection. Reached through the database's references only.
class CPatternPassesPlan : public CMachiningBasePlan
{
public:
    static constexpr std::int32_t kArchiveVersion = 1;

    // The trim boundaries and then the drive boundaries inputs, when asked
    // for, follow the constraint boundaries.
    CPatternPassesPlan(std::int32_t kind, bool driveBoundaries, bool trimBoundaries = false);

    void Save(EntityArchive& archive) override;
    // Any version word but 1 raises 5712 before the record is touched.
    void Load(EntityArchive& archive) override;
    bool CreateOutputs(EvaPlan& evaluator) override;
};

class CRasterPassesPlan : public CPatternPassesPlan
{
public:
    CRasterPassesPlan();
};

class CRadialPassesPlan : public CPatternPassesPlan
{
public:
    CRadialPassesPlan();
};

class CSpiralPassesPlan : public CPatternPassesPlan
{
public:
    CSpiralPassesPlan();
};

class CBoundaryPassesPlan : public CPatternPassesPlan
{
public:
    CBoundaryPassesPlan();
};

class CMorphedPassesPlan : public CPatternPassesPlan
{
public:
    CMorphedPassesPlan();
};

class CUVFineFinishingPassesPlan : public CPatternPassesPlan
{
public:
    CUVFineFinishingPassesPlan();
};
