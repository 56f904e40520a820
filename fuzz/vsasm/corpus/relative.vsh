vs.1.1
mov a0.x, v1.x
mov r0, c[a0.x + 5]
mov oFog, r0.x
mov oPts.x, r0.x
