#pragma once
#include <cstdint>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "IGES/IGESBase.h"

// IGES entity 142: a curve lying on a surface, given in the surface's
// parameter space (B) and in model space (C), with a preference between them.
// The types the pointers name are checked only when it is evaluated.
class IGESCurveonaParametricSurface : public IGESBase
{
public:
    IGESCurveonaParametricSurface() : IGESBase(kTypeIGESCurveonaParametricSurface) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;

    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    // The key of the surface the curve lies on, not the curve's own.
    CEntityKey* GetKeyAddress() override { return &surfaceKey; }

    // The block that boundary and loop records begin with.
    void WriteCurveOnSurface(EntityArchive& archive);
    void ReadCurveOnSurface(EntityArchive& archive);

    std::int32_t creation = 0;  // stored only
    CEntityKey surfaceKey = kNoEntity;
    CEntityKey parameterCurveKey = kNoEntity;  // B, 0 when absent
    CEntityKey modelCurveKey = kNoEntity;      // C, 0 when absent
    std::int32_t preference = 0;               // 1 parameter space, 2 model space

protected:
    explicit IGESCurveonaParametricSurface(std::int32_t typeNumber) : IGESBase(typeNumber) {}
};

// Makes a composite curve of the keys in their order, with sense codes (1
// forward, 2 reversed) or all forward, from owner's source; the key made
// goes into created. No keys make no entity and answer 0. Raises 5707 when
// the database refuses the entity.
CEntityKey MakeCompositeCurve(const IGESBase& owner, const std::vector<CEntityKey>& keys,
                              const std::vector<std::int32_t>* senses, MSet<CEntityKey>& created);

// IGES entity 141: a closed chain of model-space curves, each with its sense
// and its parameter-space curves, on one surface. Reading it joins the
// chain into composite curves that fill the curve-on-surface fields, so that
// it evaluates as a curve on a surface.
class IGESBoundary : public IGESCurveonaParametricSurface
{
public:
    IGESBoundary() : IGESCurveonaParametricSurface(kTypeIGESBoundary) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    // Counts that the record cannot hold fail the entity (5064); the
    // composite curves made go into created.
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    // The surface, then each curve with its parameter-space curves; not the
    // composites made of them.
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    CEntityKey* GetKeyAddress() override { return &BoundarySurfaceKey; }

    std::int32_t BoundaryType = 0;        // TYPE: 1 with parameter-space curves
    std::int32_t BoundaryPreference = 0;  // PREF: 1 model space, 2 parameter space
    CEntityKey BoundarySurfaceKey = kNoEntity;
    std::int32_t BoundaryCurveCount = 0;
    std::vector<CEntityKey> ModelCurveKeys;
    std::vector<std::int32_t> CurveSenses;  // 1 forward, 2 reversed
    std::vector<std::vector<CEntityKey>> CurvePCurveKeys;
    std::vector<CEntityKey> CurvePCurveComposites;  // TYPE 1 only

private:
    void BuildCurveOnSurface(MSet<CEntityKey>& created);
};

// IGES entity 508: the edge uses of a face's loop, each an edge of an edge
// list or a vertex of a vertex list, with its orientation and the
// parameter-space curves under it. Reading it joins the edges' curves into
// composite curves; the face that owns it gives it its surface.
class IGESLoop : public IGESCurveonaParametricSurface
{
public:
    static constexpr std::int32_t kLoopVersion = 2;

    IGESLoop() : IGESCurveonaParametricSurface(kTypeIGESLoop) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    // False without edge uses, and for an edge index outside its edge list
    // (with an error line); reads the edge lists, which the load reads first.
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    // Version 1 records of software 9.0.0 hold version 2's layout; those of
    // any other software have no curve-on-surface part.
    void Load(EntityArchive& archive) override;

    std::int32_t EdgeUseCount = 0;
    std::vector<std::int32_t> EdgeUseTypes;  // 0 edge, 1 vertex
    std::vector<CEntityKey> EdgeListKeys;
    std::vector<std::int32_t> EdgeIndices;  // 1-based
    std::vector<bool> EdgeOrientations;     // set: along the edge's curve
    std::vector<std::int32_t> PCurveCounts;
    std::vector<std::vector<bool>> IsoparametricFlags;
    std::vector<std::vector<CEntityKey>> PCurveKeys;

    // The directory number of the face that gave the loop its surface, for
    // the warning when another face takes it over. Not saved.
    std::int32_t OwningFaceNumber = 0;

private:
    bool BuildCurveOnSurface(MSet<CEntityKey>& created);
};

// IGES entity 143: a base surface and the boundaries (141) on it.
class IGESBoundedSurface : public IGESBase
{
public:
    // What the IGES reader sets: the boundaries come oriented from the file.
    static constexpr std::int32_t kOrientationFromReader = -10000;

    IGESBoundedSurface() : IGESBase(kTypeIGESBoundedSurface) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    // No boundaries is a warning (5054).
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void CollectBoundaryKeys(MSet<CEntityKey>& keys) override;
    CEntityKey* GetKeyAddress() override { return &SurfaceKey; }
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    std::int32_t BoundedSurfaceType = 0;  // stored only
    CEntityKey SurfaceKey = kNoEntity;
    std::int32_t BoundaryCount = 0;
    std::vector<CEntityKey> BoundaryKeys;
    std::int32_t OrientationMark = 0;
};

// IGES entity 510: a surface bounded by loops (508). Resolving gives the
// loops its surface; a shell marks it as one of its faces.
class IGESFace : public IGESBase
{
public:
    static constexpr std::int32_t kFaceVersion = 2;

    IGESFace() : IGESBase(kTypeIGESFace) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    // No loops is a warning (5054).
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    // A loop another face on another surface gave its surface before is
    // taken over with a warning naming both faces.
    bool Resolve(MSet<CEntityKey>& created) override;
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void CollectBoundaryKeys(MSet<CEntityKey>& keys) override;
    CEntityKey* GetKeyAddress() override { return &SurfaceKey; }
    void Save(EntityArchive& archive) override;
    // Version 1 records end before the shell fields.
    void Load(EntityArchive& archive) override;

    CEntityKey SurfaceKey = kNoEntity;
    std::int32_t LoopCount = 0;
    bool OuterLoopFlag = false;
    std::vector<CEntityKey> LoopKeys;
    bool InShell = false;
    bool ShellOrientation = true;  // the face normal agrees with the surface's
};

// The bounded surface as the triangulator takes it: every boundary as an
// inner one, on the one surface evaluator. A boundary that cannot be built
// is left out and marked in boundaryFailed.
class EvaIGESBoundedSurface : public EvaTrimmedSurface
{
public:
    EvaIGESBoundedSurface(CEntityDatabase& database, const CEntityKey& key,
                          const CEntityKey& workPlaneKey, std::int32_t depth,
                          std::int32_t preference);
};

// The face the same way, its loops all inner ones whatever its outer-loop
// flag says: the triangulator finds the region from the loops.
class EvaIGESFace : public EvaTrimmedSurface
{
public:
    EvaIGESFace(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                std::int32_t depth, std::int32_t preference);

private:
    const IGESFace& m_face;
};

// Builds the boundary evaluators of the keys on the trimmed surface's
// surface, appending them to its boundaries; a boundary that raises is left
// out, boundaryFailed set. otherCount becomes the number built.
void AddInnerBoundaries(EvaTrimmedSurface& trimmed, const std::vector<CEntityKey>& keys,
                        std::int32_t preference);
