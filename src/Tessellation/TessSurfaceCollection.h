#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Tessellation/TessCollections.h"

// Tessellated surfaces and stock models, with the rotation of the frame in
// which they lie. The stock model plans give their output the plan's own
// rotation; every other maker leaves it 0.
class CTessSurfaceCollection : public CTessCollection
{
public:
    static constexpr std::int32_t kClassVersion = 3;

    CTessSurfaceCollection() : CTessCollection(kTypeTessSurfaceCollection) {}

    void Save(EntityArchive& archive) override;
    // Versions 1 to 3, else 5712. The older two kept no angles: the second
    // takes those of its one stock model, the first stays unrotated.
    void Load(EntityArchive& archive) override;

    // Angles in radians.
    void SetRotation(double a, double b, double c);
    void SetARotation(double a) { m_aRotation = a; }
    void SetBRotation(double b) { m_bRotation = b; }
    void SetCRotation(double c) { m_cRotation = c; }

    double GetARotation() const override { return m_aRotation; }
    double GetBRotation() const override { return m_bRotation; }
    double GetCRotation() const override { return m_cRotation; }

private:
    void TakeRotationOfOnlyStockModel();
    void LoadFirstRecord(EntityArchive& archive);

    double m_aRotation = 0, m_bRotation = 0, m_cRotation = 0;
};
