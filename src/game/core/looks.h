// What the player's cards and table look like, and what may be chosen: the card back, the
// face set and the background, their unlock counters and the card backs won as gifts. One
// owner of those keys; the catalogues, the customise popup, the gift and the table go
// through it, and whatever draws a look listens for changes.
//
// One card back: the back chosen in the card-back catalogue ("CARD_BACK") and the one in the
// customise popup ("focus_card") are one choice, stored under both. A back is open when the
// catalogue's counter has reached it (bought) or a gift has opened it; a bought back is
// opened in the popup too, and a gift skips backs already bought.
//
// Sections: catalogues | worn looks | choosing | unlocks | gifts | listeners.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/handle.h"

namespace rf {

class Prefs;

enum class Catalogue { CardBack, CardFace, BackGround };

class Looks {
public:
    explicit Looks(Prefs& prefs) : prefs_(prefs) {}

    // ---- catalogues: how many items each has (the painter's designs)
    static int Count(Catalogue c);
    static const char* Name(Catalogue c);  // "CardPack", "CardFace", "BackGround"

    // ---- worn looks. A stored choice outside its list reads as item 0.
    int CardBack() const;    // "focus_card"
    int CardFace() const;    // "CARD_FACE": set 0..15 (0..14 -> Face1..Face15, 15 -> Face16)
    int Background() const;  // "BACK_GROUND"
    int Chosen(Catalogue c) const;
    std::string BackSprite() const;
    std::string FaceSprite(int value) const;  // value: 0..51
    std::string BackgroundSprite() const;
    static std::string BackSprite(int back);
    static std::string FaceSprite(int set, int value);
    static std::string BackgroundSprite(int background);

    // ---- choosing (the catalogues' setters)
    void SetCardBack(int back);   // both keys, always written
    void SetCardFace(int face);   // written only when it differs
    void SetBackGround(int background);  // written only when it differs
    void Choose(Catalogue c, int item);

    // ---- unlocks: "CB_REWARD", "CF_REWARD", "BG_REWARD" hold the highest item bought
    int Counter(Catalogue c) const;
    bool IsUnlocked(Catalogue c, int item) const;
    int NextLocked(Catalogue c) const;  // the item a purchase opens next; -1 when all are open
    // Item `item` was bought: the counter reaches it (a back opens in the popup as well).
    void Unlock(Catalogue c, int item);

    // ---- gifts ("card_customize_" + n, "cards_open")
    bool GiftBackOpen(int back) const;  // back 0 always
    // Opens the next card back in order, skipping any already open, and answers it; -1 when
    // every back is open (nothing is written then).
    int UnlockNextGiftBack();
    bool AllGiftBacksOpen() const;

    // ---- listeners: told after every change of a worn look or an unlock. Dropped with `owner`.
    void AddListener(std::function<void()> fn, eng::Owner owner);
    void Changed();

private:
    Prefs& prefs_;
    struct Listener {
        std::function<void()> fn;
        eng::Owner owner;
    };
    std::vector<Listener> listeners_;
};

}  // namespace rf
