#pragma once

// The meters of the HUD column: the hero's hit points, focus, energy, food, burden and wealth as
// labelled, coloured numbers, six rows from top 30, 18 pixels apart. Holds nothing: every Draw reads
// the hero of the game context and the interface texts anew. Owned by the game object for the run.

class CMet {
public:
    // Nothing without a game context or a hero.
    void Draw();

    // The colour of a value against its maximum: green from the upper threshold on, red below the
    // lower one, yellow between. Each threshold is maximum x factor + 1/2, rounded to single
    // precision and truncated.
    static unsigned int ValueColour(unsigned long value, unsigned long maximum, double upper, double lower);
    // value / maximum x 100, truncated toward zero; 0 for a maximum of 0.
    static unsigned long Percent(unsigned long value, unsigned long maximum);
};
