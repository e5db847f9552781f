// Vetchen Tower's ground floor: the log names the place when the hero enters it.

function OnEnter() {
  MsgLog("STR_LOC_ENTER_TOWER", 1)
  return 0
}
