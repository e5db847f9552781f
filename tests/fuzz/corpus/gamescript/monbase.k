// The brain of the beasts of the fens. Their turns are the game's own hunting and fleeing; a
// beast carries nothing and casts nothing, so there is no Init to run at a new game.
