// Sections: names -> life cycle -> stored state -> showing and hiding -> controls and
// lifting -> the hands -> pausing and stopping -> the timer and places -> analytics -> the
// driver's state -> the steps of each lesson.
#include "game/dialogs/tutorial_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/platform.h"
#include "game/core/consent_gate.h"
#include "game/core/pref_keys.h"
#include "game/core/prefs.h"
#include "game/dialogs/tutorial_view.h"
#include "game/table/play_game_controller.h"
#include "game/table/play_game_view.h"

namespace rf {
namespace {

constexpr TutorialFor kMap = TutorialFor::MAP, kFirst = TutorialFor::FIRST_LEVEL,
                      kSecond = TutorialFor::SECOND_LEVEL, kSkip = TutorialFor::EVENT_SKIP,
                      kNoAction = TutorialFor::EVENT_NO_ACTION;
// The lessons that play over the table. PutAwayBoardTutorials clears these and leaves the map
// lesson alone, and PlaceCaptions keeps their captions off the cards.
constexpr TutorialFor kBoardLessons[] = {kFirst, kSecond, kSkip, kNoAction};

// The hands move a share of the way each frame of a 60 frames-a-second game; counted on the
// frame's time, so a slow frame moves as far as the frames it stands for.
float Approach(float value, float to, float sharePerFrame, double dt) {
    // What is left of the way shrinks by the same factor per 1/60 s. With a share of 0.1, a frame
    // of 1/60 s covers 0.1 of the way and one of 1/30 s covers 1 - 0.9 * 0.9 = 0.19, just as two
    // short frames would.
    const float k = 1.f - std::pow(1.f - sharePerFrame, float(dt * 60.0));
    return value + (to - value) * k;
}

// Approach alone would never arrive, so the last tenth is cut to exactly 0. ShowHintToSelectCard
// waits for that exact 0 before it moves the hand. From full opacity this takes 22 frames at 60 a
// second.
void FadeOut(eng::CanvasGroup& g, double dt) {
    float a = Approach(g.Alpha(), 0, 0.1f, dt);
    g.SetAlpha(a < 0.1f ? 0.f : a);
}

// The mirror of FadeOut: above 0.9 the value jumps to exactly 1.
void FadeIn(eng::CanvasGroup& g, double dt) {
    float a = Approach(g.Alpha(), 1, 0.1f, dt);
    g.SetAlpha(a > 0.9f ? 1.f : a);
}

// How tall a node stands on screen.
float WorldHeight(const eng::Node& n) { return n.Size().y * std::abs(n.WorldScale().y); }

// The button a lifted control is pressed by: itself, or the first one inside it.
const eng::Node* ButtonIn(const eng::Node& n) {
    // Depth first, the node itself before its children, so a control that is a button is its own
    // answer. Null means there is no button in the whole subtree.
    if (n.GetComponent<eng::Button>()) return &n;
    for (size_t i = 0; i < n.ChildCount(); ++i)
        if (const eng::Node* b = ButtonIn(*n.Child(i))) return b;
    return nullptr;
}

// Positive degrees turn counter-clockwise. {0, -10} turned by 180 becomes {0, 10}: an offset below
// a point becomes one above it.
eng::Vec2 Rotate(eng::Vec2 v, float degrees) {
    const float r = degrees * eng::kDegToRad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

// ---------------------------------------------------------------- names

std::string_view TutorialName(TutorialFor t) {
    // The enum value is the index, so the order here must follow the enum. The names also go into
    // the preference keys, so renaming one would cut players off from their stored progress.
    static constexpr std::string_view names[] = {"MAP", "FIRST_LEVEL", "SECOND_LEVEL", "EVENT_SKIP",
                                                 "EVENT_NO_ACTION"};
    return names[int(t)];
}

std::string_view TutorialTargetName(TutorialTarget t) {
    static constexpr std::string_view names[] = {"PlayButton", "BankButton", "UndoButton", "HintButton"};
    return names[int(t)];
}

// ---------------------------------------------------------------- life cycle

TutorialManager::TutorialManager(GameContext& c) : ctx(c) {}
// Defined here because destroying ownedView_ needs the complete TutorialView, which
// tutorial_view.h brings in.
TutorialManager::~TutorialManager() = default;

// The manager sits on the same root its overlays are built under. ownedView_ keeps the view alive,
// while `view` is the plain pointer the methods use and test for null.
TutorialManager& TutorialManager::Build(GameContext& ctx, eng::Node* parent) {
    eng::Node* root = parent->CreateChild("Tutorial");
    root->SetSize({800, 1280});
    root->SetAnchor(eng::Anchor::Fill());
    auto view = std::make_unique<TutorialView>();
    view->Build(root);
    TutorialView* v = view.get();
    auto& tut = root->AddComponent<TutorialManager>(ctx);
    tut.ownedView_ = std::move(view);
    tut.view = v;
    return tut;
}

// The countdown's value at this moment becomes the full wait that Update reloads after the lesson
// was due.
void TutorialManager::Start() { bufferTimeToShowEventNoAction = timeToShowEventNoAction; }

bool TutorialManager::AnyShown() const {
    return std::any_of(isShow.begin(), isShow.end(), [](bool s) { return s; });
}

// ---------------------------------------------------------------- stored state

bool TutorialManager::CheckNeedShowTutorial(TutorialFor t) {
    // State 1 means finished for good. Otherwise the stage is read afresh from the store into the
    // field, and ShowSecondLevel relies on that when it picks its step.
    if (LoadStateTutorial(t) == 1) return false;
    stage[size_t(t)] = LoadStageTutorial(t);
    return stage[size_t(t)] < maxStage[size_t(t)];
}

int TutorialManager::LoadStateTutorial(TutorialFor t) const {
    return ctx.prefs.GetInt(keys::Tutorial(TutorialName(t)));
}

void TutorialManager::SaveStateTutorial(TutorialFor t, int value) {
    ctx.prefs.SetInt(keys::Tutorial(TutorialName(t)), value);
    // Back to state 0 also means back to stage 0; otherwise a lesson at its last stage would still
    // be refused by CheckNeedShowTutorial.
    if (value == 0) SaveStageTutorial(t, 0);
}

int TutorialManager::LoadStageTutorial(TutorialFor t) const {
    return ctx.prefs.GetInt(keys::TutorialStage(TutorialName(t)));
}

void TutorialManager::SaveStageTutorial(TutorialFor t, int value) {
    // The field and the store change together, so code that reads either sees the same stage.
    stage[size_t(t)] = value;
    ctx.prefs.SetInt(keys::TutorialStage(TutorialName(t)), value);
}

void TutorialManager::SaveProgressTutorial(TutorialFor t) {
    // From what is stored, not from the field: a lesson hidden before its need was ever
    // tested in this run (after a restart) must not fall back to stage 1.
    const size_t i = size_t(t);
    int s = std::max(stage[i], LoadStageTutorial(t));
    // Reaching the last stage and being finished are two separate calls. With maxStage 1, the
    // first call moves the stage from 0 to 1, and the second finds it at the maximum and stores
    // state 1.
    const bool wasMax = s >= maxStage[i];
    if (!wasMax) ++s;
    SaveStageTutorial(t, s);
    if (wasMax) SaveStateTutorial(t, 1);
}

void TutorialManager::CountCard(int n) {
    countCard_ = n;
    // An exact match, so counts past the mark don't ask for the lesson again.
    if (countCard_ == countCardToShowTutorialBank) ShowTutorial(kSecond);
}

// ---------------------------------------------------------------- showing and hiding

void TutorialManager::ShowTutorial(TutorialFor t) {
    // This test must come first: besides answering, it loads the stage that the show methods work
    // from.
    if (!CheckNeedShowTutorial(t)) return;
    const bool already = isShow[size_t(t)];
    typeTutorial = t;
    isShow[size_t(t)] = true;
    // A second show of a lesson on screen changes nothing (no second lift, no second
    // routine), except the second lesson, whose every show is its next stage.
    if (already && t != kSecond) return;
    switch (t) {
        case TutorialFor::MAP:
            ShowMap();
            break;
        case TutorialFor::FIRST_LEVEL:
            ShowFirstLevel();
            break;
        case TutorialFor::SECOND_LEVEL:
            ShowSecondLevel();
            break;
        case TutorialFor::EVENT_SKIP:
            ShowEvent(t);
            break;
        case TutorialFor::EVENT_NO_ACTION:
            ShowEventNoActionTutorial(true);
            break;
    }
}

void TutorialManager::HideTutorial(TutorialFor t) {
    typeTutorial = t;
    isShow[size_t(t)] = false;
    switch (t) {
        case TutorialFor::MAP:
            HideMap();
            break;
        case TutorialFor::FIRST_LEVEL:
            HideFirstLevel();
            break;
        case TutorialFor::SECOND_LEVEL:
            HideSecondLevel();
            break;
        case TutorialFor::EVENT_SKIP:
            HideEvent(t);
            break;
        case TutorialFor::EVENT_NO_ACTION:
            ShowEventNoActionTutorial(false);
            break;
    }
    // Counted on each hide, even when HideFirstLevel returned early because nothing was on screen.
    // For the event lessons it comes on top of the saves in ShowEvent and HideEvent.
    SaveProgressTutorial(t);
}

void TutorialManager::ShowEventNoActionTutorial(bool show) {
    if (show)
        ShowEvent(kNoAction);
    else
        HideEvent(kNoAction);
}

// ---------------------------------------------------------------- controls and lifting

void TutorialManager::SetTarget(TutorialTarget t, eng::Node* control, std::function<void()> reveal,
                                eng::Owner owner) {
    // The target is held by handle together with its owner. A null control leaves an empty handle,
    // and Lift then reports that there is nothing to lift.
    targets_[size_t(t)] = {control ? control->Handle() : eng::NodeHandle{}, std::move(reveal), std::move(owner)};
}

void TutorialManager::SetShadowLayer(eng::Node* layer) { shadowLayer_ = layer ? layer->Handle() : eng::NodeHandle{}; }

eng::Node* TutorialManager::TargetNode(TutorialTarget t) const {
    const Target& target = targets_[size_t(t)];
    // Once the owner is gone the control counts as missing, even if its node could still be found.
    return target.owner.Alive() ? target.node.Get() : nullptr;
}

void TutorialManager::Activate(TutorialFor t) {
    if (!view) return;
    TutorialOverlay& o = view->overlays[size_t(t)];
    o.node->SetActive(true);
    o.animator->Stop();  // a hide still fading out must not put the overlay away later
    // The hand starts unseen. The show method raises it when a control was lifted, or a hand
    // routine fades it in over a card.
    o.hand.group->SetAlpha(0);
    o.hand.node->SetScale(1);
}

void TutorialManager::SetDim(TutorialFor t, bool on) {
    if (!view) return;
    TutorialOverlay& o = view->overlays[size_t(t)];
    // Touches are blocked or let through at once; only the picture fades. Tied to the opacity
    // instead, the table could still be tapped during the 0.3 s of fading in.
    o.dimGroup->SetBlocksRaycasts(on);
    o.dimGroup->SetInteractable(on);
    eng::Tweens& tw = GetEngine().Tweens();
    // A fade still running the other way is dropped first, so that two of them don't pull at the
    // same opacity.
    tw.Cancel(*o.dim);
    tw.Fade(*o.dimGroup, on ? 1.f : 0.f, on ? 0.3f : 0.25f).Ease(eng::Ease::OutQuad);
}

// Moves a control out of its own parent into the overlay's holder, so that it is drawn over the
// dim and can be pressed. The answer is true when the control is over a dim, newly or already, and
// false when it or its parent can't be found; callers then leave the dim off.
bool TutorialManager::Lift(TutorialFor t, TutorialTarget target) {
    eng::Node* control = TargetNode(target);
    if (!control || !view) return false;
    for (const Lifted& l : listBufferOldParents)
        if (l.node.Get() == control) return true;  // already over a dim
    eng::Node* parent = control->Parent();
    if (!parent) return false;
    // Old parent and sibling index are noted before the move, because ReturnLifted has no other
    // way to find the control's place.
    Lifted l{t, target, control->Handle(), parent->Handle(), control->SiblingIndex(), 0, false};
    TutorialOverlay& o = view->overlays[size_t(t)];
    listBufferOldParents.push_back(l);
    // The holder must be in place before the control moves: SetParent(..., false) keeps the local
    // position, so an outdated holder would make the control jump.
    SyncLiftHolders();
    // The holder stands where the old parent stands, so the control keeps its own place and
    // the layout that owns it can go on placing it.
    control->SetParent(o.lift, false);
    return true;
}

// Puts the lesson's controls back where Lift found them. It does nothing when none are lifted, so
// show and hide methods call it freely.
void TutorialManager::ReturnLifted(TutorialFor t) {
    for (auto it = listBufferOldParents.begin(); it != listBufferOldParents.end();) {
        if (it->tutorial != t) {
            ++it;
            continue;
        }
        eng::Node* control = it->node.Get();
        eng::Node* parent = it->oldParent.Get();
        if (control && parent) {
            control->SetParent(parent, false);
            // The index comes after SetParent, since it counts among the old siblings. If control
            // or parent is gone, the record is simply dropped.
            control->SetSiblingIndex(it->childNumOld);
        }
        it = listBufferOldParents.erase(it);
    }
}

void TutorialManager::SyncLiftHolders() {
    if (!view) return;
    for (const Lifted& l : listBufferOldParents) {
        const eng::Node* parent = l.oldParent.Get();
        if (!parent) continue;
        eng::Node* holder = view->overlays[size_t(l.tutorial)].lift;
        const eng::Node* over = holder->Parent();
        const eng::Vec2 ps = parent->WorldScale(), os = over->WorldScale();
        holder->SetSize(parent->Size());
        // The holder's own scale times the overlay's must give the old parent's. With the parent
        // at 0.5 and the overlay at 2 the holder gets 0.25. An overlay scale of 0 would divide by
        // zero, so 1 is used instead.
        holder->SetScale({os.x != 0 ? ps.x / os.x : 1.f, os.y != 0 ? ps.y / os.y : 1.f});
        holder->SetRotation(parent->WorldRotation() - over->WorldRotation());
        holder->SetWorldPosition(parent->WorldPosition());
        // The hand stays on its control while the layout moves it (a turn of the screen).
        if (const eng::Node* control = l.node.Get(); control && l.placed)
            PlaceHandOn(view->overlays[size_t(l.tutorial)].hand, *control, l.handAngle);
    }
}

void TutorialManager::HighlightIn() {
    eng::Node* shadow = shadowLayer_.Get();
    if (!view || !shadow) return;
    // The highlight is lent to the table's shadow layer, as its first child. HighlightOut has to
    // bring it home before that layer goes, or it would be destroyed along with its new parent.
    view->highlight->SetParent(shadow, false);
    view->highlight->SetAsFirstSibling();
    view->highlightGroup->SetAlpha(0);
    GetEngine().Tweens().Fade(*view->highlightGroup, 1, 0.4f);
}

bool TutorialManager::HighlightOut() {
    if (!view) return false;
    eng::Node* home = view->overlays[size_t(kFirst)].content;
    // The current parent is the only record of whether the highlight is lent out. The answer tells
    // HideFirstLevel whether there was something to take down.
    if (view->highlight->Parent() == home) return false;
    GetEngine().Tweens().Cancel(*view->highlight);
    view->highlightGroup->SetAlpha(0);
    view->highlight->SetParent(home, false);
    view->highlight->SetAsFirstSibling();
    return true;
}

// ---------------------------------------------------------------- the hands

TutorialHand* TutorialManager::Hand(TutorialFor t) const {
    return view ? &view->overlays[size_t(t)].hand : nullptr;
}

void TutorialManager::PlaceHandOn(TutorialHand& hand, const eng::Node& control, float angle) const {
    // On what takes the press (the bank row's draw button, not the row); the tip rests a
    // little inside it, towards the hand's own side, so the picture covers as little of it
    // as it can.
    const eng::Node* button = ButtonIn(control);
    const eng::Node& target = button ? *button : control;
    // A hand pointing down at a control near the top of the screen would reach past it:
    // it points up from below instead.
    const eng::CanvasInfo& c = GetEngine().Canvas();
    const float top = c.height / 2 - c.safe.top;
    const eng::Vec2 at = target.WorldPosition();
    // At angle 0 the hand hangs below its tip and points up; past 90 degrees either way it stands
    // above and points down. The test takes the tip's height plus the hand's full size and keeps 8
    // units free under the upper edge.
    if (std::abs(angle) > 90 && at.y + 0.2f * WorldHeight(target) + TutorialHand::kSize > top - 8) angle = 0;
    hand.node->SetRotation(angle);
    // The tip lies a fifth of the height from the centre. On a control 100 tall it is 20 below the
    // centre at angle 0, and 20 above it at 180.
    hand.node->SetWorldPosition(at + Rotate({0, -0.2f * WorldHeight(target)}, angle));
}

void TutorialManager::PointAtLifted(TutorialFor t, float angle) {
    for (Lifted& l : listBufferOldParents) {
        if (l.tutorial != t) continue;
        l.handAngle = angle;
        // From now on SyncLiftHolders puts the hand back on the control each frame. Until this is
        // set it leaves the hand alone, as no angle has been chosen yet.
        l.placed = true;
        if (const eng::Node* control = l.node.Get()) PlaceHandOn(view->overlays[size_t(t)].hand, *control, angle);
    }
}

void TutorialManager::StartHandRoutine(TutorialFor t) {
    // One routine per lesson: a second one would fight the first over the same hand.
    StopHandRoutine(t);
    if (!view || !GetNode().ActiveInHierarchy()) return;
    eng::RoutineId id = StartRoutine(ShowHintToSelectCard(t));
    handRoutine_[size_t(t)] = id;
    listCoroutins.push_back(id);
}

void TutorialManager::StopHandRoutine(TutorialFor t) {
    eng::RoutineId& id = handRoutine_[size_t(t)];
    if (!id) return;
    StopRoutine(id);
    // The id is kept in two places and has to leave both; the list would otherwise gather routines
    // that have already been stopped.
    listCoroutins.erase(std::remove(listCoroutins.begin(), listCoroutins.end(), id), listCoroutins.end());
    id = {};
}

// The first lesson's start: wait, set the hand on the first card, fade it in, then hand over to
// the endless routine. It uses the hand without a null test, so it may be started only when the
// view exists, as ShowFirstLevel does.
eng::Routine TutorialManager::OpeningRoutine(float delay) {
    co_await eng::WaitSeconds(delay);
    TutorialHand& hand = *Hand(kFirst);
    if (const eng::Node* target = nextPositionHandler.Get()) PlaceHandOn(hand, *target, 0);
    hand.group->SetAlpha(0);
    timeToHint = 2;
    // With a share of 0.2 per frame, 11 frames at 60 a second bring the opacity past 0.9; the rest
    // is a jump to 1.
    while (hand.group->Alpha() <= 0.9f) {
        hand.group->SetAlpha(Approach(hand.group->Alpha(), 1, 0.2f, Time().deltaTime));
        co_await eng::NextFrame();
    }
    hand.group->SetAlpha(1);
    // Cleared before the routine ends, so that no later call tries to stop one that is already
    // over.
    openingRoutine_ = {};
    StartHandRoutine(kFirst);
}

// Runs until StopHandRoutine ends it. Each frame it takes one small step, chosen from where the
// hand is and where it should be, so a change of target or of `paused` takes effect on the next
// frame.
eng::Routine TutorialManager::ShowHintToSelectCard(TutorialFor t) {
    TutorialHand& hand = *Hand(t);
    for (;;) {
        const double dt = Time().deltaTime;
        const eng::Node* target = nextPositionHandler.Get();
        if (paused || !target) {
            FadeOut(*hand.group, dt);
        } else {
            // The same spot PlaceHandOn picks for an upright hand, a fifth of the height below the
            // centre, so a hand set by OpeningRoutine isn't seen as out of place.
            const eng::Vec2 want = target->WorldPosition() + eng::Vec2{0, -0.2f * WorldHeight(*target)};
            const eng::Vec2 d = hand.node->WorldPosition() - want;
            if (std::abs(d.x) > 1 || std::abs(d.y) > 1 || hand.node->Rotation() != 0) {
                // Somewhere else: out of sight first, then over to the new card.
                FadeOut(*hand.group, dt);
                // The jump to the new card waits until the hand can't be seen; moved earlier, it
                // would be seen leaping across the board.
                if (hand.group->Alpha() == 0) {
                    hand.node->SetScale(1);
                    hand.node->SetRotation(0);
                    hand.node->SetWorldPosition(want);
                }
            } else if (timeToHint > 0) {
                // Runs down only while the hand is in place and a card is set. After that the hand
                // fades in, and later moves come without this wait until timeToHint is set again.
                timeToHint -= float(dt);
            } else {
                FadeIn(*hand.group, dt);
            }
        }
        co_await eng::NextFrame();
    }
}

// ---------------------------------------------------------------- pausing and stopping

void TutorialManager::PutAway(TutorialFor t) {
    // Takes a lesson down at once, with no fade, no report and no progress saved, unlike
    // HideTutorial. Lifted controls go back first: still in the holder, they would vanish with the
    // overlay switched off below.
    ReturnLifted(t);
    if (t == kFirst) {
        HighlightOut();
        if (openingRoutine_) StopRoutine(openingRoutine_);
        openingRoutine_ = {};
    }
    StopHandRoutine(t);
    isShow[size_t(t)] = false;
    if (!view) return;
    TutorialOverlay& o = view->overlays[size_t(t)];
    GetEngine().Tweens().Cancel(*o.dim);
    o.dimGroup->SetAlpha(0);
    o.dimGroup->SetBlocksRaycasts(false);
    o.animator->Stop();
    o.captionGroup->SetAlpha(0);
    o.node->SetActive(false);
}

void TutorialManager::PutAwayBoardTutorials() {
    for (TutorialFor t : kBoardLessons) PutAway(t);
    // An event lesson pauses the card hands and normally releases them in HideEvent, which is
    // skipped here.
    paused = false;
}

void TutorialManager::StopAllTutorialCorutine() {
    // Makes the hand routines fade their hands out during the second before the delayed call below
    // stops them.
    paused = true;
    // Nothing stays lifted or marked on screen while the board goes: a later show must lift
    // and start its routines afresh.
    for (int i = 0; i < kTutorialCount; ++i) {
        ReturnLifted(TutorialFor(i));
        isShow[size_t(i)] = false;
    }
    HighlightOut();
    if (view)
        for (TutorialOverlay& o : view->overlays) o.dimGroup->SetBlocksRaycasts(false);
    // A repeated stop replaces the waiting call, so the second is counted from the latest one.
    if (stopCall_) CancelInvoke(stopCall_);
    stopCall_ = Invoke(
        [this] {
            stopCall_ = 0;
            for (int i = 0; i < kTutorialCount; ++i) {
                const TutorialFor t = TutorialFor(i);
                if (isShow[size_t(i)]) continue;  // shown again meanwhile
                StopHandRoutine(t);
                if (t == kFirst && openingRoutine_) {
                    StopRoutine(openingRoutine_);
                    openingRoutine_ = {};
                }
                if (view) view->overlays[size_t(i)].node->SetActive(false);
            }
            // The hands may move again, for lessons shown after the stop as well.
            paused = false;
        },
        1.0);
}

// ---------------------------------------------------------------- the timer and places

void TutorialManager::Update() {
    // Holders first: this moves lifted controls and their hands, and PlaceCaptions measures from
    // both.
    SyncLiftHolders();
    PlaceCaptions();

    // Time counts only while the board is in play and no lesson is up. A pause keeps what is left
    // of the countdown; it does not start over.
    if (stopUpdate || isShow[size_t(kNoAction)] || !isPlayGameBoard || AnyShown()) return;
    timeToShowEventNoAction -= float(Time().deltaTime);
    if (timeToShowEventNoAction > 0) return;
    // Set before the state is tested, so the countdown also ends for a player who has finished
    // this lesson. Update itself does not clear it again.
    stopUpdate = true;
    if (LoadStateTutorial(kNoAction) != 1) {
        ShowTutorial(kNoAction);
        timeToShowEventNoAction = bufferTimeToShowEventNoAction;
    }
}

void TutorialManager::PlaceCaptions() {
    if (!view) return;
    const eng::CanvasInfo& c = GetEngine().Canvas();
    // Canvas coordinates start at the centre: a canvas 800 wide without insets gives L = -400 and
    // R = 400.
    const float L = -c.width / 2 + c.safe.left, R = c.width / 2 - c.safe.right;
    const float B = -c.height / 2 + c.safe.bottom, T = c.height / 2 - c.safe.top;
    for (int i = 0; i < kTutorialCount; ++i) {
        TutorialOverlay& o = view->overlays[size_t(i)];
        if (!o.node->ActiveSelf()) continue;
        const eng::Vec2 half = o.caption->Size() * 0.5f;
        eng::Vec2 at;
        // A lesson with a lifted control has its caption placed by the hand; one without gets the
        // lane under the top bar.
        const auto lifted = std::find_if(listBufferOldParents.begin(), listBufferOldParents.end(),
                                         [i](const Lifted& l) { return int(l.tutorial) == i; });
        const eng::Node* control = lifted != listBufferOldParents.end() ? lifted->node.Get() : nullptr;
        if (control) {
            // Over the hand that points down at the control; under the control when the
            // control stands too high for that.
            const eng::Vec2 tip = o.hand.node->WorldPosition();
            const bool pointsDown = std::abs(o.hand.node->Rotation()) > 90;
            if (c.landscape) {
                // Wide screens keep their controls and piles in side columns: beside the
                // hand, towards the middle, the caption hides neither the piles nor the bar.
                const float side = tip.x > (L + R) / 2 ? -1.f : 1.f;
                // Clear of the hand's picture and of the control itself (Play is wide).
                const float controlHalf = 0.5f * control->Size().x * std::abs(control->WorldScale().x);
                // How far the control reaches from the fingertip on the caption's side. With side
                // -1, a centre 20 units left of the tip and a half width of 100, that is 20 + 100
                // = 120. The hand's share is the least it can be.
                const float gap = std::max(side * (control->WorldPosition().x - tip.x) + controlHalf,
                                           0.6f * TutorialHand::kSize);
                // Level with a fingertip pointing down (the piles stand higher); under the
                // pile's row for a hand pointing up at a pile.
                const float y = pointsDown ? tip.y : tip.y - 0.5f * TutorialHand::kSize - 40;
                at = {tip.x + side * (gap + 24 + half.x), y};
            } else if (pointsDown) {
                const float above = tip.y + TutorialHand::kSize + 24 + half.y;
                // Above the hand only if the caption's upper edge stays 12 units below T;
                // otherwise its upper edge goes 170 below the fingertip.
                at = {tip.x, above + half.y <= T - 12 ? above : tip.y - 170 - half.y};
            } else {
                at = {tip.x, tip.y - TutorialHand::kSize - 24 - half.y};  // under the hand pointing up
            }
        } else {
            // The lessons on a board: in the lane under the table's top bar, over the board
            // (in landscape the piles' column stands beside it).
            const eng::Rect* board = ctx.table && ctx.table->view ? &ctx.table->view->freeArea : nullptr;
            at = {board ? board->x + board->w / 2 : (L + R) / 2, T - (c.landscape ? 90.f : 110.f) - 14 - half.y};
        }
        // With L = -400, R = 400 and a half width of 150, the centre stays between -238 and 238.
        // The inner max covers a caption wider than the screen: std::clamp needs its low bound not
        // above its high one, and the caption then keeps to the left edge.
        at.x = std::clamp(at.x, L + half.x + 12, std::max(L + half.x + 12, R - half.x - 12));
        at.y = std::clamp(at.y, B + half.y + 12, std::max(B + half.y + 12, T - half.y - 12));
        // On an upright screen the piles stand in a row over the bar: a caption pointing at
        // another control of that row keeps above them, so the drawn card stays in sight.
        const eng::Node* bank = TargetNode(TutorialTarget::BankButton);
        if (!c.landscape && control && bank && control != bank && bank->ActiveInHierarchy()) {
            const eng::Vec2 b = bank->WorldPosition();
            const eng::Vec2 bh = bank->Size() * 0.5f * std::abs(bank->WorldScale().x);
            // Two boxes overlap when their centres are closer than the sum of their halves on both
            // axes at once.
            if (std::abs(at.x - b.x) < half.x + bh.x && std::abs(at.y - b.y) < half.y + bh.y)
                at.y = std::min(b.y + bh.y + 16 + half.y, T - half.y - 12);
        }
        // Comes last, because the steps before it don't know about the cards. The map lesson is
        // left out, as it has no board to keep in view.
        if (ctx.table && ctx.table->view && std::find(std::begin(kBoardLessons), std::end(kBoardLessons),
                                                      TutorialFor(i)) != std::end(kBoardLessons))
            at = ClearOfTheTable(at, half, control ? &o.hand : nullptr, control);
        o.caption->SetWorldPosition(at);
    }
}

// Returns `at` itself when nothing is covered, else the nearest free place on a grid. The caller
// must have checked ctx.table and its view, which are used here without a test.
eng::Vec2 TutorialManager::ClearOfTheTable(eng::Vec2 at, eng::Vec2 half, const TutorialHand* hand,
                                           const eng::Node* control) const {
    // What the player must still see while the words are up: the open cards the lesson talks
    // about, bank and waste, the control to press and the hand on it.
    struct Box {
        eng::Vec2 c, e;
    };
    std::vector<Box> keep;
    auto boxOf = [](const eng::Node& n) {
        // Gives the upright box around a turned node. Halves of 40 by 60 turned by 90 degrees
        // become 60 by 40; at angles between, the box grows to hold the corners.
        const float r = n.WorldRotation() * eng::kDegToRad, cs = std::abs(std::cos(r)), sn = std::abs(std::sin(r));
        const eng::Vec2 e = n.Size() * 0.5f * std::abs(n.WorldScale().x);
        return Box{n.WorldPosition(), {cs * e.x + sn * e.y, sn * e.x + cs * e.y}};
    };
    const PlayGameController& table = *ctx.table;
    // The smaller of the two counts keeps the index inside the card list when it and the board's
    // state differ in length.
    const int boardCards = std::min(table.state.BoardCount(), int(table.allCardListCustom.size()));
    for (int k = 0; k < boardCards; ++k) {
        const CardController* card = table.allCardListCustom[size_t(k)];
        // Removed, hidden and face-down cards may be covered; they tell the player nothing at this
        // point.
        if (card && card->GetNode().ActiveInHierarchy() && !card->IsRemoved() && !card->ShowsBack())
            keep.push_back(boxOf(card->GetNode()));
    }
    for (const char* pile : {"CardLeft", "CardRight"})
        if (const eng::Node* n = table.view->bankArea->Find(pile)) keep.push_back(boxOf(*n));
    if (control) keep.push_back(boxOf(*control));
    if (hand) {
        const float turn = hand->node->Rotation();
        const eng::Vec2 tip = hand->node->WorldPosition();
        const eng::Vec2 e{0.4f * TutorialHand::kSize, 0.5f * TutorialHand::kSize};
        // The remainder treats pointing up and pointing down alike: -190 gives -10, which counts
        // as upright, while 90 stays 90 and swaps width and height.
        const bool upright = std::abs(std::remainder(turn, 180.f)) < 45;
        // The node's position is the fingertip, so the centre of the picture lies half a hand away
        // along its turn.
        keep.push_back({tip + Rotate({0, -0.5f * TutorialHand::kSize}, turn), upright ? e : eng::Vec2{e.y, e.x}});
    }
    const float gap = 8;
    // A place is clear when, for each box, one axis alone keeps them apart. With half widths of
    // 100 and 40 and the gap of 8, centres 148 apart in x are enough at any height.
    auto clear = [&](eng::Vec2 p) {
        return std::all_of(keep.begin(), keep.end(), [&](const Box& b) {
            return std::abs(p.x - b.c.x) >= half.x + b.e.x + gap || std::abs(p.y - b.c.y) >= half.y + b.e.y + gap;
        });
    };
    if (clear(at)) return at;

    // The nearest place clear of all of it: under the top bar first, over it when the board
    // leaves no room (the bar's count and time matter least while a lesson is up).
    const eng::CanvasInfo& c = GetEngine().Canvas();
    // The bounds are already drawn in by half the caption plus 12, so each grid point is a
    // possible caption centre.
    const float L = -c.width / 2 + c.safe.left + half.x + 12, R = c.width / 2 - c.safe.right - half.x - 12;
    const float B = -c.height / 2 + c.safe.bottom + half.y + 12, T = c.height / 2 - c.safe.top - half.y - 12;
    const eng::Node* bar = table.view->topBar;
    // The highest centre that leaves 4 units between the caption and the bar. The bar is not among
    // the boxes to keep clear, which is what lets the second pass cover it.
    const float underBar = bar ? boxOf(*bar).c.y - boxOf(*bar).e.y - half.y - 4 : T;
    const float step = 16;
    // The second pass searches the full height again and runs only when the first found nothing.
    // The min keeps the first pass inside the screen too.
    for (float top : {std::min(underBar, T), T}) {
        bool found = false;
        eng::Vec2 best = at;
        float bestD = 0;
        for (float y = B; y <= top; y += step)
            for (float x = L; x <= R; x += step) {
                const eng::Vec2 p{x, y}, d = p - at;
                const float dist = d.x * d.x + d.y * d.y;
                // The distance is compared first because it is cheap, while clear() walks through
                // the boxes. On an 800 by 1280 canvas the grid stays below 50 by 80 points. Equal
                // distances keep the earlier point, the lower and then the more leftward one.
                if ((!found || dist < bestD) && clear(p)) {
                    found = true;
                    best = p;
                    bestD = dist;
                }
            }
        if (found) return best;
    }
    // Nowhere is free: the caption stays where it was asked for and may cover something.
    return at;
}

// ---------------------------------------------------------------- analytics

void TutorialManager::Report(int value) {
    // Through the consent gate, as every report: nothing goes out before the player agreed.
    if (ctx.consent) ctx.consent->LogEvent("tutorial", {{"step", static_cast<long long>(value)}});
}

// The stored counter runs across lessons and only moves on here. It rises even when Report sends
// nothing, so the steps follow what the player saw, not what was sent.
void TutorialManager::ReportStep() {
    const int step = ctx.prefs.StepTutorial();
    Report(step);
    GetEngine().Log("step " + std::to_string(step));
    ctx.prefs.StepTutorial(step + 1);
}

// ---------------------------------------------------------------- the driver's state

nlohmann::json TutorialManager::StateJson() const {
    nlohmann::json lessons = nlohmann::json::object();
    nlohmann::json shown = nlohmann::json::array();
    for (int i = 0; i < kTutorialCount; ++i) {
        const TutorialFor t = TutorialFor(i);
        const std::string name(TutorialName(t));
        nlohmann::json l = {{"state", LoadStateTutorial(t)},
                            {"stage", LoadStageTutorial(t)},
                            {"maxStage", maxStage[size_t(i)]},
                            {"shown", isShow[size_t(i)]}};
        if (view) {
            const TutorialOverlay& o = view->overlays[size_t(i)];
            l["overlay"] = o.node->ActiveSelf();
            // The dim's opacity can outlast its overlay, as HideMap switches the node off without
            // fading it, so both are tested.
            l["dim"] = o.dimGroup->Alpha() > 0 && o.node->ActiveSelf();
            l["caption"] = o.lines[0]->Value() + " / " + o.lines[1]->Value();
            if (o.node->ActiveSelf())
                l["hand"] = {{"alpha", o.hand.group->Alpha()},
                             {"x", o.hand.node->WorldPosition().x},
                             {"y", o.hand.node->WorldPosition().y},
                             {"rotation", o.hand.node->Rotation()},
                             {"focus", o.hand.animator->IsPlaying("HandFocus")}};
        }
        if (isShow[size_t(i)]) shown.push_back(name);
        lessons[name] = std::move(l);
    }
    nlohmann::json lifted = nlohmann::json::array();
    for (const Lifted& l : listBufferOldParents) {
        const eng::Node* n = l.node.Get();
        // Found by the same search PlaceHandOn uses, so this is the button the hand was set on.
        const eng::Node* button = n ? ButtonIn(*n) : nullptr;
        lifted.push_back({{"tutorial", std::string(TutorialName(l.tutorial))},
                          {"control", std::string(TutorialTargetName(l.target))},
                          {"path", n ? n->Path() : ""},
                          {"button", button ? button->Path() : ""}});
    }
    const eng::Node* pointsAt = nextPositionHandler.Get();
    return {
        {"shown", std::move(shown)},
        {"typeTutorial", std::string(TutorialName(typeTutorial))},
        {"lessons", std::move(lessons)},
        {"lifted", std::move(lifted)},
        {"step", ctx.prefs.StepTutorial()},
        {"paused", paused},
        {"isPlayGameBoard", isPlayGameBoard},
        {"noActionSeconds", timeToShowEventNoAction},
        {"stopUpdate", stopUpdate},
        {"countCard", countCard_},
        {"pointsAt", pointsAt ? pointsAt->Path() : ""},
        {"shadowLayer", view && view->highlight->Parent() == shadowLayer_.Get() && shadowLayer_.Get()},
    };
}

// ---------------------------------------------------------------- the map lesson

void TutorialManager::ShowMap() {
    Activate(kMap);
    if (view) {
        TutorialOverlay& o = view->overlays[size_t(kMap)];
        // A lesson that could not lift its control must not take every touch.
        const bool lifted = Lift(kMap, TutorialTarget::PlayButton);
        // Past 180, so the hand points down at the button with a tilt of 10 degrees.
        if (lifted) PointAtLifted(kMap, -190);
        o.hand.group->SetAlpha(lifted ? 1.f : 0.f);
        o.hand.animator->Play("HandFocus");
        o.hand.node->SetAsLastSibling();
        SetDim(kMap, lifted);
        o.animator->Play("ShowTutorial");
    }
    Report(-1);
    // The map can be shown many times; the test lets it move the counter on only from 1, and
    // HideMap logs its finish at 2.
    if (ctx.prefs.StepTutorial() == 1) ReportStep();
}

void TutorialManager::HideMap() {
    // Before the overlay is switched off, or the Play button would disappear with it.
    ReturnLifted(kMap);
    if (view) {
        TutorialOverlay& o = view->overlays[size_t(kMap)];
        o.dimGroup->SetBlocksRaycasts(false);
        o.node->SetActive(false);
    }
    Report(-2);
    if (ctx.prefs.StepTutorial() == 2) GetEngine().Log("step finish");
}

// ---------------------------------------------------------------- the first lesson

void TutorialManager::ShowFirstLevel() {
    Activate(kFirst);
    if (view) {
        TutorialOverlay& o = view->overlays[size_t(kFirst)];
        // An opening still waiting out its delay would otherwise bring up the hand a second time.
        if (openingRoutine_) StopRoutine(openingRoutine_);
        StopHandRoutine(kFirst);
        if (GetNode().ActiveInHierarchy()) openingRoutine_ = StartRoutine(OpeningRoutine(openingDelay));
        o.hand.animator->Play("HandFocus");
        HighlightIn();
        // No dim here: the lesson is done by tapping cards on the table, so touches have to get
        // through.
        SetDim(kFirst, false);
        o.animator->Play("ShowLevelTutorial");
    }
    if (ctx.prefs.StepTutorial() == 2) {
        Report(-1);
        ReportStep();
    }
}

void TutorialManager::HideFirstLevel() {
    // Only a lesson that shaded the table has anything to take down.
    const bool wasShown = view && view->overlays[size_t(kFirst)].node->ActiveSelf();
    // HighlightOut must stay on the left of the &&. It does work as well as answer, and on the
    // right it would be skipped whenever the overlay was up, leaving the highlight on the table.
    if (!HighlightOut() && !wasShown) return;
    if (openingRoutine_) StopRoutine(openingRoutine_);
    openingRoutine_ = {};
    StopHandRoutine(kFirst);
    ReturnLifted(kFirst);
    if (view && wasShown) {
        TutorialOverlay& o = view->overlays[size_t(kFirst)];
        // The overlay stays active for now, so that the hand and the closing clip can be seen
        // fading.
        GetEngine().Tweens().Fade(*o.hand.group, 0, 0.2f);
        o.animator->Play("HideLevelTutorial");
    }
    if (ctx.prefs.StepTutorial() == 3) {
        Report(-2);
        GetEngine().Log("step finih");
    }
}

// ---------------------------------------------------------------- the second lesson

void TutorialManager::ShowSecondLevel() {
    TutorialOverlay* o = view ? &view->overlays[size_t(kSecond)] : nullptr;
    // Each of the first three steps saves progress before it ends, so the next ShowTutorial, which
    // reloads the stage, comes to the following case. That is why ShowTutorial lets this lesson
    // through while it is already on screen.
    switch (stage[size_t(kSecond)]) {
        case 0:
            Activate(kSecond);
            ReturnLifted(kSecond);
            if (o) {
                o->hand.animator->Play("HandFocus");
                o->hand.node->SetRotation(0);
                view->SetCaption(int(kSecond), "Match a card one rank up or down", "King and Ace join, too");
                SetDim(kSecond, false);
                o->animator->Play("ShowLevelTutorial");
            }
            StartHandRoutine(kSecond);
            SaveProgressTutorial(kSecond);
            if (ctx.prefs.StepTutorial() == 3) Report(-1);
            ReportStep();
            break;
        case 1:
            ReturnLifted(kSecond);
            // The card routine must not run here: it would pull the hand off the deck, back to the
            // card in nextPositionHandler.
            StopHandRoutine(kSecond);
            if (o) {
                // After a restart the stored stage can lead straight here without case 0, and the
                // overlay would then still be off.
                o->node->SetActive(true);
                const bool lifted = Lift(kSecond, TutorialTarget::BankButton);
                if (lifted) PointAtLifted(kSecond, -180);
                o->hand.group->SetAlpha(lifted ? 1.f : 0.f);
                o->hand.node->SetAsLastSibling();
                view->SetCaption(int(kSecond), "No match? Tap the deck", "to draw a new card");
                SetDim(kSecond, lifted);
                o->animator->Play("ShowTutorial");
            }
            SaveProgressTutorial(kSecond);
            ReportStep();
            break;
        case 2:
            if (o) {
                o->animator->Play("HideBankTutorial");
                view->SetCaption(int(kSecond), "Now play on from the new card", "one rank up or down");
            }
            ReturnLifted(kSecond);
            SetDim(kSecond, false);
            // The hand still points down at the deck. The routine sees the turn, fades the hand
            // out and brings it back upright at the next card.
            StartHandRoutine(kSecond);
            SaveProgressTutorial(kSecond);
            ReportStep();
            break;
        default:
            // Past the three steps nothing is saved, so further shows come back here, restart the
            // hand and report one more step.
            StartHandRoutine(kSecond);
            ReportStep();
            break;
    }
}

void TutorialManager::HideSecondLevel() {
    ReturnLifted(kSecond);
    StopHandRoutine(kSecond);
    if (view) {
        TutorialOverlay& o = view->overlays[size_t(kSecond)];
        // Set apart from SetDim below, which runs only for an active overlay; touches have to be
        // released in either case.
        o.dimGroup->SetBlocksRaycasts(false);
        if (o.node->ActiveSelf()) {
            SetDim(kSecond, false);
            GetEngine().Tweens().Fade(*o.hand.group, 0, 0.2f);
            o.animator->Play("HodeTutorial");
        }
    }
    Report(-2);
    GetEngine().Log("step finish");
}

// ---------------------------------------------------------------- the event lessons

void TutorialManager::ShowEvent(TutorialFor t) {
    // EVENT_SKIP teaches the undo button; the other caller's lesson, EVENT_NO_ACTION, teaches the
    // hint button.
    const TutorialTarget target = t == kSkip ? TutorialTarget::UndoButton : TutorialTarget::HintButton;
    Activate(t);
    // The card hands of other lessons fade out while this one has its own hand on a button.
    // HideEvent releases them.
    paused = true;
    ReturnLifted(t);
    if (view) {
        TutorialOverlay& o = view->overlays[size_t(t)];
        o.hand.node->SetRotation(-180);
        o.hand.animator->Play("HandFocus");
        // Before Lift, which notes the control's parent and sibling index: what the callback
        // changes should be settled by then. The owner is tested first, since the callback may
        // reach into it.
        if (const Target& tg = targets_[size_t(target)]; tg.owner.Alive() && tg.reveal) tg.reveal();
        const bool lifted = Lift(t, target);
        if (lifted) PointAtLifted(t, -180);
        o.hand.group->SetAlpha(lifted ? 1.f : 0.f);
        o.hand.node->SetAsLastSibling();
        SetDim(t, lifted);
        o.animator->Play("ShowTutorial");
    }
    // Progress is saved on showing, not just on hiding, so a game closed in the middle of the
    // lesson still counts it.
    SaveProgressTutorial(t);
    if (ctx.prefs.StepTutorial() > 5) Report(-1);
    ReportStep();
}

void TutorialManager::HideEvent(TutorialFor t) {
    paused = false;
    ReturnLifted(t);
    if (view) {
        TutorialOverlay& o = view->overlays[size_t(t)];
        o.dimGroup->SetBlocksRaycasts(false);
        if (o.node->ActiveSelf()) {
            SetDim(t, false);
            GetEngine().Tweens().Fade(*o.hand.group, 0, 0.2f);
            o.animator->Play("HodeTutorial");
        }
    }
    // The second save of one show and hide; HideTutorial adds a third. With maxStage 2, showing
    // moves the stage to 1, this moves it to 2, and the save in HideTutorial stores state 1.
    SaveProgressTutorial(t);
    if (ctx.prefs.StepTutorial() > 6) {
        Report(-2);
        GetEngine().Log("step finish");
    }
}

}  // namespace rf
