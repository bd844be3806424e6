/*
 * Checks what macros read back from tessellated toolpaths: cutting parameters, length totals and
 * the toolpath a frag belongs to. Each test stores small straight toolpaths in the fixture's
 * database, compiles the shared kSource and compares the text from Call with a literal. A value
 * that is not recorded answers with zero or an empty list, whereas a key of the wrong class
 * answers with an error text.
 */
#include <gtest/gtest.h>

#include <string>

#include "Builtins/EntityBuiltinsFixture.h"
#include "Core/EntityTypeNumbers.h"
#include "Support/TestToolpaths.h"
#include "Tessellation/TessToolpathCollections.h"

namespace {

// A straight pass along x from the origin, so its length is simply the argument and totals can be
// added up by hand.
STestPass Line(float length)
{
    return {{{0, 0, 0}, {length, 0, 0}}, {0, 1}, {}, {}};
}

// A toolpath collection of one 10 mm and one 20 mm cutting frag, changed
// as the case needs.
template <class F> CEntityKey ToolpathCollection(SEntityMacroFixture& f, F change)
{
    const CEntityKey key =
        CreatePassesCollection(f.database,
                               {CreateTestFrag(f.database, Line(10), kTypeTessToolpathMill),
                                CreateTestFrag(f.database, Line(20), kTypeTessToolpathMill)},
                               0, 0, 0, kTypeTessToolpathCollection);
    // The holder gives write access to the stored collection, so change edits it in place. Its
    // scope ends with this function, before the caller runs a macro on the key.
    CEntityHolderW<CTessToolpathCollection> collection;
    collection.Attach(&f.database, key);
    change(*collection);
    return key;
}

// Each function fixes one builtin and one id, so a case picks both by name. The type passed to
// Call has to match the return type declared here.
const char* const kSource =
    "int tool(const entity& e) { return GetCuttingParameterInt(e, 6726); }\n"
    "int spindle(const entity& e) { return GetCuttingParameterInt(e, 6730); }\n"
    "int coolant(const entity& e) { return GetCuttingParameterInt(e, 6733); }\n"
    "int other(const entity& e) { return GetCuttingParameterInt(e, 7275); }\n"
    "real feed(const entity& e) { return GetCuttingParameterReal(e, 6776); }\n"
    "real diameter(const entity& e) { return GetCuttingParameterReal(e, 7275); }\n"
    "realList rapids(const entity& e) { return GetCuttingParameterRealList(e, 6743); }\n"
    "realList feeds(const entity& e) { return GetCuttingParameterRealList(e, 6732); }\n"
    "realList metrics(const entity& e) { return GetCuttingMetrics(e); }\n"
    "entity whole(const entity& e) { return GetFragWholeKey(e); }\n";
}  // namespace

TEST(CuttingDataBuiltins, ParametersAnswerOnlyWhenRecorded)
{
    struct Case
    {
        const char* name;
        // The value -1 stands for no cutting record: tool number and feed rate then read 0 and the
        // feed-rate list is empty, whatever the other fields hold.
        std::int32_t toolNumber;
        double spindle;
        // Decides the diameter independently of toolNumber: mode 2 gives 12 even with toolNumber
        // -1, while mode 1 gives 0 even with tool 3.
        std::int32_t toolMode;
        const char* function;
        const char* type;
        const char* value;
    };
    // The two spindle cases together pin truncation: 1234.9 would round to 1235, and -2.5 would
    // floor to -3. The metrics case adds the 10 and 20 mm frags to 30 and needs no cutting record.
    const Case cases[] = {
        {"no cutting record hides the tool number", -1, 0, 0, "tool", "int", "[i: 0]"},
        {"tool number", 7, 0, 0, "tool", "int", "[i: 7]"},
        {"spindle toward zero", 0, 1234.9, 0, "spindle", "int", "[i: 1234]"},
        {"negative spindle toward zero", 0, -2.5, 0, "spindle", "int", "[i: -2]"},
        {"coolant", 0, 0, 0, "coolant", "int", "[i: 2]"},
        {"an id that is no integer", 0, 0, 0, "other", "int", "[i: 0]"},
        {"feed rate with a record", 0, 0, 0, "feed", "real", "[r: 300]"},
        {"feed rate without", -1, 0, 0, "feed", "real", "[r: 0]"},
        {"diameter of a recorded tool", -1, 0, 2, "diameter", "real", "[r: 12]"},
        {"diameter of a rotation only", 3, 0, 1, "diameter", "real", "[r: 0]"},
        {"a feed rate id is no list", 3, 0, 0, "rapids", "realList", "[r: ]"},
        {"feed-rate list", 3, 0, 0, "feeds", "realList", "[r: 100, 200]"},
        {"feed-rate list without a record", -1, 0, 0, "feeds", "realList", "[r: ]"},
        {"one total for cutting only", -1, 0, 0, "metrics", "realList", "[r: 30]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SEntityMacroFixture f;
        // Everything but the three varied fields is filled alike in each case, so a zero or empty
        // answer comes from the lookup rules and not from missing data.
        const CEntityKey key = ToolpathCollection(f, [&](CTessToolpathCollection& t) {
            t.toolNumber = c.toolNumber;
            t.spindleSpeed = c.spindle;
            t.coolant = 2;
            t.cuttingFeedRate = 300;
            t.feedRates.Add(100);
            t.feedRates.Add(200);
            t.toolMode = c.toolMode;
            t.toolGeometry.ToolCutterDiameter = 12;
        });
        f.CompileOrFail(kSource);
        EXPECT_EQ(f.Call(c.function, c.type, key), c.value);
    }
}

TEST(CuttingDataBuiltins, FragsNameTheirToolpath)
{
    SEntityMacroFixture f;
    const CEntityKey toolpath = CreateTestToolpath(f.database, Line(5));
    const CEntityKey frag = CreateWholePassFrag(f.database, toolpath, kTypeTessToolpathWaterline);
    // The cutting frag of length 5 is listed before the rapid one of length 2, yet the metrics put
    // the rapid total first: the order follows the kind of movement, not the list.
    const CEntityKey collection =
        CreatePassesCollection(f.database, {frag, CreateTestFrag(f.database, Line(2), 5072)}, 0, 0,
                               0, kTypeTessToolpathCollection);
    f.CompileOrFail(kSource);
    EXPECT_EQ(f.Call("whole", "entity", frag), EntityLiteral({toolpath}));
    EXPECT_EQ(f.Call("metrics", "realList", collection), "[r: 2, 5]") << "rapid, then cutting";

    // Keys that are not of the class asked for.
    EXPECT_EQ(f.Call("whole", "entity", kNoEntity).rfind("Record is not of expected type.", 0), 0u);
    // An existing record of the wrong class is told with "the expected type", while kNoEntity
    // above lacks the "the". Both wordings are expected exactly, and only the start of the text is
    // compared.
    EXPECT_EQ(f.Call("whole", "entity", collection).rfind("Record is not of the expected type.", 0),
              0u);
    // Cutting parameters are read from a collection. A frag inside one is refused with an error,
    // unlike an unsuitable id, which answers 0.
    EXPECT_EQ(f.Call("tool", "int", frag).rfind("Record is not of the expected type.", 0), 0u);
    // An empty collection of another class must be refused as well, not answered with an empty
    // list.
    const CEntityKey notFrags = f.TessCollection({});
    EXPECT_EQ(
        f.Call("metrics", "realList", notFrags).rfind("Record is not of the expected type.", 0),
        0u);
}
