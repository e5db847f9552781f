function Init() {
  incr BrainInits
  println "init npcbase.k"
}
