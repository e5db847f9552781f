// Brisca Fenwold, the chandler of Odrenholm: her dialog and trade profile.
