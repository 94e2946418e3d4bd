/*
 * Answers questions about looks straight from Prefs, keeping no copy, so a read sees what was last
 * stored. Setters and unlocks write their keys first and then call Changed, so a listener that
 * reads back gets the new state. Card backs have two sources of being open, the catalogue counter
 * and a flag for each back, while faces and backgrounds have the counter alone. Indexes are
 * checked against the list both when stored and when read.
 */
#include "game/core/looks.h"

#include <algorithm>

#include "content/economy_config.h"
#include "game/core/pref_keys.h"
#include "game/core/prefs.h"

namespace rf {
namespace {

std::string_view CounterKey(Catalogue c) {
    switch (c) {
        case Catalogue::CardBack: return keys::CB_REWARD;
        case Catalogue::CardFace: return keys::CF_REWARD;
        case Catalogue::BackGround: return keys::BG_REWARD;
    }
    return keys::CB_REWARD;
}

// An index outside the list becomes 0, not the nearest end: with a count of 5, both -1 and 5 give
// 0.
int InList(int v, int count) {
    return v >= 0 && v < count ? v : 0;
}

}  // namespace

int Looks::Count(Catalogue c) {
    switch (c) {
        case Catalogue::CardBack: return kCardBackCount;
        case Catalogue::CardFace: return kCardFaceCount;
        case Catalogue::BackGround: return kBackgroundCount;
    }
    return 0;
}

const char* Looks::Name(Catalogue c) {
    switch (c) {
        case Catalogue::CardBack: return "CardPack";
        case Catalogue::CardFace: return "CardFace";
        case Catalogue::BackGround: return "BackGround";
    }
    return "";
}

// ---------------------------------------------------------------- worn looks

int Looks::CardBack() const {
    return InList(prefs_.GetInt(keys::FOCUS_CARD), kCardBackCount);
}
int Looks::CardFace() const {
    return InList(prefs_.GetInt(keys::CARD_FACE), kCardFaceCount);
}
int Looks::Background() const {
    return InList(prefs_.GetInt(keys::BACK_GROUND), kBackgroundCount);
}

int Looks::Chosen(Catalogue c) const {
    switch (c) {
        // Reads the catalogue's own key, while CardBack() reads the popup's; SetCardBack keeps the
        // two equal.
        case Catalogue::CardBack: return InList(prefs_.GetInt(keys::CARD_BACK), kCardBackCount);
        case Catalogue::CardFace: return CardFace();
        case Catalogue::BackGround: return Background();
    }
    return 0;
}

std::string Looks::BackSprite(int back) {
    return "card/back/" + std::to_string(InList(back, kCardBackCount));
}
std::string Looks::FaceSprite(int set, int value) {
    // The set falls back to 0, but the value is clamped to the nearest end, so 60 draws 51.
    return "card/face/" + std::to_string(InList(set, kCardFaceCount)) + "/" + std::to_string(std::clamp(value, 0, 51));
}
std::string Looks::BackgroundSprite(int background) {
    return "bg/" + std::to_string(InList(background, kBackgroundCount));
}
std::string Looks::BackSprite() const {
    return BackSprite(CardBack());
}
std::string Looks::FaceSprite(int value) const {
    return FaceSprite(CardFace(), value);
}
std::string Looks::BackgroundSprite() const {
    return BackgroundSprite(Background());
}

// ---------------------------------------------------------------- choosing

void Looks::SetCardBack(int back) {
    back = InList(back, kCardBackCount);
    // Written without comparing first: the two keys may differ in the store, and writing both
    // brings them back in line.
    prefs_.SetMany({}, {{std::string(keys::CARD_BACK), back}, {std::string(keys::FOCUS_CARD), back}});
    Changed();
}

void Looks::SetCardFace(int face) {
    if (prefs_.GetInt(keys::CARD_FACE) == face) return;
    prefs_.SetInt(keys::CARD_FACE, InList(face, kCardFaceCount));
    Changed();
}

void Looks::SetBackGround(int background) {
    if (prefs_.GetInt(keys::BACK_GROUND) == background) return;
    prefs_.SetInt(keys::BACK_GROUND, InList(background, kBackgroundCount));
    Changed();
}

void Looks::Choose(Catalogue c, int item) {
    switch (c) {
        case Catalogue::CardBack: SetCardBack(item); break;
        case Catalogue::CardFace: SetCardFace(item); break;
        case Catalogue::BackGround: SetBackGround(item); break;
    }
}

// ---------------------------------------------------------------- unlocks

int Looks::Counter(Catalogue c) const {
    return prefs_.GetInt(CounterKey(c));
}

bool Looks::IsUnlocked(Catalogue c, int item) const {
    if (item < 0 || item >= Count(c)) return false;
    // The counter is the highest item bought, so a counter of 3 opens everything from 0 to 3.
    if (item <= Counter(c)) return true;
    return c == Catalogue::CardBack && GiftBackOpen(item);
}

int Looks::NextLocked(Catalogue c) const {
    // Starts just past the counter, with max keeping a negative counter from giving a negative
    // index. A back opened by a gift is passed over: counter 2 with back 3 given answers 4 if that
    // is closed.
    for (int i = std::max(0, Counter(c) + 1); i < Count(c); ++i)
        if (!IsUnlocked(c, i)) return i;
    return -1;
}

void Looks::Unlock(Catalogue c, int item) {
    // The counter never goes down. An item it already covers writes nothing and tells no listener,
    // even if that item was just asked for again.
    if (item < 0 || item >= Count(c) || item <= Counter(c)) return;
    std::vector<std::pair<std::string, int>> ints{{std::string(CounterKey(c)), item}};
    // The flag is what GiftBackOpen reads, so the bought back is skipped by later gifts.
    if (c == Catalogue::CardBack) ints.push_back({keys::CardCustomize(item), 1});
    prefs_.SetMany({}, ints);
    Changed();
}

// ---------------------------------------------------------------- gifts

bool Looks::GiftBackOpen(int back) const {
    if (back == 0) return true;
    return back > 0 && back < kCardBackCount && prefs_.GetInt(keys::CardCustomize(back)) != 0;
}

bool Looks::AllGiftBacksOpen() const {
    // Back 0 needs no flag, so the search starts at 1.
    for (int i = 1; i < kCardBackCount; ++i)
        if (!GiftBackOpen(i)) return false;
    return true;
}

int Looks::UnlockNextGiftBack() {
    // Backs open in order from "cards_open"; one already open (bought) is passed over, and
    // a stored position outside the list starts again from the first back a gift can give.
    int n = prefs_.GetInt(keys::CARDS_OPEN);
    // n equal to kCardBackCount is let through, because giving the last back stores exactly that.
    // The loop below then stops at once and the second search starts from back 1.
    if (n < 1 || n > kCardBackCount) n = 1;
    while (n < kCardBackCount && GiftBackOpen(n)) ++n;
    if (n >= kCardBackCount) {
        // Passed the end: any back still closed before the stored position comes first.
        n = 1;
        while (n < kCardBackCount && GiftBackOpen(n)) ++n;
        if (n >= kCardBackCount) return -1;
    }
    // The position moves one past the back just opened: opening 3 stores 4, even when 1 or 2 was
    // skipped as already open.
    prefs_.SetMany({}, {{keys::CardCustomize(n), 1}, {std::string(keys::CARDS_OPEN), n + 1}});
    Changed();
    return n;
}

// ---------------------------------------------------------------- listeners

void Looks::AddListener(std::function<void()> fn, eng::Owner owner) {
    listeners_.push_back({std::move(fn), std::move(owner)});
}

void Looks::Changed() {
    // Entries whose owner is gone are dropped here, on the next change, not when the owner dies.
    std::erase_if(listeners_, [](const Listener& l) { return !l.owner.Alive(); });
    // Callbacks run from a copy, since one may add a listener or cause another change, and either
    // would alter the vector being walked. The owner is tested again in the loop because an
    // earlier callback may have ended it.
    const auto copy = listeners_;
    for (const Listener& l : copy)
        if (l.owner.Alive() && l.fn) l.fn();
}

}  // namespace rf
