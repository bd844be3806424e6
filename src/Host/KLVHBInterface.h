#pragma once
#include <cstdint>

#include "Host/HostExport.h"

class CKLVHBSession;

// The host's callback: record code and a pointer to the record's data, valid
// only during the call.
using KLVHBCallback = void (*)(std::uint32_t code, void* data);

// The environment through which a host places the log lines of its
// sessions. The file: a path, "-" for standard error only, or unset for the
// user's one log file (Host/HostLog.h). The switch: any value but empty and
// "0" shows the warning and error lines on standard error too. The size at
// which the file is rotated, in bytes, is there for tests.
inline constexpr const char* kLogFileVariable = "KAVREL_LOG";
inline constexpr const char* kLogToStandardErrorVariable = "KAVREL_LOG_STDERR";
inline constexpr const char* kLogRotationSizeVariable = "KAVREL_LOG_ROTATE_SIZE";

// The header the host hands to entry: 16 bytes, little-endian.
struct SKLVHBHeader
{
    std::uint32_t version;  // kKLVHBHeaderVersion
    std::uint32_t magic;    // kKLVHBHeaderMagic
    const void* pointer;    // must not be null; nothing is read behind it
};
inline constexpr std::uint32_t kKLVHBHeaderVersion = 1;
inline constexpr std::uint32_t kKLVHBHeaderMagic = 0x63696E67;  // the bytes "gnic"

// The library's boundary: a host derives from it, receives every record in
// ReceiveRecord, and drives one session of one database through Open,
// RunMacro, ReadTag and Close. Every operation runs under a fault guard and
// answers true or false; no exception leaves it, failures arrive as error
// records. Paths are UTF-8. One thread at a time; a receiver must not call
// back into the interface.
class KAVREL_EXPORT CKLVHBInterface
{
public:
    // The database archive file of the session; null or empty for none. A
    // session that cannot be built leaves every operation answering false
    // after error 105.
    explicit CKLVHBInterface(const char* databasePath = nullptr);
    virtual ~CKLVHBInterface();  // shuts the database down
    CKLVHBInterface(const CKLVHBInterface&) = delete;
    CKLVHBInterface& operator=(const CKLVHBInterface&) = delete;

    bool Open();
    // Runs the macro's function "main"; tags receives the 1-based session
    // tags of the entities it returned, tagCount their number (in: the room
    // in tags). Inputs and target are tags of earlier runs; target 0 is none.
    bool RunMacro(const char* macroPath, std::uint32_t* tags, std::uint32_t& tagCount,
                  const std::uint32_t* inputTags, std::uint32_t inputCount,
                  std::uint32_t targetTag);
    // Sends the records of the plan behind the tag.
    bool ReadTag(std::uint32_t tag);
    // Saves the database when a file is named and results came since the
    // last save; the session stays open.
    bool Close();
    // Cancels the session from any thread, also while another operation
    // runs: the macro running stops at its next loop pass or call, every
    // unfinished plan is cancelled, and the operation running and every
    // later one answer false without an error record. A cancelled session
    // saves nothing.
    void Cancel();
    // From now on each toolpath's header is followed by its tool and feed
    // rates (record 1800), and a macro may return post-processor plans,
    // whose tags send the tape file they wrote (record 1900): what a host
    // needs to sum up a run. Hosts that do not ask get neither.
    void AskForSummaries();
    // From now on every plan the session waits for is told as it starts and
    // as it ends, a failed one with the message it failed with and its empty
    // inputs, and the log's warning and error lines come as records instead
    // of on standard error (record 2000). Hosts that do not ask get none.
    void AskForMessages();
    // From now on a macro may return loader, top-detection and tessellation
    // plans, whose tags send the summary of the model they read (record
    // 2100), and ReadModel can be called. Hosts that do not ask get neither.
    void AskForModelSummaries();
    // Loads the model file, keeps its top-level surfaces, tessellates them
    // within the tolerance (mm) and sends the model's summary; a session
    // that did not ask for model summaries gets error 103. When a plan after
    // the loader fails (a surface that cannot be tessellated), the summary
    // of what was read still follows its error record, and the answer is
    // false.
    bool ReadModel(const char* modelPath, double tolerance);

    virtual void ReceiveRecord(std::uint32_t code, void* data) = 0;

private:
    CKLVHBSession* m_session = nullptr;  // owned
};

// Runs one session without a database file for the macro: open, run it with
// room for 10 tags, read every tag, close. Everything the host learns comes
// through the callback.
extern "C" KAVREL_EXPORT void entry(const char* macroPath, KLVHBCallback callback,
                                    const SKLVHBHeader* header);
