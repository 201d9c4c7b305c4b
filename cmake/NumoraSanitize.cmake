# Builds that stop at the first memory error or undefined behaviour.
#   NUMORA_SANITIZE  every target under AddressSanitizer and
#                    UndefinedBehaviorSanitizer (gcc or clang)
#   NUMORA_FUZZ      the same, plus libFuzzer coverage (clang), for the
#                    fuzz targets of tests/fuzz
#   NUMORA_TSAN      every target under ThreadSanitizer, for where the
#                    window's thread and the work beside it meet
option(NUMORA_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(NUMORA_FUZZ "Build the fuzz targets as libFuzzer programs (clang)" OFF)
option(NUMORA_TSAN "Build everything with ThreadSanitizer" OFF)

if(NUMORA_TSAN)
  set(numora_tsan -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${numora_tsan})
  add_link_options(${numora_tsan})
endif()

if(NUMORA_SANITIZE OR NUMORA_FUZZ)
  set(numora_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # gcc leaves a double too large for its integer out of "undefined".
    list(APPEND numora_sanitizers -fsanitize=float-cast-overflow)
  endif()
  add_compile_options(${numora_sanitizers})
  add_link_options(${numora_sanitizers})
endif()

if(NUMORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "NUMORA_FUZZ needs clang: configure with CXX=clang++")
  endif()
  # The C helpers of the tests (gcc) have no part in the coverage.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fsanitize=fuzzer-no-link>)
endif()
