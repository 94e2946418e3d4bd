/*
 * Passes the manager's balance changes to a rolling number and rewrites the label only on fixed
 * steps that move it.
 */
#include "game/economy/money_update.h"

#include "game/economy/string_parser.h"

namespace rf {

void MoneyUpdate::Start() {
    if (!manager) return;
    manager->AddMoneyListener(this, this);
    smoothMoney.Init(manager->ChestMoney);
    // The first text is written here, because a number already at its target reports no change.
    Show();
}

void MoneyUpdate::FixedUpdate() {
    if (smoothMoney.UpdateValue(5, float(eng::FrameTime::kFixedStep)) && goldValue) Show();
}

void MoneyUpdate::OnMoneyChange(int64_t newMoney, int64_t oldMoney) {
    (void)oldMoney;
    smoothMoney.SetNewValue(newMoney);
}

void MoneyUpdate::Show() {
    if (goldValue) goldValue->SetValue(StringParser::GetMoneyStringFormat(smoothMoney.CurValue()));
}

}  // namespace rf
