// What Brisca Fenwold sells and buys: bread, lamp oil and sling stones every day, arrows, a
// silvered knife and a book of Fen Herbs (the spell Mend Flesh, for 120 gold: the reeve's reward
// buys it) each week, the Heron's Eye once when her shop is set up, and a handful of odds and ends
// each week. She buys weapons of every kind, food and ammunition.
// For the town's forge she keeps what the crafts need, priced so that the thinnest purse a new hero
// starts with buys the goods of one craft: a miner's pick, a smith's hammer and a crucible each
// week, sacks of charcoal and baskets of provisions (one sees a beginner through a smelting) every day.
DefineTradeItem("bochenek na łoju", 1, 5, 10)
DefineTradeItem("placek jęczmienny", 1, 2, 6)
DefineTradeItem("flaszka oleju", 1, 3, 8)
DefineTradeItem("łojowa świeca", 1, 4, 12)
DefineTradeItem("kamień do procy", 1, 10, 30)
DefineTradeItem("strzała", 7, 20, 60)
DefineTradeItem("posrebrzany nóż", 7, 1, 1)
DefineTradeItem("księga Bagiennych Ziół", 7, 1, 1)
DefineTradeItem("Oko Czapli", 31, 1, 1)
DefineTradeItem("kilof", 7, 1, 2)
DefineTradeItem("młot kowalski", 7, 1, 2)
DefineTradeItem("tygiel", 7, 1, 2)
DefineTradeItem("worek węgla drzewnego", 1, 4, 8)
DefineTradeItem("kosz prowiantu", 1, 2, 4)
DefineRandomTradeItem(7, 20)

// Weapons: swords, axes, hammers, launchers, thrown weapons, polearms, knives and staves.
DefineBuyCategory(1)
DefineBuyCategory(2)
DefineBuyCategory(3)
DefineBuyCategory(4)
DefineBuyCategory(5)
DefineBuyCategory(6)
DefineBuyCategory(7)
DefineBuyCategory(8)
// Food and ammunition.
DefineBuyCategory(19)
DefineBuyCategory(22)
