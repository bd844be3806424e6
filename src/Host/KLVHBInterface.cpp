#include "Host/KLVHBInterface.h"

#include "Core/FaultTranslator.h"
#include "Host/HostRecords.h"
#include "Host/KLVHBSession.h"

namespace {
// The guard of every exported operation: hardware faults of the call become
// exceptions, floating-point faults trap, and the caller's floating-point
// environment, signal handlers and new handler are back when it closes.
class CKLVHBExceptionHandler
{
public:
    CKLVHBExceptionHandler() = default;
    virtual ~CKLVHBExceptionHandler() = default;

private:
    CFaultGuard m_guard;
};

// The interface that entry drives: every record goes to the host's callback.
class CKLVHBEntryInterface : public CKLVHBInterface
{
public:
    explicit CKLVHBEntryInterface(KLVHBCallback callback) : m_callback(callback) {}

    void ReceiveRecord(std::uint32_t code, void* data) override
    {
        if (m_callback)
            m_callback(code, data);
    }

private:
    KLVHBCallback m_callback;
};

constexpr std::uint32_t kEntryTagRoom = 10;

void SendHeaderError(KLVHBCallback callback, std::uint32_t errorCode)
{
    std::uint8_t record[HostRecord::DataSize(HostRecord::kError)] = {};
    HostRecord::Write(record, 4, errorCode);
    callback(HostRecord::kError, record);
}

// Every operation of an interface whose session could not be built.
bool NoSession(CKLVHBInterface& receiver)
{
    std::uint8_t record[HostRecord::DataSize(HostRecord::kError)] = {};
    HostRecord::Write(record, 4, HostRecord::kErrorInternal);
    try {
        receiver.ReceiveRecord(HostRecord::kError, record);
    } catch (...) {
        // Nothing may leave the library, not even the host's own exception.
    }
    return false;
}
}  // namespace

CKLVHBInterface::CKLVHBInterface(const char* databasePath)
{
    CKLVHBExceptionHandler guard;
    try {
        m_session = new CKLVHBSession(this, databasePath ? databasePath : "");
    } catch (...) {
        m_session = nullptr;
    }
}

CKLVHBInterface::~CKLVHBInterface()
{
    CKLVHBExceptionHandler guard;
    try {
        delete m_session;
    } catch (...) {
        // A destructor that raised leaves nothing the host could act on.
    }
    m_session = nullptr;
}

bool CKLVHBInterface::Open()
{
    CKLVHBExceptionHandler guard;
    return m_session ? m_session->Open() : NoSession(*this);
}

bool CKLVHBInterface::RunMacro(const char* macroPath, std::uint32_t* tags, std::uint32_t& tagCount,
                               const std::uint32_t* inputTags, std::uint32_t inputCount,
                               std::uint32_t targetTag)
{
    CKLVHBExceptionHandler guard;
    if (!m_session)
        return NoSession(*this);
    return m_session->RunMacro(macroPath ? macroPath : "", tags, tagCount, inputTags, inputCount,
                               targetTag);
}

bool CKLVHBInterface::ReadTag(std::uint32_t tag)
{
    CKLVHBExceptionHandler guard;
    return m_session ? m_session->ReadTag(tag) : NoSession(*this);
}

bool CKLVHBInterface::Close()
{
    CKLVHBExceptionHandler guard;
    return m_session ? m_session->Close() : NoSession(*this);
}

void CKLVHBInterface::Cancel()
{
    // No fault guard: this may run on a thread of the host's own while
    // another operation holds the guard of the calling thread.
    try {
        if (m_session)
            m_session->Cancel();
    } catch (...) {
        // Nothing may leave the library; the plans then end as they would.
    }
}

void CKLVHBInterface::AskForSummaries()
{
    if (m_session)
        m_session->AskForSummaries();
}

void CKLVHBInterface::AskForMessages()
{
    if (m_session)
        m_session->AskForMessages();
}

void CKLVHBInterface::AskForModelSummaries()
{
    if (m_session)
        m_session->AskForModelSummaries();
}

bool CKLVHBInterface::ReadModel(const char* modelPath, double tolerance)
{
    CKLVHBExceptionHandler guard;
    if (!m_session)
        return NoSession(*this);
    return m_session->ReadModel(modelPath ? modelPath : "", tolerance);
}

void entry(const char* macroPath, KLVHBCallback callback, const SKLVHBHeader* header)
{
    if (!callback)
        return;
    if (!header || !header->pointer) {
        SendHeaderError(callback, HostRecord::kErrorBadArgument);
        return;
    }
    if (header->version != kKLVHBHeaderVersion || header->magic != kKLVHBHeaderMagic) {
        SendHeaderError(callback, HostRecord::kErrorBadHeader);
        return;
    }
    CKLVHBEntryInterface session(callback);
    if (!session.Open())
        return;
    std::uint32_t tags[kEntryTagRoom] = {};
    std::uint32_t count = kEntryTagRoom;
    if (!session.RunMacro(macroPath, tags, count, nullptr, 0, 0))
        return;
    for (std::uint32_t i = 0; i < count; ++i)
        if (!session.ReadTag(tags[i]))
            return;
    session.Close();
}
