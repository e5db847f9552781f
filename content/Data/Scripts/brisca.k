// Brisca Fenwold, the chandler of Odrenholm: her dialog and trade profile. Only the first line
// runs when her stock is set up; the rest is her talk. Every text holds its Polish part first
// and its English part second.
LoadTradeProfile("brisca_stock.k", 2.0, 1.0, 1, 50, 200)

default
action hello {
  text = "Brisca Fenwold odklada knot i wyciera rece w fartuch. Swiece, chleb, olej do lamp i strzaly. Czego ci trzeba?|Brisca Fenwold sets down a wick and wipes her hands on her apron. Candles, bread, lamp oil and arrows. What do you need?"
  option "Pokaz towary.|Show me your goods." trade
  option "Napraw moje rzeczy.|Mend my gear." repair
  option "Co to za pierscien w gablocie?|What is that ring in the case?" ring
  option "Do widzenia.|Goodbye." end
}

action ring {
  text = "Oko Czapli. Znalazl je rybak w brzuchu szczupaka. Kto je nosi, widzi we mgle dalej niz inni. Tanie nie jest.|The Heron's Eye. A fisherman found it in the belly of a pike. Whoever wears it sees further in the fog than the rest. It does not come cheap."
  option "Pokaz mi je.|Let me see it." trade
  option "Moze innym razem.|Another time, perhaps." end
}
