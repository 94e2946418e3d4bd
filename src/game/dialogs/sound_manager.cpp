/*
 * Turns the player's sound on and off by writing the switch in the prefs; no copy is kept here, so
 * each toggle starts from the stored value.
 */
#include "game/dialogs/sound_manager.h"

#include "game/core/pref_keys.h"
#include "game/core/prefs.h"

namespace rf {

void SoundManager::Awake() {
    if (IsOnAudio()) SwitchOn();
    else SwitchOff();
}

bool SoundManager::IsOnAudio() const {
    return ctx.prefs.IsOnAudio();
}

void SoundManager::OnOffSound() {
    if (IsOnAudio()) SwitchOff();
    else SwitchOn();
}

void SoundManager::SwitchOn() {
    ctx.prefs.IsOnAudio(true);
}
void SoundManager::SwitchOff() {
    ctx.prefs.IsOnAudio(false);
}

}  // namespace rf
