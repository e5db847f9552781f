// Maudra Pell, the reeve of Odrenholm: her dialog and the quest for her seal.
