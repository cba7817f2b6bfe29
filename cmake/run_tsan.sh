#!/bin/bash
# Builds a module's test programs with ThreadSanitizer in a build folder of
# their own and runs the tests of a label (the host module's by default). Exit
# 77 (skipped) when the compiler cannot build or run a ThreadSanitizer program here.
# Usage: run_tsan.sh SOURCE_DIR BUILD_DIR CXX "target;target;..." [LABEL]
set -u
src=$1
build=$2
cxx=$3
targets=${4//;/ }
label=${5:-hostmodule}

mkdir -p "$build"
probe="$build/tsan_probe"
printf '#include <thread>\nint v; int main() { std::thread t([] { v = 1; }); t.join(); return v - 1; }\n' > "$probe.cpp"
if ! "$cxx" -fsanitize=thread -pthread "$probe.cpp" -o "$probe" >"$probe.log" 2>&1 || ! "$probe" >>"$probe.log" 2>&1; then
    echo "ThreadSanitizer is not available here:"
    cat "$probe.log"
    exit 77
fi

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRENNA_TSAN=ON -DBRENNA_SANITIZE=OFF \
    -DBRENNA_BENCHMARKS=OFF -DCMAKE_CXX_COMPILER="$cxx" >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log"
    exit 1
}
cmake --build "$build" --target $targets || exit 1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
ctest --test-dir "$build" -L "$label" -j8 --output-on-failure
