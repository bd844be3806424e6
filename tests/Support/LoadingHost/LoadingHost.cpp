// A host that is not linked to the library: it loads it at run time with
// dlopen, as a program already running does (a scripting language's foreign
// calls, a host that loads its engine on demand), runs each macro given
// through entry, once on its own thread and once on a thread started after
// the load, and prints every record it receives, one a line: the code, and
// for an error record its detail and error code.
//
// Usage: kavrel_loading_host LIBRARY MACRO... ; exit status 2 when the
// library cannot be loaded or lacks entry.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "Host/HostRecords.h"
#include "Host/KLVHBInterface.h"

namespace {
void PrintRecord(std::uint32_t code, void* data)
{
    if (code == HostRecord::kError && data) {
        const auto* record = static_cast<const std::uint8_t*>(data);
        std::printf("%u %u %u\n", code, HostRecord::Read<std::uint32_t>(record, 0),
                    HostRecord::Read<std::uint32_t>(record, 4));
    } else {
        std::printf("%u\n", code);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LIBRARY MACRO...\n", argv[0]);
        return 2;
    }
    void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "dlopen: %s\n", ::dlerror());
        return 2;
    }
    using Entry = void (*)(const char*, KLVHBCallback, const SKLVHBHeader*);
    const auto run = reinterpret_cast<Entry>(::dlsym(library, "entry"));
    if (!run) {
        std::fprintf(stderr, "dlsym: %s\n", ::dlerror());
        return 2;
    }
    static const int marker = 0;
    const SKLVHBHeader header{kKLVHBHeaderVersion, kKLVHBHeaderMagic, &marker};
    for (int i = 2; i < argc; ++i) {
        std::printf("macro %s\n", argv[i]);
        run(argv[i], PrintRecord, &header);
        std::fflush(stdout);
        std::printf("thread\n");
        std::thread([&] { run(argv[i], PrintRecord, &header); }).join();
        std::fflush(stdout);
    }
    // The library stays loaded to the end, as the hosts keep it.
    return 0;
}
