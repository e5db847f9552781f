var x = 0
x = Rnd(1, 6)
goto end
println "skip"
end:
println x
exit
