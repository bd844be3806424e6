#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/ValueList.h"
#include "IGES/IGESBase.h"
#include "IGES/IGESFile.h"

// IGES entity 308: a named group of entities that instances place.
class IGESSubfigureDefinition : public IGESBase
{
public:
    IGESSubfigureDefinition() : IGESBase(kTypeIGESSubfigureDefinition) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    // The entities, key 0 included.
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    std::int32_t Depth = 0;  // DEPTH, as the file gives it
    CString Name;
    std::int32_t Count = 0;
    std::vector<CEntityKey> EntityKeys;  // 0 where the pointer did not resolve
};

// IGES entity 408: one placement of a definition, scaled by S about the
// origin and moved by (X, Y, Z), under its own transformation. Resolving
// copies the definition's entities (nested instances expanded in place)
// into clones that carry the combined transformation.
class IGESSingularSubfigureInstance : public IGESBase
{
public:
    static constexpr std::int32_t kInstanceVersion = 2;
    // Nested instances deeper than this are skipped with an error line.
    static constexpr std::int32_t kMaxNesting = 100;
    // An instance expanded outside a file's load has a budget of its own.
    static constexpr std::size_t kMaxExpansionVisits = kSubfigureVisitsPerFile;

    IGESSingularSubfigureInstance() : IGESBase(kTypeIGESSingularSubfigureInstance) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    // An empty S is 1, the standard's default.
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    // Fills the clone list; the clones and the matrices made for them go
    // into created.
    bool Resolve(MSet<CEntityKey>& created) override;
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    // Version 1 records find or make the instance matrix again and have no
    // clones.
    void Load(EntityArchive& archive) override;

    // The instance matrix from S and (X, Y, Z) under the instance's own
    // transformation; 0 for the identity placement of an instance without one.
    void MakeInstanceTransform();
    // Whether S and (X, Y, Z) leave geometry where it is.
    bool IsIdentityPlacement() const;

    CEntityKey DefinitionKey = kNoEntity;
    double X = 0, Y = 0, Z = 0;
    double S = 1.0;
    CEntityKey InstanceTransformationKey = kNoEntity;
    EntityList CloneList;  // in the order made
};

// Expands the instance's definition under the outer matrix into clones,
// appended to clones. Definitions that contain themselves, directly or
// through other instances, and nesting beyond kMaxNesting are skipped with
// an error line. An expansion that would visit more entities than the
// budget has left (that of the file being loaded, else kMaxExpansionVisits)
// makes nothing and answers false, with an error line; one that goes ahead
// spends its visits from the file's budget.
bool ExpandInstance(const IGESSingularSubfigureInstance& instance, CEntityKey outerKey,
                    EntityList& clones);

// A copy of the source's own fields and directory data, placed under the
// outer matrix, with copies of the model-space entities it is made of (a
// solid's shells, faces, loops, edges and their surfaces and curves) that
// point at each other; parameter-space curves are shared. Every copy goes
// into clones, physically dependent; the answer is the source's copy. 0,
// with an error line naming the entity, when the source or one it is made
// of is of a type that is not copied. Released, not committed.
CEntityKey CloneIGESEntity(const IGESBase& source, CEntityKey outerKey, EntityList& clones);

// The members of a definition, and all they are made of, serve the
// definition: they are marked physically dependent, so that only the
// instances' copies stand as the model's own.
void MarkDefinitionMembersDependent(CEntityDatabase& database, CEntityKey definitionKey);
