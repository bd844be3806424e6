#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Machining/Tools/ToolCatalogue.h"
#include "Machining/Tools/ToolDatabaseArchive.h"
#include "Support/ScratchFolder.h"

// The tool catalogue that the README's main job takes its cutters from.
namespace {
const std::filesystem::path kCatalogue =
    std::filesystem::path(KAVREL_TEST_DATA) / "../../examples/tools.tdb";

std::string Bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ExampleToolCatalogue, HoldsTheFlatEndMillAndTheBallNose)
{
    // A copy: a catalogue may write its file back.
    CScratchFolder folder;
    const std::string path = folder / "tools.tdb";
    std::filesystem::copy_file(kCatalogue, path);
    CToolDatabaseInterface catalogue("Examples", path);
    ASSERT_TRUE(catalogue.Load());
    EXPECT_EQ(catalogue.GetNextId(), 3);

    const struct
    {
        std::int32_t id;
        const char* name;
        std::int32_t number, type;
        double diameter, cornerRadius;
        // Both reach past the walls of the insert's pocket, 19.3 mm high.
        double fluteLength;
        // The ball nose reaches the insert's pocket on a neck, in a holder.
        std::vector<double> body, holder;
    } cases[] = {
        {1, "Flat end mill D10", 1, kToolTypeEndMill, 10, 0, 25, {}, {}},
        {2, "Ball nose D6", 2, kToolTypeBallNose, 6, 3, 25, {6, 0, 6, 15}, {20, 0, 20, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CToolDefinition tool = catalogue.FindTool(c.id);
        EXPECT_EQ(tool.ToolName, c.name);
        EXPECT_EQ(tool.ToolToolNumber, c.number);
        EXPECT_EQ(tool.DatabaseForTool, "Examples");
        EXPECT_EQ(tool.Cutter.ToolToolType, c.type);
        EXPECT_EQ(tool.Cutter.ToolCutterDiameter, c.diameter);
        EXPECT_EQ(tool.Cutter.ToolCornerRadius, c.cornerRadius);
        EXPECT_EQ(tool.Cutter.ToolFluteLength, c.fluteLength);
        EXPECT_EQ(tool.Cutter.ClassifyToolType(), c.type);
        EXPECT_GT(tool.Cutter.ToolCuttingFeedrate, 0);
        EXPECT_GT(tool.Cutter.ToolSpindleSpeed, 0);
        const auto& body = tool.Cutter.ToolBodyDefinition.Elements();
        EXPECT_EQ(std::vector<double>(body.begin(), body.end()), c.body);
        const auto& holder = tool.Holder.ToolHolderDefinition.Elements();
        EXPECT_EQ(std::vector<double>(holder.begin(), holder.end()), c.holder);
    }

    // Written back by the catalogue's own writer, the file is the same to
    // the byte: the generator keeps the layout, not only what reading forgives.
    SToolCatalogueFile contents = catalogue.Contents();
    contents.path = "tools.tdb";
    const std::string rewritten = folder / "rewritten.tdb";
    WriteToolCatalogueFile(rewritten, contents);
    EXPECT_EQ(Bytes(rewritten), Bytes(kCatalogue));
}
}  // namespace
