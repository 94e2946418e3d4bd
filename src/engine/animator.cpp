// Animator: sampling tracks, firing cues, loading clips from JSON.
#include "engine/animator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/json_read.h"

namespace eng {

namespace {
// Turns clips of keyed values into changes on nodes and calls to listeners as time passes. JSON
// text is parsed and checked into clips, which are sorted once and then shared read-only. Play
// picks a clip by name and resolves each track's node; after that each Tick advances the clock,
// writes the sampled pose through Apply and then fires the cues the step passed over. Callbacks
// may call Play or Stop in the middle of a step, so a serial number bumped by both tells the
// running step to give up.
struct PropertyName {
    AnimProperty property;
    const char* name;
};
// Read in both directions: the parser looks up the text, AnimPropertyName the enum. A new property
// needs a row here, or JSON naming it is rejected, and a case in Animator::Apply, or its track
// does nothing.
constexpr PropertyName kProperties[] = {
    {AnimProperty::X, "x"},
    {AnimProperty::Y, "y"},
    {AnimProperty::ScaleX, "scaleX"},
    {AnimProperty::ScaleY, "scaleY"},
    {AnimProperty::Scale, "scale"},
    {AnimProperty::Rotation, "rotation"},
    {AnimProperty::ImageAlpha, "imageAlpha"},
    {AnimProperty::TextAlpha, "textAlpha"},
    {AnimProperty::GroupAlpha, "groupAlpha"},
    {AnimProperty::Fill, "fill"},
    {AnimProperty::Active, "active"},
};
}  // namespace

const char* AnimPropertyName(AnimProperty p) {
    for (const auto& e : kProperties)
        if (e.property == p) return e.name;
    return "?";
}

// Needs keys sorted by time, as Normalise leaves them, because the search is binary. With keys (0,
// 10) and (2, 20), t = 0.5 gives 10 + 10 * 0.25 = 12.5.
float AnimTrack::Sample(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Finds the first key later than t. The two checks above leave t strictly between the first
    // and last key, so the result is neither begin nor end and both neighbours exist. Of several
    // inner keys at exactly t, the last one added becomes a, which makes a pair of keys at one
    // time a clean jump.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const AnimKey& k) { return v < k.time; });
    const AnimKey& b = *it;
    const AnimKey& a = *(it - 1);
    if (property == AnimProperty::Active) return a.value;  // steps, never blends
    float span = b.time - a.time;
    return span <= 0 ? b.value : Lerp(a.value, b.value, (t - a.time) / span);
}

// Running it twice does no harm: sorted lists stay as they are and a positive length is kept. An
// explicit length wins even when keys or cues lie beyond it; playback then stops or wraps before
// reaching them.
void AnimClip::Normalise() {
    float end = 0;
    for (auto& track : tracks) {
        // The sort must be stable: keys sharing a time keep their given order, and that order
        // decides which value a jump leaves from and which it lands on.
        std::stable_sort(track.keys.begin(), track.keys.end(),
                         [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
        if (!track.keys.empty()) end = std::max(end, track.keys.back().time);
    }
    std::stable_sort(cues.begin(), cues.end(),
                     [](const AnimCue& a, const AnimCue& b) { return a.time < b.time; });
    if (!cues.empty()) end = std::max(end, cues.back().time);
    // With the last key at 1.5 and the last cue at 2, an unset length becomes 2. A negative length
    // counts as unset too.
    if (length <= 0) length = end;
}

// --- JSON

namespace {
[[noreturn]] void Fail(const std::string& source, const std::string& clip, const std::string& what) {
    throw AnimClipError(source + ": clip '" + clip + "': " + what);
}

float Number(const nlohmann::json& j, const std::string& source, const std::string& clip,
             const std::string& field) {
    if (!j.is_number()) Fail(source, clip, field + " must be a number");
    const double v = j.get<double>();
    // Checked as a double, before narrowing, since 1e39 does not fit a float. The negated
    // comparison also turns away NaN, for which every ordered comparison is false.
    if (!(std::fabs(v) <= std::numeric_limits<float>::max())) Fail(source, clip, field + " is out of range");
    return float(v);
}
}  // namespace

// All or nothing: the first malformed clip throws and none are returned. Duplicate clip names pass
// here; when they are added to one Animator, the later one replaces the earlier.
std::vector<AnimClip> ParseAnimClips(const nlohmann::json& doc, const std::string& source) {
    const nlohmann::json* list = &doc;
    if (doc.is_object()) {
        if (!doc.contains("clips")) throw AnimClipError(source + ": missing field 'clips'");
        list = &doc["clips"];
    }
    if (!list->is_array()) throw AnimClipError(source + ": 'clips' must be an array");
    std::vector<AnimClip> out;
    for (size_t ci = 0; ci < list->size(); ++ci) {
        const auto& jc = (*list)[ci];
        // Until the name is read, errors identify the clip by its index, such as '#0'.
        std::string label = std::to_string(ci);
        label.insert(label.begin(), '#');  // not "#" + ...: g++ 12 -O3 warns falsely on that
        if (!jc.is_object()) Fail(source, label, "must be an object");
        if (!jc.contains("name") || !jc["name"].is_string()) Fail(source, label, "missing text field 'name'");
        AnimClip clip;
        clip.name = jc["name"].get<std::string>();
        // Refers into clip, so it may be used only until clip is moved into out at the end of the
        // round.
        const std::string& n = clip.name;
        if (jc.contains("length")) clip.length = Number(jc["length"], source, n, "length");
        if (jc.contains("loop")) {
            if (!jc["loop"].is_boolean()) Fail(source, n, "loop must be true or false");
            clip.loop = jc["loop"].get<bool>();
        }
        if (jc.contains("tracks")) {
            if (!jc["tracks"].is_array()) Fail(source, n, "tracks must be an array");
            for (size_t ti = 0; ti < jc["tracks"].size(); ++ti) {
                const auto& jt = jc["tracks"][ti];
                std::string where = "tracks[" + std::to_string(ti) + "]";
                if (!jt.is_object()) Fail(source, n, where + " must be an object");
                AnimTrack track;
                if (jt.contains("path")) {
                    if (!jt["path"].is_string()) Fail(source, n, where + ".path must be text");
                    track.path = jt["path"].get<std::string>();
                }
                if (!jt.contains("property") || !jt["property"].is_string())
                    Fail(source, n, where + ".property missing");
                std::string prop = jt["property"].get<std::string>();
                // The match is exact and case-sensitive: "scaleX" is found, "scalex" is an error.
                auto it = std::find_if(std::begin(kProperties), std::end(kProperties),
                                       [&](const PropertyName& p) { return prop == p.name; });
                if (it == std::end(kProperties))
                    Fail(source, n, where + ".property '" + prop + "' is unknown");
                track.property = it->property;
                if (!jt.contains("keys") || !jt["keys"].is_array() || jt["keys"].empty())
                    Fail(source, n, where + ".keys must be a non-empty array");
                for (const auto& jk : jt["keys"]) {
                    if (!jk.is_array() || jk.size() != 2)
                        Fail(source, n, where + ".keys entries are [time, value]");
                    track.keys.push_back({Number(jk[0], source, n, where + " key time"),
                                          Number(jk[1], source, n, where + " key value")});
                }
                clip.tracks.push_back(std::move(track));
            }
        }
        if (jc.contains("cues")) {
            if (!jc["cues"].is_array()) Fail(source, n, "cues must be an array");
            for (const auto& jq : jc["cues"]) {
                if (!jq.is_object() || !jq.contains("name") || !jq["name"].is_string() ||
                    !jq.contains("time"))
                    Fail(source, n, "cues entries are {\"time\": t, \"name\": text}");
                clip.cues.push_back(
                    {Number(jq["time"], source, n, "cue time"), jq["name"].get<std::string>()});
            }
        }
        // Sorting here lets callers wrap the clip as const and share it without further
        // preparation.
        clip.Normalise();
        out.push_back(std::move(clip));
    }
    return out;
}

std::vector<AnimClip> LoadAnimClips(const std::string& jsonText, const std::string& source) {
    JsonError error;
    const auto doc = ParseJson(jsonText, &error);
    if (!doc) throw AnimClipError(JsonErrorMessage(source, error));
    return ParseAnimClips(*doc, source);
}

// --- animator

void Animator::Awake() {
    GetEngine().RegisterAnimator(this);
}
void Animator::OnDestroy() {
    GetEngine().UnregisterAnimator(this);
}

void Animator::AddClip(AnimClip clip) {
    clip.Normalise();
    AddClip(std::make_shared<const AnimClip>(std::move(clip)));
}

// The clip is const here and can't be sorted, so it must have been normalised already. Null is
// ignored. A clip of the same name is replaced, but if that one is playing it runs on, because
// current_ holds its own reference.
void Animator::AddClip(std::shared_ptr<const AnimClip> clip) {
    if (!clip) return;
    std::erase_if(clips_, [&](const auto& c) { return c->name == clip->name; });
    clips_.push_back(std::move(clip));
}

bool Animator::HasClip(const std::string& name) const {
    return std::any_of(clips_.begin(), clips_.end(), [&](const auto& c) { return c->name == name; });
}

void Animator::Play(const std::string& name) {
    auto it = std::find_if(clips_.begin(), clips_.end(), [&](const auto& c) { return c->name == name; });
    if (it == clips_.end()) {
        GetEngine().Log("Animator on " + GetNode().Path() + ": no clip '" + name + "'");
        return;
    }
    current_ = *it;
    targets_.clear();
    // Paths are resolved once per Play, so Apply need not search each frame. A node that appears
    // under the path later is picked up only by the next Play.
    for (const AnimTrack& track : current_->tracks) {
        Node* target = track.path.empty() ? &GetNode() : GetNode().Find(track.path);
        if (!target)
            GetEngine().Log("Animator clip '" + name + "': no node '" + track.path + "' under " +
                            GetNode().Path());
        // A missing node still takes a slot, since Apply pairs targets_[i] with tracks[i];
        // skipping it would shift every later track onto the wrong node.
        targets_.push_back(target ? target->Handle() : NodeHandle{});
    }
    time_ = 0;
    playing_ = true;
    fresh_ = true;
    ++playSerial_;
    GetEngine().MarkVisualDirty();
}

// Keeps current_ and time_, so CurrentClip still names the clip. Play is the way to run again, and
// it starts from 0.
void Animator::Stop() {
    playing_ = false;
    ++playSerial_;
}

bool Animator::IsPlaying(const std::string& name) const {
    return playing_ && current_ && current_->name == name;
}

const std::string& Animator::CurrentClip() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kNone;
    return current_ ? current_->name : kNone;
}

int Animator::OnCue(const std::string& name, std::function<void()> fn, Owner owner) {
    listeners_.push_back({nextListener_, name, std::move(owner), std::move(fn)});
    return nextListener_++;
}

void Animator::RemoveCueListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Animator::Apply(float t) {
    for (size_t i = 0; i < current_->tracks.size() && i < targets_.size(); ++i) {
        Node* n = targets_[i].Get();
        if (!n) continue;
        const AnimTrack& track = current_->tracks[i];
        float v = track.Sample(t);
        switch (track.property) {
            case AnimProperty::X:
                // X and Y each rewrite one axis and read the other back, so separate tracks for
                // them on one node combine. Tracks run in clip order: where two write the same
                // value, the later wins.
                n->SetPosition({v, n->Position().y});
                break;
            case AnimProperty::Y:
                n->SetPosition({n->Position().x, v});
                break;
            case AnimProperty::ScaleX:
                n->SetScale(Vec2{v, n->Scale().y});
                break;
            case AnimProperty::ScaleY:
                n->SetScale(Vec2{n->Scale().x, v});
                break;
            case AnimProperty::Scale:
                n->SetScale(Vec2{v, v});
                break;
            case AnimProperty::Rotation:
                n->SetRotation(v);
                break;
            case AnimProperty::ImageAlpha:
                // A node without the needed component is skipped silently, here and in the other
                // component cases.
                if (auto* img = n->GetComponent<Image>()) img->SetAlpha(v);
                break;
            case AnimProperty::TextAlpha:
                if (auto* txt = n->GetComponent<Text>()) txt->SetAlpha(v);
                break;
            case AnimProperty::GroupAlpha:
                if (auto* g = n->GetCanvasGroup()) g->SetAlpha(v);
                break;
            case AnimProperty::Fill:
                if (auto* img = n->GetComponent<Image>()) img->SetFillAmount(v);
                break;
            case AnimProperty::Active:
                n->SetActive(v >= 0.5f);
                break;
        }
    }
}

void Animator::FireCues(double from, double to, bool includeFrom) {
    // The epsilon makes a cue due "at" a frame time fire on that frame, and only once.
    constexpr double kEps = 1e-6;
    // Remembered so that a Play or Stop made by a callback shows up as a changed number, even when
    // the same clip is started again.
    uint64_t serial = playSerial_;
    auto clip = current_;  // a cue may Play another clip; keep this one alive while walking
    for (const AnimCue& cue : clip->cues) {
        // The window is open at from and closed at to, so neighbouring steps share no cue. A cue
        // at 0.5 fires in the step 0.4 to 0.5, and in the step from 0.5 it fails the test against
        // 0.500001. includeFrom closes the start as well, for cues at time 0.
        bool inside =
            (includeFrom ? cue.time >= from - kEps : cue.time > from + kEps) && cue.time <= to + kEps;
        if (!inside) continue;
        bool heard = false;
        // Walks a copy, because a callback may add or remove listeners and so invalidate the
        // iteration. Such changes take effect from the next cue.
        auto now = listeners_;
        for (const Listener& l : now)
            if (l.cue == cue.name && l.owner.Alive() && l.fn) {
                heard = true;
                l.fn();
            }
        if (!heard)
            GetEngine().Log("Animator cue '" + cue.name + "' of '" + clip->name + "' has no listener");
        // Tested after all listeners of a cue have run, so each of them hears it even if the first
        // one starts another clip.
        if (serial != playSerial_ || GetNode().IsDestroyed()) return;
    }
}

void Animator::Tick(double gameDt, double realDt) {
    // While the component is inactive or disabled time_ stands still, and the clip goes on from
    // there afterwards.
    if (!playing_ || !current_ || !IsActiveAndEnabled()) return;
    std::erase_if(listeners_, [](const Listener& l) { return !l.owner.Alive(); });
    const float length = current_->length;
    if (fresh_) {
        // First step after Play: the pose and cues at time 0, no time passes yet.
        fresh_ = false;
        Apply(0);
        FireCues(0, 0, true);
        if (playing_ && !current_->loop && length <= 0) playing_ = false;
        return;
    }
    double prev = time_;
    double t = prev + (unscaled_ ? realDt : gameDt) * speed_;
    uint64_t serial = playSerial_;
    // The length test matters: subtracting a length of 0 would never end the loop below.
    if (current_->loop && length > 0) {
        // Each pass completes one round, so a long frame may wrap several times without losing
        // cues. With length 1, prev 0.9 and t 1.15, it applies the pose at 1, fires cues after 0.9
        // up to 1, then those at 0; the code after the loop handles 0 to 0.15.
        while (t + 1e-9 >= length) {
            Apply(length);
            FireCues(prev, length, false);
            // A cue restarted or stopped the animator, so time_ and the pose are no longer this
            // step's to write.
            if (serial != playSerial_) return;
            t -= length;
            prev = 0;
            FireCues(0, 0, true);  // cues at the very start of the next round
            if (serial != playSerial_) return;
        }
        time_ = t;
        Apply(float(t));
        FireCues(prev, t, false);
        return;
    }
    if (t + 1e-6 >= length) {
        t = length;
        playing_ = false;  // before the cues: a last cue may Play again
    }
    // Stored before the cues fire: a callback that calls Play resets time_ to 0, and a later write
    // would undo that.
    time_ = t;
    Apply(float(t));
    FireCues(prev, t, false);
}

}  // namespace eng
