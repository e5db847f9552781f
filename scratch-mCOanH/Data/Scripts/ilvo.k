// Ilvo Marsk, the coin-keeper of Odrenholm: his dialog and the bank. The answer to "bank"
// gives him the deposit the game keeps for the hero; the time of the last deposit is his own
// variable, which the game sets at every deposit. Every text holds its Polish part first and
// its English part second.
var bank_deposit_time = 0

default
action hello {
  text = "Ilvo Marsk unosi wzrok znad ksiegi. Twoje monety sa tu bezpieczne, wedrowcze. Bezpieczniejsze niz w bagnie.|Ilvo Marsk looks up from his ledger. Your coins are safe with me, traveller. Safer than in the fen."
  option "Moje konto.|My account." bank
  option "Chce cos zlozyc.|I want to lodge some gold." bank_deposit
  option "Chce cos wyplacic.|I want to draw some gold." bank_withdraw
  option "Co trzymasz w skarbcu?|What do you keep in the vault?" vault
  option "Zegnaj.|Farewell." end
}

action vault {
  text = "Zloto kupcow, pieczecie cechow i pare rzeczy, o ktore lepiej nie pytac. Drzwi otwiera tylko zelazny klucz.|Merchants' gold, the guilds' seals and a few things best not asked about. Only the iron key opens that door."
  option "Wrocmy do mojego konta.|Back to my account." bank
  option "Zegnaj.|Farewell." end
}
