#include "MeshFiles/STLFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Core/LiveWorkUnit.h"
#include "Core/MessageTable.h"
#include "IGES/IGESRecordPtr.h"
#include "MeshFiles/MeshFileSupport.h"
#include "MeshFiles/MeshFilesMessages.h"
#include "MeshFiles/MeshRecordPtr.h"
#include "Tessellation/TessRawSurface.h"

static_assert(std::endian::native == std::endian::little,
              "binary STL records are read and written as they stand in memory");

namespace {
// The binary layout: an 80-byte header, the facet count, 50 bytes a facet
// (normal, three vertices, attribute word).
constexpr std::size_t kHeaderBytes = 80;
constexpr std::size_t kFirstFacet = 84;
constexpr std::size_t kFacetBytes = 50;
constexpr std::size_t kVertexOffset = 12;
constexpr std::size_t kAttributeOffset = 48;
// The colour tag may start at any header offset up to this one.
constexpr char kColorTag[] = "COLOR=";
constexpr std::size_t kLastColorTagOffset = 70;
// Counts above this are not taken as binary STL at all.
constexpr std::uint64_t kMostFacets = 2000000000;
// A file may be up to a tenth longer than its count says: some exporters
// pad or append.
constexpr std::uint64_t kSlackTenths = 11;
// The header labels of the property page.
constexpr const char* kHeaderTextLabel = "Header Text";
constexpr const char* kTriangleCountLabel = "Number of Triangles";
// Records gathered before one write.
constexpr std::size_t kWriteChunk = 64 * 1024;

std::uint32_t ReadUnsigned32(const char* at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

bool IsHeaderEnd(char c)
{
    return c == '\0' || c == '\n' || c == '\r';
}

template <class T> void AppendBytes(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
}  // namespace

void STLFileProperties::Reset()
{
    kind = kKindNone;
    headerText.clear();
    triangleCount = -1;
}

std::vector<STLFileProperties::SRow> STLFileProperties::HeaderRows() const
{
    return {{kHeaderTextLabel, headerText}, {kTriangleCountLabel, std::to_string(triangleCount)}};
}

CString STLFileProperties::Caption()
{
    return MessageText(kMsgSTLPropertiesCaption);
}

std::uint32_t STLGroupColor(std::uint16_t attribute)
{
    const std::uint32_t red = (attribute & 0x1Fu) * 8;
    const std::uint32_t green = (attribute >> 5 & 0x1Fu) * 8;
    const std::uint32_t blue = (attribute >> 10 & 0x1Fu) * 8;
    return 0xFF000000u | blue << 16 | green << 8 | red;
}

CSTLFile::CSTLFile(const CString& path)
    : CTextInputOutputFile(path), m_properties(std::make_unique<STLFileProperties>(path))
{
}

CSTLFile::CSTLFile(const CString& path, SForWriting)
{
    OpenForWriting(path);
}

bool CSTLFile::FindHeaderColor(CString& text)
{
    if (!View() || Size() < kHeaderBytes)
        return false;
    const char* header = View();
    for (std::size_t i = 0; i <= kLastColorTagOffset; ++i) {
        if (std::memcmp(header + i, kColorTag, sizeof kColorTag - 1) != 0)
            continue;
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(header[i + k]); };
        char formatted[64];
        std::snprintf(formatted, sizeof formatted, "COLOR=R:%d G:%d B:%d A:%d", byte(6), byte(7),
                      byte(8), byte(9));
        text = formatted;
        return true;
    }
    return false;
}

bool CSTLFile::ReadHeaderText(CString& text)
{
    // A file without room for the header and the count has neither.
    if (!View() || Size() < kFirstFacet)
        return false;
    CString read;
    if (!FindHeaderColor(read)) {
        const char* header = View();
        std::size_t length = 0;
        while (length < kHeaderBytes && !IsHeaderEnd(header[length]))
            ++length;
        for (std::size_t i = 0; i < length; ++i)
            if (static_cast<unsigned char>(header[i]) < 32)
                return false;
        for (std::size_t i = 0; i < length; ++i)
            AppendLatin1(read, header[i]);
    }
    text = TrimTrailingBlanks(std::move(read));
    m_properties->headerText = text;
    return true;
}

bool CSTLFile::IsBinarySTL()
{
    m_properties->Reset();
    CString text;
    if (!ReadHeaderText(text))
        return false;
    const std::uint64_t count = ReadUnsigned32(View() + kHeaderBytes);
    m_properties->triangleCount = static_cast<std::int32_t>(count);
    if (count > kMostFacets)
        return false;
    // 84 + 50 n <= size <= 1.1 (84 + 50 n), in integers.
    const std::uint64_t expected = kFirstFacet + kFacetBytes * count;
    if (Size() < expected || Size() * 10 > expected * kSlackTenths)
        return false;
    m_properties->kind = STLFileProperties::kKindBinary;
    return true;
}

bool CSTLFile::IsMiscountedBinarySTL()
{
    // A header with no count after it holds no triangle; shorter than a
    // header, a file is no binary STL's start, and a short ASCII one is
    // told by what its lines lack.
    if (View() && Size() >= kHeaderBytes && Size() < kFirstFacet &&
        std::string_view(View(), 5) != std::string_view("solid")) {
        AddError(kMsgSTLHeaderAlone, static_cast<unsigned long long>(Size()));
        return true;
    }
    CString text;
    if (!ReadHeaderText(text) || Size() <= kFirstFacet ||
        std::string_view(View(), 5) == std::string_view("solid"))
        return false;
    const std::uint64_t count = ReadUnsigned32(View() + kHeaderBytes);
    const std::uint64_t held = (Size() - kFirstFacet) / kFacetBytes;
    const std::uint64_t partial = (Size() - kFirstFacet) % kFacetBytes;
    // Whole facets past a count no file of their size could hold, or more
    // of them than the count: the count is wrong, not the facets, which
    // would otherwise be told as no kind of model at all.
    const bool miscounted = partial == 0 && held != 0 && (count > kMostFacets || held > count);
    // Facets of finite numbers, fewer than the header counts: the start of
    // a binary file whose end is missing, not another kind's bytes. A file
    // cut inside a facet must hold one whole facet to be told from those.
    if (!miscounted && (count > kMostFacets || held >= count || (partial != 0 && held == 0)))
        return false;
    // A signalling NaN would trap when tested; it is no finite number.
    const CFloatingPointMask mask;
    for (std::uint64_t j = 0; j < held; ++j) {
        float xyz[12];
        std::memcpy(xyz, View() + kFirstFacet + kFacetBytes * j, sizeof xyz);
        for (const float v : xyz)
            if (!std::isfinite(v))
                return false;
    }
    if (miscounted)
        AddError(kMsgSTLBinaryMiscounted, static_cast<unsigned>(count),
                 static_cast<unsigned long long>(held), static_cast<unsigned long long>(held));
    else if (partial == 0)
        AddError(kMsgSTLBinaryCutShort, static_cast<unsigned>(count), static_cast<unsigned>(held));
    else
        AddError(kMsgSTLBinaryCutMidTriangle, static_cast<unsigned>(count),
                 static_cast<unsigned>(held), static_cast<unsigned>(partial),
                 static_cast<unsigned long long>(kFirstFacet + kFacetBytes * count - Size()));
    return true;
}

bool CSTLFile::LoadBinary(LiveWorkUnit* workUnit, const MeshChunkSink& sink)
{
    CString text;
    if (!ReadHeaderText(text))
        return false;
    const std::uint32_t count = ReadUnsigned32(View() + kHeaderBytes);
    m_properties->triangleCount = static_cast<std::int32_t>(count);
    if (Size() < kFirstFacet + kFacetBytes * std::uint64_t{count})
        return false;
    if (count == 0)
        return true;
    // The slack a binary file is taken with may hold whole triangles: a
    // count written short drops them unseen, and the mesh has holes.
    if (const std::uint64_t past = Size() - (kFirstFacet + kFacetBytes * count);
        past >= kFacetBytes)
        AddWarning(kMsgSTLBinaryTrianglesPastCount, FileName().c_str(),
                   static_cast<unsigned long long>(past), static_cast<unsigned>(count),
                   static_cast<unsigned long long>(past / kFacetBytes),
                   static_cast<unsigned long long>((Size() - kFirstFacet) / kFacetBytes));
    if (!ReadBinaryFacets(count, View() + kFirstFacet, workUnit, sink)) {
        AddTextError(View(), kMsgSTLBadBinary);
        // The line above names no triangle, and a mesh of thousands cannot
        // be searched by hand: the one to correct is counted from 1, as
        // the ASCII reader counts its lines.
        const std::uint64_t at = kFirstFacet + kFacetBytes * std::uint64_t{m_badFacet};
        // A signalling NaN would trap when widened for the text.
        const CFloatingPointMask mask;
        float xyz[3];
        std::memcpy(xyz, View() + at + kVertexOffset + 12 * (m_badCoordinate / 3), sizeof xyz);
        AddError(kMsgSTLBinaryVertexNotFinite, m_badFacet + 1, count, FileName().c_str(),
                 static_cast<unsigned long long>(at), m_badCoordinate / 3 + 1,
                 static_cast<double>(xyz[0]), static_cast<double>(xyz[1]),
                 static_cast<double>(xyz[2]));
        return false;
    }
    return true;
}

bool CSTLFile::ReadBinaryFacets(std::uint32_t count, const char* first, LiveWorkUnit* workUnit,
                                const MeshChunkSink& sink)
{
    // A signalling NaN would trap when widened; the checks below refuse it.
    const CFloatingPointMask mask;
    CMeshProgress progress(workUnit, 2 * std::uint64_t{count});
    std::vector<std::uint32_t> perWord(std::size_t{1} << 16, 0);
    for (std::uint32_t j = 0; j < count; ++j) {
        const char* facet = first + kFacetBytes * std::size_t{j};
        float xyz[9];
        std::memcpy(xyz, facet + kVertexOffset, sizeof xyz);
        for (int k = 0; k < 9; ++k) {
            if (!std::isfinite(xyz[k])) {
                m_badFacet = j;
                m_badCoordinate = k;
                return false;
            }
        }
        std::uint16_t word = 0;
        std::memcpy(&word, facet + kAttributeOffset, sizeof word);
        ++perWord[word];
        progress.Step(j, std::uint64_t{j} + 1);
    }
    const auto facetCorners = [&](std::uint32_t i, std::vector<MeshCorner>& list) {
        const char* facet = first + kFacetBytes * std::size_t{i};
        float xyz[9];
        std::memcpy(xyz, facet + kVertexOffset, sizeof xyz);
        const auto number = static_cast<std::int32_t>(3 * std::uint64_t{i});
        for (int k = 0; k < 3; ++k)
            list.push_back({xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2], number + k});
    };
    // The usual file has one attribute word throughout: its meshes are made
    // a chunk at a time from one list of a chunk's size, the same meshes as
    // from the whole list, without holding a copy of the whole file.
    std::size_t onlyWord = 0;
    while (onlyWord + 1 < perWord.size() && perWord[onlyWord] == 0)
        ++onlyWord;
    if (sink && perWord[onlyWord] == count) {
        std::vector<MeshCorner> chunk;
        chunk.reserve(std::min(3 * std::size_t{count}, kMeshChunkCorners));
        for (std::uint32_t i = 0; i < count; ++i) {
            facetCorners(i, chunk);
            progress.Step(i, std::uint64_t{count} + i + 1);
            if (chunk.size() == kMeshChunkCorners || i + 1 == count) {
                sink(chunk, static_cast<std::uint16_t>(onlyWord));
                chunk.clear();
            }
        }
        return true;
    }
    std::vector<std::int32_t> groupOfWord(perWord.size(), -1);
    m_vertices.reserve(m_vertices.size() + 3 * std::size_t{perWord[0]});
    for (std::size_t word = 1; word < perWord.size(); ++word) {
        if (perWord[word] == 0)
            continue;
        groupOfWord[word] = static_cast<std::int32_t>(m_colorGroups.size());
        STLColorGroup& group = m_colorGroups.emplace_back();
        group.attribute = static_cast<std::uint16_t>(word);
        group.vertices.reserve(3 * std::size_t{perWord[word]});
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint16_t word = 0;
        std::memcpy(&word, first + kFacetBytes * std::size_t{i} + kAttributeOffset, sizeof word);
        facetCorners(i, word == 0
                            ? m_vertices
                            : m_colorGroups[static_cast<std::size_t>(groupOfWord[word])].vertices);
        progress.Step(i, std::uint64_t{count} + i + 1);
    }
    return true;
}

bool CSTLFile::ReadVertex(CSTLRecordPtr& cursor, std::int32_t vertex)
{
    if (!cursor.MatchKeyword("vertex"))
        return false;
    // A nan, an inf or a word in a vertex's numbers is told on the vertex's
    // line as a number that is none, not as a line out of place. Numbers
    // missing from the line leave the reading on the next line, the one
    // told then.
    const char* const line = cursor.Position();
    double xyz[3];
    for (double& v : xyz) {
        if (!cursor.ReadNumber(v)) {
            const char* const stop = cursor.AtEnd() ? line : cursor.Position();
            if (std::find(line, stop, '\n') == stop && !cursor.AtEnd())
                m_badVertexLine = line;
            return false;
        }
    }
    MeshCorner corner;
    if (!ToFiniteFloat(xyz[0], corner.x) || !ToFiniteFloat(xyz[1], corner.y) ||
        !ToFiniteFloat(xyz[2], corner.z)) {
        m_badVertexLine = line;
        return false;
    }
    corner.index = vertex;
    m_vertices.push_back(corner);
    return true;
}

bool CSTLFile::ReadFacet(CSTLRecordPtr& cursor, std::int32_t facet)
{
    if (!cursor.MatchKeyword("facet"))
        return false;
    if (cursor.MatchKeyword("normal")) {
        double unused = 0;
        for (int k = 0; k < 3; ++k)
            if (!cursor.ReadNumber(unused))
                return false;
    }
    if (!cursor.MatchKeyword("outer") || !cursor.MatchKeyword("loop"))
        return false;
    for (std::int32_t k = 0; k < 3; ++k)
        if (!ReadVertex(cursor, 3 * facet + k))
            return false;
    return cursor.MatchKeyword("end") && cursor.MatchKeyword("loop") &&
           cursor.MatchKeyword("end") && cursor.MatchKeyword("facet");
}

bool CSTLFile::ReadSolid(CSTLRecordPtr& cursor, LiveWorkUnit* workUnit)
{
    CString name;
    if (!cursor.MatchKeyword("solid") || !cursor.ReadSolidName(name))
        return false;
    CMeshProgress progress(workUnit, Size());
    std::int32_t i = 0;
    while (ReadFacet(cursor, i)) {
        progress.Step(static_cast<std::uint64_t>(i), cursor.Consumed() + 1);
        ++i;
    }
    if (!cursor.MatchKeyword("end") || !cursor.MatchKeyword("solid"))
        return false;
    m_properties->triangleCount = i;
    m_properties->headerText = TrimTrailingBlanks(std::move(name));
    // Only the first solid is read: say so when another follows, rather
    // than lose its facets unseen.
    CSTLRecordPtr after(cursor);
    CString rest;
    after.ReadLine(rest);
    after.SkipBlanks();
    const char* next = after.Position();
    if (after.MatchKeyword("solid"))
        AddTextWarning(next, kMsgSTLSolidsIgnored);
    return true;
}

bool CSTLFile::IsAsciiSTL()
{
    m_properties->Reset();
    CSTLRecordPtr cursor(this);
    CString name;
    if (!cursor.MatchKeyword("solid") || !cursor.ReadSolidName(name) ||
        !cursor.MatchKeyword("facet"))
        return false;
    m_properties->kind = STLFileProperties::kKindAscii;
    m_properties->headerText = TrimTrailingBlanks(std::move(name));
    return true;
}

bool CSTLFile::LoadAscii(LiveWorkUnit* workUnit)
{
    CSTLRecordPtr cursor(this);
    const CFloatingPointMask mask;
    if (ReadSolid(cursor, workUnit))
        return true;
    // The line the reading stopped on, by number and text: the user opens
    // the file there.
    const char* const first = View();
    const char* const end = first + Size();
    const char* at = m_badVertexLine  ? m_badVertexLine
                     : cursor.AtEnd() ? end
                                      : std::min(cursor.Position(), end);
    const char* start = at;
    while (start > first && start[-1] != '\n')
        --start;
    const char* stop = std::find(start, end, '\n');
    CString text(start, stop);
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    const std::size_t lead = text.find_first_not_of(" \t");
    text = lead == CString::npos ? CString() : text.substr(lead, 80);
    const auto line = static_cast<int>(1 + std::count(first, start, '\n'));
    if (at == end && text.empty())
        AddTextError(at, kMsgSTLAsciiCutShort, line);
    else if (m_badVertexLine)
        AddTextError(at, kMsgSTLAsciiVertexNotFinite, line, text.c_str());
    else
        AddTextError(at, kMsgSTLBadAscii, line, text.c_str());
    return false;
}

bool CSTLFile::Load(CEntityDatabase& database, EntityList& keys, LiveWorkUnit* workUnit)
{
    CMeshLoadEntities made(database);
    std::unique_ptr<CMeshImportArena> arena;
    const auto makeMeshes = [&](std::span<const MeshCorner> corners, std::uint16_t word) {
        if (!arena)
            arena = std::make_unique<CMeshImportArena>(corners.size() / 3);
        if (word == 0)
            CreateMeshEntities(*arena, database, made.Keys(), kTypeTessStereoLithographySurface,
                               corners, MessageText(kMsgSTLName), false, 0);
        else
            CreateMeshEntities(*arena, database, made.Keys(), kTypeTessStereoLithographySurface,
                               corners, MessageText(kMsgSTLColorName, unsigned{word}), true,
                               STLGroupColor(word));
    };
    bool read = false;
    if (IsBinarySTL())
        read = LoadBinary(workUnit, makeMeshes);
    else if (IsAsciiSTL())
        read = LoadAscii(workUnit);
    if (!read)
        return false;
    // One arena for the largest list, unless the reading made the meshes.
    std::size_t largest = m_vertices.size();
    for (const STLColorGroup& group : m_colorGroups)
        largest = std::max(largest, group.vertices.size());
    if (!arena && largest != 0)
        arena = std::make_unique<CMeshImportArena>(std::min(largest, kMeshChunkCorners) / 3);
    if (!m_vertices.empty()) {
        makeMeshes(m_vertices, 0);
        m_vertices = {};
    }
    for (STLColorGroup& group : m_colorGroups) {
        if (group.vertices.empty())
            continue;
        makeMeshes(group.vertices, group.attribute);
        group.vertices = {};
    }
    made.HandOver(keys);
    return true;
}

void WriteBinarySTL(const Cxyz<float>* points, std::size_t count, const STLByteSink& sink)
{
    std::string written;
    char header[kHeaderBytes] = {};
    // At most 80 bytes of the banner, the rest zero, as strncpy leaves them.
    const std::string banner = ToLatin1(MessageText(kMsgSTLWriterBanner));
    std::memcpy(header, banner.data(), std::min(banner.size(), kHeaderBytes));
    written.append(header, kHeaderBytes);
    AppendBytes(written, static_cast<std::uint32_t>(count / 3));
    for (std::size_t k = 0; k + 2 < count; k += 3) {
        AppendSTLFacet(written, points[k], points[k + 1], points[k + 2]);
        if (written.size() >= kWriteChunk) {
            sink(written);
            written.clear();
        }
    }
    sink(written);
}

void AppendSTLFacet(std::string& out, const Cxyz<float>& p1, const Cxyz<float>& p2,
                    const Cxyz<float>& p3)
{
    // Widened before the differences, so that no precision is lost there.
    const double ux = double{p2.x} - p1.x, uy = double{p2.y} - p1.y, uz = double{p2.z} - p1.z;
    const double vx = double{p3.x} - p1.x, vy = double{p3.y} - p1.y, vz = double{p3.z} - p1.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A facet without area gets the zero normal.
    if (length == 0)
        length = 1;
    for (const double n : {nx, ny, nz})
        AppendBytes(out, static_cast<float>(n / length));
    for (const Cxyz<float>* p : {&p1, &p2, &p3})
        for (const float v : {p->x, p->y, p->z})
            AppendBytes(out, v);
    AppendBytes(out, std::uint16_t{0});
}

void CSTLFile::WriteBinary(const Cxyz<float>* points, std::size_t count)
{
    FlushWritten();
    WriteBinarySTL(points, count, [this](std::string_view bytes) {
        m_written.assign(bytes);
        FlushWritten();
    });
}

void CSTLFile::WriteFacet(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3)
{
    AppendSTLFacet(m_written, p1, p2, p3);
    if (m_written.size() >= kWriteChunk)
        FlushWritten();
}

void CSTLFile::FlushWritten()
{
    WriteFileBytes(*this, m_written);
    m_written.clear();
}

void CSTLFile::FinishWriting()
{
    FlushWritten();
    CloseAt(0);
}
