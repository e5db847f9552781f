var n = 5
if (n > 3) {
println "big"
} else {
println n
}
