#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// How the progress of plans is shown: a bar redrawn in place (a terminal),
// one line per plan as it ends (a file or a pipe), or not at all.
enum class EProgressMode
{
    kBar,
    kLines,
    kNone,
};

enum class EPlanEnd
{
    kDone,
    kFailed,
    kCancelled,
};

// The progress of the running plans on one stream. The bar names the
// running plan and is drawn again only when its percent or its plan changes,
// and no sooner than a tenth of a second after the last drawing; Clear takes
// it off the screen before any other line. One thread.
class CProgressDisplay
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kLeastRedrawInterval{100};

    // columns: the terminal's width; 0 when unknown.
    CProgressDisplay(std::FILE* stream, EProgressMode mode, int columns);

    void PlanStarted(std::uint32_t type, const std::string& label, Clock::time_point now);
    void Progress(std::uint32_t type, std::uint32_t percent, Clock::time_point now);
    void PlanEnded(EPlanEnd end, const std::string& label, double seconds);
    void Clear();

    EProgressMode Mode() const { return m_mode; }
    std::uint64_t Drawings() const { return m_drawings; }

private:
    void DrawIfChanged(Clock::time_point now);

    std::FILE* m_stream;
    EProgressMode m_mode;
    int m_columns;
    std::uint32_t m_type = 0;
    bool m_named = false;  // a started plan gave the label
    std::string m_label;
    std::uint32_t m_percent = 0;
    bool m_shown = false;
    std::string m_drawnLabel;
    std::uint32_t m_drawnPercent = 0;
    bool m_everDrawn = false;
    Clock::time_point m_lastDrawing{};
    std::uint64_t m_drawings = 0;
};

// Warning lines of a run, grouped by their wording with the numbers in them
// left out. The first warning of each wording is shown, the rest only
// counted, and each wording that came again gets one line at the end. The
// engine's own diagnostics (of its kernels and reports) are only counted.
class CWarningTally
{
public:
    // True when the line is to be shown now.
    bool Note(const std::string& line, bool diagnostic);
    // "warning: (16 more) TEXT" ("FILE(LINE): warning: (2 more) TEXT" for a
    // compile message; "warning: (5 times) TEXT" for a diagnostic), in the
    // order the wordings first came; TEXT is the first line of its wording.
    std::vector<std::string> RepeatLines() const;

private:
    struct SWording
    {
        std::string first;
        bool diagnostic;
        std::uint64_t count;
    };
    std::vector<SWording> m_wordings;
    std::unordered_map<std::string, std::size_t> m_index;
};

// The source-location suffix of an engine message taken off:
// "Bad input data. [exception thrown from X, line 41.]" is "Bad input data.".
std::string WithoutSourceLocation(const std::string& message);
// A log line's text without its leading "error: " or "warning: ".
std::string WithoutLevelPrefix(const std::string& line);
