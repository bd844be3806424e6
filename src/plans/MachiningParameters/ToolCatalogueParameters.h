#pragma once
#include "Platform/CString.h"

class CPlanBase;

// Where a plan's cutter and holder came from in the tool catalogues: the
// catalogue and index of the cutter, its tool library catalogue and id, and
// one catalogue and index per holder segment.

// No catalogue: empty names, index -1.
void DeclareDefaultToolCatalogueParameters(CPlanBase& plan);
// The cutter's references follow the source plan; the holder catalogue and
// holder id are the plan's own and start empty.
void DeclareToolCatalogueParameters(CPlanBase& plan, const CString& source);
