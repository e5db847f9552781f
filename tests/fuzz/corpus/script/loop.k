for i = 1 to 3 {
if (i == 2) {
continue
}
print i
}
