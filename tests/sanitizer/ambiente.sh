# Options of the sanitizer and fuzz runs (sourced by scripts/test and
# scripts/fuzz; source it too before running a sanitizer build's tests by hand).
# Every fault stops the program. Leak checking is off: at exit, LeakSanitizer's
# tracer crashes (signal 11) while the embedded database engine's threads shut
# down, failing tests that passed. lsan.supp stays for a leak run by hand
# (ASAN_OPTIONS=detect_leaks=1).
_sanitizer_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=0:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=${_sanitizer_dir}/lsan.supp:print_suppressions=0"
unset _sanitizer_dir
