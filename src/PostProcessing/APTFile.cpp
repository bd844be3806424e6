#include "PostProcessing/APTFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Quaternion.h"
#include "Core/RotationAngles.h"
#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Machining/Linker/FragAdjacency.h"
#include "Machining/Toolpath/CreateMachining.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Machining/Tools/ToolDefinitions.h"
#include "PostProcessing/PostProcessingMessages.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanToolDefinitions.h"

namespace {
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kWhiteSpace = " \t\r\n\f\v";

constexpr std::int32_t kExteriorBoundaryKind = 30;
constexpr std::int32_t kInteriorBoundaryKind = 31;

// Chord height (mm) of arcs the builder writes as chords.
constexpr double kBuilderTolerance = 0.001;
// Heights (mm) that agree within this lie on one constant-Z level.
constexpr double kLevelHeight = 1e-6;
// An axis whose x and y stay below this is vertical.
constexpr double kVerticalAxis = 0.001;
// A squared distance of the axis from +Z or -Z below this is that axis.
constexpr double kAxisSquared = 1e-12;
// Progress is published once per this many lines: a line is much cheaper.
constexpr std::uint64_t kLinesPerProgress = 4096;

CString Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return CString();
    const std::size_t last = text.find_last_not_of(kWhiteSpace);
    return CString(text.substr(first, last - first + 1));
}

bool SameWord(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t at = text.find(separator, start);
        fields.push_back(text.substr(start, at == std::string_view::npos ? text.npos : at - start));
        if (at == std::string_view::npos)
            return fields;
        start = at + 1;
    }
}

// Exactly count finite numbers separated by ",", each with blanks around it
// allowed.
bool ParseNumbers(std::string_view text, std::size_t count, double* values)
{
    const std::vector<std::string_view> fields = Split(text, ',');
    if (fields.size() != count)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const CString field = Trimmed(fields[i]);
        char* end = nullptr;
        values[i] = std::strtod(field.c_str(), &end);
        if (field.empty() || *end != '\0' || !std::isfinite(values[i]))
            return false;
    }
    return true;
}

bool ParseIntegers(std::string_view text, std::int32_t& a, std::int32_t& b)
{
    const std::vector<std::string_view> fields = Split(text, ',');
    if (fields.size() != 2)
        return false;
    std::int32_t* values[2] = {&a, &b};
    for (std::size_t i = 0; i < 2; ++i) {
        const CString field = Trimmed(fields[i]);
        char* end = nullptr;
        const long value = std::strtol(field.c_str(), &end, 10);
        if (field.empty() || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
            return false;
        *values[i] = static_cast<std::int32_t>(value);
    }
    return true;
}

// A remark ends at the line's end and its text must not split at "/".
CString RemarkText(CString text)
{
    for (char& c : text)
        if (c == '/' || c == '\r' || c == '\n')
            c = ' ';
    return text;
}

void WriteStatement(std::ostream& out, const char* keyword, const CString& arguments)
{
    out << keyword << "/ " << arguments << kLineEnd;
}

void WriteRemark(std::ostream& out, const CString& text)
{
    WriteStatement(out, "%REMARK", RemarkText(text));
}

CString Numbers(std::initializer_list<double> values)
{
    CString text;
    for (const double value : values) {
        if (!text.empty())
            text += ',';
        text += FormatAPTNumber(value);
    }
    return text;
}

// Two stored points closer than this (mm) are one: they are floats.
constexpr double kSamePoint = 1e-6;

bool SamePoint(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return std::abs(a.x - b.x) <= kSamePoint && std::abs(a.y - b.y) <= kSamePoint &&
           std::abs(a.z - b.z) <= kSamePoint;
}

// A frag on one pass: its two positions in grid order.
struct SCover
{
    FragPosition start;
    FragPosition end;
    bool whole = false;
};

// Whether a frag covers the segment whose end vertex is grid position i.
// A position names the segment holding its point, so one at that segment's
// end vertex (or at its start, for the frag's end) does not reach into it.
bool Covers(const std::vector<SCover>& covers, std::uint64_t i, const Cxyz<double>& segmentStart,
            const Cxyz<double>& segmentEnd)
{
    return std::any_of(covers.begin(), covers.end(), [&](const SCover& c) {
        if (c.whole)
            return true;
        const std::uint64_t a = std::max<std::uint64_t>(c.start.index, 1);
        const std::uint64_t b = std::max<std::uint64_t>(c.end.index, 1);
        const bool afterStart = i > a || (i == a && !SamePoint(c.start.point, segmentEnd));
        const bool beforeEnd = i < b || (i == b && !SamePoint(c.end.point, segmentStart));
        // A frag over the seam of a closed pass ends before it starts.
        return a > b ? afterStart || beforeEnd : afterStart && beforeEnd;
    });
}

// Writes one pass whole, drawn where frags cover it.
class CPassWriter
{
public:
    CPassWriter(std::ostream& out, const std::optional<Quaternion>& rotation)
        : m_out(out), m_rotation(rotation)
    {
    }

    void Write(CEntityDatabase& database, CEntityKey toolpathKey, std::uint64_t pass,
               std::int32_t passKind, const std::vector<SCover>& covers)
    {
        CFragIterator walk(database, toolpathKey, pass);
        // A closed pass is walked round to its first point again.
        walk.RewindOnGrid();
        bool started = false;
        bool drawn = false;
        do {
            if (!walk.loaded)
                continue;
            const bool covered = Covers(covers, walk.currentIndex, walk.start, walk.end);
            if (!started) {
                if (passKind == kExteriorBoundaryKind)
                    WriteRemark(m_out, "EXTERIOR BOUNDARY");
                else if (passKind == kInteriorBoundaryKind)
                    WriteRemark(m_out, "INTERIOR BOUNDARY");
                WriteRemark(m_out, covered ? "DRAW" : "NODRAW");
                WriteStatement(m_out, "FROM", Point(walk.start));
                started = true;
                drawn = covered;
            } else if (covered != drawn) {
                WriteRemark(m_out, covered ? "DRAW" : "NODRAW");
                drawn = covered;
            }
            WriteSegment(walk);
        } while (walk.Next());
    }

private:
    Cxyz<double> Turned(const Cxyz<double>& v) const
    {
        return m_rotation ? QuaternionRotateBack(*m_rotation, v) : v;
    }

    CString Point(const Cxyz<double>& p) const
    {
        const Cxyz<double> q = Turned(p);
        return Numbers({q.x, q.y, q.z});
    }

    void WriteSegment(CFragIterator& walk)
    {
        const std::int32_t kind = walk.GetSegmentKind();
        if (IsHelicalKind(kind) || IsVerticalArcKind(kind)) {
            Cxyz<double> axis{0, 0, walk.IsHelixSegment() ? -1.0 : 1.0};
            if (IsVerticalArcKind(kind)) {
                const Cxyz<double> normal = Cross(walk.start - walk.centre, walk.end - walk.centre);
                const double length = std::hypot(normal.x, normal.y);
                axis = length > 0 ? Cxyz<double>{normal.x / length, normal.y / length, 0}
                                  : Cxyz<double>{1, 0, 0};
            }
            const Cxyz<double> c = Turned(walk.centre);
            const Cxyz<double> a = Turned(axis);
            WriteStatement(m_out, "CIRCLE", Numbers({c.x, c.y, c.z, a.x, a.y, a.z, walk.radius}));
        }
        WriteStatement(m_out, "GOTO", Point(walk.end));
    }

    std::ostream& m_out;
    const std::optional<Quaternion>& m_rotation;
};

void LogError(CEntityDatabase& database, const CString& text)
{
    CLogFilePtr(kLogError, &database).AppendString(text);
}
}  // namespace

CString FormatAPTNumber(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.15f", value);
    CString number(text);
    if (number.find('.') != CString::npos) {
        number.erase(number.find_last_not_of('0') + 1);
        if (number.back() == '.')
            number.pop_back();
    }
    if (number == "-0")
        number = "0";
    return number;
}

bool CAPTFile::WriteAPTFile(const CString& fileName, const EntityList& plans, LiveWorkUnit& unit)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    const std::vector<CEntityKey>& keys = plans.Elements();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == kNoEntity)
            return false;
        CEntityKey passes = kNoEntity;
        {
            CEntityHolderR<CPlanBase> plan(&m_database, keys[i]);
            passes = plan->GetOutputKey(0);
        }
        if (passes == kNoEntity)
            return false;
        const CString tool = ReadToolDefinition(m_database, keys[i]).GetDescription();
        if (!WritePasses(out, passes, tool.empty() ? CString(" ") : tool))
            return false;
        unit.SetProgress(i, keys.size());
    }
    out.flush();
    return static_cast<bool>(out);
}

bool CAPTFile::WritePasses(std::ostream& out, CEntityKey collectionKey, const CString& toolRemark)
{
    CEntityHolderR<CMachiningPassesCollection> collection(&m_database, collectionKey);
    std::optional<Quaternion> rotation;
    if (collection->aRotation != 0 || collection->bRotation != 0 || collection->cRotation != 0)
        rotation = QuaternionFromEulerAngles(
            {collection->aRotation, collection->bRotation, collection->cRotation});

    // Frags by toolpath, toolpaths in key order, frags in collection order.
    std::map<CEntityKey, std::map<std::uint64_t, std::vector<SCover>>> covers;
    for (const CEntityKey key : collection->GetMembers().Elements()) {
        CEntityHolderR<CToolpathFrag> frag(&m_database, key);
        const SCover cover{frag->start, frag->end, frag->closed};
        covers[frag->toolpathKey][frag->passIndex].push_back(cover);
    }

    if (!toolRemark.empty())
        WriteRemark(out, toolRemark);
    std::map<std::int32_t, std::int32_t> levelOfNumber;  // toolpath number -> level
    CPassWriter writer(out, rotation);
    for (const auto& [toolpathKey, passes] : covers) {
        CEntityHolderR<CTessToolpath> toolpath(&m_database, toolpathKey);
        const std::int32_t level = ++m_levelsWritten;
        levelOfNumber[toolpath->toolpathNumber] = level;
        WriteRemark(out, MessageText(kMsgAPTToolpathLevel, level));
        for (std::uint64_t pass = 0; pass < toolpath->passes.size(); ++pass) {
            const auto found = passes.find(pass);
            writer.Write(m_database, toolpathKey, pass, toolpath->passes[pass].passKind,
                         found == passes.end() ? std::vector<SCover>() : found->second);
        }
        out << "END" << kLineEnd;
    }

    std::set<std::pair<std::int32_t, std::int32_t>> pairs;
    if (collection->fragAdjacencyKey != kNoEntity) {
        CEntityHolderR<CFragAdjacency> adjacency(&m_database, collection->fragAdjacencyKey);
        for (const auto& [next, previous] : adjacency->followPairs) {
            const auto a = levelOfNumber.find(next);
            const auto b = levelOfNumber.find(previous);
            if (a != levelOfNumber.end() && b != levelOfNumber.end())
                pairs.emplace(a->second, b->second);
        }
    }
    if (!pairs.empty()) {
        WriteRemark(out, MessageText(kMsgAPTToolpathAdjacency));
        for (const auto& [a, b] : pairs)
            WriteStatement(out, "ADJACENT", std::to_string(a) + "," + std::to_string(b));
    }
    return static_cast<bool>(out);
}

namespace {
// The reading of one file: the builder over lists of its own, handed to the
// caller only when the whole file has read.
class CAPTReader
{
public:
    CAPTReader(CEntityDatabase& database, bool constantZ, APTAdjacency& adjacency)
        : m_database(database), m_constantZ(constantZ), m_adjacency(adjacency),
          m_defaultPassKind(constantZ ? CCreateMachining::kPlanarGridKind
                                      : CCreateMachining::kPassGridKind),
          m_passKind(m_defaultPassKind),
          m_toolpathKind(constantZ ? kTypeTessToolpathZImported : kTypeTessToolpathImported),
          m_builder(std::in_place, database, kBuilderTolerance, m_toolpaths, m_frags, constantZ,
                    Cxy<double>{0, 0}, 0.0)
    {
    }

    bool Line(std::string_view raw, std::int32_t lineNumber)
    {
        m_line = lineNumber;
        const CString line = Trimmed(raw);
        if (line.empty())
            return true;
        if (SameWord(line, "END"))
            return End();
        const std::vector<std::string_view> fields = Split(line, '/');
        const CString keyword = fields.size() == 2 ? Trimmed(fields[0]) : CString();
        if (keyword.empty())
            return Malformed();
        const std::string_view arguments = fields[1];
        if (SameWord(keyword, "FROM"))
            return From(arguments);
        if (SameWord(keyword, "GOTO"))
            return Goto(arguments);
        if (SameWord(keyword, "CIRCLE"))
            return Circle(arguments);
        if (SameWord(keyword, "ADJACENT"))
            return Adjacent(arguments);
        if (SameWord(keyword, "%REMARK"))
            return Remark(Trimmed(arguments));
        LogError(m_database, MessageText(kMsgAPTTokenNotSupported, keyword.c_str()));
        return false;
    }

    // The builder flushed and gone; its lists hold everything made.
    void Finish()
    {
        if (m_builder) {
            m_builder->FlushPass(0, -1);
            m_builder.reset();
        }
    }

    EntityList& Toolpaths() { return m_toolpaths; }
    EntityList& Frags() { return m_frags; }

private:
    bool Malformed()
    {
        LogError(m_database, MessageText(kMsgAPTMalformedLine, m_line));
        return false;
    }

    bool End()
    {
        if (m_gotos < 1 || m_circle)
            return Malformed();
        m_builder->FlushPass(0, -1);
        m_gotos = -1;
        m_passesInLevel = 0;
        return true;
    }

    bool From(std::string_view arguments)
    {
        double p[3];
        if (m_gotos == 0 || m_circle || !ParseNumbers(arguments, 3, p))
            return Malformed();
        if (m_passesInLevel > 0)
            m_builder->EndFrag();
        const Cxyz<double> point{p[0], p[1], p[2]};
        if (m_constantZ && m_gotos == -1)
            m_builder->SetPlane({0, 0}, point.z);
        m_builder->StartFrag(m_passKind);
        m_passKind = m_defaultPassKind;
        m_builder->AddMove(point, m_toolpathKind, m_draw, -1, 1.0);
        m_previous = point;
        m_gotos = 0;
        ++m_passesInLevel;
        return true;
    }

    bool Goto(std::string_view arguments)
    {
        double p[3];
        if (m_gotos < 0 || !ParseNumbers(arguments, 3, p))
            return Malformed();
        const Cxyz<double> point{p[0], p[1], p[2]};
        if (m_circle) {
            const SCircle& c = *m_circle;
            if (m_constantZ && !CircleOnLevel(point))
                return false;
            const Cxyz<double> up{0, 0, 1};
            const Cxyz<double> down{0, 0, -1};
            if (Dot(c.axis - up, c.axis - up) >= kAxisSquared &&
                Dot(c.axis - down, c.axis - down) >= kAxisSquared) {
                m_builder->AddChordedArc(point, c.centre, c.radius, c.axis, m_toolpathKind, m_draw,
                                         -1);
            } else {
                m_builder->FlushPass(m_toolpathKind, -1);
                m_builder->AddCircularMove(point, c.centre, c.radius, c.axis, m_toolpathKind,
                                           m_draw, -1, 1.0);
            }
        } else {
            if (m_constantZ && std::abs(point.z - m_previous.z) > kLevelHeight) {
                LogError(m_database, MessageText(kMsgAPTNotConstantZ));
                LogError(m_database,
                         MessageText(kMsgAPTPointAtLine, point.x, point.y, point.z, m_line));
                return false;
            }
            m_builder->AddMove(point, m_toolpathKind, m_draw, -1, 1.0);
        }
        ++m_gotos;
        m_circle.reset();
        m_previous = point;
        return true;
    }

    bool CircleOnLevel(const Cxyz<double>& end)
    {
        const SCircle& c = *m_circle;
        if (std::abs(c.axis.x) < kVerticalAxis && std::abs(c.axis.y) < kVerticalAxis &&
            std::abs(end.z - m_previous.z) <= kLevelHeight &&
            std::abs(c.centre.z - m_previous.z) <= kLevelHeight)
            return true;
        LogError(m_database, MessageText(kMsgAPTNotConstantZ));
        LogError(m_database, MessageText(kMsgAPTCircleAtLine, end.x, end.y, end.z, c.centre.x,
                                         c.centre.y, c.centre.z, c.radius, m_line));
        return false;
    }

    bool Circle(std::string_view arguments)
    {
        double v[7];
        if (m_gotos < 0 || !ParseNumbers(arguments, 7, v))
            return Malformed();
        m_circle = SCircle{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6]};
        return true;
    }

    bool Adjacent(std::string_view arguments)
    {
        std::int32_t a = 0;
        std::int32_t b = 0;
        if (!ParseIntegers(arguments, a, b))
            return Malformed();
        const auto made = static_cast<std::int64_t>(m_toolpaths.Size());
        if (a < 1 || b < 1 || a > made || b > made) {
            LogError(m_database, MessageText(kMsgAPTToolpathNotDefined));
            LogError(m_database, MessageText(kMsgAPTAdjacentAtLine, a, b, m_line));
            return false;
        }
        const auto [first, last] = m_adjacency.equal_range(a);
        if (std::none_of(first, last, [b](const auto& pair) { return pair.second == b; }))
            m_adjacency.emplace(a, b);
        return true;
    }

    bool Remark(const CString& text)
    {
        if (text == "EXTERIOR BOUNDARY")
            m_passKind = kExteriorBoundaryKind;
        else if (text == "INTERIOR BOUNDARY")
            m_passKind = kInteriorBoundaryKind;
        else if (text == "DRAW")
            m_draw = true;
        else if (text == "NODRAW")
            m_draw = false;
        return true;
    }

    struct SCircle
    {
        Cxyz<double> centre;
        Cxyz<double> axis;
        double radius;
    };

    CEntityDatabase& m_database;
    bool m_constantZ;
    APTAdjacency& m_adjacency;
    std::int32_t m_defaultPassKind;
    std::int32_t m_passKind;
    std::int32_t m_toolpathKind;
    bool m_draw = true;
    std::int32_t m_passesInLevel = 0;
    std::int32_t m_gotos = -1;  // since the last FROM; -1 outside a level
    Cxyz<double> m_previous{0, 0, 0};
    std::optional<SCircle> m_circle;
    std::int32_t m_line = 0;
    EntityList m_toolpaths;
    EntityList m_frags;
    std::optional<CCreateMachining> m_builder;  // after the lists it fills
};
}  // namespace

bool CAPTFile::ReadAPTFile(const CString& fileName, bool constantZ, LiveWorkUnit& unit,
                           EntityList& toolpaths, EntityList& frags, APTAdjacency& adjacency)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const double length = std::max<double>(1.0, static_cast<double>(in.tellg()));
    in.seekg(0);
    APTAdjacency read;
    CAPTReader reader(m_database, constantZ, read);
    bool good = true;
    {
        // A failure anywhere (also a raise of the builder on bad numbers)
        // must not leave half a file of toolpaths in the database.
        struct SCleanUp
        {
            ~SCleanUp()
            {
                if (done)
                    return;
                try {
                    reader.Finish();
                } catch (...) {
                    // Already leaving with an error; the erase below matters more.
                }
                std::vector<CEntityKey> keys = reader.Frags().Elements();
                keys.insert(keys.end(), reader.Toolpaths().Elements().begin(),
                            reader.Toolpaths().Elements().end());
                database.GetEntityStore().EraseEntities(keys);
            }
            CAPTReader& reader;
            CEntityDatabase& database;
            bool done = false;
        } cleanUp{reader, m_database};
        std::string line;
        std::int32_t number = 0;
        while (good && std::getline(in, line)) {
            ++number;
            good = reader.Line(line, number);
            if (static_cast<std::uint64_t>(number) % kLinesPerProgress == 0)
                unit.SetProgress(static_cast<float>(static_cast<double>(in.tellg()) / length));
        }
        if (good) {
            reader.Finish();
            cleanUp.done = true;
        }
    }
    if (!good)
        return false;
    toolpaths.Unite(reader.Toolpaths());
    frags.Unite(reader.Frags());
    adjacency.insert(read.begin(), read.end());
    return true;
}
