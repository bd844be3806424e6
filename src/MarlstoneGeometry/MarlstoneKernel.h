#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/Cxyz.h"

// The outside geometry kernel behind Veldra part files, as the loader uses
// it: every object held by a counted handle (an empty handle is "none"),
// sequences as vectors whose entries may be empty, kernel failures thrown as
// CMarlstoneKernelThrowable. A backend implements these classes; the loader
// knows nothing else of the kernel.
template <class T> using KHandle = std::shared_ptr<T>;

// Anything the kernel throws; its class name is the kernel's.
class CMarlstoneKernelThrowable : public std::runtime_error
{
public:
    explicit CMarlstoneKernelThrowable(std::string className)
        : std::runtime_error(className), m_className(std::move(className))
    {
    }
    const std::string& ClassName() const { return m_className; }

private:
    std::string m_className;
};

// A kernel error with its code; 10047 is a file the kernel cannot open by
// the name given.
class CMarlstoneKernelError : public CMarlstoneKernelThrowable
{
public:
    explicit CMarlstoneKernelError(std::int32_t code)
        : CMarlstoneKernelThrowable("KXKernelError"), m_code(code)
    {
    }
    std::int32_t Code() const { return m_code; }

private:
    std::int32_t m_code;
};

inline constexpr std::int32_t kMarlstoneErrorFileNotFound = 10047;

struct SKernelColor
{
    double red, green, blue;  // 0 to 1
};

// A 4 x 4 matrix for row vectors: (x, y, z, 1) M; rows 0 to 2 the images
// of the axes, row 3 the translation.
struct SKernelMatrix
{
    double m[4][4];
};

struct SKernelBSplineCurve
{
    std::int32_t degree = 0;
    std::vector<double> knots;
    std::optional<std::vector<double>> weights;  // none: polynomial
    std::vector<Cxyz<double>> points;
};

struct SKernelBSplineSurface
{
    std::int32_t degreeU = 0, degreeV = 0;
    std::vector<double> knotsU, knotsV;
    std::optional<std::vector<double>> weights;
    std::vector<Cxyz<double>> points;
};

struct SKernelBoxUV
{
    double uLow, vLow, uHigh, vHigh;
};

struct SKernelFrame
{
    Cxyz<double> xAxis, yAxis, zAxis, origin;
};

class IKernelItem
{
public:
    virtual ~IKernelItem() = default;
    virtual std::int32_t Id() const = 0;
    // The first colour and the first name attribute, when there are any;
    // the name in the thread's 8-bit code page.
    virtual std::optional<SKernelColor> ColorAttribute() const { return std::nullopt; }
    virtual std::optional<std::string> NameAttribute() const { return std::nullopt; }
};

class IKernelCurve
{
public:
    static constexpr std::int32_t kComposite = 7;
    static constexpr std::int32_t kFromItem = 9;

    virtual ~IKernelCurve() = default;
    virtual std::int32_t Kind() const = 0;
    virtual KHandle<const SKernelBSplineCurve> BSplineForm(double from, double to) const = 0;
    // The segments of a composite curve, in order.
    virtual std::vector<KHandle<IKernelCurve>> Segments() const { return {}; }
};

class IKernelCurveItem : public IKernelItem
{
public:
    virtual KHandle<IKernelCurve> Geometry() const = 0;
    virtual KHandle<const SKernelBSplineCurve> BSplineForm(double from, double to) const = 0;
};

class IKernelSurface
{
public:
    static constexpr std::int32_t kParameterSpaceLoops = 9;

    virtual ~IKernelSurface() = default;
    virtual std::int32_t Kind() const = 0;
    // The surface in B-spline form (itself for a B-spline surface).
    virtual KHandle<IKernelSurface> BSplineForm() const = 0;
    // The data of a B-spline surface; none for other kinds.
    virtual KHandle<const SKernelBSplineSurface> BSplineData() const = 0;
};

class IKernelFace;

class IKernelEdge
{
public:
    virtual ~IKernelEdge() = default;
    virtual KHandle<IKernelFace> Face(std::int32_t side) const = 0;
    // The curve in the face's parameter space on that side.
    virtual KHandle<IKernelCurve> ParameterCurve(std::int32_t side) const = 0;
};

class IKernelCoedge
{
public:
    virtual ~IKernelCoedge() = default;
    virtual KHandle<const SKernelBSplineCurve> CurveBSplineForm(double from, double to) const = 0;
    virtual KHandle<IKernelEdge> Edge() const = 0;
};

class IKernelLoop
{
public:
    static constexpr std::int32_t kOuter = 1;

    virtual ~IKernelLoop() = default;
    virtual std::int32_t Kind() const = 0;
    virtual SKernelBoxUV Box() const = 0;
    virtual std::vector<KHandle<IKernelCoedge>> Coedges() const = 0;
};

class IKernelFace : public IKernelItem
{
public:
    virtual KHandle<IKernelSurface> Surface() const = 0;
    virtual bool SameSense() const = 0;
    virtual std::vector<KHandle<IKernelLoop>> Loops() const = 0;
    virtual void ReplaceSurface(const KHandle<IKernelSurface>& surface) = 0;
};

class IKernelFaceOwner
{
public:
    virtual ~IKernelFaceOwner() = default;
    virtual std::vector<KHandle<IKernelFace>> Faces() const = 0;
};

class IKernelLayerGeometry
{
public:
    virtual ~IKernelLayerGeometry() = default;
    virtual bool Contains(const IKernelFaceOwner& owner) const = 0;
};

struct SKernelLayerMember
{
    std::int32_t kind = 1;  // 0 a feature
    std::int32_t id = 0;
    // A feature's item ids of class 4, else of class 3; none when it has no
    // such sequence (not the same as an empty one).
    std::optional<std::vector<std::int32_t>> featureItems4, featureItems3;
};

struct SKernelLayer
{
    std::int32_t id = 0;
    std::int32_t status = 0;  // 0 shown, 1 isolated, 2 blanked
    std::vector<SKernelLayerMember> members;
    KHandle<IKernelLayerGeometry> geometry;
};

class IKernelLayeredItem : public IKernelItem
{
public:
    virtual KHandle<IKernelFaceOwner> FaceOwner() const = 0;
};

struct SKernelFacetSet
{
    std::vector<Cxyz<double>> vertices;
    std::vector<std::array<std::int32_t, 3>> facets;
};

class IKernelCsysItem : public IKernelItem
{
public:
    virtual std::optional<SKernelFrame> Frame() const = 0;
};

class IKernelModel : public IKernelItem
{
public:
    virtual double LengthConversion() const = 0;  // metres per model unit
    virtual KHandle<IKernelFaceOwner> FaceOwner() const = 0;
    virtual std::vector<KHandle<IKernelLayeredItem>> LayeredItems() const = 0;
    virtual std::vector<KHandle<const SKernelFacetSet>> FacetSets() const = 0;
    virtual std::vector<KHandle<IKernelCsysItem>> CsysItems() const = 0;
    virtual std::vector<KHandle<IKernelCurveItem>> Curves() const = 0;
    // None: the model has no layer sequence.
    virtual std::optional<std::vector<SKernelLayer>> Layers() const = 0;
};

class IKernelAssembly;

// What an opened file holds: a part model, an assembly, loose faces and the
// placement of the whole.
class IKernelContainer
{
public:
    virtual ~IKernelContainer() = default;
    virtual KHandle<const SKernelMatrix> Placement() const = 0;
    virtual KHandle<IKernelModel> PartModel() const = 0;
    virtual KHandle<IKernelAssembly> Assembly() const = 0;
    virtual KHandle<IKernelFaceOwner> LooseFaces() const = 0;
};

class IKernelComponent
{
public:
    static constexpr std::int32_t kSubAssembly = 0;
    static constexpr std::int32_t kPart = 1;
    static constexpr std::int32_t kNothing = 2;

    virtual ~IKernelComponent() = default;
    virtual std::int32_t Kind() const = 0;
    virtual KHandle<IKernelAssembly> SubModel() const = 0;
    virtual KHandle<const SKernelMatrix> Placement() const = 0;
    // A part component as a container to load.
    virtual KHandle<IKernelContainer> Part() const = 0;
};

class IKernelAssembly
{
public:
    virtual ~IKernelAssembly() = default;
    virtual std::vector<KHandle<IKernelComponent>> Components() const = 0;
    // The assembly's own model.
    virtual KHandle<IKernelModel> Model() const = 0;
};

class IKernelStream
{
public:
    virtual ~IKernelStream() = default;
};

class IKernelSession
{
public:
    virtual ~IKernelSession() = default;
    // The path in the thread's 8-bit code page; empty when not opened.
    virtual KHandle<IKernelStream> OpenStream(const std::string& path) = 0;
    virtual std::string ReadBanner(IKernelStream& stream) = 0;
    virtual KHandle<IKernelContainer> LoadModel(IKernelStream& stream, bool flag) = 0;
};

class IMarlstoneKernel
{
public:
    virtual ~IMarlstoneKernel() = default;
    virtual KHandle<IKernelSession> GetSession() = 0;
};

// The process's kernel backend; none on this platform unless a test
// installs one. Installing replaces the former; null removes it.
void InstallMarlstoneKernel(std::shared_ptr<IMarlstoneKernel> kernel);
std::shared_ptr<IMarlstoneKernel> InstalledMarlstoneKernel();
