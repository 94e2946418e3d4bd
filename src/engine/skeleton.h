// Skeletal animation: a rig of bones (nodes carrying its pictures) posed by named clips.
// Minimal on purpose: bones are plain child nodes in draw order, clips are the animator's
// keyed bone properties with their cues, and each play ends with a "complete" event (every
// round of a looping clip, or the last of a clip's repeats), which is what chests and gift
// boxes wait for.
// Sections: rig data -> JSON loading -> SkeletonAnimation.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/component.h"
#include "engine/draw_list.h"
#include "engine/geometry.h"
#include "engine/handle.h"

namespace eng {

// One bone: a node under its parent bone ("" = the rig's root), with an optional picture.
// Later bones draw over earlier ones among their siblings.
struct BoneDef {
    std::string name;
    std::string parent;
    std::string sprite;  // "" = a bare joint that only carries children
    Vec2 position, size{100, 100};
    float rotation = 0, scale = 1;
    Color color;
    bool active = true;
};

struct SkeletonData {
    std::string name;
    std::vector<BoneDef> bones;
    std::vector<AnimClip> clips;     // track paths are bone paths from the rig: "Lid/Shine"
    std::map<std::string, int> repeats;  // plays of a clip before "complete"; missing = 1
};

// Reads {"name", "bones":[{"name","parent"?,"sprite"?,"x"?,"y"?,"w"?,"h"?,"rotation"?,
// "scale"?,"alpha"?,"active"?}], "clips":[...animator clips..., "repeat"?]}. Bone names are
// unique and a parent comes before its children. Throws AnimClipError naming the source.
SkeletonData ParseSkeleton(const nlohmann::json& doc, const std::string& source);
SkeletonData LoadSkeleton(const std::string& jsonText, const std::string& source);

class SkeletonAnimation final : public Component {
public:
    // Builds the bones under this node and takes the clips. Call once, before playing.
    void Build(const SkeletonData& data);
    Node* Bone(const std::string& name) const;  // nullptr when the rig has none of that name
    const std::string& RigName() const { return rig_; }

    // Plays `clip` from its start at `speed` clip seconds per game second. `repeat` > 0 plays
    // it that many times before "complete"; 0 takes the count stored with the clip; a looping
    // clip goes on until another play or Stop. An unknown clip is logged and changes nothing.
    void Play(const std::string& clip, float speed = 1, int repeat = 0);
    void Stop();
    bool IsPlaying() const;
    const std::string& Current() const;  // "" before the first play
    bool HasClip(const std::string& clip) const;

    // "complete": after the last repeat of a clip, and after every round of a looping one.
    // The listener gets the clip's name; it dies with `owner`.
    int OnComplete(std::function<void(const std::string& clip)> fn, Owner owner = {});
    void RemoveCompleteListener(int id);
    // A cue of the clips, by name (the rig's events).
    int OnEvent(const std::string& name, std::function<void()> fn, Owner owner = {});

    Animator* GetAnimator() const { return animator_; }

private:
    void RoundEnded();
    struct Listener {
        int id;
        Owner owner;
        std::function<void(const std::string&)> fn;
    };
    std::string rig_;
    Animator* animator_ = nullptr;
    std::map<std::string, NodeHandle> bones_;
    std::map<std::string, int> repeats_;
    std::map<std::string, bool> loops_;
    std::vector<Listener> listeners_;
    int nextListener_ = 1;
    int roundsLeft_ = 0;
    float speed_ = 1;
};

}  // namespace eng
