// Sections: creation -> scene start -> progress -> games in progress -> back navigation ->
// screen shape and banner -> timed interstitial -> resources -> keys.
#include "game/core/scene_manager.h"

#include <algorithm>
#include <charconv>

#include "engine/platform.h"
#include "game/core/ads_service.h"
#include "game/core/config_controller.h"
#include "game/core/prefs.h"

namespace rf {
namespace {

// Empty fields are kept, so the result has at least one element: "" gives one empty field and
// "5**7" gives "5", "", "7". Callers take field 0 without a size check on the strength of this.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The whole text must be the number: "12" gives 12, while "", "12x", " 12", "+12" and a value too
// big for an int give nothing. "-3" does parse, so a caller that needs a range has to check it
// itself.
std::optional<int> ParseInt(const std::string& s) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

// ---------------------------------------------------------------- creation

void SceneManager::Awake() {
    const eng::Settings& settings = GetEngine().GetPlatform().GetSettings();
    RateURL = settings.Get("store.rate_url");
    MoreGameURL = settings.Get("store.more_games_url");

    // Seeding comes before everything below that reads a key: ApplyOrientation, for one, finds the
    // seeded 1 on a first run and so locks the screen to portrait.
    SeedKeys();
    Progress& progress = ctx.progress;
    progress.RestoreCurrentLevel(ctx.prefs.lastLevelPlay());
    progress.SaveTopScore(10000);
    if (!progress.LoadUserData())
        GetEngine().Log("SceneManager: unreadable USER_DATA replaced by a fresh one");
    ApplyOrientation();

    GetEngine().AddCanvasListener(
        [this](const eng::CanvasInfo& c) { OnScreenSizeChanged(c.screenW, c.screenH); }, this);
    // The shape the game starts with is applied by hand, without waiting for a change.
    // StartShowBanner is still false here, so a portrait start sets the flags and the resolution
    // but leaves ShowBanner at its first line.
    OnScreenSizeChanged(GetEngine().Canvas().screenW, GetEngine().Canvas().screenH);
    GetEngine().GetInput().AddKeyListener(
        [this](const std::string& key) {
            if (key == "back") OnButtonBackNativeClick();
        },
        this);
}

// A default is written only where its key is absent, so choices stored by an earlier run survive
// each start.
void SceneManager::SeedKeys() {
    Prefs& p = ctx.prefs;
    auto seedInt = [&p](std::string_view key, int value) {
        if (!p.HasKey(key)) p.SetInt(key, value);
    };
    auto seedProgress = [&] {
        if (!p.HasKey(keys::USER_DATA)) ctx.progress.CreateNewDataUser();
    };
    seedInt(keys::CARD_BACK, 0);
    seedInt(keys::CARD_FACE, 0);
    seedInt(keys::BACK_GROUND, 0);
    // RATE_DATA alone decides for both keys: when it is missing, LEVEL_RATING goes back to 0 too,
    // even if it held a value.
    if (!p.HasKey(keys::RATE_DATA))
        p.SetMany({}, {{std::string(keys::RATE_DATA), 0}, {std::string(keys::LEVEL_RATING), 0}});
    seedInt(keys::ISLEFT, 1);
    seedProgress();
    seedInt(keys::HAND_MODE, 1);
    seedInt(keys::ORIENT_MODE, 1);
    seedProgress();
}

void SceneManager::ApplyOrientation() {
    // Zero lets the screen turn; any other number means portrait. ChangeOrient only stores the
    // key, so a change shows once this method has run again.
    const bool locked = ctx.prefs.GetInt(keys::ORIENT_MODE) != 0;
    GetEngine().GetPlatform().SetOrientation(locked ? eng::OrientationLock::Portrait
                                                    : eng::OrientationLock::Auto);
    OrientMode = locked ? GameOrient::Portrait : GameOrient::Auto;
}

// ---------------------------------------------------------------- scene start

void SceneManager::Start() {
    Prefs& p = ctx.prefs;
    const std::string_view games[] = {keys::DATA_GAME_CLASSIS, keys::DATA_GAME_ARCADE, keys::DATA_GAME_DAILY};
    // Saved games are restored only when all three keys exist. If one is missing, the gaps are
    // filled with empty text, which stands for no game, and nothing is restored in this start.
    // That is the path after ClearDataGame, which deletes all three. It runs before
    // OpenFirstScreen because restoring an arcade game can change the current level that method
    // reads.
    if (std::all_of(std::begin(games), std::end(games), [&p](std::string_view k) { return p.HasKey(k); })) {
        LoadDataGame();  // the table writes its level text when it is shown
    } else {
        for (std::string_view k : games)
            if (!p.HasKey(k)) p.SetString(k, "");
    }
    Navigator& nav = ctx.navigator;
    for (Screen s : {Screen::Home, Screen::Settings, Screen::CardPack, Screen::Table, Screen::RateUs,
                     Screen::MapBoxes, Screen::Daily})
        nav.HideScreen(s);
    OpenFirstScreen();
}

void SceneManager::OpenFirstScreen() {
    const std::optional<int>& startLevel = ctx.start.level;
    Navigator& nav = ctx.navigator;
    if (nav.HasScreen(Screen::Loading) && !startLevel) {
        nav.ShowScreen(Screen::Loading, false);  // ShowLoading(false): a fresh start
        return;
    }
    // A level asked for on the command line opens the table at once; so does every start
    // of a scene without a loading screen. Start-up ends here then.
    Progress& progress = ctx.progress;
    int level = progress.CurrentLevel();
    // A level from the command line wins over the stored one. The first-run level applies only
    // when no last level is stored and the arcade text is empty; Start has already created that
    // key, so its text is tested and not its presence.
    if (startLevel) {
        level = *startLevel;
    } else if (!ctx.prefs.HasKey(keys::LAST_LEVEL_PLAY) &&
               ctx.prefs.GetString(keys::DATA_GAME_ARCADE).empty()) {
        level = kFirstRunTableLevel;
    }
    // An index from outside is pulled into range: with 10 levels, 25 becomes 9 and -1 becomes 0.
    // LevelCount must be at least 1, since clamp needs an upper bound that is not below the lower.
    progress.SetCurrentLevel(std::clamp(level, 0, progress.LevelCount() - 1));
    nav.SetTableSide(true);
    nav.ShowScreen(Screen::Table, false);
    // This has to be set before the call below, because ShowBanner ignores a request to show while
    // it is false.
    StartShowBanner = true;
    const eng::Platform& platform = GetEngine().GetPlatform();
    ShowBanner(platform.ScreenWidth() < platform.ScreenHeight());
}

// ---------------------------------------------------------------- progress and top times

int SceneManager::GetCurrentLevel() const {
    const MapTable& table = ctx.progress.AllMapData();
    auto it = table.find(ctx.progress.CurrentMap());
    // A map with no entry in the table counts as 0 records.
    return it == table.end() ? 0 : int(it->second.size());
}

// ---------------------------------------------------------------- games in progress

void SceneManager::LoadDataGame() {
    const std::string arcade = ctx.prefs.GetString(keys::DATA_GAME_ARCADE);
    if (!arcade.empty()) RestoreArcadeLevel(Split(arcade, '*')[0]);
    const std::string daily = ctx.prefs.GetString(keys::DATA_GAME_DAILY);
    if (!daily.empty()) {
        const std::vector<std::string> fields = Split(daily, '*');
        // The day is the seventh field, so "a*b*c*d*e*f*12" sets CurrentDaily to 12. A shorter
        // text, or a field that is not a number, leaves it as it was.
        if (fields.size() > 6)
            if (auto day = ParseInt(fields[6])) CurrentDaily = *day;
    }
}

// Any mode other than Arcade and Daily reads the classic key. Empty text gives nullopt, so a
// caller that gets a vector can rely on it having a first field.
std::optional<std::vector<std::string>> SceneManager::getDataGameSave(GameMode mode) {
    const std::string_view key = mode == GameMode::Arcade  ? keys::DATA_GAME_ARCADE
                                 : mode == GameMode::Daily ? keys::DATA_GAME_DAILY
                                                           : keys::DATA_GAME_CLASSIS;
    const std::string text = ctx.prefs.GetString(key);
    if (text.empty()) return std::nullopt;
    std::vector<std::string> fields = Split(text, '*');
    // Reading the arcade game has a side effect: it also makes the saved level the current one, if
    // the level exists.
    if (mode == GameMode::Arcade) RestoreArcadeLevel(fields[0]);
    return fields;
}

// The level the arcade text names, when it is a level of the game.
void SceneManager::RestoreArcadeLevel(const std::string& field) {
    const auto level = ParseInt(field);
    if (!level) return;
    // Valid indices run from 0 to LevelCount - 1, so with 10 levels 9 is taken and 10 is refused.
    // A refused level leaves the current one alone and is reported; text that is not a number is
    // dropped silently above.
    if (*level < 0 || *level >= ctx.progress.LevelCount()) {
        ctx.prefs.Store().ReportOnce(keys::DATA_GAME_ARCADE, "prefs: DATA_GAME_ARCADE names level " + field +
                                                                 ", which the game does not have; ignored");
        return;
    }
    ctx.progress.RestoreCurrentLevel(*level);
}

void SceneManager::ClearDataGame() {
    for (std::string_view k : {keys::DATA_GAME_CLASSIS, keys::DATA_GAME_ARCADE, keys::DATA_GAME_DAILY})
        ctx.prefs.DeleteKey(k);
}

void SceneManager::ClearData() {
    // Only the stored text goes; the Progress object in memory is not reset here. SeedKeys finds
    // the key missing at the next Awake and has a new one created.
    ctx.prefs.DeleteKey(keys::USER_DATA);
}

void SceneManager::SetGameMode(int mode) {
    if (ctx.prefs.GetInt(keys::GAME_MODE) != mode) ctx.prefs.SetInt(keys::GAME_MODE, mode);
}

int SceneManager::GetGameMode() const {
    return ctx.prefs.GetInt(keys::GAME_MODE);
}

// ---------------------------------------------------------------- back navigation

void SceneManager::OnButtonBackNativeClick() {
    ctx.navigator.OnButtonBackNativeClick();
}

// ---------------------------------------------------------------- screen shape and banner

void SceneManager::OnScreenSizeChanged(int width, int height) {
    // A size of zero would divide by zero below, so such a report changes nothing.
    if (width <= 0 || height <= 0) return;
    const float a = float(width) / float(height), b = float(height) / float(width);
    // a and b are inverse ratios, so one test serves both orientations. The narrowest shape is
    // tested first, because it would pass the second test too: 1080x2160 gives 0.5 and sets
    // IsS8_2, 1080x1920 gives 0.5625 and sets IsS8_1, 1536x2048 gives 0.75 and sets IsS8_3. These
    // limits are exact in binary, so the equality test is reliable; other shapes set no flag. A
    // window that changes shape can end up with several set.
    if (a <= 0.5f || b <= 0.5f)
        IsS8_2 = true;
    else if (a <= 0.5625f || b <= 0.5625f)
        IsS8_1 = true;
    else if (a == 0.75f || b == 0.75f)
        IsS8_3 = true;
    // A square screen counts as landscape here and in the banner call below.
    ReferenceResolution = width < height ? eng::Vec2{800, 1280} : eng::Vec2{1280, 800};
    ShowBanner(width < height);
}

bool SceneManager::AdsDisabled() const {
    return ctx.prefs.IsAdsDisable();
}

void SceneManager::ShowBanner(bool isNormal) {
    // Only requests to show are held back before start-up is over; a request to hide goes through.
    // The early return also leaves lastBanner unchanged.
    if (isNormal && !StartShowBanner) return;
    const eng::Platform& platform = GetEngine().GetPlatform();
    AdsService* ads = ctx.ads;
    // A player who switched adverts off gets no banner back from a rotation either.
    if (isNormal && platform.ScreenWidth() < platform.ScreenHeight() && !AdsDisabled()) {
        if (ads) ads->ShowBanner();
        checkHide = false;
    } else {
        if (ads) ads->HideBanner();
        checkHide = true;
    }
    _preTimeCheckHide = 0;
    // This keeps what was asked for, not what happened: a request to show on a wide screen hides
    // the banner but is remembered as true. OnHideIntertitialBanner repeats the request, and the
    // screen is measured afresh then.
    lastBanner = isNormal;
}

// ---------------------------------------------------------------- timed interstitial

void SceneManager::Update() {
    if (!isShowInterstitial) {
        _preTimeShowAds += Time().deltaTime;  // game time: frozen while an advert shows
        // The tolerance keeps rounding in the summed frame times from delaying the moment by a
        // frame: 5400 frames of 1/60 s make up the 90 s. Once the flag is set the clock stands
        // still until an advert has closed.
        if (_preTimeShowAds + eng::Scheduler::kEpsilon >= TimeShowInterstitial) {
            isShowInterstitial = true;
            _preTimeShowAds = 0;
        }
    }
    OnLoadIntertitialBannerSuccess();
}

void SceneManager::ShowIntertitialBanner() {
    // The flag is refreshed first, so the test below does not rest on the answer from the last
    // Update. Leaving early keeps isShowInterstitial set: an advert that is due stays due for the
    // next call.
    OnLoadIntertitialBannerSuccess();
    if (!isLoadBanner || !isShowInterstitial || AdsDisabled()) return;
    AdsService* ads = ctx.ads;
    if (!ads) return;
    // The banner is hidden through the service and not through ShowBanner(false), which would
    // overwrite lastBanner, the request to be repeated when the advert closes.
    ads->HideBanner();
    // The advert's close ends the interval, so at most one timed advert shows per 90 s.
    eng::Handle<SceneManager> self(this);
    // The callback may run much later, so it holds a handle and does nothing if this manager is
    // gone by then.
    ads->ShowInterstitial(
        [self] {
            if (self) self->OnHideIntertitialBanner();
        },
        nullptr);
}

void SceneManager::OnHideIntertitialBanner() {
    ShowBanner(lastBanner);
    isLoadBanner = false;
    // Clearing this starts the clock again, from 0, since Update reset the count when the interval
    // ran out.
    isShowInterstitial = false;
    LoadNewIntertitialBanner();
}

void SceneManager::LoadNewIntertitialBanner() {
    // The ads manager already asks for the next advert after every show; the flag follows it.
    OnLoadIntertitialBannerSuccess();
}

void SceneManager::OnLoadIntertitialBannerSuccess() {
    isLoadBanner = ctx.ads && ctx.ads->IsAvailableInterstitialAds();
}

// ---------------------------------------------------------------- resources

const char* SceneManager::ObjectManagerName(ObjectManager o) {
    switch (o) {
        case ObjectManager::MainMenu:
            return "MainMenu";
        case ObjectManager::Message:
            return "Message";
        case ObjectManager::PlayGame:
            return "PlayGame";
        case ObjectManager::Option:
            return "Option";
    }
    return "";
}

// The slot `previous` holds one node at a time: the old one is destroyed before the new one is
// made. Scenes and dialogs have separate slots, so opening a dialog leaves the scene standing.
eng::Node* SceneManager::CreateFromResource(ObjectManager nameObj, TypeInit typeInit, eng::Vec2 size,
                                            eng::NodeHandle& previous) {
    if (eng::Node* old = previous.Get()) GetEngine().Destroy(old);
    // Cleared before loading, so a missing prefab leaves an empty slot and not a handle to the
    // destroyed node.
    previous = {};
    eng::Node* copy =
        GetEngine().Prefabs().Instantiate(std::string("Prefabs/") + ObjectManagerName(nameObj), &GetNode());
    if (!copy) return nullptr;  // a missing resource is the content's fault; the log says which
    copy->SetScale(1.f);
    copy->SetSize(size);
    // With Delays the copy keeps the position its prefab gave it.
    if (typeInit == TypeInit::Immediately) copy->SetPosition({0, 0});
    previous = copy->Handle();
    return copy;
}

eng::Node* SceneManager::InitGameScene(ObjectManager nameObj, TypeInit typeInit) {
    return CreateFromResource(nameObj, typeInit, {800, 1280}, preScene);
}

eng::Node* SceneManager::InitDialog(ObjectManager nameObj, TypeInit typeInit) {
    const eng::Platform& p = GetEngine().GetPlatform();
    // The dialog takes the screen's proportions: with widthSize 800, a 1080x1920 screen gives
    // about 800x1422. widthSize starts at 0 and must be set beforehand, or the dialog has no size.
    // The fallback of 1 avoids dividing by a zero width.
    const float ratio = p.ScreenWidth() > 0 ? float(p.ScreenHeight()) / float(p.ScreenWidth()) : 1.f;
    return CreateFromResource(nameObj, typeInit, {widthSize, widthSize * ratio}, preDialog);
}

// ---------------------------------------------------------------- settings and customisation keys

void SceneManager::ChangeOrient() {
    ctx.prefs.SetInt(keys::ORIENT_MODE, ctx.prefs.GetInt(keys::ORIENT_MODE) == 0 ? 1 : 0);
}
int SceneManager::getOrient() const {
    return ctx.prefs.GetInt(keys::ORIENT_MODE);
}
int SceneManager::GetHandMode() const {
    return ctx.prefs.GetInt(keys::HAND_MODE);
}
void SceneManager::SetHand(int isLeft) {
    // Stored before anyone is told, so a listener that calls GetHand sees the new value.
    ctx.prefs.SetInt(keys::ISLEFT, isLeft);
    std::erase_if(handListeners_, [](const HandListener& l) { return !l.owner.Alive(); });
    // The loop runs over a copy because adding to the member vector could move its elements.
    // Owners are checked again at each call, since one listener may destroy the owner of a later
    // one. The number and the flag run opposite ways: 0 passes true, the seeded 1 passes false.
    const std::vector<HandListener> listeners = handListeners_;  // a listener may add another
    for (const HandListener& l : listeners)
        if (l.owner.Alive()) l.fn(isLeft == 0);
}
void SceneManager::AddHandListener(std::function<void(bool left)> fn, eng::Owner owner) {
    // A new listener is not called with the present hand; it hears of the next SetHand.
    handListeners_.push_back({std::move(fn), std::move(owner)});
}
int SceneManager::GetHand() const {
    return ctx.prefs.GetInt(keys::ISLEFT);
}
int SceneManager::GetCardBack() const {
    return ctx.prefs.GetInt(keys::CARD_BACK);
}
void SceneManager::SetCardBack(int back) {
    ctx.prefs.SetInt(keys::CARD_BACK, back);
}
int SceneManager::GetCardFace() const {
    return ctx.prefs.GetInt(keys::CARD_FACE);
}
void SceneManager::SetCardFace(int face) {
    if (GetCardFace() != face) ctx.prefs.SetInt(keys::CARD_FACE, face);
}
int SceneManager::GetBackGround() const {
    return ctx.prefs.GetInt(keys::BACK_GROUND);
}
void SceneManager::SetBackGround(int bg) {
    if (GetBackGround() != bg) ctx.prefs.SetInt(keys::BACK_GROUND, bg);
}
int SceneManager::GetCardPackNum() const {
    return ctx.prefs.GetInt(keys::CB_REWARD);
}
int SceneManager::GetBGNum() const {
    return ctx.prefs.GetInt(keys::BG_REWARD);
}
int SceneManager::GetCardFaceNum() const {
    return ctx.prefs.GetInt(keys::CF_REWARD);
}
// This takes no value: it adds one to the stored count, so 3 becomes 4. The two counters below
// work the same way, each on its own key.
void SceneManager::SetCardPackNum() {
    ctx.prefs.SetInt(keys::CB_REWARD, GetCardPackNum() + 1);
}
void SceneManager::SetBGNum() {
    ctx.prefs.SetInt(keys::BG_REWARD, GetBGNum() + 1);
}
void SceneManager::SetCardFaceNum() {
    ctx.prefs.SetInt(keys::CF_REWARD, GetCardFaceNum() + 1);
}

}  // namespace rf
