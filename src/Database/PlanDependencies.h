#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/HeapContainers.h"
#include "Core/ValueList.h"
#include "Core/EntityKey.h"

class CEntityDatabase;

// Walks beyond this many occurrences (one per path from a seed to an entity)
// raise: a graph that fans out so far would exhaust memory, as a cycle would.
inline constexpr std::size_t kMaxDependencyOccurrences = std::size_t(1) << 22;

// The order in which plans, plan collections and frame windows can be archived
// or re-created: each after everything it refers to, and entities of one type
// by ascending instance order where the references allow it. The walk runs on
// the calling thread, keeps its working vectors on the thread's private heap
// and holds each entity only while it copies its references, so entities
// written meanwhile are seen as they were when read. Seeds and references of
// an excluded type (excludedTypes ascending) are neither listed nor followed.
// Entities that refer to themselves through others raise 5810; a walk past
// occurrenceLimit raises 5811. On a raise nothing is appended.
void OrderByDependencies(CEntityDatabase& database, const EntityList& seeds,
                         const std::vector<std::int32_t>& excludedTypes, TArray<CEntityKey>& result,
                         std::size_t occurrenceLimit = kMaxDependencyOccurrences);
// The same for one seed.
void OrderEntityDependencies(CEntityDatabase& database, CEntityKey key,
                             const std::vector<std::int32_t>& excludedTypes,
                             TArray<CEntityKey>& result);

// What one entity depends on, in its own order and with repeats: a plan its
// inputs that are plans or plan collections, a plan collection its members, a
// frame window the plans it was made with; anything else nothing.
EntityList CollectDependencyKeys(CEntityDatabase& database, CEntityKey key);
// The low 32 bits of the key for anything but a plan; for a plan its
// PlanInstance when that text is a plain integer, else 0. The text may come
// from a file, so it is never run as macro source here.
std::int32_t GetInstanceOrder(CEntityDatabase& database, CEntityKey key);
