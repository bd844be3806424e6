#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// The records the library sends to its host: a 32-bit code and a
// little-endian data block of a fixed layout. This header is shared, as it
// stands, by the library and the host program, so that both read the same
// layouts and the same scrambling. The scrambling only keeps geometry from
// being read by a casual look at the bytes; it is an encoding that every host
// knows, not protection.
namespace HostRecord {

inline constexpr std::uint32_t kError = 100;     // u32 detail, u32 error code
inline constexpr std::uint32_t kProgress = 200;  // u32 plan type, u32 percent, u16 reply
inline constexpr std::uint32_t kToolpathHeader =
    300;                                      // u32 straight, u32 helical, u32 frags, u16 reply
inline constexpr std::uint32_t kPoint = 400;  // 3 f64, u32 move kind
inline constexpr std::uint32_t kArc =
    500;  // centre, radius, normal, start, end, u32 kind, u16 helix
inline constexpr std::uint32_t kNewLevel = 600;          // no data
inline constexpr std::uint32_t kEndOfToolpaths = 700;    // no data
inline constexpr std::uint32_t kBoundaryBegin = 800;     // no data
inline constexpr std::uint32_t kBoundaryPoint = 900;     // 3 f64
inline constexpr std::uint32_t kBoundaryArc = 1000;      // centre, radius, normal, start, end
inline constexpr std::uint32_t kBoundaryEnd = 1100;      // no data
inline constexpr std::uint32_t kRapidBreak = 1200;       // no data
inline constexpr std::uint32_t kFeedPoint = 1300;        // f64 feed rate, then as 400
inline constexpr std::uint32_t kFeedArc = 1400;          // f64 feed rate, then as 500
inline constexpr std::uint32_t kStockModelBegin = 1500;  // no data
inline constexpr std::uint32_t kStockModelEnd = 1600;    // no data
inline constexpr std::uint32_t kTriangle = 1700;         // 9 f64
// Sent only to a host that asked for them (CKLVHBInterface::AskForSummaries):
// the tool and feed rates of a toolpath, right after its header, and the
// tape file a post-processor plan wrote.
inline constexpr std::uint32_t kToolpathTool = 1800;  // u32 tool number, f64 diameter,
                                                      // f64 corner radius, 4 f64 feed rates
                                                      // by move kind (rapid, ramp down,
                                                      // cutting, ramp up)
inline constexpr std::uint32_t kTapeFile = 1900;      // u32 byte count, the path's UTF-8 bytes
inline constexpr std::size_t kTapeFilePathBytes = 4096;
// Sent only to a host that asked for summaries, for a VRML, RAW or STL
// writer plan: the file it wrote. u64 the file's size in bytes (kNoFile: the
// plan wrote none), u32 byte count, the path's UTF-8 bytes (at most
// kTapeFilePathBytes).
inline constexpr std::uint32_t kWrittenFile = 1910;
inline constexpr std::uint64_t kNoFile = ~std::uint64_t{0};
// Sent only to a host that asked for them (CKLVHBInterface::AskForMessages):
// what happens to each plan the session waits for, and the warning and
// error lines of the log, which then no longer go to standard error by
// themselves. u32 kind (below), u32 the plan's type number (0 for a log
// line), f64 seconds the plan ran (ended plans), u32 byte count, the text's
// UTF-8 bytes: the plan's label, or the log line without its line feed.
inline constexpr std::uint32_t kPlanMessage = 2000;
inline constexpr std::size_t kPlanMessageTextBytes = 4096;
inline constexpr std::size_t kPlanMessageTextOffset = 20;
inline constexpr std::uint32_t kMessageStarted = 1;    // text: the label
inline constexpr std::uint32_t kMessageCompleted = 2;  // text: the label
inline constexpr std::uint32_t kMessageFailed = 3;     // text: the label
inline constexpr std::uint32_t kMessageCancelled = 4;  // text: the label
// Right after kMessageFailed: the message the plan failed with, as logged.
inline constexpr std::uint32_t kMessageFailure = 5;
// Right after kMessageFailure, one per input of the failed plan that names no
// entity or an empty collection: the input's parameter name.
inline constexpr std::uint32_t kMessageEmptyInput = 6;
inline constexpr std::uint32_t kMessageWarning = 7;
inline constexpr std::uint32_t kMessageError = 8;
// A warning of the geometry and machining kernels or of the statistics and
// reports: a diagnostic of the engine's own rather than of the user's input.
inline constexpr std::uint32_t kMessageDiagnostic = 9;
// Sent only to a host that asked for them (CKLVHBInterface::
// AskForModelSummaries), for a loader, top-detection or tessellation plan:
// what the model it reads holds. u32 the plan's type number; u32 file kind
// (kModelFile... below); u32 the unit flag the IGES file declared (0: none
// declared); u32 padding; u32 surfaces, of them u32 trimmed, u32 curves,
// u32 points, u32 meshes, u32 refused entities; u32 top-level surfaces
// (kModelUnknownCount: no top detection in the chain); u32 padding; u64
// triangles (all ones: no tessellation in the chain) and 6 f64 of their box
// xmin, ymin, zmin, xmax, ymax, zmax in mm; u32 number of the message ids
// of refusals that follow, then up to 8 pairs of u32 message id, u32 count;
// then, after u32 padding, f64 the tessellation's tolerance in mm, u32 the
// number of its surfaces measured beyond it, u32 padding, f64 the largest
// deviation measured in mm (negative: none measured).
inline constexpr std::uint32_t kModelSummary = 2100;
inline constexpr std::size_t kModelSummaryRefusalPairs = 8;
// Offsets: 0 type, 4 kind, 8 unit flag, 16 to 40 the counts, 48 triangles,
// 56 box, 104 pair count, 108 pairs, 176 tolerance, 184 surfaces beyond it,
// 192 largest deviation.
inline constexpr std::size_t kModelSummaryRefusalOffset = 108;
inline constexpr std::size_t kModelSummaryToleranceOffset = 176;
inline constexpr std::uint32_t kModelFileUnknown = 0;
inline constexpr std::uint32_t kModelFileIGES = 1;
inline constexpr std::uint32_t kModelFileMesh = 2;
inline constexpr std::uint32_t kModelFileArchive = 3;
inline constexpr std::uint32_t kModelFileVDA = 4;
inline constexpr std::uint32_t kModelUnknownCount = 0xFFFFFFFFu;

// The second word of an error record.
inline constexpr std::uint32_t kErrorBadHeader = 100;
inline constexpr std::uint32_t kErrorPlanFailed = 101;  // detail: the plan's type number
inline constexpr std::uint32_t kErrorMacroFailed = 102;
inline constexpr std::uint32_t kErrorBadArgument = 103;
inline constexpr std::uint32_t kErrorInternal = 105;     // detail: a plan's type number, or 0
inline constexpr std::uint32_t kErrorEmptyResult = 106;  // detail: the plan's type number
inline constexpr std::uint32_t kErrorWrongState = 107;
inline constexpr std::uint32_t kErrorNotOpen = 108;

// What an error code means, for a host that shows it; null for an unknown code.
inline const char* ErrorMeaning(std::uint32_t errorCode)
{
    switch (errorCode) {
    case kErrorBadHeader:
        return "bad header";
    case kErrorPlanFailed:
        return "plan failed";
    case kErrorMacroFailed:
        return "macro failed";
    case kErrorBadArgument:
        return "bad argument";
    case kErrorInternal:
        return "internal failure";
    case kErrorEmptyResult:
        return "empty result";
    case kErrorWrongState:
        return "wrong state";
    case kErrorNotOpen:
        return "not open";
    default:
        return nullptr;
    }
}

// Bytes of a record's data block; 0 for a record sent without data.
inline constexpr std::size_t DataSize(std::uint32_t code)
{
    switch (code) {
    case kError:
        return 8;
    case kProgress:
        return 10;
    case kToolpathHeader:
        return 14;
    case kPoint:
        return 32;
    case kArc:
        return 112;
    case kBoundaryPoint:
        return 24;
    case kBoundaryArc:
        return 104;
    case kFeedPoint:
        return 40;
    case kFeedArc:
        return 120;
    case kTriangle:
        return 72;
    case kToolpathTool:
        return 52;
    case kTapeFile:
        return 4 + kTapeFilePathBytes;
    case kWrittenFile:
        return 12 + kTapeFilePathBytes;
    case kPlanMessage:
        return kPlanMessageTextOffset + kPlanMessageTextBytes;
    case kModelSummary:
        return kModelSummaryToleranceOffset + 24;
    default:
        return 0;
    }
}

// The largest data block of any record, for a host that copies each into
// one buffer.
inline constexpr std::size_t kLargestDataSize = kPlanMessageTextOffset + kPlanMessageTextBytes;
static_assert(DataSize(kPlanMessage) == kLargestDataSize &&
              DataSize(kWrittenFile) <= kLargestDataSize &&
              DataSize(kTapeFile) <= kLargestDataSize &&
              DataSize(kModelSummary) <= kLargestDataSize &&
              DataSize(kFeedArc) <= kLargestDataSize);

inline constexpr bool IsScrambled(std::uint32_t code)
{
    return code == kPoint || code == kArc || code == kBoundaryPoint || code == kBoundaryArc ||
           code == kFeedPoint || code == kFeedArc || code == kTriangle;
}

inline constexpr bool PassesUnchanged(std::uint32_t code)
{
    return code == kError || code == kProgress || code == kToolpathHeader || code == kNewLevel ||
           code == kEndOfToolpaths || code == kBoundaryBegin || code == kBoundaryEnd ||
           code == kRapidBreak || code == kStockModelBegin || code == kStockModelEnd ||
           code == kToolpathTool || code == kTapeFile || code == kWrittenFile ||
           code == kPlanMessage || code == kModelSummary;
}

// A scrambled record is a prefix of random bytes, four of which carry the
// rotation word w least significant first, then the record's bytes rotated
// right by w mod size.
inline constexpr std::size_t kPrefixLength = 16;
inline constexpr std::size_t kRotationWordPositions[4] = {3, 6, 10, 13};

// Writes the scrambled form of record (size bytes) into out, which holds
// kPrefixLength + size bytes; prefix is kPrefixLength random bytes.
inline void Scramble(const std::uint8_t* record, std::size_t size, std::uint32_t w,
                     const std::uint8_t* prefix, std::uint8_t* out)
{
    std::memcpy(out, prefix, kPrefixLength);
    for (std::size_t i = 0; i < 4; ++i)
        out[kRotationWordPositions[i]] = static_cast<std::uint8_t>(w >> (8 * i));
    const std::size_t d = w % size;
    std::memcpy(out + kPrefixLength + d, record, size - d);
    std::memcpy(out + kPrefixLength, record + size - d, d);
}

// Restores a record (size bytes) from its scrambled form.
inline void Unscramble(const std::uint8_t* scrambled, std::size_t size, std::uint8_t* record)
{
    std::uint32_t w = 0;
    for (std::size_t i = 0; i < 4; ++i)
        w |= static_cast<std::uint32_t>(scrambled[kRotationWordPositions[i]]) << (8 * i);
    const std::size_t d = w % size;
    std::memcpy(record, scrambled + kPrefixLength + d, size - d);
    std::memcpy(record + size - d, scrambled + kPrefixLength, d);
}

// Little-endian field access of a data block.
template <class T> inline T Read(const std::uint8_t* data, std::size_t offset)
{
    T value;
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

template <class T> inline void Write(std::uint8_t* data, std::size_t offset, T value)
{
    std::memcpy(data + offset, &value, sizeof value);
}

}  // namespace HostRecord
