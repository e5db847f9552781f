// Odrenholm: the hero always arrives at dusk light, the low sun red over the reeds, and the log
// names the town.

function OnEnter() {
  AddLocLightEffect("odrenholm", 48, 255, 120, 40)
  MsgLog("STR_LOC_ENTER_ODRENHOLM", 1)
  return 0
}
