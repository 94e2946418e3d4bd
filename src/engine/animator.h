// Animator: named clips of keyed properties over time, with cue events. Clips are data
// (built in code or loaded from JSON) and may be shared by many animators.
// Sections: clip data -> JSON loading -> Animator.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"

namespace eng {

// What a track drives on its target node. Alphas drive the target's Image, Text or
// CanvasGroup; Active switches the node on when the value is >= 0.5.
enum class AnimProperty {
    X,
    Y,
    ScaleX,
    ScaleY,
    Scale,
    Rotation,
    ImageAlpha,
    TextAlpha,
    GroupAlpha,
    Fill,
    Active
};

struct AnimKey {
    float time = 0, value = 0;  // seconds from the clip start
};

struct AnimTrack {
    std::string path;  // target: "" = the animator's node, else a relative child path "A/B"
    AnimProperty property = AnimProperty::X;
    std::vector<AnimKey> keys;  // sorted by time; values between keys are linear, outside held
    float Sample(float t) const;
};

struct AnimCue {
    float time = 0;
    std::string name;  // calls the animator's listeners registered under this name
};

struct AnimClip {
    std::string name;
    float length = 0;  // seconds; 0 = the last key or cue
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<AnimCue> cues;  // sorted by time
    void Normalise();           // sorts keys and cues, fills in the length
};

// Thrown for a malformed clip; the message names the source, the clip and the field.
struct AnimClipError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads {"clips":[{"name","length"?,"loop"?,"tracks":[{"path"?,"property","keys":[[t,v],..]}],
// "cues":[{"time","name"}]}]} (or a bare array of clips). Throws AnimClipError.
std::vector<AnimClip> ParseAnimClips(const nlohmann::json& doc, const std::string& source);
std::vector<AnimClip> LoadAnimClips(const std::string& jsonText, const std::string& source);
const char* AnimPropertyName(AnimProperty p);

class Animator final : public Component {
public:
    void AddClip(AnimClip clip);
    void AddClip(std::shared_ptr<const AnimClip> clip);
    bool HasClip(const std::string& name) const;  // a clip of that name was added

    // Starts `name` from its beginning; its first sample is applied in this frame's animator
    // step. An unknown name is logged and changes nothing.
    void Play(const std::string& name);
    void Stop();  // freezes where it is
    bool IsPlaying() const { return playing_; }
    bool IsPlaying(const std::string& name) const;
    const std::string& CurrentClip() const;  // "" when none was played
    double ClipTime() const { return time_; }
    float Speed() const { return speed_; }
    void SetSpeed(float s) { speed_ = s < 0 ? 0 : s; }  // clip seconds per game second, >= 0
    bool Unscaled() const { return unscaled_; }
    void SetUnscaled(bool on) { unscaled_ = on; }  // run on while the game is frozen

    // Registers a listener for cue `name`; dies with `owner` (and with the animator).
    int OnCue(const std::string& name, std::function<void()> fn, Owner owner = {});
    void RemoveCueListener(int id);

    void Tick(double gameDt, double realDt);  // engine only
    void Awake() override;
    void OnDestroy() override;

private:
    void Apply(float t);
    void FireCues(double from, double to, bool includeFrom);
    struct Listener {
        int id;
        std::string cue;
        Owner owner;
        std::function<void()> fn;
    };
    std::vector<std::shared_ptr<const AnimClip>> clips_;
    std::shared_ptr<const AnimClip> current_;
    std::vector<NodeHandle> targets_;  // per track of the current clip
    std::vector<Listener> listeners_;
    int nextListener_ = 1;
    double time_ = 0;
    float speed_ = 1;
    bool playing_ = false, fresh_ = false, unscaled_ = false;
    uint64_t playSerial_ = 0;  // bumps on every Play/Stop, so a cue that restarts stops the old walk
};

}  // namespace eng
