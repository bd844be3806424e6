#include "Machining/Tools/ToolDatabaseArchive.h"

#include <sys/stat.h>

#include <cerrno>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/SafeFileReplace.h"
#include "Machining/Tools/CatalogueFileAction.h"
#include "Platform/FileException.h"
#include "Platform/Utf16.h"

namespace {
constexpr std::int32_t kRecordVersion = 1;
constexpr std::int32_t kFileVersion = 1;
// The least a stored element can take, to bound counts by the bytes left.
constexpr std::size_t kIntBytes = 4;
constexpr std::size_t kRealBytes = 8;
constexpr std::size_t kStringBytes = 4;  // its length alone
constexpr std::size_t kRecordBytes = 4;  // its version alone
constexpr std::size_t kEntryBytes = 8;   // the key and the record's version
constexpr std::size_t kUnitBytes = 2;    // one UTF-16 code unit
// Values are gathered into writes of about this size.
constexpr std::size_t kWriteBufferBytes = 64 * 1024;
// Hole tools cut with one edge whatever a catalogue says.
constexpr std::int32_t kSingleEdge = 1;

void CheckRecordVersion(CToolDatabaseArchive& archive)
{
    std::int32_t version = 0;
    archive.ReadInt(version);
    if (version != kRecordVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
}

// A file is written whole and nothing follows its last record: bytes left
// over mean it was read with the wrong count width (a wide file whose first
// maps are empty reads as empty with narrow counts) or is damaged.
void CheckWholeFileRead(const CToolDatabaseArchive& archive)
{
    if (archive.BytesLeft() != 0)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
}

bool CutsWithOneEdge(std::int32_t type)
{
    return type == kToolTypeDrill || type == kToolTypeReamer || type == kToolTypeTap ||
           type == kToolTypeBore;
}

template <class TValue, class TWrite>
void WriteList(CToolDatabaseArchive& archive, const MSet<TValue>& list, TWrite write)
{
    archive.WriteFlag(list.IsSorted());
    archive.WriteCount(list.Elements().size());
    for (const TValue& value : list.Elements())
        write(value);
}

// The elements are read in their stored order; a list stored as sorted then
// sorts, so it holds its ordering promise whatever the file says.
template <class TValue, class TRead>
void ReadList(CToolDatabaseArchive& archive, MSet<TValue>& list, std::size_t elementBytes,
              TRead read)
{
    bool sorted = false;
    archive.ReadFlag(sorted);
    const std::size_t count = archive.ReadCount(elementBytes);
    std::vector<TValue> values(count);
    for (TValue& value : values)
        read(value);
    list.Clear();
    list.SetSorted(false);
    for (const TValue& value : values)
        list.Add(value);
    list.SetSorted(sorted);
}

template <class TRecord, class TWrite>
void WriteMap(CToolDatabaseArchive& archive, const std::map<std::int32_t, TRecord>& map,
              TWrite write)
{
    archive.WriteCount(map.size());
    for (const auto& [id, record] : map) {
        archive.WriteInt(id);
        write(record);
    }
}

template <class TRecord, class TRead>
void ReadMap(CToolDatabaseArchive& archive, std::map<std::int32_t, TRecord>& map, TRead read)
{
    const std::size_t count = archive.ReadCount(kEntryBytes);
    for (std::size_t i = 0; i < count; ++i) {
        std::int32_t id = 0;
        archive.ReadInt(id);
        TRecord record;
        read(record);
        map[id] = std::move(record);
    }
}

// Reads with narrow counts, then from nothing with wide ones. A hardware
// fault is no reason to try again.
template <class TFile, class TRead>
bool ReadEitherCounts(const CString& path, TFile& file, TRead read)
{
    TFile narrow;
    if (CatalogueFileActionSucceeds([&] { return read(path, false, narrow); })) {
        file = std::move(narrow);
        return true;
    }
    TFile wide;
    const bool done = read(path, true, wide);
    file = std::move(wide);
    return done;
}
}  // namespace

CToolDatabaseArchive::CToolDatabaseArchive(const CString& path)
    : m_path(path), m_replace(std::make_unique<CSafeFileReplace>(path)),
      m_exceptionsAtOpen(std::uncaught_exceptions())
{
}

CToolDatabaseArchive::CToolDatabaseArchive(const CString& path, bool longCounts, SReading)
    : m_path(path), m_file(std::fopen(path.c_str(), "rb")), m_longCounts(longCounts)
{
    if (!m_file)
        ThrowFileException(errno != 0 ? errno : ENOENT, path);
    struct stat status;
    if (::fstat(::fileno(m_file), &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = errno != 0 ? errno : EISDIR;
        std::fclose(m_file);
        ThrowFileException(error, path);
    }
    m_size = static_cast<std::uint64_t>(status.st_size);
}

CToolDatabaseArchive::~CToolDatabaseArchive()
{
    if (m_file)
        std::fclose(m_file);
    if (!m_replace)
        return;
    // Unwinding: the write stopped part way, and the target keeps its contents.
    if (std::uncaught_exceptions() > m_exceptionsAtOpen)
        return;
    try {
        Close();
    } catch (const CException&) {
    }
}

void CToolDatabaseArchive::Close()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_replace)
        return;
    FlushBuffer();
    const std::unique_ptr<CSafeFileReplace> replace = std::move(m_replace);
    replace->Commit();
    replace->Finish();
}

CToolDatabaseArchive& CToolDatabaseArchive::Write(const void* data, std::size_t byteCount)
{
    // A file opened for reading is never written.
    if (!m_replace)
        ThrowFileException(EBADF, m_path);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_buffer.insert(m_buffer.end(), bytes, bytes + byteCount);
    if (m_buffer.size() >= kWriteBufferBytes)
        FlushBuffer();
    return *this;
}

void CToolDatabaseArchive::FlushBuffer()
{
    if (m_buffer.empty())
        return;
    m_replace->Write(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
}

CToolDatabaseArchive& CToolDatabaseArchive::Read(void* data, std::size_t byteCount)
{
    if (byteCount == 0)
        return *this;
    if (byteCount > BytesLeft())
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    if (std::fread(data, 1, byteCount, m_file) != byteCount) {
        // The file shrank under the reader.
        if (std::ferror(m_file))
            ThrowFileException(errno != 0 ? errno : EIO, m_path);
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    }
    m_readPosition += byteCount;
    return *this;
}

CToolDatabaseArchive& CToolDatabaseArchive::WriteInt(std::int32_t value)
{
    return Write(&value, sizeof value);
}

CToolDatabaseArchive& CToolDatabaseArchive::ReadInt(std::int32_t& value)
{
    return Read(&value, sizeof value);
}

CToolDatabaseArchive& CToolDatabaseArchive::WriteReal(double value)
{
    return Write(&value, sizeof value);
}

CToolDatabaseArchive& CToolDatabaseArchive::ReadReal(double& value)
{
    return Read(&value, sizeof value);
}

CToolDatabaseArchive& CToolDatabaseArchive::WriteFlag(bool value)
{
    const std::uint8_t byte = value ? 1 : 0;
    return Write(&byte, sizeof byte);
}

CToolDatabaseArchive& CToolDatabaseArchive::ReadFlag(bool& value)
{
    std::uint8_t byte = 0;
    Read(&byte, sizeof byte);
    value = byte != 0;
    return *this;
}

CToolDatabaseArchive& CToolDatabaseArchive::WriteString(const CString& text)
{
    const std::u16string units = ToUtf16(text);
    WriteCount(units.size());
    return Write(units.data(), units.size() * kUnitBytes);
}

CToolDatabaseArchive& CToolDatabaseArchive::ReadString(CString& text)
{
    std::uint32_t length = 0;
    Read(&length, sizeof length);
    if (length > BytesLeft() / kUnitBytes)
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    std::u16string units(length, u'\0');
    Read(units.data(), units.size() * kUnitBytes);
    text = FromUtf16(units);
    return *this;
}

CToolDatabaseArchive& CToolDatabaseArchive::WriteCount(std::size_t count)
{
    const auto low = static_cast<std::uint32_t>(count & std::numeric_limits<std::uint32_t>::max());
    return Write(&low, sizeof low);
}

std::size_t CToolDatabaseArchive::ReadCount(std::size_t elementBytes)
{
    std::uint32_t count = 0;
    if (m_longCounts) {
        std::uint64_t wide = 0;
        Read(&wide, sizeof wide);
        count = static_cast<std::uint32_t>(wide & std::numeric_limits<std::uint32_t>::max());
    } else {
        Read(&count, sizeof count);
    }
    if (count > BytesLeft() / elementBytes)
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    return count;
}

CToolDatabaseArchive& CToolDatabaseArchive::WriteRealList(const RealList& list)
{
    WriteList(*this, list, [&](double value) { WriteReal(value); });
    return *this;
}

CToolDatabaseArchive& CToolDatabaseArchive::ReadRealList(RealList& list)
{
    ReadList(*this, list, kRealBytes, [&](double& value) { ReadReal(value); });
    return *this;
}

CToolDatabaseArchive& CToolDatabaseArchive::WriteIntList(const IntList& list)
{
    WriteList(*this, list, [&](int value) { WriteInt(value); });
    return *this;
}

CToolDatabaseArchive& CToolDatabaseArchive::ReadIntList(IntList& list)
{
    ReadList(*this, list, kIntBytes, [&](int& value) { ReadInt(value); });
    return *this;
}

CToolDatabaseArchive& CToolDatabaseArchive::WriteStringList(const StringList& list)
{
    WriteList(*this, list, [&](const CString& value) { WriteString(value); });
    return *this;
}

CToolDatabaseArchive& CToolDatabaseArchive::ReadStringList(StringList& list)
{
    ReadList(*this, list, kStringBytes, [&](CString& value) { ReadString(value); });
    return *this;
}

CToolDatabaseArchive& CToolDatabaseArchive::WriteCutter(const CCutterDefinition& c)
{
    WriteInt(kRecordVersion);
    WriteString(c.ToolLibraryCatalogue).WriteString(c.CutterName).WriteInt(c.ToolLibraryToolTipID);
    WriteReal(c.ToolCutterDiameter).WriteReal(c.ToolCornerRadius).WriteReal(c.ToolTaperAngle);
    WriteReal(c.ToolFluteLength).WriteReal(c.ToolThicknessXY).WriteReal(c.ToolThicknessZ);
    WriteRealList(c.ToolBodyDefinition);
    WriteInt(c.ToolNumberOfTeeth).WriteInt(c.ToolSpindleSpeed).WriteInt(c.ToolCoolant);
    WriteInt(c.ToolToolType);
    WriteReal(c.ToolCuttingFeedrate).WriteReal(c.ToolStepOver).WriteReal(c.ToolStepDown);
    WriteFlag(c.ToolBottomCutting).WriteReal(c.ToolRampDown);
    WriteString(c.Material).WriteString(c.ProjectMaterial).WriteFlag(c.HasCuttingData);
    return *this;
}

CToolDatabaseArchive& CToolDatabaseArchive::ReadCutter(CCutterDefinition& c)
{
    CheckRecordVersion(*this);
    ReadString(c.ToolLibraryCatalogue).ReadString(c.CutterName).ReadInt(c.ToolLibraryToolTipID);
    ReadReal(c.ToolCutterDiameter).ReadReal(c.ToolCornerRadius).ReadReal(c.ToolTaperAngle);
    ReadReal(c.ToolFluteLength).ReadReal(c.ToolThicknessXY).ReadReal(c.ToolThicknessZ);
    ReadRealList(c.ToolBodyDefinition);
    ReadInt(c.ToolNumberOfTeeth).ReadInt(c.ToolSpindleSpeed).ReadInt(c.ToolCoolant);
    ReadInt(c.ToolToolType);
    ReadReal(c.ToolCuttingFeedrate).ReadReal(c.ToolStepOver).ReadReal(c.ToolStepDown);
    ReadFlag(c.ToolBottomCutting).ReadReal(c.ToolRampDown);
    ReadString(c.Material).ReadString(c.ProjectMaterial).ReadFlag(c.HasCuttingData);
    if (CutsWithOneEdge(c.ToolToolType))
        c.ToolNumberOfTeeth = kSingleEdge;
    return *this;
}

CToolDatabaseArchive& CToolDatabaseArchive::WriteHolderSegment(const CHolderSegment& segment)
{
    WriteInt(kRecordVersion);
    WriteString(segment.Catalogue).WriteString(segment.Name).WriteInt(segment.CatalogueID);
    WriteRealList(segment.Definition);
    return WriteString(segment.TopConnection).WriteString(segment.BottomConnection);
}

CToolDatabaseArchive& CToolDatabaseArchive::ReadHolderSegment(CHolderSegment& segment)
{
    CheckRecordVersion(*this);
    ReadString(segment.Catalogue).ReadString(segment.Name).ReadInt(segment.CatalogueID);
    ReadRealList(segment.Definition);
    return ReadString(segment.TopConnection).ReadString(segment.BottomConnection);
}

CToolDatabaseArchive& CToolDatabaseArchive::WriteHolder(const CHolderDefinition& holder)
{
    WriteInt(kRecordVersion);
    WriteString(holder.ToolHolderName).WriteRealList(holder.ToolHolderDefinition);
    WriteStringList(holder.DatabasesForHolder).WriteIntList(holder.DatabaseIDsForHolder);
    WriteCount(holder.Segments.size());
    for (const CHolderSegment& segment : holder.Segments)
        WriteHolderSegment(segment);
    return *this;
}

CToolDatabaseArchive& CToolDatabaseArchive::ReadHolder(CHolderDefinition& holder)
{
    CheckRecordVersion(*this);
    ReadString(holder.ToolHolderName).ReadRealList(holder.ToolHolderDefinition);
    ReadStringList(holder.DatabasesForHolder).ReadIntList(holder.DatabaseIDsForHolder);
    holder.Segments.resize(ReadCount(kRecordBytes));
    for (CHolderSegment& segment : holder.Segments)
        ReadHolderSegment(segment);
    return *this;
}

CToolDatabaseArchive& CToolDatabaseArchive::WriteTool(const CToolDefinition& tool)
{
    WriteInt(kRecordVersion);
    WriteString(tool.DatabaseForTool).WriteInt(tool.DatabaseIDForTool);
    WriteString(tool.ToolName).WriteInt(tool.ToolToolNumber).WriteReal(tool.ToolHolderThickness);
    return WriteCutter(tool.Cutter).WriteHolder(tool.Holder);
}

CToolDatabaseArchive& CToolDatabaseArchive::ReadTool(CToolDefinition& tool)
{
    CheckRecordVersion(*this);
    ReadString(tool.DatabaseForTool).ReadInt(tool.DatabaseIDForTool);
    ReadString(tool.ToolName).ReadInt(tool.ToolToolNumber).ReadReal(tool.ToolHolderThickness);
    return ReadCutter(tool.Cutter).ReadHolder(tool.Holder);
}

// The file order differs from the class's: second text and number first.
CToolDatabaseArchive& CToolDatabaseArchive::WriteMaterial(const CMaterial& material)
{
    WriteInt(kRecordVersion);
    WriteString(material.SecondText).WriteInt(material.Number);
    return WriteString(material.Name).WriteReal(material.CuttingSpeed);
}

CToolDatabaseArchive& CToolDatabaseArchive::ReadMaterial(CMaterial& material)
{
    CheckRecordVersion(*this);
    ReadString(material.SecondText).ReadInt(material.Number);
    return ReadString(material.Name).ReadReal(material.CuttingSpeed);
}

void WriteToolCatalogueFile(const CString& path, const SToolCatalogueFile& catalogue)
{
    CToolDatabaseArchive archive(path);
    archive.WriteInt(kFileVersion).WriteString(catalogue.name).WriteString(catalogue.path);
    archive.WriteInt(catalogue.nextId);
    WriteMap(archive, catalogue.tools, [&](const CToolDefinition& r) { archive.WriteTool(r); });
    WriteMap(archive, catalogue.holderSegments,
             [&](const CHolderSegment& r) { archive.WriteHolderSegment(r); });
    WriteMap(archive, catalogue.cutters,
             [&](const CCutterDefinition& r) { archive.WriteCutter(r); });
    archive.Close();
}

bool ReadToolCatalogueFile(const CString& path, bool longCounts, SToolCatalogueFile& catalogue)
{
    CToolDatabaseArchive archive(path, longCounts, CToolDatabaseArchive::SReading{});
    std::int32_t version = 0;
    archive.ReadInt(version);
    if (version != kFileVersion)
        return false;
    archive.ReadString(catalogue.name).ReadString(catalogue.path).ReadInt(catalogue.nextId);
    ReadMap(archive, catalogue.tools, [&](CToolDefinition& r) { archive.ReadTool(r); });
    ReadMap(archive, catalogue.holderSegments,
            [&](CHolderSegment& r) { archive.ReadHolderSegment(r); });
    ReadMap(archive, catalogue.cutters, [&](CCutterDefinition& r) { archive.ReadCutter(r); });
    CheckWholeFileRead(archive);
    return true;
}

void WriteMaterialFile(const CString& path, const SMaterialFile& materials)
{
    CToolDatabaseArchive archive(path);
    archive.WriteInt(kFileVersion).WriteString(materials.path).WriteInt(materials.nextId);
    WriteMap(archive, materials.materials, [&](const CMaterial& r) { archive.WriteMaterial(r); });
    archive.Close();
}

bool ReadMaterialFile(const CString& path, bool longCounts, SMaterialFile& materials)
{
    CToolDatabaseArchive archive(path, longCounts, CToolDatabaseArchive::SReading{});
    std::int32_t version = 0;
    archive.ReadInt(version);
    if (version != kFileVersion)
        return false;
    archive.ReadString(materials.path).ReadInt(materials.nextId);
    ReadMap(archive, materials.materials, [&](CMaterial& r) { archive.ReadMaterial(r); });
    CheckWholeFileRead(archive);
    return true;
}

bool ReadToolCatalogueFileEitherCounts(const CString& path, SToolCatalogueFile& catalogue)
{
    return ReadEitherCounts(path, catalogue, ReadToolCatalogueFile);
}

bool ReadMaterialFileEitherCounts(const CString& path, SMaterialFile& materials)
{
    return ReadEitherCounts(path, materials, ReadMaterialFile);
}
