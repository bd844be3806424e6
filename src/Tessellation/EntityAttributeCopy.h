#pragma once
#include "Core/EntityKey.h"

class CEntityAttributesHolderR;
class CEntityBase;
class CEntityDatabase;

// Copies the name, number, level and colours of the attributes held into
// attributes of to's own, releasing from first so that no two attributes
// entities are held at once. to is held for writing by the caller.
void CopyEntityAttributes(CEntityAttributesHolderR& from, CEntityBase& to);
// The same from the attributes of the entity under key (5718 or 5726 for
// attributes that cannot be read).
void CopyEntityAttributes(CEntityDatabase* database, CEntityKey key, CEntityBase& to);
