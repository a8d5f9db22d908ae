// Shared by every kernel: the run's constants, the word offsets of up to four arena slices, and the arena itself.

layout(push_constant) uniform Constants {
    uint c[20];
    uint slice[4];
} run;

layout(std430, set = 0, binding = 6) readonly buffer Arena { uint arena[]; };

float weight(uint slice, uint i) { return uintBitsToFloat(arena[run.slice[slice] + i]); }
int entry(uint slice, uint i) { return int(arena[run.slice[slice] + i]); }

// x (1 + erf(x / sqrt 2)) / 2, with erf by approximation 7.1.26 of Abramowitz and Stegun, as on the CPU.
float gelu(float x)
{
    float magnitude = abs(x);
    float z = magnitude * 0.70710677;
    float t = 1.0 / (1.0 + 0.3275911 * z);
    float series = t * (0.2548296 + t * (-0.28449672 + t * (1.4214138 + t * (-1.4531521 + t * 1.0614054))));
    return 0.5 * (x + magnitude * (1.0 - series * exp(-(z * z))));
}
