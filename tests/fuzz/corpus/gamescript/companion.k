// The talk with a companion that travels with the hero. Every text holds its Polish
// part first and its English part second, as "all_available_langs" lists them.

default
action orders {
  text = "Fenna poprawia pas z nozem i patrzy na trzciny. Co robimy?|Fenna tightens her knife belt and eyes the reeds. What now?"
  option "Bierz sie za tego, ktorego wskaze.|Go for the one I point at." companion_attack
  option "Zostan tutaj i pilnuj drogi.|Stay here and watch the path." companion_wait
  option "Trzymaj sie blisko mnie.|Keep close behind me." companion_follow
  option "Jak ci sie idzie przez bagna?|How are the fens treating you?" road
  option "Nic, idziemy dalej.|Nothing, let us go on." end
}

action road {
  text = "Buty mam mokre od Cressel, ale kladki w Odrenholm jeszcze trzymaja. Wole to niz kurhany.|My boots have been wet since Cressel, but the Odrenholm boardwalks still hold. Better that than the barrows."
  option "A wieza z czarnego szkla?|And the tower of black glass?" tower
  option "Wracajmy do rzeczy.|Back to the matter at hand." orders
  option "Ruszajmy.|Let us move." end
}

action tower {
  text = "Vetchen chyli sie coraz bardziej. Na gorze czary gasna jak swieca na wietrze. Nie licz tam na zaklecia.|Vetchen leans a little more each year. At the top, spells go out like a candle in the wind. Do not count on magic up there."
  option "Zapamietam.|I will remember that." orders
  option "Dosc gadania.|Enough talk." end
}
