#pragma once
#include <cstdint>

// How often entities of a type number were inserted, committed, written or
// erased, in any database of the process. An index over the entities of a
// type holds while the count stays; numbers share counters modulo the
// table, which costs such an index no more than an extra rebuild.
std::uint64_t TypeChangeCount(std::int32_t typeNumber);
void NoteTypeChange(std::int32_t typeNumber);
