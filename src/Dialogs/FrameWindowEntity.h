#pragma once
#include <cstdint>

#include "Core/ValueList.h"
#include "Database/EntityBase.h"
#include "Core/EntityKey.h"

class CPlanMacroWriter;

// The kind of the frame windows that record a host session's entity lists.
inline constexpr std::int32_t kFrameWindowKindSession = 2;

// The stored state of one frame window: its kind and two ordered lists of
// entity keys, the first holding the window's plans. Locked like any entity.
// Placeholder: the window's own display state is not recorded.
class CFrameWindowEntity : public CEntityBase
{
public:
    static constexpr std::uint32_t kClassVersion = 3;

    CFrameWindowEntity() : CEntityBase(kTypeFrameWindowEntity) {}

    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    bool GetDependencyKeys(EntityList& keys) const override
    {
        keys = plans;
        return true;
    }
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // raises 5712 for another version

    std::int32_t kind = 0;
    EntityList plans{false};
    EntityList secondList{false};
};

// Writes a frame window into a plan macro: its plans first, then the window
// by "CreateFrameWindow"; false when one of its plans cannot be written.
bool WriteFrameWindowMacro(CPlanMacroWriter& writer, CEntityKey key);
