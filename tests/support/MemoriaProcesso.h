#pragma once
// The process's resident memory as Linux reports it, for the memory counters
// of the benchmarks and the memory bounds of the tests.
#include <QtGlobal>

// A value in kB of /proc/self/status ("VmRSS", "VmHWM"); -1 when absent.
qint64 StatusKb(const char* campo);

// Makes the high-water mark equal to the current resident size (Linux
// "clear_refs" 5); false where the system does not allow it.
bool ReiniciaPico();

// Under the address sanitizer freed memory waits in quarantine and every
// block has guard zones: resident sizes say nothing about the program there.
// GCC announces the sanitizer with a macro, Clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define KVD_MEMORIA_SANITIZADA 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KVD_MEMORIA_SANITIZADA 1
#endif
#endif
#if defined(KVD_MEMORIA_SANITIZADA)
inline constexpr bool kMemoriaSanitizada = true;
#else
inline constexpr bool kMemoriaSanitizada = false;
#endif
