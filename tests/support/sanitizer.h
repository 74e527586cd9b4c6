// VELMARQ_ASAN is 1 when the program is built with AddressSanitizer (g++ and clang say so in
// different ways), else 0.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define VELMARQ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMARQ_ASAN 1
#endif
#endif
#ifndef VELMARQ_ASAN
#define VELMARQ_ASAN 0
#endif
