// Odrenholm: the hero always arrives at dusk light, the low sun red over the reeds.

function OnEnter() {
  AddLocLightEffect("odrenholm", 48, 255, 120, 40)
  return 0
}
