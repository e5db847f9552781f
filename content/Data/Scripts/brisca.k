// Brisca Fenwold, the chandler of Odrenholm: her dialog and trade profile. Only the first line
// runs when her stock is set up; the rest is her talk. Once in a game she teaches the hero his
// letters (her variable ReadingLesson, saved with her): his reading goes from the 1 every hero
// starts with to 50, so that a book is learned at every other reading and not at one in fifty.
// She tells him that a book wants a sharp mind as well, intelligence 6 for one worth up to 100
// gold, more than the 4 a new hero has, and gives him the Ember Ring: while he wears it, Cinder
// Burst is in his spell book, and casting it sharpens his wits.
// Every text holds its Polish part first and its English part second.
LoadTradeProfile("brisca_stock.k", 2.0, 1.0, 1, 50, 200)
// 1 once she has given the hero his reading lesson.
var ReadingLesson = 0
// The ring she gives with the lesson.
item "EmberRing" "Pierścień Żaru" 1 0 0

default
action hello {
  text = "Brisca Fenwold odkłada knot i wyciera ręce w fartuch. Świece, chleb, olej do lamp i strzały. Czego ci trzeba?|Brisca Fenwold sets down a wick and wipes her hands on her apron. Candles, bread, lamp oil and arrows. What do you need?"
  option "Pokaż towary.|Show me your goods." trade
  option "Napraw moje rzeczy.|Mend my gear." repair
  option "Co to za pierścień w gablocie?|What is that ring in the case?" ring
  if ( ReadingLesson == 0 ) {
    option "Nauczysz mnie czytać?|Will you teach me to read?" lesson
  }
  option "Do widzenia.|Goodbye." end
}

action lesson {
  if ( ReadingLesson == 0 ) {
    HeroLearnSkill("Czytanie", 49)
    GiveItem("EmberRing")
    ReadingLesson = 1
  }
  text = "Brisca wyjmuje elementarz spod lady i przechodzi z tobą litery, aż świeca wypala się do połowy. Czytać już umiesz, ale księga chce też bystrego umysłu: nawet warta nie więcej niż sto sztuk złota wymaga inteligencji 6, a droższa więcej. Póki twoja głowa nie jest tak bystra, noś ten Pierścień Żaru. Iskra w nim słucha każdego, kto go nosi, a praca z nią wyostrza rozum.|Brisca takes a primer from under the counter and goes through the letters with you until the candle burns down by half. Now you can read, but a book wants a sharp mind as well: even one worth no more than a hundred gold asks for intelligence 6, and a dearer one for more. Until your wits are that sharp, wear this Ember Ring. The spark in it answers whoever wears it, and working it sharpens the mind."
  option "Pokaż towary.|Show me your goods." trade
  option "Dziękuję.|Thank you." end
}

action ring {
  text = "Oko Czapli. Znalazł je rybak w brzuchu szczupaka. Kto je nosi, widzi we mgle dalej niż inni. Tanie nie jest.|The Heron's Eye. A fisherman found it in the belly of a pike. Whoever wears it sees further in the fog than the rest. It does not come cheap."
  option "Pokaż mi je.|Let me see it." trade
  option "Może innym razem.|Another time, perhaps." end
}
