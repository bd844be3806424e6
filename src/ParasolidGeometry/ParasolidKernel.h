#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ParasolidGeometry/Frustrum.h"
#include "ParasolidGeometry/ParasolidEntities.h"
#include "Platform/CString.h"

// The outside Parasolid kernel, as the loader calls it: every call answers
// the kernel's error code (0 success), entities are tags (0 none) and the
// arrays the kernel hands out arrive as vectors, so nothing is freed by
// hand. A backend implements this interface; the loader knows nothing else
// of the kernel. None is built on this platform.
using PKTag = std::int32_t;

inline constexpr std::int32_t kPKClassAssembly = 5008;
inline constexpr std::int32_t kPKClassSPCurve = 3006;
inline constexpr std::int32_t kPKClassBCurve = 3005;
inline constexpr std::int32_t kPKFormatText = 18220;
inline constexpr std::int32_t kPKFormatBinary = 18221;
inline constexpr int kPKErrorTrimLooseTolerance = 1064;  // the output asks a looser tolerance
inline constexpr int kPKErrorTrimTightTolerance = 1083;  // the output asks a tighter one
inline constexpr int kPKAbortInFrustrum = 3;
inline constexpr int kPKAbortInKernel = 2;

struct SPKSessionStartOptions
{
    std::int32_t version = 1;
    const void* journal = nullptr;
    std::int32_t userField = 0;
    std::int32_t partitions = 1;
};

struct SPKPartReceiveOptions
{
    std::int32_t version = 2;
    std::int32_t format = kPKFormatText;
    std::uint8_t compressed = 0;
    std::int32_t transmitFormat = 23440;
};

struct SPKPartitionReceiveOptions
{
    std::int32_t version = 7;
    std::int32_t format = kPKFormatText;
    std::uint8_t compressed = 0;
    std::int32_t deltas = 18240;
    std::uint8_t receiveUser = 0;
    const void* reserved1 = nullptr;
    const void* reserved2 = nullptr;
    std::int32_t pmarks = 23030;
    const void* reserved3 = nullptr;
    std::uint8_t receiveDeltas = 1;
    std::uint8_t transmitDeltas = 0;
};

// The face-to-trimmed-surface options, in the kernel's order.
struct SPKTrimmedSurfaceOptions
{
    std::int32_t version = 1;
    std::int32_t trimSurface = 13903;
    std::uint8_t curveOutsideSurface = 0, reserved1 = 0;
    double tolerance = 1e-5;
    std::uint8_t trimLoops = 1;
    std::int32_t trimTokenTwo = 13908;
    double retryTolerance = 2.1e-5;
    std::int32_t trimTokenThree = 13910;
    std::uint8_t reserved2 = 0, reserved3 = 0;
};

// A face's trimming data: parallel by curve index; loop and set numbers
// rise from 0 in curve order. The intervals are not read by the loader.
struct SPKTrimData
{
    std::vector<PKTag> curves;
    std::vector<double> intervals;
    std::vector<std::int32_t> loops;
    std::vector<std::int32_t> sets;
};

// A 4 x 4 matrix in rows.
using PKMatrix = std::array<double, 16>;

class IParasolidKernel
{
public:
    virtual ~IParasolidKernel() = default;

    virtual int RegisterErrorCallbacks(int (*handler)(const SKernelErrorReport*)) = 0;
    virtual int RegisterDeltaCallbacks(const SDeltaStoreTable& table) = 0;
    virtual int SetUnicode(bool on) = 0;
    virtual int RegisterFrustrum(const SFrustrumTable& table) = 0;
    virtual int StartSession(const SPKSessionStartOptions& options) = 0;
    virtual int StopSession() = 0;
    // inKernel: kernel code is running on this thread.
    virtual int IsInKernel(bool& inKernel, bool& inCallback) = 0;
    virtual int AbortSession(int reason) = 0;

    // The key is the file path (UTF-8, our wide text).
    virtual int ReceiveParts(const CString& key, const SPKPartReceiveOptions& options,
                             std::vector<PKTag>& parts) = 0;
    virtual int ReceivePartition(const CString& key, const SPKPartitionReceiveOptions& options,
                                 PKTag& partition) = 0;
    virtual int AskPartitionBodies(PKTag partition, std::vector<PKTag>& bodies) = 0;
    virtual int AskPartitionAssemblies(PKTag partition, std::vector<PKTag>& assemblies) = 0;
    virtual int AskClass(PKTag entity, std::int32_t& classToken) = 0;
    virtual int MakeLevelAssembly(PKTag assembly, PKTag& levelAssembly) = 0;
    virtual int AskPartsTransforms(PKTag assembly, std::vector<PKTag>& parts,
                                   std::vector<PKTag>& transforms) = 0;
    virtual int CopyEntity(PKTag entity, PKTag& copy) = 0;
    virtual int TransformBody(PKTag body, PKTag transform, double tolerance) = 0;
    virtual int CreateTransform(const PKMatrix& matrix, PKTag& transform) = 0;

    virtual int FindAttributeDefinition(const std::string& name, PKTag& definition) = 0;
    virtual int AskBodyFaces(PKTag body, std::vector<PKTag>& faces) = 0;
    virtual int AskOrientedSurface(PKTag face, PKTag& surface, bool& orientation) = 0;
    virtual int OutputSurfaceTrimmed(PKTag face, const SPKTrimmedSurfaceOptions& options,
                                     PKTag& surface, bool& sense, SPKTrimData& trimming) = 0;
    virtual int AskFirstAttribute(PKTag entity, PKTag definition, PKTag& attribute) = 0;
    virtual int AskAttributeDoubles(PKTag attribute, std::int32_t field,
                                    std::vector<double>& values) = 0;
    // SP-curve: its surface and its B-curve.
    virtual int AskSPCurve(PKTag curve, PKTag& surface, PKTag& bcurve) = 0;
    virtual int ClampKnots(PKTag bcurve) = 0;
    virtual int AskBCurve(PKTag bcurve, SPKBCurveForm& form) = 0;
    virtual int AskBSurface(PKTag bsurface, SPKBSurfaceForm& form) = 0;
};

// The process's kernel backend; none on this platform unless a test
// installs one. Installing replaces the former; null removes it.
void InstallParasolidKernel(std::shared_ptr<IParasolidKernel> kernel);
std::shared_ptr<IParasolidKernel> InstalledParasolidKernel();
