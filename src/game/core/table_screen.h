// What the screens around the table (the result popups and the dialogs to come) ask of it,
// so they need not know the table's controller. The table implements it.
#pragma once

namespace rf {

class TableScreen {
public:
    virtual ~TableScreen() = default;
    virtual int LevelIndex() const = 0;  // the level index of the board on the table
    virtual bool IsArcade() const = 0;   // it plays the levels of the map, not the daily board
    virtual void NewGame(bool isRetr) = 0;
    virtual void RunWin() = 0;  // the win animation
    virtual void OnButtonBackClick() = 0;  // leaves the table for home
    virtual bool IsWin() const = 0;        // the last finished game was won
};

}  // namespace rf
