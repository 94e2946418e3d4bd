// A number that rolls towards a new value instead of jumping: each step covers a share of
// the distance left, never less than a minimum step fixed when the target changes, and it
// lands exactly on the target without swinging around it.
#pragma once

#include <cstdint>

namespace rf {

class SmoothInt64Changer {
public:
    void Init(int64_t value);  // shown and aimed at at once
    // Aims at `value`; the minimum step becomes a two-thousandth of the distance (at least 1).
    void SetNewValue(int64_t value);
    // One step: `timeAdd` x `deltaTime` of the distance left, at least the minimum step.
    // True when the shown value changed.
    bool UpdateValue(float timeAdd, float deltaTime = 0.02f);

    int64_t CurValue() const { return curValue; }
    int64_t NewValue() const { return newValue; }
    int64_t AddValue() const { return addValue; }

private:
    int64_t curValue = 0, newValue = 0, addValue = 1;
};

}  // namespace rf
