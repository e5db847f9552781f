function Init() {
  incr BrainInits
  println "init npcwander.k"
}
