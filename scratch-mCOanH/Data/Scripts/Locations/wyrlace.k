// Wyrlace Wood: the log names the place when the hero enters it.

function OnEnter() {
  MsgLog("STR_LOC_ENTER_WYRLACE", 1)
  return 0
}
