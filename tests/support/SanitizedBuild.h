// ZARN_SANITIZED_BUILD is 1 in an address- or thread-sanitizer build, under gcc (which names
// them in macros) and clang (which answers __has_feature).
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZARN_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZARN_SANITIZED_BUILD 1
#endif
#endif
#ifndef ZARN_SANITIZED_BUILD
#define ZARN_SANITIZED_BUILD 0
#endif
