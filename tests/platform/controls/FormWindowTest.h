#pragma once
// A form in a toolkit window of its own (the form hosts on), given sizes and
// clicks from outside through that window, as a window system gives them.
#include "TestKit.h"

#include "platform/controls/FormHost.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

class FormWindowTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        SetFormHostsEnabled(true);
    }
    void TearDown() override {
        ControlsTest::TearDown();
        SetFormHostsEnabled(false);
    }
    // The form's window resized to w x h from outside, as a window manager does.
    void WindowTo(int w, int h) {
        QWidget* host = Form->HostWidget();
        ASSERT_NE(host, nullptr);
        host->setMinimumSize(0, 0);
        host->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        host->resize(w, h);
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
    // A press and release of the left button at a point of the form's window.
    void ClickWindow(int x, int y) {
        QWidget* host = Form->HostWidget();
        const QPointF at(x, y), global(host->mapToGlobal(QPoint(x, y)));
        QMouseEvent down(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(host, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(host, &up);
    }
    void ClickWindow(TPoint at) { ClickWindow(at.X, at.Y); }
};
