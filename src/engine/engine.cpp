// Engine: construction and teardown, the frame loop, canvas, destruction, update lists.
#include "engine/engine.h"

#include <algorithm>
#include <cmath>

#include "engine/audio.h"
#include "engine/platform.h"

namespace eng {

Engine::Engine(Platform& platform, PrefsStore& prefs, Audio& audio)
    : platform_(platform),
      prefs_(prefs),
      audio_(audio),
      scheduler_(&platform),
      tweens_(time_.frameCount),
      input_(*this),
      prefabs_(*this) {
    root_.reset(new Node(*this, "Canvas", nullptr));
    // Forced, because a canvas equal to the default one would return early and leave the root
    // without its size.
    CheckCanvas(true);
}

Engine::~Engine() {
    TearDown();
}

void Engine::TearDown() {
    tearingDown_ = true;
    // Routine frames and callbacks may refer to behaviours: drop them before any node goes.
    scheduler_.Clear();
    tweens_.CancelAll();
    std::vector<Node*> order;
    CollectTree(root_.get(), order);
    // Every node is marked before the first hook runs, so OnDisable and OnDestroy see the whole
    // tree as destroyed and a Destroy call from them does nothing.
    for (Node* n : order) n->destroyed_ = true;
    RetireComponents(order);
    // Cleared a second time because the hooks just run may have scheduled calls or tweens that
    // refer to behaviours about to go.
    scheduler_.Clear();
    tweens_.CancelAll();
    animators_.clear();
    scrolls_.clear();
    grids_.clear();
    updateList_.clear();
    fixedList_.clear();
    startQueue_.clear();
    // The tree owns the components, and the lists above hold raw pointers to them, so it goes
    // last.
    root_.reset();
}

void Engine::Log(const std::string& line) const {
    platform_.Log(line);
}

void Engine::SetTimeScale(double scale) {
    // Held back until the next Frame reads it, so one frame runs at a single scale throughout.
    // Negative scales become 0.
    pendingScale_ = scale < 0 ? 0 : scale;
}

// --- canvas

CanvasInfo Engine::CanvasFor(int screenW, int screenH, OrientationLock lock, const Rect& safeArea) {
    CanvasInfo c;
    // A window reported with no size counts as one pixel, which keeps the divisions below away
    // from zero.
    const int sw = std::max(1, screenW), sh = std::max(1, screenH);
    c.landscape = sw > sh && lock != OrientationLock::Portrait;
    c.refWidth = c.landscape ? kPortraitH : kPortraitW;
    c.refHeight = c.landscape ? kPortraitW : kPortraitH;
    c.screenW = sw;
    c.screenH = sh;
    // Keep the reference along the side that limits the fit; the other side grows.
    if (float(sw) * c.refHeight <= float(sh) * c.refWidth) {
        // The screen is at least as tall in proportion as the reference. With a reference of 800
        // by 1280 and a screen of 1000 by 2000, 1280000 <= 1600000 holds, so the width stays 800
        // and the height grows to 1600.
        c.width = c.refWidth;
        c.height = c.refWidth * float(sh) / float(sw);
    } else {
        c.height = c.refHeight;
        c.width = c.refHeight * float(sw) / float(sh);
    }
    const float unit = float(sw) / c.width;  // pixels per canvas unit
    auto clampIn = [&](float px) { return std::max(0.f, px) / unit; };
    // The safe area is in pixels from the bottom left corner and becomes four insets in canvas
    // units, none below 0. At 1.25 pixels per unit, an x of 50 gives a left inset of 40.
    c.safe.left = clampIn(safeArea.x);
    c.safe.bottom = clampIn(safeArea.y);
    c.safe.right = clampIn(float(sw) - safeArea.x - safeArea.w);
    c.safe.top = clampIn(float(sh) - safeArea.y - safeArea.h);
    return c;
}

void Engine::CheckCanvas(bool force) {
    CanvasInfo next = CanvasFor(platform_.ScreenWidth(), platform_.ScreenHeight(), platform_.Orientation(),
                                platform_.SafeArea());
    if (next == canvas_ && !force) return;
    // Must be compared before canvas_ is overwritten. The anchors are then applied after the root
    // has its new size.
    const bool safeMoved = !(next.safe == canvas_.safe);
    canvas_ = next;
    root_->SetSize({canvas_.width, canvas_.height});  // re-places what is anchored to it
    if (safeMoved) root_->ApplySafeAnchors();
    visualDirty_ = true;
    if (force) return;  // nobody listens yet at construction
    // Walked by index with the size read each turn, since a listener that adds another may
    // reallocate the vector.
    for (size_t i = 0; i < canvasListeners_.size(); ++i) {
        if (!canvasListeners_[i].owner.Alive()) continue;
        auto fn = canvasListeners_[i].fn;  // a listener may add or remove listeners
        fn(canvas_);
    }
    std::erase_if(canvasListeners_, [](const CanvasListener& l) { return !l.owner.Alive(); });
}

int Engine::AddCanvasListener(std::function<void(const CanvasInfo&)> fn, Owner owner) {
    // The stored id is the one returned, as the counter moves on only afterwards. Ids start from a
    // running counter and are not handed out again on removal.
    canvasListeners_.push_back({nextCanvasListener_, std::move(owner), std::move(fn)});
    return nextCanvasListener_++;
}

void Engine::RemoveCanvasListener(int id) {
    std::erase_if(canvasListeners_, [id](const CanvasListener& l) { return l.id == id; });
}

float Engine::CanvasScale() const {
    return float(canvas_.screenW) / canvas_.width;
}

Vec2 Engine::ScreenToCanvas(float px, float py) const {
    float s = CanvasScale();
    // Pixels run down from the top left, canvas units up from the centre. On a 1000 by 2000 screen
    // at scale 1.25, pixel (0, 0) becomes (-400, 800).
    return {(px - canvas_.screenW * 0.5f) / s, (canvas_.screenH * 0.5f - py) / s};
}

Vec2 Engine::CanvasToScreen(Vec2 c) const {
    float s = CanvasScale();
    return {canvas_.screenW * 0.5f + c.x * s, canvas_.screenH * 0.5f - c.y * s};
}

// --- tree

Node* Engine::CreateNode(std::string name, Node* parent) {
    if (!parent) parent = root_.get();
    std::unique_ptr<Node> node(new Node(*this, std::move(name), parent));
    Node* raw = node.get();
    parent->children_.push_back(std::move(node));
    MarkVisualDirty();  // a new node has no behaviours yet: the update lists stay
    // A child made under a destroyed parent shares its fate, so no node in a dying subtree looks
    // alive. The returned pointer holds until the flush.
    if (parent->destroyed_) Destroy(raw);
    return raw;
}

void Engine::Destroy(Node* node) {
    // Marking covers the whole subtree, so a later call for a node inside it also stops here. The
    // memory stays until FlushDestroyed, which lets code later in the frame still touch the node.
    if (!node || node->destroyed_) return;
    if (node == root_.get()) {
        Log("Destroy refused: the canvas root");
        return;
    }
    std::function<void(Node*)> mark = [&](Node* n) {
        n->destroyed_ = true;
        for (auto& c : n->children_) mark(c.get());
    };
    mark(node);
    destroyQueue_.push_back(node->Handle());
    visualDirty_ = true;
}

Node* Engine::Find(std::string_view path) const {
    std::string_view rootName = root_->Name();
    if (path == rootName) return root_.get();
    // The slash test keeps a longer first name from matching: with a root named Canvas,
    // "Canvas2/A" is not found here.
    if (path.size() > rootName.size() && path.substr(0, rootName.size()) == rootName &&
        path[rootName.size()] == '/')
        return root_->Find(path.substr(rootName.size() + 1));
    return nullptr;
}

Node* Engine::FindByName(std::string_view name) const {
    return root_->FindByName(name);
}
Node* Engine::FindById(uint32_t id) const {
    return registry_.FindById(id);
}

// --- frame

void Engine::Frame(double dt) {
    // The clocks are running sums, so a single NaN or infinite step would spoil them for good.
    // Such a step, or a negative one, counts as 0.
    if (dt < 0 || !std::isfinite(dt)) dt = 0;
    time_.timeScale = pendingScale_;
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.unscaledTime += dt;
    time_.time += time_.deltaTime;
    ++time_.frameCount;
    platform_.AdvanceClock(dt);
    scheduler_.BeginFrame(time_.frameCount, time_.time, time_.unscaledTime);

    inFrame_ = true;
    struct Leave {
        bool& flag;
        // Clears the flag on every way out of Frame, an exception from a behaviour included.
        ~Leave() { flag = false; }
    } leave{inFrame_};

    // The canvas is settled first, so input, behaviours and everything after them work with this
    // frame's size.
    CheckCanvas(false);
    input_.Process();
    RunBehaviours();
    scheduler_.Step();
    tweens_.Step(time_.deltaTime, time_.unscaledDeltaTime);
    // The size is read each turn, so an animator registered during the loop is ticked in this same
    // frame. Null entries were unregistered and are swept out after the loop.
    for (size_t i = 0; i < animators_.size(); ++i)
        if (animators_[i]) animators_[i]->Tick(time_.deltaTime, time_.unscaledDeltaTime);
    std::erase(animators_, nullptr);
    // Scrolling takes unscaled time and so keeps moving while the time scale is 0.
    for (size_t i = 0; i < scrolls_.size(); ++i)
        if (scrolls_[i] && scrolls_[i]->IsActiveAndEnabled()) scrolls_[i]->Tick(time_.unscaledDeltaTime);
    std::erase(scrolls_, nullptr);
    for (size_t i = 0; i < grids_.size(); ++i)
        if (grids_[i] && grids_[i]->IsActiveAndEnabled()) grids_[i]->Apply();
    std::erase(grids_, nullptr);
    audio_.Update(time_.deltaTime);
    // Last, so nodes destroyed anywhere in the frame stay valid through all the steps above.
    FlushDestroyed();
}

void Engine::Advance(double seconds, int fps) {
    if (fps <= 0) return;
    // Rounds to whole frames: 0.25 s at 10 fps is 2.5, which runs 3 frames or 0.3 s.
    long frames = std::lround(seconds * fps);
    for (long i = 0; i < frames; ++i) Frame(1.0 / fps);
}

bool Engine::NeedsFrames() const {
    // A timed wait in the future lets the loop sleep until it; only per-frame motion can't.
    auto due = NextDueIn();
    return due && *due <= 0;
}

std::optional<double> Engine::NextDueIn() const {
    // Any of these needs a frame at once, reported as 0 seconds. Waiting destroys and Starts count
    // too, since only a frame handles them.
    bool everyFrame = input_.HasQueuedEvents() || !destroyQueue_.empty() || tweens_.ActiveCount() > 0 ||
                      !startQueue_.empty() ||
                      (audio_.GetClipLoading() == ClipLoading::BetweenFrames && audio_.LoadsPending());
    for (const Animator* a : animators_)
        if (a && a->IsPlaying() && a->IsActiveAndEnabled()) everyFrame = true;
    for (const ScrollArea* s : scrolls_)
        if (s && s->IsMoving() && s->IsActiveAndEnabled()) everyFrame = true;
    if (everyFrame) return 0.0;
    // Asks with the pending scale because that is the one the next Frame will run at.
    std::optional<double> due = scheduler_.NextDueIn(pendingScale_);
    // Sound keeps its own times (a delayed start, the device's silence rule): a still screen
    // must wake for them too, since nothing else would run Audio::Update.
    if (const std::optional<double> sound = audio_.NextDueIn(); sound && (!due || *sound < *due))
        due = std::max(*sound, 0.0);
    return due;
}

void Engine::QueueStart(Behaviour* b) {
    // A behaviour switched off and on again before its Start is queued once and keeps its first
    // place.
    if (std::find(startQueue_.begin(), startQueue_.end(), b) == startQueue_.end()) startQueue_.push_back(b);
}

void Engine::RebuildUpdateLists() {
    updateList_.clear();
    fixedList_.clear();
    // Tree order, depth first, through the subtrees that hold an updating behaviour only.
    std::vector<Node*> stack{root_.get()};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        for (auto& c : n->components_) {
            if (!c->isBehaviour_) continue;
            auto* b = static_cast<Behaviour*>(c.get());
            if (c->hooks_ & kHookUpdate) updateList_.push_back(b);
            if (c->hooks_ & kHookFixedUpdate) fixedList_.push_back(b);
        }
        // Pushed in reverse so the first child is popped first. With children A and B, all of A's
        // subtree is listed before B.
        for (size_t i = n->children_.size(); i-- > 0;)
            if (n->children_[i]->updaters_ > 0) stack.push_back(n->children_[i].get());
    }
    structureDirty_ = false;
}

void Engine::RunBehaviours() {
    // Start: behaviours that became live before this frame, in the order they did.
    startWork_.swap(startQueue_);
    // startWork_ was left empty by the last frame, so the swap already emptied the queue. A
    // behaviour queued by a Start below lands in startQueue_ and waits for the next frame.
    startQueue_.clear();
    for (Behaviour* b : startWork_) {
        if (b->started_) continue;
        if (!b->IsActiveAndEnabled()) continue;  // waits for its next OnEnable
        // Set before the call: if Start turns the behaviour off and on again, the new queue entry
        // is skipped by the check above.
        b->started_ = true;
        b->Start();
    }
    startWork_.clear();

    if (structureDirty_) RebuildUpdateLists();
    // Tested right before each call, since an earlier behaviour in the same pass may have disabled
    // or destroyed this one.
    auto ready = [](Behaviour* b) { return b->started_ && b->IsActiveAndEnabled(); };
    fixedAccumulator_ += time_.deltaTime;
    // The remainder carries over: with a step of 0.02, a frame of 0.05 runs two steps and leaves
    // 0.01. The epsilon lets a sum that rounding left just short of a step still count.
    while (fixedAccumulator_ + Scheduler::kEpsilon >= FrameTime::kFixedStep) {
        fixedAccumulator_ -= FrameTime::kFixedStep;
        // A list rebuilt mid-loop (a behaviour added a node) is re-read by index each step.
        for (size_t i = 0; i < fixedList_.size(); ++i)
            if (ready(fixedList_[i])) fixedList_[i]->FixedUpdate();
        if (structureDirty_) RebuildUpdateLists();
    }
    // The epsilon can let the last step take slightly more than was there; the tiny debt is
    // dropped.
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
    // Behaviours added during Update are in the next frame's list (after their Start).
    size_t count = updateList_.size();
    for (size_t i = 0; i < count && i < updateList_.size(); ++i)
        if (ready(updateList_[i])) updateList_[i]->Update();
}

void Engine::CollectTree(Node* top, std::vector<Node*>& order) {
    order.push_back(top);
    for (auto& c : top->children_) CollectTree(c.get(), order);
}

// Two passes, so every component in the batch has had its OnDisable before the first OnDestroy.
// Both go by index because a hook may change the component vector.
void Engine::RetireComponents(const std::vector<Node*>& order) {
    for (Node* n : order)
        for (size_t i = 0; i < n->components_.size(); ++i) {
            Component& c = *n->components_[i];
            if (c.live_) {
                // Cleared before the hook, so the component already counts as off while OnDisable
                // runs.
                c.live_ = false;
                c.OnDisable();
            }
        }
    for (Node* n : order)
        for (size_t i = 0; i < n->components_.size(); ++i) n->components_[i]->OnDestroy();
}

void Engine::FlushDestroyed() {
    // OnDestroy may destroy more nodes: loop until the queue stays empty.
    while (!destroyQueue_.empty()) {
        std::vector<NodeHandle> batch;
        // Taken out whole, so a Destroy called from a hook goes into the emptied queue and is
        // handled by the next turn of the loop.
        batch.swap(destroyQueue_);
        std::vector<Node*> tops;
        for (const NodeHandle& h : batch)
            if (Node* n = h.Get()) tops.push_back(n);
        // A node destroyed on its own and with an ancestor goes once, with the ancestor.
        std::erase_if(tops, [&](Node* n) {
            return std::any_of(tops.begin(), tops.end(),
                               [n](Node* t) { return t != n && n->IsDescendantOf(t); });
        });
        std::vector<Node*> order;
        for (Node* n : tops) CollectTree(n, order);
        RetireComponents(order);
        // Runs after the hooks, so whatever they started is there to be looked at too.
        scheduler_.PurgeDead();
        tweens_.PurgeDead();
        // Has to come before the nodes are freed, because the test reads each behaviour's node.
        std::erase_if(startQueue_, [](Behaviour* b) { return b->GetNode().IsDestroyed(); });
        std::erase_if(canvasListeners_, [](const CanvasListener& l) { return !l.owner.Alive(); });
        // Looked up again one by one below, so a node that is gone by then gives null and not a
        // stale pointer.
        std::vector<NodeHandle> handles;
        for (Node* n : tops) handles.push_back(n->Handle());
        bool updaters = false;
        for (const NodeHandle& h : handles)
            if (Node* n = h.Get()) {
                // The lists point at the behaviours going now: they are rebuilt without them.
                if (n->updaters_) {
                    updaters = true;
                    // The ancestors' counts must drop while parent_ still leads to them.
                    // RebuildUpdateLists enters only children whose count is above 0.
                    if (n->parent_) n->parent_->AddUpdaters(-n->updaters_);
                }
                // Detaching hands over ownership, and the reset frees the node with its subtree
                // right here.
                n->DetachFromParent().reset();
            }
        // RunBehaviours rebuilds the lists before it next reads them, so the entries of freed
        // behaviours are not used.
        if (updaters) MarkStructureDirty();
        else MarkVisualDirty();
    }
}

// --- registrations

void Engine::RegisterAnimator(Animator* a) {
    animators_.push_back(a);
}
void Engine::UnregisterAnimator(Animator* a) {
    // The slot is nulled and not erased, so indices hold if this happens during Frame's loop over
    // the same list. Whoever walks the list must test for null.
    std::replace(animators_.begin(), animators_.end(), a, static_cast<Animator*>(nullptr));
}
void Engine::RegisterScroll(ScrollArea* s) {
    scrolls_.push_back(s);
}
void Engine::UnregisterScroll(ScrollArea* s) {
    std::replace(scrolls_.begin(), scrolls_.end(), s, static_cast<ScrollArea*>(nullptr));
}
void Engine::RegisterGrid(GridLayout* g) {
    grids_.push_back(g);
}
void Engine::UnregisterGrid(GridLayout* g) {
    // Same rule as for animators: an entry nulled between frames stays until the next Frame erases
    // it.
    std::replace(grids_.begin(), grids_.end(), g, static_cast<GridLayout*>(nullptr));
}

}  // namespace eng
