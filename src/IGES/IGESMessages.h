#pragma once

// Ids of the IGES reader's messages in the library's string table.
inline constexpr int kMsgIGESInvalidFormNumber = 5037;
