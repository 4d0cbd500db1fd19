/*
 * AllowSetForegroundWindow returns the failure step a test last stored, None until one is set.
 */
#include "platform/Foreground.h"

#include <atomic>

namespace {

std::atomic<ForegroundFailure> gForcedFailure{ForegroundFailure::None};

}  // namespace

ForegroundFailure AllowSetForegroundWindow() {
    return gForcedFailure.load();
}

void SetForegroundFailureForTesting(ForegroundFailure failure) {
    gForcedFailure.store(failure);
}
