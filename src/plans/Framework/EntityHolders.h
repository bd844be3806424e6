#pragma once
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/PlanBase.h"

// The reference instances the database provides for plans and collections;
// compiled once, in EntityHolders.cpp.
extern template class CDtbObjectPtr<CPlanBase, kAcquireRead>;
extern template class CTypedDtbObjectPtr<CPlanBase, kAcquireRead>;
extern template class CEntityHolderR<CPlanBase>;
extern template class CDtbObjectPtr<CPlanBase, kAcquireWrite>;
extern template class CTypedDtbObjectPtr<CPlanBase, kAcquireWrite>;
extern template class CEntityHolderW<CPlanBase>;
extern template class CDtbObjectPtr<CEntityCollection, kAcquireWrite>;
