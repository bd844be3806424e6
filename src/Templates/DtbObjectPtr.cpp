#include "Templates/DtbObjectPtr.h"

#include "Database/EntityDatabase.h"

CDtbObjectPtrBase::~CDtbObjectPtrBase()
{
    Reset();
}

void CDtbObjectPtrBase::Reset()
{
    if (!m_held)
        return;
    CEntityBase* held = m_held;
    m_held = nullptr;
    ReleaseEntityReference(*held);
}

void TransferHeldEntity(CDtbObjectPtrBase& target, CDtbObjectPtrBase& source)
{
    if (&target == &source)
        return;
    target.Reset();
    target.m_held = source.m_held;
    source.m_held = nullptr;
}
