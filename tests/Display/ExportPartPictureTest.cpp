/*
 * Runs an example macro to the end, finds the surfaces and the toolpath among the plans it made,
 * and draws both into one off-screen bitmap. The pixels are copied once after the surfaces and
 * again after the toolpath, so whatever differs between the copies was drawn by the toolpath. The
 * checks rest on a fixed scale of 4 pixels a millimetre with the model's origin at the picture's
 * centre. The picture is also saved as a PNG in the job's scratch folder.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Database/EntityDatabase.h"
#include "Display/EvaTessBase.h"
#include "Display/EvaToolpathCollection.h"
#include "Display/RenderingState.h"
#include "Display/TessDisplay.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Macro/RunMacroFile.h"
#include "Machining/Toolpath/ToolpathBuffer.h"
#include "Support/ExampleJobFolder.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/PlanScheduler.h"
#include "plans/Utility/PlanOfPlans.h"

// examples/export-part.mco run in-process: its tessellation and its linked
// finishing toolpath drawn from the top, as a picture a person can open.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = fs::path(KAVREL_TEST_DATA) / "../..";
constexpr int kWidth = 600;
constexpr int kHeight = 450;
constexpr std::int32_t kSmoothAreaMode = 13;
constexpr std::int32_t kLinesMode = 4;
constexpr std::int32_t kPassColour = 2;  // the collection's own drawing pass

// The working folder for the scope.
class CWorkingFolder
{
public:
    explicit CWorkingFolder(const fs::path& folder) : m_old(fs::current_path())
    {
        fs::current_path(folder);
    }
    // Uses the overload that reports through an error code, since an exception leaving a
    // destructor would end the program. It runs as well when a failed ASSERT returns early from
    // the scope.
    ~CWorkingFolder()
    {
        std::error_code error;
        fs::current_path(m_old, error);
    }

private:
    fs::path m_old;
};

using SPixel = std::array<unsigned char, 3>;

// Copies the bitmap with its top row first and drops the fourth byte of each pixel. The bitmap
// keeps its bottom row first, so picture row 0 is read from bitmap row 449.
std::vector<SPixel> Pixels(const CMemoryBitmap& bitmap)
{
    std::vector<SPixel> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    for (int row = 0; row < kHeight; ++row)
        for (int column = 0; column < kWidth; ++column) {
            const unsigned char* p =
                bitmap.Bits() + 4 * (static_cast<std::size_t>(kHeight - 1 - row) * kWidth + column);
            pixels[static_cast<std::size_t>(row) * kWidth + column] = {p[0], p[1], p[2]};
        }
    return pixels;
}

// Does no range check: callers must keep the column in 0 to 599 and the row in 0 to 449.
SPixel At(const std::vector<SPixel>& pixels, int column, int row)
{
    return pixels[static_cast<std::size_t>(row) * kWidth + column];
}

CEntityKey OutputOf(CEntityDatabase& database, CEntityKey plan)
{
    CEntityHolderR<CPlanBase> read(&database, plan);
    return read->GetOutputKey(0);
}
}  // namespace

TEST(ExportPartPicture, TheFinishingToolpathOverTheInsertSeenFromTheTop)
{
    CSettingsSandbox sandbox;
    // At this scale the 600 x 450 pixels cover 150 x 112.5 mm. The pixel positions further down
    // depend on it.
    ASSERT_TRUE(CRegistrySettings::Instance().WriteFloat(RegistryKeys().graphicsOptions,
                                                         "PixelsPerMillimetre", 4.0f));
    SCapturedLogDatabase logged;
    CEntityDatabase& database = logged.database;
    CPlanScheduler& queue = database.GetPlanScheduler();
    // Held until the macro has returned, so that its plans are all made before the queue is let
    // go.
    queue.SetPaused(true);
    CScratchFolder job;
    PrepareExampleJobFolder(job.Path(), fs::canonical(kSource));
    EntityList made(false);
    {
        // Stays in force while the plans run as well as during the macro, so relative paths mean
        // the job folder for both. The scope closes before the job folder goes out of scope, so
        // the process has left it by then.
        const CWorkingFolder inside(job.Path());
        EntityList inputs(false);
        ASSERT_TRUE(
            RunMacroFile(&database, "examples/export-part.mco", "main", kNoEntity, inputs, made));
        queue.SetPaused(false);
        // A limit on the wait, so that a plan that never finishes fails the test instead of
        // hanging it. The steady clock is not moved by changes to the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
        while (!queue.IsAllFinished() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(queue.IsAllFinished());
    }
    ASSERT_EQ(made.Size(), 4u);
    CEntityKey toolpaths = OutputOf(database, made.Elements()[0]);
    // The writers' plan of plans: the tessellation, then the toolpath.
    EntityList plans(false);
    {
        CEntityKey group = kNoEntity;
        {
            CEntityHolderR<CPlanBase> writer(&database, made.Elements()[1]);
            // The group is reached through the first input of the writer, the second entity the
            // macro made. The key is carried out of the block, so the writer's holder is gone
            // before the group is opened.
            group = writer->Inputs().front().key;
        }
        CEntityHolderR<CPlanOfPlans> read(&database, group);
        read->AddOwnKey(plans);
    }
    ASSERT_EQ(plans.Size(), 2u);
    EntityList surfaces(false);
    {
        CEntityHolderR<CEntityCollection> read(&database, OutputOf(database, plans.Elements()[0]));
        // Kept in a list outside the block, as the members are drawn after the holder is gone.
        surfaces = read->GetMembers();
    }
    ASSERT_FALSE(surfaces.IsEmpty());

    CRenderingState state;
    state.m_viewRect = {0, 0, kWidth, kHeight};
    state.m_size = {kWidth, kHeight};
    state.m_origin = {0, kHeight};
    ASSERT_TRUE(state.Create({2, 0x28, 32}, false, 0));
    ASSERT_TRUE(state.SetViewport());
    ASSERT_TRUE(state.SetOrthoProjection(1, -1000, 1000));
    ASSERT_TRUE(state.SetModelView({0, 0, 0, 1}, {0, 0, 0}));
    ASSERT_TRUE(state.SetDefaultState(CProgramSettings::Instance().GetGraphicsBackgroundColour()));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_LIGHT0);
    // The surfaces a little behind their depth: the toolpath touches them
    // and is drawn over them, not through them in patches.
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The offset applies to filled polygons and not to lines, so the toolpath keeps its true depth
    // and wins where it lies on a surface.
    glPolygonOffset(1, 1);
    {
        CTessDisplay display({0, 0, 0, 1}, {0, 0, 0}, 1.0f, &database, &state, nullptr);
        for (CEntityKey surface : surfaces.Elements()) {
            const auto evaluator =
                CreateEvaluatorWithOptions(database, surface, kSmoothAreaMode, kSmoothAreaMode);
            // The cast to a reference throws if the evaluator is of another kind, which fails the
            // test at this point.
            auto& area = dynamic_cast<EvaTessBase&>(*evaluator);
            area.PrepareRender(display, 1.0f, true);
            area.Draw(display, 1.0f);
            display.EndPrimitive();
        }
    }
    // The bitmap is read straight from memory, so GL has to finish its drawing first.
    glFinish();
    const std::vector<SPixel> part = Pixels(state);
    {
        CTessDisplay display({0, 0, 0, 1}, {0, 0, 0}, 1.0f, &database, &state, nullptr);
        const auto evaluator =
            CreateEvaluatorWithOptions(database, toolpaths, kLinesMode, kLinesMode);
        auto& collection = dynamic_cast<EvaToolpathCollection&>(*evaluator);
        ASSERT_EQ(collection.GetEntityType(), kTypeTessToolpathCollection);
        // Lines should show their plain colour, not one shaded by the light that the surfaces
        // needed.
        glDisable(GL_LIGHTING);
        collection.DrawMembers(display, 1.0f, true, 0, kPassColour);
        display.EndPrimitive();
    }
    glFinish();
    const fs::path path = job / "export-top.png";
    ASSERT_TRUE(state.SaveImage(path));
    const std::vector<SPixel> both = Pixels(state);

    const SPixel background{115, 150, 190};
    // Pixel (10, 10) lies 72.5 mm left of the centre, outside the 120 mm wide block, so neither
    // drawing may touch it.
    EXPECT_EQ(At(both, 10, 10), background);
    // The raster 0.5 mm apart is 2 pixels apart: it covers much of the block.
    std::size_t changed = 0, block = 0;
    // The block's 120 x 80 mm are 480 x 320 pixels about the centre (300, 225): columns 60 to 539
    // and rows 65 to 384, 153600 pixels in all.
    for (int row = 65; row <= 384; ++row)
        for (int column = 60; column <= 539; ++column) {
            ++block;
            changed += At(both, column, row) != At(part, column, row);
        }
    // Asks for at least a quarter of the block, 38400 pixels, multiplied out to stay in whole
    // numbers.
    EXPECT_GE(changed * 4, block) << changed << " of " << block;

    // The start marker, 4 mm square, about the toolpath's first point: its
    // sides across the raster's lines are drawn whole.
    Cxyz<double> first;
    {
        const CToolpathBuffer buffer(&database, toolpaths);
        ASSERT_FALSE(buffer.frags.empty());
        ASSERT_FALSE(buffer.frags.front().segments.empty());
        first = buffer.frags.front().segments.front().start;
    }
    // Model x grows to the right and y upwards, while rows count down: a first point at (-10, 5)
    // would land on column 260, row 205.
    const int column = static_cast<int>(std::lround(kWidth / 2.0 + 4 * first.x));
    const int row = static_cast<int>(std::lround(kHeight / 2.0 - 4 * first.y));
    // The sides are looked for up to 8 + 1 pixels from the centre, and At does no range check.
    ASSERT_GE(column - 9, 0);
    ASSERT_LT(column + 9, kWidth);
    ASSERT_GE(row - 9, 0);
    ASSERT_LT(row + 9, kHeight);
    // Half of 4 mm is 8 pixels, so the upright sides stand 8 columns either side of the centre.
    for (const int side : {-8, 8}) {
        int drawn = 0;
        // These 13 rows stop short of the corners at 8, so the marker's other two sides can't
        // stand in for a gap. The three columns allow for rounding of the position.
        for (int r = row - 6; r <= row + 6; ++r) {
            bool near = false;
            for (int c = column + side - 1; c <= column + side + 1; ++c)
                near = near || At(both, c, r) != At(part, c, r);
            drawn += near;
        }
        EXPECT_EQ(drawn, 13) << "side " << side << " at " << column << ", " << row;
    }
}
