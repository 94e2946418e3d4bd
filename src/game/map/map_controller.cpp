// Sections: life cycle -> showing and filling -> changing maps -> input.
#include "game/map/map_controller.h"

#include <algorithm>
#include <charconv>

#include "game/core/pref_keys.h"
#include "game/core/prefs.h"
#include "game/core/safe_area.h"
#include "game/core/scene_manager.h"
#include "game/dialogs/audio_controller.h"
#include "game/map/level_controller.h"
#include "game/map/map_box_controller.h"
#include "game/map/map_view.h"

namespace rf {
namespace {

// Empty pieces are kept, so "a;;b" gives three and an empty text gives one empty piece. The result
// is therefore never empty, which lets ParseRewards read fields[0] unchecked. The pieces are views
// into `s` and must not outlive its text.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (true) {
        const size_t next = s.find(sep, at);
        out.push_back(s.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) return out;
        at = next + 1;
    }
}

// The whole text has to be a number. "12x" returns false although `out` has already been set to
// 12, so callers must look at the result before using the value.
bool ToInt(std::string_view s, int& out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

// "REWARD_DATA": entries split by ";", fields by "-"; the first field is the level number,
// the non-empty others its reward values. Entries that don't read are left out.
std::map<int, std::vector<int>> ParseRewards(std::string_view text) {
    std::map<int, std::vector<int>> out;
    for (std::string_view entry : Split(text, ';')) {
        if (entry.empty()) continue;
        const auto fields = Split(entry, '-');
        int key = 0;
        if (!ToInt(fields[0], key)) continue;
        std::vector<int> values;
        bool ok = true;
        for (size_t i = 1; i < fields.size(); ++i) {
            // A doubled or trailing "-" adds no value: "5-10--20" reads as level 5 with 10 and 20.
            if (fields[i].empty()) continue;
            int v = 0;
            ok = ok && ToInt(fields[i], v);
            values.push_back(v);
        }
        // One bad field drops the whole entry, so "5-10;7-x" keeps only level 5. When a level
        // number comes twice, the later entry replaces the earlier one.
        if (ok) out[key] = std::move(values);
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- life cycle

MapController::MapController(GameContext& c, std::unique_ptr<MapView> v)
    : ctx(c), view(v.get()), ownedView_(std::move(v)) {}

// Defined here because the header only declares MapView, and deleting it through the unique_ptr
// needs the full type.
MapController::~MapController() = default;

MapController& MapController::Build(GameContext& ctx, eng::Node* parent, int maps) {
    auto view = std::make_unique<MapView>();
    view->Build(ctx, parent, maps);
    // Taken before the unique_ptr is moved into the component. The move hands over ownership but
    // leaves the MapView where it is, so `v` stays valid below.
    MapView& v = *view;
    auto& map = v.root->AddComponent<MapController>(ctx, std::move(view));
    map.MapBox1 = v.box1.controller;
    map.MapBox2 = v.box2.controller;
    map.MiniMap = v.miniDots;
    return map;
}

// A map without records gets one shared empty list, so the returned reference is valid either way.
// MapBoxController::InitData then blocks all of that box's buttons.
const std::vector<MapData>& MapController::RecordsOf(int map) const {
    static const std::vector<MapData> kNone;
    const MapTable& table = ctx.progress.AllMapData();
    auto it = table.find(map);
    return it == table.end() ? kNone : it->second;
}

void MapController::Awake() {
    if (!Map) Map = GetNode().GetCanvasGroup();
}

void MapController::Start() {
    if (view) {
        view->backBtn.button->AddListener([this] { OnBackClick(); }, this);
        view->leftArrow.button->AddListener(
            [this] {
                // OnChangeMapClick does not check the range itself, so each way into it has to
                // test the bounds first.
                if (_currentLevel > 1) OnChangeMapClick(false);
            },
            this);
        view->rightArrow.button->AddListener(
            [this] {
                if (_currentLevel < MapCount()) OnChangeMapClick(true);
            },
            this);
        view->safeArea->onFitted = [this] { ApplyLayout(); };
    }
    GetEngine().GetInput().AddKeyListener([this](const std::string& key) { OnKey(key); }, this);
    GetEngine().AddCanvasListener([this](const eng::CanvasInfo&) { ApplyLayout(); }, this);
    // The buttons are made before ApplyLayout, since the layout arranges just those already in
    // each box's list.
    if (MapBox1) MapBox1->MakeButtons();
    if (MapBox2) MapBox2->MakeButtons();
    ApplyLayout();
    ScreenOps ops;
    // An exact comparison: a screen at any alpha below 1 does not count as open.
    ops.isOpen = [this] { return Map->Alpha() == 1.f; };
    ops.hide = [this] { HideMap(); };
    ops.show = [this](bool) { ShowMap(); };
    ops.rememberedPlayGame = [] { return false; };
    ctx.navigator.RegisterScreen(Screen::MapBoxes, std::move(ops), this);
}

// The smaller count wins, so a config of 10 maps with records for 5 gives 5, and the arrows and
// swipes stop there.
int MapController::MapCount() const {
    const int inTable = int(ctx.progress.AllMapData().size());
    return std::min(ctx.progress.Config().MapNumber, inTable);
}

// ---------------------------------------------------------------- showing and filling

void MapController::ShowMap() {
    Map->Show(true);
    GetNode().SetPosition({0, 0});
    GetNode().SetAsLastSibling();
    InitData();
    // Needs InitData first, which works out _currentLevel.
    ShowMiniMap(_currentLevel);
    // A call left over from an earlier showing is dropped, so at most one is pending to turn
    // _isTouch on.
    if (touchCall_) CancelInvoke(touchCall_);
    touchCall_ = Invoke(
        [this] {
            touchCall_ = 0;
            _isTouch = true;
        },
        0.5);
    IsShowing = true;
    // The canvas may have changed since SlidePos was last worked out. This runs after InitData so
    // that the waiting box is moved to the fresh distance.
    ApplyLayout();
    if (ctx.audio && !ctx.audio->IsPlaying("menu")) ctx.audio->Play("menu", true, 0);
}

void MapController::HideMap() {
    Map->Show(false);
    GetNode().SetPosition({10000, 10000});
    IsShowing = false;
    isTouch = true;
    _isTouch = false;
}

void MapController::InitData() {
    dataReward = ParseRewards(ctx.prefs.GetString(keys::REWARD_DATA));
    const int m = CheckCurrentMap();
    _currentLevel = m;
    isShowMap1 = true;
    // Every showing starts afresh with MapBox1 in the middle and MapBox2 waiting on the right with
    // the next map. With 5 maps, m = 3 puts map 4 there. OnChangeMapClick fills the incoming box
    // again in any case, so this is only what it holds until then.
    MapBox1->InitData(m, RecordsOf(m));
    const int maps = MapCount();
    if (m < maps)
        MapBox2->InitData(m + 1, RecordsOf(m + 1));
    else if (m >= 2)
        MapBox2->InitData(maps, RecordsOf(maps));  // the frontier is on the last map
    MapBox1->GetNode().SetPosition({0, MapBox1->GetNode().Position().y});
    MapBox2->GetNode().SetPosition({SlidePos, MapBox2->GetNode().Position().y});
    UpdateArrows();
}

// Finds the first record whose score is 0, in table order, and returns its map. If map 1 is fully
// scored and map 2 has its first 0 at record 6, the result is 2 and CurrentLevelUnlock becomes 6.
int MapController::CheckCurrentMap() {
    CurrentLevelUnlock = ctx.progress.Config().LevelPerMap - 1;
    const MapTable& table = ctx.progress.AllMapData();
    for (const auto& [map, records] : table)
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].Score == 0) {
                CurrentLevelUnlock = int(i);
                return map;
            }
    return int(table.size()) - 1;
}

void MapController::ShowMiniMap(int map) {
    // Maps count from 1 and dots from 0, so map 3 lights dot 2 and turns the others off.
    for (size_t i = 0; i < MiniMap.size(); ++i) MiniMap[i]->SetActive(int(i) == map - 1);
}

void MapController::UpdateArrows() {
    if (!view) return;
    view->leftArrow.node->SetActive(_currentLevel > 1);
    view->rightArrow.node->SetActive(_currentLevel < MapCount());
}

void MapController::ApplyLayout() {
    if (!view) return;
    MapView::Flags f;
    const eng::CanvasInfo& c = GetEngine().Canvas();
    SceneManager* scene = ctx.scene;
    f.landscape = c.landscape;
    // Without a scene manager the flags keep their defaults.
    if (scene) {
        f.s8_1 = scene->IsS8_1;
        f.s8_2 = scene->IsS8_2;
        f.s8_3 = scene->IsS8_3;
    }
    f.bannerRoom = !c.landscape && !ctx.prefs.IsAdsDisable();
    view->Layout(c, f);
    // The box off screen waits just past the edge, so a slide reads as one page pushing the
    // next in rather than two boxes far apart.
    SlidePos = c.width + 60;
    // During a slide the tweens own both positions, so neither box is touched. Otherwise the
    // waiting box keeps its side and takes the new distance: on a canvas widened from 800 to 1280,
    // a box at -860 goes to -1340.
    if (!isBlockClick) {
        MapBoxController* waiting = isShowMap1 ? MapBox2 : MapBox1;
        eng::Node& w = waiting->GetNode();
        w.SetPosition({w.Position().x < 0 ? -SlidePos : SlidePos, w.Position().y});
    }
}

// ---------------------------------------------------------------- changing maps

void MapController::OnChangeMapClick(bool isRight) {
    if (isBlockClick) return;
    // Held until OnSlideDone. A second change in mid-slide would start new tweens on boxes that
    // are still moving.
    isBlockClick = true;
    _isLeft = !isRight;
    MapBoxController* shown = isShowMap1 ? MapBox1 : MapBox2;
    MapBoxController* other = isShowMap1 ? MapBox2 : MapBox1;
    _currentLevel += isRight ? 1 : -1;
    eng::Node& v = shown->GetNode();
    eng::Node& w = other->GetNode();
    // The incoming box may be resting on the wrong side from an earlier change, so it is put on
    // the side it enters from. For the next map it goes from SlidePos to 0 while the shown one
    // goes from 0 to -SlidePos.
    w.SetPosition({isRight ? SlidePos : -SlidePos, w.Position().y});
    eng::Tweens& tweens = GetEngine().Tweens();
    tweens.Move(v, {isRight ? -SlidePos : SlidePos, v.Position().y}, TimeTween)
        .Ease(eng::Ease::OutQuad)
        .OnComplete([this] { OnSlideDone(); });
    // Filled while still past the edge, so the new map's buttons are in place when the box comes
    // into view.
    other->InitData(_currentLevel, RecordsOf(_currentLevel));
    tweens.Move(w, {0, w.Position().y}, TimeTween).Ease(eng::Ease::OutQuad).OnComplete([this] {
        OnSlideDone();
    });
    PlaySound(ctx, "card_appear");
    // Flipped only after `shown` and `other` have been picked from the old value. From here on
    // ShownBox names the incoming box.
    isShowMap1 = !isShowMap1;
    ShowMiniMap(_currentLevel);
    UpdateArrows();
}

// Both tweens of a slide end here. The second call sets the same two flags again and changes
// nothing.
void MapController::OnSlideDone() {
    _isTouch = true;
    isBlockClick = false;
}

void MapController::OnBackClick() {
    PlaySound(ctx, "button");
    ctx.navigator.OnButtonBackNativeClick();
}

// ---------------------------------------------------------------- input

void MapController::OnKey(const std::string& key) {
    // The key listener stays registered while the screen is hidden, so hidden presses are turned
    // away here.
    if (!IsShowing) return;
    // As designed: the right arrow brings the previous map in, the left one the next, the
    // way a swipe in that direction would.
    if (key == "Right" && _currentLevel > 1)
        OnChangeMapClick(false);
    else if (key == "Left" && _currentLevel < MapCount())
        OnChangeMapClick(true);
}

void MapController::Update() {
    eng::Input& input = GetEngine().GetInput();
    const bool down = input.PointerIsDown();
    if (!IsShowing) {
        // Followed even while hidden, so a touch already down when the screen opens is not taken
        // for a new press.
        wasDown_ = down;
        return;
    }
    if (down && !wasDown_) positon = input.PointerPosition();
    // A swipe is judged once, on release, by the distance from where the touch began. From x = 400
    // to 390, dx is -10 and the next map comes in.
    if (!down && wasDown_ && _isTouch && isTouch) {
        const float dx = input.PointerPosition().x - positon.x;
        if (dx >= float(OffSet) && _currentLevel >= 2) {
            // Closes swipes until OnSlideDone opens them again.
            _isTouch = false;
            OnChangeMapClick(false);
        } else if (dx < -float(OffSet) && _currentLevel < MapCount()) {
            _isTouch = false;
            OnChangeMapClick(true);
        }
    }
    // Must come last: the press and release tests above compare this frame with the previous one.
    wasDown_ = down;
}

}  // namespace rf
