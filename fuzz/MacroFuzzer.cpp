// The macro compiler over arbitrary text: lexer, parser and checks. The
// macro is compiled, not run: a macro may loop for ever by design.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Macro/MacroEnvironment.h"
#include "Platform/Exception.h"

namespace {
class CDiscardingMacroSink : public IMacroMessageSink
{
public:
    void MacroMessage(const CString&) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CDiscardingMacroSink sink;
    CMacroEnvironment environment(nullptr, &sink);
    try {
        environment.CompileString(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    } catch (const CException&) {
    }
    return 0;
}
