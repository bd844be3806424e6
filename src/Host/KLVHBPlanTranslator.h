#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "Core/Quaternion.h"
#include "Core/ValueList.h"
#include "Core/EntityKey.h"

#include "Core/Cxyz.h"
#include "Platform/CString.h"

class CEntityDatabase;
class CKLVHBInterface;
class EvaTessBase;
class EvaToolpathFrag;

// What the host is sent for a plan of the type that a macro returns: the
// summaries switch on the NC and written files, the model summaries switch
// the models' summaries.
enum class EHostResult
{
    kRefused,  // error 103
    kBoundaries,
    kToolpaths,
    kStockModel,
    kModelSummary,
    kWrittenFile,
    kNcFile,
    kCuttingParameters
};
EHostResult HostResultOf(std::int32_t type, bool summaries, bool modelSummaries);

// Turns the plan behind a host tag into records and sends every record of
// the host side (errors, progress, geometry) to the interface's receiver,
// scrambling geometry once the switch is on. Lives inside the session; host
// thread only. Neither database nor interface is owned.
class CKLVHBPlanTranslator
{
public:
    CKLVHBPlanTranslator(CEntityDatabase* database, CKLVHBInterface* receiver);
    virtual ~CKLVHBPlanTranslator();  // nothing can be sent afterwards
    CKLVHBPlanTranslator(const CKLVHBPlanTranslator&) = delete;
    CKLVHBPlanTranslator& operator=(const CKLVHBPlanTranslator&) = delete;

    // Boundary, passes, linking and passes-editing plans, the Stock Model and
    // the Cutting Parameters plan.
    virtual bool CanTranslate(CEntityKey key);
    // Geometry is sent in its scrambled form while the switch is on; data of
    // a code the host does not know is never passed on.
    virtual void Send(std::uint32_t code, void* data);
    virtual void SendError(std::uint32_t errorCode, std::uint32_t detail);
    virtual bool TranslateBoundaries(CEntityKey key);
    // Logs which plan made nothing, what that means for its kind and what
    // to change, before the error record that names the kind alone.
    void TellEmptyResult(CEntityKey key, std::int32_t type);
    virtual bool TranslateToolpaths(CEntityKey key);
    virtual bool TranslateCuttingParameters(CEntityKey key);
    // Answers false, unless summaries are switched on: then record 1900 with
    // the absolute path of the plan's tape file.
    virtual bool TranslatePostProcessor(CEntityKey key);
    // Answers false, unless summaries are switched on: then record 1910 with
    // the absolute path of the file the VRML, RAW or STL writer plan wrote
    // and its size.
    virtual bool TranslateWrittenFile(CEntityKey key);
    // Records 1500, one 1700 per facet of each surface of the plan's
    // Tessellations collection, 1600. A member without an area evaluator
    // raises 5715, an area of unknown type 5719.
    virtual bool TranslateStockModel(CEntityKey key);

    // The facet visitor of the stock model translation: every facet of the
    // area as record 1700; surface collections send nothing.
    void VisitTessArea(EvaTessBase* area);
    // Rotated points are rounded to float before they are widened.
    void AddFacet(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3,
                  const Quaternion* rotation);
    // Record 1700 with the three points widened to double, in order.
    void SendTriangle(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3);

    // Dispatches by the category of the entity's type; error 103 for the null
    // key and for what CanTranslate refuses.
    bool Translate(CEntityKey key);
    // Sends record 200; answers the host's reply (non-zero: stop every plan).
    std::uint16_t SendProgress(std::uint32_t planType, std::uint32_t percent);
    void SwitchScrambleOn() { m_scramble = true; }
    // From now on toolpaths are followed by their tool (record 1800) and
    // post-processor plans can be translated: what a host needs to sum up a
    // run.
    void SwitchSummariesOn() { m_summaries = true; }
    // From now on loader, top-detection and tessellation plans can be
    // translated, each as the summary of its model (record 2100).
    void SwitchModelSummariesOn() { m_modelSummaries = true; }
    bool AreModelSummariesOn() const { return m_modelSummaries; }
    // Called before every error record, so that what the host is told
    // first can go first.
    void SetBeforeError(std::function<void()> call) { m_beforeError = std::move(call); }
    // Record 2100 of the model the plan's chain reads.
    bool TranslateModelSummary(CEntityKey key);
    // Record 2000; the text is cut at the record's room.
    void SendPlanMessage(std::uint32_t kind, std::uint32_t planType, double seconds,
                         const CString& text);
    bool IsScrambling() const { return m_scramble; }

private:
    // The plan's first output; none, after error 105 with the plan's type,
    // when it has no output.
    std::optional<CEntityKey> FirstOutput(CEntityKey key);
    // Record 300 with the counts of the collection's frags and segments; the
    // collection's rotation comes back. False when the host's reply ends the
    // translation.
    bool SendToolpathHeader(CEntityKey collectionKey, Quaternion& rotation);
    // Record 600 when the frag lies flat at another height than the last
    // flat frag.
    void SendLevel(const EvaToolpathFrag& frag, double& lastLevel);
    void ReadFeedRates(CEntityKey planKey);
    double FeedRateOf(std::int32_t moveClass) const;
    // Record 1800 of the plan, with the feed rates read last.
    void SendToolpathTool(CEntityKey planKey);
    void* Scrambled(std::uint32_t code, const void* data);

    CEntityDatabase* m_database;
    CKLVHBInterface* m_receiver;
    bool m_scramble = false;
    bool m_summaries = false;
    bool m_modelSummaries = false;
    std::function<void()> m_beforeError;
    RealList m_feedRates{false};
    // One buffer per geometry code, overwritten by the next record of that
    // code: a receiver copies what it keeps.
    std::map<std::uint32_t, std::vector<std::uint8_t>> m_scrambleBuffers;
};
