// Run once when a new game plays a single location given on the command line: the game has
// already entered that location, and the rest of the world does not exist, so nothing more is
// set up here.
