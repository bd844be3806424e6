#pragma once
#include <atomic>
#include <cassert>
#include <type_traits>
#include <typeinfo>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Templates/DtbObjectPtr.h"

// Where the references of each mode raise from: fixed texts and lines, part
// of the user's message.
template <int Mode> struct STypedReferenceSource;

template <> struct STypedReferenceSource<kAcquireRead>
{
    static constexpr const char* kFile = "templates\\TypedDtbObjectPtrR";
    static constexpr int kNoEntityLine = 96;
    static constexpr int kWrongClassLine = 111;
};

template <> struct STypedReferenceSource<kAcquireWrite>
{
    static constexpr const char* kFile = "templates\\TypedDtbObjectPtrW";
    static constexpr int kNoEntityLine = 86;
    static constexpr int kWrongClassLine = 101;
};

// Whether the entity is a T. A dynamic cast walks the class tree comparing
// type names, and references of one class are mostly made to entities of one
// class after another: the class last found to be a T answers at once. Only
// the very type_info object seen before is taken, so a miss merely casts.
template <class T> bool IsEntityOfClass(CEntityBase& entity)
{
    if constexpr (std::is_same_v<T, CEntityBase>) {
        return true;
    } else {
        static std::atomic<const std::type_info*> lastFound{nullptr};
        const std::type_info* type = &typeid(entity);
        if (type == lastFound.load(std::memory_order_relaxed))
            return true;
        if (!dynamic_cast<T*>(&entity))
            return false;
        lastFound.store(type, std::memory_order_relaxed);
        return true;
    }
}

// A reference attached by database and key, checking that the entity is a T.
template <class T, int Mode> class CTypedDtbObjectPtr : public CDtbObjectPtr<T, Mode>
{
public:
    // Acquires the key's entity in this reference's mode, waiting (without
    // limit) while other threads hold it when wait is set. With wait, a key
    // without an entity raises 5718; an entity that is not a T raises 5726.
    // On a raise, and with wait clear when the entity cannot be had, the
    // reference keeps what it held; answers whether it holds the key's entity.
    bool Attach(CEntityDatabase* database, const CEntityKey& key, bool wait = true);
};

template <class T> using CTypedDtbObjectPtrR = CTypedDtbObjectPtr<T, kAcquireRead>;
template <class T> using CTypedDtbObjectPtrW = CTypedDtbObjectPtr<T, kAcquireWrite>;

template <class T, int Mode>
bool CTypedDtbObjectPtr<T, Mode>::Attach(CEntityDatabase* database, const CEntityKey& key,
                                         bool wait)
{
    using Source = STypedReferenceSource<Mode>;
    assert(database);
    CEntityBase* entity = CEntityStore::AcquireEntity(database->GetEntityStore(), key, Mode, wait);
    if (!entity) {
        if (!wait)
            return false;
        ThrowSourceLocationException(Source::kFile, Source::kNoEntityLine,
                                     kMsgRecordNotOfExpectedType);
    }
    if (!IsEntityOfClass<T>(*entity)) {
        database->ReleaseEntity(key);
        ThrowSourceLocationException(Source::kFile, Source::kWrongClassLine,
                                     kMsgRecordNotOfTheExpectedType);
    }
    if (entity == this->GetEntity()) {
        // Attached again to what it holds: it keeps exactly one count.
        database->ReleaseEntity(key);
        return true;
    }
    this->Reset();
    this->Hold(entity);
    return true;
}
