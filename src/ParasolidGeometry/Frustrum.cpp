#include "ParasolidGeometry/Frustrum.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "Core/Paths.h"
#include "MarlstoneGeometry/MarlstoneParser.h"

const char kTransmitBanner1[] =
    "**ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz**************************";
const char kTransmitBanner2[] =
    "**PARASOLID !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~0123456789**************************";
const char kTransmitEndOfHeader[] =
    "**END_OF_HEADER*****************************************************************";

namespace {
constexpr std::size_t kBannerLength = 80;
// A header line longer than this is cut; field lines are far shorter.
constexpr std::size_t kLongestHeaderLine = 64 * 1024;
constexpr std::size_t kFirstDeltaCapacity = 4;

struct SOpenFile
{
    std::FILE* handle = nullptr;
    CString path;
    int kind = 0;
    bool created = false;  // opened for writing by this layer
};

struct SChunk
{
    std::size_t used = 0;
    SChunk* next = nullptr;
    char data[kFruDeltaChunkBytes];
};

struct SDelta
{
    int mark = 0;
    bool open = false;
    bool reading = false;
    SChunk* first = nullptr;
    SChunk* current = nullptr;
    std::size_t offset = 0;
};

struct SFrustrumState
{
    bool inCallback = false;
    std::map<int, SOpenFile> files;
    int nextStreamId = 0;
    std::map<CString, CString> header;
    CString schemaFolder;
    bool schemaFolderSet = false;
    std::vector<SDelta*> deltas;
};

SFrustrumState& State()
{
    static SFrustrumState state;
    return state;
}

// Sets the in-callback flag for one callback.
class CCallbackScope
{
public:
    CCallbackScope() { State().inCallback = true; }
    ~CCallbackScope() { State().inCallback = false; }
    CCallbackScope(const CCallbackScope&) = delete;
    CCallbackScope& operator=(const CCallbackScope&) = delete;
};

bool IsPlainName(const CString& key)
{
    if (key.empty())
        return false;
    for (const char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    return true;
}

CString FileNameOf(int kind, int format, const CString& name)
{
    return kind == kFruKindSchema ? SchemaFilePath(name, format) : name;
}

// One text line without its line feed, however long; more than the cap is
// dropped. False at the end of the file with nothing read.
bool ReadWholeLine(std::FILE* file, std::string& line)
{
    line.clear();
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n')
            return true;
        if (line.size() < kLongestHeaderLine)
            line.push_back(static_cast<char>(c));
    }
    return any;
}

void StripLineEnd(std::string& line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

int OpenFile(int kind, int format, const char* name, bool forWriting, int* streamId,
             std::FILE*& handle)
{
    const CString path = FileNameOf(kind, format, name ? CString(name) : CString());
    if (path.empty())
        return kFruCannotOpen;
    const char* mode = forWriting ? (format == kFruFormatBinary ? "wb" : "w")
                                  : (format == kFruFormatBinary ? "rb" : "r");
    handle = std::fopen(path.c_str(), mode);
    if (!handle)
        return kFruCannotOpen;
    SFrustrumState& state = State();
    const int id = state.nextStreamId++;
    state.files[id] = {handle, path, kind, forWriting};
    *streamId = id;
    return kFruSuccess;
}

SOpenFile* FindFile(int kind, int streamId)
{
    const auto found = State().files.find(streamId);
    if (found == State().files.end() || found->second.kind != kind)
        return nullptr;
    return &found->second;
}

bool WriteLine(std::FILE* file, const char* text)
{
    const std::size_t length = std::strlen(text);
    return std::fwrite(text, 1, length, file) == length && std::fputc('\n', file) != EOF;
}

int WriteTransmitHeader(std::FILE* file, const char* header)
{
    const char* lines[] = {kTransmitBanner1,     kTransmitBanner2, "**Part1;",          "**Part2;",
                           header ? header : "", "**Part3;",       kTransmitEndOfHeader};
    for (const char* line : lines)
        if (!WriteLine(file, line))
            return kFruWriteError;
    return kFruSuccess;
}

// The header after a first line equal to the first banner; true when the
// end line was found. A file without a header is rewound and answers true.
bool ReadTransmitHeader(std::FILE* file, std::map<CString, CString>& table,
                        const std::string& firstLine, bool firstLineEnded)
{
    if (firstLine != kTransmitBanner1) {
        std::rewind(file);
        return true;
    }
    std::string line;
    if (!firstLineEnded)
        ReadWholeLine(file, line);
    if (!ReadWholeLine(file, line))
        return false;
    StripLineEnd(line);
    if (line != kTransmitBanner2)
        return false;
    while (ReadWholeLine(file, line)) {
        StripLineEnd(line);
        if (line == kTransmitEndOfHeader)
            return true;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string value = line.substr(equals + 1);
        if (!value.empty() && value.back() == ';')
            value.pop_back();
        table.emplace(KernelText(line.substr(0, equals)), KernelText(value));
    }
    return false;
}

SDelta* DeltaOf(int key)
{
    std::vector<SDelta*>& deltas = State().deltas;
    if (key < 1 || static_cast<std::size_t>(key) > deltas.size())
        return nullptr;
    return deltas[static_cast<std::size_t>(key - 1)];
}

void free_delta(std::size_t slot)
{
    SDelta*& delta = State().deltas[slot];
    for (SChunk* chunk = delta->first; chunk;) {
        SChunk* next = chunk->next;
        std::free(chunk);
        chunk = next;
    }
    std::free(delta);
    delta = nullptr;
}

SChunk* NewChunk()
{
    auto* chunk = static_cast<SChunk*>(std::malloc(sizeof(SChunk)));
    if (chunk) {
        chunk->used = 0;
        chunk->next = nullptr;
    }
    return chunk;
}
}  // namespace

CString FrustrumSchemaFolder()
{
    SFrustrumState& state = State();
    if (!state.schemaFolderSet)
        return GetExecutableFolder() + "/Schema/";
    return state.schemaFolder;
}

void SetFrustrumSchemaFolder(const CString& folder)
{
    State().schemaFolder = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    State().schemaFolderSet = true;
}

CString SchemaFilePath(const CString& key, int format)
{
    // The key comes out of the transmit file: only a plain name may be
    // joined to the folder, and the result must still lie inside it.
    if (!IsPlainName(key))
        return {};
    const char* suffix = format == kFruFormatBinary ? "_bin"
                         : format == kFruFormatText ? "_txt"
                                                    : "";
    const CString folder = FrustrumSchemaFolder();
    const CString path = folder + key + ".sch" + suffix;
    std::error_code error;
    CString bare = folder;
    while (bare.size() > 1 && bare.back() == '/')
        bare.pop_back();
    const std::filesystem::path dir = std::filesystem::weakly_canonical(bare, error);
    if (error)
        return {};
    const std::filesystem::path file = std::filesystem::weakly_canonical(path, error);
    if (error || file.parent_path() != dir)
        return {};
    return path;
}

const std::map<CString, CString>& FrustrumHeaderTable()
{
    return State().header;
}

void ClearFrustrumHeaderTable()
{
    State().header.clear();
}

bool FrustrumInCallback()
{
    return State().inCallback;
}

void FRU_start(int* status)
{
    State().inCallback = false;
    *status = kFruSuccess;
}

void FRU_stop(int* status)
{
    const CCallbackScope scope;
    for (auto& [id, file] : State().files)
        std::fclose(file.handle);
    State().files.clear();
    *status = kFruSuccess;
}

void FRU_memory_alloc(const int* byteCount, char** block, int* status)
{
    const CCallbackScope scope;
    *block = *byteCount >= 0 ? static_cast<char*>(std::malloc(
                                   static_cast<std::size_t>(*byteCount > 0 ? *byteCount : 1)))
                             : nullptr;
    *status = *block ? kFruSuccess : kFruNoMemory;
}

void FRU_memory_free(const int*, char** block, int* status)
{
    const CCallbackScope scope;
    std::free(*block);
    *status = kFruSuccess;
}

void FRU_file_open_for_read(const int* kind, const int* format, const char* name,
                            const int* nameLength, const int* skipHeader, int* streamId,
                            int* status)
{
    const CString wide = KernelText(std::string(name, static_cast<std::size_t>(*nameLength)));
    *status = FRU_file_open_for_read_u(*kind, *format, wide.c_str(), *skipHeader, streamId);
}

void FRU_file_open_for_write(const int* kind, const int* format, const char* name,
                             const int* nameLength, const char* header, const int*, int* streamId,
                             int* status)
{
    const CString wide = KernelText(std::string(name, static_cast<std::size_t>(*nameLength)));
    *status = FRU_file_open_for_write_u(*kind, *format, wide.c_str(), header, streamId);
}

int FRU_file_open_for_read_u(int kind, int format, const char* name, int skipHeader, int* streamId)
{
    const CCallbackScope scope;
    std::FILE* file = nullptr;
    const int opened = OpenFile(kind, format, name, false, streamId, file);
    if (opened != kFruSuccess || !skipHeader)
        return opened;
    std::map<CString, CString> fresh;
    // Room for the banner and its line feed: a longer first line is no banner.
    char first[kBannerLength + 2] = {};
    bool read = true;
    if (!std::fgets(first, sizeof first, file))
        std::rewind(file);
    else {
        std::string line(first);
        const bool ended = !line.empty() && line.back() == '\n';
        if (ended)
            line.pop_back();
        StripLineEnd(line);
        read = ReadTransmitHeader(file, fresh, line, ended);
    }
    if (kind == kFruKindPart || kind == kFruKindPartition)
        State().header = std::move(fresh);
    return read ? kFruSuccess : kFruBadHeader;
}

int FRU_file_open_for_write_u(int kind, int format, const char* name, const char* header,
                              int* streamId)
{
    const CCallbackScope scope;
    std::FILE* file = nullptr;
    const int opened = OpenFile(kind, format, name, true, streamId, file);
    if (opened != kFruSuccess)
        return opened;
    if (format == kFruFormatXml)
        return WriteLine(file, "<?xml version=\"1.0\">") ? kFruSuccess : kFruWriteError;
    return WriteTransmitHeader(file, header);
}

void FRU_file_close(const int* kind, const int* streamId, const int* action, int* status)
{
    const CCallbackScope scope;
    SOpenFile* file = FindFile(*kind, *streamId);
    if (!file) {
        *status = kFruCloseError;
        return;
    }
    // A failed close still ends the stream: its handle may not be closed
    // again, so the entry goes whatever fclose answers.
    const bool closed = std::fclose(file->handle) == 0;
    *status = closed ? kFruSuccess : kFruCloseError;
    // Only a file this layer wrote may go: the kernel's delete request never
    // reaches the part being read or anything else it names.
    if (closed && *action == kFruCloseDelete && file->created &&
        std::remove(file->path.c_str()) != 0)
        *status = kFruBadHeader;
    State().files.erase(*streamId);
}

void FRU_file_read(const int* kind, const int* streamId, const int* maxBytes, char* buffer,
                   int* byteCount, int* status)
{
    const CCallbackScope scope;
    *byteCount = 0;
    SOpenFile* file = FindFile(*kind, *streamId);
    if (!file || *maxBytes < 0) {
        *status = kFruReadError;
        return;
    }
    const std::size_t got =
        std::fread(buffer, 1, static_cast<std::size_t>(*maxBytes), file->handle);
    *byteCount = static_cast<int>(got);
    if (got > 0)
        *status = kFruSuccess;
    else
        *status = std::feof(file->handle) ? kFruEndOfFile : kFruReadError;
}

void FRU_file_write(const int* kind, const int* streamId, const int* byteCount, const char* data,
                    int* status)
{
    const CCallbackScope scope;
    SOpenFile* file = FindFile(*kind, *streamId);
    if (!file || *byteCount < 0) {
        *status = kFruWriteError;
        return;
    }
    const auto count = static_cast<std::size_t>(*byteCount);
    *status = std::fwrite(data, 1, count, file->handle) == count ? kFruSuccess : kFruWriteError;
}

int FRU_error_handler(const SKernelErrorReport* report)
{
    return report ? report->code : 0;
}

int FRU_delta_open_for_write(int mark, int* key)
{
    std::vector<SDelta*>& deltas = State().deltas;
    std::size_t slot = 0;
    while (slot < deltas.size() && deltas[slot])
        ++slot;
    if (slot == deltas.size()) {
        try {
            deltas.resize(deltas.empty() ? kFirstDeltaCapacity : deltas.size() * 2, nullptr);
        } catch (const std::bad_alloc&) {
            return kFruDeltaNoMemory;
        }
    }
    auto* delta = static_cast<SDelta*>(std::malloc(sizeof(SDelta)));
    if (!delta) {
        *key = 0;
        return kFruDeltaNoMemory;
    }
    *delta = SDelta{mark, true, false, nullptr, nullptr, 0};
    deltas[slot] = delta;
    *key = static_cast<int>(slot + 1);
    return kFruSuccess;
}

int FRU_delta_write(int key, std::size_t byteCount, const char* data)
{
    SDelta* delta = DeltaOf(key);
    if (!delta || !delta->open || delta->reading)
        return kFruDeltaBadKey;
    if (!delta->current) {
        delta->first = delta->current = NewChunk();
        if (!delta->current)
            return kFruDeltaNoMemory;
    }
    std::size_t copied = 0;
    while (copied < byteCount) {
        if (delta->current->used == kFruDeltaChunkBytes) {
            SChunk* next = NewChunk();
            if (!next)
                return kFruDeltaNoMemory;
            delta->current->next = next;
            delta->current = next;
        }
        const std::size_t room = kFruDeltaChunkBytes - delta->current->used;
        const std::size_t part = std::min(room, byteCount - copied);
        std::memcpy(delta->current->data + delta->current->used, data + copied, part);
        delta->current->used += part;
        copied += part;
    }
    return kFruSuccess;
}

int FRU_delta_open_for_read(int key)
{
    SDelta* delta = DeltaOf(key);
    if (!delta || delta->open)
        return kFruDeltaBadKey;
    delta->open = delta->reading = true;
    delta->current = delta->first;
    delta->offset = 0;
    return kFruSuccess;
}

int FRU_delta_read(int key, std::size_t byteCount, char* buffer)
{
    SDelta* delta = DeltaOf(key);
    if (!delta || !delta->open || !delta->reading)
        return kFruDeltaBadKey;
    std::size_t delivered = 0;
    while (delivered < byteCount) {
        // Only written bytes are handed out: the rest of a chunk is not data.
        while (delta->current && delta->offset == delta->current->used) {
            if (!delta->current->next)
                return kFruDeltaReadPastEnd;
            delta->current = delta->current->next;
            delta->offset = 0;
        }
        if (!delta->current)
            return kFruDeltaReadPastEnd;
        const std::size_t part =
            std::min(delta->current->used - delta->offset, byteCount - delivered);
        if (buffer)
            std::memcpy(buffer + delivered, delta->current->data + delta->offset, part);
        delta->offset += part;
        delivered += part;
    }
    return kFruSuccess;
}

int FRU_delta_close(int key)
{
    SDelta* delta = DeltaOf(key);
    if (!delta || !delta->open)
        return kFruDeltaBadKey;
    delta->open = false;
    return kFruSuccess;
}

int FRU_delta_delete(int key)
{
    SDelta* delta = DeltaOf(key);
    if (!delta || delta->open)
        return kFruDeltaBadKey;
    free_delta(static_cast<std::size_t>(key - 1));
    return kFruSuccess;
}
