#include "Support/TestSandbox/TestSandbox.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Support/MaterialFileSetting.h"
#include "Support/ScratchFolder.h"

// Linked into every test program (and the benchmarks that run the host
// program as the tests do). ctest runs each test in a process of its own,
// and the library writes where the process's surroundings tell it to:
// settings to $HOME/.config (or KAVREL_SETTINGS_DIR), the log to
// $XDG_STATE_HOME (or $HOME/.local/state), temporary files to $TMPDIR, and
// the material file of a tool database manager built on settings that name
// none beside the program; the GL library caches its shaders on disk too.
// For the life of the process all of them point into one scratch folder, so
// whatever a test leaves behind goes with its process and no test reads what
// another left. A test that wants empty settings of its own still takes a
// CSettingsSandbox, which hides these settings (the material file's name
// among them: Support/MaterialFileSetting.h).

namespace {
class CTestProcessSandbox
{
public:
    CTestProcessSandbox() : m_owner(::getpid()), m_folder(std::make_unique<CScratchFolder>())
    {
        const std::string& root = m_folder->Path();
        if (root.empty())
            return;
        // Scratch folders of the tests nest here: their paths grow by this
        // folder's name only, which some messages under test quote whole.
        Set("TMPDIR", root);
        Set("KAVREL_SETTINGS_DIR", root + "/settings");
        Set("HOME", root + "/home");
        Set("XDG_STATE_HOME", root + "/state");
        // The GL library keeps its shader cache in the account's home, not
        // in HOME, unless told.
        Set("XDG_CACHE_HOME", root + "/cache");
        Set("KAVREL_LOG", std::nullopt);
        StoreMaterialFile(root + "/System.materials");
    }
    ~CTestProcessSandbox()
    {
        // A forked child ending by exit() must leave its parent's folder,
        // held from a static so that no leak checker counts it.
        if (::getpid() != m_owner) {
            static CScratchFolder* const kept = m_folder.release();
            static_cast<void>(kept);
            return;
        }
        // Back to the process's own surroundings before the folder goes: the
        // library's unload, after this, may still write a setting, which
        // must not make the folder anew.
        for (auto at = m_saved.rbegin(); at != m_saved.rend(); ++at)
            Put(at->first, at->second);
        m_folder.reset();
    }
    CTestProcessSandbox(const CTestProcessSandbox&) = delete;
    CTestProcessSandbox& operator=(const CTestProcessSandbox&) = delete;

    const std::string& Path() const { return m_folder->Path(); }

private:
    using Value = std::optional<std::string>;

    void Set(const char* name, const Value& value)
    {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? Value(old) : std::nullopt);
        Put(name, value);
    }
    static void Put(const char* name, const Value& value)
    {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    pid_t m_owner;
    std::unique_ptr<CScratchFolder> m_folder;
    std::vector<std::pair<const char*, Value>> m_saved;
};

// Before the static objects of the tests, some of which already read settings
// or make temporary files; GCC runs priorities below the default first.
__attribute__((init_priority(200))) CTestProcessSandbox g_sandbox;
}  // namespace

const std::string& TestProcessFolder()
{
    return g_sandbox.Path();
}
