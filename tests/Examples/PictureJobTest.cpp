#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Support/DocumentedCommands.h"
#include "Support/ExampleJobFolder.h"
#include "Support/HostProgram.h"
#include "Support/PNGPicture.h"
#include "Support/ScratchFolder.h"

// examples/picture.mco as a new user runs it: kavrel machines the insert and
// writes three pictures of it into the tape folder, telling each with its
// size.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;
constexpr std::uint32_t kWidth = 600;
constexpr std::uint32_t kHeight = 450;
const std::array<int, 3> kBackground{115, 150, 190};

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct SPictureRun
{
    SPictureRun()
    {
        PrepareExampleJobFolder(folder.Path(), kSource);
        const std::string command = "cd '" + folder.Path() +
                                    "' && KAVREL_SETTINGS_DIR=settings TMPDIR=temp "
                                    "XDG_STATE_HOME=\"$PWD/state\" '" +
                                    HostProgram() +
                                    "' examples/picture.mco --summary > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        out = ReadWhole(fs::path(folder.Path()) / "out.txt");
        err = ReadWhole(fs::path(folder.Path()) / "err.txt");
    }

    std::string Context() const { return "output:\n" + out + "\nerrors:\n" + err; }

    CScratchFolder folder;
    int exitStatus = -1;
    std::string out, err;
};

const SPictureRun& PictureRun()
{
    static const SPictureRun run;
    return run;
}

SPNGPicture Decoded(const char* name)
{
    const SPNGPicture picture = ReadPNGPicture(fs::path(PictureRun().folder.Path()) / name);
    EXPECT_EQ(picture.fileFormat, static_cast<std::uint32_t>(PNG_FORMAT_RGB)) << name;
    EXPECT_EQ(picture.width, kWidth) << name;
    EXPECT_EQ(picture.height, kHeight) << name;
    EXPECT_EQ(picture.rgb.size(), 3u * kWidth * kHeight) << name;
    return picture;
}

// The first and last index along the line, from either end, that is off
// the background.
std::pair<int, int> Covered(const SPNGPicture& picture, bool alongRow, int at, int length)
{
    int first = -1, last = -1;
    for (int i = 0; i < length; ++i) {
        const std::array<int, 3> p = alongRow ? picture.At(i, at) : picture.At(at, i);
        if (p != kBackground) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return {first, last};
}
}  // namespace

TEST(PictureJob, EachPictureIsToldWithItsSize)
{
    const SPictureRun& run = PictureRun();
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    const fs::path root = fs::canonical(run.folder.Path());
    for (const char* name : {"picture-top.png", "picture-part.png", "picture.png"}) {
        SCOPED_TRACE(name);
        const fs::path file = root / name;
        ASSERT_TRUE(fs::is_regular_file(file)) << run.Context();
        const std::string line =
            "file: " + file.string() + ", " + std::to_string(fs::file_size(file)) + " bytes\n";
        EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
    }
    // Nothing of the replacement is left beside the pictures.
    for (const fs::directory_entry& entry : fs::directory_iterator(root))
        EXPECT_EQ(entry.path().filename().string().rfind("VLD", 0), std::string::npos)
            << entry.path();
}

// From the top the 120 x 80 mm block fills the width at 5 pixels a
// millimetre: rows 25 to 424, the through holes open to the background.
TEST(PictureJob, PrintsWhatTheExamplesPageShows)
{
    const SPictureRun& run = PictureRun();
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    for (const std::string& mismatch :
         DocumentedOutputMismatches(kSource, "build/release/kavrel examples/picture.mco --summary",
                                    run.out, run.folder.Path()))
        ADD_FAILURE() << mismatch;
    // The finishing keeps out of the through holes, deeper than the ball's
    // flutes reach: it does not warn that it cuts above them.
    EXPECT_EQ(run.err.find("past the flute length"), std::string::npos) << run.Context();
}

// The README's picture is this job's last one, as it draws today:
// scripts/readme-picture makes it again when the drawing or the toolpath
// changes.
TEST(PictureJob, TheReadmePictureIsCurrent)
{
    ASSERT_EQ(PictureRun().exitStatus, 0) << PictureRun().Context();
    const SPNGPicture drawn = Decoded("picture.png");
    const SPNGPicture committed = ReadPNGPicture(kSource / "docs/images/picture.png");
    ASSERT_EQ(committed.width, drawn.width);
    ASSERT_EQ(committed.height, drawn.height);
    ASSERT_EQ(committed.rgb.size(), drawn.rgb.size());
    // The optimised build that draws it and the tests' build may round a
    // chord's end differently: a few pixels may differ, a changed picture
    // differs in thousands.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < drawn.rgb.size(); i += 3)
        differing += committed.rgb[i] != drawn.rgb[i] || committed.rgb[i + 1] != drawn.rgb[i + 1] ||
                     committed.rgb[i + 2] != drawn.rgb[i + 2];
    EXPECT_LE(differing, kWidth * kHeight / 1000)
        << "docs/images/picture.png is stale: run scripts/readme-picture";
}

TEST(PictureJob, TheTopViewShowsTheBlockAndItsHoles)
{
    ASSERT_EQ(PictureRun().exitStatus, 0) << PictureRun().Context();
    const SPNGPicture top = Decoded("picture-top.png");
    ASSERT_FALSE(top.rgb.empty());
    EXPECT_EQ(top.At(10, 10), kBackground);
    const auto [left, right] = Covered(top, true, 225, kWidth);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 599);
    const auto [upper, lower] = Covered(top, false, 300, kHeight);
    EXPECT_NEAR(upper, 25, 1);
    EXPECT_NEAR(lower, 424, 1);
    for (int row = 0; row <= 22; ++row)
        for (int column = 0; column < static_cast<int>(kWidth); ++column) {
            ASSERT_EQ(top.At(column, row), kBackground) << column << ", " << row;
            ASSERT_EQ(top.At(column, 449 - row), kBackground) << column << ", " << 449 - row;
        }
    for (const auto& [cx, cy] : {std::pair{50, 75}, {550, 75}, {50, 375}, {550, 375}})
        for (int row = cy - 15; row <= cy + 15; ++row)
            for (int column = cx - 15; column <= cx + 15; ++column) {
                const bool within = (row - cy) * (row - cy) + (column - cx) * (column - cx) <= 225;
                EXPECT_TRUE(!within || top.At(column, row) == kBackground) << column << ", " << row;
            }
    EXPECT_NE(top.At(300, 225), kBackground);
}

TEST(PictureJob, ThePartAndItsToolpathFromTheFrontLeft)
{
    ASSERT_EQ(PictureRun().exitStatus, 0) << PictureRun().Context();
    const SPNGPicture part = Decoded("picture-part.png");
    const SPNGPicture both = Decoded("picture.png");
    ASSERT_FALSE(part.rgb.empty());
    ASSERT_FALSE(both.rgb.empty());
    for (const SPNGPicture* picture : {&part, &both}) {
        std::size_t drawn = 0;
        for (int row = 0; row < static_cast<int>(kHeight); ++row)
            for (int column = 0; column < static_cast<int>(kWidth); ++column)
                drawn += picture->At(column, row) != kBackground;
        const std::size_t all = std::size_t{kWidth} * kHeight;
        EXPECT_GE(drawn * 10, all) << drawn;
        EXPECT_LE(drawn * 10, all * 9) << drawn;
    }
    EXPECT_NE(part.rgb, both.rgb);
}
