// Ilvo Marsk, the coin-keeper of Odrenholm: his dialog and the bank.
