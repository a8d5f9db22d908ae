#version 450
#extension GL_GOOGLE_include_directive : require
#include "Common.glsl"
// Group (band, new frame): the frame's key and value go to its ring slot.
layout(local_size_x = 64) in;
layout(std430, binding = 0) buffer U0 { float keys[]; };
layout(std430, binding = 1) buffer U1 { float values[]; };
layout(std430, binding = 2) buffer U2 { float qkv[]; };

void main()
{
    uint b = gl_WorkGroupID.x, n = gl_WorkGroupID.y;
    uint width = run.c[1], frames = run.c[2], bands = run.c[3], capacity = run.c[9];
    // A later frame of the same run takes the same slot: only the newest frames are kept, and no two write one slot.
    if (capacity == 0 || n + capacity < frames)
        return;
    uint slot = run.c[12 + n];
    uint source = (n * bands + b) * 3 * width;
    uint target = (b * capacity + slot) * width;
    for (uint d = gl_LocalInvocationID.x; d < width; d += 64) {
        keys[target + d] = qkv[source + width + d];
        values[target + d] = qkv[source + 2 * width + d];
    }
}
