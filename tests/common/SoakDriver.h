#pragma once

// The random-input soak of the program: a private Xvfb server, a scratch copy of the content with
// its own HOME and "Save/" folder, and the real program started there and fed a seeded, weighted
// mix of key taps (the game's key table, with and without Shift or Control, typed names), clicks
// (anywhere, on the main-menu and HUD buttons, on the corners where game windows keep their close
// buttons), right and double clicks, drags, wheel turns, pointer moves and the window manager's
// close, all through the XTest extension. Every other program start begins a new game at once
// ("-new"), so that play gets about as much of the input as the main menu and the editor. A watchdog fails the run when the program dies by a
// signal or with an unexpected exit code, when a sanitizer report or an uncaught error shows on its
// output, or when no frame reaches the window within the frame time (the DAMAGE extension reports
// every frame the program puts on its window). A program ended by the soak itself (the menu's
// Exit, the quit command, the window manager's close) is started again, and so is one that ended
// through its error box (exit code 2 with an entry in "error.log"): those are counted and their
// messages reported, and the game's data is copied anew after them.
// The events are a function of the seed alone, so a failed run is replayed with the same seed; the
// program's own course is not (its clock, its time seeds), so a long run replayed from the start
// may go another way. Each program start therefore keeps a copy of the game folder (all but the
// pictures) and the home as they were, with the state of the event sequence, in "start/" of the
// scratch folder; a failed run keeps that folder, and the replay mode sends only that start's
// events against the copy.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace soak {

struct SSoakOptions {
    std::string program;  // the kestrune binary
    std::string content;  // the shipped content folder, copied for each run
    uint64_t seed = 1;
    uint64_t events = 20000;
    // A frame must come within this time after each batch of events.
    int frameTimeoutMs = 8000;
    // The first frame of a program start must come within this time.
    int startTimeoutMs = 120000;
    // Events sent between two frame waits.
    int batch = 8;
    // Events kept for the failure report.
    size_t tail = 40;
    // Progress lines on standard error every this many events; 0 for none.
    uint64_t progressEvery = 0;
    // The X display number of the private server; -1: the first free one.
    int display = -1;
    // Replay mode: the scratch folder a failed run kept. Only the events of its failing program
    // start are sent, against its game folder and home as they were when that start began; the
    // seed, the counts, the frame time and the batch come from the folder.
    std::string replayDir;
};

struct SSoakResult {
    bool passed = false;
    uint64_t seed = 0;    // the seed of the events (a replay's comes from its kept start)
    uint64_t sent = 0;
    int starts = 0;       // program starts, the first one included
    uint64_t frames = 0;  // frames waited for and seen
    int errorExits = 0;   // ends with the game's error box, its error log and exit code 2
    // What the program starts reached, from their output: the editor launched, a game begun (a
    // new one started or a save loaded).
    int editorStarts = 0;
    int gameStarts = 0;
    std::set<std::string> errors; // their messages from the error log
    double seconds = 0;
    std::string failure;                 // what failed, empty when passed
    std::vector<std::string> lastEvents; // the last events sent, oldest first
    std::string programOutput;           // the end of the failed program's output
    std::string workDir;                 // kept when the run failed
    uint64_t startEvent = 0;             // events sent before the last program start
};

// Runs the soak; never throws. The scratch folder is removed when the run passes.
SSoakResult RunSoak(const SSoakOptions& options);

// The report of a result: the figures, and on failure the seed, the last events and the program's
// output, with the command line that replays the run.
std::string Report(const SSoakOptions& options, const SSoakResult& result);

} // namespace soak
