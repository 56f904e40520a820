vs.1.0 ; c
/* block
 */ def c3, 1.0, -2, 0.5, 0
expp r0, r1.x
logp r0, r1.w
frc r0.xy, r1
