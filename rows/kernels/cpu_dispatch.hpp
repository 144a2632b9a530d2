#ifndef SYNTHPLAN_ROWS_CPU_DISPATCH_HPP
#define SYNTHPLAN_ROWS_CPU_DISPATCH_HPP

// SYNTHPLAN_AVX2_COPY before a function gives it, on an x86-64 Linux CPU
// with AVX2, a copy for that CPU, chosen when the program loads: the same
// integer operations, eight at a time, the same results. Elsewhere it is
// nothing, and so it is where the build asks for the portable copy alone
// (SYNTHPLAN_DISPATCH=0, the CMake option SYNTHPLAN_DISPATCH=OFF), so that
// the copy every other CPU runs is tested on x86-64 too. Not under
// ThreadSanitizer, whose runtime is not up yet when the program's loader
// calls the function that chooses the copy.
#ifndef SYNTHPLAN_DISPATCH
#define SYNTHPLAN_DISPATCH 1
#endif

#if SYNTHPLAN_DISPATCH && defined(__x86_64__) && defined(__linux__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define SYNTHPLAN_AVX2_COPY __attribute__((target_clones("avx2", "default")))
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#undef SYNTHPLAN_AVX2_COPY
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#undef SYNTHPLAN_AVX2_COPY
#endif
#endif
#if !defined(SYNTHPLAN_AVX2_COPY)
#define SYNTHPLAN_AVX2_COPY
#endif

// SYNTHPLAN_AVX2_VERSIONS is 1 where SYNTHPLAN_AVX2_COPY gives copies: a
// function may then be written twice, once under
// __attribute__((target("avx2"))) with AVX2's own instructions and once
// under __attribute__((target("default"))), and the loader chooses as for
// a copy. 0 elsewhere, where the portable one is the only one.
#if defined(__has_attribute)
#if __has_attribute(target_clones)
#define SYNTHPLAN_AVX2_HAS_COPIES 1
#endif
#endif
#if SYNTHPLAN_DISPATCH && defined(__x86_64__) && defined(__linux__) &&                             \
    defined(SYNTHPLAN_AVX2_HAS_COPIES) && !defined(__SANITIZE_THREAD__)
#define SYNTHPLAN_AVX2_VERSIONS 1
#else
#define SYNTHPLAN_AVX2_VERSIONS 0
#endif
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#undef SYNTHPLAN_AVX2_VERSIONS
#define SYNTHPLAN_AVX2_VERSIONS 0
#endif
#endif

#endif
