// Sanitizer settings every fuzz target starts with, so that the plain commands in the
// README run an hour within their memory limit. Freed blocks wait in a quarantine to
// catch late uses; at its default of 256 MB, with the allocator's caches beside it,
// resident memory creeps up for the whole run.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:quarantine_size_mb=32:malloc_context_size=10";
}

// Leaks inside the HDF5 and HDF4 libraries on damaged files (HDF5's metadata cache, HDF4's
// table of open files keep what an open they gave up left behind): not ours, and no
// allocation of ours comes from there, since only GDAL's drivers call them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libhdf5_serial.so\nleak:libdfalt.so\nleak:libmfhdfalt.so\n";
}
