vs.1.1
add r0, c1, c2
