// Run once when a new game starts: the hero steps off the ferry in Odrenholm, and the Barrow of
// Ninefold Reeds gets its staircase down to Drownroot Delve, four generated levels.

SetStartLoc("odrenholm", 20, 7)
CreateDungeonSite(20, 15, 4, "barrow.map", 10, 7)

function AfterStart() {
  MsgLog("STR_Q_ARRIVAL", 1)
  return 0
}
