/*
 * Runs the win animation as a chain of tween completions. Play resets and calls PlaceNext, each
 * landing calls it again, and once the cards are out Circle starts the second moves together, the
 * last of which leads to Finish. run_ ties a callback to the run that made it, and isDraw is
 * tested before each new step.
 */
#include "game/table/rectange_anim.h"

#include <string>

#include "game/dialogs/audio_controller.h"
#include "game/table/play_game_controller.h"
#include "game/table/play_game_view.h"

namespace rf {

void AnimEnd::Awake() {
    // "Card (12)" -> 12: the third field when split at ' ', '(' and ')'.
    const std::string& name = GetNode().Name();
    const size_t open = name.find('(');
    const size_t close = name.find(')', open);
    // A name without parentheses leaves Stt as it was. For "Card (12)" open is 5 and close is 8,
    // so substr(6, 2) yields 12.
    if (open != std::string::npos && close != std::string::npos)
        Stt = std::stoi(name.substr(open + 1, close - open - 1));
}

void AnimEnd::OnEnable() {
    if (!table) return;
    if (auto* img = GetNode().GetComponent<eng::Image>()) img->SetSprite(table->FaceSprite(Stt));
    GetNode().SetWorldPosition(table->view->TargetDrop->WorldPosition());
}

void RectangeAnim::Play(eng::Vec2 center) {
    Reset();
    Center = center;
    ListPos = {eng::Vec2{center.x, center.y + Radius}, eng::Vec2{center.x + Radius, center.y},
               eng::Vec2{center.x, center.y - Radius}, eng::Vec2{center.x - Radius, center.y}};
    PlaceNext();
}

void RectangeAnim::Reset() {
    // Callbacks hold the run number they started with, so raising it makes those of the previous
    // run do nothing.
    ++run_;
    for (eng::Node* c : cards) GetEngine().Tweens().Cancel(*c);
    for (auto& l : ListResult) l.clear();
    index = 0;
    isDraw = true;
}

void RectangeAnim::PlaceNext() {
    if (!isDraw) return;
    if (index >= int(cards.size())) {
        Circle();
        return;
    }
    const int i = index++;
    eng::Node& card = *cards[size_t(i)];
    card.SetAsLastSibling();  // depth -i: each card lands on the ones before
    // Card 5 goes to point 5 % 4 = 1, the right one; 52 cards give 13 to a point.
    ListResult[size_t(i % 4)].push_back(i);
    PlaySound(ctx, "card_appear");
    const uint64_t run = run_;
    GetEngine().Tweens().MoveWorld(card, ListPos[size_t(i % 4)], TimeMove).OnComplete([this, run] {
        if (run == run_) PlaceNext();
    });
}

void RectangeAnim::Circle() {
    if (!isDraw) return;
    const uint64_t run = run_;
    // Dealing starts at point 0, so no other group is longer than this one.
    const size_t groupSize = ListResult[0].size();
    for (size_t j = 0; j < groupSize; ++j) {
        for (size_t g = 0; g < 4; ++g) {
            if (j >= ListResult[g].size()) continue;
            eng::Node& card = *cards[size_t(ListResult[g][j])];
            card.SetAsLastSibling();  // depth -j: later cards of a group lie on the earlier
            PlaySound(ctx, "card_appear");
            auto& tw = GetEngine().Tweens().MoveWorld(card, ListPos[(g + 1) % 4], CircleTime(int(j)));
            tw.Ease(eng::Ease::InOutQuad);
            // With 52 cards this is j = 12, started last and taking 1.78 s, the longest time.
            if (g == 3 && j + 1 == ListResult[3].size())
                tw.OnComplete([this, run] {
                    if (run == run_) Finish();
                });
        }
    }
}

void RectangeAnim::Finish() {
    // State is ready for a new run before onFinished, which may call Play.
    for (auto& l : ListResult) l.clear();
    isDraw = true;
    index = 0;
    if (onFinished) onFinished();
}

}  // namespace rf
