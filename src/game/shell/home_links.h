// What other screens ask of the home side, in one place.
#pragma once

namespace rf {

// The way back from a won level: fades from the table to the home screen, where the player
// marker walks on to the next level a second later. False (nothing done) when there is no
// home screen, or when the scene was started on a level (tools and tests stay on the table).
bool LeaveWonLevelForHome();

}  // namespace rf
