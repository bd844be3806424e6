/*
 * Gives IGES entities their shared directory checks, the end of parameter reading, copying,
 * logging and the common archive layout. The directory checks repair rather than refuse: a wrong
 * key becomes kNoEntity and a wrong colour or status part a permitted value, while RequireForm,
 * EndParameters and the archive version check throw. The status number as read and its four parts
 * are held separately, so a corrected part can differ from the number. Archive writers and readers
 * come in pairs that must keep the same order of values.
 */
#include "IGES/IGESBase.h"

#include <cstdarg>
#include <initializer_list>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/ThreadDatabase.h"
#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "IGES/IGESFile.h"
#include "IGES/IGESMessages.h"
#include "IGES/IGESNull.h"
#include "IGES/IGESRecordPtr.h"
#include "Templates/TypedDtbObjectPtr.h"

namespace {
// The type recorded in the entity store decides first, and the entity is opened just when that
// type is 0. With types {304}, a recorded 304 passes at once, 110 fails without an attach, and 0
// passes if the IGESNull reports 304 as the type it stands for.
bool StandsForOneOf(CEntityDatabase& database, CEntityKey key,
                    std::initializer_list<std::int32_t> types)
{
    const std::int32_t recorded = database.GetEntityStore().GetEntityType(key);
    for (const std::int32_t type : types)
        if (recorded == type)
            return true;
    // A nonzero type outside the list is a real entity of another class; going on would attach it
    // as an IGESNull.
    if (recorded != 0)
        return false;
    CTypedDtbObjectPtrR<IGESNull> placeholder;
    placeholder.Attach(&database, key);
    for (const std::int32_t type : types)
        if (placeholder->GetIGESEntityType() == type)
            return true;
    return false;
}
}  // namespace

// For a key other than kNoEntity the database is dereferenced, so the entity must already be in
// one.
void IGESBase::CheckReference(CEntityKey& key, std::int32_t expectedType)
{
    if (key != kNoEntity && !StandsForOneOf(*GetDatabase(), key, {expectedType}))
        key = kNoEntity;
}

void IGESBase::CheckViewReference(CEntityKey& key)
{
    if (key != kNoEntity && !StandsForOneOf(*GetDatabase(), key, {402, 410}))
        key = kNoEntity;
}

bool IGESBase::CheckReferences()
{
    // The transformation key is reached through accessors, so a local copy is checked and stored
    // back; the other keys are members that the checks change in place.
    CEntityKey transformation = GetTransformKey();
    CheckReference(transformation, kTypeIGESTransformationMatrix);
    SetTransformKey(transformation);
    // A structure may be any null entity, whatever it stands for.
    if (structureKey != kNoEntity &&
        GetDatabase()->GetEntityStore().GetEntityType(structureKey) != kTypeIGESNull)
        structureKey = kNoEntity;
    CheckReference(lineFontKey, 304);
    CheckViewReference(viewKey);
    CheckReference(labelDisplayKey, 402);
    return true;
}

bool IGESBase::CheckDirectoryEntry(CIGESFile&)
{
    // Negative numbers point to colour definitions and must pass, as do 0 to 8; 9 becomes 0.
    if (colorNumber > 8)
        colorNumber = 0;
    return true;
}

bool IGESBase::CheckGeometryDirectory(CIGESFile& file, const char* pattern)
{
    // The qualified name matters: a plain call would go to the class's own override, which may be
    // the caller, and recurse without end.
    IGESBase::CheckDirectoryEntry(file);
    structureKey = kNoEntity;
    return CheckStatus(file, pattern);
}

bool IGESBase::CheckUnstyledGeometryDirectory(CIGESFile& file, const char* pattern)
{
    if (GetDatabase()) {
        CEntityAttributesHolderW attributes(*this);
        SetLineWeight(*attributes, 0);
    }
    lineFontKey = kNoEntity;
    return CheckGeometryDirectory(file, pattern);
}

bool IGESBase::ReadParameters(CIGESRecordPtr&, MSet<CEntityKey>&)
{
    return false;
}

bool IGESBase::Resolve(MSet<CEntityKey>&)
{
    return true;
}

void IGESBase::LogMessage(std::int32_t level, int id, ...) const
{
    std::va_list args;
    va_start(args, id);
    // The text is formatted before a destination is chosen, since both the file's error list and
    // the log take it finished.
    CString text;
    LoadMessageTextV(text, id, args);
    va_end(args);
    // Counted with the file's errors while the file loads.
    if (level == kLogError)
        if (CIGESFile* file = CIGESFile::Loading(GetDatabase())) {
            // The text is moved away here, so the return must follow: the log step below would
            // otherwise append a moved-from string.
            file->AddErrorText(id, std::move(text));
            return;
        }
    // An entity not yet in a database logs to the thread's context.
    const ILogContext* context = GetDatabase();
    if (!context)
        context = GetThreadLogContext();
    CLogFilePtr(level, context).AppendString(text);
}

bool IGESBase::CheckStatus(CIGESFile& file, const char* pattern)
{
    struct SPart
    {
        std::int32_t* value;
        std::int32_t maximum;
        int message;
    };
    // The order of the rows is the order of the pairs in the pattern, which is matched by index.
    const SPart parts[] = {
        {&blankStatus, 1, kMsgIGESBlankStatus},
        {&subordinateSwitch, 3, kMsgIGESSubordinateSwitch},
        {&entityUseFlag, 6, kMsgIGESEntityUseFlag},
        {&hierarchy, 2, kMsgIGESHierarchy},
    };
    for (int i = 0; i < 4; ++i) {
        const char first = pattern[2 * i];
        std::int32_t& value = *parts[i].value;
        std::int32_t wanted = value;
        if (first == '*')
            wanted = 0;
        else if (first == '?')
            wanted = value >= 0 && value <= parts[i].maximum ? value : 0;
        else
            wanted = (first - '0') * 10 + (pattern[2 * i + 1] - '0');
        if (wanted == value)
            continue;
        // The warning goes out before the assignment because it reports both the old value and the
        // new one.
        file.AddTextWarning(nullptr, parts[i].message, sequenceNumber, value, wanted);
        value = wanted;
    }
    return true;
}

void IGESBase::RequireForm(std::int32_t minimum, std::int32_t maximum)
{
    if (formNumber >= minimum && formNumber <= maximum)
        return;
    // The log line carries the sequence number and the form, which the exception is not given.
    LogMessage(kLogError, kMsgIGESInvalidFormNumber, sequenceNumber, formNumber);
    ThrowSourceLocationException("IGESGeometry\\IGESBase", 213, kMsgBadInputData);
}

void IGESBase::CheckForm(std::int32_t minimum, std::int32_t maximum, std::int32_t defaultForm)
{
    if (formNumber >= minimum && formNumber <= maximum)
        return;
    LogMessage(kLogWarning, kMsgIGESFormNumberReset, sequenceNumber, formNumber, defaultForm);
    formNumber = defaultForm;
}

void IGESBase::ReadAdditionalPointers(CIGESRecordPtr& record)
{
    // A record may end right after its own parameters. The counts and lists then keep what they
    // held, which is 0 and empty on a new entity.
    if (record.AtRecordDelimiter())
        return;
    associativityCount = record.ReadCount();
    associativityPointers.clear();
    for (std::int32_t i = 0; i < associativityCount; ++i)
        associativityPointers.push_back(record.ReadInteger());
    propertyCount = record.ReadCount();
    propertyPointers.clear();
    for (std::int32_t i = 0; i < propertyCount; ++i)
        propertyPointers.push_back(record.ReadInteger());
}

// A reader must have consumed all its own parameters before calling this; one left over would be
// taken for the associativity count.
void IGESBase::EndParameters(CIGESRecordPtr& record)
{
    ReadAdditionalPointers(record);
    if (!record.AtRecordDelimiter())
        ThrowIGESRecordException("IGESGeometry\\IGESBase", 70);
}

namespace {
void CopyAttributes(IGESBase& target, const IGESBase& source)
{
    CEntityAttributesHolderR from;
    from.OpenForEntity(source);
    CEntityAttributesHolderW to(target);
    to->CopySettingsFrom(*from);
}
}  // namespace

// Form, status, sequence number and parameter position stay this entity's own; CopyDirectoryData
// adds those.
void IGESBase::CopyDisplayData(const IGESBase& other)
{
    CopyAttributes(*this, other);
    SetTransformKey(other.GetTransformKey());
    colorNumber = other.colorNumber;
    lineFontKey = other.lineFontKey;
    labelDisplayKey = other.labelDisplayKey;
    viewKey = other.viewKey;
    structureKey = other.structureKey;
}

void IGESBase::CopyDirectoryData(const IGESBase& other)
{
    CopyDisplayData(other);
    parameterPointer = other.parameterPointer;
    parameterLineCount = other.parameterLineCount;
    sequenceNumber = other.sequenceNumber;
    // The split must come before the four assignments below. CheckStatus may have corrected the
    // source's parts without touching its statusNumber, and splitting last would bring the
    // uncorrected values back.
    SetStatusNumber(other.statusNumber);
    blankStatus = other.blankStatus;
    subordinateSwitch = other.subordinateSwitch;
    entityUseFlag = other.entityUseFlag;
    hierarchy = other.hierarchy;
    formNumber = other.formNumber;
}

void IGESBase::ClearNonGeometricDirectoryData(bool keepTransformation)
{
    structureKey = kNoEntity;
    lineFontKey = kNoEntity;
    viewKey = kNoEntity;
    labelDisplayKey = kNoEntity;
    if (!keepTransformation)
        SetTransformKey(kNoEntity);
    if (colorNumber > 8)
        colorNumber = 0;
    // Keys and colour are members and are cleared by now in either case; level and line weight sit
    // in the attributes, which are opened just for an entity in a database.
    if (!GetDatabase())
        return;
    CEntityAttributesHolderW attributes(*this);
    attributes->level = 0;
    SetLineWeight(*attributes, 0);
}

// The slot is a convention shared with LineFontPattern; the line weight has extraValue2, so each
// setter and its getter must change together.
void SetLineFontPattern(CEntityAttributes& attributes, std::int32_t pattern)
{
    attributes.extraValue1 = pattern;
}

void SetLineWeight(CEntityAttributes& attributes, std::int32_t weight)
{
    attributes.extraValue2 = weight;
}

std::int32_t LineFontPattern(const CEntityAttributes& attributes)
{
    return attributes.extraValue1;
}

std::int32_t LineWeight(const CEntityAttributes& attributes)
{
    return attributes.extraValue2;
}

void IGESBase::SetStatusNumber(std::int32_t number)
{
    // The number is kept whole beside its parts. 1010500 splits into 1, 1, 5 and 0: leading zeros
    // lost in the number do no harm, as the pairs are counted from the right. A negative number
    // gives parts of 0 or below, and a "?" in CheckStatus resets the negative ones to 0.
    statusNumber = number;
    blankStatus = number / 1000000 % 100;
    subordinateSwitch = number / 10000 % 100;
    entityUseFlag = number / 100 % 100;
    hierarchy = number % 100;
}

namespace {
void WriteIntArray(EntityArchive& archive, const std::vector<std::int32_t>& values)
{
    archive.WriteCount(values.size());
    for (const std::int32_t value : values)
        archive.WriteValue(value);
}

void ReadIntArray(EntityArchive& archive, std::vector<std::int32_t>& values)
{
    // The vector takes its size from the stored count before a value is read, so earlier contents
    // are replaced.
    values.resize(archive.ReadBoundedCount(sizeof(std::int32_t)));
    for (std::int32_t& value : values)
        archive.ReadValue(value);
}
}  // namespace

void ReadIGESClassVersion(EntityArchive& archive)
{
    ReadIGESClassVersionIn(archive, IGESBase::kClassVersion, IGESBase::kClassVersion);
}

std::int32_t ReadIGESClassVersionIn(EntityArchive& archive, std::int32_t lowest,
                                    std::int32_t highest)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    // One error serves both ends of the range, so a version below the lowest is also reported as
    // kMsgArchiveNewerVersion.
    if (version < lowest || version > highest)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    return version;
}

void WriteIGESFlag(EntityArchive& archive, bool flag)
{
    archive.WriteValue(std::int32_t{flag ? 1 : 0});
}

void ReadIGESFlag(EntityArchive& archive, bool& flag)
{
    std::int32_t value = 0;
    archive.ReadValue(value);
    flag = value != 0;
}

void IGESBase::WriteIGESBase(EntityArchive& archive)
{
    // This version belongs to the IGES part alone. A class such as IGESBoundedSurface writes its
    // own version first, so its record starts with two.
    archive.WriteValue(kClassVersion);
    archive.WriteGeometryBase(*this);
    // The count is stored apart from the length that WriteIntArray puts before the values, and the
    // reader expects both.
    archive.WriteValue(associativityCount);
    WriteIntArray(archive, associativityPointers);
    archive.WriteValue(propertyCount);
    WriteIntArray(archive, propertyPointers);
    for (const std::int32_t value :
         {formNumber, statusNumber, blankStatus, subordinateSwitch, entityUseFlag, hierarchy,
          parameterPointer, parameterLineCount, sequenceNumber, colorNumber})
        archive.WriteValue(value);
    archive.WriteKey(lineFontKey)
        .WriteKey(labelDisplayKey)
        .WriteKey(viewKey)
        .WriteKey(structureKey);
}

void IGESBase::ReadIGESBase(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    archive.ReadGeometryBase(*this);
    archive.ReadValue(associativityCount);
    ReadIntArray(archive, associativityPointers);
    archive.ReadValue(propertyCount);
    ReadIntArray(archive, propertyPointers);
    // The pointers must follow the order of the values in WriteIGESBase; all are 32-bit integers,
    // so a swap would go unnoticed. The status parts are read as stored, not split again from
    // statusNumber, which preserves the corrections of CheckStatus.
    for (std::int32_t* value :
         {&formNumber, &statusNumber, &blankStatus, &subordinateSwitch, &entityUseFlag, &hierarchy,
          &parameterPointer, &parameterLineCount, &sequenceNumber, &colorNumber})
        archive.ReadValue(*value);
    archive.ReadKey(lineFontKey).ReadKey(labelDisplayKey).ReadKey(viewKey).ReadKey(structureKey);
}
