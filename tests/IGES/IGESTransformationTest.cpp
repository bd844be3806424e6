/*
 * Tests how placement matrices are shared, looked up and read. Matrices are stored in a captured
 * database, and ComposeTransformation and FindOrCreateTransformation are then judged by the keys
 * they return, since an equal key means a reused entity. The lookup test replays one script with
 * and without an index and compares both lists of keys. The two reader tests use a bare matrix and
 * hand-built records, whose spans are given by their first and last byte, and check layout,
 * consumption and failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "Core/TextInputOutputFile.h"
#include "IGES/IGESNull.h"
#include "IGES/IGESTransformationIndex.h"
#include "IGES/IGESTransformationMatrix.h"
#include "Kavrel/KVRecordPtr.h"
#include "VDA/VDARecordPtr.h"
#include "Support/LogCapture.h"
#include "Templates/EntityHolder.h"

namespace {

// Stores an identity rotation with a shift of t1 and returns its key, which the write holder fills
// in through its last argument. Nothing is looked up here, so two calls with equal values make two
// entities.
CEntityKey Matrix(CEntityDatabase& database, double t1, CEntityKey parent = kNoEntity)
{
    CEntityKey key = kNoEntity;
    CEntityHolderW<IGESTransformationMatrix> matrix(&database, kTypeIGESTransformationMatrix, key);
    matrix->R11 = matrix->R22 = matrix->R33 = 1;
    matrix->T1 = t1;
    matrix->SetTransformKey(parent);
    matrix->Update();
    return key;
}

TEST(IGESTransformationMatrix, ComposeSharesOneMatrixPerPlacement)
{
    SCapturedLogDatabase log;
    CEntityDatabase& database = log.database;
    const CEntityKey m = Matrix(database, 5);
    const CEntityKey k = Matrix(database, 100);
    CEntityKey placed = kNoEntity;
    {
        // The braces end this write holder before the same entity is opened for reading below.
        CEntityHolderW<IGESNull> entity(&database, kTypeIGESNull, placed);
        entity->SetTransformKey(m);
    }
    CEntityKey bare = kNoEntity;
    CEntityHolderW<IGESNull>(&database, kTypeIGESNull, bare);

    CEntityHolderR<IGESNull> entity(&database, placed);
    CEntityKey outer = k;
    // The entity's own m (T1 = 5) under the outer k needs a third matrix: the values of m with k
    // as its parent.
    const CEntityKey composed = ComposeTransformation(*entity, outer);
    ASSERT_NE(composed, m);
    ASSERT_NE(composed, k);
    {
        CEntityHolderR<IGESTransformationMatrix> copy(&database, composed);
        EXPECT_EQ(copy->GetTransformKey(), k);
        EXPECT_EQ(copy->T1, 5);
        EXPECT_EQ(copy->determinant, 1);
    }
    EXPECT_EQ(ComposeTransformation(*entity, outer), composed) << "no duplicate the second time";
    CEntityHolderR<IGESNull> withoutMatrix(&database, bare);
    // With one side missing no new matrix is needed: an entity without a matrix gets the outer key
    // back, and without an outer key its own m is the answer.
    EXPECT_EQ(ComposeTransformation(*withoutMatrix, outer), k);
    CEntityKey none = kNoEntity;
    EXPECT_EQ(ComposeTransformation(*entity, none), m);
}

// The index of a load answers what reading every matrix answers: the lowest
// key of the parent and values, following values that change.
TEST(IGESTransformationMatrix, FindOrCreateAnswersTheSameWithItsIndex)
{
    const auto run = [](bool indexed) {
        SCapturedLogDatabase log;
        CEntityDatabase& database = log.database;
        std::vector<CEntityKey> answers;
        const CEntityKey first = Matrix(database, 5);
        // A second matrix with equal values gives the lookup a duplicate to choose from.
        Matrix(database, 5);
        CEntityKey templateKey = kNoEntity;
        CEntityHolderW<IGESNull>(&database, kTypeIGESNull, templateKey);
        // Optional, so that one run has the index and keeps it until the lambda returns. It starts
        // after two matrices are stored, so it has to know those too.
        std::optional<CTransformationIndexScope> scope;
        if (indexed)
            scope.emplace(database);
        const auto find = [&](double t1, CEntityKey parent, double t2 = 0) {
            CEntityHolderR<IGESNull> templateEntity(&database, templateKey);
            answers.push_back(FindOrCreateTransformation(
                database, *templateEntity, {{1, 0, 0, 0, 1, 0, 0, 0, 1, t1, t2, 0, 1}}, parent));
        };
        find(5, kNoEntity);
        // -0.0 and 0 differ in their bits but compare equal, so an index keyed on raw bits would
        // part from the scan here.
        find(5, kNoEntity, -0.0);
        {
            // While the index is live, this matrix leaves value 5 and takes 7. The next search for
            // 5 has to pass on to the duplicate, and the one for 7 has to find this one.
            CEntityHolderW<IGESTransformationMatrix> moved;
            moved.Attach(&database, first);
            moved->T1 = 7;
            moved->Update();
        }
        find(5, kNoEntity);
        find(7, kNoEntity);
        // No stored matrix has this parent yet, so the first call creates one and the second has
        // to reuse it.
        find(5, first);
        find(5, first);
        find(std::nan(""), kNoEntity);
        find(std::nan(""), kNoEntity);
        find(9, kNoEntity);
        find(9, kNoEntity);
        return answers;
    };
    // Both runs start with a fresh database and create in the same order, so their keys can be
    // compared directly.
    const std::vector<CEntityKey> scanned = run(false);
    EXPECT_EQ(run(true), scanned);
    ASSERT_EQ(scanned.size(), 10u);
    EXPECT_EQ(scanned[0], scanned[1]) << "-0 and 0 are equal";
    EXPECT_NE(scanned[2], scanned[3]) << "the first matrix moved to 7";
    EXPECT_EQ(scanned[4], scanned[5]);
    EXPECT_NE(scanned[6], scanned[7]) << "a NaN equals nothing";
    EXPECT_EQ(scanned[8], scanned[9]);
}

TEST(IGESTransformationMatrix, FloatMatrixReadsColumnsAndSkipsTheirFourthValue)
{
    // The values 1 to 16 name their own places: 1, 2, 3 fill the first column, 4 is skipped, 5
    // lands in R12, 11 in R33, and 13 to 15 are the translation.
    std::vector<float> values;
    for (int i = 1; i <= 16; ++i)
        values.push_back(static_cast<float>(i));
    const char* bytes = reinterpret_cast<const char*>(values.data());
    CKVRecordPtr record;
    record.AddSpan(bytes, bytes + values.size() * sizeof(float) - 1);
    IGESTransformationMatrix matrix;
    matrix.ReadFloatMatrix(record);
    EXPECT_EQ(MatrixValues(matrix).values[0], 1);
    EXPECT_EQ(matrix.R21, 2);
    EXPECT_EQ(matrix.R12, 5);
    EXPECT_EQ(matrix.R33, 11);
    EXPECT_EQ(matrix.T1, 13);
    EXPECT_EQ(matrix.T3, 15);
    EXPECT_TRUE(record.AtEnd());
    CKVRecordPtr shortRecord;
    // The last byte is included, so + 10 gives 11 bytes: two whole floats and part of a third.
    shortRecord.AddSpan(bytes, bytes + 10);
    try {
        matrix.ReadFloatMatrix(shortRecord);
        ADD_FAILURE() << "a record of 11 bytes read as a matrix";
    } catch (const CKVRecordException& e) {
        EXPECT_EQ(e.File(), "Kavrel\\KVRecordPtr") << "the place of the failed read";
    }
}

TEST(IGESTransformationMatrix, VDARecordReadsRowsThenTranslation)
{
    CTextInputOutputFile file;
    // As the reader hands a record over: every field ended by its comma.
    const std::string text = "1, 0,0,0,1,0 ,0,0,1,5,6,7.5,";
    CVDARecordPtr record(&file);
    record.AddSpan(text.data(), text.data() + text.size() - 1);
    IGESTransformationMatrix matrix;
    EXPECT_TRUE(matrix.InputVDARecord(record));
    EXPECT_TRUE(matrix.R11 == 1 && matrix.R22 == 1 && matrix.R33 == 1 && matrix.R12 == 0);
    EXPECT_EQ(matrix.T1, 5);
    EXPECT_EQ(matrix.T3, 7.5);
    EXPECT_EQ(matrix.determinant, 1);
    EXPECT_TRUE(record.AtEnd());
    // A field that is no real cannot make a matrix; a missing last field
    // reads as 0, as every VDA-FS value at the end of its statement does.
    const std::string bad = "1,0,0,0,1,0,0,x,1,5,6,7,";
    // The x is the eighth of twelve fields, so seven good reals come before the failure.
    CVDARecordPtr cut(&file);
    cut.AddSpan(bad.data(), bad.data() + bad.size() - 1);
    try {
        matrix.InputVDARecord(cut);
        ADD_FAILURE() << "a field x read as a real";
    } catch (const CVDARecordException& e) {
        EXPECT_EQ(e.File(), "VDA\\VDARecordPtr") << "the place of the failed read";
    }
    const std::string eleven = "1,0,0,0,1,0,0,0,1,5,6,";
    CVDARecordPtr shortRecord(&file);
    shortRecord.AddSpan(eleven.data(), eleven.data() + eleven.size() - 1);
    // The matrix is reused and its T3 was 7.5 after the first read, so the 0 below has to be
    // written by this call.
    EXPECT_TRUE(matrix.InputVDARecord(shortRecord));
    EXPECT_EQ(matrix.T2, 6);
    EXPECT_EQ(matrix.T3, 0);
}

}  // namespace
