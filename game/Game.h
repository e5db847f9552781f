#pragma once

// The global pointer to the one game object. main constructs the object and sets
// the pointer; the shell's code reaches the game through it.

class CGame;

// The one game object; null until main has constructed it.
extern CGame* Game;
