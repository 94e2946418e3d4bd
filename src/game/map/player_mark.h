// The player marker: stands on the level to play and walks the packs' path lines point by
// point to another level, opening the levels it passes ("status_level_": 1 behind it, 2
// under it) and storing "last_level_play" where it stops.
//
// Points: level L sits at global point 2L + 1; a pack of N items has P = 2N + 1 points and
// local point = global point mod (P - 1), so the last point of one pack and point 0 of the
// next are the same place.
#pragma once

#include <functional>
#include <vector>

#include "engine/engine.h"
#include "game/core/game_context.h"

namespace rf {

class MapPack;

// The level the scene opens on: the one asked for on the command line, else the current one.
int SceneStartLevel(const GameContext& ctx);

class PlayerMark final : public eng::Behaviour {
public:
    static constexpr const char* kEndPosition = "EndPosition";

    explicit PlayerMark(GameContext& ctx) : ctx(ctx) {}
    GameContext& ctx;

    // ---- designer values
    bool isDebug = false;
    int debugLevel = 0;
    eng::Node* markPlayer = nullptr;  // the marker (this behaviour's node)
    eng::Node* parentLevelPacks = nullptr;
    eng::Animator* animatorPlayerMark = nullptr;
    float timeTransitionBetweenPoint = 0.5f;

    // ---- state
    eng::PathLine* pathLevel = nullptr;
    int currentLevel = 0;  // the level the marker counts itself at
    int pointLevel = 0;    // target of the last move; 0 until a move is made
    bool isMove = false;
    int currentPointPath = 1;          // global
    int nextPointPath = 1;             // local, of pathLevel
    int endPointPath = 1;              // global
    std::vector<MapPack*> levelPacks;  // pack 0 first
    int currentPack = 0;
    int maxPointInPack = 0;                   // P
    std::function<void()> onStartMoveAction;  // filled by the automatic move, never run

    void Awake() override;
    void Start() override;

    void SetEndPosition(int level);             // walks to `level`
    void StartDelayAutoTrasition(float delay);  // walks to the next level after `delay` s
    void AutoTrasitionNextLevel();
    bool AutoWalkPending() const { return autoCall_ != 0; }
    void SetMomemntPosition();           // stops a walk and stands on its level at once
    void SetMomemntPosition(int level);  // stands on `level` at once
    // Home is up: the items redrawn, and a walk to the level to play when the marker is not
    // on it.
    void ShowLevelToPlay();
    int GetCurrentLevel() const { return currentLevel; }
    static int ConverttoPoint(int level) { return 2 * level + 1; }
    void ChangeControllMark(eng::Node* mark) { markPlayer = mark; }

    int ItemsPerPack() const;  // N
    int LevelCount() const;    // items over all packs

private:
    void CollectPacks();
    void EnterPack(int pack);
    void FindSideMove();
    void MoveMark();
    void OnHopEnd();
    void StepCount(int towards);
    void PlaceAtLocal(int localPoint);
    void Arrived();
    eng::Routine PlaceNextFrame();
    int SceneLevel() const;

    eng::TweenId hop_ = 0;
    eng::InvokeId autoCall_ = 0;
};

// On the marker: what its animation cues do.
class AnimationPlayerMark final : public eng::Behaviour {
public:
    explicit AnimationPlayerMark(GameContext& ctx) : ctx(ctx) {}
    GameContext& ctx;

    void Start() override;       // hooks the cues of the marker's animator
    void ChangeCurrentSprite();  // sound "move", then redraws the current level's item
    void SetPosition() {}        // a cue of the designer's that does nothing
};

}  // namespace rf
