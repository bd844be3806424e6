#pragma once
#include <cstdint>
#include <vector>

#include "Database/GeometryBase.h"

class EntityArchive;

// Base of the IGES entity classes: the database type number of an IGES class
// is its IGES entity type number, and every entity keeps what its directory
// entry carries. Entities are filled while one load runs and read-only after.
// Placeholder: directory and parameter checks and the parameter readers are missing.
class IGESBase : public CGeometryBase
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    explicit IGESBase(std::int32_t typeNumber) : CGeometryBase(typeNumber) {}

    // Clears key unless it names an entity of the expected IGES type, directly
    // or through an IGESNull standing for that type. Key 0 stays.
    void CheckReference(CEntityKey& key, std::int32_t expectedType);
    // The same for a view reference, which may be of type 402 or 410.
    void CheckViewReference(CEntityKey& key);

    // Splits the eight status digits into their four pairs.
    void SetStatusNumber(std::int32_t number);

    // The IGES part of every class's record, after the class's own version.
    void WriteIGESBase(EntityArchive& archive);
    // Any version but 1 raises archive error 5712.
    void ReadIGESBase(EntityArchive& archive);

    std::int32_t associativityCount = 0;
    std::vector<std::int32_t> associativityPointers;  // directory numbers, unresolved
    std::int32_t propertyCount = 0;
    std::vector<std::int32_t> propertyPointers;
    std::int32_t formNumber = 0;
    std::int32_t statusNumber = 0;
    std::int32_t blankStatus = 0;
    std::int32_t subordinateSwitch = 0;
    std::int32_t entityUseFlag = 0;
    std::int32_t hierarchy = 0;
    std::int32_t parameterPointer = 0;
    std::int32_t parameterLineCount = 0;
    std::int32_t sequenceNumber = 0;  // the "%d" of the record messages
    std::int32_t colorNumber = 0;     // negative: pointer to a colour definition
    CEntityKey lineFontKey = kNoEntity;
    CEntityKey labelDisplayKey = kNoEntity;
    CEntityKey viewKey = kNoEntity;
    CEntityKey structureKey = kNoEntity;
};

// Reads a class version written before an IGES record; any version but 1
// raises archive error 5712.
void ReadIGESClassVersion(EntityArchive& archive);
