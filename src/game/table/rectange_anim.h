// The win animation: a full deck is dealt one card at a time onto four points around the
// screen centre (top, right, bottom, left), then every group moves on to the next point,
// each card a little slower than the one before.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/engine.h"
#include "game/core/game_context.h"

namespace rf {

class PlayGameController;

// One card of the win animation. Its value is the number in its name ("Card (12)"); each
// time it is activated it shows that face and jumps to the waste spot.
class AnimEnd final : public eng::Component {
public:
    PlayGameController* table = nullptr;
    int Stt = 0;
    void Awake() override;
    void OnEnable() override;
};

class RectangeAnim final : public eng::Component {
public:
    explicit RectangeAnim(GameContext& ctx) : ctx(ctx) {}
    GameContext& ctx;

    static constexpr float Radius = 250;
    static constexpr float TimeMove = 0.1f;

    eng::Vec2 Center;
    std::array<eng::Vec2, 4> ListPos{};          // top, right, bottom, left
    int index = 0;                               // next card to place
    std::array<std::vector<int>, 4> ListResult;  // cards at each point, in arrival order
    bool isDraw = true;
    std::vector<eng::Node*> cards;     // the EndAnim cards
    std::function<void()> onFinished;  // the last circling move arrived

    // Starts over around `center` (world position).
    void Play(eng::Vec2 center);
    // Stops starting new moves; the moves under way finish.
    void StopAnimation() { isDraw = false; }
    void Reset();
    // Seconds the j-th card of a group takes to move on to the next point.
    static float CircleTime(int j) { return 1.0f + 0.01f * float(j * (j + 1)) / 2.0f; }

private:
    void PlaceNext();
    void Circle();
    void Finish();
    uint64_t run_ = 0;  // moves of an earlier run finish without starting anything
};

}  // namespace rf
