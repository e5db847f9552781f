// Fenna Quell, the wayfarer: she joins the hero when asked, and once she travels with him her
// talk gives him her orders. Every text holds its Polish part first and its English part second.

default
action hello {
  text = "Fenna Quell siedzi na skrzyni przy nabrzezu i ostrzy noz. Szukam drogi na poludnie, ale sama po bagnach nie pojde.|Fenna Quell sits on a crate by the quay, whetting her knife. I am looking for a road south, but I will not cross the fens alone."
  option "Chodz ze mna.|Come with me." join
  option "Co wiesz o kurhanie?|What do you know of the barrow?" barrow
  option "Powodzenia.|Good luck." end
}

action barrow {
  text = "Dziewiec trzcin na kamieniu i runy, ktore swieca, gdy ktos je dotknie. Wojtowa zgubila tam cos cennego.|Nine reeds on a stone and runes that glow at a touch. The reeve lost something dear to her in there."
  option "Chodz ze mna.|Come with me." join
  option "Dziekuje.|Thank you." end
}

action join {
  NPCFollowHero()
  SetDefaultAction orders
  text = "Dobrze. Ide za toba, dopoki droga prowadzi na poludnie.|Good. I will follow you while the road runs south."
  option "Trzymaj sie blisko.|Keep close." companion_follow
  option "Ruszajmy.|Let us go." end
}

action orders {
  text = "Fenna poprawia pas z nozem. Co robimy?|Fenna tightens her knife belt. What now?"
  option "Bierz sie za tego, ktorego wskaze.|Go for the one I point at." companion_attack
  option "Zaczekaj tutaj.|Wait here." companion_wait
  option "Idz za mna.|Follow me." companion_follow
  option "Tu sie rozstaniemy.|This is where we part." part
  option "Nic, idziemy dalej.|Nothing, let us go on." end
}

action part {
  NPCUnfollowHero()
  SetDefaultAction hello
  text = "Jak chcesz. Bede przy nabrzezu, gdybys zmienil zdanie.|As you wish. I will be by the quay if you change your mind."
  option "Bywaj.|Farewell." end
}
