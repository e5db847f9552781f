// The Cressel Downs: the log names the place when the hero enters it.

function OnEnter() {
  MsgLog("STR_LOC_ENTER_CRESSEL", 1)
  return 0
}
