#pragma once
#include "Core/EntityKey.h"
#include "Platform/CString.h"

class CEntityDatabase;

// Makes the committed source entity of one load: the file, the originating
// system and preprocessor texts and the unit's length in millimetres. Raises
// 5707 when it cannot be made.
CEntityKey MakeIGESSourceEntity(CEntityDatabase& database, const CString& path,
                                const CString& system, const CString& preprocessor,
                                float unitFactor);
