// Run once when a new game starts: the hero steps off the ferry in Odrenholm with the item set
// chosen at character creation, and the Barrow of Ninefold Reeds gets its staircase down to
// Drownroot Delve, eight generated levels.

SetStartLoc("odrenholm", 20, 7)
CreateDungeonSite(20, 15, 8, "barrow.map", 10, 7)

// ChosenItemSet is 0 for a game started without character creation: no set then. The weapon of
// the set (the shortsword, the sling with its stones, the quarterstaff) is in the hero's hand from
// the start, the rest in his pack.
if ( ChosenItemSet == 1 ) {
  EquipItemBS("krótki miecz", 0)
  AddInvItemByAlias("Set1_Item2")
  AddInvItemByAlias("Set1_Item3")
}
if ( ChosenItemSet == 2 ) {
  EquipItemBS("proca", 0)
  EquipAmmoBS("kamień do procy", 30, 0)
  AddInvItemByAlias("Set2_Item3")
}
if ( ChosenItemSet == 3 ) {
  EquipItemBS("kij", 0)
  AddInvItemByAlias("Set3_Item2")
  AddInvItemByAlias("Set3_Item3")
}

function AfterStart() {
  MsgLog("STR_Q_ARRIVAL", 1)
  return 0
}
