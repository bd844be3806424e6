#include "IGES/IGESFile.h"

#include <algorithm>
#include <string_view>
#include <array>
#include <iterator>
#include <cstring>

#include "Core/EntityTypeNumbers.h"
#include "Core/MessageTable.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/SourceEntity.h"
#include "Evaluator/PolynomialFlag.h"
#include "IGES/IGESBase.h"
#include "IGES/IGESMessages.h"
#include "IGES/IGESNull.h"
#include "Templates/EntityHolder.h"
#include "Templates/TypedDtbObjectPtr.h"
#include "Tessellation/ColorDefinition.h"

namespace {
constexpr std::uint64_t kColumns = 80;
constexpr std::uint64_t kLetterColumn = 72;    // column 73, 0-based
constexpr std::uint64_t kSequenceColumn = 73;  // columns 74 to 80

// The accepted type numbers of directory entries, ascending.
constexpr std::int32_t kAcceptedTypes[] = {
    0,   100, 102, 104, 106, 108, 110, 112, 114, 116, 118, 120, 122, 123, 124,
    126, 128, 130, 132, 140, 141, 142, 143, 144, 158, 186, 190, 192, 194, 196,
    198, 202, 206, 210, 212, 214, 216, 218, 220, 222, 228, 230, 304, 308, 312,
    314, 320, 322, 402, 404, 406, 408, 410, 420, 502, 504, 508, 510, 514};

// Millimetres per IGES unit by unit flag 1 to 11.
constexpr float kUnitFactors[] = {25.4f,  1.0f,    1.0f,   304.8f, 1609344.0f, 1000.0f,
                                  1.0e6f, 0.0254f, 0.001f, 10.0f,  0.0000254f};

// The IGES colours 1 to 8: black, red, green, blue, yellow, magenta, cyan, white.
constexpr float kPredefinedColours[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                            {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};

bool IsSectionLetter(char c)
{
    return std::strchr("BCDGPST", c) != nullptr && c != 0;
}
}  // namespace

std::int32_t FilterIGESType(std::int32_t typeNumber)
{
    return std::binary_search(std::begin(kAcceptedTypes), std::end(kAcceptedTypes), typeNumber)
               ? typeNumber
               : 0;
}

namespace {
thread_local CIGESFile* t_loadingFile = nullptr;
thread_local const CEntityDatabase* t_loadingDatabase = nullptr;
}  // namespace

CIGESFile::CLoadingScope::CLoadingScope(CIGESFile& file, const CEntityDatabase& database)
    : m_previousFile(t_loadingFile), m_previousDatabase(t_loadingDatabase)
{
    t_loadingFile = &file;
    t_loadingDatabase = &database;
}

CIGESFile::CLoadingScope::~CLoadingScope()
{
    t_loadingFile = m_previousFile;
    t_loadingDatabase = m_previousDatabase;
}

CIGESFile* CIGESFile::Loading(const CEntityDatabase* database)
{
    return database && database == t_loadingDatabase ? t_loadingFile : nullptr;
}

CIGESFile::CIGESFile() : m_properties(std::make_unique<IGESFileProperties>(CString())) {}

CIGESFile::CIGESFile(const CString& path)
    : CTextInputOutputFile(path), m_properties(std::make_unique<IGESFileProperties>(path))
{
}

EntityList CIGESFile::CustomColourKeys() const
{
    EntityList keys(true);
    for (const auto& [definition, colour] : m_customColours)
        keys.InsertSorted(colour);
    return keys;
}

std::uint64_t CIGESFile::ParameterFileLine(CEntityKey key) const
{
    const auto found = m_parameters.find(key);
    if (found == m_parameters.end() || !m_parameterStart || found->second.first < 0)
        return 0;
    const auto sectionStart = static_cast<std::uint64_t>(m_parameterStart - View());
    const std::uint64_t line = sectionStart / m_recordLength + found->second.first + 1;
    return line * m_recordLength <= Size() ? line : 0;
}

const char* CIGESFile::RecordAt(std::uint64_t index) const
{
    return View() + index * m_recordLength;
}

bool CIGESFile::InFile(const char* record, std::uint64_t bytes) const
{
    const char* end = View() + Size();
    return record >= View() && record <= end && static_cast<std::uint64_t>(end - record) >= bytes;
}

bool CIGESFile::Recognise()
{
    if (!IsOpen() || Size() < kColumns)
        return false;
    const char* first = View();
    for (std::uint64_t i = 0; i < kLetterColumn; ++i)
        if (static_cast<unsigned char>(first[i]) < 32)
            return false;
    if (first[kLetterColumn] != 'S' || first[79] != '1')
        return false;
    for (std::uint64_t i = kSequenceColumn; i < 79; ++i)
        if (first[i] != ' ' && first[i] != '0')
            return false;
    std::uint32_t lineEnd = 0;
    while (lineEnd < 10 && kColumns + lineEnd < Size()) {
        const auto c = static_cast<unsigned char>(first[kColumns + lineEnd]);
        if (c >= 32 && c <= 127)
            break;
        ++lineEnd;
    }
    m_recordLength = static_cast<std::uint32_t>(kColumns) + lineEnd;
    for (std::uint64_t i = 0; i < 6; ++i) {
        const char* record = RecordAt(i);
        if (!InFile(record, kColumns) || !IsSectionLetter(record[kLetterColumn]))
            return false;
    }
    return true;
}

bool CIGESFile::ReadSequenceNumber(const char* record, std::int32_t& number)
{
    number = 0;
    for (std::uint64_t i = kSequenceColumn; i < kColumns; ++i) {
        const char c = record[i];
        if (c == ' ')
            continue;
        if (c < '0' || c > '9') {
            AddTextError(record + i, kMsgIGESSequenceNumberCharacter);
            return false;
        }
        number = number * 10 + (c - '0');
    }
    return true;
}

bool CIGESFile::ReadDirectoryInteger(const char* field, std::int32_t& value)
{
    value = 0;
    bool negative = false;
    bool nonZero = false;
    for (int i = 0; i < 8; ++i) {
        const char c = field[i];
        if (c == ' ')
            continue;
        if (c == '-' && !negative) {
            negative = true;
        } else if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            nonZero = nonZero || c != '0';
        } else {
            AddTextError(field + i, kMsgIGESDirectoryInteger);
            return false;
        }
    }
    if (negative && !nonZero)
        return false;
    if (negative)
        value = -value;
    return true;
}

void CIGESFile::ReadDirectoryText(const char* field, CString& text)
{
    int start = 0;
    while (start < 8 && field[start] == ' ')
        ++start;
    if (start == 8)
        return;
    CString read;
    for (int i = start; i < 8; ++i)
        AppendLatin1(read, field[i]);
    text = std::move(read);
}

CEntityKey CIGESFile::KeyForDirectoryNumber(std::int32_t number)
{
    const auto [found, added] = m_directory.try_emplace(number, kNoEntity);
    if (found->second == kNoEntity && m_database)
        found->second = m_database->GetEntityStore().NewKey();
    return found->second;
}

CEntityKey CIGESFile::LookupDirectoryNumber(std::int32_t number) const
{
    const auto found = m_directory.find(number);
    return found == m_directory.end() ? kNoEntity : found->second;
}

std::int32_t CIGESFile::FindDirectoryNumber(CEntityKey key) const
{
    for (const auto& [number, entry] : m_directory)
        if (entry == key)
            return number;
    return 0;
}

namespace {
CEntityKey MakeColourEntity(CEntityDatabase& database, int nameId, std::int32_t number,
                            const float* rgb)
{
    CEntityKey key = kNoEntity;
    CEntityHolderW<CColorDefinition> colour(&database, kTypeColorDefinition, key);
    if (rgb)
        colour->SetColor(rgb[0], rgb[1], rgb[2], 1.0f);
    CEntityAttributesHolderW attributes(*colour.Get());
    attributes->name = MessageText(nameId);
    if (number != 0) {
        attributes->number = number;
        attributes->showNumber = true;
    }
    return key;
}
}  // namespace

CEntityKey CIGESFile::CustomColourKey(CEntityDatabase& database, CEntityKey definitionKey)
{
    const auto found = m_customColours.find(definitionKey);
    if (found != m_customColours.end())
        return found->second;
    const CEntityKey key = MakeColourEntity(database, kMsgIGESCustomColor, 0, nullptr);
    m_customColours.emplace(definitionKey, key);
    return key;
}

CEntityKey CIGESFile::GetColourKey(CEntityDatabase& database, std::int32_t colour)
{
    if (colour < 0)
        return CustomColourKey(database, KeyForDirectoryNumber(-colour));
    if (colour < 1 || colour > 8)
        return kNoEntity;
    const auto found = m_predefinedColours.find(colour);
    if (found != m_predefinedColours.end())
        return found->second;
    const CEntityKey key =
        MakeColourEntity(database, kMsgIGESPredefinedColor, colour, kPredefinedColours[colour - 1]);
    database.GetEntityStore().CommitEntity(key);
    m_predefinedColours.emplace(colour, key);
    return key;
}

bool CIGESFile::ReadSections(CEntityDatabase& database, EntityList& created)
{
    if (!IsOpen() || Size() < kColumns)
        return false;
    m_database = &database;
    IGESFileProperties& properties = *m_properties;
    properties.typeCounts.clear();
    properties.levelCounts.clear();
    const char* cursor = View();
    if (cursor[kLetterColumn] != 'S' || !ReadStartSection(cursor)) {
        AddTextError(cursor, kMsgIGESStartSectionFailed);
        return false;
    }
    if (!ReadGlobalSection(cursor)) {
        AddTextError(cursor, kMsgIGESGlobalSectionFailed);
        return false;
    }
    const std::int32_t unitFlag = properties.global.unitFlag;
    m_unitFactor = unitFlag >= 1 && unitFlag <= 11 ? kUnitFactors[unitFlag - 1] : 1.0f;
    CreateSourceEntity(m_sourceKey, database, properties.GetPath(),
                       properties.global.originatingSystem,
                       properties.global.originatingPreprocessor, m_unitFactor);
    if (!InFile(cursor, kColumns) || cursor[kLetterColumn] != 'D' ||
        !ReadDirectorySection(cursor, created)) {
        // A file cut short in its directory is told as that, last, so that
        // the load's failure names it.
        if (!ReportMissingTerminateSection(kMsgIGESCutShortInDirectory)) {
            AddTextError(cursor, kMsgIGESDirectorySectionFailed);
            // An export of nothing writes the Terminate line straight after
            // the Global section: told last, so that the load's failure names
            // the file and what to do.
            if (InFile(cursor, kColumns) && cursor[kLetterColumn] == 'T')
                AddTextError(
                    cursor, kMsgIGESNoEntity, properties.GetPath().c_str(),
                    "its Directory Entry and Parameter Data sections are empty, so nothing of "
                    "it was loaded");
        }
        return false;
    }
    m_parameterStart = cursor;
    ReportMissingTerminateSection(kMsgIGESNoTerminateSection);
    return true;
}

bool CIGESFile::ReportMissingTerminateSection(int messageId)
{
    // The Terminate section is the file's last line: a file without one was
    // cut short, however much of it reads.
    const char* const first = View();
    const char* end = first + Size();
    while (end > first &&
           (end[-1] == '\n' || end[-1] == '\r' || end[-1] == '\0' || end[-1] == 0x1a))
        --end;
    const char* line = end;
    while (line > first && line[-1] != '\n')
        --line;
    if (line == first && static_cast<std::uint64_t>(end - first) > kColumns)
        line = end - kColumns;  // records without line ends
    if (static_cast<std::uint64_t>(end - line) > kLetterColumn && line[kLetterColumn] == 'T')
        return false;
    const auto lines =
        static_cast<unsigned long long>(line == end - kColumns && std::find(first, end, '\n') == end
                                            ? Size() / kColumns
                                            : 1 + std::count(first, line, '\n'));
    AddTextError(line, messageId, lines);
    return true;
}

bool CIGESFile::ReadStartSection(const char*& cursor)
{
    std::int32_t count = 0;
    while (InFile(cursor, kColumns) && cursor[kLetterColumn] == 'S') {
        std::int32_t number = 0;
        const bool readable = ReadSequenceNumber(cursor, number);
        if (!readable || number != count + 1) {
            AddTextError(cursor + kSequenceColumn, kMsgIGESStartSequenceNumber);
            return false;
        }
        ++count;
        CString line;
        for (std::uint64_t i = 0; i < kLetterColumn; ++i)
            AppendLatin1(line, cursor[i]);
        m_properties->startLines.push_back(std::move(line));
        cursor += m_recordLength;
    }
    return true;
}

bool CIGESFile::ReadGlobalSection(const char*& cursor)
{
    CIGESRecordPtr record(this);
    record.SetParameterDelimiter(',');
    record.SetRecordDelimiter(';');
    std::int32_t count = 0;
    while (InFile(cursor, kColumns) && cursor[kLetterColumn] == 'G') {
        std::int32_t number = 0;
        if (!ReadSequenceNumber(cursor, number) || number != count + 1) {
            AddTextError(cursor + kSequenceColumn, kMsgIGESGlobalSequenceNumber);
            return false;
        }
        ++count;
        record.AddSpan(cursor, cursor + kLetterColumn - 1);
        cursor += m_recordLength;
    }
    if (count == 0) {
        AddTextError(cursor, kMsgIGESNoGlobalSection);
        return false;
    }
    SIGESGlobalRecord& global = m_properties->global;
    if (!ReadGlobalRecord(global, record))
        return false;
    // The file is read on at a factor of 1 and nothing is refused for it: a
    // warning, kept out of the errors that count refusals.
    if (global.unitFlag < 1 || global.unitFlag > 11)
        AddWarning(kMsgIGESUnitFlag, global.unitFlag);
    return true;
}

bool CIGESFile::ReadGlobalDate(CIGESRecordPtr& record, CString& text)
{
    if (!record.GetString(text))
        return false;
    const SIGESGlobalRecord& global = m_properties->global;
    if (IsLongDateSystem(global.originatingSystem, global.originatingPreprocessor)) {
        record.SkipBlanks();
        if (!record.AtEnd() && !record.IsDelimiter(record.Current())) {
            AppendLatin1(text, record.Current());
            record.Advance();
        }
    }
    return true;
}

bool CIGESFile::ReadGlobalRecord(SIGESGlobalRecord& global, CIGESRecordPtr& record)
{
    record.SkipBlanks();
    for (int field = 1; field <= 25; ++field) {
        bool read = true;
        switch (field) {
        case 1:
            read = record.GetDelimiter(global.parameterDelimiter);
            record.SetParameterDelimiter(global.parameterDelimiter);
            break;
        case 2:
            read = record.GetDelimiter(global.recordDelimiter);
            record.SetRecordDelimiter(global.recordDelimiter);
            break;
        case 3:
            read = record.GetString(global.senderProductId);
            break;
        case 4:
            read = record.GetString(global.fileName);
            break;
        case 5:
            read = record.GetString(global.systemId);
            break;
        case 6:
            read = record.GetString(global.preprocessorVersion);
            global.originatingSystem = global.systemId;
            global.originatingPreprocessor = global.preprocessorVersion;
            break;
        case 7:
            read = record.GetInteger(global.integerBits);
            break;
        case 8:
            read = record.GetInteger(global.singleMagnitude);
            break;
        case 9:
            read = record.GetInteger(global.singleSignificance);
            break;
        case 10:
            read = record.GetInteger(global.doubleMagnitude);
            break;
        case 11:
            read = record.GetInteger(global.doubleSignificance);
            break;
        case 12:
            read = record.GetString(global.receiverProductId);
            break;
        case 13:
            read = record.GetReal(global.modelSpaceScale);
            break;
        case 14:
            read = record.GetInteger(global.unitFlag);
            break;
        case 15:
            read = record.GetString(global.unitsName);
            break;
        case 16:
            read = record.GetInteger(global.lineWeightGradations);
            break;
        case 17:
            read = record.GetReal(global.maxLineWeightWidth);
            break;
        case 18:
            read = ReadGlobalDate(record, global.generationDate);
            break;
        case 19:
            read = record.GetReal(global.minimumResolution);
            break;
        case 20:
            read = record.GetReal(global.maximumCoordinate);
            break;
        case 21:
            read = record.GetString(global.authorName);
            break;
        case 22:
            read = record.GetString(global.authorOrganization);
            break;
        case 23:
            read = record.GetInteger(global.versionFlag);
            break;
        case 24:
            read = record.GetInteger(global.draftingStandard);
            break;
        case 25:
            read = ReadGlobalDate(record, global.modelDate);
            break;
        }
        record.SkipBlanks();
        if (!read || !record.IsDelimiter(record.Current())) {
            AddTextError(record.Position(), kMsgIGESGlobalField, field);
            return false;
        }
        if (record.Current() == record.ParameterDelimiter()) {
            record.Advance();
            record.SkipBlanks();
        }
    }
    return true;
}

bool CIGESFile::ReadDirectorySection(const char*& cursor, EntityList& created)
{
    const std::uint64_t pairBytes = m_recordLength + kColumns;
    // The file's end in place of the directory's is told by the caller.
    if (!InFile(cursor, pairBytes + 1))
        return false;
    std::int32_t ordinal = 0;
    while (InFile(cursor, pairBytes + 1) && cursor[kLetterColumn] == 'D') {
        ++ordinal;
        const char* second = cursor + m_recordLength;
        if (second[kLetterColumn] != 'D') {
            AddTextError(second + kLetterColumn, kMsgIGESDirectoryRecord, ordinal);
            return false;
        }
        std::int32_t firstNumber = 0;
        std::int32_t secondNumber = 0;
        if (!ReadSequenceNumber(cursor, firstNumber) || !ReadSequenceNumber(second, secondNumber) ||
            firstNumber != 2 * ordinal - 1 || secondNumber != 2 * ordinal) {
            AddTextError(cursor + kSequenceColumn, kMsgIGESDirectorySequenceNumber, ordinal);
            return false;
        }
        CEntityKey key = kNoEntity;
        if (!ReadDirectoryEntry(cursor, firstNumber, key))
            return false;
        created.InsertSorted(key);
        cursor = second + m_recordLength;
    }
    std::int32_t number = 0;
    // Too little left for another entry, and that little of the directory
    // still: the file ends in it, which the caller tells.
    if (!InFile(cursor, kColumns) ||
        (!InFile(cursor, pairBytes + 1) && cursor[kLetterColumn] == 'D'))
        return false;
    if (cursor[kLetterColumn] != 'P' || !ReadSequenceNumber(cursor, number) || number != 1) {
        AddTextError(cursor, kMsgIGESDirectoryEnd);
        // The line that should start the parameters is the one to correct.
        const std::string_view record(cursor, std::min<std::size_t>(m_recordLength, kColumns));
        AddError(kMsgIGESDirectoryEndAt, LineAt(cursor),
                 CString(record.substr(0, record.find_first_of("\r\n"))).c_str());
        return false;
    }
    for (const CEntityKey key : created.Elements()) {
        CTypedDtbObjectPtrW<IGESBase> entity;
        entity.Attach(m_database, key);
        entity->CheckReferences();
    }
    // Numbers that are no entry's first record end as no entity.
    for (auto& [entryNumber, key] : m_directory)
        if (key != kNoEntity && !created.Contains(key))
            key = kNoEntity;
    return true;
}

namespace {
// The entity of an entry: through the factory, or a null entity standing for
// the number when the factory's class for it is not an IGES class yet.
bool CreateIGESEntity(CEntityDatabase& database, std::int32_t type, CEntityKey& key)
{
    if (!database.CreateEntity(static_cast<std::uint32_t>(type), key))
        return false;
    {
        CDtbObjectPtrW<CEntityBase> entity = database.AcquireForWrite(key);
        if (dynamic_cast<IGESBase*>(entity.Get()))
            return true;
    }
    const CEntityKey stale[] = {key};
    database.GetEntityStore().EraseEntities(stale);
    if (!database.CreateEntity(kTypeIGESNull, key))
        return false;
    CTypedDtbObjectPtrW<IGESNull> placeholder;
    placeholder.Attach(&database, key);
    placeholder->SetIGESEntityType(type);
    return true;
}
}  // namespace

bool CIGESFile::ReadDirectoryEntry(const char* first, std::int32_t number, CEntityKey& key)
{
    const char* second = first + m_recordLength;
    std::int32_t fields[20] = {};
    if (!ReadDirectoryInteger(first, fields[1]))
        return false;
    for (int field = 2; field <= 9; ++field)
        if (!ReadDirectoryInteger(first + 8 * (field - 1), fields[field])) {
            AddTextError(first + 8 * (field - 1), kMsgIGESDirectoryRecord, number);
            return false;
        }
    for (int field = 11; field <= 15; ++field)
        if (!ReadDirectoryInteger(second + 8 * (field - 11), fields[field])) {
            AddTextError(second + 8 * (field - 11), kMsgIGESDirectoryRecord, number);
            return false;
        }
    CString label;
    ReadDirectoryText(second + 56, label);
    if (!ReadDirectoryInteger(second + 64, fields[19])) {
        AddTextError(second + 64, kMsgIGESDirectoryRecord, number);
        return false;
    }
    if (fields[11] != fields[1]) {
        AddTextError(second, kMsgIGESDirectoryRecord, number);
        return false;
    }
    const CEntityKey structureKey = fields[3] < 0 ? KeyForDirectoryNumber(-fields[3]) : kNoEntity;
    const CEntityKey lineFontKey = fields[4] < 0 ? KeyForDirectoryNumber(-fields[4]) : kNoEntity;
    const CEntityKey viewKey = fields[6] > 0 ? KeyForDirectoryNumber(fields[6]) : kNoEntity;
    const CEntityKey transformKey = fields[7] > 0 ? KeyForDirectoryNumber(fields[7]) : kNoEntity;
    const CEntityKey labelKey = fields[8] > 0 ? KeyForDirectoryNumber(fields[8]) : kNoEntity;
    key = KeyForDirectoryNumber(number);
    const std::int32_t type = FilterIGESType(fields[1]);
    if (!CreateIGESEntity(*m_database, type, key))
        return false;
    m_directory[number] = key;
    ++m_properties->typeCounts[type];
    ++m_properties->levelCounts[fields[5]];

    CTypedDtbObjectPtrW<IGESBase> entity;
    entity.Attach(m_database, key);
    entity->sequenceNumber = number;
    entity->parameterPointer = fields[2];
    entity->structureKey = structureKey;
    entity->lineFontKey = lineFontKey;
    entity->viewKey = viewKey;
    entity->SetTransformKey(transformKey);
    entity->labelDisplayKey = labelKey;
    entity->SetStatusNumber(fields[9]);
    entity->colorNumber = fields[13];
    entity->parameterLineCount = fields[14];
    entity->formNumber = fields[15];
    {
        CEntityAttributesHolderW attributes(*entity.Get());
        SetLineFontPattern(*attributes, fields[4] >= 0 && fields[4] <= 5 ? fields[4] : 0);
        attributes->level = fields[5];
        SetLineWeight(*attributes, fields[12]);
        if (!label.empty())
            attributes->name = label;
        attributes->number = fields[19];
        attributes->showNumber = true;
    }
    if (!entity->CheckDirectoryEntry(*this))
        return false;
    CEntityKey colourKey = kNoEntity;
    if (entity->GetTypeNumber() == kTypeIGESColorDefinition)
        colourKey = CustomColourKey(*m_database, key);
    else if (entity->colorNumber != 0)
        colourKey = GetColourKey(*m_database, entity->colorNumber);
    {
        CEntityAttributesHolderW attributes(*entity.Get());
        if (attributes->name.empty() && attributes->number == 0)
            attributes->number = number;
        if (colourKey != kNoEntity) {
            EntityList first;
            first.Add(colourKey);
            FillFromList(attributes->colours, first);
        } else if (entity->colorNumber == 0) {
            FillFromList(attributes->colours,
                         m_database->GetDefaultColorKeys(entity->GetTypeNumber()));
        }
    }
    m_parameters[key] = {entity->parameterPointer - 1,
                         entity->parameterPointer + entity->parameterLineCount - 2};
    entity->SetSourceKey(m_sourceKey);
    return true;
}

int CIGESFile::ReadParameterRecord(CEntityKey key, CEntityDatabase& database,
                                   MSet<CEntityKey>& created, bool& ask,
                                   std::int32_t& wrongSequenceNumbers)
{
    CTypedDtbObjectPtrW<IGESBase> entity;
    entity.Attach(&database, key);
    const std::int32_t number = entity->sequenceNumber;
    const bool isNull = entity->GetTypeNumber() == kTypeIGESNull;
    CIGESRecordPtr record(this);
    record.SetEntityNumber(number);
    const auto found = m_parameters.find(key);
    if (found != m_parameters.end() && m_parameterStart) {
        const std::int64_t firstLine = found->second.first;
        std::int64_t lines = std::int64_t{found->second.last} - firstLine + 1;
        const char* end = View() + Size();
        const auto sectionLines =
            static_cast<std::int64_t>((end - m_parameterStart) / m_recordLength);
        // The pointer and count come from the file: they must stay inside it.
        // A count that runs past the section's end is cut at the end; the back
        // pointers then say which of the lines are the entity's.
        bool countWrong = false;
        if (firstLine >= 0 && firstLine < sectionLines && lines > sectionLines - firstLine) {
            lines = sectionLines - firstLine;
            countWrong = true;
        }
        if (firstLine < 0 || lines < 0 || firstLine >= sectionLines ||
            lines > sectionLines - firstLine) {
            if (isNull)
                return kRecordRead;
            AddTextError(nullptr, kMsgIGESNoParameterRecord, number);
            return kRecordFailed;
        }
        const char* line = m_parameterStart + firstLine * m_recordLength;
        std::int32_t expected = static_cast<std::int32_t>(firstLine) + 1;
        CEntityKey lineKey = kNoEntity;
        for (std::int64_t i = 0; i < lines && InFile(line, kColumns + 1); ++i) {
            if (line[kLetterColumn] != 'P' && i > 0) {
                // A count too large for the last entity reaches the section's end.
                countWrong = true;
                break;
            }
            if (line[kLetterColumn] != 'P') {
                AddTextError(line + kLetterColumn, kMsgIGESSectionColumn, number,
                             line[kLetterColumn]);
                return kRecordFailed;
            }
            std::int32_t sequence = 0;
            if (!ReadSequenceNumber(line, sequence))
                return kLoadStopped;
            if (sequence != expected) {
                // No one is asked whether to go on: a wrong number is only
                // counted, as when dialogs are suppressed.
                ask = false;
                ++wrongSequenceNumbers;
            }
            expected = sequence + 1;
            if (line[64] != ' ')
                AddTextWarning(line + 64, kMsgIGESColumn65, number);
            std::int32_t backPointer = 0;
            if (!ReadDirectoryInteger(line + 64, backPointer) || (i == 0 && backPointer < 1)) {
                AddTextError(line + 64, kMsgIGESRecordNumber, number);
                return kRecordFailed;
            }
            if (backPointer >= 1)
                lineKey = LookupDirectoryNumber(backPointer);
            if (lineKey != key && i > 0 && backPointer >= 1) {
                // A count too large reaches into the next entity's lines: the
                // entity's own end where the back pointers change.
                countWrong = true;
                break;
            }
            if (lineKey != key) {
                AddTextError(line + 64, kMsgIGESRecordNumber, number);
                return kRecordFailed;
            }
            record.AddSpan(line, line + 63);
            line += m_recordLength;
        }
        if (countWrong)
            AddWarning(kMsgIGESParameterLinesFound, number);
    }
    if (record.Ranges().empty()) {
        if (isNull)
            return kRecordRead;
        AddTextError(nullptr, kMsgIGESNoParameterRecord, number);
        return kRecordFailed;
    }
    std::int32_t type = 0;
    const bool typeRead = record.GetInteger(type);
    if (isNull && !typeRead)
        return kRecordRead;
    if (!typeRead || (!isNull && type != entity->GetTypeNumber())) {
        AddTextError(record.Position(), kMsgIGESTypeMismatch, number);
        return kRecordFailed;
    }
    record.StepOverParameterDelimiter();
    if (isNull && static_cast<const IGESNull&>(*entity.Get()).AwaitsClass())
        return kRecordFailed;
    return entity->ReadParameters(record, created) ? kRecordRead : kRecordFailed;
}
