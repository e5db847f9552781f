// Tull, the ferryman of Odrenholm: his dialog.
