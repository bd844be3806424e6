#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "Platform/CString.h"

// The outside component that opens SolidWorks documents and writes the
// Parasolid data they carry to files, as the SolidWorks loader uses it. A
// call that answers none failed; an object answered null is missing. A
// backend implements these classes; the loader knows nothing else of it.

// A failure the loader cannot go on from (a refused interface, a missing
// object where one is required): the load is left to the caller.
class CDocumentManagerError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class ISwComponent
{
public:
    virtual ~ISwComponent() = default;
    virtual std::optional<CString> Name() = 0;
    // The two flags that keep a component out of the load (0 and 1); a
    // failed query counts as set.
    virtual std::optional<bool> Flag(int which) = 0;
    // 16 numbers, the first four the matrix's first column.
    virtual std::optional<std::vector<double>> Transform() = 0;
};

// Write calls answer the component's error code, 0 when the file was written.
class ISwConfiguration
{
public:
    virtual ~ISwConfiguration() = default;
    virtual std::optional<std::int32_t> BodyCount() = 0;
    virtual std::optional<std::int32_t> WriteBody(std::int32_t index, const CString& file) = 0;
    virtual std::optional<std::int32_t> WritePartition(const CString& file) = 0;
    virtual std::optional<std::vector<std::shared_ptr<ISwComponent>>> Components() = 0;
    virtual std::optional<std::int32_t> ImportedBodyCount() = 0;
    virtual std::optional<std::int32_t> WriteImportedBody(std::int32_t index,
                                                          const CString& file) = 0;
};

class ISwConfigurationManager
{
public:
    virtual ~ISwConfigurationManager() = default;
    virtual CString ActiveConfigurationName() = 0;
    virtual std::shared_ptr<ISwConfiguration> Configuration(const CString& name) = 0;
};

class ISwSearchOptions
{
public:
    virtual ~ISwSearchOptions() = default;
    virtual bool Set(std::int32_t options) = 0;
};

// A document's external references: paths and, parallel by index, their kinds.
struct SSwExternalReferences
{
    std::vector<CString> paths;
    std::vector<std::int32_t> kinds;
};

class ISwDocument
{
public:
    virtual ~ISwDocument() = default;
    virtual std::shared_ptr<ISwConfigurationManager> ConfigurationManager() = 0;
    virtual std::optional<std::int32_t> TimeStamp() = 0;
    virtual std::optional<std::int32_t> Version() = 0;
    virtual std::optional<SSwExternalReferences> ExternalReferences(ISwSearchOptions& options) = 0;
    virtual void Close() = 0;
};

class ISwApplication
{
public:
    virtual ~ISwApplication() = default;
    // kind: 1 part, 2 assembly, 3 drawing.
    virtual std::shared_ptr<ISwDocument> Open(const CString& path, int kind) = 0;
    virtual std::shared_ptr<ISwSearchOptions> SearchOptions() = 0;
};

class IDocumentManager
{
public:
    static constexpr std::int32_t kAvailable = 0;
    static constexpr std::int32_t kLibraryMissing = 1;

    virtual ~IDocumentManager() = default;
    // kAvailable, kLibraryMissing or any other code for a library that is
    // there but cannot be used. Nothing is registered on the system.
    virtual std::int32_t LibraryStatus() = 0;
    // The calling thread's use of the component begins and ends.
    virtual void EnterThread() {}
    virtual void LeaveThread() {}
    // A new application object; null when none can be had.
    virtual std::shared_ptr<ISwApplication> Connect() = 0;
};

// The process's backend; none on this platform unless a test installs one.
// Installing replaces the former; null removes it.
void InstallDocumentManager(std::shared_ptr<IDocumentManager> manager);
std::shared_ptr<IDocumentManager> InstalledDocumentManager();
