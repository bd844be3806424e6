#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "Platform/CString.h"

// The file, memory and rollback callbacks that the outside kernel calls
// through our kernel interface, and the header table of the last transmit
// file it opened. All of it runs on the thread that holds the kernel's lock,
// so the process-wide tables have no lock of their own.

inline constexpr int kFruSuccess = 0;
inline constexpr int kFruCannotOpen = 2;
inline constexpr int kFruEndOfFile = 4;
inline constexpr int kFruWriteError = 12;
inline constexpr int kFruReadError = 13;
inline constexpr int kFruCloseError = 14;
inline constexpr int kFruNoMemory = 15;
inline constexpr int kFruBadHeader = 99;
inline constexpr int kFruDeltaBadKey = 565;
inline constexpr int kFruDeltaNoMemory = 901;
inline constexpr int kFruDeltaReadPastEnd = 1082;

inline constexpr int kFruKindPart = 4;
inline constexpr int kFruKindSchema = 6;
inline constexpr int kFruKindPartition = 8;
inline constexpr int kFruFormatBinary = 1;
inline constexpr int kFruFormatText = 2;
inline constexpr int kFruFormatXml = 4;
inline constexpr int kFruCloseDelete = 2;
inline constexpr std::size_t kFruDeltaChunkBytes = 1024;

extern const char kTransmitBanner1[];
extern const char kTransmitBanner2[];
extern const char kTransmitEndOfHeader[];

// 8-bit callbacks take their arguments by address and report through the
// last; the name-taking open callbacks take UTF-8 names (our wide text).
void FRU_start(int* status);
void FRU_stop(int* status);
void FRU_memory_alloc(const int* byteCount, char** block, int* status);
void FRU_memory_free(const int* byteCount, char** block, int* status);
void FRU_file_open_for_read(const int* kind, const int* format, const char* name,
                            const int* nameLength, const int* skipHeader, int* streamId,
                            int* status);
void FRU_file_open_for_write(const int* kind, const int* format, const char* name,
                             const int* nameLength, const char* header, const int* ignored,
                             int* streamId, int* status);
int FRU_file_open_for_read_u(int kind, int format, const char* name, int skipHeader, int* streamId);
int FRU_file_open_for_write_u(int kind, int format, const char* name, const char* header,
                              int* streamId);
void FRU_file_close(const int* kind, const int* streamId, const int* action, int* status);
void FRU_file_read(const int* kind, const int* streamId, const int* maxBytes, char* buffer,
                   int* byteCount, int* status);
void FRU_file_write(const int* kind, const int* streamId, const int* byteCount, const char* data,
                    int* status);

// The kernel's error report as our interface passes it: only the code is read.
struct SKernelErrorReport
{
    int code = 0;
    const char* function = nullptr;
};
int FRU_error_handler(const SKernelErrorReport* report);

int FRU_delta_open_for_write(int mark, int* key);
int FRU_delta_open_for_read(int key);
int FRU_delta_write(int key, std::size_t byteCount, const char* data);
// A null buffer skips the bytes.
int FRU_delta_read(int key, std::size_t byteCount, char* buffer);
int FRU_delta_close(int key);
int FRU_delta_delete(int key);

// The 27 entries handed to the kernel's session, in its order; the entries
// this system does not provide stay null.
struct SFrustrumTable
{
    using Unused = void (*)();
    void (*start)(int*) = &FRU_start;
    void (*abort)(int*) = &FRU_start;
    void (*stop)(int*) = &FRU_stop;
    void (*memoryAlloc)(const int*, char**, int*) = &FRU_memory_alloc;
    void (*memoryFree)(const int*, char**, int*) = &FRU_memory_free;
    Unused unused6to11[6] = {};
    decltype(&FRU_file_open_for_read) openForRead = &FRU_file_open_for_read;
    decltype(&FRU_file_open_for_write) openForWrite = &FRU_file_open_for_write;
    decltype(&FRU_file_close) close = &FRU_file_close;
    decltype(&FRU_file_read) read = &FRU_file_read;
    decltype(&FRU_file_write) write = &FRU_file_write;
    Unused unused17to25[9] = {};
    decltype(&FRU_file_open_for_read_u) openForReadWide = &FRU_file_open_for_read_u;
    decltype(&FRU_file_open_for_write_u) openForWriteWide = &FRU_file_open_for_write_u;
};

struct SDeltaStoreTable
{
    decltype(&FRU_delta_open_for_write) openForWrite = &FRU_delta_open_for_write;
    decltype(&FRU_delta_open_for_read) openForRead = &FRU_delta_open_for_read;
    decltype(&FRU_delta_close) close = &FRU_delta_close;
    decltype(&FRU_delta_write) write = &FRU_delta_write;
    decltype(&FRU_delta_read) read = &FRU_delta_read;
    decltype(&FRU_delta_delete) remove = &FRU_delta_delete;
};

// The header fields of the last part or partition file opened for reading
// with the skip-header flag; the first value of a key wins.
const std::map<CString, CString>& FrustrumHeaderTable();
void ClearFrustrumHeaderTable();
// True while a callback runs; read by the kernel's signal handler.
bool FrustrumInCallback();
// Where schema files are looked up: the host's "Schema" folder unless set.
CString FrustrumSchemaFolder();
void SetFrustrumSchemaFolder(const CString& folder);
// The file a schema key names in the schema folder, or empty when the key
// is not a plain name ([A-Za-z0-9_]+) or leads out of the folder.
CString SchemaFilePath(const CString& key, int format);
