/*
 * Reads and writes RAW files, in which a name line is followed by triangles of nine numbers each.
 * Load takes one block at a time: ReadBlock reads the name and then vertices until one fails, and
 * the corners become mesh entities before the next block starts. The keys reach the caller only
 * once the whole file has been read, so a bad block late in the file also undoes the earlier ones.
 * IsRAWFile and WhereTestFails try only the first name and triangle, each with a cursor of its
 * own, so neither moves the place where Load starts.
 */
#include "MeshFiles/RAWFile.h"

#include <string>

#include "Core/LiveWorkUnit.h"
#include "MeshFiles/MeshFileSupport.h"
#include "MeshFiles/MeshFilesMessages.h"
#include "MeshFiles/MeshRecordPtr.h"
#include "Core/MessageTable.h"
#include "Tessellation/TessRawSurface.h"

std::vector<RAWFileProperties::SRow> RAWFileProperties::HeaderRows() const
{
    std::vector<SRow> rows;
    for (const SBlock& block : blocks)
        rows.emplace_back(block.name, std::to_string(static_cast<std::int32_t>(block.count)));
    return rows;
}

RAWFileProperties::SRow RAWFileProperties::Columns()
{
    return {MessageText(kMsgRAWNameColumn), MessageText(kMsgRAWTrianglesColumn)};
}

CString RAWFileProperties::Caption()
{
    return MessageText(kMsgRAWPropertiesCaption);
}

CRAWFile::CRAWFile(const CString& path)
    : CTextInputOutputFile(path), m_properties(std::make_unique<RAWFileProperties>(path))
{
}

CRAWFile::CRAWFile(const CString& path, SForWriting)
{
    // No properties are made here, so m_properties stays null; ReadBlock writes to it and needs an
    // object made by the other constructor.
    OpenForWriting(path);
}

bool CRAWFile::ReadVertex(CRAWRecordPtr& cursor, std::vector<MeshCorner>& vertices)
{
    if (cursor.AtEnd())
        return false;
    double xyz[3];
    for (int k = 0; k < 2; ++k) {
        cursor.SkipBlanks();
        // Data that ends after the first or second number cannot hold a whole vertex. The third
        // number may be the last thing in the file, so it is read without this test.
        if (!cursor.ReadNumberHere(xyz[k]) || cursor.AtEnd())
            return false;
    }
    if (!cursor.ReadNumber(xyz[2]))
        return false;
    MeshCorner corner;
    // A number beyond the float range cannot be stored: not a vertex.
    if (!ToFiniteFloat(xyz[0], corner.x) || !ToFiniteFloat(xyz[1], corner.y) ||
        !ToFiniteFloat(xyz[2], corner.z))
        return false;
    // The index is the corner's place in the list, so the seventh corner gets 6. A vertex that
    // fails adds nothing, though the numbers it read stay consumed.
    corner.index = static_cast<std::int32_t>(vertices.size());
    vertices.push_back(corner);
    return true;
}

namespace {
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool StartsNumber(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The numbers of a block's text, and the line where they first stop coming
// out as whole corners: the first line whose count is no multiple of three,
// else the last that holds any.
struct SBlockNumbers
{
    std::uint64_t count = 0;
    const char* outOfStep = nullptr;
};

// Counts words by their first character without converting them. A line "0 0 0 1 1" holds five
// numbers, and as 5 % 3 is 2 it is the line reported, if no earlier line was uneven.
SBlockNumbers CountBlockNumbers(const char* first, const char* end)
{
    SBlockNumbers numbers;
    const char* lastLine = nullptr;
    const char* line = first;
    std::uint64_t onLine = 0;
    const auto endLine = [&] {
        // Lines without numbers are passed over, so a blank line is never the one named.
        if (onLine != 0) {
            lastLine = line;
            if (onLine % 3 != 0 && !numbers.outOfStep)
                numbers.outOfStep = line;
        }
        onLine = 0;
    };
    for (const char* p = first; p < end;) {
        if (*p == '\n') {
            endLine();
            line = ++p;
        } else if (IsBlank(*p)) {
            ++p;
        } else {
            if (StartsNumber(*p)) {
                ++numbers.count;
                ++onLine;
            }
            while (p < end && !IsBlank(*p))
                ++p;
        }
    }
    // The last line may have no line feed, so it is closed here.
    endLine();
    // When every line holds whole corners, as four lines of three numbers do, the total of 12 is
    // still no whole number of triangles; the last line with numbers is then named.
    if (!numbers.outOfStep)
        numbers.outOfStep = lastLine;
    return numbers;
}
}  // namespace

bool CRAWFile::ReadBlock(CRAWRecordPtr& cursor, CString& name, std::vector<MeshCorner>& vertices,
                         LiveWorkUnit* workUnit)
{
    cursor.ReadLine(name);
    const char* const numbersStart = cursor.Position();
    CMeshProgress progress(workUnit, Size());
    for (std::uint64_t triangle = 0;; ++triangle) {
        // A block normally ends here: the next name starts with no digit, sign or point, so the
        // vertex fails with the cursor still on that name. Up to two corners of an unfinished
        // triangle may already be in the list.
        if (!ReadVertex(cursor, vertices) || !ReadVertex(cursor, vertices) ||
            !ReadVertex(cursor, vertices))
            break;
        progress.Step(triangle, cursor.Consumed() + 1);
    }
    // Counts the whole list, so vertices must be empty on entry; Load clears it after each block.
    const std::size_t n = vertices.size();
    if (n % 3 != 0) {
        AddTextError(nullptr, kMsgRAWVertexCount, static_cast<int>(n), static_cast<int>(n - n % 3));
        vertices.resize(n - n % 3);
    }
    // Numbers left over mean the corners were read out of step somewhere:
    // every triangle after that place is wrong, though each one reads.
    const SBlockNumbers numbers = CountBlockNumbers(numbersStart, cursor.Position());
    // Catches what the vertex count cannot: 20 numbers make 6 whole corners, which pass the test
    // above, but 20 % 9 leaves 2.
    if (numbers.count % 9 != 0 && numbers.outOfStep)
        AddTextError(numbers.outOfStep, kMsgRAWNumbersOutOfStep, FileName().c_str(), name.c_str(),
                     static_cast<unsigned long long>(numbers.count),
                     static_cast<unsigned long long>(numbers.count % 9), LineAt(numbers.outOfStep));
    if (!name.empty() && !vertices.empty())
        m_properties->blocks.push_back({name, vertices.size()});
    return !vertices.empty();
}

bool CRAWFile::Load(CEntityDatabase& database, EntityList& keys, LiveWorkUnit* workUnit)
{
    CRAWRecordPtr cursor(this);
    if (cursor.AtEnd())
        return true;
    const CFloatingPointMask mask;
    CMeshLoadEntities made(database);
    std::vector<MeshCorner> vertices;
    CString name;
    for (;;) {
        cursor.SkipBlanks();
        const char* blockStart = cursor.Position();
        if (!ReadBlock(cursor, name, vertices, workUnit)) {
            // Text that gives no triangles, a name line after the last
            // triangle among it, is no RAW block: only white space may end
            // the file.
            if (!cursor.AtEnd() || !name.empty()) {
                AddTextError(blockStart, kMsgRAWBadBlock, FileName().c_str(), LineAt(blockStart),
                             static_cast<unsigned long long>(blockStart - View()));
                return false;
            }
            break;
        }
        // The new keys go to the holder, not to the caller's list, so the return on a later bad
        // block erases these meshes too.
        CreateMeshEntities(database, made.Keys(), kTypeTessRawSurface, vertices, name, false, 0);
        vertices.clear();
        if (cursor.AtEnd())
            break;
    }
    made.HandOver(keys);
    return true;
}

bool CRAWFile::IsRAWFile()
{
    CRAWRecordPtr cursor(this);
    CString line;
    cursor.ReadLine(line);
    if (line.empty())
        return false;
    std::vector<MeshCorner> vertices;
    return ReadVertex(cursor, vertices) && ReadVertex(cursor, vertices) &&
           ReadVertex(cursor, vertices);
}

// Repeats the steps of IsRAWFile to find where they stop, so a change to one belongs in both. A
// file of the single line "0 0 0 1 0 0 0 1 0" has that line taken as its name and nothing after
// it; the start of the file is then the place to show.
const char* CRAWFile::WhereTestFails()
{
    CRAWRecordPtr cursor(this);
    CString line;
    cursor.ReadLine(line);
    if (line.empty())
        return cursor.Position();
    std::vector<MeshCorner> vertices;
    for (int k = 0; k < 3; ++k)
        if (!ReadVertex(cursor, vertices)) {
            // A first line of numbers taken as the name leaves none after it.
            if (k == 0 && cursor.AtEnd() && StartsNumber(line[0]))
                return View();
            // Stopped at the end: the last line is the one to look at.
            if (cursor.AtEnd() && Size() != 0)
                return View() + Size() - 1;
            return cursor.Position();
        }
    return nullptr;
}

void CRAWFile::WriteText(std::string_view text)
{
    WriteFileBytes(*this, ToLatin1(text));
}

std::string RAWNameLine(std::string_view name)
{
    std::string line(name);
    // Each control character is replaced by one blank, so the length stays the same. The cast
    // keeps UTF-8 bytes above 127 from looking negative and being blanked.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = ' ';
    // Added after the loop, which would have blanked it.
    line += '\n';
    return line;
}

void CRAWFile::WriteNameLine(std::string_view name)
{
    WriteText(RAWNameLine(name));
}

void CRAWFile::FinishWriting()
{
    CloseAt(0);
}
