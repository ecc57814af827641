#pragma once
// The general-parameters window of a model as the program creates it, over a
// ParGen.xml in a folder of the test's own; the model, the file path and the
// texts are put back afterwards.
#include "app/UComon.h"
#include "app/ULanguage.h"
#include "app/UParGen.h"
#include "support/ToolkitApp.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class ParGenFormKit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KalTest::EnsureToolkitApp(); }
    void SetUp() override
    {
        ASSERT_TRUE(Tmp.isValid());
        Load_Default_Texts();
        Saved_Model = Model_Code;
        Saved_File = File_ParGen;
        File_ParGen = Tmp.path() + "/ParGen.xml";
    }
    void TearDown() override
    {
        delete Form;
        Form = nullptr;
        Load_Default_Texts();
        Model_Code = Saved_Model;
        File_ParGen = Saved_File;
        Set_Model_Texts();
    }
    void Create(int model)
    {
        delete Form;
        Model_Code = model;
        Set_Model_Texts();
        Form = new TFParGen(nullptr);
        Form->AfterConstruction();
    }

    QTemporaryDir Tmp;
    TFParGen* Form = nullptr;

private:
    int Saved_Model = 0;
    QString Saved_File;
};
