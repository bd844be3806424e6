/*
 * Shows plan progress on one stream and tidies up warning text for output. The display methods
 * store the plan's label and percent and then go through DrawIfChanged, which compares them with
 * what was last drawn; the caller passes the time in, so no clock is read here. In bar mode
 * PlanEnded writes nothing, and the bar stays on its line until Clear. The tally works in two
 * steps: Note takes lines as they come and says which to print, then RepeatLines sums up what was
 * held back.
 */
#include "ProgressDisplay.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {
constexpr int kBarWidth = 30;
// Back to the start of the line and erase it to its end.
constexpr const char* kEraseLine = "\r\033[K";
constexpr const char* kWarningPrefix = "warning: ";
constexpr const char* kWarningFrame = "): warning: ";
constexpr const char* kSourceLocation = " [exception thrown from ";
}  // namespace

CProgressDisplay::CProgressDisplay(std::FILE* stream, EProgressMode mode, int columns)
    : m_stream(stream), m_mode(mode), m_columns(columns)
{
}

void CProgressDisplay::PlanStarted(std::uint32_t type, const std::string& label,
                                   Clock::time_point now)
{
    m_type = type;
    m_named = true;
    m_label = label;
    m_percent = 0;
    DrawIfChanged(now);
}

void CProgressDisplay::Progress(std::uint32_t type, std::uint32_t percent, Clock::time_point now)
{
    if (m_mode != EProgressMode::kBar)
        return;
    // A plan that was not announced is known by its kind's number only.
    if (!m_named || type != m_type) {
        m_type = type;
        m_named = false;
        m_label = "plan " + std::to_string(type);
    }
    // The cap keeps the bar's arithmetic valid: above 100, the count of trailing blanks would go
    // negative.
    m_percent = std::min<std::uint32_t>(percent, 100);
    DrawIfChanged(now);
}

void CProgressDisplay::PlanEnded(EPlanEnd end, const std::string& label, double seconds)
{
    if (m_mode != EProgressMode::kLines)
        return;
    if (end == EPlanEnd::kDone)
        std::fprintf(m_stream, "plan %s: done in %.2f s\n", label.c_str(), seconds);
    else
        std::fprintf(m_stream, "plan %s: %s\n", label.c_str(),
                     end == EPlanEnd::kFailed ? "failed" : "cancelled");
    std::fflush(m_stream);
}

void CProgressDisplay::Clear()
{
    // Without a bar on the line nothing is written, so calling this again, or in the other modes,
    // puts no escape codes into the stream.
    if (!m_shown)
        return;
    std::fputs(kEraseLine, m_stream);
    std::fflush(m_stream);
    m_shown = false;
}

void CProgressDisplay::DrawIfChanged(Clock::time_point now)
{
    if (m_mode != EProgressMode::kBar)
        return;
    if (m_shown && m_percent == m_drawnPercent && m_label == m_drawnLabel)
        return;
    // A change that comes too soon is not queued: it stays in the members and is drawn by the
    // first later call past the interval. This also holds after Clear, so the bar may not return
    // at once.
    if (m_everDrawn && now - m_lastDrawing < kLeastRedrawInterval)
        return;
    // Multiplied before dividing, so that the integer division keeps the fraction: 50 percent
    // gives 50 * 30 / 100 = 15 marks.
    const int filled = static_cast<int>(m_percent) * kBarWidth / 100;
    std::string line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, ' ') + "] ";
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3u%% ", m_percent);
    line += percent;
    line += m_label;
    // A line longer than the terminal would wrap, and the erase would then
    // leave its first part behind.
    if (m_columns > 1 && line.size() >= static_cast<std::size_t>(m_columns))
        line.resize(static_cast<std::size_t>(m_columns - 1));
    std::fprintf(m_stream, "\r%s\033[K", line.c_str());
    std::fflush(m_stream);
    m_shown = true;
    m_everDrawn = true;
    m_drawnLabel = m_label;
    m_drawnPercent = m_percent;
    m_lastDrawing = now;
    ++m_drawings;
}

namespace {
// The line with every number in it (digits, with their sign, point and
// exponent) made one mark: warnings that differ only in a coordinate read
// as one.
std::string Wording(const std::string& line)
{
    std::string wording;
    for (std::size_t i = 0; i < line.size();) {
        const auto digit = [&](std::size_t at) {
            return at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]));
        };
        const bool signedNumber = (line[i] == '-' || line[i] == '+') && digit(i + 1);
        if (!digit(i) && !signedNumber) {
            wording += line[i++];
            continue;
        }
        // For "-1.5e-3" the sign is stepped over here, then the loop takes "1.5", the "e" because
        // a minus follows it, that minus because an "e" precedes it, and "3", leaving one "#".
        // Reading line[i] at the very end is defined and gives a null character, which stops the
        // loop.
        i += signedNumber ? 1 : 0;
        while (digit(i) || line[i] == '.' ||
               ((line[i] == 'e' || line[i] == 'E') && (digit(i + 1) || line[i + 1] == '-')) ||
               (line[i] == '-' && (line[i - 1] == 'e' || line[i - 1] == 'E')))
            ++i;
        wording += '#';
    }
    return wording;
}
}  // namespace

bool CWarningTally::Note(const std::string& line, bool diagnostic)
{
    // The size before the push is the index the new entry will get, so the map and the vector must
    // grow together.
    const auto [found, added] = m_index.try_emplace(Wording(line), m_wordings.size());
    if (added) {
        m_wordings.push_back({line, diagnostic, 1});
        return !diagnostic;
    }
    ++m_wordings[found->second].count;
    return false;
}

std::vector<std::string> CWarningTally::RepeatLines() const
{
    std::vector<std::string> lines;
    for (const SWording& wording : m_wordings) {
        const std::string& line = wording.first;
        // Note already had this line shown, and nothing repeated it. A diagnostic seen once was
        // never shown, so it still gets its line.
        if (!wording.diagnostic && wording.count == 1)
            continue;
        const std::string count =
            !wording.diagnostic  ? "(" + std::to_string(wording.count - 1) + " more) "
            : wording.count == 1 ? std::string("(once) ")
                                 : "(" + std::to_string(wording.count) + " times) ";
        // The count goes after the word warning, wherever the line has it: a
        // compile message begins with the macro file and line.
        std::size_t at = line.starts_with(kWarningPrefix) ? 0 : line.find(kWarningFrame);
        if (at == std::string::npos) {
            lines.push_back(kWarningPrefix + count + line);
            continue;
        }
        // For "a.mac(12): warning: bad" the find gives 8; 3 more skip "): " and 9 more skip
        // "warning: ", so the count goes in at 20.
        if (at != 0)
            at += std::char_traits<char>::length("): ");
        at += std::char_traits<char>::length(kWarningPrefix);
        lines.push_back(line.substr(0, at) + count + line.substr(at));
    }
    return lines;
}

std::string WithoutSourceLocation(const std::string& message)
{
    const std::size_t at = message.rfind(kSourceLocation);
    // The suffix must also close the message: text after the bracket leaves the message whole.
    if (at == std::string::npos || message.back() != ']')
        return message;
    return message.substr(0, at);
}

std::string WithoutLevelPrefix(const std::string& line)
{
    // At most one prefix comes off: "error: warning: x" becomes "warning: x".
    for (const std::string_view prefix :
         {std::string_view("error: "), std::string_view("warning: ")})
        if (line.starts_with(prefix))
            return line.substr(prefix.size());
    return line;
}
