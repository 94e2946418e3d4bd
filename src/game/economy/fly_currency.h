// Coin bursts: a few coins fly from where gold was won to a gold counter, vanish there, and
// the credit runs when the last one has gone. One service per game (in its context), so a
// burst outlives the screen that asked for it; a burst whose coins lose their screen (closed
// or gone) credits at once instead of never.
// Sections: FlyObject (one coin) -> FlyCurrencyAfterCollect (bursts).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace rf {

struct GameContext;

// One flying coin.
class FlyObject final : public eng::Behaviour {
public:
    eng::Animator* FlyAnimator = nullptr;        // "DestroyMoney": the coin bursts into light
    eng::Image* flyObjectParticle = nullptr;     // its picture takes the coin's material
    std::function<void()> flyingEndAction;       // the coin has arrived (last coin only)
    std::function<void(FlyObject&)> destroyObjectAction;  // run last, with the coin

    void SetFlyMaterial(const std::string& material, bool hard);
    // Flies to `target` in `flyTime` (ease in-out), vanishes there for another `flyTime`,
    // then runs `flyAction` (if any) and `destroyAction`.
    void PlayFlying(float flyTime, eng::Node* target, std::function<void()> flyAction,
                    std::function<void(FlyObject&)> destroyAction);
};

class FlyCurrencyAfterCollect final : public eng::Behaviour {
public:
    explicit FlyCurrencyAfterCollect(GameContext& ctx) : ctx(ctx) {}
    GameContext& ctx;

    float flyTime = 1;
    int minFlyCount = 2, maxFlyCount = 4;
    std::string softMaterial = "icon/coin";  // gold
    std::string hardMaterial = "icon/gem";
    std::string iconMoney = "icon/coin";
    bool hasTemplate = true;  // a scene without a coin template makes no bursts

    // Starts a burst of `count` coins (-1: minFlyCount .. maxFlyCount - 1) from `startPos`
    // to `endPos`, parented under `parent`. `flyingEndAction` runs once, after the last coin
    // has vanished, or at once when `parent` closes or goes first. A count of 0 or less makes
    // no coin and never runs it.
    void OnRewardTween(std::function<void()> flyingEndAction, eng::Node* startPos, eng::Node* endPos,
                       eng::Node* parent, int count, bool isHard);
    void RemoveFlyObject(FlyObject& obj);
    // Bursts whose coins live under `root` end now, credits included (the screen is closing).
    void FinishBurstsUnder(const eng::Node* root);
    int ActiveBursts() const;  // bursts whose credit has not run yet
    int CoinsInFlight() const;

    void Update() override;  // watches each burst's parent

private:
    struct Burst {
        std::function<void()> end;
        bool ended = false;
        eng::NodeHandle parent, start, target;
        int count = 0;
        bool isHard = false;
        std::vector<eng::NodeHandle> coins;
    };
    eng::Routine BurstRoutine(std::shared_ptr<Burst> b);
    eng::Routine CleanUp(std::shared_ptr<Burst> b);
    void End(Burst& b);
    FlyObject& MakeCoin(eng::Node* parent, bool isHard);
    std::vector<std::shared_ptr<Burst>> bursts_;
};

}  // namespace rf
