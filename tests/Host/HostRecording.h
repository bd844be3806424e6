#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Host/HostRecords.h"
#include "Host/KLVHBInterface.h"
#include "Core/ProgramSettings.h"
#include "Support/ScratchFolder.h"

// One record as the host keeps it: geometry already unscrambled.
struct SHostRecord
{
    std::uint32_t code;
    std::vector<std::uint8_t> data;
};

// Copies a record the way a host must: the library's buffer is valid only
// during the call.
inline SHostRecord CopyHostRecord(std::uint32_t code, const void* data)
{
    SHostRecord record{code, {}};
    const std::size_t size = HostRecord::DataSize(code);
    if (!data || !size)
        return record;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    record.data.resize(size);
    if (HostRecord::IsScrambled(code))
        HostRecord::Unscramble(bytes, size, record.data.data());
    else
        record.data.assign(bytes, bytes + size);
    return record;
}

// The (detail, error code) pairs of the error records among records.
inline std::vector<std::pair<std::uint32_t, std::uint32_t>>
ErrorsOf(const std::vector<SHostRecord>& records)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> errors;
    for (const SHostRecord& record : records)
        if (record.code == HostRecord::kError)
            errors.emplace_back(HostRecord::Read<std::uint32_t>(record.data.data(), 0),
                                HostRecord::Read<std::uint32_t>(record.data.data(), 4));
    return errors;
}

using ErrorPairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// The codes of the records, in order.
inline std::vector<std::uint32_t> CodesOf(const std::vector<SHostRecord>& records)
{
    std::vector<std::uint32_t> codes;
    for (const SHostRecord& record : records)
        codes.push_back(record.code);
    return codes;
}

// A host that keeps every record and answers progress with a reply of its
// choice.
class CRecordingHost : public CKLVHBInterface
{
public:
    using CKLVHBInterface::CKLVHBInterface;

    void ReceiveRecord(std::uint32_t code, void* data) override
    {
        records.push_back(CopyHostRecord(code, data));
        if (onRecord)
            onRecord(code);
        if (code == HostRecord::kProgress && data)
            HostRecord::Write(static_cast<std::uint8_t*>(data), 8, progressReply);
    }

    std::vector<SHostRecord> records;
    std::uint16_t progressReply = 0;
    std::function<void(std::uint32_t code)> onRecord;
};

// Settings, temporary files and the sessions' log file in a scratch folder
// for the test.
class CHostSandbox
{
public:
    CHostSandbox()
    {
        std::filesystem::create_directory(m_settings.Folder() / "temp");
        CProgramSettings::Instance().SetTemporaryFilesFolder(m_settings.Folder() / "temp");
        if (const char* log = std::getenv(kLogFileVariable))
            m_previousLog = log;
        ::setenv(kLogFileVariable, PathOf("kavrel.log").c_str(), 1);
    }
    ~CHostSandbox()
    {
        if (m_previousLog)
            ::setenv(kLogFileVariable, m_previousLog->c_str(), 1);
        else
            ::unsetenv(kLogFileVariable);
    }
    CHostSandbox(const CHostSandbox&) = delete;
    CHostSandbox& operator=(const CHostSandbox&) = delete;

    // The path of a file in the sandbox, which need not exist.
    std::string PathOf(const std::string& name) const { return m_settings.Folder() / name; }

    // Writes a macro file and answers its path.
    std::string WriteMacro(const std::string& name, const std::string& source) const
    {
        const std::string path = m_settings.Folder() / name;
        std::ofstream(path, std::ios::binary) << source;
        return path;
    }

private:
    CSettingsSandbox m_settings;
    std::optional<std::string> m_previousLog;
};
