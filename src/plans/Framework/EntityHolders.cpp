/*
 * Instantiates the holder templates; each extern line in the header needs its match here, or its
 * users may not link.
 */
#include "plans/Framework/EntityHolders.h"

template class CDtbObjectPtr<CPlanBase, kAcquireRead>;
template class CTypedDtbObjectPtr<CPlanBase, kAcquireRead>;
template class CEntityHolderR<CPlanBase>;
template class CDtbObjectPtr<CPlanBase, kAcquireWrite>;
template class CTypedDtbObjectPtr<CPlanBase, kAcquireWrite>;
template class CEntityHolderW<CPlanBase>;
template class CDtbObjectPtr<CEntityCollection, kAcquireWrite>;
