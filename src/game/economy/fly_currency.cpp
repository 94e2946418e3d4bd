/*
 * Launches coins one after another and makes sure a burst's credit runs once, however the burst
 * ends. OnRewardTween records the burst and starts BurstRoutine, which creates the coins; the last
 * coin's arrival calls End. If the parent closes or disappears, Update, FinishBurstsUnder or the
 * routine itself calls End earlier. The `ended` flag shared by these paths decides which one pays,
 * and every wait in the launching loop is followed by a check of it.
 */
#include "game/economy/fly_currency.h"

#include "game/core/game_context.h"

namespace rf {

// ---------------------------------------------------------------- one coin

void FlyObject::SetFlyMaterial(const std::string& material, bool hard) {
    (void)hard;  // the material already says which currency it is
    if (flyObjectParticle) flyObjectParticle->SetSprite(material);
}

// The target's position is read once, so a target that moves later is not followed. With no target
// the coin stays put, but both timers still run and the credit still comes.
void FlyObject::PlayFlying(float flyTime, eng::Node* target, std::function<void()> flyAction,
                           std::function<void(FlyObject&)> destroyAction) {
    flyingEndAction = std::move(flyAction);
    destroyObjectAction = std::move(destroyAction);
    eng::Node& self = GetNode();
    if (target) GetEngine().Tweens().MoveWorld(self, target->WorldPosition(), flyTime).Ease(eng::Ease::InOutSine);
    Invoke(
        [this] {
            if (FlyAnimator) FlyAnimator->Play("DestroyMoney");
        },
        flyTime);
    // With flyTime 1 the coin lands at 1 s, its 0.3 s vanish clip is over at 1.3 s and the actions
    // run at 2 s.
    Invoke(
        [this] {
            if (auto end = std::move(flyingEndAction)) end();
            // Must come last, because this action destroys the coin's node.
            if (auto destroy = std::move(destroyObjectAction)) destroy(*this);
        },
        2.0 * flyTime);
}

// ---------------------------------------------------------------- bursts

FlyObject& FlyCurrencyAfterCollect::MakeCoin(eng::Node* parent, bool isHard) {
    eng::Node* n = parent->CreateChild("FlyCoin");
    n->SetSize({72, 72});
    auto& img = n->AddComponent<eng::Image>(iconMoney);
    // Coins pass over buttons and must not take their touches.
    img.SetRaycastTarget(false);
    auto& coin = n->AddComponent<FlyObject>();
    coin.flyObjectParticle = &img;
    coin.FlyAnimator = &n->AddComponent<eng::Animator>();
    eng::AnimClip vanish;
    vanish.name = "DestroyMoney";
    // The coin swells to 1.35 by 0.12 s, then shrinks to 0.4 by 0.3 s while the next track fades
    // it out.
    vanish.tracks.push_back({"", eng::AnimProperty::Scale, {{0, 1}, {0.12f, 1.35f}, {0.3f, 0.4f}}});
    vanish.tracks.push_back({"", eng::AnimProperty::ImageAlpha, {{0, 1}, {0.12f, 1}, {0.3f, 0}}});
    vanish.Normalise();
    coin.FlyAnimator->AddClip(std::move(vanish));
    coin.SetFlyMaterial(isHard ? hardMaterial : softMaterial, isHard);
    return coin;
}

void FlyCurrencyAfterCollect::OnRewardTween(std::function<void()> flyingEndAction, eng::Node* startPos,
                                            eng::Node* endPos, eng::Node* parent, int count, bool isHard) {
    // This path does not run the end action, so a caller that pays through it gets no credit here.
    if (!hasTemplate || !parent) {
        GetEngine().Log("Dont found flying animator");
        return;
    }
    if (count == -1) count = GetEngine().GetPlatform().RandomInt(minFlyCount, maxFlyCount);
    if (count <= 0) return;
    auto b = std::make_shared<Burst>();
    b->end = std::move(flyingEndAction);
    // Handles instead of pointers, because a burst can outlive these nodes.
    b->parent = parent->Handle();
    if (startPos) b->start = startPos->Handle();
    if (endPos) b->target = endPos->Handle();
    b->count = count;
    b->isHard = isHard;
    // Listed before the routine starts, so closing the screen during the first three frames still
    // pays.
    bursts_.push_back(b);
    StartRoutine(BurstRoutine(b));
}

eng::Routine FlyCurrencyAfterCollect::BurstRoutine(std::shared_ptr<Burst> b) {
    for (int i = 0; i < b->count; ++i) {
        co_await eng::WaitFrames(3);
        // Update or FinishBurstsUnder may have ended the burst during the wait. Update then drops
        // it from the list.
        if (b->ended) co_return;
        eng::Node* parent = b->parent.Get();
        if (!parent || !parent->ActiveInHierarchy()) {
            End(*b);
            co_return;
        }
        FlyObject& coin = MakeCoin(parent, b->isHard);
        eng::Node& node = coin.GetNode();
        b->coins.push_back(node.Handle());
        if (eng::Node* start = b->start.Get()) {
            node.SetWorldPosition(start->WorldPosition());
        } else {
            co_await eng::NextFrame();
            if (b->ended || !node.Handle().Valid()) co_return;
        }
        const bool last = i == b->count - 1;
        eng::Owner self(this);
        std::function<void()> end;
        if (last)
            end = [this, self, b] {
                if (self.Alive()) End(*b);
            };
        // Only the last coin carries the end action: in a burst of 5 that is index 4. The owner
        // check covers a service that has gone while the coin was flying.
        coin.PlayFlying(flyTime, b->target.Get(), std::move(end), [this, self](FlyObject& o) {
            if (self.Alive()) RemoveFlyObject(o);
        });
    }
    // Coins that outstay their flight are swept up, one a frame.
    co_await eng::WaitSeconds(2);
    // The last coin needs 2 * flyTime. At flyTime 1 that matches the 2 s wait; at 1.5 it would
    // need 3 s, so it is swept first and the credit comes early. Coins already gone are skipped
    // without waiting a frame.
    while (!b->coins.empty()) {
        const eng::NodeHandle h = b->coins.front();
        b->coins.erase(b->coins.begin());
        if (eng::Node* n = h.Get(); n && !n->IsDestroyed()) {
            End(*b);  // the credit never waits on a coin that is swept away
            GetEngine().Destroy(n);
            co_await eng::NextFrame();
        }
    }
    std::erase(bursts_, b);
}

void FlyCurrencyAfterCollect::End(Burst& b) {
    if (b.ended) return;
    // Set before the callback, so a callback that closes the screen and comes back here cannot pay
    // twice.
    b.ended = true;
    if (auto end = std::move(b.end)) end();
}

void FlyCurrencyAfterCollect::RemoveFlyObject(FlyObject& obj) {
    GetEngine().Destroy(&obj.GetNode());
}

void FlyCurrencyAfterCollect::FinishBurstsUnder(const eng::Node* root) {
    // Iterates a copy, since a credit callback may start another burst and change the list. Bursts
    // whose parent is already gone are ended too, whatever `root` is.
    for (const auto& b : std::vector(bursts_)) {
        eng::Node* parent = b->parent.Get();
        if (b->ended || (parent && parent != root && !parent->IsDescendantOf(root))) continue;
        End(*b);
        for (const eng::NodeHandle& h : b->coins)
            if (eng::Node* n = h.Get()) GetEngine().Destroy(n);
        b->coins.clear();
    }
}

void FlyCurrencyAfterCollect::Update() {
    // A burst whose screen closed or went credits now; its coins go with it.
    for (const auto& b : std::vector(bursts_)) {
        if (b->ended) {
            // An ended burst stays listed until its coins are gone, so that CoinsInFlight still
            // counts them.
            if (b->coins.empty()) std::erase(bursts_, b);
            continue;
        }
        eng::Node* parent = b->parent.Get();
        if (parent && parent->ActiveInHierarchy() && !parent->IsDestroyed()) continue;
        End(*b);
        for (const eng::NodeHandle& h : b->coins)
            if (eng::Node* n = h.Get()) GetEngine().Destroy(n);
        b->coins.clear();
    }
}

int FlyCurrencyAfterCollect::ActiveBursts() const {
    int n = 0;
    for (const auto& b : bursts_) n += b->ended ? 0 : 1;
    return n;
}

int FlyCurrencyAfterCollect::CoinsInFlight() const {
    int n = 0;
    for (const auto& b : bursts_)
        for (const eng::NodeHandle& h : b->coins) n += h.Get() && !h.Get()->IsDestroyed() ? 1 : 0;
    return n;
}

}  // namespace rf
