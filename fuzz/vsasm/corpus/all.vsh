vs.1.1
sub r0, r1, -r2
mad r0, -r1.zyxw, r2.xy, r3.w
rcp r0.w, r1.x
rsq r1, v1.w
lit r2, r1
dst r3, r1, r2
exp r4, r1.y
log r5, r1.z
slt r6, r1, r2
sge r7, r1, r2
min r8, r1, r2
mul r9, r1, c2
dp4 r10.y, r1, c3
add r11, r1, r2
m4x3 r0.xyz, v0, c0
m3x4 r1, v0, c0
m3x2 r2.xy, v0, c0
nop
mov oT7.xyz, v15
mov oD1, -r0.zyxw
