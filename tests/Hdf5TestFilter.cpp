// An HDF5 filter plugin of the tests' own, which inverts every byte: a dataset written
// through it reads back right only where the reader loaded the plugin.

#include <H5PLextern.h>
#include <hdf5.h>

#include <cstddef>

namespace {

std::size_t Invert(unsigned, std::size_t, const unsigned[], std::size_t bytes, std::size_t*,
                   void** buffer) {
    auto* at = static_cast<unsigned char*>(*buffer);
    for (std::size_t i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(~at[i]);
    return bytes;
}

// In the range HDF5 leaves to testing.
constexpr H5Z_filter_t InvertingFilter = 32100;

const H5Z_class2_t Filter = {H5Z_CLASS_T_VERS,           InvertingFilter, 1,       1,
                             "bowmend inverting filter", nullptr,         nullptr, Invert};

}  // namespace

extern "C" H5PL_type_t H5PLget_plugin_type() { return H5PL_TYPE_FILTER; }
extern "C" const void* H5PLget_plugin_info() { return &Filter; }
