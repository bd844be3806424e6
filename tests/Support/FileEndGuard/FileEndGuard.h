#pragma once
#include <cstddef>

// The readers read their files through read-only mappings. A mapping ends on
// a page boundary, so a read a little past the end of a file lands in the
// zeroed rest of its last page and no sanitizer sees it. Executables linked
// with FileEndGuard.cpp map every such file so that its last byte ends a page
// and an inaccessible page follows (one precedes it too): a read past either
// end of the file faults.

// How many file mappings were made so; a test that relies on the guard checks
// that its files went through it.
std::size_t GuardedFileMappings();
