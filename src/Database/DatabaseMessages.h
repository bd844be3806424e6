#pragma once

// Ids of the entity database's messages in the library's string table.
inline constexpr int kMsgUnknownEntityType = 7;
inline constexpr int kMsgNonVDAInput = 5347;
inline constexpr int kMsgEntityHeldByCaller = 5750;
inline constexpr int kMsgPagedEntityMissing = 5751;
