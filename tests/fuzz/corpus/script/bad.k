function F() {
super
}
overridden function F() {
}
else if (a) {
}
