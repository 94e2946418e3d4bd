// Looks and gifts: what a purchase, a gift and a choice in the customise popup do to the
// store and to the cards on the table, and stored choices that make no sense.
#include <gtest/gtest.h>

#include "game/core/pref_keys.h"
#include "game/customize/catalogue_controller.h"
#include "game/customize/custmize_popup.h"
#include "game/dialogs/popup_controller.h"
#include "game/dialogs/popup_view.h"
#include "game/economy/economy_fixture.h"
#include "game/economy/gift_popup.h"
#include "game/shell/home_controller.h"
#include "game/shell/home_view.h"

namespace rf::test {
namespace {

// Plays the game through an economy fixture and checks that looks stay the same in three places:
// the stored keys, the catalogues and popup that offer them, and the cards and felt on the table.
// Backs can be bought in a catalogue or won as a gift, and both ways open the same list. The gift
// tests win a board, press Next and follow the steps that come after a win, each of which must
// finish before the next begins and the way home is taken. Boot() comes first, as it makes what
// the helpers reach; values stored before it act as a player's saved choices.
struct LooksGame : EconomyGame {
    Looks& L() { return Ctx().looks; }
    CustmizePopup& Popup() { return *Ctx().customize; }
    PlayGameView& TableView() { return *Table().view; }
    // The sprites the table shows now: the bank's back, a covered card, an open card, the felt.
    std::string BankBack() { return TableView().CardBack->Sprite(); }
    std::string Covered() { return Card(CoveredCard()).CardBg->Sprite(); }
    std::string Open() { return Card(OpenCard()).CardBg->Sprite(); }
    std::string Felt() { return TableView().backgroundImage->Sprite(); }
    // The card's children are told apart by position: 0 is the fill, 1 the padlock, 2 the focus
    // mark. A change in their order breaks these helpers.
    bool FocusOn(int i) { return Popup().listCardBacks[size_t(i)]->Child(2)->ActiveSelf(); }
    bool Padlocked(int i) { return Popup().listCardBacks[size_t(i)]->Child(1)->ActiveSelf(); }
    void TapPopupCard(int i) {
        eng::Button* b = Popup().listCardBacks[size_t(i)]->GetComponent<eng::Button>();
        // Click() is called on the button itself, past any touch handling, so the check a real
        // touch would meet is made here.
        if (b->IsInteractable()) b->Click();
    }
    // Null when no gift is up, so tests check it before they use the popup.
    GiftPopup* Gift() { return Ctx().gifts->Current(); }
    // Wins the board in play and presses the win popup's Next.
    void WinAndNext() {
        // The time has to be set before ShowWin(), which records the win; the second that follows
        // lets the popup come in before Next is pressed.
        Table().Time(42);
        Table().ShowWin();
        Advance(1);
        Ctx().winPopup->view->btnNext.button->Click();
    }
};

// ---------------------------------------------------------------- purchases

TEST_F(LooksGame, EachCatalogueSellsItsNextItemOnlyForEnoughGoldAndTheTableWearsIt) {
    Boot(5);
    FinishDeal();
    struct Case {
        Catalogue kind;
        // A function and not a string, since the sprite is read again before and after each click.
        std::function<std::string()> shown;  // what the table shows of this look
        // Blank for the faces, whose sprite also depends on which card lies open; they are checked
        // by prefix after the loop.
        std::string bought;                  // ... once item 1 is worn
    } cases[] = {
        {Catalogue::CardBack, [&] { return BankBack(); }, "card/back/1"},
        {Catalogue::CardFace, [&] { return Open(); }, ""},
        {Catalogue::BackGround, [&] { return Felt(); }, "bg/1"},
    };
    const std::string face = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(Looks::Name(c.kind));
        // The three catalogues share one controller type, so the same steps run on each of them.
        CatalogueController& cat = *(c.kind == Catalogue::CardBack   ? Ctx().cardPack
                                     : c.kind == Catalogue::CardFace ? Ctx().cardFace
                                                                     : Ctx().backGround);
        cat.ShowCardPack(true);
        const int price = cat.NextPrice();
        ASSERT_GT(price, 0);
        EXPECT_EQ(L().NextLocked(c.kind), 1);
        EXPECT_TRUE(cat.view->items[1].price->ActiveSelf()) << "the next item shows its price";
        EXPECT_TRUE(cat.view->items[1].lock->GetNode().ActiveSelf());

        // One gold short: refused, nothing spent, nothing opened, and the locked item can't be worn.
        Economy().AddGold(price - 1);
        // Every case starts with no gold, because the one before spent exactly its price; one
        // short of the price must leave gold, counter and choice as they were.
        EXPECT_FALSE(cat.BuyNext());
        EXPECT_EQ(Economy().ChestMoney, price - 1);
        EXPECT_EQ(L().Counter(c.kind), 0);
        EXPECT_EQ(cat.view->toastText->Value(), "Not enough gold yet: open chests to earn more");
        const std::string before = c.shown();
        // Clicks the tile of the locked item: the refusal has to come from the controller, not
        // only from the look of the tile.
        cat.OnCardBackClick(*cat.view->items[1].tile);
        EXPECT_EQ(c.shown(), before);
        EXPECT_EQ(L().Chosen(c.kind), 0);

        // Enough: spent, the counter reaches the item, it is worn and the table shows it.
        Economy().AddGold(1);
        EXPECT_TRUE(cat.BuyNext());
        EXPECT_EQ(Economy().ChestMoney, 0);
        EXPECT_EQ(StoredInt("ChestMoneyCount"), 0);
        // The counter is the highest item reached, so 1 means that items 0 and 1 are open.
        EXPECT_EQ(L().Counter(c.kind), 1);
        EXPECT_EQ(L().Chosen(c.kind), 1);
        EXPECT_FALSE(cat.view->items[1].lock->GetNode().ActiveSelf());
        EXPECT_TRUE(cat.view->items[1].check->ActiveSelf());
        EXPECT_FALSE(cat.view->items[0].check->ActiveSelf());
        if (!c.bought.empty()) {
            EXPECT_EQ(c.shown(), c.bought);
        }
        // Back to item 0 and to item 1 again: bought items stay selectable.
        cat.OnCardBackClick(*cat.view->items[0].tile);
        EXPECT_EQ(L().Chosen(c.kind), 0);
        cat.OnCardBackClick(*cat.view->items[1].tile);
        EXPECT_EQ(L().Chosen(c.kind), 1);
        cat.HideCardPack();
    }
    // The open cards took the four-colour set at once, in play.
    EXPECT_NE(Open(), face);
    // Only the start of the name is compared: the set number is in it, and the rest depends on the
    // card.
    EXPECT_EQ(Open().rfind("card/face/1/", 0), 0u) << Open();
    EXPECT_EQ(StoredInt("CARD_BACK"), 1);
    // The catalogue and the popup keep the chosen back under different keys, so a purchase has to
    // write both or the two would show different choices.
    EXPECT_EQ(StoredInt("focus_card"), 1) << "one card back: both keys in step";
    EXPECT_EQ(StoredInt("card_customize_1"), 1) << "a bought back is open in the popup too";
}

// ---------------------------------------------------------------- the customise popup

TEST_F(LooksGame, ThePopupShowsEveryBackAndAFocusChangeReachesTheCardsOnTheTable) {
    Boot(5);
    FinishDeal();
    ASSERT_EQ(Popup().listCardBacks.size(), 16u);
    EXPECT_EQ(StoredInt("card_customize_0"), 1) << "back 0 is open from the start";
    Popup().Show(true);
    // Time for the opening animation, after which the fill of each card must be back at full
    // scale.
    Advance(0.6);
    EXPECT_TRUE(Popup().IsShown());
    EXPECT_EQ(Ctx().navigator.OpenModals().back(), "CustmizePopup");
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(Padlocked(i), i != 0) << i;
        EXPECT_FLOAT_EQ(Popup().listCardBacks[size_t(i)]->Child(0)->Scale().x, 1.f) << "filled when it opens";
    }
    EXPECT_TRUE(FocusOn(0));
    // The helper passes over a button that can't be pressed, so a padlocked card leaves the stored
    // focus alone.
    TapPopupCard(3);
    EXPECT_EQ(StoredInt("focus_card", 0), 0) << "a locked back can't be worn";

    // Three gifts open backs 1, 2 and 3 in order.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(L().UnlockNextGiftBack(), i);
    // The position after the last back opened: 1, 2 and 3 were won, so 4 is next.
    EXPECT_EQ(StoredInt("cards_open"), 4);
    EXPECT_FALSE(Padlocked(3));
    const std::string open = Open();
    // Empties the list of sounds heard so far, so that the check after the tap sees only what the
    // tap played.
    Sounds();
    TapPopupCard(2);
    EXPECT_TRUE(Has(Sounds(), "button"));
    EXPECT_EQ(StoredInt("focus_card"), 2);
    EXPECT_EQ(StoredInt("CARD_BACK"), 2);
    EXPECT_TRUE(FocusOn(2));
    EXPECT_FALSE(FocusOn(0));
    EXPECT_EQ(Covered(), "card/back/2");
    EXPECT_EQ(BankBack(), "card/back/2");
    EXPECT_EQ(Open(), open) << "face-up cards keep their faces";

    // The card already in focus: its little bounce, nothing else.
    prefs.SetInt("CARD_BACK", 7);  // watched for a write
    TapPopupCard(2);
    EXPECT_FALSE(Has(Sounds(), "button"));
    EXPECT_EQ(StoredInt("CARD_BACK"), 7);
    EXPECT_TRUE(Popup().listCardBacks[2]->GetComponent<eng::Animator>()->IsPlaying("ChoseItem"));

    Ctx().navigator.OnButtonBackNativeClick();
    Advance(0.3);
    EXPECT_FALSE(Popup().IsShown());
}

TEST_F(LooksGame, StoredChoicesOutsideTheirListsFallBackToTheFirstItem) {
    // Past the end, below zero or far too high: each stored number is out of its list and would
    // index past it if used as it stands.
    prefs.SetInt("focus_card", 99);
    prefs.SetInt("CARD_BACK", 40);
    prefs.SetInt("CARD_FACE", -1);
    prefs.SetInt("BACK_GROUND", 7);
    // A bad position for the gifts too; it only matters once the next back is opened below.
    prefs.SetInt("cards_open", -3);
    Boot(5);
    FinishDeal();
    EXPECT_EQ(BankBack(), "card/back/0");
    EXPECT_EQ(Covered(), "card/back/0");
    // The covered and open cards are read from the table itself, so the fallback has to hold where
    // sprites are chosen and not only in the popup.
    EXPECT_EQ(Open().rfind("card/face/0/", 0), 0u) << Open();
    EXPECT_EQ(Felt(), "bg/0");
    Popup().Show(false);
    EXPECT_TRUE(FocusOn(0));
    for (CatalogueController* c : {Ctx().cardPack, Ctx().cardFace, Ctx().backGround}) {
        c->ShowCardPack(false);
        EXPECT_EQ(c->PreCardBack, 0) << Looks::Name(c->kind);
        EXPECT_TRUE(c->view->items[0].check->ActiveSelf()) << Looks::Name(c->kind);
        c->HideCardPack();
    }
    // A focus change from the broken one is a plain change, never an index past the list.
    L().UnlockNextGiftBack();
    TapPopupCard(1);
    EXPECT_EQ(StoredInt("focus_card"), 1);
    // The broken -3 counts as the first back, the gift then opens back 1, and the position moves
    // on to 2.
    EXPECT_EQ(StoredInt("cards_open"), 2) << "an unreadable position starts from the first back";
}

TEST_F(LooksGame, GiftsAndPurchasesShareTheBacksAndTheFaceSetRuleHolds) {
    Boot();
    // Opens back 1 as a purchase does, so the gift that follows has to look at the shared list and
    // not just at its own position.
    L().Unlock(Catalogue::CardBack, 1);  // bought
    EXPECT_TRUE(L().GiftBackOpen(1));
    EXPECT_EQ(L().UnlockNextGiftBack(), 2) << "a gift passes over a bought back";
    EXPECT_EQ(L().NextLocked(Catalogue::CardBack), 3) << "and a purchase over a won one";
    // Thirteen more gifts open backs 3 to 15, which completes the sixteen.
    for (int i = 3; i < 16; ++i) L().UnlockNextGiftBack();
    EXPECT_TRUE(L().AllGiftBacksOpen());
    // With none left both ways answer -1, which callers must test before using it as an index.
    EXPECT_EQ(L().UnlockNextGiftBack(), -1);
    EXPECT_EQ(L().NextLocked(Catalogue::CardBack), -1);
    struct Face {
        int stored, set;
    } faces[] = {{0, 0}, {14, 14}, {15, 15}, {16, 0}, {-1, 0}};
    for (const Face& f : faces) {
        prefs.SetInt("CARD_FACE", f.stored);
        EXPECT_EQ(L().CardFace(), f.set) << f.stored;
        EXPECT_EQ(Ctx().cardFace ? static_cast<CardFaceController*>(Ctx().cardFace)->GetCurrentCardFace()[0]
                                 : std::string(),
                  Looks::FaceSprite(f.set, 0));
    }
}

// ---------------------------------------------------------------- the gift

// Left waiting for its answer, the gift's chest idles a few rounds and rests: the popup asks
// for no frames, and still opens when asked.
TEST_F(LooksGame, AGiftLeftWaitingGoesStillAndStillOpens) {
    Boot(9);
    FinishDeal();
    WinAndNext();
    ASSERT_NE(Gift(), nullptr);
    Advance(1);
    EXPECT_TRUE(Gift()->view->skeleton->IsPlaying()) << "the chest idles";
    // Long enough for the idle rounds to run out; after them the popup must stop asking for
    // frames, or a forgotten gift would keep the game drawing.
    Advance(30);
    EXPECT_FALSE(Gift()->view->skeleton->IsPlaying());
    EXPECT_FALSE(engine->NeedsFrames());
    // The chest has to leave its rest by itself, with no other input to wake it.
    Gift()->view->btnGet.button->Click();
    Advance(1.4);
    EXPECT_EQ(Gift()->WonBack(), 1);
}

TEST_F(LooksGame, TheTenthLevelsNextOffersTheGiftOnceAndItsBackJoinsThePopup) {
    // Levels count from 0, so 9 is the tenth.
    Boot(9);
    FinishDeal();
    WinAndNext();
    ASSERT_NE(Gift(), nullptr);
    // Stored as soon as the gift is offered, not when it is taken, so the same level doesn't offer
    // it again.
    EXPECT_EQ(StoredInt("get_gift_9"), 1);
    EXPECT_FALSE(Ctx().winPopup->view->btnNext.button->Interactable()) << "Next can't be pressed twice";
    EXPECT_FALSE(Ctx().winPopup->view->btnRetry.button->Interactable());
    EXPECT_EQ(Ctx().afterWin.Running(), "gift");
    // 4.8 s is just short of the 5 s wait, and the 0.3 s below brings it to 5.1.
    Advance(4.8);
    EXPECT_FALSE(Gift()->DeclineShown()) << "no way out before 5 s";
    Advance(0.3);
    EXPECT_TRUE(Gift()->DeclineShown());

    Gift()->view->btnGet.button->Click();
    EXPECT_EQ(ads.rewarded, 1);
    // The way out is hidden again once the video is asked for, so the gift can't be declined while
    // it is being earned.
    EXPECT_FALSE(Gift()->DeclineShown());
    Advance(1.4);  // the chest opens, the card rises
    EXPECT_EQ(Gift()->WonBack(), 1);
    EXPECT_EQ(StoredInt("card_customize_1"), 1);
    // Back 1 was won, so the next position is 2.
    EXPECT_EQ(StoredInt("cards_open"), 2);
    // Marks a back the player hasn't seen; it lights the markers at home and on the table and is
    // cleared when the popup is opened from the table.
    EXPECT_EQ(StoredInt("is_new_cardbacks"), 1);
    Advance(1);
    // Collecting waits for the card to land, hence the second after the chest has opened.
    ASSERT_TRUE(Gift()->view->btnCollect.button->IsInteractable()) << "once the card has landed";
    Gift()->view->btnCollect.button->Click();
    Advance(1);
    EXPECT_EQ(Gift(), nullptr);
    EXPECT_TRUE(Ctx().navigator.Changing()) << "on the way home";
    EXPECT_FALSE(Padlocked(1)) << "the popup shows the won back";
    Advance(1.5);
    ASSERT_TRUE(Ctx().navigator.IsOpen(Screen::Home));
    EXPECT_TRUE(Ctx().home->view->customizeAttention->ActiveSelf()) << "home's customise button says a back waits";
    // Seen from the table, the marker goes.
    Table().ShowPlayGame(false, true);
    EXPECT_TRUE(Table().view->customizeAttention->ActiveSelf());
    Table().view->btnCustomize.button->Click();
    EXPECT_FALSE(Table().view->customizeAttention->ActiveSelf());
    EXPECT_TRUE(Popup().IsShown());
    EXPECT_EQ(StoredInt("is_new_cardbacks"), 0);

    // Owed where level + 1 is a multiple of ten: 19 and 29 are, 0 and 10 are not. Level 9 has just
    // been offered and is no longer owed, and 999 fits the pattern but is refused.
    for (auto [level, owed] : {std::pair{9, false}, {19, true}, {0, false}, {999, false}, {29, true}, {10, false}})
        EXPECT_EQ(Ctx().gifts->IsGiftLevel(level), owed) << level;
}

TEST_F(LooksGame, AVideoThatNeverComesBackOrNoVideoAtAllStillLeavesAWayOutAndNoThanksRunsOnce) {
    // The fake keeps the video's completion instead of calling it, so the test can fire it later
    // by hand.
    ads.video = FakeAds::Video::Never;
    Boot(29);
    FinishDeal();
    int wayBack = 0;
    eng::Node* owner = engine->CreateNode("WayBack");
    WinAndNext();
    // Set after Next, so this counter takes the place of the real way home and the number of calls
    // can be checked.
    Ctx().afterWin.SetWayBack([&] { ++wayBack; }, owner);
    ASSERT_NE(Gift(), nullptr);
    Advance(1);
    Gift()->view->btnGet.button->Click();
    // The wait is counted from the press, not from when the popup opened: 4.8 s is still too
    // early, 5.2 s is enough.
    Advance(4.8);
    EXPECT_FALSE(Gift()->DeclineShown());
    Advance(0.4);
    EXPECT_TRUE(Gift()->DeclineShown()) << "the wait starts again after a video that never pays";
    Gift()->view->btnNoThanks.button->Click();
    // A second call while the popup is closing must not run the way back again, or the steps after
    // the win would end twice.
    Gift()->NoThanks();
    EXPECT_EQ(wayBack, 1) << "declined once";
    EXPECT_EQ(StoredInt("card_customize_1", 0), 0);
    EXPECT_EQ(StoredInt("is_new_cardbacks", 0), 0) << "nothing won, nothing new";
    ads.heldCompleted();  // a reward that turns up after the popup went pays nothing
    Advance(1);
    EXPECT_EQ(Gift(), nullptr);
    EXPECT_EQ(StoredInt("card_customize_1", 0), 0);

    // Without a video to watch the way out shows at once.
    ads.ready = false;
    // Shows a gift directly, without a win; with no video ready the wait is skipped and the button
    // that asks for one is off.
    Ctx().gifts->ShowGift();
    Advance(0.1);
    EXPECT_TRUE(Gift()->DeclineShown());
    EXPECT_FALSE(Gift()->view->btnGet.button->IsInteractable());
}

TEST_F(LooksGame, OnceEveryBackIsOpenTheGiftPaysGoldWithTheCoinBurst) {
    // Both records must be full: the backs one by one, and the position that counts them.
    for (int i = 1; i < 16; ++i) prefs.SetInt(keys::CardCustomize(i).c_str(), 1);
    prefs.SetInt("cards_open", 16);
    Boot(29);
    FinishDeal();
    WinAndNext();
    ASSERT_NE(Gift(), nullptr);
    // Read after the win and before the gift, so the difference at the end is the gift's gold
    // alone.
    const int gold = Economy().ChestMoney;
    Gift()->view->btnGet.button->Click();
    Advance(1.4);
    ASSERT_NE(Gift(), nullptr);
    EXPECT_TRUE(Gift()->PaidGold());
    // No back was won, so the index stays at -1 and the marker for a new back must stay off.
    EXPECT_EQ(Gift()->WonBack(), -1);
    EXPECT_GT(Ctx().coins->CoinsInFlight(), 0);
    EXPECT_EQ(StoredInt("is_new_cardbacks", 0), 0);
    EXPECT_EQ(StoredInt("cards_open"), 16) << "nothing indexed past the backs";
    Advance(3);
    EXPECT_EQ(Economy().ChestMoney, gold + Economy().config.giftGold);
    // Collected before the coins land, the gold is there all the same.
    Gift()->CollectBtn();
    Advance(1);
    EXPECT_EQ(Gift(), nullptr);
    EXPECT_EQ(Economy().ChestMoney, gold + Economy().config.giftGold);
}

TEST_F(LooksGame, AfterTheTwentiethLevelsGiftComesRateUsAndThenTheWayHome) {
    Boot(19);
    FinishDeal();
    int wayBack = 0;
    eng::Node* owner = engine->CreateNode("WayBack");
    WinAndNext();
    // The way back is the last step: it may only run once the gift and the prompt after it are
    // both done.
    Ctx().afterWin.SetWayBack([&] { ++wayBack; }, owner);
    ASSERT_NE(Gift(), nullptr);
    EXPECT_FALSE(Ctx().navigator.IsOpen(Screen::RateUs)) << "the gift first";
    // Past the 5 s wait, so declining is allowed; NoThanks() then starts the next step at once.
    Advance(5.2);
    Gift()->NoThanks();
    EXPECT_TRUE(Ctx().navigator.IsOpen(Screen::RateUs)) << "level 20's prompt follows the gift's close";
    EXPECT_EQ(Ctx().afterWin.Running(), "rateus");
    EXPECT_EQ(wayBack, 0);
    Advance(0.5);
    // Back answers the prompt as well, and closing it is what lets the way back run.
    Ctx().navigator.OnButtonBackNativeClick();  // Not now
    Advance(0.5);
    EXPECT_EQ(wayBack, 1);
}

// ---------------------------------------------------------------- the chest after Next

TEST_F(LooksGame, ThreeKeysFromWinsBringTheChestScreenAfterNextAndItsCloseGoesHome) {
    Boot(3);
    FinishDeal();
    // Two keys by hand and one from the win make the three that open the chest screen.
    Economy().AddKey(2);
    WinAndNext();
    EXPECT_EQ(Economy().GetCurrentKey(), 3) << "the win's key";
    EXPECT_EQ(StoredInt("ChestGameKeyCount"), 3);
    EXPECT_TRUE(Economy().ScreenOpen());
    EXPECT_EQ(Ctx().afterWin.Running(), "chest");
    // Next has already been pressed, but the change of screen is held until the chest screen
    // closes; starting it earlier would carry the player away from the chests.
    EXPECT_FALSE(Ctx().navigator.Changing()) << "home waits for the chests";
    Chests().CloseScreen();
    EXPECT_TRUE(Ctx().navigator.Changing()) << "then the way home";
}

}  // namespace
}  // namespace rf::test
