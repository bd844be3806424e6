/*
 * Tests the plan that turns a text and a font into IGES curves, one composite for each glyph
 * contour. The fixture makes a plan in a database, runs its evaluator and reads the result back as
 * keys: MakePlan gives the plan, Run evaluates it, Geometry lists its composites and Members
 * reduces a composite to end points and types. Geometry is read after the Run that fills it.
 * Further tests pass hand-made outlines straight to the evaluator, look up font files, cut a font
 * short, save and load the record, and start the plan from a macro through the scheduler.
 */
#include "plans/DataExchange/FontGeometryPlan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Database/MemoryArchive.h"
#include "IGES/IGESCompositeCurve.h"
#include "IGES/IGESCopiousData.h"
#include "IGES/IGESRationalBSplineCurve.h"
#include "IGES/IGESSimpleCurves.h"
#include "Macro/RunMacroFile.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/PlanScheduler.h"

namespace {
using namespace FontGeometryParam;
namespace fs = std::filesystem;

// FindFontFile has to return this very path for an unknown face, and the cut copies are made from
// it, so the tests need DejaVu Sans installed here.
const fs::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Font units per em in DejaVu Sans. Scale divides by it, and a line break lowers the text by this
// many scaled units.
constexpr std::int32_t kEm = 2048;

struct SEnds
{
    Cxyz<double> first, last;
    std::int32_t type;
};

class FontGeometryPlanTest : public ::testing::Test
{
protected:
    CEntityDatabase& Database() { return m_logged.database; }

    // The text goes between the quotes as it stands, so a caller writes escapes as the parameter
    // text has them: "A\\r\\nB" in C++ leaves backslashes and letters for the plan to resolve. A
    // positive height is in points, a negative one in pixels.
    CEntityKey MakePlan(const std::string& text, std::int32_t height = 10,
                        const std::string& face = "Tahoma")
    {
        CEntityKey key = kNoEntity;
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions return without a value and
        // so compile only in void functions.
        EXPECT_TRUE(Database().CreateEntity(kTypeFontGeometryPlan, key));
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&Database(), key);
        plan->FindParameter(Text)->defaultText = "\"" + text + "\"";
        plan->FindParameter(FontHeight)->defaultText = std::to_string(height);
        plan->FindParameter(FontFaceName)->defaultText = "\"" + face + "\"";
        // The evaluator passed here belongs to the scratch plan, not to the plan being set up.
        plan->CreateOutputs(Scratch());
        return key;
    }

    // A failure can show in two ways: as false, which the bitmap font gives, or as an exception,
    // which the cut fonts may raise.
    bool Run(CEntityKey plan)
    {
        return EvaFontGeometryPlan(Database(), plan).EvaluateAndCommit(nullptr);
    }

    // Goes from the plan to its output key to the collection. The inner scope ends the hold on the
    // plan before the collection is opened, and the members are returned by value, so the list
    // outlives the collection's holder.
    std::vector<CEntityKey> Geometry(CEntityKey plan)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderR<CPlanBase> read(&Database(), plan);
            key = read->FindOutputKey(FontGeometryParam::Geometry);
        }
        CEntityHolderR<CEntityCollection> collection(&Database(), key);
        return collection->GetMembers().Elements();
    }

    // An evaluator for the plans' output set-up, over a plan of its own.
    EvaPlan& Scratch()
    {
        // Made at the first call and kept for the rest of the test. The database therefore holds
        // one plan more than the test asked for, which CurveCount does not notice.
        if (!m_scratch) {
            CEntityKey key = kNoEntity;
            EXPECT_TRUE(Database().CreateEntity(kTypeFontGeometryPlan, key));
            m_scratch = std::make_unique<EvaPlan>(Database(), key, EvaPlan::SInteractive{});
        }
        return *m_scratch;
    }

    std::int32_t TypeOf(CEntityKey key) { return Database().GetEntityStore().GetEntityType(key); }

    // Counts composites, copious data, lines and rational B-splines in the whole database, so a
    // curve that was created but never joined to a plan's Geometry still shows up.
    std::size_t CurveCount()
    {
        std::size_t n = 0;
        for (const std::int32_t type : {102, 106, 110, 126})
            n += Database().GetEntityStore().GetKeysOfType(type).Size();
        return n;
    }

    // The members of a composite with their end points; z must be 0.
    std::vector<SEnds> Members(CEntityKey composite)
    {
        std::vector<CEntityKey> keys;
        {
            CEntityHolderR<IGESCompositeCurve> read(&Database(), composite);
            keys = read->curveKeys;
        }
        std::vector<SEnds> ends;
        for (const CEntityKey key : keys) {
            const std::int32_t type = TypeOf(key);
            if (type == kTypeIGESCopiousData) {
                CEntityHolderR<IGESCopiousData> data(&Database(), key);
                // With IP 1 the points are x, y pairs sharing the one depth ZT, so ZT serves as z
                // for both ends.
                EXPECT_EQ(data->IP, 1);
                EXPECT_EQ(data->ZT, 0);
                ends.push_back({{data->X.front(), data->Y.front(), data->ZT},
                                {data->X.back(), data->Y.back(), data->ZT},
                                type});
            } else if (type == kTypeIGESRationalBSplineCurve) {
                CEntityHolderR<IGESRationalBSplineCurve> curve(&Database(), key);
                for (const double z : curve->Z)
                    EXPECT_EQ(z, 0);
                // The first and last control points are the curve's ends only if its knots are
                // clamped there, as in a single Bezier arc. The check for closed chains rests on
                // this.
                ends.push_back({{curve->X.front(), curve->Y.front(), 0},
                                {curve->X.back(), curve->Y.back(), 0},
                                type});
            } else if (type == kTypeIGESLine) {
                CEntityHolderR<IGESLine> line(&Database(), key);
                EXPECT_EQ(line->Z1, 0);
                EXPECT_EQ(line->Z2, 0);
                ends.push_back({{line->X1, line->Y1, 0}, {line->X2, line->Y2, 0}, type});
            } else {
                // Nothing is added for such a member, so the list comes back shorter than the
                // composite.
                ADD_FAILURE() << "member of type " << type;
            }
        }
        return ends;
    }

    // Each composite runs on from member to member and closes.
    void ExpectClosedChains(const std::vector<CEntityKey>& composites)
    {
        for (const CEntityKey composite : composites) {
            // A failed ASSERT leaves only this helper; the calling test goes on with its next
            // statement.
            ASSERT_EQ(TypeOf(composite), kTypeIGESCompositeCurve);
            const std::vector<SEnds> members = Members(composite);
            ASSERT_FALSE(members.empty());
            for (std::size_t i = 0; i < members.size(); ++i) {
                // The index wraps, so the last member is compared with the first: of three
                // members, i = 2 gives (2 + 1) % 3 = 0. A single member is compared with itself,
                // as a polyline closed on its own needs.
                const SEnds& next = members[(i + 1) % members.size()];
                EXPECT_NEAR(members[i].last.x, next.first.x, 1e-12) << i;
                EXPECT_NEAR(members[i].last.y, next.first.y, 1e-12) << i;
            }
        }
    }

    // Members are destroyed in reverse order: m_scratch goes before the database in m_logged that
    // it was built on, and m_settings goes last. Keep this order when adding a member.
    CSettingsSandbox m_settings;
    SCapturedLogDatabase m_logged;
    CScratchFolder m_folder;
    std::unique_ptr<EvaPlan> m_scratch;
};

// The expected size of one font unit: points times 25.4 / 72 are millimetres, divided by the units
// per em. For 10 points that is 3.5278 / 2048, about 0.0017225. The cast through float rounds the
// value; without it the result would differ from FontScale by more than the few last places that
// EXPECT_DOUBLE_EQ allows.
double Scale(std::int32_t height)
{
    return static_cast<double>(static_cast<float>(height * 25.4 * 0.013888889)) / kEm;
}
}  // namespace

TEST_F(FontGeometryPlanTest, TheLetterOIsTwoClosedCompositesOfTheThreeKinds)
{
    const CEntityKey plan = MakePlan("O");
    ASSERT_TRUE(Run(plan));
    const std::vector<CEntityKey> composites = Geometry(plan);
    // The letter has an outer and an inner contour. The height check below takes the first
    // composite as the outer one.
    ASSERT_EQ(composites.size(), 2u);
    ExpectClosedChains(composites);
    // The outer contour spans the glyph's height of about 1.5 em tenths.
    double top = -1e9, bottom = 1e9;
    for (const SEnds& member : Members(composites[0])) {
        top = std::max({top, member.first.y, member.last.y});
        bottom = std::min({bottom, member.first.y, member.last.y});
    }
    // With Scale(10) near 0.0017225 the height must lie between about 1.72 and 3.53, the second
    // being a full em. A mix-up of units, such as inches for millimetres, falls outside.
    EXPECT_GT(top - bottom, 1000 * Scale(10));
    EXPECT_LT(top - bottom, kEm * Scale(10));
}

TEST_F(FontGeometryPlanTest, ALineBreakStartsAtZeroOneEmLower)
{
    const CEntityKey alone = MakePlan("B");
    const CEntityKey broken = MakePlan("A\\r\\nB");
    ASSERT_TRUE(Run(alone));
    ASSERT_TRUE(Run(broken));
    const std::vector<CEntityKey> b = Geometry(alone);
    const std::vector<CEntityKey> ab = Geometry(broken);
    // The contours of A come first, so skipping ab.size() - b.size() composites leaves those of B.
    // This check also keeps the unsigned difference from wrapping.
    ASSERT_GT(ab.size(), b.size());
    const std::size_t skip = ab.size() - b.size();
    for (std::size_t i = 0; i < b.size(); ++i) {
        const std::vector<SEnds> expected = Members(b[i]);
        const std::vector<SEnds> moved = Members(ab[skip + i]);
        ASSERT_EQ(moved.size(), expected.size());
        for (std::size_t k = 0; k < moved.size(); ++k) {
            // x has to match a B set alone, so the break goes back to zero instead of running on
            // after the A. y has to drop by 2048 * Scale(10), about 3.5278.
            EXPECT_NEAR(moved[k].first.x, expected[k].first.x, 1e-12);
            EXPECT_NEAR(moved[k].first.y, expected[k].first.y - kEm * Scale(10), 1e-9);
        }
    }
}

TEST_F(FontGeometryPlanTest, HeightsInPointsAndInPixels)
{
    EXPECT_DOUBLE_EQ(EvaFontGeometryPlan::FontScale(10, kEm, 96), Scale(10));
    // 13 pixels at 96 dpi are 9.75 points, rounded to 10.
    EXPECT_DOUBLE_EQ(EvaFontGeometryPlan::FontScale(-13, kEm, 96), Scale(10));
    // 16 pixels at 96 dpi are 16 * 72 / 96 = 12 points, with nothing to round.
    EXPECT_DOUBLE_EQ(EvaFontGeometryPlan::FontScale(-16, kEm, 96), Scale(12));
    const CEntityKey points = MakePlan("O", 10);
    const CEntityKey pixels = MakePlan("O", -13);
    const CEntityKey twice = MakePlan("O", 20);
    ASSERT_TRUE(Run(points));
    ASSERT_TRUE(Run(pixels));
    ASSERT_TRUE(Run(twice));
    const SEnds a = Members(Geometry(points)[0])[0];
    const SEnds b = Members(Geometry(pixels)[0])[0];
    const SEnds c = Members(Geometry(twice)[0])[0];
    EXPECT_DOUBLE_EQ(a.first.x, b.first.x);
    EXPECT_DOUBLE_EQ(a.first.y, b.first.y);
    EXPECT_NEAR(c.first.x, a.first.x * Scale(20) / Scale(10), 1e-12);
}

TEST_F(FontGeometryPlanTest, QuadraticRunsAndLineEndedContours)
{
    // Each row is one contour in font units. The expected members follow in order: 126 is a
    // spline, 110 a line and 106 a polyline, and starts tells where each of them begins.
    const struct
    {
        const char* what;
        std::vector<std::int64_t> xs, ys;
        std::vector<std::uint8_t> tags;  // 1 on the curve, 0 conic
        std::vector<std::int32_t> types;
        std::vector<Cxyz<double>> starts;
    } table[] = {
        {"two points: one curve and the closing line",
         {0, 10, 20},
         {0, 10, 0},
         {1, 0, 1},
         {126, 110},
         {{0, 0, 0}, {20, 0, 0}}},
        {"three points: two curves meeting at the first two's middle",
         {0, 10, 20, 30},
         {0, 10, 10, 0},
         {1, 0, 0, 1},
         {126, 126, 110},
         {{0, 0, 0}, {15, 10, 0}, {30, 0, 0}}},
        {"lines only: one polyline closed within itself",
         {0, 10, 10, 0},
         {0, 0, 10, 10},
         {1, 1, 1, 1},
         {106},
         {{0, 0, 0}}},
        {"off-curve points only: the start between the last and the first",
         {10, 10, -10, -10},
         {-10, 10, 10, -10},
         {0, 0, 0, 0},
         {126, 126, 126, 126, 110},
         {{0, -10, 0}, {10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, {0, -10, 0}}},
    };
    // An empty text makes no composites, so all that Geometry lists later comes from the rows, one
    // composite for each in table order.
    const CEntityKey plan = MakePlan("");
    ASSERT_TRUE(Run(plan));
    // Two off-curve points in a row imply a curve point halfway between them: (10, 10) and (20,
    // 10) give (15, 10). Without any curve point the contour starts halfway between the last and
    // the first, so (-10, -10) and (10, -10) give (0, -10), and the closing line there begins and
    // ends at the same point.
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        std::vector<std::uint8_t> buffer;
        // A contour is given by the index of its last point: one of 4 points ends at 3.
        const std::int16_t end = static_cast<std::int16_t>(row.xs.size() - 1);
        ASSERT_TRUE(BuildNativeOutline(row.xs, row.ys, row.tags, std::span(&end, 1), buffer));
        const std::size_t before = Geometry(plan).size();
        EvaFontGeometryPlan evaluator(Database(), plan);
        // A zero origin and a scale of 1 keep the results in the row's own numbers, so the start
        // points can be compared exactly.
        ASSERT_TRUE(evaluator.ConvertOutline(buffer, {0, 0, 0}, 1.0));
        const std::vector<CEntityKey> composites = Geometry(plan);
        ASSERT_EQ(composites.size(), before + 1);
        ExpectClosedChains({composites.back()});
        const std::vector<SEnds> members = Members(composites.back());
        ASSERT_EQ(members.size(), row.types.size());
        for (std::size_t i = 0; i < members.size(); ++i) {
            EXPECT_EQ(members[i].type, row.types[i]) << i;
            EXPECT_EQ(members[i].first, row.starts[i]) << i;
        }
    }
    // A line-ended contour repeats its start as its last point.
    {
        // Index 2 is the row of lines only, so reordering the table changes this index. Its 4
        // corners and the repeated start make 5 points.
        CEntityHolderR<IGESCompositeCurve> square(&Database(), Geometry(plan)[2]);
        CEntityHolderR<IGESCopiousData> data(&Database(), square->curveKeys.front());
        EXPECT_EQ(data->N, 5);
    }
}

TEST_F(FontGeometryPlanTest, SpacesAndEmptyTextMakeNothing)
{
    for (const char* text : {"", " ", "   "}) {
        SCOPED_TRACE(text);
        const CEntityKey plan = MakePlan(text);
        // Having nothing to draw counts as success, unlike a font that has no outlines.
        ASSERT_TRUE(Run(plan));
        EXPECT_TRUE(Geometry(plan).empty());
        EXPECT_EQ(CurveCount(), 0u);
    }
}

TEST_F(FontGeometryPlanTest, AFaceIsFoundByItsFamilyAndOthersFallBack)
{
    SFontDescription font;
    // Lower case on purpose of the check: the family is matched without regard to case.
    font.SetFaceName("dejavu sans");
    EXPECT_EQ(fs::path(FindFontFile(font, &Database())).filename(), "DejaVuSans.ttf");
    font.weight = 700;
    EXPECT_EQ(fs::path(FindFontFile(font, &Database())).filename(), "DejaVuSans-Bold.ttf");
    font.SetFaceName("No Such Face Anywhere");
    // The weight is still 700 here, yet the fallback is the regular file and not the bold one.
    EXPECT_EQ(FindFontFile(font, &Database()), kDejaVuSans.string());
    bool logged = false;
    for (const std::string& line : m_logged.window.Texts())
        logged = logged || line.find("No Such Face Anywhere") != std::string::npos;
    EXPECT_TRUE(logged);
    // 40 characters keep 31 and the terminator.
    font.SetFaceName(std::string(40, 'x'));
    EXPECT_EQ(font.FaceName(), std::string(31, 'x'));
}

// A face of bitmaps alone has no outlines: the run fails and makes nothing.
TEST_F(FontGeometryPlanTest, ABitmapOnlyFontFailsWithNothingMade)
{
    // The temporary stream closes the file at the end of this statement, before the font is looked
    // up. Encoding 79 is the letter O, so the plan's character is in the font and the run cannot
    // fail for want of it.
    std::ofstream(m_folder / "tiny.bdf")
        << "STARTFONT 2.1\n"
           "FONT -misc-Tiny-medium-r-normal--8-80-75-75-c-80-iso8859-1\n"
           "SIZE 8 75 75\n"
           "FONTBOUNDINGBOX 8 8 0 0\n"
           "STARTPROPERTIES 2\n"
           "FAMILY_NAME \"Tiny\"\n"
           "FONT_ASCENT 8\n"
           "ENDPROPERTIES\n"
           "CHARS 1\n"
           "STARTCHAR O\n"
           "ENCODING 79\n"
           "SWIDTH 500 0\n"
           "DWIDTH 8 0\n"
           "BBX 8 8 0 0\n"
           "BITMAP\n"
           "3C\n42\n81\n81\n81\n81\n42\n3C\n"
           "ENDCHAR\n"
           "ENDFONT\n";
    ASSERT_TRUE(CRegistrySettings::Instance().WriteString(RegistryKeys().graphicsOptions,
                                                          "FontFolder", m_folder.Path()));
    SFontDescription font;
    font.SetFaceName("Tiny");
    // Makes sure that tiny.bdf is the file found. With the fallback font in its place the run
    // would say nothing about bitmap fonts.
    ASSERT_EQ(fs::path(FindFontFile(font, &Database())).filename(), "tiny.bdf");
    const CEntityKey plan = MakePlan("O", 10, "Tiny");
    EXPECT_FALSE(Run(plan));
    EXPECT_EQ(CurveCount(), 0u);
}

// Cut copies of a real font, found by its family: each run ends with
// curves, a log line or a failure naming FreeType's cause, never a crash.
TEST_F(FontGeometryPlanTest, CutFontFilesNeverCrash)
{
    std::ifstream in(kDejaVuSans, std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A missing font reads as an empty string and stops the test here. The size also keeps
    // whole.size() - 4096 from wrapping.
    ASSERT_GT(whole.size(), 100000u);
    ASSERT_TRUE(CRegistrySettings::Instance().WriteString(RegistryKeys().graphicsOptions,
                                                          "FontFolder", m_folder.Path()));
    for (const std::size_t length :
         {std::size_t{12}, std::size_t{600}, whole.size() / 2, whole.size() - 4096}) {
        SCOPED_TRACE(length);
        // Removing the file first makes a new one instead of truncating the old one in place, so a
        // copy still open from the round before keeps its bytes.
        fs::remove(m_folder / "cut.ttf");
        std::ofstream(m_folder / "cut.ttf", std::ios::binary) << whole.substr(0, length);
        const CEntityKey plan = MakePlan("Oj", 10, "DejaVu Sans");
        // The result of Run is left aside, as true and false are both accepted; only an exception
        // has its text checked for the file's name.
        const std::string failure = FailureText([&] { Run(plan); });
        EXPECT_TRUE(failure == "<no exception>" || failure.find("cut.ttf") != std::string::npos)
            << failure;
    }
}

TEST_F(FontGeometryPlanTest, DefaultsAndRecord)
{
    const std::unique_ptr<CEntityBase> entity =
        CDatabaseFactory::Instance().Create(kTypeFontGeometryPlan);
    auto* plan = dynamic_cast<CFontGeometryPlan*>(entity.get());
    ASSERT_NE(plan, nullptr);
    // The texts are expressions, so a string default carries its own quotes and a number does not.
    EXPECT_EQ(plan->FindParameter(FontFaceName)->defaultText, "\"Tahoma\"");
    EXPECT_EQ(plan->FindParameter(Text)->defaultText, "\"VLD\"");
    EXPECT_EQ(plan->FindParameter(FontHeight)->defaultText, "-11");
    EXPECT_EQ(plan->FindParameter(FontCharSet)->defaultText, "1");
    for (const std::int32_t id : {FontWidth, FontWeight, FontItalic, FontUnderline, FontStrikeout,
                                  FontQuality, FontPitchAndFamily, FontColor})
        EXPECT_EQ(plan->FindParameter(id)->defaultText, "0") << id;

    // Differs from the default "VLD", so finding it after the load shows that it came from the
    // record and not from the newly created plan.
    plan->FindParameter(Text)->defaultText = "\"Engraved\"";
    CMemoryEntityArchive archive;
    plan->Save(archive);
    std::int32_t words[2] = {};
    std::memcpy(words, archive.Bytes().data(), sizeof words);
    // The record opens with its version. The end of this test raises this same word to 2 and
    // expects a refusal.
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], 5);
    CMemoryEntityArchive copy;
    copy.Write(archive.Bytes().data(), archive.Bytes().size());
    const std::unique_ptr<CEntityBase> loaded =
        CDatabaseFactory::Instance().Create(kTypeFontGeometryPlan);
    loaded->Load(copy);
    EXPECT_EQ(dynamic_cast<CPlanBase&>(*loaded).FindParameter(Text)->defaultText, "\"Engraved\"");

    std::vector<std::uint8_t> bytes = archive.Bytes();
    const std::int32_t two = 2;
    // Only the first four bytes change and the rest stays a valid record, so the refusal can be
    // due to the version alone.
    std::memcpy(bytes.data(), &two, 4);
    CMemoryEntityArchive wrong;
    wrong.Write(bytes.data(), bytes.size());
    const std::unique_ptr<CEntityBase> refused =
        CDatabaseFactory::Instance().Create(kTypeFontGeometryPlan);
    EXPECT_EQ(FailureText([&] { refused->Load(wrong); }), kArchiveNewerVersionText);
}

// A macro makes the letter with CreatePlan, as a user's job does, and the
// queue runs it.
TEST_F(FontGeometryPlanTest, AMacroMakesTheLetterThroughCreatePlan)
{
    const fs::path macro = m_folder / "letter.mco";
    // There are two layers of escapes: C++ writes "\"O\"" into the macro, which reads it as the
    // letter with its quotes, the same parameter text that MakePlan("O") sets.
    std::ofstream(macro) << "entityList main(const entity& ekTarget, const entityList& elPlans)\n"
                            "{\n"
                            "    return [e: CreatePlan(5162, [s: ], [e: ], [s: \"Text\", "
                            "\"FontHeight\"], [s: \"\\\"O\\\"\", \"10\"], false)];\n"
                            "}\n";
    CPlanScheduler& queue = Database().GetPlanScheduler();
    EntityList inputs(false), made(false);
    ASSERT_TRUE(RunMacroFile(&Database(), macro.string(), "main", kNoEntity, inputs, made));
    // Polls every 10 ms for at most a minute, by a clock that cannot be set back. A queue that
    // does not finish fails the assertion after the loop instead of hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!queue.IsAllFinished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(queue.IsAllFinished());
    ASSERT_EQ(made.Size(), 1u);
    const CEntityKey plan = made.Elements()[0];
    EXPECT_EQ(TypeOf(plan), kTypeFontGeometryPlan);
    const std::vector<CEntityKey> composites = Geometry(plan);
    ASSERT_EQ(composites.size(), 2u);
    ExpectClosedChains(composites);

    // The same letter made directly has the same curves.
    const CEntityKey direct = MakePlan("O");
    ASSERT_TRUE(Run(direct));
    const std::vector<CEntityKey> same = Geometry(direct);
    ASSERT_EQ(same.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::vector<SEnds> a = Members(composites[i]), b = Members(same[i]);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(a[k].type, b[k].type);
            EXPECT_EQ(a[k].first, b[k].first);
        }
    }
}
