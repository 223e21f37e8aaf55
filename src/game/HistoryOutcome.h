// What became of the undo step of a change, and which way a move through the history goes.
#pragma once

namespace visagist {

enum class HistoryOutcome {
    Off,         // no history: the change has no undo
    Recorded,    // the step was kept
    TooLarge,    // the step was larger than the history may hold: done without an undo
    StoreFailed, // the step could not be written: done without an undo
};

// Back over done steps (undo), or forward again over undone ones (redo).
enum class HistoryMove { Undo, Redo };

} // namespace visagist
