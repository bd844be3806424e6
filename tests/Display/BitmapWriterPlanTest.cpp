/*
 * Runs the bitmap writer plan from end to end and checks the PNG it writes, the messages it gives
 * and the state it leaves behind. The fixture builds the input from the bottom up: surfaces or
 * passes go into a committed collection, the collection becomes the output of a member plan, and
 * the member plans go into a plan of plans whose key is the writer's first input. An evaluator
 * then runs the writer against the same database, and the picture is read back from a scratch
 * folder. Parameters must be set on the writer before its evaluator runs, as they carry the path,
 * view, axes and draw type.
 */
#include "Core/EntityTypeNumbers.h"
#include "plans/DataExchange/BitmapWriterPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Core/RotationAngles.h"
#include "Database/EntityDatabase.h"
#include "Database/MemoryArchive.h"
#include "Database/DatabaseFactory.h"
#include "Display/DisplayFixtures.h"
#include "Display/EvaTessBaseCollection.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Support/PNGPicture.h"
#include "Support/ScratchFolder.h"
#include "Support/TestToolpaths.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Utility/PlanOfPlans.h"

namespace {
using namespace BitmapWriterParam;
namespace fs = std::filesystem;

// The output number under which Plan binds the collection of each member plan that has one.
constexpr std::int32_t kOutputId = 6810;
// Equals the writer's default background of 115, 150, 190, so a pixel that differs from it has
// been drawn on.
const std::array<int, 3> kBackground{115, 150, 190};

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string.
std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An encoder that writes half a picture and reports failure.
class EvaFailingEncoder final : public EvaBitmapWriterPlan
{
public:
    using EvaBitmapWriterPlan::EvaBitmapWriterPlan;

protected:
    // The stream is a temporary that closes at the end of its statement, so the partial file is
    // already on disk when false is returned.
    bool EncodePicture(const CMemoryBitmap&, const fs::path& path) override
    {
        std::ofstream(path, std::ios::binary) << "\x89PNG half";
        return false;
    }
};

class BitmapWriterPlanTest : public ::testing::Test
{
protected:
    CEntityDatabase& Database() { return m_logged.database; }

    // Creates a plan of the given kind and binds the output to it. With kNoEntity the plan stays
    // without an output, which the tests use for a member that draws nothing.
    CEntityKey Plan(std::int32_t kind, CEntityKey output)
    {
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(static_cast<std::uint32_t>(kind), key));
        if (output != kNoEntity) {
            CEntityHolderW<CPlanBase> plan;
            plan.Attach(&Database(), key);
            plan->BindOutput(kOutputId, output, false, "");
        }
        return key;
    }

    CEntityKey Surfaces(std::int32_t kind, const std::vector<CEntityKey>& members)
    {
        return Plan(kind, MakeCollection<CTessSurfaceCollection>(Database(), members,
                                                                 kTypeTessSurfaceCollection));
    }

    CEntityKey Passes(const std::vector<CEntityKey>& frags)
    {
        return Plan(kTypeRasterPassesPlan, CreatePassesCollection(Database(), frags));
    }

    // A single pass of two vertices joined by the indices 0 and 1. Equal points are allowed and
    // give a line of no length.
    CEntityKey Line(const Cxyz<float>& a, const Cxyz<float>& b)
    {
        return CreateTestFrag(Database(), STestPass{{a, b}, {0, 1}, {}, {}}, 5076);
    }

    CEntityKey Group(const std::vector<CEntityKey>& members)
    {
        CEntityKey collection = kNoEntity;
        {
            // The holder creates the collection and fills in its key. It has a block of its own so
            // that it is gone before the collection is committed and linked to the plan. With no
            // members the collection is still made, only empty.
            CEntityHolderW<CPlanCollection> plans(&Database(), kTypePlanCollection, collection);
            for (const CEntityKey member : members)
                plans->AddKey(member);
        }
        Database().GetEntityStore().CommitEntity(collection);
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(kTypePlanOfPlans, key));
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&Database(), key);
        plan->Inputs().front().key = collection;
        return key;
    }

    // A writer plan over the entities into the path, from the top without
    // the axes unless told otherwise.
    CEntityKey Writer(CEntityKey entities, const std::string& path,
                      const std::string& view = "[r: 0, 0, 0]", bool axes = false)
    {
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(kTypeBitmapWriterPlan, key));
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&Database(), key);
        plan->Inputs().front().key = entities;
        // Parameter texts are expressions, as the default file name shows, so a plain path needs
        // quotes around it to be read as a string.
        plan->FindParameter(FileName)->defaultText = "\"" + path + "\"";
        plan->FindParameter(ViewToolAxis)->defaultText = view;
        plan->FindParameter(DrawAxes)->defaultText = axes ? "true" : "false";
        return key;
    }

    // The evaluator class can be swapped, which is how the failing encoder gets in. Each call has
    // a work unit of its own, and the result is that of Evaluate.
    template <class Evaluator = EvaBitmapWriterPlan> bool Run(CEntityKey writer)
    {
        LiveWorkUnit unit;
        return Evaluator(Database(), writer).Evaluate(&unit);
    }

    // Each call writes to the same path, so a second picture replaces the first on disk. The
    // returned picture is held in memory and can still be compared with a later one.
    SPNGPicture RunAndRead(CEntityKey entities)
    {
        EXPECT_TRUE(Run(Writer(entities, m_path)));
        return ReadPNGPicture(m_path);
    }

    // Declared first and so destroyed last: the settings sandbox outlives the database and the
    // folder.
    CSettingsSandbox m_settings;
    SCapturedLogDatabase m_logged;
    CScratchFolder m_folder;
    // Must stay below m_folder, since members are initialised in the order of their declaration
    // and this one is built from the folder.
    std::string m_path = m_folder / "picture.png";
};
}  // namespace

TEST_F(BitmapWriterPlanTest, TheDefaultViewIsFrontLeft)
{
    const CString text = DefaultBitmapViewText();
    double a = 0, b = 0, c = 0;
    // A count of 3 means that all three angles were read; otherwise a, b and c would keep their
    // zeros and the checks below would mislead.
    ASSERT_EQ(std::sscanf(text.c_str(), "[r: %lf, %lf, %lf]", &a, &b, &c), 3) << text;
    EXPECT_NEAR(a, 60, 1e-9);
    EXPECT_NEAR(b, 0, 1e-9);
    EXPECT_NEAR(c, -45, 1e-9);
    // The text holds degrees and the quaternion needs radians: 60 becomes about 1.047 and -45
    // about -0.785.
    const Quaternion q = QuaternionFromEulerAngles(
        {a * std::numbers::pi / 180, b * std::numbers::pi / 180, c * std::numbers::pi / 180});
    EXPECT_LT(QuaternionDistance(q, StandardViewQuaternion(6)), 1e-9);
}

TEST_F(BitmapWriterPlanTest, NewPlanDefaultsAndItsRecord)
{
    const std::unique_ptr<CEntityBase> entity =
        CDatabaseFactory::Instance().Create(kTypeBitmapWriterPlan);
    auto* plan = dynamic_cast<CBitmapWriterPlan*>(entity.get());
    ASSERT_NE(plan, nullptr);
    // The defaults are compared as expression texts, not as values, so "-5000.0" and "-5000" would
    // count as different.
    const struct
    {
        std::int32_t id;
        const char* text;
    } defaults[] = {
        {BitmapWidth, "600"},
        {BitmapHeight, "450"},
        {NearPlane, "-5000.0"},
        {FarPlane, "5000.0"},
        {DrawType, "2"},
        {DrawAxes, "true"},
        {BackgroundRed, "115"},
        {BackgroundGreen, "150"},
        {BackgroundBlue, "190"},
        {FileName, "GetProjectToolsheetDirectory() + GetProjectPrefix() + "
                   "IntToStringEx(PlanInstance(), 2) + \".png\""},
    };
    for (const auto& [id, text] : defaults)
        EXPECT_EQ(plan->FindParameter(id)->defaultText, text) << id;
    EXPECT_EQ(plan->FindParameter(ViewToolAxis)->defaultText, DefaultBitmapViewText());

    // Moved away from the default of 600 before saving, so that reading 320 after the load proves
    // the value came from the record. DrawAxes is left alone and must come back with its default.
    plan->FindParameter(BitmapWidth)->defaultText = "320";
    CMemoryEntityArchive archive;
    plan->Save(archive);
    std::int32_t version = 0;
    // The record starts with its version in the first four bytes.
    std::memcpy(&version, archive.Bytes().data(), 4);
    EXPECT_EQ(version, 1);
    CMemoryEntityArchive copy;
    copy.Write(archive.Bytes().data(), archive.Bytes().size());
    const std::unique_ptr<CEntityBase> loaded =
        CDatabaseFactory::Instance().Create(kTypeBitmapWriterPlan);
    loaded->Load(copy);
    EXPECT_EQ(dynamic_cast<CPlanBase&>(*loaded).FindParameter(BitmapWidth)->defaultText, "320");
    EXPECT_EQ(dynamic_cast<CPlanBase&>(*loaded).FindParameter(DrawAxes)->defaultText, "true");

    // Only the version is changed, from 1 to 2. All other bytes are those that loaded above, so
    // the refusal can come from nothing but the version.
    std::vector<std::uint8_t> bytes = archive.Bytes();
    const std::int32_t two = 2;
    std::memcpy(bytes.data(), &two, 4);
    CMemoryEntityArchive wrong;
    wrong.Write(bytes.data(), bytes.size());
    const std::unique_ptr<CEntityBase> refused =
        CDatabaseFactory::Instance().Create(kTypeBitmapWriterPlan);
    EXPECT_EQ(FailureText([&] { refused->Load(wrong); }), kArchiveNewerVersionText);
}

TEST_F(BitmapWriterPlanTest, DrawTypesGiveTheirModesAndOtherKindsKeepTheirs)
{
    // Pairs of draw type and expected mode. The types 7 and -1 have no mode of their own and give
    // 0.
    const std::pair<std::int32_t, std::int32_t> table[] = {{0, 2},  {1, 11}, {2, 13}, {3, 17},
                                                           {4, 14}, {5, 15}, {7, 0},  {-1, 0}};
    for (const auto& [type, mode] : table)
        EXPECT_EQ(BitmapDrawTypeMode(type), mode) << type;

    const CEntityKey square = MakeTwoTriangleSurface(Database());
    const EntityList plans = Keys(
        {Surfaces(kTypeSurfaceTessellationPlan, {square}), Surfaces(kTypeStockModelPlan, {square}),
         Passes({Line({0, 0, 0}, {1, 0, 0})}), Plan(kTypeBoundariesPlan, kNoEntity)});
    for (const std::int32_t drawType : {0, 4, 7}) {
        SCOPED_TRACE(drawType);
        // The writer's own input stays empty because the plans are handed straight to
        // CollectDisplayEvaluators below.
        const CEntityKey writer = Writer(Group({}), m_path);
        {
            // The block ends the write access before the evaluator is made from the same writer.
            CEntityHolderW<CPlanBase> plan;
            plan.Attach(&Database(), writer);
            plan->FindParameter(DrawType)->defaultText = std::to_string(drawType);
        }
        EvaBitmapWriterPlan evaluator(Database(), writer);
        std::vector<EvaluatorHolder<EvaTessBaseCollection>> evaluators;
        SViewExtents extents;
        LiveWorkUnit unit;
        ASSERT_TRUE(
            evaluator.CollectDisplayEvaluators(plans, evaluators, extents, {0, 0, 0, 1}, unit));
        // The boundaries plan draws nothing.
        ASSERT_EQ(evaluators.size(), 3u);
        // The evaluators stand in the order of the plans. Only the tessellated surface follows the
        // draw type, for example mode 14 for type 4; the stock model stays at 13 and the passes at
        // 4.
        EXPECT_EQ(evaluators[0]->GetPrimaryMode(), BitmapDrawTypeMode(drawType));
        EXPECT_EQ(evaluators[0]->GetSecondaryMode(), 13);
        EXPECT_EQ(evaluators[1]->GetPrimaryMode(), 13);
        EXPECT_EQ(evaluators[2]->GetPrimaryMode(), 4);
        EXPECT_EQ(extents.count, 6);
        EXPECT_FLOAT_EQ(extents.range[0], 0);
        EXPECT_FLOAT_EQ(extents.range[1], 1);
        EXPECT_FLOAT_EQ(extents.range[4], 0);
        EXPECT_FLOAT_EQ(extents.range[5], 1);
    }
}

TEST_F(BitmapWriterPlanTest, AnEmptyPlanOfPlansWritesNoFile)
{
    // The run counts as a success although there is nothing to draw, so a true result alone
    // doesn't tell a caller that a picture exists.
    EXPECT_TRUE(Run(Writer(Group({}), m_path)));
    EXPECT_FALSE(fs::exists(m_path));
}

// 600 x 450 pixels: the unit square fills the height, 450 pixels wide in
// the middle; a line across it at its height keeps the scale.
TEST_F(BitmapWriterPlanTest, AUnitSquareFromTheTopAndALineOverIt)
{
    const CEntityKey surfaces =
        Surfaces(kTypeSurfaceTessellationPlan, {MakeTwoTriangleSurface(Database())});
    const SPNGPicture square = RunAndRead(Group({surfaces}));
    ASSERT_EQ(square.width, 600u);
    ASSERT_EQ(square.height, 450u);
    // The pixel checks below index into this buffer, so the test stops here if it is empty.
    ASSERT_FALSE(square.rgb.empty());
    EXPECT_EQ(square.fileFormat, static_cast<std::uint32_t>(PNG_FORMAT_RGB));
    EXPECT_EQ(square.At(10, 225), kBackground);
    EXPECT_EQ(square.At(60, 225), kBackground);
    // Walks the middle row and keeps the first and last column that differ from the background; -1
    // stands for none found yet.
    int first = -1, last = -1;
    for (int column = 0; column < 600; ++column)
        if (square.At(column, 225) != kBackground) {
            first = first < 0 ? column : first;
            last = column;
        }
    // The margin on each side is (600 - 450) / 2 = 75 pixels, so the square runs from column 75 to
    // 75 + 450 - 1 = 524. One pixel is allowed for rounding at the edges.
    EXPECT_NEAR(first, 75, 1);
    EXPECT_NEAR(last, 524, 1);

    // Runs from 0.1 to 0.9 across the square, inside its outline, so the two pictures can be
    // compared pixel by pixel.
    const CEntityKey line = Passes({Line({0.1f, 0.5f, 1}, {0.9f, 0.5f, 1})});
    const SPNGPicture both = RunAndRead(Group({surfaces, line}));
    ASSERT_EQ(both.rgb.size(), square.rgb.size());
    int changed = 0;
    for (int row = 0; row < 450; ++row)
        for (int column = 0; column < 600; ++column)
            if (both.At(column, row) != square.At(column, row)) {
                ++changed;
                // Height 0.5 falls on the middle row, 225. A change further than 3 rows away would
                // mean that the line also disturbed the square.
                EXPECT_LE(std::abs(row - 225), 3) << column << ", " << row;
            }
    // At 450 pixels to the unit, a line of length 0.8 covers about 360 columns, so 300 leaves some
    // room.
    EXPECT_GE(changed, 300);
}

TEST_F(BitmapWriterPlanTest, AFailedEncodingKeepsTheTargetAndFailsThePlan)
{
    const CEntityKey surfaces =
        Surfaces(kTypeSurfaceTessellationPlan, {MakeTwoTriangleSurface(Database())});
    // Written and closed before the run, so that the writer finds an existing target.
    std::ofstream(m_path, std::ios::binary) << "the old picture";
    EXPECT_FALSE(Run<EvaFailingEncoder>(Writer(Group({surfaces}), m_path)));
    EXPECT_EQ(ReadWhole(m_path), "the old picture");
    // Searching from position 0 backwards makes rfind a test for a leading "VLD". No file with
    // such a name may stay in the folder after the failure.
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder.Path()))
        EXPECT_EQ(entry.path().filename().string().rfind("VLD", 0), std::string::npos)
            << entry.path();
}

TEST_F(BitmapWriterPlanTest, TheRunLeavesTheDatabaseAsItFoundIt)
{
    const CEntityKey surfaces =
        Surfaces(kTypeSurfaceTessellationPlan, {MakeTwoTriangleSurface(Database())});
    const CEntityKey writer = Writer(Group({surfaces}), m_path, "[r: 0, 0, 0]", true);
    // Both states are needed: a run that sets the flag shows up only when it starts as false, and
    // a run that clears it only when it starts as true.
    for (const bool modified : {false, true}) {
        SCOPED_TRACE(modified);
        Database().SetModified(modified);
        // Taken before the run and compared as a list afterwards, so a colour that the run adds
        // and leaves behind would be noticed, as would one it removes.
        const EntityList colours = Database().GetEntityStore().GetKeysOfType(kTypeColorDefinition);
        ASSERT_TRUE(Run(writer));
        EXPECT_EQ(Database().IsModified(), modified);
        EXPECT_EQ(Database().GetEntityStore().GetKeysOfType(kTypeColorDefinition).Elements(),
                  colours.Elements());
    }
}

// A point and a line have no area: the picture is still drawn at a finite
// scale, and nothing at all gives the box about the origin.
TEST_F(BitmapWriterPlanTest, MembersWithoutAreaDrawAtAFiniteScale)
{
    // Both ends are the same point, so the extents have no size in any direction.
    const CEntityKey point = Passes({Line({2, 3, 4}, {2, 3, 4})});
    const CEntityKey line = Passes({Line({0, 0, 0}, {10, 0, 0})});
    const CEntityKey nothing = Plan(kTypeBoundariesPlan, kNoEntity);
    for (const CEntityKey member : {point, line, nothing}) {
        const CEntityKey writer = Writer(Group({member}), m_path, "[r: 0, 0, 0]", true);
        // Built here and not through Run, because the scale and offset are asked of the evaluator
        // after Evaluate.
        EvaBitmapWriterPlan evaluator(Database(), writer);
        LiveWorkUnit unit;
        ASSERT_TRUE(evaluator.Evaluate(&unit));
        // Dividing the picture size by an extent of zero would give an infinite scale, which this
        // and the offset checks would catch.
        EXPECT_TRUE(std::isfinite(evaluator.LastScale()));
        EXPECT_GT(evaluator.LastScale(), 0);
        EXPECT_TRUE(std::isfinite(evaluator.LastOffset().x));
        EXPECT_TRUE(std::isfinite(evaluator.LastOffset().y));
        EXPECT_TRUE(fs::exists(m_path));
    }
}

TEST_F(BitmapWriterPlanTest, ATargetOutsideTheAllowedFoldersFailsNamingIt)
{
    const CEntityKey surfaces =
        Surfaces(kTypeSurfaceTessellationPlan, {MakeTwoTriangleSurface(Database())});
    const CEntityKey writer = Writer(Group({surfaces}), "/usr/kavrel-picture.png");
    // A failed encoding makes Run return false; this failure is instead caught by its message,
    // which has to name the path.
    const std::string failure = FailureText([&] { Run(writer); });
    EXPECT_NE(failure.find("/usr/kavrel-picture.png"), std::string::npos) << failure;
    EXPECT_FALSE(fs::exists("/usr/kavrel-picture.png"));
}
