/*
 * Answers the loader's kernel calls from maps of bodies, faces, surfaces and curves keyed by tag,
 * and records what was asked of it. A test fills the scene first, runs a load, then reads the
 * records. A receive works once a file table is registered, because Open goes through that table
 * before it looks the scene up. A return of 0 means success; failures come from switches in the
 * scene or from entries the maps lack. Scene pieces and results made during a load take their tags
 * from one counter.
 */
#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ParasolidGeometry/ParasolidLoader.h"

// An in-memory kernel serving small scenes. A receive opens the file through
// the registered file layer, as the kernel does, so the header reaches the
// loader the real way; what the file holds comes from the scene by file name.
struct SFakePKFace
{
    PKTag surface = 0;  // a B-surface of the scene, or 0
    bool orientation = true;
    bool orientedSurfaceFails = false;
    // With two codes queued, the first two outputs of this face fail with them and the third
    // succeeds.
    std::deque<int> outputCodes;  // answered in turn before the output succeeds
    // Parallel arrays with one entry per curve: the curve's tag, its loop number and its set
    // number.
    SPKTrimData trimming;
    // Without a value the face has no colour attribute; an empty vector is an attribute that holds
    // no numbers.
    std::optional<std::vector<double>> colour;
};

struct SFakePKFile
{
    bool partition = false;
    std::vector<PKTag> parts;       // parts and assemblies received as parts
    std::vector<PKTag> bodies;      // a partition's bodies
    std::vector<PKTag> assemblies;  // a partition's assemblies
};

struct SFakePKReceive
{
    std::string kind;  // "parts" or "partition"
    std::int32_t format = 0;
    CString key;
};

class CFakeParasolidKernel : public IParasolidKernel
{
public:
    // The scene.
    std::map<std::string, SFakePKFile> files;    // by file name
    std::map<PKTag, std::vector<PKTag>> bodies;  // a body's faces; absent: the query fails
    std::map<PKTag, SFakePKFace> faces;
    // A part listed here may itself be a key of this map, which makes a nested assembly.
    std::map<PKTag, std::vector<std::pair<PKTag, PKMatrix>>> assemblies;  // instances
    std::map<PKTag, SPKBSurfaceForm> bsurfaces;
    std::map<PKTag, SPKBCurveForm> bcurves;
    std::map<PKTag, PKTag> spcurves;    // SP-curve to its B-curve
    std::set<PKTag> failingTransforms;  // tags of matrices whose moves fail
    bool createTransformFails = false;
    // The default of -1 matches no step, so every registration and the start succeed.
    int failingStartStep = -1;  // 0 to 4: that registration or the start fails
    bool hasColourDefinition = true;
    bool inKernel = true;
    // It runs before the face is looked up, so a hook can change the scene or inKernel in the
    // middle of a load.
    std::function<void()> duringOutput;  // runs inside every trimmed output

    // What the loader did.
    std::vector<SFakePKReceive> receives;
    // One entry per output call, failed ones included, so its length counts the attempts.
    std::vector<double> retryTolerances;
    // Keyed by the tag given to TransformBody. When that tag is a copy, copiedFrom leads back to
    // the body it came from.
    std::map<PKTag, std::vector<PKMatrix>> moves;  // a body's transforms in turn
    std::map<PKTag, PKTag> copiedFrom;
    std::vector<int> aborts;
    int starts = 0, stops = 0;
    // Set even when the registration is then refused, and kept after the session stops.
    bool frustrumSeen = false;

    // Counting starts at 100, which leaves 0 free to mean "none".
    PKTag NewTag() { return m_next++; }

    // Scene pieces: a 10 mm square at z = 8 mm (metres, as the kernel has
    // it) and straight curves in its (u, v) square.
    PKTag AddSurface()
    {
        const PKTag tag = NewTag();
        SPKBSurfaceForm form;
        form.degreeU = form.degreeV = 1;
        form.vertexCountU = form.vertexCountV = 2;
        // Four (x, y, z) points with v running fastest: in millimetres (0, 0), (0, 10), (10, 0),
        // (10, 10), all at z = 8.
        form.vertices = {0, 0, 0.008, 0, 0.01, 0.008, 0.01, 0, 0.008, 0.01, 0.01, 0.008};
        // The knots 0 and 1, twice each, expand to 0, 0, 1, 1: four values for two vertices of
        // degree 1.
        form.multiplicitiesU = form.multiplicitiesV = {2, 2};
        form.knotsU = form.knotsV = {0, 1};
        bsurfaces[tag] = form;
        return tag;
    }

    PKTag AddSPCurve(double u0, double v0, double u1, double v1)
    {
        // The curve takes two tags, one for its B-curve and one for the SP-curve that points to
        // it. The returned tag is the SP-curve's, from which AskSPCurve leads to the other.
        const PKTag bcurve = NewTag();
        SPKBCurveForm form;
        form.degree = 1;
        form.vertexCount = 2;
        form.vertices = {u0, v0, u1, v1};
        form.multiplicities = {2, 2};
        form.knots = {0, 1};
        bcurves[bcurve] = form;
        const PKTag curve = NewTag();
        spcurves[curve] = bcurve;
        return curve;
    }

    // A face over a surface of its own: each set lists its loops, each loop
    // the number of its curves.
    PKTag AddFace(const std::vector<std::vector<int>>& sets = {{4}},
                  std::optional<std::vector<double>> colour = std::nullopt)
    {
        SFakePKFace face;
        face.surface = AddSurface();
        face.colour = std::move(colour);
        // Loop numbers run on across the sets: {{4}, {3, 3}} gives loop 0 in set 0 and loops 1 and
        // 2 in set 1.
        std::int32_t loop = 0;
        for (std::size_t set = 0; set < sets.size(); ++set)
            for (const int curves : sets[set]) {
                for (int i = 0; i < curves; ++i) {
                    // The curves do not join into a closed loop: curve 0 runs from (0, 0) to
                    // (0.25, 0.5) and curve 1 from (0.25, 0) to (0.5, 0.5). The starting u tells a
                    // loop's curves apart.
                    face.trimming.curves.push_back(AddSPCurve(0.25 * i, 0, 0.25 * (i + 1), 0.5));
                    face.trimming.loops.push_back(loop);
                    face.trimming.sets.push_back(static_cast<std::int32_t>(set));
                }
                ++loop;
            }
        const PKTag tag = NewTag();
        faces[tag] = face;
        return tag;
    }

    PKTag AddBody(std::vector<PKTag> faceTags)
    {
        // A body with an empty list answers with no faces, whereas a tag missing from the map
        // makes the query fail.
        const PKTag tag = NewTag();
        bodies[tag] = std::move(faceTags);
        return tag;
    }

    int RegisterErrorCallbacks(int (*handler)(const SKernelErrorReport*)) override
    {
        return Step(0, handler != nullptr);
    }
    int RegisterDeltaCallbacks(const SDeltaStoreTable& table) override
    {
        return Step(1, table.write != nullptr);
    }
    int SetUnicode(bool on) override { return Step(2, on); }
    int RegisterFrustrum(const SFrustrumTable& table) override
    {
        // Only the address is kept, so the table must stay alive until StopSession clears the
        // pointer.
        m_frustrum = &table;
        frustrumSeen = true;
        return Step(3, table.openForReadWide != nullptr);
    }
    int StartSession(const SPKSessionStartOptions&) override
    {
        // Counted before the result is chosen, so a start that fails shows in the count as well.
        ++starts;
        return Step(4, true);
    }
    int StopSession() override
    {
        ++stops;
        // Receives fail from here on until a table is registered again.
        m_frustrum = nullptr;
        return 0;
    }
    int IsInKernel(bool& running, bool& inCallback) override
    {
        running = inKernel;
        inCallback = false;
        return 0;
    }
    int AbortSession(int reason) override
    {
        // The reason is only noted; the call under way is not unwound and the scene stays as it
        // is.
        aborts.push_back(reason);
        return 0;
    }

    int ReceiveParts(const CString& key, const SPKPartReceiveOptions& options,
                     std::vector<PKTag>& parts) override
    {
        // Recorded before the open, so refused receives appear in the list too.
        receives.push_back({"parts", options.format, key});
        const SFakePKFile* file = Open(key, kFruKindPart, options.format);
        if (!file)
            return 1;
        parts = file->parts;
        return 0;
    }
    int ReceivePartition(const CString& key, const SPKPartitionReceiveOptions& options,
                         PKTag& partition) override
    {
        receives.push_back({"partition", options.format, key});
        const SFakePKFile* file = Open(key, kFruKindPartition, options.format);
        if (!file)
            return 1;
        partition = NewTag();
        // The partition holds its own copy, so later changes to the scene's files do not reach it.
        m_partitions[partition] = *file;
        return 0;
    }
    int AskPartitionBodies(PKTag partition, std::vector<PKTag>& found) override
    {
        // A tag that no receive handed out throws std::out_of_range here instead of returning a
        // code.
        found = m_partitions.at(partition).bodies;
        return 0;
    }
    int AskPartitionAssemblies(PKTag partition, std::vector<PKTag>& found) override
    {
        found = m_partitions.at(partition).assemblies;
        return 0;
    }
    int AskClass(PKTag entity, std::int32_t& classToken) override
    {
        // Level assemblies count as assemblies. Bodies, faces and unknown tags all fall through to
        // 1, without an error.
        if (assemblies.contains(entity) || m_levels.contains(entity))
            classToken = kPKClassAssembly;
        else if (spcurves.contains(entity))
            classToken = kPKClassSPCurve;
        else if (bcurves.contains(entity))
            classToken = kPKClassBCurve;
        else
            classToken = 1;
        return 0;
    }
    int MakeLevelAssembly(PKTag assembly, PKTag& level) override
    {
        level = NewTag();
        // The level only points back to its assembly; AskPartsTransforms follows that link to find
        // the instances.
        m_levels[level] = assembly;
        return 0;
    }
    int AskPartsTransforms(PKTag level, std::vector<PKTag>& parts,
                           std::vector<PKTag>& transforms) override
    {
        // Results are appended in step, so parts[i] belongs to transforms[i] when both vectors
        // come in empty.
        for (const auto& [part, matrix] : assemblies.at(m_levels.at(level))) {
            parts.push_back(part);
            // Each instance gets a fresh transform tag, even if two matrices are equal.
            transforms.push_back(Transform(matrix));
        }
        return 0;
    }
    int CopyEntity(PKTag entity, PKTag& copy) override
    {
        copy = NewTag();
        copiedFrom[copy] = entity;
        // The copy lists the same face tags as the original, so both share the faces with their
        // surfaces and colours. Other entities get a tag and a record, but no content.
        if (bodies.contains(entity))
            bodies[copy] = bodies[entity];
        return 0;
    }
    int TransformBody(PKTag body, PKTag transform, double tolerance) override
    {
        // The tolerance is compared exactly, so a loader passing any value but 1e-4 sees its moves
        // fail. A refused move leaves no entry in moves.
        if (tolerance != 1e-4 || !m_transforms.contains(transform) ||
            failingTransforms.contains(transform))
            return 1;
        moves[body].push_back(m_transforms.at(transform));
        return 0;
    }
    int CreateTransform(const PKMatrix& matrix, PKTag& transform) override
    {
        if (createTransformFails)
            return 1;
        transform = Transform(matrix);
        return 0;
    }
    // A matrix's tag; matrices whose first number is -1 are refused moves.
    PKTag Transform(const PKMatrix& matrix)
    {
        const PKTag tag = NewTag();
        m_transforms[tag] = matrix;
        if (matrix[0] == -1)
            failingTransforms.insert(tag);
        return tag;
    }

    int FindAttributeDefinition(const std::string& name, PKTag& definition) override
    {
        // A missing definition is reported as tag 0 with a success code, not as a failure.
        definition = hasColourDefinition && name == "SDL/TYSA_COLOUR" ? kColourDefinition : 0;
        return 0;
    }
    int AskBodyFaces(PKTag body, std::vector<PKTag>& found) override
    {
        // Looked up with find, because operator[] would add the unknown body to the scene and make
        // the query succeed.
        const auto it = bodies.find(body);
        if (it == bodies.end())
            return 1;
        found = it->second;
        return 0;
    }
    int AskOrientedSurface(PKTag face, PKTag& surface, bool& orientation) override
    {
        const SFakePKFace& f = faces.at(face);
        // The outputs are left untouched on this failure.
        if (f.orientedSurfaceFails)
            return 1;
        surface = f.surface;
        orientation = f.orientation;
        return 0;
    }
    int OutputSurfaceTrimmed(PKTag face, const SPKTrimmedSurfaceOptions& options, PKTag& surface,
                             bool& sense, SPKTrimData& trimming) override
    {
        retryTolerances.push_back(options.retryTolerance);
        if (duringOutput)
            duringOutput();
        SFakePKFace& f = faces.at(face);
        // Codes are consumed as they are returned, so a retry moves on to the next one. A queued 0
        // would report success without filling the outputs.
        if (!f.outputCodes.empty()) {
            const int code = f.outputCodes.front();
            f.outputCodes.pop_front();
            return code;
        }
        surface = f.surface;
        sense = true;
        trimming = f.trimming;
        return 0;
    }
    int AskFirstAttribute(PKTag entity, PKTag definition, PKTag& attribute) override
    {
        // The face's own tag doubles as its attribute's tag, which is why AskAttributeDoubles can
        // look it up among the faces. With the colour definition, an entity that is not a face
        // throws.
        attribute = definition == kColourDefinition && faces.at(entity).colour ? entity : 0;
        return 0;
    }
    int AskAttributeDoubles(PKTag attribute, std::int32_t field,
                            std::vector<double>& values) override
    {
        if (field != 0)
            return 1;
        values = *faces.at(attribute).colour;
        return 0;
    }
    int AskSPCurve(PKTag curve, PKTag& surface, PKTag& bcurve) override
    {
        // SP-curves are given no surface, so the caller has to know it from the face.
        surface = 0;
        bcurve = spcurves.at(curve);
        return 0;
    }
    // Nothing to do for curves from AddSPCurve: their end knots already have the full multiplicity
    // of degree + 1 = 2.
    int ClampKnots(PKTag) override { return 0; }
    int AskBCurve(PKTag bcurve, SPKBCurveForm& form) override
    {
        const auto it = bcurves.find(bcurve);
        if (it == bcurves.end())
            return 1;
        form = it->second;
        return 0;
    }
    int AskBSurface(PKTag bsurface, SPKBSurfaceForm& form) override
    {
        const auto it = bsurfaces.find(bsurface);
        if (it == bsurfaces.end())
            return 1;
        form = it->second;
        return 0;
    }

private:
    static constexpr PKTag kColourDefinition = 9999;

    // Gives 1 when the argument was missing or this step is the chosen one. With failingStartStep
    // = 2, SetUnicode fails while steps 0, 1, 3 and 4 can succeed.
    int Step(int step, bool given) const { return !given || step == failingStartStep ? 1 : 0; }

    // Opens and closes the file through the registered layer; null when the
    // layer refuses it or the scene has no such file.
    const SFakePKFile* Open(const CString& key, int kind, std::int32_t format)
    {
        if (!m_frustrum)
            return nullptr;
        int id = -1;
        const int fruFormat = format == kPKFormatText ? kFruFormatText : kFruFormatBinary;
        // The 1 asks the layer to read past the header, which is what fills the header table for
        // the loader.
        if (m_frustrum->openForReadWide(kind, fruFormat, key.c_str(), 1, &id) != kFruSuccess)
            return nullptr;
        const int action = 0;
        int status = 0;
        // Closed before the scene is searched, so a file the scene lacks does not leave a stream
        // open.
        m_frustrum->close(&kind, &id, &action, &status);
        // Only the last part of the path counts: files of one name in different folders share a
        // scene entry.
        const auto it = files.find(std::filesystem::path(key).filename().string());
        return it == files.end() ? nullptr : &it->second;
    }

    PKTag m_next = 100;
    const SFrustrumTable* m_frustrum = nullptr;
    std::map<PKTag, SFakePKFile> m_partitions;
    std::map<PKTag, PKTag> m_levels;
    std::map<PKTag, PKMatrix> m_transforms;
};

// Installs a fresh fake kernel for a scope.
struct CFakeParasolidKernelScope
{
    CFakeParasolidKernelScope() : kernel(std::make_shared<CFakeParasolidKernel>())
    {
        // The member keeps a share of the kernel, so a test can still read its records while it is
        // installed.
        InstallParasolidKernel(kernel);
    }
    ~CFakeParasolidKernelScope() { InstallParasolidKernel(nullptr); }
    // A copy's destructor would take the kernel away while the first scope is still in use.
    CFakeParasolidKernelScope(const CFakeParasolidKernelScope&) = delete;
    CFakeParasolidKernelScope& operator=(const CFakeParasolidKernelScope&) = delete;

    std::shared_ptr<CFakeParasolidKernel> kernel;
};
