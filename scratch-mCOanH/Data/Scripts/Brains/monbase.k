function Init() {
  incr BrainInits
  println "init monbase.k"
}
