#version 450
#extension GL_GOOGLE_include_directive : require
#include "Common.glsl"
// Y (M x Nout) from X (M x Kin), W (Nout rows of Kin) and a bias; each group a 64 x 64 tile, 4 x 4 per thread.
// STORE, GELU_STORE or ADD say what becomes of a value; INDEXED sends stored row j to output inv[j].
layout(local_size_x = 16, local_size_y = 16) in;
layout(std430, binding = 0) buffer U0 { float x[]; };
layout(std430, binding = 1) buffer U1 { float y[]; };

void main()
{
    uint rows = run.c[0], outputs = run.c[1], depth = run.c[2];
    uint column0 = gl_WorkGroupID.x * 64 + gl_LocalInvocationID.x * 4;
    uint row0 = gl_WorkGroupID.y * 64 + gl_LocalInvocationID.y * 4;
    for (uint a = 0; a < 4; ++a) {
        uint m = row0 + a;
        if (m >= rows)
            break;
        for (uint c = 0; c < 4; ++c) {
            uint n = column0 + c;
            if (n >= outputs)
                break;
            float sum = 0.0;
            for (uint k = 0; k < depth; ++k)
                sum += x[m * depth + k] * weight(0, n * depth + k);
            float value = sum + weight(1, n);
#ifdef INDEXED
            uint target = m * outputs + uint(entry(3, n));
#else
            uint target = m * outputs + n;
#endif
#if defined(GELU_STORE)
            y[target] = gelu(value);
#elif defined(ADD)
            y[target] += value;
#else
            y[target] = value;
#endif
        }
    }
}
