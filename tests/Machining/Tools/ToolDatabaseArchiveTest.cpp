#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/NumberText.h"
#include "Machining/Tools/ToolDatabaseArchive.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/ScratchFolder.h"

namespace {
std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The bytes of a file as the format lays them out; counts narrow or wide.
struct SBytes
{
    template <class T> SBytes& Put(T value)
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
        data.insert(data.end(), bytes, bytes + sizeof value);
        return *this;
    }
    SBytes& Int(std::int32_t value) { return Put(value); }
    SBytes& Real(double value) { return Put(value); }
    SBytes& Flag(bool value) { return Put(static_cast<std::uint8_t>(value ? 1 : 0)); }
    SBytes& Count(std::uint32_t count) { return wide ? Put(std::uint64_t{count}) : Put(count); }
    SBytes& Text(const std::string& ascii)
    {
        Int(static_cast<std::int32_t>(ascii.size()));
        for (const char c : ascii)
            Put(static_cast<char16_t>(c));
        return *this;
    }

    bool wide = false;
    std::vector<std::uint8_t> data;
};

RealList Reals(std::initializer_list<double> values, bool sorted = false)
{
    RealList list(sorted);
    for (const double value : values)
        list.Add(value);
    return list;
}

// Every field, reals to the last bit, lists with their sorted flags.
std::string Fields(const RealList& list)
{
    std::string text = list.IsSorted() ? "sorted" : "unsorted";
    for (const double value : list.Elements())
        text += " " + FormatReal(value, 17, false, ".", true, false);
    return text;
}

std::string Fields(const CCutterDefinition& c)
{
    auto real = [](double value) { return FormatReal(value, 17, false, ".", true, false) + "|"; };
    return c.ToolLibraryCatalogue + "|" + c.CutterName + "|" +
           std::to_string(c.ToolLibraryToolTipID) + "|" + real(c.ToolCutterDiameter) +
           real(c.ToolCornerRadius) + real(c.ToolTaperAngle) + real(c.ToolFluteLength) +
           real(c.ToolThicknessXY) + real(c.ToolThicknessZ) + Fields(c.ToolBodyDefinition) + "|" +
           std::to_string(c.ToolNumberOfTeeth) + "|" + std::to_string(c.ToolSpindleSpeed) + "|" +
           std::to_string(c.ToolCoolant) + "|" + std::to_string(c.ToolToolType) + "|" +
           real(c.ToolCuttingFeedrate) + real(c.ToolStepOver) + real(c.ToolStepDown) +
           (c.ToolBottomCutting ? "cuts|" : "no|") + real(c.ToolRampDown) + c.Material + "|" +
           c.ProjectMaterial + "|" + (c.HasCuttingData ? "data" : "no data");
}

std::string Fields(const CHolderSegment& s)
{
    return s.Catalogue + "|" + s.Name + "|" + std::to_string(s.CatalogueID) + "|" +
           Fields(s.Definition) + "|" + s.TopConnection + "|" + s.BottomConnection;
}

std::string Fields(const CToolDefinition& t)
{
    std::string text = t.DatabaseForTool + "|" + std::to_string(t.DatabaseIDForTool) + "|" +
                       t.ToolName + "|" + std::to_string(t.ToolToolNumber) + "|" +
                       FormatReal(t.ToolHolderThickness, 17, false, ".", true, false) + "|" +
                       Fields(t.Cutter) + "|" + t.Holder.ToolHolderName + "|" +
                       Fields(t.Holder.ToolHolderDefinition) + "|" +
                       (t.Holder.DatabasesForHolder.IsSorted() ? "sorted" : "unsorted");
    for (const CString& name : t.Holder.DatabasesForHolder.Elements())
        text += " " + name;
    text += t.Holder.DatabaseIDsForHolder.IsSorted() ? "|sorted" : "|unsorted";
    for (const int id : t.Holder.DatabaseIDsForHolder.Elements())
        text += " " + std::to_string(id);
    for (const CHolderSegment& segment : t.Holder.Segments)
        text += "|" + Fields(segment);
    return text;
}

CCutterDefinition Cutter(const char* name, std::int32_t type, std::int32_t teeth)
{
    CCutterDefinition cutter;
    cutter.ToolLibraryCatalogue = "Shop";
    cutter.CutterName = name;
    cutter.ToolLibraryToolTipID = 4;
    cutter.ToolCutterDiameter = 10.1;
    cutter.ToolCornerRadius = 0.3;
    cutter.ToolTaperAngle = 2.5;
    cutter.ToolFluteLength = 30;
    cutter.ToolThicknessXY = 0.1;
    cutter.ToolThicknessZ = -0.05;
    cutter.ToolBodyDefinition = Reals({10, 0, 10, 20, 12, 20});
    cutter.ToolNumberOfTeeth = teeth;
    cutter.ToolSpindleSpeed = 12000;
    cutter.ToolCoolant = 2;
    cutter.ToolToolType = type;
    cutter.ToolCuttingFeedrate = 0.07;
    cutter.ToolStepOver = 1.0 / 3;
    cutter.ToolStepDown = 0.4;
    cutter.ToolBottomCutting = false;
    cutter.ToolRampDown = 250;
    cutter.Material = "Alu";
    cutter.ProjectMaterial = "Stahl \xC3\xBC";
    cutter.HasCuttingData = true;
    return cutter;
}

CHolderSegment Segment(const char* name, std::int32_t id)
{
    CHolderSegment segment;
    segment.Catalogue = "Shop";
    segment.Name = name;
    segment.CatalogueID = id;
    segment.Definition = Reals({32, 0, 32, 40});
    segment.TopConnection = "SK40";
    segment.BottomConnection = "ER32";
    return segment;
}

SToolCatalogueFile FullCatalogue(const std::string& path)
{
    SToolCatalogueFile catalogue;
    catalogue.name = "Shop";
    catalogue.path = path;
    catalogue.nextId = 12;
    CToolDefinition tool;
    tool.DatabaseForTool = "Shop";
    tool.DatabaseIDForTool = 3;
    tool.ToolName = "T \"1\"";
    tool.ToolToolNumber = 5;
    tool.ToolHolderThickness = 0.25;
    tool.Cutter = Cutter("Mill", kToolTypeToroidal, 3);
    tool.Holder.ToolHolderName = "Base + Top";
    tool.Holder.ToolHolderDefinition = Reals({32, 0, 32, 40, 50, 40, 50, 90});
    tool.Holder.DatabasesForHolder.Add("Shop");
    tool.Holder.DatabasesForHolder.Add("Shop");
    tool.Holder.DatabaseIDsForHolder = IntList(true);
    tool.Holder.DatabaseIDsForHolder.Add(8);
    tool.Holder.DatabaseIDsForHolder.Add(7);
    tool.Holder.Segments = {Segment("Base", 7), Segment("Top", 8)};
    catalogue.tools[3] = tool;
    catalogue.holderSegments[7] = Segment("Base", 7);
    catalogue.cutters[4] = Cutter("Mill", kToolTypeToroidal, 3);
    catalogue.cutters[4].ToolBodyDefinition = Reals({5, 1, 3}, true);
    return catalogue;
}

// The cutter map alone: one cutter of the given type and teeth under id 1.
SBytes OneCutterFile(bool wide, std::int32_t type, std::int32_t teeth)
{
    SBytes bytes;
    bytes.wide = wide;
    bytes.Int(1).Text("W").Text("").Int(5).Count(0).Count(0).Count(1).Int(1);
    bytes.Int(1).Text("").Text("C").Int(-1);
    for (const double value : {6.0, 0.0, 0.0, 20.0, 0.0, 0.0})
        bytes.Real(value);
    bytes.Flag(false).Count(2).Real(6).Real(0);
    bytes.Int(teeth).Int(1000).Int(0).Int(type);
    bytes.Real(0.1).Real(1).Real(1).Flag(true).Real(100).Text("").Text("").Flag(false);
    return bytes;
}
}  // namespace

TEST(CToolDatabaseArchive, EmptyCatalogueHasItsExactSize)
{
    CScratchFolder folder;
    const std::string path = folder / "empty.tdb";
    SToolCatalogueFile empty;
    empty.name = "Shop";
    empty.path = path;
    empty.nextId = 9;
    WriteToolCatalogueFile(path, empty);
    EXPECT_EQ(std::filesystem::file_size(path),
              4 + (4 + 2 * empty.name.size()) + (4 + 2 * path.size()) + 4 + 12);
    SToolCatalogueFile read;
    ASSERT_TRUE(ReadToolCatalogueFile(path, false, read));
    EXPECT_EQ(read.name, "Shop");
    EXPECT_EQ(read.nextId, 9);
    EXPECT_TRUE(read.tools.empty() && read.holderSegments.empty() && read.cutters.empty());
}

TEST(CToolDatabaseArchive, RecordsRoundTripFieldByField)
{
    CScratchFolder folder;
    const std::string path = folder / "full.tdb";
    const SToolCatalogueFile written = FullCatalogue(path);
    WriteToolCatalogueFile(path, written);
    SToolCatalogueFile read;
    ASSERT_TRUE(ReadToolCatalogueFile(path, false, read));
    ASSERT_EQ(read.tools.size(), 1u);
    EXPECT_EQ(Fields(read.tools.at(3)), Fields(written.tools.at(3)));
    EXPECT_EQ(Fields(read.holderSegments.at(7)), Fields(written.holderSegments.at(7)));
    EXPECT_EQ(Fields(read.cutters.at(4)), Fields(written.cutters.at(4)));
    EXPECT_TRUE(read.tools.at(3).Holder.DatabaseIDsForHolder.IsSorted());
    EXPECT_EQ(read.tools.at(3).Holder.DatabaseIDsForHolder.Elements(), (std::vector<int>{7, 8}));
}

TEST(CToolDatabaseArchive, HoleToolsReadWithOneTooth)
{
    CScratchFolder folder;
    const std::string path = folder / "teeth.tdb";
    for (const auto& [type, teeth] : {std::pair{kToolTypeReamer, 1}, {kToolTypeEndMill, 4}}) {
        SCOPED_TRACE(type);
        WriteBytes(path, OneCutterFile(false, type, 4).data);
        SToolCatalogueFile read;
        ASSERT_TRUE(ReadToolCatalogueFile(path, false, read));
        EXPECT_EQ(read.cutters.at(1).ToolNumberOfTeeth, teeth);
    }
}

TEST(CToolDatabaseArchive, DamagedFiles)
{
    CScratchFolder folder;
    const std::string path = folder / "damaged.tdb";

    WriteBytes(path, {2, 0, 0, 0, 1, 0, 0, 0});
    SToolCatalogueFile other;
    EXPECT_EQ(FailureText([&] { EXPECT_FALSE(ReadToolCatalogueFileEitherCounts(path, other)); }),
              "<no exception>")
        << "another file version is not read";

    // The cutter record of the one tool: after the file's header, the count,
    // the id and the tool's own fields (all strings empty).
    SToolCatalogueFile catalogue;
    catalogue.tools[1] = CToolDefinition();
    WriteToolCatalogueFile(path, catalogue);
    std::vector<std::uint8_t> bytes = FileBytes(path);
    const std::size_t cutterVersion = 4 + 4 + 4 + 4 + 4 + 4 + (4 + 4 + 4 + 4 + 4 + 8);
    ASSERT_EQ(bytes[cutterVersion], 1);
    bytes[cutterVersion] = 2;
    WriteBytes(path, bytes);
    SToolCatalogueFile newer;
    EXPECT_EQ(FailureText([&] { ReadToolCatalogueFile(path, false, newer); }),
              kArchiveNewerVersionText);

    bytes[cutterVersion] = 1;
    bytes.resize(bytes.size() - 3);
    WriteBytes(path, bytes);
    SToolCatalogueFile shorter;
    EXPECT_EQ(FailureText([&] { ReadToolCatalogueFile(path, false, shorter); }),
              kArchiveTooShortText);

    // A huge string length raises before anything is sized.
    WriteBytes(path, SBytes().Int(1).Int(0x7FFFFFFF).data);
    SToolCatalogueFile huge;
    EXPECT_EQ(FailureText([&] { ReadToolCatalogueFile(path, false, huge); }), kArchiveTooShortText);
}

TEST(CToolDatabaseArchive, WideCountsAreReadSecondAndWrittenNarrow)
{
    CScratchFolder folder;
    const std::string path = folder / "wide.tdb";
    WriteBytes(path, OneCutterFile(true, kToolTypeEndMill, 2).data);
    SToolCatalogueFile narrowOnly;
    EXPECT_NE(FailureText([&] { ReadToolCatalogueFile(path, false, narrowOnly); }),
              "<no exception>");

    SToolCatalogueFile read;
    ASSERT_TRUE(ReadToolCatalogueFileEitherCounts(path, read));
    ASSERT_EQ(read.cutters.size(), 1u);
    EXPECT_EQ(read.cutters.at(1).CutterName, "C");
    EXPECT_EQ(read.cutters.at(1).ToolBodyDefinition.Elements(), (std::vector<double>{6, 0}));

    WriteToolCatalogueFile(path, read);
    EXPECT_EQ(FileBytes(path), OneCutterFile(false, kToolTypeEndMill, 2).data);
}

TEST(CToolDatabaseArchive, FailedWriteKeepsTheOldFile)
{
    CScratchFolder folder;
    const std::string path = folder / "kept.tdb";
    WriteToolCatalogueFile(path, FullCatalogue(path));
    const std::vector<std::uint8_t> before = FileBytes(path);
    try {
        CToolDatabaseArchive archive(path);
        archive.WriteInt(1).WriteString("half");
        throw std::runtime_error("stopped");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(FileBytes(path), before);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++files;
    EXPECT_EQ(files, 1u) << "no temporary file is left";
}

TEST(CToolDatabaseArchive, MaterialFileLayout)
{
    CScratchFolder folder;
    const std::string path = folder / "System.materials";
    SMaterialFile materials;
    materials.path = "p";
    materials.nextId = 3;
    CMaterial& steel = materials.materials[2];
    steel.Name = "Steel";
    steel.CuttingSpeed = 90000;
    steel.SecondText = "S";
    steel.Number = 7;
    WriteMaterialFile(path, materials);
    SBytes expected;
    expected.Int(1).Text("p").Int(3).Count(1).Int(2);
    expected.Int(1).Text("S").Int(7).Text("Steel").Real(90000);
    EXPECT_EQ(FileBytes(path), expected.data);

    SMaterialFile read;
    ASSERT_TRUE(ReadMaterialFileEitherCounts(path, read));
    const CMaterial& back = read.materials.at(2);
    EXPECT_EQ(back.Name, "Steel");
    EXPECT_EQ(back.CuttingSpeed, 90000.0);
    EXPECT_EQ(back.SecondText, "S");
    EXPECT_EQ(back.Number, 7);
}
