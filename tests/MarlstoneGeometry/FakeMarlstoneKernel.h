#pragma once
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "MarlstoneGeometry/MarlstoneKernel.h"

// An in-memory kernel serving small models; every object's data is public.
struct SFakeItem
{
    std::int32_t id = 0;
    std::optional<SKernelColor> color;
    std::optional<std::string> name;
};

// The id and attributes of a kernel item of interface Base.
template <class Base> struct TFakeItem : Base
{
    SFakeItem item;
    std::int32_t Id() const override { return item.id; }
    std::optional<SKernelColor> ColorAttribute() const override { return item.color; }
    std::optional<std::string> NameAttribute() const override { return item.name; }
};

struct CFakeCurve : IKernelCurve
{
    std::int32_t kind = 1;
    KHandle<const SKernelBSplineCurve> form;
    std::vector<KHandle<IKernelCurve>> segments;
    std::int32_t Kind() const override { return kind; }
    KHandle<const SKernelBSplineCurve> BSplineForm(double, double) const override { return form; }
    std::vector<KHandle<IKernelCurve>> Segments() const override { return segments; }
};

struct CFakeCurveItem : TFakeItem<IKernelCurveItem>
{
    KHandle<IKernelCurve> geometry;
    KHandle<const SKernelBSplineCurve> form;
    KHandle<IKernelCurve> Geometry() const override { return geometry; }
    KHandle<const SKernelBSplineCurve> BSplineForm(double, double) const override { return form; }
};

struct CFakeSurface : IKernelSurface, std::enable_shared_from_this<CFakeSurface>
{
    std::int32_t kind = 1;
    KHandle<const SKernelBSplineSurface> data;
    std::int32_t Kind() const override { return kind; }
    KHandle<IKernelSurface> BSplineForm() const override
    {
        return data ? std::const_pointer_cast<CFakeSurface>(shared_from_this()) : nullptr;
    }
    KHandle<const SKernelBSplineSurface> BSplineData() const override { return data; }
};

struct CFakeEdge : IKernelEdge
{
    std::weak_ptr<IKernelFace> faces[2];
    KHandle<IKernelCurve> pcurves[2];
    KHandle<IKernelFace> Face(std::int32_t side) const override { return faces[side].lock(); }
    KHandle<IKernelCurve> ParameterCurve(std::int32_t side) const override { return pcurves[side]; }
};

struct CFakeCoedge : IKernelCoedge
{
    KHandle<const SKernelBSplineCurve> form;
    KHandle<IKernelEdge> edge;
    KHandle<const SKernelBSplineCurve> CurveBSplineForm(double, double) const override
    {
        return form;
    }
    KHandle<IKernelEdge> Edge() const override { return edge; }
};

struct CFakeLoop : IKernelLoop
{
    std::int32_t kind = 2;
    SKernelBoxUV box{};
    std::vector<KHandle<IKernelCoedge>> coedges;
    std::int32_t Kind() const override { return kind; }
    SKernelBoxUV Box() const override { return box; }
    std::vector<KHandle<IKernelCoedge>> Coedges() const override { return coedges; }
};

struct CFakeFace : TFakeItem<IKernelFace>
{
    KHandle<IKernelSurface> surface;
    bool sameSense = true;
    std::vector<KHandle<IKernelLoop>> loops;
    bool throwOnLoops = false;
    KHandle<IKernelSurface> Surface() const override { return surface; }
    bool SameSense() const override { return sameSense; }
    std::vector<KHandle<IKernelLoop>> Loops() const override
    {
        if (throwOnLoops)
            throw CMarlstoneKernelError(3);
        return loops;
    }
    void ReplaceSurface(const KHandle<IKernelSurface>& replacement) override
    {
        surface = replacement;
    }
};

struct CFakeFaceOwner : IKernelFaceOwner
{
    std::vector<KHandle<IKernelFace>> faces;
    std::vector<KHandle<IKernelFace>> Faces() const override { return faces; }
};

struct CFakeLayerGeometry : IKernelLayerGeometry
{
    std::set<const IKernelFaceOwner*> owners;
    bool Contains(const IKernelFaceOwner& owner) const override { return owners.contains(&owner); }
};

struct CFakeLayeredItem : TFakeItem<IKernelLayeredItem>
{
    KHandle<IKernelFaceOwner> owner;
    KHandle<IKernelFaceOwner> FaceOwner() const override { return owner; }
};

struct CFakeCsysItem : TFakeItem<IKernelCsysItem>
{
    std::optional<SKernelFrame> frame;
    std::optional<SKernelFrame> Frame() const override { return frame; }
};

struct CFakeModel : TFakeItem<IKernelModel>
{
    double lengthConversion = 0.001;
    KHandle<IKernelFaceOwner> owner;
    std::vector<KHandle<IKernelLayeredItem>> layered;
    std::vector<KHandle<const SKernelFacetSet>> facets;
    std::vector<KHandle<IKernelCsysItem>> csys;
    std::vector<KHandle<IKernelCurveItem>> curves;
    std::optional<std::vector<SKernelLayer>> layers;
    double LengthConversion() const override { return lengthConversion; }
    KHandle<IKernelFaceOwner> FaceOwner() const override { return owner; }
    std::vector<KHandle<IKernelLayeredItem>> LayeredItems() const override { return layered; }
    std::vector<KHandle<const SKernelFacetSet>> FacetSets() const override { return facets; }
    std::vector<KHandle<IKernelCsysItem>> CsysItems() const override { return csys; }
    std::vector<KHandle<IKernelCurveItem>> Curves() const override { return curves; }
    std::optional<std::vector<SKernelLayer>> Layers() const override { return layers; }
};

struct CFakeContainer : IKernelContainer
{
    KHandle<const SKernelMatrix> placement;
    KHandle<IKernelModel> part;
    KHandle<IKernelAssembly> assembly;
    KHandle<IKernelFaceOwner> loose;
    KHandle<const SKernelMatrix> Placement() const override { return placement; }
    KHandle<IKernelModel> PartModel() const override { return part; }
    KHandle<IKernelAssembly> Assembly() const override { return assembly; }
    KHandle<IKernelFaceOwner> LooseFaces() const override { return loose; }
};

struct CFakeComponent : IKernelComponent
{
    std::int32_t kind = kPart;
    KHandle<IKernelAssembly> sub;
    KHandle<const SKernelMatrix> placement;
    KHandle<IKernelContainer> part;
    std::int32_t Kind() const override { return kind; }
    KHandle<IKernelAssembly> SubModel() const override { return sub; }
    KHandle<const SKernelMatrix> Placement() const override { return placement; }
    KHandle<IKernelContainer> Part() const override { return part; }
};

struct CFakeAssembly : IKernelAssembly
{
    std::vector<KHandle<IKernelComponent>> components;
    KHandle<IKernelModel> model;
    std::vector<KHandle<IKernelComponent>> Components() const override { return components; }
    KHandle<IKernelModel> Model() const override { return model; }
};

struct CFakeStream : IKernelStream
{
};

// Opens every path it is asked for, after throwing the queued error codes
// one by one.
struct CFakeSession : IKernelSession
{
    std::string banner = "# MARLSTONE 12.0 (R) (C) Copyright 1998-2004 Marlstone Ltd. All rights "
                         "reserved. B17\n";
    KHandle<IKernelContainer> container;
    std::deque<std::int32_t> openErrors;
    std::vector<std::string> opened;
    KHandle<IKernelStream> OpenStream(const std::string& path) override
    {
        opened.push_back(path);
        if (!openErrors.empty()) {
            const std::int32_t code = openErrors.front();
            openErrors.pop_front();
            throw CMarlstoneKernelError(code);
        }
        return std::make_shared<CFakeStream>();
    }
    std::string ReadBanner(IKernelStream&) override { return banner; }
    KHandle<IKernelContainer> LoadModel(IKernelStream&, bool) override { return container; }
};

struct CFakeKernel : IMarlstoneKernel
{
    std::shared_ptr<CFakeSession> session = std::make_shared<CFakeSession>();
    KHandle<IKernelSession> GetSession() override { return session; }
};

// Installs a fake kernel for the scope and removes it afterwards.
class CFakeKernelScope
{
public:
    CFakeKernelScope() : kernel(std::make_shared<CFakeKernel>()) { InstallMarlstoneKernel(kernel); }
    ~CFakeKernelScope() { InstallMarlstoneKernel(nullptr); }
    CFakeKernelScope(const CFakeKernelScope&) = delete;
    CFakeKernelScope& operator=(const CFakeKernelScope&) = delete;

    std::shared_ptr<CFakeKernel> kernel;
};

// -- model builders --

inline KHandle<const SKernelBSplineCurve> KernelLine(const Cxyz<double>& a, const Cxyz<double>& b)
{
    auto c = std::make_shared<SKernelBSplineCurve>();
    c->degree = 1;
    c->knots = {0, 0, 1, 1};
    c->points = {a, b};
    return c;
}

// A bilinear patch over [x0, x1] x [y0, y1] at height z, u along x and v along y.
inline KHandle<CFakeSurface> KernelPlane(double x0, double x1, double y0, double y1, double z)
{
    auto data = std::make_shared<SKernelBSplineSurface>();
    data->degreeU = data->degreeV = 1;
    data->knotsU = {x0, x0, x1, x1};
    data->knotsV = {y0, y0, y1, y1};
    data->points = {{x0, y0, z}, {x0, y1, z}, {x1, y0, z}, {x1, y1, z}};
    auto surface = std::make_shared<CFakeSurface>();
    surface->data = data;
    return surface;
}

// A rectangular loop in model space at height z, its box in (u, v) = (x, y).
inline KHandle<CFakeLoop> KernelRectangle(double x0, double x1, double y0, double y1, double z,
                                          bool outer)
{
    auto loop = std::make_shared<CFakeLoop>();
    loop->kind = outer ? IKernelLoop::kOuter : 2;
    loop->box = {x0, y0, x1, y1};
    const Cxyz<double> corners[] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    for (int i = 0; i < 4; ++i) {
        auto coedge = std::make_shared<CFakeCoedge>();
        coedge->form = KernelLine(corners[i], corners[(i + 1) % 4]);
        loop->coedges.push_back(coedge);
    }
    return loop;
}

inline KHandle<CFakeFace> KernelFace(std::int32_t id, KHandle<IKernelSurface> surface,
                                     std::vector<KHandle<IKernelLoop>> loops)
{
    auto face = std::make_shared<CFakeFace>();
    face->item.id = id;
    face->surface = std::move(surface);
    face->loops = std::move(loops);
    return face;
}

inline KHandle<CFakeModel> KernelModel(std::vector<KHandle<IKernelFace>> faces)
{
    auto owner = std::make_shared<CFakeFaceOwner>();
    owner->faces = std::move(faces);
    auto model = std::make_shared<CFakeModel>();
    model->owner = owner;
    return model;
}

inline KHandle<CFakeContainer> KernelContainer(KHandle<IKernelModel> part)
{
    auto container = std::make_shared<CFakeContainer>();
    container->part = std::move(part);
    return container;
}
