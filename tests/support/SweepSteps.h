#pragma once
// The step loop of a random-use sweep's seed (see SweepChildren.h): each
// step, then the calls it queued, then the check; the first failure (the
// check's answer, an exception thrown out of the step or handled by the
// application's exception boundary) is reported and ends the seed.
#include "platform/controls/Forms.h"
#include "platform/core/Exceptions.h"
#include "support/SweepChildren.h"

#include <functional>
#include <string>

namespace KalTest {

inline void RunSweepSteps(long& Step, long Steps, const std::function<void()>& DoStep,
                          const std::function<std::string()>& Check)
{
    std::string handled;
    Application()->OnException = [&handled](TObject*, const Exception& e) {
        if (handled.empty())
            handled = (e.ClassName() + QStringLiteral(": ") + e.Message()).toStdString();
    };
    std::string failure;
    for (Step = 1; Step <= Steps && failure.empty(); ++Step) {
        try {
            DoStep();
            Application()->RunQueuedCalls();
            failure = handled.empty() ? Check() : "exception: " + handled;
        } catch (const Exception& e) {
            failure = "exception: " + (e.ClassName() + QStringLiteral(": ") + e.Message()).toStdString();
        } catch (const std::exception& e) {
            failure = std::string("exception: ") + e.what();
        }
    }
    Application()->OnException = nullptr;
    if (!failure.empty())
        SweepFailed(failure.substr(0, failure.find(':')), failure);
}

}  // namespace KalTest
