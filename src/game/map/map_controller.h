// The map boxes screen: one map of twenty level buttons at a time in one of two boxes that
// slide sideways to change maps (swipes, arrow keys, the arrow buttons), a mini-map of the
// maps, and a way back home. Any open level starts on the table from here.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "game/core/game_context.h"
#include "game/core/map_data.h"

namespace rf {

class MapBoxController;
struct MapView;

class MapController final : public eng::Behaviour {
public:
    MapController(GameContext& ctx, std::unique_ptr<MapView> view);
    ~MapController() override;
    // Builds the map boxes screen (hidden) under `parent` with `maps` maps.
    static MapController& Build(GameContext& ctx, eng::Node* parent, int maps);

    GameContext& ctx;

    // ---- designer references and values
    MapView* view = nullptr;
    eng::CanvasGroup* Map = nullptr;
    MapBoxController* MapBox1 = nullptr;
    MapBoxController* MapBox2 = nullptr;
    std::vector<eng::Node*> MiniMap;  // one per map; only the shown map's is on
    float TimeTween = 0.2f;
    int OffSet = 3;  // canvas units a touch travels to count as a swipe
    float SlidePos = 2000;

    // ---- state
    int _currentLevel = 0;  // the map shown, from 1
    eng::Vec2 positon;
    bool isTouch = true;
    bool _isTouch = false;
    std::map<int, std::vector<int>> dataReward;
    bool IsShowing = false;
    int CurrentLevelUnlock = 0;
    bool isShowMap1 = true;
    bool isBlockClick = false;
    bool _isLeft = false;

    void Awake() override;
    void Start() override;
    void Update() override;  // swipes

    void ShowMap();
    void HideMap();
    void OnChangeMapClick(bool isRight);  // true: the next map
    void OnBackClick();
    int CheckCurrentMap();
    void InitData();
    void ApplyLayout();

    int MapCount() const;  // maps in the progress table
    MapBoxController* ShownBox() const { return isShowMap1 ? MapBox1 : MapBox2; }

private:
    const std::vector<MapData>& RecordsOf(int map) const;
    void OnKey(const std::string& key);
    void OnSlideDone();
    void ShowMiniMap(int map);
    void UpdateArrows();
    bool wasDown_ = false;
    eng::InvokeId touchCall_ = 0;
    std::unique_ptr<MapView> ownedView_;
};

}  // namespace rf
