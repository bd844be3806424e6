#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "PostProcessing/MacroPostProcessor.h"
#include "PostProcessing/PostRegistryFixture.h"
#include "Support/BuiltinsReference.h"
#include "Support/ExampleJobFolder.h"
#include "Support/ExampleJobRun.h"

// docs/POST-PROCESSORS.md lists every event a macro post receives, as the
// post runtime names them, with arguments and an example that declares the
// same; the example posts declare their events as the page does.

namespace {
const std::filesystem::path kSource = KAVREL_SOURCE_DIR;

// Event name -> the signature after it, as the page's headings give them.
std::map<std::string, std::string> DocumentedEvents(const std::string& page)
{
    std::map<std::string, std::string> events;
    const std::regex heading(R"(\n### (pp\w+)(\([^\n]*\))\n)");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), heading);
         it != std::sregex_iterator(); ++it)
        events[(*it)[1]] = (*it)[2];
    return events;
}
}  // namespace

TEST(PostProcessorEvents, ThePageListsEveryEventOfThePostRuntime)
{
    const std::string page = SExampleJobRun::ReadWhole(kSource / "docs/POST-PROCESSORS.md");
    const std::map<std::string, std::string> documented = DocumentedEvents(page);
    std::set<std::string> runtime;
    for (std::size_t i = 0; i < CMacroPostProcessor::kHandlerCount; ++i)
        runtime.insert(
            CMacroPostProcessor::HandlerName(static_cast<CMacroPostProcessor::EHandler>(i)));
    for (const std::string& name : runtime)
        EXPECT_TRUE(documented.count(name)) << name << " is not on the page";
    for (const auto& [name, signature] : documented) {
        EXPECT_TRUE(runtime.count(name)) << name << " is no event of the post runtime";
        // Its example declares the event as the heading does.
        const std::regex example("(void|bool) " + name +
                                 std::regex_replace(signature, std::regex(R"([()])"), R"(\$&)") +
                                 " \\{");
        EXPECT_TRUE(std::regex_search(page, example)) << name << ": no example of " << signature;
    }
}

TEST(PostProcessorEvents, TheExamplePostsDeclareTheEventsAsThePageDoes)
{
    const std::map<std::string, std::string> documented =
        DocumentedEvents(SExampleJobRun::ReadWhole(kSource / "docs/POST-PROCESSORS.md"));
    int declared = 0;
    for (const char* post : {"examples/gcode-post.mco", "examples/five-axis-post.mco"}) {
        const std::string text = SExampleJobRun::ReadWhole(kSource / post);
        const std::regex definition(R"(\n(?:void|bool) (pp\w+)(\([^\n]*\))\n\{)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), definition);
             it != std::sregex_iterator(); ++it, ++declared) {
            const auto found = documented.find((*it)[1]);
            ASSERT_NE(found, documented.end()) << post << ": " << (*it)[1];
            EXPECT_EQ(found->second, (*it)[2].str()) << post << ": " << (*it)[1];
        }
    }
    EXPECT_GT(declared, 20);
}

// Each event's example is written with the five-axis post's own helpers
// (the G-code post's, less the rotary words): put in that post in place of
// its own handler of the event, or beside the others where it has none, the
// post and the example still compile and call nothing that is not there, so
// a reader can paste it into a copy of the post.
TEST(PostProcessorEvents, EachExampleCompilesInTheExamplePost)
{
    const std::string page = SExampleJobRun::ReadWhole(kSource / "docs/POST-PROCESSORS.md");
    const std::string post = SExampleJobRun::ReadWhole(kSource / "examples/five-axis-post.mco");
    const std::regex heading(R"(\n### (pp\w+)\([^\n]*\)\n)");
    int examples = 0;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), heading);
         it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        const std::size_t heads = static_cast<std::size_t>(it->position(0) + it->length(0));
        const std::size_t begin = page.find("```\n", heads);
        const std::size_t next = page.find("\n### ", heads);
        if (begin == std::string::npos || (next != std::string::npos && begin > next))
            continue;
        const std::size_t end = page.find("```", begin + 4);
        ASSERT_NE(end, std::string::npos) << name;
        const std::string example = page.substr(begin + 4, end - begin - 4);
        SCOPED_TRACE(name + ": " + example);
        std::string program = post;
        // The post's own handler: its heading line to the brace that closes it.
        const std::regex own("\n(?:void|bool) " + name + "\\([^\n]*\\)\n\\{");
        std::smatch found;
        if (std::regex_search(program, found, own)) {
            const std::size_t from = static_cast<std::size_t>(found.position(0));
            const std::size_t close = program.find("\n}\n", from);
            ASSERT_NE(close, std::string::npos);
            program.erase(from, close + 2 - from);
        }
        // The compiler binds a function's name when it is called: each one
        // the example calls is a built-in or one of the post's own.
        const std::string body = example.substr(example.find('{'));
        const std::regex call(R"(\b([A-Za-z_]\w*)\()");
        for (auto c = std::sregex_iterator(body.begin(), body.end(), call);
             c != std::sregex_iterator(); ++c) {
            const std::string callee = (*c)[1];
            const std::regex defined("\n\\w+ " + callee + "\\(");
            EXPECT_TRUE(BuiltinDescriptions().count(callee) || std::regex_search(post, defined))
                << callee << " is neither a built-in nor a function of the example post";
        }
        program += "\n" + example;
        SPostRegistry registry;
        registry.Register("post", 3, program);
        const CPostProcessorHandle opened = FindPostProcessor("post");
        ASSERT_TRUE(opened);
        EXPECT_TRUE(opened->Open(&registry.logged.database));
        // A function that does not compile still lets the post open: it is
        // told only in the log, and fails the post when the event comes.
        for (const std::string& text : registry.logged.window.Texts())
            EXPECT_EQ(text.find("could not be compiled"), std::string::npos) << text;
        ++examples;
    }
    EXPECT_GT(examples, 30);
}

// The page's tool sheet: a Toolsheet plan, as the page writes it and not
// returned from main, writes its file with the post registered under the
// name it is given; left at its own name, which no example registers, it
// fails as a post that is not installed, and writes nothing.
TEST(PostProcessorEvents, AToolsheetPlanWritesWithThePostRegisteredUnderItsName)
{
    const std::string page = SExampleJobRun::ReadWhole(kSource / "docs/POST-PROCESSORS.md");
    const std::size_t begin = page.find("    CreatePlan(5203,");
    ASSERT_NE(begin, std::string::npos);
    const std::string sheet = page.substr(begin, page.find("false);\n", begin) + 8 - begin);
    const auto job = [](const std::string& plan) {
        return R"(include "examples/machine-job.mco"

entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    CreatePlan(5201, [s: ], [e: ], [s: "ProjectTapeDirectory"], [s: Quoted(".")], false);
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted("examples/parts/insert.stl"), "true"]);
    entity ekTop = Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"], [e: ekTop], [s: ], [s: ]);
    stringList slNames = ToolParameters();
    slNames += [s: "Stepdown"];
    stringList slValues = FlatEndMillD10();
    slValues += [s: "10"];
    entity ekRough = Plan(5173, [s: "Surfaces", "ConstraintBoundaries"],
                          [e: ekSurfaces, BoundaryPlan(Outline(), "Outline")], slNames, slValues);
    entity ekLinked = Plan(5149, [s: "MachiningPasses"], [e: ekRough], [s: ], [s: ]);
)" + plan + "\n    return [e: ekLinked];\n}\n";
    };
    {
        const SExampleJobRun run(kSource, job(sheet), "--summary --progress=none",
                                 [](const std::filesystem::path& root) {
                                     RegisterShopPost(root, kSource / "examples/gcode-post.mco",
                                                      "sheet-post.mco", "Shop sheet", {});
                                 });
        ASSERT_EQ(run.exitStatus, 0) << run.Context() << "\n" << job(sheet);
        const std::string written =
            SExampleJobRun::ReadWhole(std::filesystem::path(run.folder.Path()) / "sheet.txt");
        EXPECT_NE(written.find("(T1 Flat end mill D10: diameter 10, corner radius 0)"),
                  std::string::npos)
            << run.Context();
    }
    {
        std::string own = sheet;
        own.replace(own.find("\"PostProcessorName\", "), 21, "");
        own.replace(own.find("Quoted(\"Shop sheet\"), "), 22, "");
        const SExampleJobRun run(kSource, job(own), "--summary --progress=none");
        EXPECT_EQ(run.exitStatus, 1) << run.Context() << "\n" << job(own);
        EXPECT_NE(run.err.find("Post processor \"Extended Toolsheet\" is not installed."),
                  std::string::npos)
            << run.Context();
        EXPECT_FALSE(
            std::filesystem::exists(std::filesystem::path(run.folder.Path()) / "sheet.txt"));
    }
}
