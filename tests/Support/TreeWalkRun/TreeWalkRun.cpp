#include <cstdlib>
#include <string_view>

#include "Macro/MacroSlotBody.h"

// Linked into the test programs that ctest runs a second time with
// KAVREL_TEST_TREE_WALK_ONLY=1 (their tests named TreeWalk/...): that run
// compiles every macro with the slot form off, so each value, error and
// message a test expects of its macros must come out of the tree walk too,
// the form that defines what the language does.

namespace {
bool TreeWalkOnlyAsked()
{
    const char* value = std::getenv("KAVREL_TEST_TREE_WALK_ONLY");
    return value && std::string_view(value) == "1";
}

// Before main: a test's first macro may be compiled by a static fixture.
[[maybe_unused]] const bool g_treeWalkOnly = [] {
    const bool asked = TreeWalkOnlyAsked();
    if (asked)
        CMacroSlotBody::SetEnabled(false);
    return asked;
}();
}  // namespace
