#pragma once
#include <cstdint>

#include "Display/EvaTessBaseCollection.h"

class CInspectionResultsCollection;

// The display evaluator of an inspection results collection: a deviation
// map. Each result is a disk or cone at its nominal point, coloured by its
// side of the surface and its verdict, labelled with its deviation; results
// sharing a task text show once, as a sphere at the nominal centre of the
// circle through them. Every display setting is a parameter of the plan that
// made the collection, read at each drawing. One thread, the drawing one.
class EvaInspectionResultsCollection : public EvaTessBaseCollection
{
public:
    // An entity that is not an inspection results collection raises 5726.
    // The plan key is that of the plan whose output the collection is, when
    // one is found.
    EvaInspectionResultsCollection(CEntityDatabase& database, const CEntityKey& key,
                                   std::int32_t primaryMode, std::int32_t secondaryMode,
                                   std::int32_t depth);
    ~EvaInspectionResultsCollection() override;

    // Draws the map, labels only at a scale of exactly 1; answers 0. An
    // empty collection draws nothing and opens no plan; a plan key that
    // names nothing (or none) raises 5718, another kind 5726, and a member
    // that names nothing 5718, ending the drawing there.
    std::int32_t DrawMembers(CTessDisplay& context, float scale, bool renderMode,
                             std::int32_t restart, std::int32_t pass) override;

private:
    const CInspectionResultsCollection* m_collection = nullptr;
};
