#include "game/dialogs/sound_manager.h"

#include "game/shell/pref_keys.h"
#include "game/shell/prefs.h"

namespace rf {

SoundManager* SoundManager::instance = nullptr;

SoundManager::~SoundManager() {
    if (instance == this) instance = nullptr;
}

void SoundManager::Awake() {
    instance = this;
    if (IsOnAudio()) SwitchOn();
    else SwitchOff();
}

bool SoundManager::IsOnAudio() const { return Prefs(GetEngine().Prefs()).GetString(keys::IS_OFF_MUSIC) != "TRUE"; }

void SoundManager::OnOffSound() {
    if (IsOnAudio()) SwitchOff();
    else SwitchOn();
}

void SoundManager::SwitchOn() { Prefs(GetEngine().Prefs()).SetString(keys::IS_OFF_MUSIC, "FALSE"); }
void SoundManager::SwitchOff() { Prefs(GetEngine().Prefs()).SetString(keys::IS_OFF_MUSIC, "TRUE"); }

}  // namespace rf
