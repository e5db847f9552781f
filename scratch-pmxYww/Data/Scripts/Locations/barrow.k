// The Barrow of Ninefold Reeds: the log names the place when the hero enters it.

function OnEnter() {
  MsgLog("STR_LOC_ENTER_BARROW", 1)
  return 0
}
