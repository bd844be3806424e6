#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "PostProcessing/MacroPostProcessor.h"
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
