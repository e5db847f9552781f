// Ilvo Marsk, the coin-keeper of Odrenholm: his dialog and the bank. The answer to "bank"
// gives him the deposit the game keeps for the hero; the time of the last deposit is his own
// variable, which the game sets at every deposit. Every text holds its Polish part first and
// its English part second.
var bank_deposit_time = 0

default
action hello {
  text = "Ilvo Marsk unosi wzrok znad księgi. Twoje monety są tu bezpieczne, wędrowcze. Bezpieczniejsze niż w bagnie.|Ilvo Marsk looks up from his ledger. Your coins are safe with me, traveller. Safer than in the fen."
  option "Mam sprawę przy twojej ladzie.|I have business at your counter." bank
  option "Chcę coś złożyć.|I want to lodge some gold." bank_deposit
  option "Chcę coś wypłacić.|I want to draw some gold." bank_withdraw
  option "Co trzymasz w skarbcu?|What do you keep in the vault?" vault
  option "Żegnaj.|Farewell." end
}

action vault {
  text = "Złoto kupców, pieczęcie cechów i parę rzeczy, o które lepiej nie pytać. Drzwi otwiera tylko żelazny klucz.|Merchants' gold, the guilds' seals and a few things best not asked about. Only the iron key opens that door."
  option "Wróćmy do lady.|Back to the counter." bank
  option "Żegnaj.|Farewell." end
}
