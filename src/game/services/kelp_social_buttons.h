// A row of social buttons: share the game's store page on either of two social networks, and
// the publisher's privacy page. Each address is made from the settings when the row starts;
// a button whose address comes out empty is hidden and the others close up.
#pragma once

#include <string>

#include "engine/engine.h"
#include "game/core/game_context.h"

namespace rf {

class KelpSocialButtons final : public eng::Behaviour {
public:
    explicit KelpSocialButtons(GameContext& ctx) : ctx(ctx) {}
    // A row of the three round buttons under `parent`, centred on `pos`.
    static KelpSocialButtons& Build(GameContext& ctx, eng::Node* parent, eng::Vec2 pos);

    GameContext& ctx;
    std::string title, description;  // the share texts; the settings' when they hold some
    eng::Button* facebookButton = nullptr;  // the first network
    eng::Button* vkButton = nullptr;        // the second network
    eng::Button* privacyButton = nullptr;
    bool active = true;
    float spacing = 150;  // between the centres of neighbouring buttons

    void Start() override;

    std::string GetPrivacyURL();  // logs an unknown publisher once
    std::string GetFacebookURL() const;
    std::string GetVkURL() const;
    // Wires `button` to open `url`; hides it when `url` is empty.
    void SetUpButton(eng::Button* button, const std::string& url);
    const std::string& AppId() const { return appId_; }

private:
    void Arrange();
    std::string appId_;
};

}  // namespace rf
