// Skeletal animation: building a rig, playing its clips with repeats, "complete" events.
#include "engine/skeleton.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/engine.h"
#include "engine/json_read.h"

namespace eng {

namespace {

// Every clip ends with this cue: the end of one round.
constexpr const char* kRoundCue = "__round";

[[noreturn]] void Fail(const std::string& source, const std::string& what) {
    throw AnimClipError(source + ": " + what);
}

// Gives the field's value or `def`. An absent field is not an error, but one of the wrong type is,
// and the message names the field by its place, such as "bones[2].scale must be a number".
float Num(const nlohmann::json& j, const char* field, float def, const std::string& source, const std::string& where) {
    if (!j.contains(field)) return def;
    if (!j[field].is_number()) Fail(source, where + "." + field + " must be a number");
    const double v = j[field].get<double>();
    // Written as a negated test so that NaN fails too. It runs on the double because 1e39, say,
    // has no float value to convert to.
    if (!(std::fabs(v) <= std::numeric_limits<float>::max())) Fail(source, where + "." + field + " is out of range");
    return float(v);
}

}  // namespace

SkeletonData ParseSkeleton(const nlohmann::json& doc, const std::string& source) {
    if (!doc.is_object()) Fail(source, "a rig is an object");
    SkeletonData data;
    if (doc.contains("name")) {
        if (!doc["name"].is_string()) Fail(source, "name must be text");
        data.name = doc["name"].get<std::string>();
    }
    if (!doc.contains("bones") || !doc["bones"].is_array() || doc["bones"].empty())
        Fail(source, "bones must be a non-empty array");
    std::set<std::string> seen;
    for (size_t i = 0; i < doc["bones"].size(); ++i) {
        const auto& jb = doc["bones"][i];
        const std::string where = "bones[" + std::to_string(i) + "]";
        if (!jb.is_object() || !jb.contains("name") || !jb["name"].is_string())
            Fail(source, where + " needs a text field 'name'");
        BoneDef b;
        b.name = jb["name"].get<std::string>();
        if (b.name.empty() || b.name.find('/') != std::string::npos)
            Fail(source, where + ".name must be a plain name");
        if (!seen.insert(b.name).second) Fail(source, where + ": bone '" + b.name + "' named twice");
        if (jb.contains("parent")) {
            if (!jb["parent"].is_string()) Fail(source, where + ".parent must be text");
            b.parent = jb["parent"].get<std::string>();
            if (!b.parent.empty() && !seen.count(b.parent))
                Fail(source, where + ": parent '" + b.parent + "' must come before its bone");
        }
        if (jb.contains("sprite")) {
            if (!jb["sprite"].is_string()) Fail(source, where + ".sprite must be text");
            b.sprite = jb["sprite"].get<std::string>();
        }
        b.position = {Num(jb, "x", 0, source, where), Num(jb, "y", 0, source, where)};
        b.size = {Num(jb, "w", 100, source, where), Num(jb, "h", 100, source, where)};
        b.rotation = Num(jb, "rotation", 0, source, where);
        b.scale = Num(jb, "scale", 1, source, where);
        // Alpha is clamped, not refused: 1.5 loads as 1 and -0.2 as 0.
        b.color.a = std::clamp(Num(jb, "alpha", 1, source, where), 0.f, 1.f);
        if (jb.contains("active")) {
            if (!jb["active"].is_boolean()) Fail(source, where + ".active must be true or false");
            b.active = jb["active"].get<bool>();
        }
        data.bones.push_back(std::move(b));
    }
    if (doc.contains("clips")) {
        data.clips = ParseAnimClips(doc["clips"], source);
        for (const auto& jc : doc["clips"]) {
            if (!jc.contains("repeat")) continue;
            if (!jc["repeat"].is_number_integer() || jc["repeat"].get<int>() < 1)
                Fail(source, "clip '" + jc["name"].get<std::string>() + "': repeat must be a whole number >= 1");
            // Clips without the field get no entry here, and Play reads a missing entry as one
            // round.
            data.repeats[jc["name"].get<std::string>()] = jc["repeat"].get<int>();
        }
    }
    return data;
}

SkeletonData LoadSkeleton(const std::string& jsonText, const std::string& source) {
    JsonError error;
    const auto doc = ParseJson(jsonText, &error);
    // Broken JSON leaves as the same exception type as a bad rig, so a caller has one kind to
    // catch.
    if (!doc) throw AnimClipError(JsonErrorMessage(source, error));
    return ParseSkeleton(*doc, source);
}

// Creates the bones in list order, then hands the clips to the animator, each with an extra cue at
// its end. That cue calls RoundEnded, which does the counting of repeats and the reporting.
void SkeletonAnimation::Build(const SkeletonData& data) {
    rig_ = data.name;
    Node& root = GetNode();
    for (const BoneDef& b : data.bones) {
        // The parent is looked up among the bones made so far in this loop, so the list order
        // matters. A lookup that finds nothing puts the bone under the root.
        Node* parent = b.parent.empty() ? &root : Bone(b.parent);
        Node* n = (parent ? parent : &root)->CreateChild(b.name);
        n->SetPosition(b.position);
        n->SetSize(b.size);
        n->SetRotation(b.rotation);
        n->SetScale(b.scale);
        if (!b.sprite.empty()) {
            auto& img = n->AddComponent<Image>(b.sprite, b.color);
            img.SetRaycastTarget(false);
        }
        n->SetActive(b.active);
        bones_[b.name] = n->Handle();
    }
    // OnEvent may have added an animator before the rig was built. Taking over that one keeps the
    // cue listeners already on it.
    animator_ = root.GetComponent<Animator>();
    if (!animator_) animator_ = &root.AddComponent<Animator>();
    for (AnimClip clip : data.clips) {
        clip.Normalise();
        // The cue goes at clip.length, so the clip is normalised before that length is read, and
        // once more because its cue list has changed.
        clip.cues.push_back({clip.length, kRoundCue});
        clip.Normalise();
        // Noted before the clip is moved away on the next line. RoundEnded needs it to tell a
        // looping clip from a counted one.
        loops_[clip.name] = clip.loop;
        animator_->AddClip(std::move(clip));
    }
    repeats_ = data.repeats;
    animator_->OnCue(kRoundCue, [this] { RoundEnded(); }, this);
}

Node* SkeletonAnimation::Bone(const std::string& name) const {
    auto it = bones_.find(name);
    return it == bones_.end() ? nullptr : it->second.Get();
}

bool SkeletonAnimation::HasClip(const std::string& clip) const {
    return animator_ && animator_->HasClip(clip);
}

void SkeletonAnimation::Play(const std::string& clip, float speed, int repeat) {
    if (!animator_ || !animator_->HasClip(clip)) {
        GetEngine().Log("Skeleton '" + rig_ + "' on " + GetNode().Path() + ": no clip '" + clip + "'");
        return;
    }
    // With a stored count of 3, roundsLeft_ starts at 3. RoundEnded takes it to 2 and then 1,
    // replaying each time, and reports when it reaches 0.
    if (repeat <= 0) {
        auto it = repeats_.find(clip);
        repeat = it == repeats_.end() ? 1 : it->second;
    }
    roundsLeft_ = repeat;
    speed_ = speed;
    animator_->SetSpeed(speed);
    animator_->Play(clip);
}

void SkeletonAnimation::Stop() {
    if (animator_) animator_->Stop();
}

bool SkeletonAnimation::IsPlaying() const {
    return animator_ && animator_->IsPlaying();
}

const std::string& SkeletonAnimation::Current() const {
    // Static, because the method returns a reference that must outlive the call.
    static const std::string kNone;
    return animator_ ? animator_->CurrentClip() : kNone;
}

int SkeletonAnimation::OnComplete(std::function<void(const std::string&)> fn, Owner owner) {
    // The listener is stored under the current number and the return statement then advances it,
    // so the id handed back is the one RemoveCompleteListener will find.
    listeners_.push_back({nextListener_, std::move(owner), std::move(fn)});
    return nextListener_++;
}

void SkeletonAnimation::RemoveCompleteListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

int SkeletonAnimation::OnEvent(const std::string& name, std::function<void()> fn, Owner owner) {
    // Lets events be subscribed before Build, which then reuses this animator.
    if (!animator_) animator_ = &GetNode().AddComponent<Animator>();
    return animator_->OnCue(name, std::move(fn), std::move(owner));
}

// Called by the animator at the end cue of a clip. It either starts the next counted round or
// tells the listeners.
void SkeletonAnimation::RoundEnded() {
    // A copy, since the replay below or a listener that plays another clip may change the
    // animator's current one.
    const std::string clip = animator_->CurrentClip();
    const bool loop = loops_[clip];
    // A looping clip skips the decrement altogether, so it reports after each round and leaves the
    // counter alone.
    if (!loop && --roundsLeft_ > 0) {
        animator_->Play(clip);  // the next round starts from the clip's first pose
        return;
    }
    std::erase_if(listeners_, [](const Listener& l) { return !l.owner.Alive(); });
    // Listeners may add or remove listeners while being called, which would upset a loop over the
    // member itself. One added during this loop is first told at a later round.
    const auto now = listeners_;
    for (const Listener& l : now) {
        // A listener removed by an earlier one in this round is not told.
        const bool still = std::any_of(listeners_.begin(), listeners_.end(), [&](const Listener& x) { return x.id == l.id; });
        // The owner is tested again because an earlier listener in the same loop may have ended
        // it.
        if (still && l.owner.Alive() && l.fn) l.fn(clip);
    }
}

}  // namespace eng
