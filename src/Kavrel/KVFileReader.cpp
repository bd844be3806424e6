/*
 * Turns a native database file into entities in two phases. Load reads the header and walks the
 * directory: for each entry with a mapped type it makes an entity with its name, number and
 * colour, and keeps the record's byte spans under the entity's key without decoding the body.
 * InputEntity later replays those spans into the entity, commits it and may add a trimmed surface.
 * The maps from key to record and from name to key link the phases, so Load has to succeed first
 * and the file's view has to stay in place.
 */
#include "Kavrel/KVFileReader.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Database/SourceEntity.h"
#include "Kavrel/KVEntities.h"
#include "Kavrel/KavrelMessages.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/ColorDefinition.h"

namespace {
constexpr std::int32_t kOldVersion = 8996;
constexpr std::int32_t kWordsPerEntry = 14;
// Products of the file's counts saturate here: a body this long is past any
// file's size and refused by the span check, and sums of a few such terms
// and 32-bit counts stay inside 64 bits.
constexpr std::int64_t kLongestBody = std::numeric_limits<std::int64_t>::max() / 8;

// Multiplies with saturation. The builtin reports overflow instead of causing undefined behaviour,
// and the clamped result takes the sign the true product would have.
std::int64_t Times(std::int64_t x, std::int64_t y)
{
    std::int64_t product = 0;
    if (__builtin_mul_overflow(x, y, &product) || product > kLongestBody || product < -kLongestBody)
        return (x < 0) != (y < 0) ? -kLongestBody : kLongestBody;
    return product;
}
constexpr std::uint32_t kOpaque = 0xFF000000;

// Only one native database loads its first phase at a time.
std::mutex& FirstPhaseLock()
{
    static std::mutex lock;
    return lock;
}

// The colour of each index, 0x00BBGGRR.
const std::map<std::uint8_t, std::uint32_t>& Palette()
{
    static const std::map<std::uint8_t, std::uint32_t> palette = {
        {0, 0x000000},   {1, 0xFFFFFF},   {2, 0xF0A000},   {3, 0x4646FF},   {4, 0xDCFF46},
        {5, 0x8C00FF},   {6, 0xDC64A0},   {7, 0x00DCDC},   {8, 0x387AFF},   {9, 0x69FF00},
        {10, 0xAAAAAA},  {11, 0xFA00FA},  {12, 0xFFA0FF},  {13, 0x8CFFFF},  {14, 0xA0A0FF},
        {15, 0xFFA0A0},  {100, 0x000000}, {101, 0x808080}, {102, 0xFF0000}, {103, 0x0000FF},
        {104, 0xFFFF00}, {105, 0xFF00FF}, {106, 0x00FF00}, {107, 0x00FFFF}, {108, 0x0064FF},
    };
    return palette;
}

bool IsLowerAscii(char c)
{
    return c >= 'a' && c <= 'z';
}

bool IsUpperAscii(char c)
{
    return c >= 'A' && c <= 'Z';
}

// Brings a name to the file's case so that it can match a key of the name map: flag 0 lowers it, 2
// raises it, 1 leaves it alone. Only ASCII letters change.
CString Cased(CString name, std::int32_t caseFlag)
{
    if (caseFlag == 0)
        std::ranges::transform(name, name.begin(),
                               [](char c) { return IsUpperAscii(c) ? char(c - 'A' + 'a') : c; });
    else if (caseFlag == 2)
        std::ranges::transform(name, name.begin(),
                               [](char c) { return IsLowerAscii(c) ? char(c - 'a' + 'A') : c; });
    return name;
}

// Byte offset in the data area of a record word pointer (1-based).
std::int64_t RecordOffset(const CKVFileHeader& header, std::int32_t wordPointer)
{
    // The data offset goes through unsigned so that it stays positive beyond 2 GB, and the sum is
    // made in 64 bits. With the data area at byte 4096, pointer 26 gives 4096 + 25 * 4 = 4196. A
    // pointer below 1 gives a place before the data area, so callers check the range.
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(header.DataOffset())) +
           (std::int64_t{wordPointer} - 1) * 4;
}

// Rebuilds the list with the new colour in front, followed by the old elements from the second on.
// An empty list simply gains its first colour.
void SetFirstColour(CEntityAttributes& attributes, CEntityKey colour)
{
    EntityList colours(false);
    colours.Add(colour);
    const std::vector<CEntityKey>& old = attributes.colours.Elements();
    for (std::size_t i = 1; i < old.size(); ++i)
        colours.Add(old[i]);
    attributes.colours.Assign(colours);
}

const CKVFileHeader& DefaultHeader()
{
    static const CKVFileHeader header;
    return header;
}
}  // namespace

// A result of 0 means that the entry gets no entity and is skipped. Type 9, for example, becomes
// 1009.
std::int32_t MapKVRecordType(std::int32_t recordType, std::int32_t versionFlag)
{
    switch (recordType) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 17:
    case 18:
        return 1000 + recordType;
    case 21:
        return versionFlag == kOldVersion ? 0 : kTypeKVNurbCurve;
    case 22:
        return versionFlag == kOldVersion ? 0 : kTypeKVNurbSurface;
    default:
        return 0;
    }
}

// Lengths are in 4-byte words. Here a and b are the entry's counts plus one, so they fit easily in
// 64 bits and only real products need Times. Types 21 and 22 are sized from the first words of
// their own body, which the caller has to supply.
SKVRecordLength KVRecordLength(std::int32_t recordType, std::int64_t a, std::int64_t b,
                               std::int32_t versionFlag, const std::int32_t* firstWords)
{
    switch (recordType) {
    case 2:
        return {4 * a + 20, 15};
    case 3:
    case 17:
        // This equals 12 words for each of the a * b nodes plus 2 for each edge between neighbours
        // in either direction. For a = b = 2 it is 2 * 30 - 4 = 56, that is 48 + 4 + 4.
        return {a == 0 && b == 0 ? 0 : Times(a, 16 * b - 2) - 2 * b, 20};
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 10:
        return {13, 15};
    case 9:
        return {3, 0};
    case 11:
    case 12:
        // The network formula with b = 1: 12 words per node and 2 per edge, so three nodes take 40
        // words.
        return {a == 0 ? 0 : 14 * a - 2, 20};
    case 13:
        return {2 * a, 8};
    case 18:
        return {8 * b, 20};
    case 21:
    case 22: {
        if (versionFlag == kOldVersion || !firstWords)
            return {};
        // A nonzero first word means four numbers per point instead of three. A type 21 body with
        // e = 3 and f = 3 takes 13 + 4 * 4 = 29 words, or 13 + 4 * 3 = 25 when the first word is
        // 0.
        const std::int64_t perPoint = firstWords[0] != 0 ? 4 : 3;
        const std::int64_t e = firstWords[1], f = firstWords[2];
        if (recordType == 21)
            return {e + f + 7 + Times(e + 1, perPoint), 20};
        const std::int64_t g = firstWords[3], h = firstWords[4];
        return {e + f + g + h + 9 + Times(Times(e + 1, g + 1), perPoint), 20};
    }
    default:
        return {};
    }
}

CString GetKVItemName(const KVDirectoryEntry& entry)
{
    return TrimmedKVName(entry.name, sizeof entry.name);
}

// Has the signature of KVFileMaker, so it can be handed to InstallKVFileMaker.
std::unique_ptr<CKVFile> MakeKVFileReader(const CString& path)
{
    return std::make_unique<CKVFileReader>(path);
}

CKVFileReader::CKVFileReader(const CString& path) : CKVFile(path) {}

CKVFileReader::~CKVFileReader() = default;

// Falls back to a default header before Load and after TakeProperties, so callers need no null
// check but then see case flag 0 and version 9996.
const CKVFileHeader& CKVFileReader::Header() const
{
    return m_properties ? m_properties->header : DefaultHeader();
}

// Reads into a temporary, so a check leaves the state of an earlier Load untouched.
bool CKVFileReader::CheckHeader()
{
    CKVFileProperties properties(FileName());
    return properties.header.Read(View(), Size(), Size());
}

bool CKVFileReader::Load(CEntityDatabase& database, EntityList& keys)
{
    // Held until Load returns, so the clean-up after a refusal is covered as well.
    const std::lock_guard<std::mutex> guard(FirstPhaseLock());
    m_properties = std::make_unique<CKVFileProperties>(FileName());
    m_records.clear();
    m_names.clear();
    m_colours.clear();
    m_made.clear();
    if (!m_properties->header.Read(View(), Size(), Size()))
        return false;
    if (ReadKVDatabase(database, keys))
        return true;
    // Nothing of a refused file stays: what it made would be listed nowhere.
    for (const CEntityKey key : m_made)
        database.GetEntityStore().EraseEntities({&key, 1});
    // The list may hold keys from before this call, so keys are taken out one by one rather than
    // by clearing it. The made list also has the source and colour keys, which were not added to
    // it.
    for (const CEntityKey key : m_made)
        keys.IsSorted() ? keys.RemoveSorted(key) : keys.RemoveUnsorted(key);
    m_records.clear();
    m_names.clear();
    m_colours.clear();
    m_made.clear();
    m_properties->typeCounts.clear();
    return false;
}

// Collects up to three spans: the directory entry, the body and the trailer. No value means that a
// span would leave the file or that the trailer would overlap the body, and the whole load is then
// refused.
std::optional<CKVRecordPtr> CKVFileReader::BuildRecord(std::size_t i, const KVDirectoryEntry& entry,
                                                       std::int32_t recordType)
{
    const CKVFileHeader& header = m_properties->header;
    const auto size = static_cast<std::int64_t>(Size());
    const char* view = View();
    const std::int64_t directory =
        static_cast<std::uint32_t>(header.DirectoryOffset()) +
        static_cast<std::int64_t>(i) * static_cast<std::int64_t>(KVDirectoryEntry::kBytes);
    CKVRecordPtr record(this, view + directory, view + directory + KVDirectoryEntry::kBytes);
    // The stored counts are one less than the numbers used here: -1 stands for none, and lower
    // values are raised to 0 as well.
    const std::int64_t a = std::max<std::int64_t>(std::int64_t{entry.firstCount} + 1, 0);
    const std::int64_t b = std::max<std::int64_t>(std::int64_t{entry.secondCount} + 1, 0);
    const std::int64_t start = RecordOffset(header, entry.recordStart);
    std::int32_t firstWords[5] = {};
    const std::int32_t* sizing = nullptr;
    // The length of these two types depends on their own leading words, so those are range-checked
    // and read through a temporary record before the length is known.
    if (recordType == 21 || recordType == 22) {
        const std::int64_t words = recordType == 21 ? 3 : 5;
        if (start < 0 || start + 4 * words > size)
            return std::nullopt;
        CKVRecordPtr head(this, view + start, view + start + 4 * words);
        for (std::int64_t w = 0; w < words; ++w)
            firstWords[w] = head.ReadInteger();
        sizing = firstWords;
    }
    const SKVRecordLength length = KVRecordLength(recordType, a, b, header.versionFlag, sizing);
    // A record without a body is valid and keeps its directory entry alone, as for type 13 with a
    // first count of -1.
    if (length.body <= 0)
        return record;
    // Every span is checked against the mapping before it is kept.
    if (start < 0 || length.body > size / 4)
        return std::nullopt;
    const std::int64_t bodyEnd = start + 4 * length.body;
    if (bodyEnd > size)
        return std::nullopt;
    record.AddSpan(view + start, view + bodyEnd - 1);
    if (length.trailer <= 0)
        return record;
    // The trailer ends where the next entry's record starts; after the last
    // entry, where the record of the entry after the directory would.
    const std::int64_t next = directory + static_cast<std::int64_t>(KVDirectoryEntry::kBytes);
    if (next + 4 > size)
        return std::nullopt;
    const std::int64_t trailerEnd = RecordOffset(header, KVWordAt(view + next));
    // The trailer is located from its end, so unused bytes may lie between it and the body. With
    // the body ending at byte 1000, the next record at 1100 and 20 trailer words, it starts at
    // 1020.
    const std::int64_t trailerStart = trailerEnd - 4 * length.trailer;
    if (trailerStart < bodyEnd || trailerEnd > size)
        return std::nullopt;
    record.AddSpan(view + trailerStart, view + trailerEnd - 1);
    return record;
}

// The first entry's first character sets a guess, lower case or upper case. A letter of the other
// case in this or a later name turns the flag to 1, mixed, and it stays so for the rest of the
// load. Blanks and digits do not count against the guess.
void CKVFileReader::UpdateCaseFlag(const KVDirectoryEntry& entry, bool first)
{
    std::int32_t& flag = m_properties->header.caseFlag;
    if (first)
        flag = IsLowerAscii(entry.name[0]) ? 0 : 2;
    for (const char c : entry.name) {
        if (flag == 1)
            return;
        if ((flag == 2 && IsLowerAscii(c)) || (flag == 0 && IsUpperAscii(c)))
            flag = 1;
    }
}

bool CKVFileReader::ReadKVDatabase(CEntityDatabase& database, EntityList& keys)
{
    const CKVFileHeader& header = m_properties->header;
    if (header.wordsPerEntry != kWordsPerEntry || !View())
        return false;
    const auto size = static_cast<std::uint64_t>(Size());
    const std::uint64_t directory = static_cast<std::uint32_t>(header.DirectoryOffset());
    const auto items = static_cast<std::uint64_t>(header.items);
    // Checking the whole directory once lets the loop parse each entry without a further test. The
    // header check has already refused a negative item count.
    if (directory + items * KVDirectoryEntry::kBytes > size)
        return false;
    CEntityKey sourceKey = kNoEntity;
    // Made before the loop because each record's entity stores this key; it also carries the
    // file's unit scale.
    CreateSourceEntity(sourceKey, database, FileName(), {}, {}, header.Scale());
    m_made.push_back(sourceKey);
    bool first = true;
    for (std::uint64_t i = 0; i < items; ++i) {
        const KVDirectoryEntry entry =
            KVDirectoryEntry::Parse(View() + directory + i * KVDirectoryEntry::kBytes);
        std::int32_t recordType = entry.recordType;
        if (recordType < 0)
            continue;
        std::int32_t itemNumber = entry.itemWord;
        if (header.versionFlag != kOldVersion) {
            // Newer versions pack two values into the code. For 10021 the item number is 1002 -
            // 1001 = 1, and the last digit 1 turns a type 3 record into type 17.
            itemNumber = entry.itemCode / 10 - 1001;
            if (recordType == 3 && entry.itemCode % 10 == 1)
                recordType = 17;
        }
        const std::int32_t subscript = entry.Subscript();
        const std::int32_t type = MapKVRecordType(recordType, header.versionFlag);
        // Skipped entries do not reach the key list, the name map, the type counts or the case
        // flag.
        if (type == 0)
            continue;
        // Built before the entity is created, so a bad span leaves no half-made entity for this
        // entry.
        std::optional<CKVRecordPtr> record = BuildRecord(i, entry, recordType);
        if (!record)
            return false;
        CEntityKey key = kNoEntity;
        if (!database.CreateEntity(static_cast<std::uint32_t>(type), key))
            return false;
        // Noted at once, so that a failure at a later entry can still erase this entity.
        m_made.push_back(key);
        const CString name = GetKVItemName(entry);
        {
            CEntityAttributesHolderW attributes;
            attributes.Acquire(&database, key, true);
            attributes->SetName(name);
            attributes->number = subscript;
            attributes->showNumber = true;
            attributes->extraValue1 = itemNumber;
            SetFirstColour(*attributes, GetColourEntity(database, entry.colourIndex));
        }
        {
            CTypedDtbObjectPtrW<KVBase> entity;
            entity.Attach(&database, key);
            entity->SetSourceKey(sourceKey);
            entity->topLevel = entry.topLevel != 0;
        }
        m_records.emplace(key, std::move(*record));
        // When a name and subscript occur twice, the later entry takes over and lookups find only
        // that one.
        m_names[{name, subscript}] = key;
        UpdateCaseFlag(entry, first);
        first = false;
        keys.Add(key);
        ++m_properties->typeCounts[type];
    }
    return true;
}

// Makes one colour entity per index and load, and reuses it for later entries. An index outside
// the palette gets the default colour but keeps its own number.
CEntityKey CKVFileReader::GetColourEntity(CEntityDatabase& database, std::uint8_t index)
{
    if (const auto found = m_colours.find(index); found != m_colours.end())
        return found->second;
    const auto entry = Palette().find(index);
    const std::uint32_t colour = entry != Palette().end() ? entry->second : EntityDefaultColor();
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CColorDefinition> definition(&database, kTypeColorDefinition, key);
        m_made.push_back(key);
        // The palette holds no alpha, so full opacity is added: 0xF0A000 becomes 0xFFF0A000.
        definition->SetColorRef(colour | kOpaque);
        CEntityAttributesHolderW attributes;
        attributes.Acquire(&database, key, true);
        attributes->SetName(MessageText(kMsgKVColourName));
        attributes->number = index;
        attributes->showNumber = true;
    }
    database.GetEntityStore().CommitEntity(key);
    m_colours.emplace(index, key);
    return key;
}

// The case flag is settled only when the directory has been walked, so lookups belong after Load.
// A blank subscript is looked up as 0.
CEntityKey CKVFileReader::FindItem(const CString& name, std::int32_t subscript) const
{
    if (subscript == KVDirectoryEntry::kBlankSubscript)
        subscript = 0;
    const auto found = m_names.find({Cased(name, Header().caseFlag), subscript});
    return found == m_names.end() ? kNoEntity : found->second;
}

CEntityKey CKVFileReader::FindPctrim(std::int32_t subscript) const
{
    const std::int32_t flag = Header().caseFlag;
    const auto find = [&](const char* name) {
        const auto found = m_names.find({name, subscript});
        return found == m_names.end() ? kNoEntity : found->second;
    };
    CEntityKey key = find(flag != 0 ? "PCTRIM" : "pctrim");
    // In a file of mixed case the upper-case name is tried first and the lower-case one second; a
    // file of a single case needs one lookup.
    if (key == kNoEntity && flag == 1)
        key = find("pctrim");
    return key;
}

void CKVFileReader::Forget(CEntityKey key)
{
    // The map is keyed by name, so the entity is found by searching the values.
    std::erase_if(m_names, [key](const auto& item) { return item.second == key; });
    m_records.erase(key);
}

bool CKVFileReader::InputEntity(CEntityKey key, CEntityDatabase& database, EntityList& extra)
{
    const auto found = m_records.find(key);
    if (found == m_records.end())
        ThrowSourceLocationException(kMsgRecordNotOfExpectedType);
    try {
        CTypedDtbObjectPtrW<KVBase> entity;
        entity.Attach(&database, key);
        // A restarted copy leaves the stored record unread, so the directory entry can be read
        // from its beginning again below.
        CKVRecordPtr record = found->second.Restarted();
        entity->InputKVRecord(record, extra);
    } catch (...) {
        // An entity whose record failed is listed nowhere: it goes, and no
        // later lookup finds it.
        Forget(key);
        database.GetEntityStore().EraseEntities({&key, 1});
        throw;
    }
    // The writing holder went out of scope with the try block, before this commit.
    database.GetEntityStore().CommitEntity(key);
    const KVDirectoryEntry entry = found->second.Restarted().ReadDirectoryEntry();
    // In newer versions a positive item word is the subscript of the trimming item: 7 asks for the
    // pctrim item with subscript 7. In version 8996 the same word is the item number and says
    // nothing about trimming.
    if (Header().versionFlag == kOldVersion || entry.itemWord <= 0)
        return true;
    const std::int32_t trim = entry.itemWord;
    const CEntityKey boundary = FindPctrim(trim);
    if (boundary != kNoEntity) {
        extra.Add(CreateKVTrimmedSurface(database, key, boundary));
        return true;
    }
    // A missing trim item is only a warning; the surface stays as an untrimmed entity.
    CLogFilePtr(kLogWarning, &database)
        .AppendString(MessageText(kMsgKVPctrimMissing, trim, GetKVItemName(entry).c_str(),
                                  entry.Subscript()));
    return true;
}

// Hands the header over too, so this has to come after the last InputEntity, which still reads the
// version and case flag from it.
std::unique_ptr<CInputFileProperties> CKVFileReader::TakeProperties()
{
    return std::move(m_properties);
}

// The new entity takes its source, top-level flag and attribute settings from the surface, which
// is opened for reading only. It refers to both parts by key. The inner block releases its holders
// before the commit, and the caller has to list the returned key.
CEntityKey CreateKVTrimmedSurface(CEntityDatabase& database, CEntityKey surfaceKey,
                                  CEntityKey boundaryKey)
{
    CEntityHolderR<KVBase> surface(&database, surfaceKey);
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<KVTrimmedSurface> trimmed(&database, kTypeKVTrimmedSurface, key);
        trimmed->SetSourceKey(surface->GetSourceKey());
        trimmed->surfaceKey = surfaceKey;
        trimmed->boundaryKey = boundaryKey;
        trimmed->topLevel = surface->topLevel;
        CEntityAttributesHolderW attributes;
        attributes.Acquire(&database, key, true);
        CEntityAttributesHolderR source;
        source.OpenByKey(&database, surfaceKey, true);
        attributes->CopySettingsFrom(*source);
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}
