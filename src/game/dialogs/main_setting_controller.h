// The settings screen: a panel over home or over the table (or the whole screen, when the
// table hands itself over to it) with the sound switch, the orientation and hand choices,
// the three looks with their shortcuts, our social page, main menu while a board is open,
// and back. Every open shows what is stored, whatever was pressed before.
//
// Back closes the panel alone when it lies over home or the table (it is one of the
// navigator's popups then); opened as the whole screen it takes the player back to the board.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/engine.h"
#include "game/core/game_context.h"

namespace rf {

struct MainSettingView;

class MainSettingController final : public eng::Behaviour {
public:
    static constexpr int kFacePreview = 8;  // the face set is shown by its ninth picture
    static constexpr const char* Uncheck = "ui/tick/off";
    static constexpr const char* Checked = "ui/tick/on";

    MainSettingController(GameContext& ctx, std::unique_ptr<MainSettingView> view);
    ~MainSettingController() override;
    // Builds the screen (hidden) under `parent`; it draws over every screen when it opens.
    static MainSettingController& Build(GameContext& ctx, eng::Node* parent);

    GameContext& ctx;
    MainSettingView* view = nullptr;
    bool IsPlayGame = false;  // opened as the whole screen from the table; handed to the looks
    bool IsShowing = false;   // shown at least once (closing before that does nothing)
    bool isShow = false;      // open now

    void Start() override;

    void ShowMainSetting(bool isplaygame);
    void HideMainSetting();
    void OnBackClick();  // the back button: closes, and opened as the whole screen, back to the board
    void OnSoundClick();
    void onButtonAutoClick();
    void OnChangeHandClick(int isLeft);  // 1 = left, 0 = right
    void OnCardFaceClick();
    void OnCardPackClick();
    void OnBackGroundClick();
    void OpenFacebook();
    void BtnBackMenu();

    void CheckSound();
    void CheckHand();
    void checkUIOrient();
    void CheckCardFace();
    void CheckBG();
    void CheckCardPack();
    void changeOrient();  // the layout for the canvas and the stored orientation

    // The social page's address, or "" when the setting or the page id is missing.
    std::string SocialPageURL() const;
    nlohmann::json StateJson() const;

private:
    void Close(bool sound);
    void OpenLooks(Screen screen);
    void ShowNote(const std::string& text);
    eng::TweenId noteTween_ = 0;
    eng::InvokeId noteCall_ = 0;
    std::unique_ptr<MainSettingView> ownedView_;
};

}  // namespace rf
