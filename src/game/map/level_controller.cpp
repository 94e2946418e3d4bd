#include "game/map/level_controller.h"

#include "game/core/menu_widgets.h"
#include "game/dialogs/audio_controller.h"
#include "game/map/map_controller.h"

namespace rf {
namespace {

void SetAlpha(eng::Image* img, float a) {
    if (img) img->SetAlpha(a);
}

}  // namespace

void LevelController::Awake() {
    if (!ButtonLevel) ButtonLevel = GetNode().GetComponent<eng::Button>();
}

void LevelController::Start() {
    if (ButtonLevel) ButtonLevel->AddListener([this] { OnThisLevelClick(); }, this);
}

void LevelController::InitData(const MapData& record, int index) {
    mapData = record;
    Level = index;
    Star = record.Star;
    IsLock = record.IsLock;
    if (Main) {
        Main->SetSprite(IsLock ? Block : UnBlock);
        Main->SetColor(IsLock ? ui::kLockedGrey : ui::kWhite);
    }
    if (ButtonLevel) ButtonLevel->SetInteractable(true);

    if (index % 5 == 4) {
        if (record.Score == 0 || IsLock) {
            SetAlpha(Gift, 1);
            if (GiftBlock) GiftBlock->SetActive(false);
        } else {
            if (GiftBlock) GiftBlock->SetActive(true);
            SetAlpha(GiftBg, 0);
            SetAlpha(GiftFace, 0);
            SetAlpha(GiftBack, 0);
            ShowGiftPreview();
            SetAlpha(Gift, 0);
        }
    } else {
        if (GiftBlock) GiftBlock->SetActive(false);
        SetAlpha(Gift, 0);
    }

    for (eng::Text* slot : LevelText) slot->SetValue("");
    if (lockIcon) lockIcon->SetActive(IsLock);
    if (IsLock) {
        if (StageText) StageText->SetAlpha(0);
        for (eng::Image* st : StarList) st->SetAlpha(0);
        return;
    }
    for (size_t i = 0; i < StarList.size(); ++i) {
        StarList[i]->SetAlpha(1);
        StarList[i]->SetSprite(StarSprite[int(i) < Star ? i : i + 3]);
    }
    if (StageText) StageText->SetAlpha(1);
    const std::string number = std::to_string(index + 1);
    for (size_t i = 0; i < number.size() && i < LevelText.size(); ++i)
        LevelText[i]->SetValue(Number[size_t(number[i] - '0')]);
    CenterDigits();
}

void LevelController::ShowGiftPreview() {
    MapController* map = ctx.map;
    if (!map) return;
    auto it = map->dataReward.find(Level + 1);
    if (it == map->dataReward.end() || it->second.empty() || it->second.size() > 3) return;
    // 998: a card back, 999: a card face set, 1000: a table background; the quotient picks it.
    auto show = [](eng::Image* img, const std::string& sprite) {
        if (!img) return;
        img->SetSprite(sprite);
        img->SetAlpha(1);
    };
    for (int value : it->second) {
        if (value == 0) continue;
        if (value % 998 == 0)
            show(GiftBack, "card/back/" + std::to_string(value / 998));
        else if (value % 999 == 0)
            show(GiftFace, "card/face/" + std::to_string(value / 999) + "/51");
        else if (value % 1000 == 0)
            show(GiftBg, "bg/" + std::to_string(value / 1000));
    }
}

std::vector<std::string> LevelController::Digits() const {
    std::vector<std::string> out;
    for (const eng::Text* slot : LevelText) out.push_back(slot->Value());
    return out;
}

void LevelController::CenterDigits() {
    int used = 0;
    for (const eng::Text* slot : LevelText) used += slot->Value().empty() ? 0 : 1;
    const float start = -float(used - 1) * digitWidth_ * 0.5f;
    for (size_t i = 0; i < LevelText.size(); ++i) {
        eng::Node& n = LevelText[i]->GetNode();
        n.SetPosition({start + float(i) * digitWidth_, n.Position().y});
    }
}

void LevelController::setBlock() {
    for (eng::Image* st : StarList) st->SetAlpha(0);
    SetAlpha(Gift, 0);
    if (GiftBlock) GiftBlock->SetActive(false);
    if (StageText) StageText->SetAlpha(0);
    for (eng::Text* slot : LevelText) slot->SetValue("");
    if (ButtonLevel) ButtonLevel->SetInteractable(false);
}

void LevelController::OnThisLevelClick() {
    PlaySound(ctx, "button");
    if (IsLock) return;
    if (ctx.map) ctx.map->isTouch = true;
    // Through the fader like every way onto the table: the level becomes the one to play,
    // the map goes under the cover, and the table deals this level's board (a save of
    // another level is refused and a new game dealt). The marker waits on it, so a win
    // walks on from here.
    ctx.navigator.EnterTable(Level, GameMode::Arcade);
}

void LevelController::Arrange(eng::Vec2 cell, bool compact) {
    const float top = cell.y * 0.5f, bottom = -cell.y * 0.5f;
    if (StageText) StageText->GetNode().SetPosition({0, top - (compact ? 30.f : 34.f)});
    const float digitY = compact ? 8.f : 12.f;
    const float font = compact ? 46.f : 56.f;
    digitWidth_ = font * 0.6f;
    for (eng::Text* slot : LevelText) {
        slot->SetFontSize(font);
        slot->GetNode().SetPosition({slot->GetNode().Position().x, digitY});
        slot->GetNode().SetSize({digitWidth_ + 6, font + 8});
    }
    CenterDigits();
    const float starSize = compact ? 30.f : 36.f;
    const float starGap = compact ? 32.f : 38.f;
    for (size_t i = 0; i < StarList.size(); ++i) {
        eng::Node& st = StarList[i]->GetNode();
        st.SetPosition({(float(i) - 1) * starGap, bottom + (compact ? 28.f : 34.f) + (i == 1 ? -2.f : 2.f)});
        st.SetSize({starSize, starSize});
    }
    // The gift sits on the button's corner like a badge, clear of the caption: over the top
    // edge where the rows stand apart (landscape), over the side edge where they don't.
    const eng::Vec2 corner =
        compact ? eng::Vec2{cell.x * 0.5f - 12, top + 4} : eng::Vec2{cell.x * 0.5f - 6, top - 16};
    if (Gift) Gift->GetNode().SetPosition(corner);
    if (GiftBlock) GiftBlock->SetPosition(corner);
    if (lockIcon) lockIcon->SetPosition({0, compact ? 4.f : 8.f});
}

}  // namespace rf
