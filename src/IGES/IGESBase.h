#pragma once
#include <cstdint>
#include <vector>

#include "Database/GeometryBase.h"

class CEntityAttributes;
class CIGESFile;
class CIGESRecordPtr;
class EntityArchive;

// Base of the IGES entity classes: the database type number of an IGES class
// is its IGES entity type number, and every entity keeps what its directory
// entry carries. Entities are filled while one load runs and read-only after.
// The load drives every entity through four operations in passes: the
// directory check, the reference check, the parameter reading and the
// resolve.
class IGESBase : public CGeometryBase
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    explicit IGESBase(std::int32_t typeNumber) : CGeometryBase(typeNumber) {}

    // Right after the directory fields are stored. The base resets a colour
    // number above 8; classes clear what does not apply to them, check their
    // form and status. False fails the entry and with it the load.
    virtual bool CheckDirectoryEntry(CIGESFile& file);
    // Keeps each directory key only where it names an entity of the type it
    // must have, or a null entity standing for it. Always true.
    bool CheckReferences();
    // With the cursor after the type number: reads the parameters in the
    // IGES order, ends with EndParameters, then checks. False fails the
    // entity; keys of entities it makes go into created. A class without a
    // reader of its own fails here.
    virtual bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created);
    // After the whole parameter pass. False fails the entity.
    virtual bool Resolve(MSet<CEntityKey>& created);

    // The directory check of most geometry: a colour number above 8 reset,
    // no structure, then the status pattern. Always true.
    bool CheckGeometryDirectory(CIGESFile& file, const char* pattern);
    // The same for geometry drawn without a style of its own: line weight 0
    // and no line font first.
    bool CheckUnstyledGeometryDirectory(CIGESFile& file, const char* pattern);
    // Corrects the four status parts against an eight-character pattern:
    // per pair "*" forces 0, "?" keeps a valid value, two digits force
    // their value; each change is a positioned warning. Always true.
    bool CheckStatus(CIGESFile& file, const char* pattern);
    // A form outside the range logs 5037 and raises "Bad input data.".
    void RequireForm(std::int32_t minimum, std::int32_t maximum);
    // A form outside the range logs 5038 and becomes the default.
    void CheckForm(std::int32_t minimum, std::int32_t maximum, std::int32_t defaultForm);
    // The associativity and property pointers after the parameters, when
    // the record goes on.
    void ReadAdditionalPointers(CIGESRecordPtr& record);
    // The additional pointers, then the record delimiter, else the record
    // exception of line 70.
    void EndParameters(CIGESRecordPtr& record);
    // The directory data of another entity, with its attributes: not its
    // source, nor its additional pointers.
    void CopyDirectoryData(const IGESBase& other);
    // What makes another entity look like this one: attributes and the
    // display keys.
    void CopyDisplayData(const IGESBase& other);
    // Clears the directory keys that do not apply to an entity without
    // geometry of its own (the transformation too unless kept), the level
    // and line weight of its attributes, and a colour number above 8.
    void ClearNonGeometricDirectoryData(bool keepTransformation);
    // Logs a line about this entity at a level on its database's log.
    void LogMessage(std::int32_t level, int id, ...) const;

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

// The two attribute values that IGES entities carry in the attributes' two
// spare slots: the line-font pattern (0 to 5) and the line weight.
void SetLineFontPattern(CEntityAttributes& attributes, std::int32_t pattern);
void SetLineWeight(CEntityAttributes& attributes, std::int32_t weight);
std::int32_t LineFontPattern(const CEntityAttributes& attributes);
std::int32_t LineWeight(const CEntityAttributes& attributes);

// Reads a class version written before an IGES record; any version but 1
// raises archive error 5712.
void ReadIGESClassVersion(EntityArchive& archive);

// Reads a class version that must lie in [lowest, highest], else archive
// error 5712; answers it.
std::int32_t ReadIGESClassVersionIn(EntityArchive& archive, std::int32_t lowest,
                                    std::int32_t highest);

// A flag stored as a 32-bit 0 or 1; any value but 0 reads as set.
void WriteIGESFlag(EntityArchive& archive, bool flag);
void ReadIGESFlag(EntityArchive& archive, bool& flag);
