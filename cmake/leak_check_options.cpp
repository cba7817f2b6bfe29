// LeakSanitizer's options for the programs of a sanitized build: the tests and
// the brenna command.
//
// These programs load the driver's modules, each with thread-local blocks of
// its own. With that many, LeakSanitizer's reader of a thread's dynamic
// thread-local records can meet a damaged record at exit and stop the process
// ("Tracer caught signal 11"), a fault of GCC 12's sanitizer that comes and goes
// with the load of the machine. The leak check stays on without thread-local
// blocks as roots, which can only report more leaks, never hide one. The blocks
// the loader itself makes are suppressed by the sanitizer's own list, without a
// report on standard error, which the commands keep for their own error lines.
//
// The sanitizer finds this function only in the program's dynamic symbols, so
// the build exports it (brenna_add_test, tools/CMakeLists.txt).
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_options()
{
    return "use_tls=0:print_suppressions=0";
}
