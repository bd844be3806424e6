/*
 * Writes the toolpaths of plans as lines of APT-like text and reads such text back into toolpaths
 * and frags. On the way out, the frags of a plan's output are grouped by toolpath, each toolpath
 * becomes a numbered level closed by "END", and CLevelWriter turns runs of frags into drawn and
 * undrawn moves. On the way in, CAPTReader takes one line at a time, keeps the state between
 * statements and feeds a CCreateMachining builder. Level numbers tie the "ADJACENT" statements to
 * the toolpaths in both directions, so the two halves must count alike.
 */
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
#include <sstream>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Quaternion.h"
#include "Core/RotationAngles.h"
#include "Core/SafeFileReplace.h"
#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Machining/Linker/FragAdjacency.h"
#include "Machining/Toolpath/CreateMachining.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Machining/Tools/ToolDefinitions.h"
#include "Platform/FileException.h"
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

// These pass kinds travel through the text as boundary remarks: WriteSegment writes them and the
// reader's Remark turns them back.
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
    // toupper is undefined for negative values other than EOF, so bytes above 0x7F must be cast
    // before the call.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    // The result holds at least one field, and empty fields are kept: "1,,2" gives three and an
    // empty text gives one. The views point into text, which must outlive them.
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
        // The copy gives strtod a terminated string; the view itself runs on into the next field.
        const CString field = Trimmed(fields[i]);
        char* end = nullptr;
        values[i] = std::strtod(field.c_str(), &end);
        // An empty field has to be tested by itself, because strtod then stops at the terminator
        // just as after a full number. The finite test refuses "nan", "inf" and overflow such as
        // 1e999. On failure, values may already be partly filled.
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
        // The range is tested while the value is still a long, which can be wider than 32 bits. If
        // the second field fails, a has already been changed.
        if (field.empty() || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
            return false;
        *values[i] = static_cast<std::int32_t>(value);
    }
    return true;
}

// A remark ends at the line's end and its text must not split at "/".
CString RemarkText(CString text)
{
    // Line accepts exactly one "/" in a statement, so a tool called "1/2 MILL" has to go out as "1
    // 2 MILL" to be readable again.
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

// One frag as the writer lays it on its pass: its two positions in grid
// order, whether it is walked against that order, and whether it covers a
// closed pass whole (its positions then name one place).
struct SSpan
{
    std::uint64_t pass = 0;
    bool reversed = false;
    bool whole = false;
    FragPosition low;
    FragPosition high;

    const FragPosition& WalkStart() const { return reversed ? high : low; }
    const FragPosition& WalkEnd() const { return reversed ? low : high; }
};

// Spans closer than this along a pass (in segments) meet.
constexpr double kSameAlong = 1e-9;

// Writes the passes of one toolpath as the statements of one level: each
// run of spans on one pass as one pass of the file, drawn over the spans
// and not drawn between them, in the spans' direction.
class CLevelWriter
{
public:
    CLevelWriter(std::ostream& out, const std::optional<Quaternion>& rotation,
                 CEntityDatabase& database, CEntityKey toolpathKey)
        : m_out(out), m_rotation(rotation), m_database(database), m_toolpathKey(toolpathKey)
    {
    }

    // A run of spans on one pass, all of one direction, sorted along it.
    void WriteRun(std::vector<SSpan> run, std::int32_t passKind)
    {
        // run must hold at least one span, since the pass and the direction are taken from its
        // front.
        const bool reversed = run.front().reversed;
        CFragIterator pass(m_database, m_toolpathKey, run.front().pass);
        // Along reads the grid through m_pass and the sign from m_reversed, so both must be set
        // before the sort below. pass lives only in this call, so m_pass is cleared before each
        // return.
        m_pass = &pass;
        m_closed = pass.GetGrid().closed;
        // The length is counted in grid steps: a grid of 5 points measures 4.
        m_loop = pass.GetGrid().count > 0 ? static_cast<double>(pass.GetGrid().count - 1) : 0.0;
        m_reversed = reversed;
        // Before compares in grid order whatever the direction. Swapping its arguments for a
        // reversed run therefore gives descending grid order, which is the order of the walk.
        std::stable_sort(run.begin(), run.end(), [&](const SSpan& a, const SSpan& b) {
            return reversed ? Before(b.WalkStart(), a.WalkStart())
                            : Before(a.WalkStart(), b.WalkStart());
        });
        m_boundaryKind = passKind;
        m_started = false;
        // A span covering a closed pass whole has both its positions at one place, so its measured
        // length is 0 and it needs a test of its own.
        const bool drawn = std::any_of(run.begin(), run.end(), [&](const SSpan& span) {
            return (m_closed && span.whole) ||
                   std::abs(Along(span.high) - Along(span.low)) > kSameAlong;
        });
        if (!drawn) {
            // Frags of no length: the pass as if no frag lay on it.
            m_pass = nullptr;
            WriteUncovered(run.front().pass, passKind);
            return;
        }

        // A closed pass is written from its first span round to it again; an
        // open one from its end to its end, so that none of it is lost.
        const FragPosition passStart = reversed ? pass.walkEnd : pass.walkStart;
        const FragPosition passEnd = reversed ? pass.walkStart : pass.walkEnd;
        // Unwrapped measures against m_origin, so this has to come before the first use of
        // Unwrapped in the loop.
        m_origin = Along(m_closed ? run.front().WalkStart() : passStart);
        FragPosition cursor = m_closed ? run.front().WalkStart() : passStart;
        double at = m_origin;
        // at is the place along the pass up to which moves are written, and cursor the matching
        // position. On an open pass of length 10 with spans 2 to 4 and 3 to 6, the moves are 0 to
        // 2 undrawn, 2 to 4 drawn, 4 to 6 drawn and 6 to 10 undrawn.
        for (std::size_t i = 0; i < run.size(); ++i) {
            const SSpan& span = run[i];
            const double spanStart = Unwrapped(span.WalkStart());
            double spanEnd = Unwrapped(span.WalkEnd());
            // A span that ends where it began, or before, has gone round the seam. On a loop of 10
            // with the origin at 1, a span from 8 round to 1 ends at 11; a whole span from 3 ends
            // at 13.
            if (m_closed && (span.whole || spanEnd < spanStart + kSameAlong))
                spanEnd += m_loop;
            if (i == 0 && !m_closed && spanStart > at + kSameAlong)
                Walk(cursor, span.WalkStart(), false, at, spanStart);
            // Overlapping frags draw what lies past the earlier one only.
            const FragPosition& from = spanStart >= at ? span.WalkStart() : cursor;
            if (spanEnd > std::max(at, spanStart) + kSameAlong) {
                Walk(from, span.WalkEnd(), true, std::max(at, spanStart), spanEnd);
                cursor = span.WalkEnd();
                at = spanEnd;
            }
            const bool last = i + 1 == run.size();
            // The undrawn gap after a span reaches to the next span. After the last one it reaches
            // to the pass's end, or on a closed pass to the origin one loop further on, which
            // brings the path back to its start.
            const FragPosition& next = !last      ? run[i + 1].WalkStart()
                                       : m_closed ? run.front().WalkStart()
                                                  : passEnd;
            const double nextAt = !last      ? Unwrapped(next)
                                  : m_closed ? m_origin + m_loop
                                             : Along(next);
            if (nextAt > at + kSameAlong) {
                Walk(cursor, next, false, at, nextAt);
                cursor = next;
                at = nextAt;
            }
        }
        m_pass = nullptr;
    }

    // A pass no frag covers, whole and not drawn.
    void WriteUncovered(std::uint64_t passIndex, std::int32_t passKind)
    {
        // The walk has an iterator of its own and does not touch m_pass, so WriteRun can call this
        // after clearing it.
        CFragIterator walk(m_database, m_toolpathKey, passIndex);
        // A closed pass is walked round to its first point again.
        walk.RewindOnGrid();
        m_boundaryKind = passKind;
        m_started = false;
        m_drawRemarkDue = true;
        m_draw = false;
        do {
            // A pass without any loaded segment writes nothing at all, not even its remarks.
            if (walk.loaded)
                WriteSegment(walk);
        } while (walk.Next());
    }

private:
    // Where a position lies along the pass, in segments from its first
    // vertex, so that a vertex named as the end of one segment or the start
    // of the next lies at one place; negated against grid order.
    double Along(FragPosition position) const
    {
        // position is a copy, so normalising it here leaves the span as it was.
        FGridC& grid = m_pass->GetGrid();
        CTessLinearBase::NormalizePositionIndex(position, grid);
        // An arc takes two grid steps, its centre and its end, so it counts as length 2. An arc
        // ending at index 5 with t = 0.5 lies at 5 - 2 + 1 = 4; a line ending there with t = 0.25
        // lies at 4.25.
        const bool arc =
            position.index >= 1 && GetGridPoint(grid, position.index - 1).IsArcCentre();
        const double length = arc ? 2.0 : 1.0;
        const double t = CTessLinearBase::MeasureGridPosition(position, m_pass->GetPoints(), grid);
        const double along = static_cast<double>(position.index) - length + length * t;
        return m_reversed ? -along : along;
    }

    // Along, past the run's start on a closed pass.
    double Unwrapped(const FragPosition& position) const
    {
        // With the origin at 8 on a loop of 10, position 2 becomes 12. The tolerance keeps a
        // position that matches the origin but for rounding from being pushed a whole loop on.
        const double along = Along(position);
        return m_closed && along < m_origin - kSameAlong ? along + m_loop : along;
    }

    bool Before(const FragPosition& a, const FragPosition& b) const
    {
        // The factor undoes the negation in Along, so x and y are in grid order for both
        // directions. Places that agree within the tolerance are ordered by their code.
        const double x = Along(a) * (m_reversed ? -1 : 1);
        const double y = Along(b) * (m_reversed ? -1 : 1);
        if (std::abs(x - y) > kSameAlong)
            return x < y;
        return a.code < b.code;
    }

    void Walk(const FragPosition& from, const FragPosition& to, bool draw, double fromAt,
              double toAt)
    {
        // A stretch too short to count leaves before the remark is made due, so it changes nothing
        // in the output.
        if (toAt <= fromAt + kSameAlong)
            return;
        m_drawRemarkDue = true;
        m_draw = draw;
        // The walk runs over the points, vectors and grid of the pass that WriteRun holds, so it
        // is valid only while m_pass is set.
        CFragIterator walk(m_pass->GetPoints(), m_pass->GetVectors(), m_pass->GetGrid(),
                           m_pass->passIndex, from, to, m_reversed);
        do {
            if (walk.loaded)
                WriteSegment(walk);
        } while (walk.Next());
    }

    // A turned tool's passes are held in its own frame, where it stands
    // along +Z; the program gives them in the part's, as the posts do.
    Cxyz<double> Turned(const Cxyz<double>& v) const
    {
        // rotation is empty when the collection's three angles are zero, and the coordinates then
        // go out unchanged.
        return m_rotation ? QuaternionRotate(*m_rotation, v) : v;
    }

    CString Point(const Cxyz<double>& p) const
    {
        const Cxyz<double> q = Turned(p);
        return Numbers({q.x, q.y, q.z});
    }

    // The remarks a stretch opens with and the pass's "FROM" are written
    // with its first move, so that a stretch without moves leaves no lines.
    void WriteSegment(CFragIterator& walk)
    {
        // The order of the lines matters to the reader. The boundary and draw remarks set state
        // that "FROM" uses for its pass and first point, and "CIRCLE" must come before the "GOTO"
        // that it bends.
        if (!m_started && m_boundaryKind == kExteriorBoundaryKind)
            WriteRemark(m_out, "EXTERIOR BOUNDARY");
        else if (!m_started && m_boundaryKind == kInteriorBoundaryKind)
            WriteRemark(m_out, "INTERIOR BOUNDARY");
        if (m_drawRemarkDue)
            WriteRemark(m_out, m_draw ? "DRAW" : "NODRAW");
        m_drawRemarkDue = false;
        if (!m_started)
            WriteStatement(m_out, "FROM", Point(walk.start));
        m_started = true;
        const std::int32_t kind = walk.GetSegmentKind();
        if (IsHelicalKind(kind) || IsVerticalArcKind(kind)) {
            Cxyz<double> axis{0, 0, walk.IsHelixSegment() ? -1.0 : 1.0};
            if (IsVerticalArcKind(kind)) {
                // The normal of the arc's plane is flattened to the horizontal and scaled to
                // length 1. Radii (1,0,0) and (0,0,1) give the axis (0,-1,0). Parallel radii have
                // no normal, and the fixed axis then avoids a division by zero.
                const Cxyz<double> normal = Cross(walk.start - walk.centre, walk.end - walk.centre);
                const double length = std::hypot(normal.x, normal.y);
                axis = length > 0 ? Cxyz<double>{normal.x / length, normal.y / length, 0}
                                  : Cxyz<double>{1, 0, 0};
            }
            // Centre and axis are turned by the same rotation as the end points, so the circle
            // still fits its moves.
            const Cxyz<double> c = Turned(walk.centre);
            const Cxyz<double> a = Turned(axis);
            WriteStatement(m_out, "CIRCLE", Numbers({c.x, c.y, c.z, a.x, a.y, a.z, walk.radius}));
        }
        WriteStatement(m_out, "GOTO", Point(walk.end));
    }

    std::ostream& m_out;
    // This refers to the caller's optional, which must outlive the writer.
    const std::optional<Quaternion>& m_rotation;
    CEntityDatabase& m_database;
    CEntityKey m_toolpathKey;
    CFragIterator* m_pass = nullptr;  // the pass of the run being written
    bool m_closed = false;
    bool m_reversed = false;
    double m_loop = 0;    // a closed pass's length along it
    double m_origin = 0;  // where the run's writing starts along the pass
    std::int32_t m_boundaryKind = 0;
    bool m_started = false;  // the pass's "FROM" is written
    bool m_drawRemarkDue = false;
    bool m_draw = false;
};

void LogError(CEntityDatabase& database, const CString& text)
{
    CLogFilePtr(kLogError, &database).AppendString(text);
}
}  // namespace

CString FormatAPTNumber(double value)
{
    char text[64];
    // 12.5 is printed as "12.500000000000000" and cut back to "12.5"; 3 first becomes "3." and
    // then "3".
    std::snprintf(text, sizeof text, "%.15f", value);
    CString number(text);
    // Zeros are stripped only behind a decimal point. Text without one, such as "inf", is left
    // alone, and the point itself guarantees that the search finds a character to stop at.
    if (number.find('.') != CString::npos) {
        number.erase(number.find_last_not_of('0') + 1);
        if (number.back() == '.')
            number.pop_back();
    }
    // A tiny negative value such as -1e-17 rounds to "-0.000000000000000", which the stripping
    // leaves as "-0".
    if (number == "-0")
        number = "0";
    return number;
}

bool CAPTFile::WriteAPTFile(const CString& fileName, const EntityList& plans, LiveWorkUnit& unit)
{
    // Only file exceptions become false here; anything else that is raised passes on to the
    // caller.
    try {
        return ReplaceAPTFile(fileName, plans, unit);
    } catch (const CFileException&) {
        return false;
    }
}

bool CAPTFile::ReplaceAPTFile(const CString& fileName, const EntityList& plans, LiveWorkUnit& unit)
{
    CSafeFileReplace file(fileName);
    // The whole text is built in memory first. If a plan cannot be written, the function returns
    // before Write and Commit are called.
    std::ostringstream text;
    if (!WriteAPTFile(text, plans, unit))
        return false;
    file.Write(text.view());
    file.Commit();
    file.Finish();
    return true;
}

bool CAPTFile::WriteAPTFile(std::ostream& out, const EntityList& plans, LiveWorkUnit& unit)
{
    const std::vector<CEntityKey>& keys = plans.Elements();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // A missing plan, or one without an output, ends the writing. What earlier plans wrote
        // stays in out, so a caller with a stream of its own must discard it.
        if (keys[i] == kNoEntity)
            return false;
        // The inner block releases the plan's holder before ReadToolDefinition is called with the
        // same key; only the output key is carried out of it.
        CEntityKey passes = kNoEntity;
        {
            CEntityHolderR<CPlanBase> plan(&m_database, keys[i]);
            passes = plan->GetOutputKey(0);
        }
        if (passes == kNoEntity)
            return false;
        const CString tool = ReadToolDefinition(m_database, keys[i]).GetDescription();
        // WritePasses leaves out an empty remark, so a tool without a description is passed as one
        // blank and still gets its "%REMARK" line.
        if (!WritePasses(out, passes, tool.empty() ? CString(" ") : tool))
            return false;
        unit.SetProgress(i, keys.size());
    }
    // Flushing first lets an error in the buffered output show in the stream state that is
    // returned.
    out.flush();
    return static_cast<bool>(out);
}

bool CAPTFile::WritePasses(std::ostream& out, CEntityKey collectionKey, const CString& toolRemark)
{
    CEntityHolderR<CMachiningPassesCollection> collection(&m_database, collectionKey);
    std::optional<Quaternion> rotation;
    // With three zero angles the optional stays empty, which spares a turn of each point and the
    // rounding it would bring.
    if (collection->aRotation != 0 || collection->bRotation != 0 || collection->cRotation != 0)
        rotation = QuaternionFromEulerAngles(
            {collection->aRotation, collection->bRotation, collection->cRotation});

    // Frags by toolpath, toolpaths in key order, frags in collection order.
    std::map<CEntityKey, std::vector<SSpan>> spans;
    for (const CEntityKey key : collection->GetMembers().Elements()) {
        CEntityHolderR<CToolpathFrag> frag(&m_database, key);
        // The values fill SSpan in the order of its fields: the frag's closed flag lands in whole,
        // and its start and end in low and high.
        spans[frag->toolpathKey].push_back(
            SSpan{frag->passIndex, frag->reversed, frag->closed, frag->start, frag->end});
    }

    if (!toolRemark.empty())
        WriteRemark(out, toolRemark);
    std::map<std::int32_t, std::int32_t> levelOfNumber;  // toolpath number -> level
    for (const auto& [toolpathKey, list] : spans) {
        CEntityHolderR<CTessToolpath> toolpath(&m_database, toolpathKey);
        // The counter is a member that is not reset here, so numbers run on through the plans: if
        // the first writes levels 1 and 2, the next begins at 3. The reader counts toolpaths over
        // the whole file in the same way.
        const std::int32_t level = ++m_levelsWritten;
        // The adjacency pairs name toolpaths by toolpathNumber while the file names them by level,
        // so this map translates between the two further down.
        levelOfNumber[toolpath->toolpathNumber] = level;
        // Runs of consecutive frags on one pass; a pass walked both ways
        // within one run has no single direction to be written in.
        std::vector<std::vector<SSpan>> runs;
        for (const SSpan& span : list) {
            // The index comes from the frag, and both toolpath->passes and covered are indexed
            // with it below, so it must be in range before it is accepted.
            if (span.pass >= toolpath->passes.size())
                return false;
            // A change of pass starts a new run even if the pass occurred before: passes 0, 0, 1,
            // 0 give three runs, and pass 0 is written twice. Separate runs on one pass may differ
            // in direction.
            if (runs.empty() || runs.back().front().pass != span.pass)
                runs.emplace_back();
            else if (runs.back().front().reversed != span.reversed) {
                LogError(m_database, MessageText(kMsgAPTMixedDirections, level));
                return false;
            }
            runs.back().push_back(span);
        }
        // The runs are complete by now, so a toolpath refused above has put no line of its own
        // level into out.
        WriteRemark(out, MessageText(kMsgAPTToolpathLevel, level));
        CLevelWriter writer(out, rotation, m_database, toolpathKey);
        std::vector<bool> covered(toolpath->passes.size(), false);
        for (std::vector<SSpan>& run : runs) {
            // The pass index is taken before the run is moved into WriteRun, after which run no
            // longer holds its spans.
            const std::uint64_t pass = run.front().pass;
            covered[pass] = true;
            writer.WriteRun(std::move(run), toolpath->passes[pass].passKind);
        }
        // Passes without frags follow the covered ones, so the order in the file can differ from
        // the order in the toolpath.
        for (std::uint64_t pass = 0; pass < toolpath->passes.size(); ++pass)
            if (!covered[pass])
                writer.WriteUncovered(pass, toolpath->passes[pass].passKind);
        out << "END" << kLineEnd;
    }

    // The set sorts the pairs and drops repeats.
    std::set<std::pair<std::int32_t, std::int32_t>> pairs;
    if (collection->fragAdjacencyKey != kNoEntity) {
        CEntityHolderR<CFragAdjacency> adjacency(&m_database, collection->fragAdjacencyKey);
        for (const auto& [next, previous] : adjacency->followPairs) {
            // Pairs that name a toolpath not written from this collection have no level number and
            // are left out.
            const auto a = levelOfNumber.find(next);
            const auto b = levelOfNumber.find(previous);
            if (a != levelOfNumber.end() && b != levelOfNumber.end())
                pairs.emplace(a->second, b->second);
        }
    }
    // These statements must follow the levels, because the reader refuses a number whose toolpath
    // has not been made yet.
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
    // Members are initialised in the order of their declaration: m_defaultPassKind has to precede
    // m_passKind, which copies it. adjacency is kept by reference and must outlive the reader.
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
        // "END" is the one statement without a "/", so it has to be recognised before the split,
        // which would call it malformed.
        if (SameWord(line, "END"))
            return End();
        const std::vector<std::string_view> fields = Split(line, '/');
        // Exactly one "/" is required. "GOTO/ 1,2,3" gives a keyword and its arguments; no slash,
        // or two, leaves the keyword empty and the line is refused.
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
        // An unknown keyword is an error and not skipped, so the reading of the file ends here.
        LogError(m_database, MessageText(kMsgAPTTokenNotSupported, keyword.c_str()));
        return false;
    }

    // The builder flushed and gone; its lists hold everything made.
    void Finish()
    {
        // A second call finds no builder and does nothing, so the clean-up may call this after a
        // failure at any point, even when Finish itself raised.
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
        // A level can end only after at least one "GOTO" since the last "FROM", and not while a
        // "CIRCLE" still waits for its end point.
        if (m_gotos < 1 || m_circle)
            return Malformed();
        m_builder->FlushPass(0, -1);
        // This returns to the state outside a level, where "GOTO" and "CIRCLE" are refused and the
        // next "FROM" opens a new level.
        m_gotos = -1;
        m_passesInLevel = 0;
        return true;
    }

    bool From(std::string_view arguments)
    {
        double p[3];
        // A count of 0 means that the previous "FROM" has had no move yet, so a second one is
        // refused.
        if (m_gotos == 0 || m_circle || !ParseNumbers(arguments, 3, p))
            return Malformed();
        // Within a level the frag of the previous pass is still open and must be ended first.
        // After "END" the count is 0 and there is none to end.
        if (m_passesInLevel > 0)
            m_builder->EndFrag();
        const Cxyz<double> point{p[0], p[1], p[2]};
        // The plane is set once per level, from the first point of its first pass, and before the
        // frag is started.
        if (m_constantZ && m_gotos == -1)
            m_builder->SetPlane({0, 0}, point.z);
        m_builder->StartFrag(m_passKind);
        // A boundary remark holds for one pass only; the pass after it falls back to the default
        // kind unless it has a remark of its own.
        m_passKind = m_defaultPassKind;
        m_builder->AddMove(point, m_toolpathKind, m_draw, -1, 1.0);
        // The next "GOTO" measures its height against this point, also when it ends a circle.
        m_previous = point;
        m_gotos = 0;
        ++m_passesInLevel;
        return true;
    }

    bool Goto(std::string_view arguments)
    {
        double p[3];
        // This refuses a move outside a level, where there is no "FROM" to start it.
        if (m_gotos < 0 || !ParseNumbers(arguments, 3, p))
            return Malformed();
        const Cxyz<double> point{p[0], p[1], p[2]};
        if (m_circle) {
            const SCircle& c = *m_circle;
            if (m_constantZ && !CircleOnLevel(point))
                return false;
            const Cxyz<double> up{0, 0, 1};
            const Cxyz<double> down{0, 0, -1};
            // Both distances are squared, so the bound of 1e-12 means 1e-6 in length. An axis of
            // (0, 0.001, 1) is 1e-6 squared away from +Z and is therefore written as chords, while
            // (0,0,-1) counts as vertical.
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
        // The state moves on only after the move was accepted. Clearing the circle makes it apply
        // to this one "GOTO", so the next is a straight line unless another "CIRCLE" precedes it.
        ++m_gotos;
        m_circle.reset();
        m_previous = point;
        return true;
    }

    bool CircleOnLevel(const Cxyz<double>& end)
    {
        const SCircle& c = *m_circle;
        // Testing x and y alone accepts an axis up or down. Start, end and centre must also share
        // one height, or the arc would leave its level.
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
        // The seven numbers are centre, axis and radius. Nothing is built until the "GOTO" gives
        // the end point, and a second "CIRCLE" before it replaces the first.
        m_circle = SCircle{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6]};
        return true;
    }

    bool Adjacent(std::string_view arguments)
    {
        std::int32_t a = 0;
        std::int32_t b = 0;
        if (!ParseIntegers(arguments, a, b))
            return Malformed();
        // Levels are numbered from 1 in the order of the file, so the count of toolpaths made so
        // far is the highest number that may be named here.
        const auto made = static_cast<std::int64_t>(m_toolpaths.Size());
        if (a < 1 || b < 1 || a > made || b > made) {
            LogError(m_database, MessageText(kMsgAPTToolpathNotDefined));
            LogError(m_database, MessageText(kMsgAPTAdjacentAtLine, a, b, m_line));
            return false;
        }
        // One level may have several neighbours, but each pair is stored once. The pair keeps its
        // direction: 1,2 and 2,1 are two entries.
        const auto [first, last] = m_adjacency.equal_range(a);
        if (std::none_of(first, last, [b](const auto& pair) { return pair.second == b; }))
            m_adjacency.emplace(a, b);
        return true;
    }

    bool Remark(const CString& text)
    {
        // The match is exact and case counts, unlike for keywords. Other remarks, such as tool
        // descriptions and level titles, are accepted without effect.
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
    // A file without draw remarks is read as drawn. The setting lasts until the next such remark,
    // across "FROM" and "END".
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
    // At least 1, so that the progress of an empty file does not divide by zero.
    const double length = std::max<double>(1.0, static_cast<double>(in.tellg()));
    in.seekg(0);
    // Pairs are gathered here and reach the caller's adjacency only after the whole file has read.
    APTAdjacency read;
    CAPTReader reader(m_database, constantZ, read);
    bool good = true;
    {
        // A failure anywhere (also a raise of the builder on bad numbers)
        // must not leave half a file of toolpaths in the database.
        struct SCleanUp
        {
            // Runs on a refused line as well as on an exception. An exception escaping from here
            // would end the program, hence the catch around Finish.
            ~SCleanUp()
            {
                if (done)
                    return;
                try {
                    reader.Finish();
                } catch (...) {
                    // Already leaving with an error; the erase below matters more.
                }
                // The keys are collected after Finish, because flushing the builder can still add
                // to both lists.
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
        // good is tested first, so no further line is read once one has been refused.
        while (good && std::getline(in, line)) {
            ++number;
            good = reader.Line(line, number);
            if (static_cast<std::uint64_t>(number) % kLinesPerProgress == 0)
                unit.SetProgress(static_cast<float>(static_cast<double>(in.tellg()) / length));
        }
        if (good) {
            // done is set only after Finish has returned; if it raises, the clean-up still erases
            // what was made.
            reader.Finish();
            cleanUp.done = true;
        }
    }
    if (!good)
        return false;
    // The results are added to what the caller's lists already hold. The adjacency numbers stay
    // level numbers of this file, not entity keys.
    toolpaths.Unite(reader.Toolpaths());
    frags.Unite(reader.Frags());
    adjacency.insert(read.begin(), read.end());
    return true;
}
