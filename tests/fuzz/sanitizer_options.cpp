// Sanitizer settings built into every target, so that a plain run stops at the first report.
extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1:suppressions=" QUARVO_UBSAN_SUPPRESSIONS;
}
