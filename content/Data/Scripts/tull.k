// Tull, the ferryman of Odrenholm, who wanders the boardwalks between two crossings. Every text
// holds its Polish part first and its English part second.

default
action hello {
  text = "Tull opiera się o tyczkę. Rzeka dziś spokojna. Prom płynie, kiedy płynie.|Tull leans on his pole. The river is calm today. The ferry goes when it goes."
  option "Dokąd płynie prom?|Where does the ferry go?" ferry
  option "Bywaj.|Farewell." end
}

action ferry {
  text = "Do wieży z czarnego szkła, z północnego pomostu. Ja tam nie wchodzę. Czary gasną tam jak świeca.|To the tower of black glass, from the north jetty. I do not go in. Spells go out in there like candles."
  option "Dziękuję.|Thank you." end
}
