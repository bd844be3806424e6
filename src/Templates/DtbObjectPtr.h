#pragma once
#include "Database/AtomicStore.h"
#include "Database/EntityBase.h"

// One holder count of an entity (a read count or the write hold), given back
// when the reference is emptied, re-attached or destroyed. References belong
// to the thread that made them and are never copied; a held entity moves to
// another reference only through TransferEntityReference.
class CDtbObjectPtrBase
{
public:
    CDtbObjectPtrBase() = default;
    virtual ~CDtbObjectPtrBase();
    CDtbObjectPtrBase(const CDtbObjectPtrBase&) = delete;
    CDtbObjectPtrBase& operator=(const CDtbObjectPtrBase&) = delete;

    // Gives back the count held, if any, and holds nothing.
    void Reset();
    CEntityBase* GetEntity() const { return m_held; }
    explicit operator bool() const { return m_held != nullptr; }

protected:
    // Takes over a count that the caller has already taken.
    explicit CDtbObjectPtrBase(CEntityBase* counted) : m_held(counted) {}
    void Hold(CEntityBase* counted) { m_held = counted; }

private:
    friend void TransferHeldEntity(CDtbObjectPtrBase& target, CDtbObjectPtrBase& source);

    CEntityBase* m_held = nullptr;
};

// The held entity as class T. Access does not check for an empty reference.
template <class T, int Mode> class CDtbObjectPtr : public CDtbObjectPtrBase
{
public:
    CDtbObjectPtr() = default;
    // Takes over a count of Mode that the caller has already taken on entity.
    explicit CDtbObjectPtr(T* counted) : CDtbObjectPtrBase(counted) {}

    T* Get() const { return static_cast<T*>(GetEntity()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
};

template <class T> using CDtbObjectPtrR = CDtbObjectPtr<T, kAcquireRead>;
template <class T> using CDtbObjectPtrW = CDtbObjectPtr<T, kAcquireWrite>;

void TransferHeldEntity(CDtbObjectPtrBase& target, CDtbObjectPtrBase& source);

// Moves what source holds into target, releasing what target held first (also
// when it is the same entity); source is left empty. Nothing happens when both
// are one reference. Both are references of one class.
template <class TReference> void TransferEntityReference(TReference& target, TReference& source)
{
    TransferHeldEntity(target, source);
}
