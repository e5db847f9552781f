// Fenna Quell, the wayfarer: she joins the hero when asked, and once she travels with him her
// talk gives him her orders. Every text holds its Polish part first and its English part second.

default
action hello {
  text = "Fenna Quell siedzi na skrzyni przy nabrzeżu i ostrzy nóż. Szukam drogi na południe, ale sama po bagnach nie pójdę.|Fenna Quell sits on a crate by the quay, whetting her knife. I am looking for a road south, but I will not cross the fens alone."
  option "Chodź ze mną.|Come with me." join
  option "Co wiesz o kurhanie?|What do you know of the barrow?" barrow
  option "Powodzenia.|Good luck." end
}

action barrow {
  text = "Dziewięć trzcin na kamieniu i runy, które świecą, gdy ktoś je dotknie. Wójtowa zgubiła tam coś cennego.|Nine reeds on a stone and runes that glow at a touch. The reeve lost something dear to her in there."
  option "Chodź ze mną.|Come with me." join
  option "Dziękuję.|Thank you." end
}

action join {
  NPCFollowHero()
  SetDefaultAction orders
  text = "Dobrze. Idę za tobą, dopóki droga prowadzi na południe.|Good. I will follow you while the road runs south."
  option "Trzymaj się blisko.|Keep close." companion_follow
  option "Ruszajmy.|Let us go." end
}

action orders {
  text = "Fenna poprawia pas z nożem. Co robimy?|Fenna tightens her knife belt. What now?"
  option "Bierz się za tego, którego wskażę.|Go for the one I point at." companion_attack
  option "Zaczekaj tutaj.|Wait here." companion_wait
  option "Idź za mną.|Follow me." companion_follow
  option "Tu się rozstaniemy.|This is where we part." part
  option "Nic, idziemy dalej.|Nothing, let us go on." end
}

action part {
  NPCUnfollowHero()
  SetDefaultAction hello
  text = "Jak chcesz. Będę przy nabrzeżu, gdybyś zmienił zdanie.|As you wish. I will be by the quay if you change your mind."
  option "Bywaj.|Farewell." end
}
