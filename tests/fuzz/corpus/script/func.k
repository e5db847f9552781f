var r = 0
function Add(a, b) {
return 2
}
r = Add(1, 2)
println r
if (Add(3, 4) == 2 || !r) {
println "x"
}
