#pragma once
#include <cstdint>

#include "Macro/MacroResource.h"

// An entity that stands for an output file a post program opened: it keeps
// the file open inside the database, so that macros can hold it by key and
// the run can close it. Only class versions are archived: an entity read back
// is a closed resource. Used under a write reference.
class CResourceEntity : public CMacroResource
{
public:
    static constexpr std::uint32_t kResourceVersion = 1;

    explicit CResourceEntity(std::int32_t typeNumber) : CMacroResource(typeNumber) {}

    // Writes the resource part's version, then the entity base part.
    void Save(EntityArchive& archive) override;
    // Reads the resource part; a version it does not know raises 5712.
    void Load(EntityArchive& archive) override;
};
