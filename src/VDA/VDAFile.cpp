/*
 * Reads a VDA-FS file card by card through one cursor, m_pos, with m_cardStart marking the card
 * that columns are counted from. Read checks the header, makes one named entity per element
 * statement while storing its parameter spans, then checks the trailer; a failure after the header
 * removes the entities again. InputRecord later fills an entity from its stored record, and
 * KeyOfName resolves references, so both need a finished file pass. The small parsing steps share
 * m_statementName and m_elementType and must run in statement order: name, "=", keyword, "/".
 */
#include "VDA/VDAFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Core/EntityTypeNumbers.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityHelpers.h"
#include "Database/EntityStore.h"
#include "Database/GeometryBase.h"
#include "IGES/IGESTransformationMatrix.h"
#include "VDA/VDAEntities.h"
#include "VDA/VDAFileProperties.h"
#include "VDA/VDAMessages.h"
#include "VDA/VDARecordPtr.h"

namespace {
// Null until InstallVDAFileMaker stores a function; atomic because installing and opening may
// happen on different threads.
std::atomic<VDAFileMaker> g_maker{nullptr};

constexpr std::int32_t kTextColumns = 72;
constexpr std::int32_t kCardColumns = 80;
// Names of more than this many characters are kept, with a warning.
constexpr int kNameLength = 8;
// The element statements need at least one card and the end card after it.
constexpr std::ptrdiff_t kElementCardBytes = 81;

struct SKeyword
{
    const char* keyword;
    std::int32_t type;
};

// In character-code order, for the halving search.
constexpr SKeyword kVDAKeywordTable[] = {
    {"BEGINSET", kVDAKeywordBeginSet}, {"CIRCLE", kTypeVDACircularArc},
    {"CONS", kTypeVDACurveOnSurface},  {"CURVE", kTypeVDACurve},
    {"END", kVDAKeywordEnd},           {"ENDSET", kVDAKeywordEndSet},
    {"FACE", kTypeVDABoundedSurface},  {"GROUP", kTypeVDAGroup},
    {"HEADER", kVDAKeywordHeader},     {"MDI", kTypeVDAPointVectorSequence},
    {"POINT", kTypeVDAPoint},          {"PSET", kTypeVDAPointSequence},
    {"SURF", kTypeVDASurface},         {"TLIST", kTypeVDATList},
    {"TMAT", kTypeVDATMatrix},         {"TOP", kTypeVDATopSurface},
};

// The cast matters where char is signed: bytes above 0x7F would otherwise be negative. Such bytes
// are skipped between cards, though IsControl lets them stand inside names and texts.
bool IsBetweenCards(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte > 0x7F;
}

bool IsControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetterOrDigit(char c)
{
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

CString TrimmedText(const char* first, const char* end)
{
    while (end > first && end[-1] == ' ')
        --end;
    return VDALatin1ToUtf8(first, end);
}
}  // namespace

void InstallVDAFileMaker(VDAFileMaker maker)
{
    g_maker.store(maker);
}

std::unique_ptr<CVDAFile> OpenVDAFile(const CString& path)
{
    // Loaded once, so the pointer tested is the pointer called.
    const VDAFileMaker maker = g_maker.load();
    return maker ? maker(path) : nullptr;
}

std::unique_ptr<CVDAFile> MakeVDAFile(const CString& path)
{
    return std::make_unique<CVDAFile>(path);
}

CVDAFile::CVDAFile() : m_properties(std::make_unique<VDAFileProperties>(CString())) {}

CVDAFile::CVDAFile(const CString& path)
    : CTextInputOutputFile(path), m_properties(std::make_unique<VDAFileProperties>(path))
{
    // Without a view both ends stay null, so the remaining length is zero and the reading loops
    // stop at once.
    if (View()) {
        m_begin = View();
        m_end = View() + Size();
    }
    m_pos = m_cardStart = m_begin;
}

// Defined here because the header only declares VDAFileProperties, and the unique_ptr needs the
// complete type to delete it.
CVDAFile::~CVDAFile() = default;

// Columns count from 1: the byte at m_cardStart + 71 is column 72, the last of the statement text,
// and m_cardStart + 72 begins the sequence number.
std::int32_t CVDAFile::Column(const char* p) const
{
    // Far beyond the card counts as beyond its text, whatever the distance.
    const std::ptrdiff_t column = p - m_cardStart + 1;
    return column > kCardColumns ? kCardColumns + 1 : static_cast<std::int32_t>(column);
}

// Every card starts through here. Line ends of any kind, or none, are accepted, and m_cardStart
// must be renewed before Column is used on the next card.
void CVDAFile::SkipBetweenCards()
{
    while (m_pos < m_end && IsBetweenCards(*m_pos))
        ++m_pos;
    m_cardStart = m_pos;
}

// Fails on an empty name, as when "=" comes first, and when the file ends within the name. The
// length is measured in file bytes before conversion, so an umlaut counts as one character
// although UTF-8 takes two.
bool CVDAFile::ReadStatementName()
{
    while (m_pos < m_end && *m_pos == ' ')
        ++m_pos;
    if (m_pos >= m_end)
        return false;
    const char* first = m_pos;
    while (m_pos < m_end && Column(m_pos) <= kTextColumns && !IsControl(*m_pos) && *m_pos != ' ' &&
           *m_pos != '=')
        ++m_pos;
    if (m_pos >= m_end)
        return false;
    m_statementName = VDALatin1ToUtf8(first, m_pos);
    if (m_pos - first > kNameLength)
        AddTextWarning(first, kMsgVDANameTooLong, m_statementName.c_str(), kNameLength);
    return !m_statementName.empty();
}

// Steps over one character whether or not it is the expected one. Once the 72 text columns are
// used up there is nothing left to compare, and the character counts as present.
bool CVDAFile::ExpectCharacter(char expected)
{
    bool present = true;
    if (Column(m_pos) <= kTextColumns) {
        while (m_pos < m_end && Column(m_pos) <= kTextColumns && *m_pos == ' ')
            ++m_pos;
        if (Column(m_pos) <= kTextColumns)
            present = At(m_pos) == expected;
    }
    if (m_pos < m_end)
        ++m_pos;
    return present;
}

bool CVDAFile::LookupKeyword()
{
    if (Column(m_pos) > kTextColumns)
        return true;
    while (m_pos < m_end && Column(m_pos) <= kTextColumns && !IsLetterOrDigit(*m_pos))
        ++m_pos;
    if (m_pos >= m_end || Column(m_pos) > kTextColumns)
        return true;
    const char* first = m_pos;
    // The keyword stays within the statement text of its card.
    while (m_pos < m_end && Column(m_pos) <= kTextColumns && !IsControl(*m_pos) && *m_pos != ' ' &&
           *m_pos != '/' && *m_pos != '=')
        ++m_pos;
    const std::ptrdiff_t length = m_pos - first;
    // A single character or more than eight is refused outright. Any other unknown word returns
    // true with type 0, which ReadElements then refuses.
    if (length == 1 || length > kNameLength)
        return false;
    const std::string keyword(first, m_pos);
    int low = 0;
    int high = static_cast<int>(std::size(kVDAKeywordTable)) - 1;
    m_elementType = 0;
    // With 16 rows, "TMAT" is compared with rows 7 (GROUP), 11 (PSET), 13 (TLIST) and 14, where it
    // matches. A row added out of order could make this search miss keywords.
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int order = std::strcmp(keyword.c_str(), kVDAKeywordTable[middle].keyword);
        if (order == 0) {
            m_elementType = kVDAKeywordTable[middle].type;
            break;
        }
        if (order < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return true;
}

// Finishes a card: reads columns 73 to 80 and leaves m_pos behind them. Non-digits are passed
// over, so "  000120" gives 120 and a blank field gives 0. Numbers must rise from card to card;
// one that does not only raises a warning, and m_lastSequence keeps the higher value.
void CVDAFile::ReadSequenceNumber()
{
    const char* first = std::min(m_cardStart + kTextColumns, m_end);
    const char* end = std::min(m_cardStart + kCardColumns, m_end);
    if (first < m_cardStart)
        first = m_cardStart;
    std::int64_t number = 0;
    for (const char* p = first; p < end; ++p)
        if (IsDigit(*p))
            number = std::min<std::int64_t>(number * 10 + (*p - '0'), INT32_MAX);
    m_pos = std::max(end, m_pos);
    if (number > m_lastSequence)
        m_lastSequence = static_cast<std::int32_t>(number);
    else
        AddTextWarning(m_cardStart, kMsgVDABadSequenceNumber);
}

bool CVDAFile::ReadStatementHead()
{
    if (!ReadStatementName() || !ExpectCharacter('=') || !LookupKeyword())
        return false;
    // The set statements need no "/"; one character after the keyword is passed over instead.
    if (m_elementType == kVDAKeywordBeginSet || m_elementType == kVDAKeywordEndSet) {
        if (m_pos < m_end)
            ++m_pos;
        return true;
    }
    return ExpectCharacter('/');
}

bool CVDAFile::ReadHeader()
{
    if (!m_properties)
        m_properties = std::make_unique<VDAFileProperties>(FileName());
    // Below any number a card can give, so a first card numbered 0 is accepted.
    m_lastSequence = -1;
    m_elementType = 0;
    m_pos = m_begin;
    return ReadHeaderAt();
}

bool CVDAFile::ReadHeaderAt()
{
    SkipBetweenCards();
    if (!ReadStatementName() || !ExpectCharacter('=') || !LookupKeyword() || !ExpectCharacter('/'))
        return false;
    // The number of header cards is the first run of digits after the "/", and it has to stand on
    // the same card.
    while (m_pos < m_end && Column(m_pos) <= kTextColumns && !IsDigit(*m_pos))
        ++m_pos;
    if (m_pos >= m_end || Column(m_pos) > kTextColumns)
        return false;
    std::int64_t count = 0;
    while (m_pos < m_end && Column(m_pos) <= kTextColumns && IsDigit(*m_pos)) {
        count = std::min<std::int64_t>(count * 10 + (*m_pos - '0'), INT32_MAX);
        ++m_pos;
    }
    ReadSequenceNumber();
    if (m_elementType != kVDAKeywordHeader)
        return false;
    // Counts from 1 to match the indices of headerTexts; cards from 21 on are appended to
    // furtherCards.
    for (std::int64_t i = 1; i <= count; ++i) {
        SkipBetweenCards();
        // A control character within the 72 text columns means the line ended early, so a
        // shortened header card fails instead of drawing text from the next line.
        if (m_end - m_cardStart < kTextColumns ||
            std::any_of(m_cardStart, m_cardStart + kTextColumns, IsControl))
            return false;
        ReadSequenceNumber();
        // Offset 20 is column 21. The part before it, offsets 0 to 18, is kept only for the
        // further cards.
        const char* text = m_cardStart + 20;
        const char* textEnd = m_cardStart + kTextColumns;
        if (i <= 20)
            m_properties->headerTexts[static_cast<std::size_t>(i)] = VDALatin1ToUtf8(text, textEnd);
        else
            m_properties->furtherCards.emplace_back(TrimmedText(m_cardStart, m_cardStart + 19),
                                                    TrimmedText(text, textEnd));
    }
    return true;
}

// Collects the statement's text as one span per card, pointing into the mapping without copying.
// It starts just behind the "/" and leaves m_pos at the start of the next card.
void CVDAFile::GatherParameters(CVDARecordPtr& record)
{
    const char* spanStart = m_pos;
    for (;;) {
        const char* textEnd = std::min(m_cardStart + kTextColumns, m_end);
        const char* last = textEnd;
        // Looks backwards for the last character that is not a blank. A comma there continues the
        // statement: "1.0, 2.0," followed by a card "3.0" gives two spans. A blank card continues
        // it as well.
        for (const char* p = textEnd; p > spanStart;)
            if (*--p != ' ') {
                last = p;
                break;
            }
        const char ending = last < textEnd ? *last : At(spanStart);
        const bool goesOn = ending == ',' || ending == ' ';
        ReadSequenceNumber();
        // AddSpan takes the last character itself, not the position after it.
        if (spanStart < textEnd)
            record.AddSpan(spanStart, textEnd - 1);
        SkipBetweenCards();
        if (!goesOn || m_pos >= m_end)
            return;
        spanStart = m_cardStart;
    }
}

bool CVDAFile::ReadElements(CEntityDatabase& database, EntityList& keys)
{
    // A last card of exactly 80 bytes ends the loop unread and is left to ReadTrailer. With CR LF
    // behind it 82 bytes remain, so it is read here and rewound at the END case.
    while (m_end - m_pos >= kElementCardBytes) {
        SkipBetweenCards();
        // A comment card: only its sequence number is read, which also moves past it.
        if (m_end - m_cardStart >= 2 && m_cardStart[0] == '$' && m_cardStart[1] == '$') {
            ReadSequenceNumber();
            continue;
        }
        if (!ReadStatementHead())
            return false;
        if (m_elementType == kVDAKeywordEnd) {
            // Back to the start of the card, because ReadTrailer parses the whole END statement
            // again.
            m_pos = m_cardStart;
            return true;
        }
        if (m_elementType == kVDAKeywordBeginSet || m_elementType == kVDAKeywordEndSet) {
            ReadSequenceNumber();
            continue;
        }
        const std::int32_t type =
            m_elementType == kTypeVDATMatrix ? kTypeIGESTransformationMatrix : m_elementType;
        // The factory would make an IGES null entity of an unknown keyword
        // and nothing of a misplaced header: neither is an element.
        if (type == 0 || type == kVDAKeywordHeader)
            return false;
        CEntityKey key = database.GetEntityStore().NewKey();
        ++m_properties->typeCounts[type];
        if (!database.CreateEntity(static_cast<std::uint32_t>(type), key))
            return false;
        // Noted straight after creation, so that EraseElements finds the entity if a later
        // statement fails.
        m_made.push_back(key);
        keys.Add(key);
        {
            CDtbObjectPtrW<CEntityBase> entity = database.AcquireForWrite(key);
            CEntityAttributesHolderW attributes(*entity.Get());
            attributes->name = m_statementName;
        }
        // emplace leaves an existing name alone, so references go to the first element bearing it;
        // a later one still gets its own entity and record.
        m_names.emplace(m_statementName, key);
        auto record = std::make_shared<CVDARecordPtr>(this);
        GatherParameters(*record);
        m_records[key] = std::move(record);
    }
    return true;
}

bool CVDAFile::ReadTrailer()
{
    SkipBetweenCards();
    if (!ReadStatementName() || !ExpectCharacter('=') || !LookupKeyword())
        return false;
    ReadSequenceNumber();
    return m_elementType == kVDAKeywordEnd;
}

// Takes out only the keys of this pass; others the caller had in the list stay. The removal call
// has to suit the list's current state, sorted or not.
void CVDAFile::EraseElements(CEntityDatabase& database, EntityList& keys)
{
    EraseEntitiesWithAttributes(database, m_made);
    for (const CEntityKey key : m_made)
        keys.IsSorted() ? keys.RemoveSorted(key) : keys.RemoveUnsorted(key);
    m_made.clear();
    m_names.clear();
    m_records.clear();
}

bool CVDAFile::Read(CEntityDatabase& database, EntityList& keys)
{
    // TakeProperties leaves the pointer null, and the pass writes into the properties throughout.
    if (!m_properties)
        m_properties = std::make_unique<VDAFileProperties>(FileName());
    m_lastSequence = -1;
    m_elementType = 0;
    m_pos = m_cardStart = m_begin;
    // Has to precede ReadHeaderAt, which appends further cards: those from an earlier ReadHeader
    // would otherwise be listed twice.
    m_properties->Clear();
    m_names.clear();
    m_records.clear();
    m_made.clear();
    if (!ReadHeaderAt()) {
        AddTextError(m_pos, kMsgVDABadHeader);
        return false;
    }
    // The record count says how far the reading got, not where: the line
    // of the position is the one to look at.
    // A file that ends without its trailer ends on its last line, whether
    // or not that has its line end.
    const auto lastLine = [this] { return LineAt(Size() != 0 ? View() + Size() - 1 : View()); };
    if (!ReadElements(database, keys)) {
        AddTextError(m_pos, kMsgVDABadElement, static_cast<int>(keys.Size()));
        AddTextError(m_pos, kMsgVDAElementAtLine, LineAt(m_cardStart));
        EraseElements(database, keys);
        return false;
    }
    if (!ReadTrailer()) {
        AddTextError(m_pos, kMsgVDABadTrailer);
        // Reading that stopped short of the end met a statement it could
        // not read; one that reached the end found no trailer at all.
        if (m_pos < m_end)
            AddTextError(m_pos, kMsgVDAElementAtLine, LineAt(m_cardStart));
        else
            AddTextError(m_pos, kMsgVDATrailerAtLine, lastLine());
        EraseElements(database, keys);
        return false;
    }
    return true;
}

// The map is ordered by name, so finding a key means walking through it.
CString CVDAFile::NameOf(CEntityKey key) const
{
    for (const auto& [name, named] : m_names)
        if (named == key)
            return name;
    return {};
}

bool CVDAFile::InputRecord(CGeometryBase& entity, CEntityKey key, EntityList& extra)
{
    CVDARecordPtr* record = RecordOf(key);
    if (!record)
        return false;
    // Only a CVDABase can pass further entities to extra; any other geometry gets the form without
    // that list.
    if (auto* element = dynamic_cast<CVDABase*>(&entity))
        return element->InputVDARecord(*record, extra);
    return entity.InputVDARecord(*record);
}

std::unique_ptr<CInputFileProperties> CVDAFile::TakeProperties()
{
    return std::move(m_properties);
}

CEntityKey CVDAFile::KeyOfName(const CString& name) const
{
    const auto found = m_names.find(name);
    return found == m_names.end() ? kNoEntity : found->second;
}

CVDARecordPtr* CVDAFile::RecordOf(CEntityKey key) const
{
    const auto found = m_records.find(key);
    return found == m_records.end() ? nullptr : found->second.get();
}
