// Sounds by id over the real sound bank.
#include "game/dialogs/audio_controller.h"

#include "game/dialogs/sound_manager.h"
#include "game/dialogs/tutorial_manager.h"
#include "game/game_fixture.h"

namespace rf::test {
namespace {

// Plays sounds by id and checks the controller's lists of looping and one-shot sources, the log,
// the master volume and the stored sound switch. Each test boots the game and works on the
// controller it finds in the context. An id missing from the bank is reported in the log, so that
// is where the first test looks after each Play. Tests that count sources stop all sounds first,
// so that music started by the boot is not counted.
TEST_F(GameTest, EverySoundIdOfTheGameIsInTheBank) {
    Boot(2);
    for (const char* id : {"menu", "game", "button", "card_flip", "card_appear", "whoosh", "success", "exam", "hint",
                           "moo", "win", "lose", "window_win", "win_star", "petard", "window_lose", "window_open",
                           "open_chest", "move"}) {
        Ctx().audio->Play(id);
        EXPECT_FALSE(LogHas("There is no Sound Info")) << id;
    }
}

TEST_F(GameTest, UnknownIdsAreLoggedAndMusicStopsById) {
    Boot(2);
    auto& a = *Ctx().audio;
    a.Play("no_such_sound");
    EXPECT_TRUE(LogHas("[SoundManager] There is no Sound Info with the given id: no_such_sound"));
    a.StopAllSounds();
    // Asking twice for the same loop gives two sources, and the single Stop below must end both.
    a.Play("game", true, 0);
    a.Play("game", true, 0);
    EXPECT_EQ(a.loopingAudioSources.size(), 2u);
    a.Stop("game");
    EXPECT_TRUE(a.loopingAudioSources.empty());
    a.Stop("game");  // nothing playing: nothing happens
}

TEST_F(GameTest, OneShotsAreDroppedWhenTheyFinishAndMuteDropsRequests) {
    Boot(2);
    auto& a = *Ctx().audio;
    a.StopAllSounds();
    Advance(0.1);
    a.Play("button");
    ASSERT_EQ(a.playingAudioSources.size(), 1u);
    // Three seconds outlast the click, so its source must have left the list, and its node the
    // scene, without a Stop.
    Advance(3);
    EXPECT_TRUE(a.playingAudioSources.empty());
    EXPECT_EQ(engine->Find("Canvas/AudioController/sound_button"), nullptr);

    a.Mute(true);
    a.Play("whoosh");
    // A request made while muted is dropped, not kept for later.
    EXPECT_TRUE(a.playingAudioSources.empty());
    EXPECT_EQ(audio.MasterVolume(), 0);
    // The board flag is set before unmuting, and the board's music is what must then be looping.
    Ctx().tutorial->isPlayGameBoard = true;
    a.Mute(false);
    EXPECT_EQ(audio.MasterVolume(), 1);
    ASSERT_EQ(a.loopingAudioSources.size(), 1u);
    EXPECT_EQ(a.loopingAudioSources[0].soundInfo->id, "game");
}

TEST_F(GameTest, TheSoundSwitchIsStoredInItsNormalForm) {
    // The stored text says whether sound is off, so "TRUE" means silence. A missing or unreadable
    // value is rewritten as "FALSE", which leaves the sound on.
    struct Case {
        const char* stored;  // nullptr: missing
        const char* after;
        bool on;
    } cases[] = {{nullptr, "FALSE", true}, {"TRUE", "TRUE", false}, {"FALSE", "FALSE", true}, {"junk", "FALSE", true}};
    for (const Case& c : cases) {
        prefs.DeleteAll();
        if (c.stored) prefs.SetString("IS_OFF_MUSIC", c.stored);
        Boot(2);
        EXPECT_EQ(prefs.GetString("IS_OFF_MUSIC"), c.after);
        EXPECT_EQ(Ctx().sound->IsOnAudio(), c.on);
        Ctx().sound->OnOffSound();
        EXPECT_EQ(Ctx().sound->IsOnAudio(), !c.on);
        // The next case needs a new boot, because the stored value is put into its normal form
        // when the game starts.
        engine.reset();
    }
}

}  // namespace
}  // namespace rf::test
