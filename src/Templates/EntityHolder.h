#pragma once
#include <cstdint>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Templates/TypedDtbObjectPtr.h"

// A read reference made on the stack from a database and a key, released when
// it goes out of scope.
template <class T> class CEntityHolderR : public CTypedDtbObjectPtrR<T>
{
public:
    CEntityHolderR() = default;
    // Holds the key's entity, waiting for writers. Key 0 raises 5718 unless the
    // database is null too, which leaves the holder empty.
    CEntityHolderR(CEntityDatabase* database, const CEntityKey& key)
    {
        if (key != kNoEntity)
            this->Attach(database, key);
        else if (database)
            ThrowSourceLocationException(STypedReferenceSource<kAcquireRead>::kFile, 64,
                                         kMsgRecordNotOfExpectedType);
    }

    // Holds the key's entity in place of what it held.
    void Acquire(CEntityDatabase* database, const CEntityKey& key) { this->Attach(database, key); }
};

// A write reference; its creating form makes a new entity and holds it.
template <class T> class CEntityHolderW : public CTypedDtbObjectPtrW<T>
{
public:
    CEntityHolderW() = default;
    // Creates an entity of the type under key when it is free, else under a
    // new key, which key receives; then holds it for writing. A failed
    // creation raises 5707.
    CEntityHolderW(CEntityDatabase* database, std::uint32_t typeNumber, CEntityKey& key)
    {
        if (!database->CreateEntity(typeNumber, key))
            ThrowSourceLocationException("Templates\\EntityHolderW", 87, kMsgFailedToCreateEntity);
        this->Attach(database, key);
    }
};
