/*
 * Stamps new archive headers with the local time and a short host name, and turns an archive's
 * directory and header into text for display. Times are automation dates: a count of days whose
 * fraction is the time of day. CurrentLocalDateTime adds the zone offset before it converts, so
 * CreationTimeText converts back without applying a zone again.
 */
#include "Database/EntityArchiveFileProperties.h"

#include <ctime>
#include <unistd.h>

#include "Database/DatabaseFactory.h"

namespace {
constexpr std::size_t kMaxWorkstationName = 15;
constexpr double kSecondsPerDay = 86400.0;
constexpr double kUnixEpochOleDays = 25569.0;  // 1 January 1970 in automation days
}  // namespace

EntityArchiveHeader::EntityArchiveHeader()
    : creationTime(CurrentLocalDateTime()), workstationName(GetWorkstationName())
{
}

EntityArchiveFileProperties::EntityArchiveFileProperties(CString path)
    : CInputFileProperties(std::move(path))
{
}

std::map<std::uint32_t, std::int32_t> EntityArchiveFileProperties::CountRecordsPerType() const
{
    std::map<std::uint32_t, std::int32_t> counts;
    for (const auto& [index, entry] : directory)
        ++counts[entry.type];
    return counts;
}

std::vector<std::pair<CString, CString>> EntityArchiveFileProperties::ContentRows() const
{
    std::vector<std::pair<CString, CString>> rows;
    for (const auto& [type, count] : CountRecordsPerType())
        rows.emplace_back(GetEntityTypeName(static_cast<std::int32_t>(type)),
                          std::to_string(count));
    return rows;
}

CString EntityArchiveFileProperties::CreationTimeText() const
{
    if (header.creationTime.m_status == COleDateTime::null)
        return {};
    // Noon on 1 January 1970 is 25569.5, which gives 0.5 * 86400 = 43200 seconds. The range test
    // below is a negated "and" so that a NaN fails it too.
    const double seconds = (header.creationTime.m_dt - kUnixEpochOleDays) * kSecondsPerDay;
    // time_t holds every date the format can name only within these bounds.
    if (header.creationTime.m_status != COleDateTime::valid || !(seconds > -1e15 && seconds < 1e15))
        return "Invalid DateTime";
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm parts{};
    char text[128];
    // The stored time is already local: show it as it is.
    if (!::gmtime_r(&when, &parts) || std::strftime(text, sizeof text, "%c", &parts) == 0)
        return "Invalid DateTime";
    return text;
}

CString GetWorkstationName()
{
    char name[256] = {};
    // The last byte of the zeroed buffer is held back, so the name ends in a null even when the
    // system cuts it.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    CString text(name);
    // Without a dot, find gives npos and the whole name passes; "build7.example.org" becomes
    // "build7".
    return text.substr(0, text.find('.')).substr(0, kMaxWorkstationName);
}

COleDateTime CurrentLocalDateTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    COleDateTime date;
    date.m_dt = (static_cast<double>(now) + static_cast<double>(local.tm_gmtoff)) / kSecondsPerDay +
                kUnixEpochOleDays;
    return date;
}
