// Brisca Fenwold, the chandler of Odrenholm: her dialog and trade profile. Only the first line
// runs when her stock is set up; the rest is her talk. Once in a game she teaches the hero his
// letters (her variable ReadingLesson, saved with her): his reading goes from the 1 every hero
// starts with to 50, so that a book is learned at every other reading and not at one in fifty.
// Every text holds its Polish part first and its English part second.
LoadTradeProfile("brisca_stock.k", 2.0, 1.0, 1, 50, 200)
// 1 once she has given the hero his reading lesson.
var ReadingLesson = 0

default
action hello {
  text = "Brisca Fenwold odklada knot i wyciera rece w fartuch. Swiece, chleb, olej do lamp i strzaly. Czego ci trzeba?|Brisca Fenwold sets down a wick and wipes her hands on her apron. Candles, bread, lamp oil and arrows. What do you need?"
  option "Pokaz towary.|Show me your goods." trade
  option "Napraw moje rzeczy.|Mend my gear." repair
  option "Co to za pierscien w gablocie?|What is that ring in the case?" ring
  if ( ReadingLesson == 0 ) {
    option "Nauczysz mnie czytac?|Will you teach me to read?" lesson
  }
  option "Do widzenia.|Goodbye." end
}

action lesson {
  if ( ReadingLesson == 0 ) {
    HeroLearnSkill("Czytanie", 49)
    ReadingLesson = 1
  }
  text = "Brisca wyjmuje elementarz spod lady i przechodzi z toba litery, az swieca wypala sie do polowy. Teraz przeczytasz ksiege, jesli masz do tego glowe. Ksiegi ziol stoja na polce.|Brisca takes a primer from under the counter and goes through the letters with you until the candle burns down by half. Now you can read a book, if you have the head for it. The herb books are on the shelf."
  option "Pokaz towary.|Show me your goods." trade
  option "Dziekuje.|Thank you." end
}

action ring {
  text = "Oko Czapli. Znalazl je rybak w brzuchu szczupaka. Kto je nosi, widzi we mgle dalej niz inni. Tanie nie jest.|The Heron's Eye. A fisherman found it in the belly of a pike. Whoever wears it sees further in the fog than the rest. It does not come cheap."
  option "Pokaz mi je.|Let me see it." trade
  option "Moze innym razem.|Another time, perhaps." end
}
