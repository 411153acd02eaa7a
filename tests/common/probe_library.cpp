// Two exports for the module loader tests.
#define PROBE_API extern "C" __attribute__((visibility("default")))

PROBE_API int SftProbeAnswer() { return 42; }
PROBE_API const char* SftProbeName() { return "probe"; }
