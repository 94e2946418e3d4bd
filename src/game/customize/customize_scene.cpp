/*
 * Assembles the customisation under the engine root and reports its state as JSON. BuildCustomize
 * puts the catalogue controllers into the context before it builds the popup. CustomizeStateJson
 * reads those context pointers back, together with the looks and one preference, and changes
 * nothing.
 */
#include "game/customize/customize_scene.h"

#include "game/customize/catalogue_controller.h"
#include "game/customize/custmize_popup.h"

namespace rf {

void BuildCustomize(GameContext& ctx) {
    eng::Node* root = &ctx.engine.Root();
    const Catalogues c = BuildCatalogues(ctx, root);
    ctx.cardPack = c.cardPack;
    ctx.cardFace = c.cardFace;
    ctx.backGround = c.backGround;
    ctx.customize = &CustmizePopup::Build(ctx, root);
}

nlohmann::json CustomizeStateJson(const GameContext& ctx) {
    const Looks& looks = ctx.looks;
    nlohmann::json j{
        {"worn", {{"back", looks.CardBack()}, {"face", looks.CardFace()}, {"background", looks.Background()}}},
        {"isNewCardBacks", ctx.prefs.isNewCardBacks()},
    };
    if (const CustmizePopup* p = ctx.customize) {
        nlohmann::json open = nlohmann::json::array();
        // Entry i tells whether card back i is unlocked; the popup's own card list sets the
        // length.
        for (int i = 0; i < int(p->listCardBacks.size()); ++i) open.push_back(looks.IsUnlocked(Catalogue::CardBack, i));
        j["popup"] = {{"shown", p->IsShown()}, {"open", open}};
    }
    nlohmann::json cats = nlohmann::json::object();
    for (const CatalogueController* c : {ctx.cardPack, ctx.cardFace, ctx.backGround}) {
        // A null controller adds no key, so a reader must expect a partial or empty object.
        if (!c) continue;
        cats[Looks::Name(c->kind)] = {
            {"shown", c->IsShowing},
            {"chosen", c->PreCardBack},
            {"counter", looks.Counter(c->kind)},
            {"next", looks.NextLocked(c->kind)},
            {"price", c->NextPrice()},
        };
    }
    j["catalogues"] = cats;
    return j;
}

}  // namespace rf
