// The scene-wide manager: its start-up, the orientation and screen-shape flags, the banner
// rule, the timed interstitial and a few settings keys. The level in play and the records
// belong to the context's Progress; the screens, the mode and back to its Navigator.
//
// It starts in two phases. Awake (creation, before any other component starts): seeds the
// keys, restores the last level, the top times, the progress table and the orientation lock.
// Start (scene start, after every other component has started; the scene wakes this node
// first and activates it last): restores the games in progress, hides every screen and
// opens the first one.
//
// Sections: enums -> key names -> screens -> state -> start-up -> operations.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "game/core/game_context.h"
#include "game/core/map_data.h"
#include "game/core/pref_keys.h"

namespace rf {

class SceneManager final : public eng::Behaviour {
public:
    // ---- enums (stored and compared as integers)
    enum class GameOrient { Auto = 0, Portrait = 1, Landscape = 2 };
    enum class ObjectManager { MainMenu = 0, Message = 1, PlayGame = 2, Option = 3 };
    enum class ObjectDialog { WinLose = 0 };
    enum class TypeInit { Immediately = 0, Delays = 1 };

    // ---- key names of the class
    static constexpr std::string_view USER_DATA = keys::USER_DATA;
    static constexpr std::string_view TOP_SCORE = keys::prefix::TOP_SCORE;
    static constexpr std::string_view BEST_SCORE = keys::BEST_SCORE;
    static constexpr std::string_view RATE_DATA = keys::RATE_DATA;
    static constexpr std::string_view LEVEL_RATING = keys::LEVEL_RATING;
    static constexpr std::string_view CARD_BACK = keys::CARD_BACK;
    static constexpr std::string_view CARD_FACE = keys::CARD_FACE;
    static constexpr std::string_view BACK_GROUND = keys::BACK_GROUND;
    static constexpr std::string_view HAND_MODE = keys::HAND_MODE;
    static constexpr std::string_view ORIENT = keys::ORIENT_MODE;
    static constexpr std::string_view ISLEFT = keys::ISLEFT;
    static constexpr std::string_view GAME_MODE = keys::GAME_MODE;
    static constexpr int NumberTopScore = 3;

    GameContext& ctx;

    // ---- state
    int NumberLevelShowPopUp = 20;
    std::string RateURL;      // setting "store.rate_url"
    std::string MoreGameURL;  // setting "store.more_games_url"
    static constexpr int Mode = 1;
    static constexpr int MAX_CARD_PACK = 30;
    static constexpr int MAX_BG = 20;
    float TimeShowInterstitial = 90;
    double _preTimeShowAds = 0;  // game seconds; a double so 90 s of frames add up exactly
    bool isShowInterstitial = false;
    float widthSize = 0;
    GameOrient OrientMode = GameOrient::Auto;
    bool IsS8_1 = false, IsS8_2 = false, IsS8_3 = false;  // only ever set
    eng::Vec2 ReferenceResolution{800, 1280};
    bool StartShowBanner = false;
    bool checkHide = false;
    float _preTimeCheckHide = 0;
    bool isLoadBanner = false;
    bool lastBanner = false;
    eng::NodeHandle preScene, preDialog;
    std::optional<int> CurrentDaily;  // day of the daily game restored at start, for the calendar

    // Where the table opens on a first run in a scene without a loading screen.
    static constexpr int kFirstRunTableLevel = 2;

    explicit SceneManager(GameContext& ctx) : ctx(ctx) {}

    // ---- start-up
    void Awake() override;   // creation phase
    void Start() override;   // scene start
    void Update() override;  // the timed interstitial's clock

    int GetCurrentLevel() const;  // number of records in the current level's map

    // ---- games in progress and modes
    void LoadDataGame();
    std::optional<std::vector<std::string>> getDataGameSave(GameMode mode);
    void ClearDataGame();
    void ClearData();
    void SetGameMode(int mode);
    int GetGameMode() const;

    // ---- navigation (the navigator's back rules), screen shape, banner, timed interstitial
    void OnButtonBackNativeClick();
    void OnScreenSizeChanged(int width, int height);  // pixels
    void ShowBanner(bool isNormal);
    void ShowIntertitialBanner();
    void LoadNewIntertitialBanner();
    void OnLoadIntertitialBannerSuccess();
    void OnHideIntertitialBanner();

    // ---- screens from resources ("Prefabs/" + name)
    eng::Node* InitGameScene(ObjectManager nameObj, TypeInit typeInit);
    eng::Node* InitDialog(ObjectManager nameObj, TypeInit typeInit);
    static const char* ObjectManagerName(ObjectManager o);

    // ---- settings and customisation keys
    void ChangeOrient();
    int getOrient() const;
    // Locks the screen to portrait or lets it turn, as "ORIENT_MODE" says, and sets OrientMode.
    void ApplyOrientation();
    int GetHandMode() const;
    void SetHand(int isLeft);  // stores "ISLEFT" and tells the hand listeners
    int GetHand() const;
    // Called after every SetHand with the hand now chosen (true: left); dies with `owner`.
    void AddHandListener(std::function<void(bool left)> fn, eng::Owner owner);
    int GetCardBack() const;
    void SetCardBack(int back);
    int GetCardFace() const;
    void SetCardFace(int face);
    int GetBackGround() const;
    void SetBackGround(int bg);
    int GetCardPackNum() const;
    int GetBGNum() const;
    int GetCardFaceNum() const;
    void SetCardPackNum();
    void SetBGNum();
    void SetCardFaceNum();

private:
    void RestoreArcadeLevel(const std::string& field);
    void SeedKeys();
    void OpenFirstScreen();
    bool AdsDisabled() const;
    eng::Node* CreateFromResource(ObjectManager nameObj, TypeInit typeInit, eng::Vec2 size,
                                  eng::NodeHandle& previous);
    struct HandListener {
        std::function<void(bool)> fn;
        eng::Owner owner;
    };
    std::vector<HandListener> handListeners_;
};

}  // namespace rf
