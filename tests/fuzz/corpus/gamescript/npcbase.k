// The brain of the townsfolk of Odrenholm who keep to their place. What they sell, lend or say
// comes from their own dialog scripts, so there is no Init to run at a new game.
