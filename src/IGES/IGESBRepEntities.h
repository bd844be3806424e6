#pragma once
#include <cstdint>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/ValueList.h"
#include "IGES/IGESBase.h"

// The directory check of the B-rep topology: no structure, line font or view
// (nor transformation unless kept), line weight 0, a colour number above 8
// reset.
void ClearTopologyDirectory(IGESBase& entity, bool keepTransformation);

// IGES entity 502: the vertices of a B-rep model. Stored and saved only.
class IGESVertexList : public IGESBase
{
public:
    IGESVertexList() : IGESBase(kTypeIGESVertexList) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    std::int32_t VertexCount = 0;
    std::vector<double> VertexX;
    std::vector<double> VertexY;
    std::vector<double> VertexZ;
};

// IGES entity 504: the edges of a B-rep model, each a model-space curve
// between two vertices. Loops take their edges' curves from it while they
// are read, so the load reads edge lists before every other entity.
class IGESEdgeList : public IGESBase
{
public:
    IGESEdgeList() : IGESBase(kTypeIGESEdgeList) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    // Per edge: its curve, its start and its terminate vertex list.
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    std::int32_t EdgeCount = 0;
    std::vector<CEntityKey> EdgeCurveKeys;
    std::vector<CEntityKey> StartVertexListKeys;
    std::vector<std::int32_t> StartVertexIndices;  // 1-based
    std::vector<CEntityKey> EndVertexListKeys;
    std::vector<std::int32_t> EndVertexIndices;
};

// IGES entity 514: faces (510) with their orientations. Resolving marks
// each face as a shell's, with its orientation.
class IGESShell : public IGESBase
{
public:
    IGESShell() : IGESBase(kTypeIGESShell) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    // A key that is no face raises the typed-reference error, which fails
    // the shell alone.
    bool Resolve(MSet<CEntityKey>& created) override;
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    std::int32_t FaceCount = 0;
    std::vector<CEntityKey> FaceKeys;
    std::vector<bool> FaceOrientations;  // set: the face normal is the surface's
};

// IGES entity 186: an outer shell and void shells. Resolving checks that
// each names a shell other than the solid.
class IGESManifoldSolidBRepObject : public IGESBase
{
public:
    IGESManifoldSolidBRepObject() : IGESBase(kTypeIGESManifoldSolidBRepObject) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    // From the one system that writes shell pointers one entry late, a
    // pointer that names no shell is taken as the entry before.
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    // False, with an error line, on the first pointer that is the solid
    // itself (5104) or no shell (5201).
    bool Resolve(MSet<CEntityKey>& created) override;
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    CEntityKey ShellKey = kNoEntity;
    bool OuterShellOrientation = false;
    std::int32_t VoidShellCount = 0;
    std::vector<CEntityKey> VoidShellKeys;
    std::vector<bool> VoidShellOrientations;
    EntityList KeyList;  // empty from the reader; saved with the solid

private:
    bool CheckShell(CEntityKey key) const;
};
