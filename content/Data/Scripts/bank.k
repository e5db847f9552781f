// The coin-keeper's counter: what Ilvo Marsk says when the hero asks about his
// account. Every text holds its Polish part first and its English part second.

default
action counter {
  text = "Ilvo Marsk przesuwa liczydło i unosi wzrok znad księgi. Wpłata czy wypłata? Przy wypłacie odczytam ci z księgi całe saldo.|Ilvo Marsk slides the abacus aside and looks up from his ledger. Paying in or drawing out? When you draw, I read you your whole balance from the ledger."
  option "Chcę złożyć złoto.|I want to lodge some gold." bank_deposit
  option "Chcę wypłacić złoto.|I want to draw some gold." bank_withdraw
  option "Czy moje monety są bezpieczne?|Are my coins safe here?" vault
  option "Nic więcej, dziękuję.|Nothing more, thank you." end
}

action vault {
  text = "Skarbiec zamyka żelazny klucz, a jedyny noszę przy sobie. Bagno zabiera domy, mojej księgi nie ruszy.|The vault answers to an iron key, and the only one hangs on my belt. The fen takes houses; it will not take my ledger."
  option "W takim razie złóżmy coś.|Then let me lodge something." bank_deposit
  option "W takim razie wezmę swoje.|Then I will take what is mine." bank_withdraw
  option "Do widzenia.|Good day." end
}
