/*
 * Checks how the axis triad is drawn without an OpenGL context, by giving CAxisTriad a target that
 * records the calls made to it. A test opens a settings sandbox, writes the axis options it needs,
 * lets the settings be read back, and draws one triad into the recorder. It then counts the
 * recorded steps, compares their points and looks at their order. The sandbox has to exist before
 * the settings are written or read.
 */
#include "plans/DataExchange/BitmapAxisTriad.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Support/ScratchFolder.h"

namespace {
// What the triad asked of its target, a call a record.
struct SStep
{
    enum EKind
    {
        kLine,
        kTriangle,
        kLetter,
        kPush,
        kPop,
        kDepthFunction,
        kDepthWrites,
        kStipple,
        kBuildLetters
    } kind;
    std::vector<Cxyz<float>> points;
    // The meaning depends on the kind: the list id of a letter, the flag of a push or of depth
    // writes, the depth function, or the stipple factor. It stays 0 for the other kinds.
    std::uint32_t value = 0;
    std::uint32_t pattern = 0;
};

class CRecordingTriadTarget final : public IAxisTriadTarget
{
public:
    void Line(const Cxyz<float>& a, const Cxyz<float>& b) override
    {
        steps.push_back({SStep::kLine, {a, b}});
    }
    void Triangle(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c) override
    {
        steps.push_back({SStep::kTriangle, {a, b, c}});
    }
    // The size has no field of its own and travels as the x of a second point, so points[0] is the
    // position and points[1].x the size. The rotation and the metrics are not recorded.
    void Letter(const Cxyz<float>& position, std::int32_t listId, float size, const Quaternion&,
                const SGlyphMetrics&) override
    {
        steps.push_back(
            {SStep::kLetter, {position, {size, 0, 0}}, static_cast<std::uint32_t>(listId)});
    }
    void PushAttributes(bool lines) override { steps.push_back({SStep::kPush, {}, lines}); }
    void PopAttributes() override { steps.push_back({SStep::kPop, {}}); }
    void DepthFunction(std::uint32_t function) override
    {
        steps.push_back({SStep::kDepthFunction, {}, function});
    }
    void DepthWrites(bool on) override { steps.push_back({SStep::kDepthWrites, {}, on}); }
    void LineStipple(std::int32_t factor, std::uint16_t pattern) override
    {
        steps.push_back({SStep::kStipple, {}, static_cast<std::uint32_t>(factor), pattern});
    }
    // Gives one answer for any id: no list exists until BuildLetterLists has run, and from then on
    // all of them do. This lets a test see that the lists are built once and not again for the
    // next letter.
    bool HasLetterList(std::int32_t) override { return built; }
    void BuildLetterLists(const std::array<char, 3>&, const std::array<std::int32_t, 3>&,
                          std::array<SGlyphMetrics, 3>&) override
    {
        built = true;
        steps.push_back({SStep::kBuildLetters, {}});
    }

    std::size_t Count(SStep::EKind kind) const
    {
        std::size_t n = 0;
        for (const SStep& step : steps)
            n += step.kind == kind;
        return n;
    }
    // Returns null when there is no such step. The pointer leads into the steps vector, so it is
    // valid only while the target lives and records nothing more; two such pointers can be
    // compared to see which step came first.
    const SStep* First(SStep::EKind kind) const
    {
        for (const SStep& step : steps)
            if (step.kind == kind)
                return &step;
        return nullptr;
    }

    std::vector<SStep> steps;
    bool built = false;
};

// A 600 x 450 picture at 4 pixels a millimetre and scale 1: 150 x 112.5 mm,
// so the unfixed axes are 0.45 x 112.5 long.
SAxisTriadView TopView()
{
    // Members not set here, the offset among them, keep their defaults. Tests that need an offset
    // change their own copy.
    SAxisTriadView view;
    view.width = 600;
    view.height = 450;
    view.pixelsPerMmX = view.pixelsPerMmY = 4;
    view.scale = 1;
    return view;
}

struct SValue
{
    const char* name;
    std::int32_t integer;
    float real;  // for the float values, when integer is -9999
};
// Marks an entry whose value is in the float member, so -9999 itself cannot be written as an
// integer setting.
constexpr std::int32_t kReal = -9999;
// The unfixed axis length of the view and its tick limit L - 2s.
constexpr float kLength = 0.45f * 112.5f;
// With L = 50.625 the head size s is 1.6875, so the limit is 50.625 - 3.375 = 47.25.
constexpr float kLimit = kLength - 2 * (kLength * 0.033333335f);

// Writes the values, reads the settings back and draws one triad. The caller must already hold a
// CSettingsSandbox, and options it does not list keep their defaults.
CRecordingTriadTarget Drawn(std::initializer_list<SValue> values,
                            const SAxisTriadView& view = TopView())
{
    for (const SValue& v : values) {
        const CString& key = RegistryKeys().axesOptions;
        if (v.integer == kReal)
            EXPECT_TRUE(CGLBaseAppSettings::Instance().WriteFloat(key, v.name, v.real));
        else
            EXPECT_TRUE(CGLBaseAppSettings::Instance().WriteInt(key, v.name, v.integer));
    }
    CRecordingTriadTarget target;
    // The settings are read here, after the loop, so that the triad sees the values just written.
    CAxisTriad triad(SAxisTriadSettings::Read(), target);
    triad.Draw(view, {'X', 'Y', 'Z'});
    return target;
}

// False as soon as one coordinate is NaN or infinite.
bool Finite(const Cxyz<float>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
}  // namespace

TEST(BitmapAxisTriad, WithoutSettingsTheDefaults)
{
    CSettingsSandbox sandbox;
    const SAxisTriadSettings read = SAxisTriadSettings::Read();
    EXPECT_EQ(read.origin, 0);
    // Depth 2 is the mode that draws the axes twice, so tests that count lines set the depth to 0
    // themselves.
    EXPECT_EQ(read.depth, 2);
    EXPECT_FALSE(read.fixedLength);
    EXPECT_FLOAT_EQ(read.length, 20);
    EXPECT_TRUE(read.lettering);
    EXPECT_FALSE(read.graticule);
    EXPECT_FLOAT_EQ(read.graticuleDistance, 5);
}

TEST(BitmapAxisTriad, DepthModes)
{
    const struct
    {
        std::int32_t depth;
        std::size_t lines;  // 3 axes, drawn once or twice
        bool stippled;
        bool overEverything;
    } table[] = {{0, 3, false, false},
                 {1, 3, false, true},
                 {2, 6, true, false},
                 {5, 6, true, false},
                 {-1, 6, true, false}};
    // The rows for 5 and -1 show that a depth outside 0 to 2 is drawn like 2.
    for (const auto& row : table) {
        SCOPED_TRACE(row.depth);
        CSettingsSandbox sandbox;
        const CRecordingTriadTarget target = Drawn({{"Depth", row.depth, 0}});
        EXPECT_EQ(target.Count(SStep::kLine), row.lines);
        // An axis has one head triangle a pass and the graticule is off by default, so triangles
        // and lines come out equal in number.
        EXPECT_EQ(target.Count(SStep::kTriangle), row.lines);
        const SStep* stipple = target.First(SStep::kStipple);
        const SStep* function = target.First(SStep::kDepthFunction);
        EXPECT_EQ(stipple != nullptr, row.stippled);
        if (row.stippled) {
            EXPECT_EQ(stipple->value, 4u);
            EXPECT_EQ(stipple->pattern, 0xAAAAu);
            ASSERT_NE(function, nullptr);
            // GL_GEQUAL passes fragments whose depth is not less than the stored one, so in the
            // usual depth range the stippled pass shows what lies behind the model.
            EXPECT_EQ(function->value, static_cast<std::uint32_t>(GL_GEQUAL));
            // The second pass comes after the stipple, under pushed line
            // attributes that are popped again.
            EXPECT_EQ(target.steps.back().kind, SStep::kPop);
        }
        if (row.overEverything) {
            ASSERT_NE(function, nullptr);
            EXPECT_EQ(function->value, static_cast<std::uint32_t>(GL_ALWAYS));
            // Pushed before the first axis, popped after the last.
            EXPECT_LT(target.First(SStep::kPush), target.First(SStep::kLine));
            EXPECT_EQ(target.steps.back().kind, SStep::kPop);
        }
        if (!row.stippled && !row.overEverything) {
            EXPECT_EQ(function, nullptr);
        }
    }
}

TEST(BitmapAxisTriad, OriginLengthAndSize)
{
    const struct
    {
        const char* what;
        std::initializer_list<SValue> values;
        Cxyz<float> origin;
        float length;
    } table[] = {
        {"origin 7 is the model origin", {{"Origin", 7, 0}}, {0, 0, 0}, 0.45f * 112.5f},
        {"fixed length", {{"FixedLengthBool", 1, 0}, {"Length", kReal, 20}}, {0, 0, 0}, 20},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        CSettingsSandbox sandbox;
        SAxisTriadView view = TopView();
        // The offset is not zero, so an origin wrongly taken from the view would not come out as
        // 0, 0, 0 in these rows.
        view.offset = {-5, -6, -7};
        const CRecordingTriadTarget target = Drawn(row.values, view);
        const SStep* axis = target.First(SStep::kLine);
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(axis->points[0], row.origin);
        EXPECT_NEAR(axis->points[1].x, row.origin.x + row.length, 1e-4);
        // The head is s = L / 30 long and 2 x 0.476 s wide.
        const float s = row.length / 30;
        const SStep* head = target.First(SStep::kTriangle);
        ASSERT_NE(head, nullptr);
        EXPECT_NEAR(head->points[1].x, row.origin.x + row.length - s, 1e-4);
        EXPECT_NEAR(std::abs(head->points[1].y - head->points[2].y), 2 * 0.47619049f * s, 1e-4);
        const SStep* letter = target.First(SStep::kLetter);
        ASSERT_NE(letter, nullptr);
        EXPECT_NEAR(letter->points[1].x, 2.5f * s, 1e-5);
    }
    // Origin 1 is the point seen at the picture centre, at the model
    // origin's depth.
    CSettingsSandbox sandbox;
    SAxisTriadView view = TopView();
    view.offset = {-5, -6, -7};
    const CRecordingTriadTarget centred = Drawn({{"Origin", 1, 0}}, view);
    // The x and y of the offset come back negated, while z is 0 and not 7.
    EXPECT_EQ(centred.First(SStep::kLine)->points[0], (Cxyz<float>{5, 6, 0}));
}

TEST(BitmapAxisTriad, LetteringAndGraticule)
{
    // Depth 0 draws an axis once, so lines beyond the first three are ticks. Ticks of 10 fall at
    // 10, 20, 30 and 40, as 50 is past the limit of 47.25, which makes 3 + 3 * 4 = 15 lines. A
    // distance of 0 would never reach the limit, so the count of 1001 an axis is what ends it. A
    // distance equal to the limit already draws no tick.
    const struct
    {
        const char* what;
        std::initializer_list<SValue> values;
        std::size_t letters;
        std::size_t lines;
    } table[] = {
        {"no letters", {{"Lettering", 0, 0}, {"Depth", 0, 0}}, 0, 3},
        {"ticks of 10 on 50.625 mm axes",
         {{"GraticuleBool", 1, 0}, {"GraticuleDistance", kReal, 10}, {"Depth", 0, 0}},
         3,
         3 + 3 * 4},
        {"ticks every 0 stop at 1001",
         {{"GraticuleBool", 1, 0}, {"GraticuleDistance", kReal, 0}, {"Depth", 0, 0}},
         3,
         3 + 3 * 1001},
        {"a distance of at least L - 2s draws none",
         {{"GraticuleBool", 1, 0}, {"GraticuleDistance", kReal, kLimit}, {"Depth", 0, 0}},
         3,
         3},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        CSettingsSandbox sandbox;
        const CRecordingTriadTarget target = Drawn(row.values);
        EXPECT_EQ(target.Count(SStep::kLetter), row.letters);
        // One build serves the three letters, and with lettering off the lists are not built at
        // all.
        EXPECT_EQ(target.Count(SStep::kBuildLetters), row.letters ? 1u : 0u);
        EXPECT_EQ(target.Count(SStep::kLine), row.lines);
    }
}

// From the top the Z axis points at the viewer: its head and ticks collapse
// onto the axis, and nothing is NaN.
TEST(BitmapAxisTriad, AnAxisPointingAtTheViewer)
{
    CSettingsSandbox sandbox;
    const CRecordingTriadTarget target =
        Drawn({{"GraticuleBool", 1, 0}, {"GraticuleDistance", kReal, 10}, {"Depth", 0, 0}});
    for (const SStep& step : target.steps)
        for (const Cxyz<float>& p : step.points)
            EXPECT_TRUE(Finite(p));
    std::vector<const SStep*> triangles;
    for (const SStep& step : target.steps)
        if (step.kind == SStep::kTriangle)
            triangles.push_back(&step);
    // Axes are drawn in the order X, Y, Z, so index 2 below is the head of the Z axis.
    ASSERT_EQ(triangles.size(), 3u);
    const float length = 0.45f * 112.5f;
    for (const Cxyz<float>& p : triangles[2]->points)
        EXPECT_EQ(p, (Cxyz<float>{0, 0, length}));
    // The Z axis comes last and its letter is followed by its four ticks, so the letter is the
    // fifth step from the end. This holds because depth 0 adds no closing pop.
    const SStep& zLetter = target.steps[target.steps.size() - 1 - 4];
    ASSERT_EQ(zLetter.kind, SStep::kLetter);
    EXPECT_FLOAT_EQ(zLetter.points[0].x, 0);
    EXPECT_FLOAT_EQ(zLetter.points[0].y, 0);
}
