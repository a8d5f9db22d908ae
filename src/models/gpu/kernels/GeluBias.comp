#version 450
#extension GL_GOOGLE_include_directive : require
#include "Common.glsl"
// x = GELU(x + bias) in place over rows x D values.
layout(local_size_x = 32, local_size_y = 8) in;
layout(std430, binding = 0) buffer U0 { float values[]; };

void main()
{
    uint d = gl_GlobalInvocationID.x, r = gl_GlobalInvocationID.y;
    uint width = run.c[1], rows = run.c[0];
    if (d < width && r < rows)
        values[r * width + d] = gelu(values[r * width + d] + weight(0, d));
}
