#pragma once
// A test of the program's windows on a real X server: the toolkit started
// as the program starts it (its faces registered), form hosts on.
#include "platform/controls/FormHost.h"
#include "platform/controls/Forms.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

class TOnTheXServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "kal_display_test";
        static char* argv[] = {name, nullptr};
        InitializeToolkit(argc, argv);
    }
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs a real X server";
        SetFormHostsEnabled(true);
    }
};
