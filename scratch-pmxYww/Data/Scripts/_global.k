// The global declarations of Odrenholm: every game-wide variable, the three starting item sets
// of character creation and the quest items the whole world shares. The game saves these
// variables with each game and reads them back on loading.

// 0 when the game started without character creation (a location file or "-nocreate").
var CharacterCreated = 1
// The starting set chosen at character creation, from 1; 0 when none was chosen.
var ChosenItemSet = 0
// The Reeve's Seal: 0 not asked, 1 the reeve asked for it, 2 returned.
var SealQuest = 0

// Each set brings a weapon of its own for one of the combat skills character creation offers.
// Set 1: a reed-hilt shortsword for the sidearms (the combat skill creation offers first), three
// tallow loaves and 40 gold.
item "Set1_Item1" "krótki miecz" 1 0 0
item "Set1_Item2" "bochenek na łoju" 3 0 0
item "Set1_Item3" "złota moneta" 40 0 0
// Set 2: a sling with thirty stones for bows and slings, and 20 gold; a sling shoots without any
// training.
item "Set2_Item1" "proca" 1 0 0
item "Set2_Item2" "kamień do procy" 30 0 0
item "Set2_Item3" "złota moneta" 20 0 0
// Set 3: a quarterstaff for staves, a healing draught and 30 gold.
item "Set3_Item1" "kij" 1 0 0
item "Set3_Item2" "napar leczniczy" 1 0 0
item "Set3_Item3" "złota moneta" 30 0 0

// The reeve's reward for her seal.
item "Reward" "złota moneta" 120 0 0
