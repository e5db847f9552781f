// Tull, the ferryman of Odrenholm, who wanders the boardwalks between two crossings. Every text
// holds its Polish part first and its English part second.

default
action hello {
  text = "Tull opiera sie o tyczke. Rzeka dzis spokojna. Prom plynie, kiedy plynie.|Tull leans on his pole. The river is calm today. The ferry goes when it goes."
  option "Dokad plynie prom?|Where does the ferry go?" ferry
  option "Bywaj.|Farewell." end
}

action ferry {
  text = "Do wiezy z czarnego szkla, na polnocnym pomoscie. Ja tam nie wchodze. Czary gasna tam jak swieca.|To the tower of black glass, from the north jetty. I do not go in. Spells go out in there like candles."
  option "Dziekuje.|Thank you." end
}
