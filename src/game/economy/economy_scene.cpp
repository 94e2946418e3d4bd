/*
 * Assembles the economy when the game is built and gives the driver a way to trigger and read it.
 * BuildEconomy loads the numbers first, then makes the manager, because the chest screen, the key
 * listener and the chest step all refer to it. One chest rig serves both the screen and the gift
 * popup. The services are published as pointers in the context, and the driver functions test
 * those pointers before using them.
 */
#include "game/economy/economy_scene.h"

#include "content/economy_config.h"
#include "engine/json_read.h"
#include "game/economy/chest_game_manager.h"
#include "game/economy/chest_game_button.h"
#include "game/economy/chest_game_screen.h"
#include "game/economy/fly_currency.h"
#include "game/economy/gift_popup.h"
#include "game/economy/money_update.h"

namespace rf {

// An unreadable file is turned into the same exception a bad rig throws, so one handler covers
// both. Other exception types pass through to the caller.
eng::SkeletonData LoadRig(eng::Engine& engine, const std::string& name, const std::string& fallbackSprite) {
    const std::string file = "skeletons/" + name + ".json";
    std::string text;
    try {
        if (!eng::ReadTextFile(engine.GetPlatform().AssetsDir() + "/" + file, text))
            throw eng::AnimClipError(file + ": cannot be read");
        return eng::LoadSkeleton(text, file);
    } catch (const eng::AnimClipError& e) {
        engine.Log(std::string(e.what()) + "; a still picture stands in");
        eng::SkeletonData still;
        still.name = name;
        eng::BoneDef b;
        b.name = "Still";
        b.sprite = fallbackSprite;
        b.size = {200, 200};
        still.bones.push_back(b);
        return still;
    }
}

void BuildEconomy(GameContext& ctx) {
    eng::Engine& engine = ctx.engine;
    EconomyLoad load = LoadEconomyConfig(engine.GetPlatform().AssetsDir());
    // Config errors are only logged; building goes on with whatever load.config holds.
    for (const std::string& e : load.errors) engine.Log(e);

    eng::Node* managers = engine.CreateNode("Economy");
    auto& manager = managers->AddComponent<ChestGameManager>(ctx, load.config);
    // Set before the screen and the gifts are built, since GiftPopupService reads the economy
    // through the context.
    ctx.economy = &manager;
    auto& coins = engine.CreateNode("FlyCurrency")->AddComponent<FlyCurrencyAfterCollect>(ctx);
    coins.flyTime = load.config.flyTime;
    coins.minFlyCount = load.config.minFlyCount;
    coins.maxFlyCount = load.config.maxFlyCount;
    ctx.coins = &coins;

    const eng::SkeletonData chestRig = LoadRig(engine, "chest", "icon/chest");
    ChestGameScreen::Build(ctx, manager, &engine.Root(), chestRig);

    // The gift every tenth level comes first after a won level's Next.
    auto& gifts = engine.CreateNode("Gifts")->AddComponent<GiftPopupService>(ctx, chestRig);
    ctx.gifts = &gifts;
    // IsArcade is tested first because OfferFor has a side effect: it marks the level's gift as
    // offered. Outside arcade the mark stays unset. When the popup does go up, GiftPopup::NoThanks
    // later reports the step as done under the same name, "gift".
    ctx.afterWin.Add(
        AfterWinSteps::kGift, "gift",
        [&ctx, &gifts](const WonLevel& won) { return ctx.navigator.IsArcade() && gifts.OfferFor(won.level); },
        &gifts);

    // The development build opens the chest screen at any time with F9.
    if (engine.GetPlatform().DevBuild())
        engine.GetInput().AddKeyListener(
            [&manager](const std::string& key) {
                if (key == "F9") manager.TestShow();
            },
            &manager);

    // The chest screen follows a won level's Next when the keys are there.
    ctx.afterWin.Add(
        AfterWinSteps::kChest, "chest",
        [&manager](const WonLevel&) {
            // CheckShowChestMiniGame needs an out-parameter, but only its return value is passed
            // on to the steps.
            bool shown = false;
            return manager.CheckShowChestMiniGame(shown);
        },
        &manager);
}

std::optional<nlohmann::json> EconomyCall(GameContext& ctx, const std::string& name) {
    if (name == "chest.show") {
        // A known call without its service answers "shown": false, which keeps it distinct from
        // nullopt for an unknown name.
        if (!ctx.economy) return nlohmann::json{{"shown", false}};
        ctx.economy->TestShow();
        // Read back after TestShow, so the answer is the screen's actual state and not the
        // request.
        return nlohmann::json{{"shown", ctx.economy->ScreenOpen()}, {"keys", ctx.economy->GetCurrentKey()}};
    }
    if (name == "gift.show") {
        if (!ctx.gifts) return nlohmann::json{{"shown", false}};
        // Goes straight to ShowGift, so neither the level rule nor the offered mark in the
        // preferences is involved.
        ctx.gifts->ShowGift();
        return nlohmann::json{{"shown", ctx.gifts->Current() != nullptr}};
    }
    return std::nullopt;
}

// A service that does not exist leaves its fields out instead of reporting zeros, so a reader must
// expect missing keys. Only "afterWin" is set in every case.
nlohmann::json EconomyStateJson(const GameContext& ctx) {
    nlohmann::json j;
    if (const ChestGameManager* m = ctx.economy) {
        j["keys"] = m->currentKeyCount;
        j["keyNeedCount"] = m->keyNeedCount;
        j["gold"] = m->ChestMoney;
        j["lastGold"] = m->ChestLastMoney;
        j["rewardValue"] = m->RewardValue;
        j["isGetKeyAds"] = m->IsGetKeyAds;
        j["isCloseScreen"] = m->isCloseScreen;
        if (const ChestGameScreen* s = m->chestScreen) {
            nlohmann::json chests = nlohmann::json::array();
            // One flag per chest, in the order of chestButtons.
            for (const ChestGameButton* b : s->chestButtons) chests.push_back(b->isOpened);
            j["chestScreen"] = {
                {"shown", s->IsOpen()},
                {"opened", chests},
                {"counter", s->counter ? s->counter->Shown() : 0},
                {"videoButton", s->view->rewardAdsButton.node->ActiveInHierarchy()},
                {"closeButton", s->view->closeButton.node->ActiveInHierarchy()},
            };
        }
    }
    if (const FlyCurrencyAfterCollect* c = ctx.coins) {
        j["bursts"] = c->ActiveBursts();
        j["coinsInFlight"] = c->CoinsInFlight();
    }
    if (const GiftPopupService* g = ctx.gifts) {
        // With the service present, "gift" is written either way, with just "shown": false when no
        // popup is up. The button flags need the node active as well as the button interactable.
        if (const GiftPopup* p = g->Current())
            j["gift"] = {{"shown", p->IsShown()},
                         {"declineShown", p->DeclineShown()},
                         {"getEnabled", p->view->btnGet.node->ActiveSelf() && p->view->btnGet.button->IsInteractable()},
                         {"collectEnabled", p->view->btnCollect.node->ActiveSelf() && p->view->btnCollect.button->IsInteractable()},
                         {"wonBack", p->WonBack()},
                         {"paidGold", p->PaidGold()}};
        else
            j["gift"] = {{"shown", false}};
    }
    j["afterWin"] = ctx.afterWin.Running();
    return j;
}

}  // namespace rf
