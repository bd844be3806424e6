#include "ProgressDisplay.h"

#include <algorithm>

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
    if (m_everDrawn && now - m_lastDrawing < kLeastRedrawInterval)
        return;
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

bool CWarningTally::Note(const std::string& line)
{
    const auto [found, added] = m_index.try_emplace(line, m_texts.size());
    if (added) {
        m_texts.emplace_back(line, 0);
        return true;
    }
    ++m_texts[found->second].second;
    return false;
}

std::vector<std::string> CWarningTally::RepeatLines() const
{
    std::vector<std::string> lines;
    for (const auto& [line, repeats] : m_texts) {
        if (repeats == 0)
            continue;
        // The count goes after the word warning, wherever the line has it: a
        // compile message begins with the macro file and line.
        const std::string count = "(" + std::to_string(repeats) + " more) ";
        std::size_t at = line.starts_with(kWarningPrefix) ? 0 : line.find(kWarningFrame);
        if (at == std::string::npos)
            lines.push_back(kWarningPrefix + count + line);
        else {
            at += at == 0 ? 0 : 3;  // past "): "
            at += std::char_traits<char>::length(kWarningPrefix);
            lines.push_back(line.substr(0, at) + count + line.substr(at));
        }
    }
    return lines;
}

std::string WithoutSourceLocation(const std::string& message)
{
    const std::size_t at = message.rfind(kSourceLocation);
    if (at == std::string::npos || message.back() != ']')
        return message;
    return message.substr(0, at);
}
