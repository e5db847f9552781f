// Maudra Pell, the reeve of Odrenholm, and the quest "The Reeve's Seal": she asks the hero for
// the seal she lost in the Barrow of Ninefold Reeds (SealQuest 1); the seal brought back, in the
// pack or at the hero's feet, earns 120 gold and a bramble hound (SealQuest 2), and from then on
// she only thanks him. Every text holds its Polish part first and its English part second.
item "ReeveSeal" "Pieczęć Wójtowej" 1 0 0

default
action hello {
  if ( SealQuest == 0 ) {
    text = "Maudra Pell przygląda ci się zza stołu. Zgubiłam pieczęć w Kurhanie Dziewięciu Trzcin. Bez niej żadne pismo z Odrenholm nie jest ważne.|Maudra Pell studies you from behind her table. I lost my seal in the Barrow of Ninefold Reeds. Without it no writ of Odrenholm holds."
    option "Poszukam jej.|I will find it." accept
    option "Gdzie jest kurhan?|Where is the barrow?" way
    option "Żegnaj.|Farewell." end
  }
  if ( SealQuest == 1 ) {
    text = "Masz moją pieczęć?|Have you got my seal?"
    if ( HasHeroItem("ReeveSeal") == 1 ) {
      option "Oto ona.|Here it is." seal
    }
    option "Gdzie jest kurhan?|Where is the barrow?" way
    option "Jeszcze nie.|Not yet." end
  }
  if ( SealQuest == 2 ) {
    text = "Odrenholm ci dziękuje. Pismo znów ma swoją pieczęć.|Odrenholm thanks you. Its writs have their seal again."
    option "Żegnaj.|Farewell." end
  }
}

action way {
  text = "Na wschód, za Puszczą Wyrlace, przy kamieniu z runami. Nie dotykaj run, jeśli nie musisz.|East, past Wyrlace Wood, by the stone with the runes. Do not touch the runes unless you must."
  option "Poszukam pieczęci.|I will look for the seal." accept
  option "Żegnaj.|Farewell." end
}

action accept {
  SealQuest = 1
  text = "Przynieś ją, a Odrenholm się odwdzięczy.|Bring it back to me, and Odrenholm will repay you."
  option "Dobrze.|Agreed." end
}

action seal {
  TakeItem("ReeveSeal")
  GiveItem("Reward")
  AddCompanion("ciernisty ogar", "ogar")
  SealQuest = 2
  SetDefaultAction thanks
  text = "Moja pieczęć! Weź to złoto. I psa, którego wykarmiłam. Słuchał mnie, będzie słuchał i ciebie.|My seal! Take this gold. And the hound I raised: he listened to me, he will listen to you."
  option "Dziękuję.|Thank you." end
}

action thanks {
  text = "Odrenholm ci dziękuje. Pismo znów ma swoją pieczęć.|Odrenholm thanks you. Its writs have their seal again."
  option "Żegnaj.|Farewell." end
}
