vs.1.1
m4x4 oPos, v0, c4
m3x3 r1, v3, c0
dp3 r2.x, r1, -c20
max r2.x, r2.x, c22.w
mad oD0, r2.x, c22.x, c22.y
mov oT0.xy, v7
