// Sanitizer settings every fuzz target starts with, so that the plain commands in the
// README run an hour within their memory limit. Freed blocks wait in a quarantine to
// catch late uses; at its default of 256 MB, with the allocator's caches beside it,
// resident memory creeps up for the whole run.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:quarantine_size_mb=32:malloc_context_size=10";
}

// Leaks inside the HDF5 library on damaged files (its metadata cache keeps what an open
// it gave up left behind): not ours, and no allocation of ours comes from there, since
// only GDAL's drivers call it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libhdf5_serial.so\n"; }
