#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Core/RotationAngles.h"
#include "Evaluator/TransformationMatrixRecord.h"
#include "IGES/IGESBase.h"

class CKVRecordPtr;
class CVDARecordPtr;

// IGES entity 124: x maps to R x + T, then through the matrix's own
// transformation (its parent), and so on up the chain.
class IGESTransformationMatrix : public IGESBase, public ITransformationMatrixRecord
{
public:
    IGESTransformationMatrix() : IGESBase(kTypeIGESTransformationMatrix) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    // Only the parent matrix is kept of the directory keys; status "********".
    bool CheckDirectoryEntry(CIGESFile& file) override;
    // Twelve reals in the IGES order R11 R12 R13 T1 R21 ... T3.
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    // Twelve reals of a VDA-FS record, the matrix row by row and then the
    // translation; a field that is no real raises the record's exception.
    bool InputVDARecord(CVDARecordPtr& record) override;
    // Sixteen 32-bit floats of a native database record, four columns of four
    // whose fourth values are skipped; a short record raises its exception.
    void ReadFloatMatrix(CKVRecordPtr& record);
    // The rotation of three angles through their quaternion, no translation.
    void SetRotation(const SAngleTriple& angles);

    // Warns of a form other than 0, 1, 10, 11 or 12 (and keeps it), then
    // recomputes the determinant. Every maker calls it after setting values.
    void Update();
    // R exactly the identity, T exactly 0 and the determinant exactly 1.
    bool IsIdentity() const override;
    Cxyz<double> ApplyMatrix(const Cxyz<double>& p) const override;
    Cxyz<double> ApplyRotation(const Cxyz<double>& v) const override;
    double Determinant() const override { return determinant; }

    double R11 = 0, R12 = 0, R13 = 0, T1 = 0;
    double R21 = 0, R22 = 0, R23 = 0, T2 = 0;
    double R31 = 0, R32 = 0, R33 = 0, T3 = 0;
    double determinant = 0;  // of R, stored by Update, never used to reject
};

// The twelve values and the determinant of a matrix, row by row, then the
// translation.
struct SMatrixValues
{
    double values[13];
};
SMatrixValues MatrixValues(const IGESTransformationMatrix& matrix);

// The first 124 of the database (ascending keys) with this parent and these
// thirteen values; else a new one with the template's source and attributes,
// released but not committed. Raises 5707 when it cannot be made.
CEntityKey FindOrCreateTransformation(CEntityDatabase& database, const IGESBase& templateEntity,
                                      const SMatrixValues& values, CEntityKey parentKey);
// The matrix key for an entity placed under an outer transformation: shared
// matrices equal to the entity's chain with the outer one above it, so that
// repeated placements make no duplicates.
// Raises "Bad input data." for a chain that comes back to itself.
CEntityKey ComposeTransformation(const IGESBase& entity, CEntityKey& outerKey);
// Whether the chain of parents from the matrix of key comes back to a matrix
// it has passed; heldKey, when given, counts as passed and is not read (the
// caller holds it).
bool TransformationChainLoops(CEntityDatabase& database, CEntityKey key,
                              CEntityKey heldKey = kNoEntity);
