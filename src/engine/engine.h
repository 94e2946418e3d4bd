// Engine: owns the scene tree and steps everything once per Frame, in this order:
//   canvas check -> input -> behaviours (Start, FixedUpdate, Update) -> scheduler (calls,
//   routines) -> tweens -> animators -> UI (scroll motion, grid layouts) -> audio ->
//   end-of-frame destruction.
// Sections: time -> canvas -> tree -> frame -> services -> drawing and queries.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/behaviour.h"
#include "engine/catalogue.h"
#include "engine/draw_list.h"
#include "engine/handle.h"
#include "engine/input.h"
#include "engine/layout.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/scheduler.h"
#include "engine/tween.h"
#include "engine/widgets.h"

namespace eng {

class Platform;
class PrefsStore;
class Audio;

// Clocks of the current frame. Game time is scaled by timeScale; unscaled time is not.
struct FrameTime {
    double time = 0, deltaTime = 0;                  // game seconds
    double unscaledTime = 0, unscaledDeltaTime = 0;  // real seconds
    uint64_t frameCount = 0;                         // frames run so far (this one included)
    double timeScale = 1;
    static constexpr double kFixedStep = 0.02;  // FixedUpdate step, game seconds
};

// The canvas has the screen's shape: the reference size along one side, the other side
// grown to match (a tall phone gets a taller canvas, a 4 : 3 tablet a wider one), so the
// whole screen is canvas and nothing is letterboxed.
struct CanvasInfo {
    float width = 800, height = 1280;        // the canvas, canvas units, >= the reference
    float refWidth = 800, refHeight = 1280;  // reference: 800 x 1280, or 1280 x 800 in landscape
    bool landscape = false;                  // landscape layouts (see Engine::Canvas)
    int screenW = 800, screenH = 1280;       // physical pixels it maps to
    Insets safe;                             // the screen's safe-area insets, canvas units
    bool operator==(const CanvasInfo&) const = default;
};

// One visible node as the driver sees it.
struct NodeInfo {
    const Node* node = nullptr;
    std::string path;
    Rect rect;           // world rect, canvas units, lower-left corner + size (axis-aligned bounds)
    float alpha = 1;     // effective: own graphic alpha times the canvas groups above
    std::string text;    // of a Text component, if any
    std::string sprite;  // of an Image component, if any
};

class Engine {
public:
    static constexpr float kPortraitW = 800, kPortraitH = 1280;

    Engine(Platform& platform, PrefsStore& prefs,
           Audio& audio);  // the three outlive the engine; one engine per run
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Platform& GetPlatform() const { return platform_; }  // machine services, for any game code
    PrefsStore& Prefs() const { return prefs_; }         // the preferences store
    Audio& GetAudio() const { return audio_; }           // audio output
    void Log(const std::string& line) const;             // one plain line to the engine log

    // --- time
    const FrameTime& Time() const { return time_; }
    void SetTimeScale(double scale);  // >= 0; takes effect from the next frame

    // --- canvas: reference 800 x 1280 portrait, 1280 x 800 landscape (screen wider than tall
    // and the orientation lock not Portrait), grown to the screen's shape. Checked at the
    // start of every frame; a change re-places every anchored node before the listeners run.
    const CanvasInfo& Canvas() const { return canvas_; }
    // Called after every change of canvas size, orientation or safe area. Dies with `owner`.
    int AddCanvasListener(std::function<void(const CanvasInfo&)> fn, Owner owner = {});
    void RemoveCanvasListener(int id);  // no-op for an unknown id
    // Screen pixels (origin top-left, y down) <-> canvas units (centred, one scale).
    Vec2 ScreenToCanvas(float px, float py) const;
    Vec2 CanvasToScreen(Vec2 c) const;
    float CanvasScale() const;  // screen pixels per canvas unit
    // The canvas a screen of that size, lock and safe area (pixels, lower-left origin) gets.
    static CanvasInfo CanvasFor(int screenW, int screenH, OrientationLock lock, const Rect& safeArea);

    // --- tree. The root is "Canvas", sized to the canvas.
    Node& Root() const { return *root_; }
    Node* CreateNode(std::string name, Node* parent = nullptr);  // nullptr = under the root
    // Marks `node` and its subtree; OnDisable/OnDestroy run and the nodes go at the end of
    // the frame (or of the next frame, when called outside one). The root can't be destroyed.
    void Destroy(Node* node);
    Node* Find(std::string_view path) const;  // absolute: "Canvas/A/B"
    Node* FindByName(
        std::string_view name) const;   // first match, depth first from the root; nullptr when none
    Node* FindById(uint32_t id) const;  // by Node::Id (DrawItem::nodeId); nullptr once gone
    const NodeRegistry& Registry() const { return registry_; }  // live node count, id lookups

    // --- frame
    void Frame(double dt);                       // dt in real seconds (negative counts as 0)
    void Advance(double seconds, int fps = 60);  // exactly round(seconds * fps) frames of 1/fps
    bool InFrame() const { return inFrame_; }    // true while Frame runs
    // True while something changes every frame (a tween, animator, scroll motion, queued
    // input, a routine waiting frames); false means the loop may sleep until the next input
    // or NextDueIn().
    bool NeedsFrames() const;
    // Real seconds until the next timed wait comes due at the current time scale (0 when
    // something moves every frame), a timed call, a routine's wait or sound's own
    // (Audio::NextDueIn); nullopt when nothing waits, and a loop may sleep until input.
    std::optional<double> NextDueIn() const;

    // --- services
    Scheduler& GetScheduler() { return scheduler_; }
    eng::Tweens& Tweens() { return tweens_; }        // tween factory and cancel, for any game code
    Input& GetInput() { return input_; }             // queue events (front ends), hit tests, listeners
    SpriteCatalogue& Sprites() { return sprites_; }  // natural sprite sizes; filled at start-up
    const SpriteCatalogue& Sprites() const { return sprites_; }
    PrefabRegistry& Prefabs() { return prefabs_; }  // screen factories by path

    // --- drawing and queries
    // The draw list of the current tree, rebuilt only when something drawing-relevant
    // changed; its revision moves only when the items differ. Front ends, after Frame.
    const DrawList& BuildDrawList();
    void MarkVisualDirty() { visualDirty_ = true; }  // components call it when a drawn value changed
    // Every active node with non-zero effective alpha, in drawing order.
    void ForEachVisible(const std::function<void(const NodeInfo&)>& fn) const;

    // Engine-internal bookkeeping, called by nodes and components.
    void MarkStructureDirty() {
        structureDirty_ = true;
        visualDirty_ = true;
    }
    void RegisterAnimator(Animator* a);
    void UnregisterAnimator(Animator* a);
    void RegisterScroll(ScrollArea* s);
    void UnregisterScroll(ScrollArea* s);
    void RegisterGrid(GridLayout* g);
    void UnregisterGrid(GridLayout* g);
    void QueueStart(Behaviour* b);

private:
    friend class Node;
    void CheckCanvas(bool force);
    void RunBehaviours();
    void RebuildUpdateLists();
    void FlushDestroyed();
    void TearDown();
    // `top` and everything under it, parents before children.
    static void CollectTree(Node* top, std::vector<Node*>& order);
    // Every live component of `order` disabled, then every one destroyed.
    static void RetireComponents(const std::vector<Node*>& order);

    Platform& platform_;
    PrefsStore& prefs_;
    Audio& audio_;
    FrameTime time_;
    double pendingScale_ = 1, fixedAccumulator_ = 0;
    CanvasInfo canvas_;
    struct CanvasListener {
        int id;
        Owner owner;
        std::function<void(const CanvasInfo&)> fn;
    };
    std::vector<CanvasListener> canvasListeners_;
    int nextCanvasListener_ = 1;

    NodeRegistry registry_;
    uint32_t nextNodeId_ = 1;
    std::unique_ptr<Node> root_;
    Scheduler scheduler_;
    eng::Tweens tweens_;
    Input input_;
    SpriteCatalogue sprites_;
    PrefabRegistry prefabs_;

    std::vector<Behaviour*> updateList_, fixedList_, startQueue_, startWork_;
    std::vector<Animator*> animators_;
    std::vector<ScrollArea*> scrolls_;
    std::vector<GridLayout*> grids_;
    std::vector<NodeHandle> destroyQueue_;
    bool structureDirty_ = true, visualDirty_ = true, inFrame_ = false, tearingDown_ = false;

    DrawList drawList_;
    DrawSink sink_;
};

}  // namespace eng
