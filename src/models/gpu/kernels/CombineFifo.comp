#version 450
#extension GL_GOOGLE_include_directive : require
#include "Common.glsl"
// Group (64 bins, FIFO frame, 2 channels): the next FIFO holds the newest frames of the current one followed by the
// run's new frames.
layout(local_size_x = 64, local_size_y = 1, local_size_z = 2) in;
layout(std430, binding = 0) buffer U0 { vec2 next[]; };
layout(std430, binding = 2) buffer U2 { vec2 past[]; };
layout(std430, binding = 4) buffer U4 { vec2 mixture[]; };

void main()
{
    uint bins = run.c[0], frames = run.c[2], channels = run.c[4], depth = run.c[5];
    uint e = gl_GlobalInvocationID.x, i = gl_GlobalInvocationID.y, c = gl_GlobalInvocationID.z;
    if (e >= bins || i >= depth || c >= channels)
        return;
    uint j = i + frames;
    next[(i * channels + c) * bins + e] =
        j < depth ? past[(j * channels + c) * bins + e] : mixture[((j - depth) * channels + c) * bins + e];
}
