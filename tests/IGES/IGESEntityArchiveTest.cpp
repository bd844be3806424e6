/*
 * Saves IGES entities and colour records to a memory archive, loads them into new objects and
 * checks that the fields survive. For the IGES entities, FillBase sets the shared directory
 * fields, the test adds the entity's own, and RoundTrip saves, loads and compares the shared part,
 * leaving the test to check the rest on the object it returns. Other cases pin down byte order,
 * derived values and a logged warning. SaveWithVersion rewrites the leading version number to show
 * which records are refused and how an older colour record is read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "IGES/IGESColorDefinition.h"
#include "IGES/IGESNull.h"
#include "IGES/IGESAxialSurfaces.h"
#include "IGES/IGESSurfaces.h"
#include "IGES/IGESTransformationMatrix.h"
#include "IGES/IGESTrimmingEntities.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Support/TestEntities.h"
#include "Tessellation/ColorDefinition.h"

namespace {

// Call this before setting an entity's own fields. The shared fields get non-zero values, so one
// that Save or Load skips does not pass by matching a zero default.
void FillBase(IGESBase& entity)
{
    entity.SetSourceKey(11);
    entity.SetTransformKey(12);
    entity.associativityCount = 2;
    entity.associativityPointers = {5, 7};
    entity.propertyCount = 1;
    entity.propertyPointers = {9};
    entity.formNumber = 1;
    // Goes through the setter because it also fills the four separate status fields, which
    // ExpectSameBase compares along with the whole number.
    entity.SetStatusNumber(1020301);
    entity.parameterPointer = 40;
    entity.parameterLineCount = 3;
    entity.sequenceNumber = 17;
    entity.colorNumber = -21;
    entity.lineFontKey = 13;
    entity.labelDisplayKey = 14;
    entity.viewKey = 15;
    entity.structureKey = 16;
}

// Uses EXPECT rather than ASSERT, so one run reports every shared field that differs.
void ExpectSameBase(const IGESBase& a, const IGESBase& b)
{
    EXPECT_EQ(a.GetSourceKey(), b.GetSourceKey());
    EXPECT_EQ(a.GetTransformKey(), b.GetTransformKey());
    EXPECT_EQ(a.associativityCount, b.associativityCount);
    EXPECT_EQ(a.associativityPointers, b.associativityPointers);
    EXPECT_EQ(a.propertyCount, b.propertyCount);
    EXPECT_EQ(a.propertyPointers, b.propertyPointers);
    EXPECT_EQ(a.formNumber, b.formNumber);
    EXPECT_EQ(a.statusNumber, b.statusNumber);
    EXPECT_EQ(a.blankStatus, b.blankStatus);
    EXPECT_EQ(a.subordinateSwitch, b.subordinateSwitch);
    EXPECT_EQ(a.entityUseFlag, b.entityUseFlag);
    EXPECT_EQ(a.hierarchy, b.hierarchy);
    EXPECT_EQ(a.parameterPointer, b.parameterPointer);
    EXPECT_EQ(a.parameterLineCount, b.parameterLineCount);
    EXPECT_EQ(a.sequenceNumber, b.sequenceNumber);
    EXPECT_EQ(a.colorNumber, b.colorNumber);
    EXPECT_EQ(a.lineFontKey, b.lineFontKey);
    EXPECT_EQ(a.labelDisplayKey, b.labelDisplayKey);
    EXPECT_EQ(a.viewKey, b.viewKey);
    EXPECT_EQ(a.structureKey, b.structureKey);
}

// T must be default constructible. The caller still has to check the fields that T adds, since
// only the IGESBase part is compared here.
template <class T> std::unique_ptr<T> RoundTrip(T& saved)
{
    CMemoryArchive archive;
    saved.Save(archive);
    auto loaded = std::make_unique<T>();
    loaded->Load(archive);
    // Load must consume exactly what Save wrote. A field that is saved but not loaded would leave
    // bytes behind even if every compared value matched.
    EXPECT_EQ(archive.BytesLeft(), 0u);
    ExpectSameBase(saved, *loaded);
    return loaded;
}

TEST(IGESBase, StatusNumberSplitsIntoPairs)
{
    IGESPlane plane;
    // Read as eight digits with a leading zero, 01020301 splits into 01, 02, 03 and 01.
    plane.SetStatusNumber(1020301);
    EXPECT_EQ(plane.blankStatus, 1);
    EXPECT_EQ(plane.subordinateSwitch, 2);
    EXPECT_EQ(plane.entityUseFlag, 3);
    EXPECT_EQ(plane.hierarchy, 1);
}

TEST(IGESTransformationMatrix, SavesRowsBeforeTranslationAndLoadsBack)
{
    IGESTransformationMatrix matrix;
    FillBase(matrix);
    // The ninth value is 10, not 9: with 9 the rows would be linearly dependent and the
    // determinant would be 0, which an unset field could match.
    const double values[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13};
    matrix.R11 = values[0], matrix.R12 = values[1], matrix.R13 = values[2];
    matrix.R21 = values[3], matrix.R22 = values[4], matrix.R23 = values[5];
    matrix.R31 = values[6], matrix.R32 = values[7], matrix.R33 = values[8];
    matrix.T1 = values[9], matrix.T2 = values[10], matrix.T3 = values[11];
    // The determinant is derived from the rows, so Update has to run before Save: 1*(50-48) -
    // 2*(40-42) + 3*(32-35) = 2 + 4 - 9 = -3.
    matrix.Update();
    EXPECT_EQ(matrix.determinant, -3);
    CMemoryArchive archive;
    matrix.Save(archive);
    // The last thirteen doubles: rows, then translation, then the determinant.
    const std::vector<std::uint8_t>& bytes = archive.Bytes();
    // ASSERT ends the test here if the record is too short; otherwise the pointer computed below
    // would lie before the start of the buffer.
    ASSERT_GE(bytes.size(), 13 * sizeof(double));
    double tail[13];
    // Counting back from the end makes the check independent of how many bytes the version and
    // shared fields take. Copying also avoids reading doubles through a possibly misaligned
    // pointer.
    std::memcpy(tail, bytes.data() + bytes.size() - sizeof tail, sizeof tail);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(tail[i], values[i]);
    EXPECT_EQ(tail[12], -3);
    const std::unique_ptr<IGESTransformationMatrix> loaded = RoundTrip(matrix);
    EXPECT_EQ(loaded->R32, 8);
    EXPECT_EQ(loaded->T3, 13);
    EXPECT_EQ(loaded->determinant, -3);
}

TEST(IGESTransformationMatrix, IdentityAndFormWarning)
{
    SCapturedLogDatabase log;
    // Takes a pointer to the database inside log, so log is declared first and outlives it.
    CScopedThreadDatabase context(&log.database);
    IGESTransformationMatrix matrix;
    matrix.R11 = matrix.R22 = matrix.R33 = 1;
    matrix.Update();
    EXPECT_TRUE(matrix.IsIdentity());
    // Update is not called again: IsIdentity has to notice the changed translation from the fields
    // themselves.
    matrix.T1 = 5;
    EXPECT_FALSE(matrix.IsIdentity());
    // Checked before the bad form number is set, to show that the first Update logged nothing.
    EXPECT_TRUE(log.window.Lines().empty());
    matrix.formNumber = 2;
    matrix.sequenceNumber = 31;
    // An invalid form number is reported but kept. The message names the record by its sequence
    // number, here 31.
    matrix.Update();
    EXPECT_EQ(matrix.formNumber, 2);
    EXPECT_EQ(log.window.Texts(),
              std::vector<std::string>{"warning: Directory record 31: invalid form number (2).\n"});
}

TEST(IGESSurfaces, SaveAndLoadEveryField)
{
    IGESPlane plane;
    FillBase(plane);
    plane.coefficientA = 1, plane.coefficientB = 2, plane.coefficientC = 3, plane.coefficientD = 4;
    plane.boundaryKey = 77;
    plane.symbolX = 5, plane.symbolY = 6, plane.symbolZ = 7, plane.symbolSize = 8;
    plane.normal = {0, 0, 1}, plane.frameU = {1, 0, 0}, plane.frameV = {0, 1, 0},
    plane.planePoint = {0, 0, 9};
    const std::unique_ptr<IGESPlane> loadedPlane = RoundTrip(plane);
    EXPECT_EQ(loadedPlane->coefficientD, 4);
    EXPECT_EQ(loadedPlane->boundaryKey, 77u);
    EXPECT_EQ(loadedPlane->symbolSize, 8);
    // The extra parentheses keep the commas inside the braces from being taken as macro argument
    // separators.
    EXPECT_EQ(loadedPlane->planePoint, (Cxyz<double>{0, 0, 9}));
    EXPECT_EQ(loadedPlane->frameV, (Cxyz<double>{0, 1, 0}));

    IGESSurfaceofRevolution revolution;
    FillBase(revolution);
    revolution.axisLineKey = 3, revolution.generatrixKey = 4;
    revolution.startAngle = 0.5, revolution.terminateAngle = 2.5;
    const std::unique_ptr<IGESSurfaceofRevolution> loadedRevolution = RoundTrip(revolution);
    EXPECT_EQ(loadedRevolution->generatrixKey, 4u);
    EXPECT_EQ(loadedRevolution->terminateAngle, 2.5);

    IGESRightCircularCylindricalSurface cylinder;
    FillBase(cylinder);
    cylinder.LocationKey = 1, cylinder.AxisKey = 2, cylinder.Radius = 10,
    cylinder.ReferenceDirectionKey = 3;
    const std::unique_ptr<IGESRightCircularCylindricalSurface> loadedCylinder = RoundTrip(cylinder);
    EXPECT_EQ(loadedCylinder->LocationKey, 1u);
    EXPECT_EQ(loadedCylinder->AxisKey, 2u);
    EXPECT_EQ(loadedCylinder->Radius, 10);
    EXPECT_EQ(loadedCylinder->ReferenceDirectionKey, 3u);

    IGESRightCircularConicalSurface cone;
    FillBase(cone);
    cone.LocationKey = 4, cone.AxisKey = 5, cone.Radius = 6, cone.SemiAngle = 30,
    cone.ReferenceDirectionKey = 7;
    const std::unique_ptr<IGESRightCircularConicalSurface> loadedCone = RoundTrip(cone);
    EXPECT_EQ(loadedCone->AxisKey, 5u);
    EXPECT_EQ(loadedCone->Radius, 6);
    EXPECT_EQ(loadedCone->SemiAngle, 30);
    EXPECT_EQ(loadedCone->ReferenceDirectionKey, 7u);

    IGESSphericalSurface sphere;
    FillBase(sphere);
    // The radius lies between the keys in value, 8, 9, 10, 11, so any two fields exchanged between
    // Save and Load would show.
    sphere.LocationKey = 8, sphere.Radius = 9, sphere.AxisKey = 10,
    sphere.ReferenceDirectionKey = 11;
    const std::unique_ptr<IGESSphericalSurface> loadedSphere = RoundTrip(sphere);
    EXPECT_EQ(loadedSphere->LocationKey, 8u);
    EXPECT_EQ(loadedSphere->Radius, 9);
    EXPECT_EQ(loadedSphere->AxisKey, 10u);
    EXPECT_EQ(loadedSphere->ReferenceDirectionKey, 11u);

    IGESToroidalSurface torus;
    FillBase(torus);
    torus.LocationKey = 12, torus.AxisKey = 13, torus.MajorRadius = 20, torus.MinorRadius = 3,
    torus.ReferenceDirectionKey = 14;
    const std::unique_ptr<IGESToroidalSurface> loadedTorus = RoundTrip(torus);
    EXPECT_EQ(loadedTorus->AxisKey, 13u);
    EXPECT_EQ(loadedTorus->MajorRadius, 20);
    EXPECT_EQ(loadedTorus->MinorRadius, 3);
    EXPECT_EQ(loadedTorus->ReferenceDirectionKey, 14u);

    IGESCurveonaParametricSurface curve;
    FillBase(curve);
    curve.creation = 1, curve.surfaceKey = 5, curve.parameterCurveKey = 6, curve.modelCurveKey = 7;
    curve.preference = 2;
    std::unique_ptr<IGESCurveonaParametricSurface> loadedCurve = RoundTrip(curve);
    EXPECT_EQ(loadedCurve->creation, 1);
    EXPECT_EQ(loadedCurve->modelCurveKey, 7u);
    EXPECT_EQ(loadedCurve->preference, 2);
    // The three keys are 5, 6 and 7, so this tells the surface key apart from the two curve keys.
    EXPECT_EQ(*loadedCurve->GetKeyAddress(), 5u) << "the surface it lies on";
}

TEST(IGESEntities, NullAndColourDefinitionSaveAndLoadEveryField)
{
    IGESNull null;
    FillBase(null);
    // IGESNull carries its entity type number as data, so the number has to come back from the
    // archive.
    null.SetIGESEntityType(212);
    EXPECT_EQ(RoundTrip(null)->GetIGESEntityType(), 212);

    IGESColorDefinition colour;
    FillBase(colour);
    colour.redPercent = 10, colour.greenPercent = 20, colour.bluePercent = 30;
    colour.colorName = "TEAL";
    const std::unique_ptr<IGESColorDefinition> loaded = RoundTrip(colour);
    EXPECT_EQ(loaded->greenPercent, 20);
    EXPECT_EQ(loaded->bluePercent, 30);
    EXPECT_EQ(loaded->colorName, "TEAL");
}

// The saved bytes of an entity with its first int32 (the class version) changed.
template <class T> void SaveWithVersion(T& entity, std::uint32_t version, CMemoryArchive& changed)
{
    CMemoryArchive archive;
    entity.Save(archive);
    // Works on a copy, leaving the archive's own buffer untouched.
    std::vector<std::uint8_t> bytes = archive.Bytes();
    // Only the first four bytes change; the rest keeps the layout that Save writes now.
    std::memcpy(bytes.data(), &version, sizeof version);
    changed.Write(bytes.data(), bytes.size());
}

TEST(IGESEntities, UnknownVersionIsRefused)
{
    const std::string refused = "This archive was created with a newer version of the software "
                                "or is corrupt. Some or all of the archive has not been read.";
    // Each call builds a fresh entity of the same type to load into. The result is true only when
    // the failure text equals the expected message in full.
    const auto refuses = [&](auto entity, std::uint32_t version) {
        CMemoryArchive archive;
        SaveWithVersion(entity, version, archive);
        decltype(entity) loaded;
        return FailureText([&] { loaded.Load(archive); }) == refused;
    };
    EXPECT_TRUE(refuses(IGESPlane(), 2));
    EXPECT_TRUE(refuses(IGESTransformationMatrix(), 2));
    EXPECT_TRUE(refuses(IGESNull(), 2));
    EXPECT_TRUE(refuses(IGESColorDefinition(), 2));
    EXPECT_TRUE(refuses(IGESRightCircularCylindricalSurface(), 2));
    // Version 0 covers the lower side: a number below the accepted range is refused with the same
    // message as one above it.
    EXPECT_TRUE(refuses(IGESRightCircularConicalSurface(), 0));
    EXPECT_TRUE(refuses(IGESSphericalSurface(), 2));
    EXPECT_TRUE(refuses(IGESToroidalSurface(), 2));
    // Colour records have their own numbering, and version 3 is still accepted in the next test,
    // so a higher number is needed here.
    EXPECT_TRUE(refuses(CColorDefinition(), 5));
}

TEST(ColorDefinition, RecordKeepsTheMaterialAndOlderVersionsAreOpaque)
{
    CColorDefinition colour;
    colour.SetColor(0.25f, 0.5f, 0.75f, 0.5f);
    CMemoryArchive archive;
    colour.Save(archive);
    CColorDefinition loaded;
    loaded.Load(archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    EXPECT_EQ(loaded.blue, 0.75f);
    EXPECT_EQ(loaded.alpha, 0.5f);
    // The test sets no material values, so these come from the colour object itself. Exact
    // comparison works because the floats are stored without conversion.
    EXPECT_EQ(loaded.ambient, (CColorDefinition::SColor{0.2f, 0.2f, 0.2f, 1.0f}));
    EXPECT_EQ(loaded.fifthColor, (CColorDefinition::SColor{0.0f, 0.4f, 0.0f, 1.0f}));
    EXPECT_EQ(loaded.emission, (CColorDefinition::SColor{0.05f, 0.05f, 0.05f, 1.0f}));
    EXPECT_EQ(loaded.shininess, 65.0f);

    CMemoryArchive older;
    // The body still holds alpha 0.5; only the version number claims an older record.
    SaveWithVersion(colour, 3, older);
    CColorDefinition fromOlder;
    fromOlder.Load(older);
    // An alpha of 1 instead of the saved 0.5 shows that the version decided the result, while red
    // is still read normally.
    EXPECT_EQ(fromOlder.alpha, 1.0f);
    EXPECT_EQ(fromOlder.red, 0.25f);

    CColorDefinition fresh;
    // The expected value comes from a division, about 0.902, so the comparison allows for rounding
    // in the last bits.
    EXPECT_FLOAT_EQ(fresh.blue, 230.0f / 255.0f) << "the entity default colour";
    EXPECT_FLOAT_EQ(fresh.alpha, 1.0f);
}

}  // namespace
