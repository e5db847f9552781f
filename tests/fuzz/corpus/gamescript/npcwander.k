// The brain of Tull the ferryman, who wanders the boardwalks. His wandering is the game's own
// activity of a wandering NPC and his words come from his dialog script, so there is no Init to
// run at a new game.
