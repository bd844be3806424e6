/*
 * Checks the calculations, texts, comparisons and catalogue look-ups of cutters, holders, tools
 * and materials without a manager. Outlines are flat lists of diameter and height pairs, and much
 * of the arithmetic depends on reading them in twos. Look-ups go through CTestCatalogues, which
 * answers them from hand-filled items while it lives, so a test declares it before the first
 * look-up. Dialogs and plans are replaced by small classes that record what is written to them or
 * supply fixed parameters. Units and decimal places are global, so a test that changes them has to
 * put them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Core/DecimalSettings.h"
#include "Core/Exceptions.h"
#include "Core/NumberText.h"
#include "Machining/Tools/HolderJoin.h"
#include "Machining/Tools/Material.h"
#include "Machining/Tools/ToolCatalogueLookup.h"
#include "Machining/Tools/ToolDefinitions.h"
#include "Machining/Tools/ToolParameters.h"
#include "Support/TestToolCatalogues.h"

namespace {
RealList Reals(std::initializer_list<double> values)
{
    RealList list;
    for (const double value : values)
        list.Add(value);
    return list;
}

// The body list holds the pairs (10, 0) and (10, 20), with heights counted from the top of the
// flutes. The total length is therefore 30 + 20 = 50, the number seen in descriptions and in the
// dialog.
CCutterDefinition BallNose()
{
    CCutterDefinition cutter;
    cutter.ToolToolType = kToolTypeBallNose;
    cutter.ToolCutterDiameter = 10;
    cutter.ToolCornerRadius = 5;
    cutter.ToolFluteLength = 30;
    cutter.ToolBodyDefinition = Reals({10, 0, 10, 20});
    return cutter;
}

CCutterDefinition Drill()
{
    CCutterDefinition drill;
    drill.ToolToolType = kToolTypeDrill;
    // Half the point angle: descriptions and dialogs show 2 x 59 = 118 degrees.
    drill.ToolTaperAngle = 59;
    drill.ToolBodyDefinition = Reals({6, 0, 6, 40});
    drill.CutterName = "D6";
    return drill;
}

// Lengths shown in inches while it lives.
struct SInchUnits
{
    SInchUnits() { LengthUnitIndex = 1; }
    // Done in the destructor so that the global unit also goes back when a test is left early. It
    // is set to 0, not to the value found before, so these objects can't be nested.
    ~SInchUnits() { LengthUnitIndex = 0; }
};

StringList Names(std::initializer_list<const char*> names)
{
    StringList list;
    for (const char* name : names)
        list.Add(name);
    return list;
}

IntList Numbers(std::initializer_list<int> numbers)
{
    IntList list;
    for (const int number : numbers)
        list.Add(number);
    return list;
}
}  // namespace

TEST(CCutterDefinition, ClassifyToolType)
{
    struct Case
    {
        const char* name;
        double diameter, radius, taper;
        std::int32_t type;
    };
    // A radius of half the diameter makes a ball, 0 an end mill, and anything between a toroidal
    // cutter; a taper picks the tapered counterpart. With diameter 10, a radius of 4.9995 is
    // 0.0005 short of 5 and still counts as a ball.
    const Case cases[] = {
        {"ball", 10, 5, 0, kToolTypeBallNose},
        {"ball within the match", 10, 4.9995, 0, kToolTypeBallNose},
        {"toroidal", 10, 2, 0, kToolTypeToroidal},
        {"end mill", 10, 0, 0, kToolTypeEndMill},
        {"negative radius", 10, -1, 0, kToolTypeNone},
        {"tapered end mill", 10, 0, 5, kToolTypeTaperedEndMill},
        {"tapered toroidal", 10, 2, 5, kToolTypeTaperedToroidal},
        {"tapered ball", 10, 5, 5, kToolTypeTaperedBallNose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCutterDefinition cutter;
        cutter.ToolCutterDiameter = c.diameter;
        cutter.ToolCornerRadius = c.radius;
        cutter.ToolTaperAngle = c.taper;
        EXPECT_EQ(cutter.ClassifyToolType(), c.type);
    }
}

TEST(CCutterDefinition, MeasuresOfATaperedBallAndADrill)
{
    CCutterDefinition tapered = BallNose();
    tapered.ToolToolType = kToolTypeTaperedBallNose;
    tapered.ToolTaperAngle = 10;
    // The cone touches the ball at radius 5 x cos 10 = 4.9240 and height 5 - 5 x sin 10 = 4.1318.
    // The remaining 25.8682 of the flute length widens it by 25.8682 x tan 10 = 4.5613, so the top
    // radius is 9.4853 and the diameter twice that.
    EXPECT_NEAR(tapered.GetTopDiameter(), 18.970615, 1e-6);
    EXPECT_EQ(BallNose().GetTopDiameter(), 10.0) << "no taper: the diameter itself";

    const CCutterDefinition drill = Drill();
    EXPECT_EQ(drill.GetTopDiameter(), 6.0);
    // The tip is a cone over half the diameter: 3 / tan 59 = 1.802582. The body length adds it to
    // the last height, 40.
    EXPECT_NEAR(drill.GetTipLength(), 1.802582, 1e-6);
    EXPECT_NEAR(drill.GetBodyLength(), 41.802582, 1e-6);
    EXPECT_EQ(drill.GetShankDiameter(), 6.0);
}

TEST(CCutterDefinition, BodyLengthWithoutACompletePairIsItsBase)
{
    CCutterDefinition cutter = BallNose();
    // Without a pair the base is left: the flute length of 30 for this cutter. A single value is
    // still not a pair, so {10} gives the same length and a last body diameter of 0.
    cutter.ToolBodyDefinition = Reals({});
    EXPECT_EQ(cutter.GetBodyLength(), 30.0);
    cutter.ToolBodyDefinition = Reals({10});
    EXPECT_EQ(cutter.GetBodyLength(), 30.0);
    EXPECT_EQ(cutter.GetLastBodyDiameter(), 0.0);
    // Two complete pairs and one value over. The length uses the last complete height, 30 + 20 =
    // 50, and the last body diameter is 12, but the shank diameter does read the trailing 14.
    cutter.ToolBodyDefinition = Reals({10, 0, 12, 20, 14});
    EXPECT_EQ(cutter.GetBodyLength(), 50.0) << "the odd trailing value is ignored";
    EXPECT_EQ(cutter.GetLastBodyDiameter(), 12.0);
    EXPECT_EQ(cutter.GetShankDiameter(), 14.0);
}

TEST(CCutterDefinition, Descriptions)
{
    struct Case
    {
        const char* name;
        double xy, z;
        const char* text;
    };
    // The brackets hold diameter x corner radius and the body length, then the thicknesses. Equal
    // ones are written once. When only Z is set, the XY value of 0 has to be written too, or 0.2
    // would read as a thickness in both directions.
    const Case cases[] = {
        {"no thickness", 0, 0, "Ball Nose [10x5 50]"},
        {"equal thicknesses", 0.5, 0.5, "Ball Nose [10x5 50,0.5]"},
        {"only Z", 0, 0.2, "Ball Nose [10x5 50,0,0.2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCutterDefinition cutter = BallNose();
        cutter.ToolThicknessXY = c.xy;
        cutter.ToolThicknessZ = c.z;
        EXPECT_EQ(cutter.GetDescription(), c.text);
    }
    // The two escaped bytes are the degree sign in UTF-8. The x after them is no hexadecimal
    // digit, so it ends the escape and belongs to the text. The length 41.802582 is shown with
    // four decimals.
    EXPECT_EQ(Drill().GetDescription(), "Drill [6,118\xC2\xB0x41.8026] D6");
    CCutterDefinition incomplete = BallNose();
    incomplete.ToolToolType = kToolTypeNone;
    EXPECT_EQ(incomplete.GetDescription(), "");
}

TEST(CCutterDefinition, ImportRowOfABall)
{
    SImportedCutterRow row;
    row.name = "Ball 10";
    row.secondText = "Steel";
    row.diameter = 10;
    row.firstDiameter = row.secondDiameter = 10;
    row.cornerRadius = 5;
    // Heights in the row are measured from the tip, those in the body list from the top of the
    // flutes. So 35 becomes 35 - 25 = 10 and the overall length becomes 80 - 25 = 55.
    row.heights[0] = 35;
    row.overallLength = 80;
    row.fluteLength = 25;
    row.teeth = 2;
    const CCutterDefinition cutter = CCutterDefinition::FromImportRow(row);
    EXPECT_TRUE(cutter.ToolBottomCutting);
    EXPECT_NEAR(cutter.ToolStepOver, 0.3159114, 1e-7);
    EXPECT_EQ(cutter.ToolStepDown, 1.0);
    EXPECT_EQ(cutter.ToolSpindleSpeed, 4774);
    EXPECT_EQ(cutter.ToolCuttingFeedrate, 0.125);
    EXPECT_EQ(cutter.ToolRampDown, 895.0);
    EXPECT_EQ(cutter.ToolToolType, kToolTypeBallNose);
    EXPECT_EQ(cutter.Material, "Steel");
    // The import fills in speeds and feeds but does not mark them as cutting data, so a comparison
    // with another cutter leaves them out.
    EXPECT_FALSE(cutter.HasCuttingData);
    EXPECT_EQ(cutter.ToolBodyDefinition.Elements(), (std::vector<double>{10, 0, 10, 10, 10, 55}));

    // No diameter: no speed, rather than the conversion of an infinity.
    row.diameter = 0;
    row.cornerRadius = 0;
    const CCutterDefinition flat = CCutterDefinition::FromImportRow(row);
    EXPECT_EQ(flat.ToolSpindleSpeed, 0);
    EXPECT_EQ(flat.ToolRampDown, 0.0);
}

// The changes to b pile up from step to step: the speed of 5000 is still there when the later
// checks call the cutters equal, so those results come from the flags and not from equal values.
TEST(CCutterDefinition, EqualityFormsOfTheCallers)
{
    CCutterDefinition a = BallNose();
    a.HasCuttingData = true;
    a.Material = "Steel";
    CCutterDefinition b = a;
    b.Material = "STEEL";
    EXPECT_TRUE(a.IsEqual(b, true, false)) << "materials regardless of case";
    b.ToolSpindleSpeed = 5000;
    EXPECT_FALSE(a.IsEqual(b, false, false));
    EXPECT_TRUE(a.IsEqual(b, false, true)) << "geometry only";
    // One side without cutting data is enough to skip that part of the comparison, and the
    // different speed no longer counts.
    b.HasCuttingData = false;
    EXPECT_TRUE(a.IsEqual(b, false, false)) << "cutting data only when both have it";
    // A difference of 0.0001 already makes the geometry unequal. This is stricter than
    // ClassifyToolType, which accepts 0.0005 when it looks for a ball.
    b.ToolCutterDiameter = 10.0001;
    EXPECT_FALSE(a.IsEqual(b, false, true));
}

TEST(CHolderDefinition, DescriptionAndBottomDiameter)
{
    CHolderDefinition holder;
    EXPECT_EQ(holder.GetDescription(), "");
    // The first pair is a point on the axis with diameter 0. The bottom diameter is taken from the
    // next pair at height 0, which gives 32; the length 80 is the last height.
    holder.ToolHolderDefinition = Reals({0, 0, 32, 0, 32, 80});
    EXPECT_EQ(holder.GetBottomDiameter(), 32.0) << "an outline that starts on the axis";
    EXPECT_EQ(holder.GetDescription(), "[dia: 32 length: 80]");
    // Once there are segments, their names replace the measurements in the description, although
    // the outline is still set.
    holder.Segments.resize(2);
    holder.Segments[0].Name = "SK40";
    holder.Segments[1].Name = "Ext";
    EXPECT_EQ(holder.GetDescription(), "SK40 + Ext");
}

TEST(CHolderDefinition, SegmentsComeFromTheCataloguesInOrder)
{
    {
        // Runs in a block before the test catalogues exist, since look-ups succeed as soon as they
        // do. Failing to find the catalogue gives an empty holder instead of an exception.
        const CHolderDefinition none =
            CHolderDefinition::FromCatalogueItems(Names({"A"}), Numbers({3}));
        EXPECT_TRUE(none.Segments.empty()) << "no catalogue is loaded";
        EXPECT_EQ(none.ToolHolderName, "");
    }
    CTestCatalogues catalogues;
    catalogues.AddSegment("A", 3, "Base", Reals({20, 0, 20, 35}));
    catalogues.AddSegment("B", 4, "Top", Reals({30, 0, 30, 50}));

    const CHolderDefinition one =
        CHolderDefinition::FromCatalogueItems(Names({"A", "B"}), Numbers({3, -1}));
    EXPECT_EQ(one.ToolHolderName, "Base");
    ASSERT_EQ(one.Segments.size(), 1u);
    EXPECT_EQ(one.ToolHolderDefinition.ToText(), "[r: 20, 0, 20, 35]");

    const CHolderDefinition two =
        CHolderDefinition::FromCatalogueItems(Names({"A", "B"}), Numbers({3, 4}));
    EXPECT_EQ(two.ToolHolderName, "Base + Top");
    // The second segment starts at the first one's height of 35: (30, 0) and (30, 50) become (30,
    // 35) and (30, 85).
    EXPECT_EQ(two.ToolHolderDefinition.ToText(), "[r: 20, 0, 20, 35, 30, 35, 30, 85]");

    const CHolderDefinition mismatched =
        CHolderDefinition::FromCatalogueItems(Names({"A", "B"}), Numbers({3}));
    EXPECT_TRUE(mismatched.Segments.empty());
    EXPECT_EQ(mismatched.ToolHolderName, "");
}

TEST(CHolderDefinition, AnOddSegmentOutlineLeavesNoSegments)
{
    CTestCatalogues catalogues;
    catalogues.AddSegment("A", 1, "Base", Reals({20, 0, 20, 35}));
    // Three values are no list of pairs, and joining such an outline throws. The exception does
    // not reach the caller: the result is an empty holder, without the Base segment that had
    // already been found.
    catalogues.AddSegment("A", 2, "Odd", Reals({30, 0, 30}));
    const CHolderDefinition holder =
        CHolderDefinition::FromCatalogueItems(Names({"A", "A"}), Numbers({1, 2}));
    EXPECT_TRUE(holder.Segments.empty());
    EXPECT_TRUE(holder.DatabasesForHolder.IsEmpty());
    EXPECT_TRUE(holder.ToolHolderDefinition.IsEmpty());
}

TEST(JoinHolderSegments, StacksTheSecondOutlineOnTheFirst)
{
    struct Case
    {
        const char* name;
        RealList base, top;
        const char* joined;
    };
    // Heights of the upper outline are raised by the last height of the base, so with a base of 20
    // the pair (8, 15) becomes (8, 35). In the level case diameters 10, 9 and 8 meet at height 20;
    // the middle one lies on the line between the others and is left out.
    const Case cases[] = {
        {"plain stack", Reals({10, 0, 10, 20}), Reals({8, 0, 8, 15}),
         "[r: 10, 0, 10, 20, 8, 20, 8, 35]"},
        {"diameter 0 skipped", Reals({10, 0, 10, 20}), Reals({0, 5, 8, 15}),
         "[r: 10, 0, 10, 20, 8, 35]"},
        {"origin kept in front", Reals({0, 0, 10, 0, 10, 20}), Reals({8, 0, 8, 15}),
         "[r: 0, 0, 10, 0, 10, 20, 8, 20, 8, 35]"},
        {"level midpoint dropped", Reals({10, 0, 10, 20, 9, 20}), Reals({8, 0, 8, 15}),
         "[r: 10, 0, 10, 20, 8, 20, 8, 35]"},
        {"empty base", Reals({}), Reals({8, 0, 8, 15}), "[r: 8, 0, 8, 15]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JoinHolderSegments(c.base, c.top).ToText(), c.joined);
    }
    // An odd number of values is refused in either argument, not just in the base.
    EXPECT_THROW(JoinHolderSegments(Reals({10, 0, 10}), Reals({8, 0})), CMacroRuntimeException);
    EXPECT_THROW(JoinHolderSegments(Reals({10, 0}), Reals({8, 0, 8})), CMacroRuntimeException);
}

namespace {
// A plan's holder parameters; every other value cannot be had.
class CHolderPlan final : public IToolParameterSource
{
public:
    // A refused id returns false and leaves the caller's value untouched, as in the other readers
    // below.
    bool ReadString(std::int32_t id, CString& value) override
    {
        if (id != ToolParam::ToolHolderName)
            return false;
        value = name;
        return true;
    }
    bool ReadInt(std::int32_t, std::int32_t&) override { return false; }
    bool ReadReal(std::int32_t, double&) override { return false; }
    bool ReadBool(std::int32_t, bool&) override { return false; }
    bool ReadRealList(std::int32_t id, RealList& list) override
    {
        if (id != ToolParam::ToolHolderDefinition)
            return false;
        list = outline;
        return true;
    }
    bool ReadStringList(std::int32_t id, StringList& list) override
    {
        if (id != ToolParam::DatabasesForHolder)
            return false;
        list = catalogues;
        return true;
    }
    bool ReadIntList(std::int32_t id, IntList& list) override
    {
        if (id != ToolParam::DatabaseIDsForHolder)
            return false;
        list = items;
        return true;
    }
    CString ProjectMaterial() override { return {}; }

    CString name = "Plan holder";
    RealList outline;
    StringList catalogues;
    IntList items;
};
}  // namespace

// The plan stores the outline as well as the catalogue items. The segments are looked up, stacked
// and compared with the outline; if they differ, the outline stands and the links to the
// catalogues are dropped.
TEST(ReadHolderDefinition, KeepsTheSegmentsOnlyWhileTheOutlineIsTheirs)
{
    CTestCatalogues catalogues;
    catalogues.AddSegment("A", 3, "Base", Reals({20, 0, 20, 35}));
    catalogues.AddSegment("B", 4, "Top", Reals({30, 0, 30, 50}));
    struct Case
    {
        const char* name;
        RealList outline;
        std::size_t segments;
        const char* holderName;
    };
    const Case cases[] = {
        {"the stacked segments", Reals({20, 0, 20, 35, 30, 35, 30, 85}), 2, "Base + Top"},
        {"one value edited", Reals({20, 0, 20, 35, 30, 35, 30, 86}), 0, "Plan holder"},
        {"an empty outline", Reals({}), 0, "Plan holder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHolderPlan plan;
        plan.outline = c.outline;
        plan.catalogues = Names({"A", "B"});
        plan.items = Numbers({3, 4});
        const CHolderDefinition holder = ReadHolderDefinition(plan);
        EXPECT_EQ(holder.Segments.size(), c.segments);
        // Segments, catalogue names and ids run in parallel, so they have to be kept or emptied
        // together.
        EXPECT_EQ(holder.DatabasesForHolder.Size(), c.segments);
        EXPECT_EQ(holder.DatabaseIDsForHolder.Size(), c.segments);
        EXPECT_EQ(holder.ToolHolderName, c.holderName);
        // Whatever happens to the segments, the outline is the plan's.
        EXPECT_EQ(holder.ToolHolderDefinition.ToText(), c.outline.ToText());
    }
}

TEST(CToolDefinition, RenamingACatalogueLooksTheSegmentsUpAgain)
{
    CTestCatalogues catalogues;
    // The outlines are the same for the three segments, so the names alone show which item was
    // found. Ids 1 and 3 exist in B and id 2 in C; catalogue A has none of them, so the look-up
    // has to come after the renaming.
    catalogues.AddSegment("B", 1, "One", Reals({20, 0, 20, 10}));
    catalogues.AddSegment("C", 2, "Two", Reals({20, 0, 20, 10}));
    catalogues.AddSegment("B", 3, "Three", Reals({20, 0, 20, 10}));
    CToolDefinition tool;
    tool.DatabaseForTool = "A";
    tool.Holder.Segments.resize(3);
    const char* stored[] = {"A", "C", "A"};
    for (int i = 0; i < 3; ++i) {
        tool.Holder.Segments[i].Catalogue = stored[i];
        tool.Holder.Segments[i].CatalogueID = i + 1;
    }
    tool.RenameCatalogue("A", "B");
    EXPECT_EQ(tool.DatabaseForTool, "B");
    EXPECT_EQ(tool.Holder.DatabasesForHolder.Elements(), (std::vector<CString>{"B", "C", "B"}));
    EXPECT_EQ(tool.Holder.ToolHolderName, "One + Two + Three");
}

TEST(CToolDefinition, UpdateFromCataloguesReplacesOnlyWhatChanged)
{
    CTestCatalogues catalogues;
    CToolDefinition tool;
    tool.Cutter = BallNose();
    tool.Cutter.ToolLibraryCatalogue = "A";
    tool.Cutter.ToolLibraryToolTipID = 1;
    // The test catalogues find a cutter by catalogue name and id, the same two values that the
    // tool's cutter carries. The entry starts as an exact copy, so the first update has nothing to
    // replace.
    catalogues.cutters[{"A", 1}] = tool.Cutter;
    EXPECT_FALSE(tool.UpdateFromCatalogues());

    catalogues.cutters[{"A", 1}].ToolFluteLength = 35;
    EXPECT_TRUE(tool.UpdateFromCatalogues());
    EXPECT_EQ(tool.Cutter.ToolFluteLength, 35.0);

    // The catalogue's flute length is changed to 40 as well, so the cutter does differ from its
    // entry. The false result therefore comes from the type and not from a match.
    tool.Cutter.ToolToolType = kToolTypeNone;
    catalogues.cutters[{"A", 1}].ToolFluteLength = 40;
    EXPECT_FALSE(tool.UpdateFromCatalogues()) << "an incomplete cutter is not looked up";
}

TEST(CToolDefinition, APlainHolderOutlineSurvivesTheCatalogues)
{
    CTestCatalogues catalogues;
    CToolDefinition tool;
    tool.Cutter = BallNose();
    tool.Cutter.ToolLibraryCatalogue = "A";
    tool.Cutter.ToolLibraryToolTipID = 1;
    catalogues.cutters[{"A", 1}] = tool.Cutter;
    // This holder has an outline and a name but no segments, so there is nothing to look up.
    // Updating or renaming must not rebuild it from an empty list, which would wipe out both.
    tool.Holder.ToolHolderName = "Mine";
    tool.Holder.ToolHolderDefinition = Reals({0, 0, 32, 0, 32, 80});
    EXPECT_FALSE(tool.UpdateFromCatalogues());
    tool.RenameCatalogue("A", "B");
    EXPECT_EQ(tool.Cutter.ToolLibraryCatalogue, "B");
    EXPECT_EQ(tool.Holder.ToolHolderName, "Mine");
    EXPECT_EQ(tool.Holder.ToolHolderDefinition.ToText(), "[r: 0, 0, 32, 0, 32, 80]");
}

TEST(CToolDefinition, DescriptionJoinsCutterAndHolder)
{
    CToolDefinition tool;
    tool.Cutter = BallNose();
    // The blank at the end is the separator between the two parts; it stays when the holder has
    // nothing to add.
    EXPECT_EQ(tool.GetDescription(), "Ball Nose [10x5 50] ") << "a holder without outline";
    tool.Cutter.CutterName = "Mine";
    tool.Holder.ToolHolderDefinition = Reals({0, 0, 32, 0, 32, 80});
    // In a tool's description the cutter's name takes the place of its measurements, unlike the
    // cutter's own description, which appends the name.
    EXPECT_EQ(tool.GetDescription(), "Mine [dia: 32 length: 80]");
    EXPECT_TRUE(tool.HasHolderAtAxis());
    tool.Cutter.ToolToolType = kToolTypeNone;
    // Type none empties the complete text, although name and holder are still set.
    EXPECT_EQ(tool.GetDescription(), "");
}

TEST(CMaterial, CuttingSpeedInTheCurrentUnit)
{
    CMaterial material;
    material.CuttingSpeed = 3000;
    EXPECT_EQ(material.GetCuttingSpeedText(), "3000");
    SInchUnits inches;
    // The exchange returns the former number of places so that the last line can put it back.
    // Nothing in between leaves the test early, as a failed EXPECT continues.
    const std::int32_t places = DecimalPlaces.exchange(6);
    // Speeds are stored in millimetres: 3000 / 25.4 = 118.110236 with six places.
    EXPECT_EQ(material.GetCuttingSpeedText(), "118.110236");
    DecimalPlaces = places;
}

namespace {
// What a dialog was told, by parameter id.
class CRecordingDialog final : public IToolParameterSink
{
public:
    explicit CRecordingDialog(std::int32_t kind = 9961) : m_kind(kind) {}

    bool SetParameterText(std::int32_t id, const CString& text) override
    {
        texts[id] = text;
        return true;
    }
    // Leaves a marker, so a parameter that was reset can be told from one that was not mentioned
    // at all, which has no entry.
    void ResetParameter(std::int32_t id) override { texts[id] = "<reset>"; }
    CString ParameterCall(std::int32_t id) const override
    {
        return id == ToolParam::ToolThicknessXY ? "ToolThicknessXY()" : "?";
    }
    std::int32_t PlanKind() const override { return m_kind; }

    std::map<std::int32_t, CString> texts;

private:
    std::int32_t m_kind;
};
}  // namespace

TEST(CCutterDefinition, WriteToDialog)
{
    using namespace ToolParam;
    CCutterDefinition cutter = BallNose();
    cutter.ToolThicknessXY = cutter.ToolThicknessZ = 0.25;
    CRecordingDialog dialog;
    cutter.WriteToDialog(dialog, false);
    // Z receives the call for the XY parameter instead of the number 0.25, so a later change of XY
    // in the dialog carries over to Z.
    EXPECT_EQ(dialog.texts[ToolThicknessZ], "ToolThicknessXY()") << "equal thicknesses stay tied";
    EXPECT_EQ(dialog.texts[ToolBodyDefinition], "[r: 10, 0, 10, 20]");
    EXPECT_EQ(dialog.texts[ToolCornerRadius], "5");
    EXPECT_EQ(dialog.texts[ToolBodyLength], "50");
    for (const std::int32_t id : {ToolSpindleSpeed, ToolCoolant, ToolCuttingFeedrate, ToolStepOver,
                                  ToolStepDown, ToolBottomCutting, ToolRampDown})
        EXPECT_EQ(dialog.texts.count(id), 0u)
            << id << ": no cutting data, the dialog keeps its own";

    CRecordingDialog rest(kTypeRestFinishingPassesPlan);
    cutter.HasCuttingData = true;
    cutter.ToolThicknessZ = 0.5;
    cutter.WriteToDialog(rest, true);
    // This kind of plan is not given a corner radius, whereas the first dialog received "5" for
    // the same cutter.
    EXPECT_EQ(rest.texts.count(ToolCornerRadius), 0u);
    // Z is now 0.5 against 0.25 for XY, so the tie is not written and Z gets a number of its own.
    EXPECT_EQ(rest.texts[ToolThicknessZ], "0.5");
    EXPECT_EQ(rest.texts[CutterName], "<reset>");
    EXPECT_EQ(rest.texts[ToolBottomCutting], "true");

    CRecordingDialog drilling;
    Drill().WriteToDialog(drilling, false);
    // Twice the stored half angle of 59. The flute diameter comes from the body outline, as
    // Drill() sets no cutter diameter.
    EXPECT_EQ(drilling.texts[DrillingToolTipAngle], "118");
    EXPECT_EQ(drilling.texts[FluteDiameter], "6");
    // A drill is described by parameters of its own, and those of milling cutters are reset so
    // that nothing from an earlier cutter stays in the dialog.
    EXPECT_EQ(drilling.texts[ToolBodyDefinition], "<reset>");
    EXPECT_EQ(drilling.texts[ToolCutterDiameter], "<reset>");
}

TEST(CHolderDefinition, WriteToDialogQuotesCatalogueNames)
{
    using namespace ToolParam;
    CHolderDefinition holder;
    // The names are written as quoted text, so a quote inside them gets a backslash and a
    // backslash is doubled. Without that the quote in Shop "1" would end the text early.
    holder.DatabasesForHolder.Add("Shop \"1\"");
    holder.DatabasesForHolder.Add("a\\b");
    holder.DatabaseIDsForHolder.Add(3);
    holder.DatabaseIDsForHolder.Add(7);
    // Starts with the characters that would close a quoted argument and its call. They have to
    // arrive as part of the name, enclosed in one pair of outer quotes.
    holder.ToolHolderName = "\"); Evil(\"";
    CRecordingDialog dialog;
    holder.WriteToDialog(dialog, false);
    EXPECT_EQ(dialog.texts[DatabasesForHolder], "[s: \"Shop \\\"1\\\"\", \"a\\\\b\"]");
    // The letter in front tells the kind of list: s for texts, i for whole numbers, and r for the
    // real values of outlines. Numbers are not quoted.
    EXPECT_EQ(dialog.texts[DatabaseIDsForHolder], "[i: 3, 7]");
    EXPECT_EQ(dialog.texts[ToolHolderName], "\"\\\"); Evil(\\\"\"");
}
