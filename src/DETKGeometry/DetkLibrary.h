#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "DETKGeometry/DETKRecords.h"

// What the CATIA reader asks of the outside CATIA library. Every call is made
// under the reader's lock. Answers of 0 mean success unless said otherwise.
// The library may throw; the reader catches at its boundary.
class IDetkLibrary
{
public:
    virtual ~IDetkLibrary() = default;

    // The models of a V4 file in file order; the answer is their count, -1
    // when there are none, any other negative value for a damaged file.
    virtual std::int32_t GetListComponent(const std::string& path,
                                          std::vector<std::string>& names) = 0;
    // Opens the 1-based model of a V4 file; logPath receives the library log.
    virtual std::int32_t InitRead(const std::string& path, const std::string& logPath,
                                  std::int32_t model) = 0;
    virtual void EndRead() = 0;
    virtual const SDetkHeader* GetHeader() = 0;  // null: none
    virtual std::int32_t GetNbEntity() = 0;
    virtual bool IsEntityIndependant(std::int32_t position) = 0;
    virtual std::int32_t GetEntityIndex(std::int32_t position) = 0;
    virtual std::int32_t ReadEntity(std::int32_t index, std::int32_t& kind, std::int32_t& typeCode,
                                    const SDetkRecord*& record) = 0;
    virtual void FreeEntity(std::int32_t kind, const SDetkRecord* record) = 0;
    // The boundaries of a curve-bounded surface in its parameter space, as
    // composite curve records the caller frees.
    virtual const SDetkCompositeCurve* GetOuterBoundaryUV(const SDetkRecord* surface) = 0;
    virtual std::int32_t GetNbInnerBoundaries(const SDetkRecord* surface) = 0;
    virtual const SDetkCompositeCurve* GetInnerBoundaryUV(const SDetkRecord* surface,
                                                          std::int32_t index) = 0;
    // ---- V5
    virtual std::int32_t GetFileVersion(const std::string& path) = 0;
    virtual std::int32_t InitReadV5(const std::string& path, const std::string& logPath) = 0;
    virtual void EndReadV5() = 0;
    // 0 a product, 2 a part.
    virtual std::int32_t InitAssembly(const std::string& path) = 0;
    virtual void EndAssembly() = 0;
    virtual const SDetkHeader* GetHeaderV5() = 0;
    virtual std::int32_t GetAsmRoot() = 0;
    virtual std::int32_t GetAsmRootVisibility(std::int32_t root) = 0;
    virtual std::int32_t GetAsmRootActivation(std::int32_t root) = 0;
    virtual SDetkTransform GetAsmRootMatrix(std::int32_t root) = 0;
    virtual std::int32_t GetListTreeAssembly(std::int32_t assembly, const std::string& path,
                                             std::vector<SDetkChild>& children) = 0;
    virtual std::int32_t InitPart(const std::string& path) = 0;
    virtual void EndPart() = 0;
    virtual std::int32_t GetNbShells() = 0;
    virtual std::int32_t GetNextShell() = 0;
    virtual bool IsAxisPlacementShell(std::int32_t shell) = 0;
    virtual std::int32_t ReadAxisPlacementShell(std::int32_t shell,
                                                const SDetkTransformationOperator3D*& record) = 0;
    virtual std::string GetShellName(std::int32_t shell) = 0;
    virtual bool IsInfinitePlaneShell(std::int32_t shell) = 0;
    // The shell reader: the shell stays valid until EndShell.
    virtual std::int32_t ReadShell(std::int32_t shell, const SDetkShell*& out) = 0;
    virtual void EndShell() = 0;
    // Moves a record into a placement, in place.
    virtual void TransformEntity(const SDetkTransform& placement, std::int32_t kind,
                                 const SDetkRecord* record) = 0;

    // Turns a kind-395 record into a geometric set record the caller frees as
    // kind 262; null when it cannot.
    virtual const SDetkGeometricSet* PipeToSet(const SDetkRecord* record) = 0;

    virtual std::int32_t GetRGBColor(std::int32_t colourId, std::int32_t& red, std::int32_t& green,
                                     std::int32_t& blue, std::int32_t& alpha) = 0;

    // ---- V4 sewn groups, solids and pipes; V5 wires
    // Whether the entity at a position belongs to a sewn group or a solid.
    virtual bool IsEntitySewed(std::int32_t position) = 0;
    // The information block of an entity, also when its record cannot be read.
    virtual std::int32_t GetEntityInfos(std::int32_t index, SDetkInfo& info) = 0;
    // Writes the colour, layer and blanked status of info into a record the
    // library handed out; its other fields stay.
    virtual void SetEntityInfos(const SDetkRecord* record, const SDetkInfo& info) = 0;
    // Opens the solid of a sewn entity; above 0 when it was read. info gets
    // the solid's own block. The solid stays open until FreeSolid.
    virtual std::int32_t ReadSolid(std::int32_t index, SDetkInfo& info) = 0;
    virtual std::int32_t GetNbBodies() = 0;
    virtual std::int32_t GetNbFacesOfBody(std::int32_t body) = 0;
    virtual std::int32_t GetFaceIdFromSolid(std::int32_t body, std::int32_t face) = 0;
    virtual std::int32_t GetFaceColorFromSolid(std::int32_t body, std::int32_t face) = 0;  // 0 none
    virtual void CopyFaceColor(std::int32_t colour, const SDetkRecord* face) = 0;
    virtual void FreeSolid() = 0;
    virtual std::int32_t GetNbWires() = 0;
    virtual std::int32_t GetNextWire() = 0;
    virtual std::int32_t GetNbCurves() = 0;
    virtual std::int32_t GetNextCurve() = 0;  // 0: none
    virtual std::int32_t ReadEntityV5(std::int32_t id, std::int32_t& kind,
                                      const SDetkRecord*& record) = 0;
    // Read options: V4 boundaries closed, planes kept as planes, mock-ups as
    // polylines; V5 geometry as rational B-splines; V5 topology settings.
    virtual void SetConfigCloseBoundaries(std::int32_t on) = 0;
    virtual void SetConfigPlaneToUniform(std::int32_t on) = 0;
    virtual void SetConfigMockupAsPolyline(std::int32_t on) = 0;
    virtual void SetConfigToNurbsV5(std::int32_t on) = 0;
    virtual void ActivateTopologySettings(std::int32_t settings) = 0;
};

// The library the host installed, or null: this build ships none.
IDetkLibrary* InstalledDetkLibrary();
void InstallDetkLibrary(IDetkLibrary* library);
