#pragma once

// A player that the product's data names as refusing to be recorded: no picture recording runs
// beside it.
class ProtectedPlayer {
public:
    ProtectedPlayer() = delete;

    // Whether the product names such a player and it runs now.
    static bool isRunning();
    // Asks the user to close the player first. Without a parent, so that it shows even after the
    // window that found the player is gone.
    static void showWarning();
};
