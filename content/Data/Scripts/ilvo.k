// Ilvo Marsk, the coin-keeper of Odrenholm: his dialog and the bank. The answer to "bank"
// gives him the deposit the game keeps for the hero; the time of the last deposit is his own
// variable, which the game sets at every deposit. He struck the town's coin before he kept it,
// and he teaches each of the forge's three crafts (mining, founding, smithing) to a hero who
// lacks it, to its first level, for 20 gold a lesson: every starting set brings that much, and
// the reeve's reward for her seal pays for all three. His talk of the crafts tells where the
// lodes are, what waits at the forge and what to buy at Brisca's. Every text holds its Polish
// part first and its English part second.
var bank_deposit_time = 0
// The fee of one lesson.
item "LessonFee" "złota moneta" 20 0 0

default
action hello {
  text = "Ilvo Marsk unosi wzrok znad księgi. Twoje monety są tu bezpieczne, wędrowcze. Bezpieczniejsze niż w bagnie.|Ilvo Marsk looks up from his ledger. Your coins are safe with me, traveller. Safer than in the fen."
  option "Mam sprawę przy twojej ladzie.|I have business at your counter." bank
  option "Chcę coś złożyć.|I want to lodge some gold." bank_deposit
  option "Chcę coś wypłacić.|I want to draw some gold." bank_withdraw
  option "Co trzymasz w skarbcu?|What do you keep in the vault?" vault
  option "Znasz się na rzemiośle kuźni?|Do you know the crafts of the forge?" crafts
  option "Żegnaj.|Farewell." end
}

action vault {
  text = "Złoto kupców, pieczęcie cechów i parę rzeczy, o które lepiej nie pytać. Drzwi otwiera tylko żelazny klucz.|Merchants' gold, the guilds' seals and a few things best not asked about. Only the iron key opens that door."
  option "Wróćmy do lady.|Back to the counter." bank
  option "Żegnaj.|Farewell." end
}

action crafts {
  text = "Zanim zacząłem liczyć monety, sam je biłem: od rudy po stempel. Za dwadzieścia sztuk złota nauczę cię podstaw rzemiosła, którego nie znasz.|Before I counted coins I struck them, from the ore to the die. For twenty gold I will teach you the first steps of a craft you lack."
  if ( HeroGetSkillLevel("Górnictwo") == 0 ) {
    option "Naucz mnie górnictwa.|Teach me mining." mining
  }
  if ( HeroGetSkillLevel("Odlewnictwo") == 0 ) {
    option "Naucz mnie odlewnictwa.|Teach me founding." founding
  }
  if ( HeroGetSkillLevel("Kowalstwo") == 0 ) {
    option "Naucz mnie kowalstwa.|Teach me smithing." smithing
  }
  option "Gdzie znajdę rudę?|Where do I find ore?" lodes
  option "Czego potrzeba przy kuźni?|What does the forge need?" forge
  option "Może później.|Later, perhaps." end
}

action lodes {
  text = "Żyła złota biegnie przez zachodnią i wschodnią ścianę Kurhanu Dziewięciu Trzcin, na wschód za Puszczą Wyrlace. Kilof kupisz u Brisci. Pierwsze kopanie trwa pięć godzin: zjedz kosz prowiantu tuż przed nim, na pełny żołądek, bo inaczej głód ci je przerwie.|A seam of gold runs through the west and east walls of the Barrow of Ninefold Reeds, east past Wyrlace Wood. Brisca sells the pick. A first mining takes five hours: eat a basket of provisions just before it, on a full stomach, or hunger will cut it short."
  option "A przy kuźni?|And at the forge?" forge
  option "Wróćmy do nauki.|Back to the lessons." crafts
  option "Dziękuję.|Thank you." end
}

action forge {
  text = "Kuźnia stoi na targu: piec i kowadło, a między nimi miejsce kowala. Formy i worki poświęconego węgla czekają tam przy piecu, dla każdego. Tygiel, młot kowalski i kosze prowiantu kupisz u Brisci Fenwold.|The forge stands in the market: a furnace and an anvil with the smith's place between them. The moulds and the sacks of blessed charcoal wait there by the furnace, free to all. Brisca Fenwold sells the crucible, the smith's hammer and the baskets of provisions."
  option "Gdzie znajdę rudę?|Where do I find ore?" lodes
  option "Wróćmy do nauki.|Back to the lessons." crafts
  option "Dziękuję.|Thank you." end
}

action mining {
  if ( HasHeroItem("LessonFee") == 0 ) {
    text = "Dwadzieścia sztuk złota, nie mniej. Wróć, kiedy je uzbierasz.|Twenty gold, no less. Come back when you have it."
  } else {
    if ( HeroGetSkillLevel("Górnictwo") == 0 ) {
      TakeItem("LessonFee")
      HeroLearnSkill("Górnictwo", 1)
    }
    text = "Ilvo kreśli na ladzie żyłę rudy i pokazuje, gdzie uderzyć kilofem, żeby skała pękła wzdłuż niej. Umiesz już kopać.|Ilvo traces a seam of ore on the counter and shows you where to strike with the pick so that the rock splits along it. Now you can mine."
  }
  option "Gdzie znajdę rudę?|Where do I find ore?" lodes
  option "Dziękuję.|Thank you." end
}

action founding {
  if ( HasHeroItem("LessonFee") == 0 ) {
    text = "Dwadzieścia sztuk złota, nie mniej. Wróć, kiedy je uzbierasz.|Twenty gold, no less. Come back when you have it."
  } else {
    if ( HeroGetSkillLevel("Odlewnictwo") == 0 ) {
      TakeItem("LessonFee")
      HeroLearnSkill("Odlewnictwo", 1)
    }
    text = "Ilvo opowiada, jak rozpalić węgiel w piecu, kiedy ruda w tyglu jest gotowa i jak wlać sztabę do formy. Umiesz już odlewać.|Ilvo tells you how to fire the charcoal in the furnace, when the ore in the crucible is ready and how to pour an ingot into a mould. Now you can found."
  }
  option "Czego potrzeba przy kuźni?|What does the forge need?" forge
  option "Dziękuję.|Thank you." end
}

action smithing {
  if ( HasHeroItem("LessonFee") == 0 ) {
    text = "Dwadzieścia sztuk złota, nie mniej. Wróć, kiedy je uzbierasz.|Twenty gold, no less. Come back when you have it."
  } else {
    if ( HeroGetSkillLevel("Kowalstwo") == 0 ) {
      TakeItem("LessonFee")
      HeroLearnSkill("Kowalstwo", 1)
    }
    text = "Ilvo bierze z szuflady stary stempel i pokazuje, jak trzymać odlew na kowadle i jak prowadzić młot. Umiesz już kuć.|Ilvo takes an old die from a drawer and shows you how to hold a casting on the anvil and how to lead the hammer. Now you can smith."
  }
  option "Czego potrzeba przy kuźni?|What does the forge need?" forge
  option "Dziękuję.|Thank you." end
}
