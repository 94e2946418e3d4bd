/*
 * Builds a row of three buttons, each of which opens an address. Start reads the settings, makes
 * the three addresses through the service link functions, wires or hides each button by whether
 * its address is empty, and then centres those still shown. Build only makes the nodes and hands
 * over the buttons; they open nothing until Start has run.
 */
#include "game/services/kelp_social_buttons.h"

#include <vector>

#include "engine/platform.h"
#include "game/core/menu_widgets.h"
#include "game/services/kelp_unified_control.h"
#include "game/services/service_links.h"
#include "game/services/service_view.h"

namespace rf {

KelpSocialButtons& KelpSocialButtons::Build(GameContext& ctx, eng::Node* parent, eng::Vec2 pos) {
    eng::Node* row = ui::MakeNode(parent, "SocialButtons", pos, {460, 150});
    auto& social = row->AddComponent<KelpSocialButtons>(ctx);
    social.facebookButton = AddRoundButton(row, "PostBtn", {-150, 14}, "icon/post", "Post").button;
    social.vkButton = AddRoundButton(row, "ShareBtn", {0, 14}, "icon/share", "Share").button;
    social.privacyButton = AddRoundButton(row, "PrivacyBtn", {150, 14}, "icon/shield", "Privacy").button;
    return social;
}

void KelpSocialButtons::Start() {
    const eng::Settings& s = GetEngine().GetPlatform().GetSettings();
    appId_ = s.Get(std::string(setting::kAppId));
    // A text given before Start wins; the setting fills only an empty one.
    if (title.empty()) title = s.Get(std::string(setting::kShareTitle));
    if (description.empty()) description = s.Get(std::string(setting::kShareDescription));
    active = true;
    // Arrange has to come last, since it goes by which buttons SetUpButton left active.
    SetUpButton(privacyButton, GetPrivacyURL());
    SetUpButton(facebookButton, GetFacebookURL());
    SetUpButton(vkButton, GetVkURL());
    Arrange();
}

std::string KelpSocialButtons::GetPrivacyURL() {
    bool unknown = false;
    std::string url = PublisherPrivacyUrl(GetEngine().GetPlatform().GetSettings(), appId_, &unknown);
    if (unknown) GetEngine().Log("Marrowind.Utilites.KelpSocialButtons: Unknown account");
    return url;
}

std::string KelpSocialButtons::GetFacebookURL() const {
    return FirstNetworkShareUrl(GetEngine().GetPlatform().GetSettings());
}

std::string KelpSocialButtons::GetVkURL() const {
    return SecondNetworkShareUrl(GetEngine().GetPlatform().GetSettings(), title, description);
}

void KelpSocialButtons::SetUpButton(eng::Button* button, const std::string& url) {
    if (!button) return;
    // Clearing first keeps a second call from leaving two listeners, which would open the page
    // twice.
    button->RemoveAllListeners();
    button->GetNode().SetActive(!url.empty());
    if (url.empty()) return;
    button->AddListener(
        [this, url] {
            PlayServiceSound(ctx, "button");
            GetEngine().GetPlatform().OpenURL(url);
        },
        this);
}

void KelpSocialButtons::Arrange() {
    std::vector<eng::Node*> shown;
    for (eng::Button* b : {facebookButton, vkButton, privacyButton})
        if (b && b->GetNode().ActiveSelf()) shown.push_back(&b->GetNode());
    // Centres the row on 0. With spacing 150, three buttons stand at -150, 0 and 150, two at -75
    // and 75, one at 0; with none the loop does not run and this value goes unused.
    const float first = -spacing * float(shown.size() - 1) * 0.5f;
    for (size_t i = 0; i < shown.size(); ++i) {
        const eng::Vec2 at = shown[i]->Position();
        shown[i]->SetPosition({first + spacing * float(i), at.y});
    }
}

}  // namespace rf
