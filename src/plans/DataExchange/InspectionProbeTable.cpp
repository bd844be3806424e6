/*
 * Reads a text file of touch probes line by line through a small state machine and answers queries
 * for names, holder outlines, diameters and lengths. ReadFile feeds ReadLine, which expects a
 * header, parameter lines, the numbered name list and then the probe blocks in the order of the
 * names. The first error stops the reading and its message is kept. The queries go through
 * IsReady, so a table that failed logs that message each time and gives defaults.
 */
#include "plans/DataExchange/InspectionProbeTable.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <string_view>

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Core/Paths.h"
#include "Core/ReleaseList.h"
#include "Database/EntityDatabase.h"
#include "plans/DataExchange/DataExchangeMessages.h"

namespace {
// Section lines are compared whole, so a blank after the closing bracket already makes the line a
// different one.
constexpr std::string_view kHeader = "[Parameter]";
constexpr std::string_view kProbeSection = "[Tastertypen/Probetypes]";
// The value that ends the name lines and each probe's point lines.
constexpr std::string_view kEndOfList = "#";
constexpr const char* kProbeFileName = "InspectionTool.ini";

// States of the reader while a file is read.
constexpr std::int32_t kExpectHeader = 0;
constexpr std::int32_t kInParameters = 1;
constexpr std::int32_t kInNames = 2;
// Reached after the name list and again after each probe's points; it is the one state in which
// the file may end.
constexpr std::int32_t kExpectProbeHeader = 3;
constexpr std::int32_t kExpectDiameter = 4;
constexpr std::int32_t kExpectLength = 5;
constexpr std::int32_t kInPoints = 6;

// The text after the first "=" of a line that begins with letter; none when
// the line begins otherwise or has no "=".
std::optional<std::string_view> ValueOf(std::string_view line, char letter)
{
    const std::size_t equals = line.find('=');
    if (line.empty() || line.front() != letter || equals == std::string_view::npos)
        return std::nullopt;
    return line.substr(equals + 1);
}

// The number between the letter and the "=" of a line ValueOf accepted.
bool LineNumberIs(std::string_view line, std::size_t expected)
{
    // For "T12=A" the "=" is at 3, so the two characters from 1 on give 12. Negative numbers are
    // refused before the cast, which would turn them into huge ones.
    std::int32_t number = 0;
    const std::size_t equals = line.find('=');
    return ParseInteger(line.substr(1, equals - 1), number) && number >= 0 &&
           static_cast<std::size_t>(number) == expected;
}

// A number with blanks around it and nothing else; the empty text reads as 0.
std::optional<double> ExactReal(std::string_view text)
{
    double value = 0;
    if (!ParseRealExact(text, value))
        return std::nullopt;
    return value;
}

// A diameter or length line: letter, any text, "=", a number. A line of
// another form leaves the value as it was.
void ReadValueLine(std::string_view line, char letter, double& value)
{
    if (const std::optional<std::string_view> text = ValueOf(line, letter))
        if (const std::optional<double> number = ExactReal(*text))
            value = *number;
}

// Appends x and z of a point value "x,y,z" whose y is 0; false for any other
// value. A third comma stays in z and spoils it.
bool AppendPoint(std::string_view value, std::vector<double>& outline)
{
    const std::size_t first = value.find(',');
    if (first == std::string_view::npos)
        return false;
    const std::size_t second = value.find(',', first + 1);
    if (second == std::string_view::npos)
        return false;
    // All three parts are read before anything is stored, so a refused line leaves the outline
    // with whole x, z pairs. "3,0,12.5" appends 3 and 12.5; "3,1,12.5" appends nothing.
    const std::optional<double> x = ExactReal(value.substr(0, first));
    const std::optional<double> y = ExactReal(value.substr(first + 1, second - first - 1));
    const std::optional<double> z = ExactReal(value.substr(second + 1));
    if (!x || !y || !z || *y != 0.0)
        return false;
    outline.push_back(*x);
    outline.push_back(*z);
    return true;
}
}  // namespace

CString GetInspectionFolder()
{
    // The result ends in a slash because callers append a file name to it directly.
    return GetExecutableFolder() + "Inspection/";
}

void CInspectionProbeTable::Read()
{
    ReadFile(GetInspectionFolder() + kProbeFileName);
}

namespace {
struct SProcessProbeTable
{
    // Reading in the constructor ties the one read to the building of the object, so no query
    // meets a table that is still unread.
    SProcessProbeTable() { table.Read(); }
    CInspectionProbeTable table;
};
}  // namespace

namespace {
std::atomic<const CInspectionProbeTable*> ReplacedProbes{nullptr};
}  // namespace

const CInspectionProbeTable& InspectionProbes()
{
    // While a replacement is set, the process's own table is not built and its file not read.
    if (const CInspectionProbeTable* replaced = ReplacedProbes.load())
        return *replaced;
    return BuiltOnFirstUse<SProcessProbeTable>().table;
}

const CInspectionProbeTable* ReplaceInspectionProbes(const CInspectionProbeTable* table)
{
    // Only the pointer changes hands: the table must outlive its use, and references handed out
    // earlier still refer to the old one.
    return ReplacedProbes.exchange(table);
}

void CInspectionProbeTable::ReadFile(const CString& path)
{
    m_probeTypes.clear();
    m_state = kExpectHeader;
    m_message.clear();
    m_currentProbe = 0;

    std::ifstream file;
    std::error_code error;
    // A folder opens as a stream that reads nothing: it is no probe file.
    if (!std::filesystem::is_directory(path, error))
        file.open(path, std::ios::binary);
    if (!file.is_open()) {
        m_state = kStateFailed;
        m_message = MessageText(kMsgProbeFileNotFound);
        return;
    }
    std::string line;
    int lineNumber = 0;
    while (m_state != kStateFailed && std::getline(file, line)) {
        // Blank lines are skipped but counted, so the number in a message matches the line in an
        // editor.
        ++lineNumber;
        // Text mode: a line ends with CR LF as well as LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            ReadLine(line, lineNumber);
    }
    // An empty file ends in kExpectHeader and one cut off inside a point list in kInPoints; both
    // keep that state, get the unterminated message and never become ready.
    if (m_state == kExpectProbeHeader)
        m_state = kStateReady;
    else if (m_state != kStateFailed)
        m_message = MessageText(kMsgProbeFileUnterminated);
    std::erase(m_message, '\n');
}

void CInspectionProbeTable::Fail(int messageId, const CString& line, int lineNumber)
{
    m_state = kStateFailed;
    m_message = MessageText(messageId, lineNumber, line.c_str());
}

void CInspectionProbeTable::ReadLine(const CString& line, int lineNumber)
{
    switch (m_state) {
    case kExpectHeader:
        if (line == kHeader)
            m_state = kInParameters;
        else
            Fail(kMsgProbeFileBadHeader, line, lineNumber);
        break;
    case kInParameters:
        // Other sections and any line with "=" pass without being stored; "Speed" alone fails.
        // Calling front() relies on ReadFile passing no empty line.
        if (line == kProbeSection)
            m_state = kInNames;
        else if (line.front() != '[' && line.find('=') == CString::npos)
            Fail(kMsgProbeFileBadParameter, line, lineNumber);
        break;
    case kInNames: {
        const std::optional<std::string_view> value = ValueOf(line, 'T');
        // The end mark is tested before the number, so "T=#" and "T9=#" both close the list.
        // Otherwise numbers must run without gaps: after two names only "T3=" is accepted.
        if (value && *value == kEndOfList) {
            m_state = kExpectProbeHeader;
            m_currentProbe = 0;
        } else if (value && LineNumberIs(line, m_probeTypes.size() + 1)) {
            m_probeTypes.push_back({CString(*value), {}, -1.0, -1.0});
        } else {
            Fail(kMsgProbeFileBadName, line, lineNumber);
        }
        break;
    }
    case kExpectProbeHeader:
        // The bound also makes any further line after the last probe's block an error.
        if (m_currentProbe < m_probeTypes.size() &&
            line == "[" + m_probeTypes[m_currentProbe].name + "]")
            m_state = kExpectDiameter;
        else
            Fail(kMsgProbeFileBadProbeHeader, line, lineNumber);
        break;
    case kExpectDiameter:
        // The line is used up whatever it holds: if no number can be read, the diameter stays at
        // -1 and the state still moves on.
        ReadValueLine(line, 'D', m_probeTypes[m_currentProbe].diameter);
        m_state = kExpectLength;
        break;
    case kExpectLength:
        ReadValueLine(line, 'L', m_probeTypes[m_currentProbe].length);
        m_state = kInPoints;
        break;
    case kInPoints: {
        std::vector<double>& outline = m_probeTypes[m_currentProbe].holderOutline;
        const std::optional<std::string_view> value = ValueOf(line, 'P');
        if (value && *value == kEndOfList) {
            ++m_currentProbe;
            m_state = kExpectProbeHeader;
        } else if (!value || !LineNumberIs(line, outline.size() / 2 + 1) ||
                   !AppendPoint(*value, outline)) {
            Fail(kMsgProbeFileBadPoint, line, lineNumber);
        }
        break;
    }
    default:
        break;
    }
}

bool CInspectionProbeTable::IsReady(const CEntityDatabase* database) const
{
    if (m_state == kStateReady)
        return true;
    CLogFilePtr(kLogError, database).AppendString(m_message);
    return false;
}

const InspectionProbeType* CInspectionProbeTable::FindFirst(const CString& name) const
{
    // Names may repeat. The first match decides diameter and length, while GetHolderDefinition
    // joins the outlines of all matches. The pointer holds until the table is read again.
    const auto found = std::ranges::find(m_probeTypes, name, &InspectionProbeType::name);
    return found == m_probeTypes.end() ? nullptr : &*found;
}

void CInspectionProbeTable::GetProbeNames(const CEntityDatabase* database, StringList& names) const
{
    if (!IsReady(database))
        return;
    names.Clear();
    for (const InspectionProbeType& probe : m_probeTypes)
        names.Add(probe.name);
}

void CInspectionProbeTable::GetHolderDefinition(const CEntityDatabase* database,
                                                const CString& name, RealList& values) const
{
    if (!IsReady(database))
        return;
    values.Clear();
    for (const InspectionProbeType& probe : m_probeTypes)
        if (probe.name == name)
            for (const double value : probe.holderOutline)
                values.Add(value);
}

double CInspectionProbeTable::GetDiameter(const CEntityDatabase* database,
                                          const CString& name) const
{
    if (!IsReady(database))
        return kDefaultDiameter;
    const InspectionProbeType* probe = FindFirst(name);
    // A given 0 counts as a value; -1 and other negatives give the default, as does an unknown
    // name, which is not logged.
    return probe && probe->diameter >= 0 ? probe->diameter : kDefaultDiameter;
}

double CInspectionProbeTable::GetLength(const CEntityDatabase* database, const CString& name) const
{
    if (!IsReady(database))
        return kDefaultLength;
    const InspectionProbeType* probe = FindFirst(name);
    return probe && probe->length >= 0 ? probe->length : kDefaultLength;
}
