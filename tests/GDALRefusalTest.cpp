// What the GDAL reader and writer refuse, each with a message that says why: names that
// would leave the machine, what no driver reads (in GDAL's own words), sample types,
// band counts and sizes the program does not take, and images a format cannot hold.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "FaultyReader.h"
#include "GDALFixtures.h"
#include "TestFiles.h"
#include "platform/Exceptions.h"
#include "platform/InputFile.h"
#include "raster/gdal/GDALFileBytes.h"
#include "raster/gdal/GDALFiles.h"
#include "raster/gdal/HDFExternalFiles.h"

#ifndef BOWMEND_OUTSIDEGEN
#define BOWMEND_OUTSIDEGEN ""
#endif
#ifndef BOWMEND_TEST_FILTER_DIR
#define BOWMEND_TEST_FILTER_DIR ""
#endif
#ifndef BOWMEND_L1BGEN
#define BOWMEND_L1BGEN ""
#endif

namespace bowmend::test {
namespace {

// The message of what reading name raises, which must be an E.
template <class E>
std::string ReadFailure(const std::string& name) {
    // Any outcome but an E is reported here, through ADD_FAILURE, and gives back an empty string.
    // Callers that check a text is absent from the message would pass on that empty string, so the
    // failure has to be recorded here rather than left to them.
    TSampleImage image;
    try {
        // The handler for E stands before the one for std::exception because the first handler
        // that fits is taken; the other way round, an E derived from std::exception would be
        // reported as unexpected.
        ReadGdalImage(name, image);
    } catch (const E& e) {
        return e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << name << ": unexpected " << e.what();
        return {};
    }
    ADD_FAILURE() << name << " was read";
    return {};
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(GdalRefusal, NamesThatWouldLeaveTheMachine) {
    const char* names[] = {
        "/vsicurl/http://example.com/a.tif",
        "/vsis3/bucket/a.tif",
        "/vsimem/a.tif",
        "/vsizip/a.zip/a.tif",
        "/vsistdin/",
        "http://example.com/a.tif",
        "HTTPS://example.com/a.tif",
        "ftp://example.com/a.tif",
        "s3://bucket/a.tif",
        "file:///a.tif",
        R"(HDF4_EOS:EOS_SWATH:"/vsicurl/http://x/a.hdf":MODIS_SWATH_Type_L1B:EV_250_RefSB)",
        R"(NETCDF:"https://x/a.nc":radiance)",
        R"(HDF5:"/vsis3/b/a.h5"://group/data)",
        "GTIFF_DIR:1:/vsicurl/x.tif",
    };
    // The list mixes the places a remote or virtual name can stand: at the start, as a scheme in
    // either case, inside the quotes of a subdataset name, and after the directory number of
    // GTIFF_DIR. All must be refused with the same words, so a check of the beginning of the name
    // alone would not pass.
    for (const char* name : names)
        EXPECT_TRUE(Contains(ReadFailure<EInvalidGraphic>(name), "only local files")) << name;
}

// The counterpart of the test above, against a check that matches too much. The names have vsi
// without its slashes, vsicurl as a folder in the middle of a path, :// that belongs to an HDF5
// dataset path, and a single letter before ://. Each must still raise EInvalidGraphic, but for
// another reason than being remote.
TEST(GdalRefusal, LocalNamesThatOnlyLookLikeThem) {
    // These reach GDAL, which finds no such file.
    const char* names[] = {"vsi.tif", "data/vsicurl/a.tif", R"(HDF5:"missing.h5"://group/data)",
                           "a://b.tif"};
    for (const char* name : names)
        EXPECT_FALSE(Contains(ReadFailure<EInvalidGraphic>(name), "only local files")) << name;
}

TEST(GdalRefusal, WhatNoDriverReadsFailsWithGdalsReason) {
    TTempDir dir;
    WriteFileBytes(dir.File("text.tif"), std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o', '\n'});
    WriteFileBytes(dir.File("empty.png"), {});
    TSampleImage image = RandomSampleImage(TSampleType::UInt16, 1, 512, 512, 1);
    WriteGdalImage(image, dir.File("whole.tif"), TGdalFormat::GeoTIFF);
    auto bytes = ReadFileBytes(dir.File("whole.tif"));
    // Cutting the file in half leaves a TIFF that is still recognized but lacks part of its
    // samples. That is why the expected reason below is a read error and not an unsupported
    // format, as it is for the text file.
    bytes.resize(bytes.size() / 2);
    WriteFileBytes(dir.File("truncated.tif"), bytes);
    struct Case {
        std::string name, reason;
    } cases[] = {
        {dir.File("text.tif"), "not recognized as a supported file format"},
        {dir.File("empty.png"), "not recognized as a supported file format"},
        {dir.File("missing.tif"), "No such file or directory"},
        {dir.File("truncated.tif"), "Read error"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Contains(ReadFailure<EInvalidGraphic>(c.name), c.reason)) << c.name;
}

// Whatever way a format has to point elsewhere, only the named file is read: the other
// file's bytes never come out.
TEST(GdalRefusal, DataOutsideTheNamedFileIsNeverRead) {
    if (!*BOWMEND_OUTSIDEGEN) GTEST_SKIP() << "bowmend-outsidegen was not built";
    TTempDir dir;
    const std::string secret = dir.File("secret.bin");
    const std::string outside = "outside the named file, in \"" + secret + "\"";
    // File is what the generator writes and Name is what the reader is given; they differ where a
    // dataset inside the file is named. storage.h5 appears twice so that both ways of naming the
    // same data, by dataset and by plain file name, are refused.
    const struct {
        const char* Kind;
        std::string File, Name, Says;
    } cases[] = {
        {"hdf5-storage", dir.File("storage.h5"), "HDF5:\"" + dir.File("storage.h5") + "\"://data",
         outside},
        {"hdf5-storage", dir.File("storage.h5"), dir.File("storage.h5"), outside},
        // GDAL 3.6 does not follow links into other files, so the file lists no dataset.
        {"hdf5-link", dir.File("link.h5"), "HDF5:\"" + dir.File("link.h5") + "\"://data",
         "The file holds no dataset of that name"},
        {"hdf5-virtual", dir.File("virtual.h5"), "HDF5:\"" + dir.File("virtual.h5") + "\"://data",
         outside},
        {"hdf4-external", dir.File("external.hdf"), dir.File("external.hdf"), outside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Written anew for each case, so that every one starts from the same 6144 bytes (64 x 48
        // samples of 2 bytes) whatever the generator did at that path in the case before.
        WriteFileBytes(secret, std::vector<std::uint8_t>(64 * 48 * 2, 0x5a));
        const std::string make =
            std::string(BOWMEND_OUTSIDEGEN) + " " + c.Kind + " " + c.File + " " + secret;
        ASSERT_EQ(std::system(make.c_str()), 0);
        const std::string message = ReadFailure<EInvalidGraphic>(c.Name);
        // Either text will do, which matters for the link alone: it may be refused as a dataset
        // that is not there or, when the link itself is noticed, by the name of the other file.
        // For the other cases both halves look for the same words.
        EXPECT_TRUE(Contains(message, c.Says) || Contains(message, outside)) << message;
    }
}

// The reader's defences, each alone: the look at where the file keeps its data, the guard
// on the libraries' open calls with the kernel's confinement, and the guard alone.
enum class TDefences { All, GuardAndConfinement, GuardAlone };

// Gives the object that leaves out some defences, or null when all of them stay in place. The
// caller holds it in a variable over the whole read, since what it changes is meant to last as
// long as the object.
std::unique_ptr<TFaultyReader> Leaving(TDefences defences) {
    if (defences == TDefences::GuardAndConfinement)
        return std::make_unique<TFaultyReader>("unchecked@open:");
    if (defences == TDefences::GuardAlone)
        return std::make_unique<TFaultyReader>("guard-alone@open:");
    return nullptr;
}

// Up to 16 bytes from the start of a file. A shorter file makes read fail, but gcount still tells
// how many bytes came, so the string is cut to those; a file that cannot be opened gives an empty
// string.
std::string HeadOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(16, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    head.resize(std::size_t(in.gcount()));
    return head;
}

// Returns void because ASSERT_EQ leaves the function with a plain return. The command goes into
// the failure message, so that it can be run again by hand.
void MakeOutside(const char* kind, const std::string& file, const std::string& elsewhere) {
    const std::string make =
        std::string(BOWMEND_OUTSIDEGEN) + " " + kind + " " + file + " " + elsewhere;
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
}

// A system file read as a dataset's samples once brought the machine's MAC address or a
// licence's text into a result: whatever the way of pointing there, and with any one of
// the defences alone, the dataset is refused by the other file's name and none of that
// file's bytes come out.
TEST(GdalRefusal, SystemAndOtherFilesNeverStandForADatasetsSamples) {
    if (!*BOWMEND_OUTSIDEGEN) GTEST_SKIP() << "bowmend-outsidegen was not built";
    TTempDir dir;
    const std::string other = dir.File("other.h5");
    const struct {
        const char* Kind;
        std::string Elsewhere;
        bool Followed;  // false: GDAL does not follow it, and says so, where nothing looks first
    } cases[] = {
        {"hdf5-storage", "/usr/share/common-licenses/GPL-3", true},
        {"hdf5-storage", "/sys/class/net/lo/address", true},
        {"hdf5-virtual", other, true},
        {"hdf5-link", other, false},
    };
    const TDefences defences[] = {TDefences::All, TDefences::GuardAndConfinement,
                                  TDefences::GuardAlone};
    for (const auto& c : cases) {
        std::error_code error;
        // System files differ between machines, so a case whose target is not there is passed
        // over. other.h5 is exempt, because it does not exist until the generator has run below.
        if (!std::filesystem::exists(c.Elsewhere, error) && c.Elsewhere != other) continue;
        const std::string file = dir.File("hostile.h5");
        std::filesystem::remove(other);
        MakeOutside(c.Kind, file, c.Elsewhere);
        // Read after MakeOutside, since other.h5 is removed and made again for each case; before
        // that call there would be no bytes to look for in the message.
        const std::string head = HeadOf(c.Elsewhere);
        // The message may name the file as it was given or with its symbolic links resolved, so
        // both spellings are accepted. On Linux /sys/class/net/lo is such a link, and the real
        // path of its address file lies under /sys/devices.
        const std::string real = std::filesystem::weakly_canonical(c.Elsewhere).string();
        for (const TDefences defence : defences) {
            SCOPED_TRACE(std::string(c.Kind) + " to " + c.Elsewhere + ", defences " +
                         std::to_string(int(defence)));
            // Made anew for each defence and destroyed at the end of the pass, so one setting does
            // not carry over into the next. It has to outlive the ReadFailure call that follows.
            const auto reader = Leaving(defence);
            const std::string message =
                ReadFailure<EInvalidGraphic>("HDF5:\"" + file + "\"://data");
            const bool named =
                Contains(message, "outside the named file, in \"" + c.Elsewhere + "\"") ||
                Contains(message, "outside the named file, in \"" + real + "\"");
            // Only hdf5-link has Followed false. With all defences the look into the file finds
            // the link and names its target; without that look GDAL does not follow the link, and
            // the dataset is simply reported as not there.
            if (c.Followed || defence == TDefences::All)
                EXPECT_TRUE(named) << message;
            else
                EXPECT_TRUE(Contains(message, "The file holds no dataset of that name")) << message;
            // The size check comes first because every string contains the empty one: a file that
            // gave no bytes would otherwise count as leaked, and a head of a few bytes could turn
            // up in a message by chance.
            EXPECT_FALSE(head.size() > 4 && Contains(message, head)) << message;
        }
    }
}

// What the reader finds in a file's own structures, before any driver opens it.
TEST(GdalRefusal, EachWayOfPointingElsewhereIsFoundInTheFile) {
    if (!*BOWMEND_OUTSIDEGEN) GTEST_SKIP() << "bowmend-outsidegen was not built";
    TTempDir dir;
    const std::string elsewhere = dir.File("elsewhere.bin");
    const struct {
        const char* Kind;
        const char* File;
    } cases[] = {{"hdf5-storage", "storage.h5"},
                 {"hdf5-link", "link.h5"},
                 {"hdf5-virtual", "virtual.h5"},
                 {"hdf4-external", "external.hdf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        std::filesystem::remove(elsewhere);
        MakeOutside(c.Kind, dir.File(c.File), elsewhere);
        gdal::TFileBytes bytes(dir.File(c.File));
        // The two finders take different input: the HDF4 one reads through a byte reader over the
        // file, the HDF5 one opens the path itself. The beginning of the kind decides which is
        // asked.
        const auto found = std::string(c.Kind).starts_with("hdf4")
                               ? gdal::Hdf4ExternalFile(bytes.Reader())
                               : gdal::Hdf5ExternalFile(dir.File(c.File));
        // value_or turns a missing answer into a word, so a finder that sees nothing fails with a
        // readable comparison instead of an access to an empty optional.
        EXPECT_EQ(found.value_or("none"), elsewhere);
    }
    // The files they point to hold their data themselves.
    gdal::TFileBytes plain(elsewhere);
    EXPECT_FALSE(gdal::Hdf4ExternalFile(plain.Reader()));
    EXPECT_FALSE(gdal::Hdf5ExternalFile(dir.File("elsewhere.bin")));
    // A plain return and not GTEST_SKIP, because the checks above have already run and the test
    // should count as passed and not as skipped.
    if (!*BOWMEND_L1BGEN) return;
    const std::string l1b = dir.File("l1b.hdf");
    ASSERT_EQ(std::system((std::string(BOWMEND_L1BGEN) + " " + l1b + " >/dev/null").c_str()), 0);
    gdal::TFileBytes granule(l1b);
    EXPECT_FALSE(gdal::Hdf4ExternalFile(granule.Reader()));
}

// HDF5's filter plugins are loaded before the file is opened, since the reader may load
// no library after: a dataset written through one still reads, confined or not.
TEST(GdalSystemFiles, FilterPluginsAreLoadedBeforeTheFile) {
    if (!*BOWMEND_OUTSIDEGEN) GTEST_SKIP() << "bowmend-outsidegen was not built";
    TTempDir dir;
    const std::string file = dir.File("filtered.h5");
    ::setenv("HDF5_PLUGIN_PATH", BOWMEND_TEST_FILTER_DIR, 1);
    MakeOutside("hdf5-filter", file, "32100");
    for (const TDefences defence : {TDefences::All, TDefences::GuardAlone}) {
        SCOPED_TRACE(int(defence));
        const auto reader = Leaving(defence);
        TSampleImage image;
        ReadGdalImage(file, image);
        // Width is asserted before any sample is looked at, so that an image of another width ends
        // the test instead of being indexed out of its range.
        ASSERT_EQ(image.Width(), 64);
        // The generator numbers samples row by row, y * 64 + x, so column 5 of row 3 holds 197 and
        // the last one, column 63 of row 47, holds 3071. Wrongly unfiltered data would not give
        // both.
        EXPECT_EQ(image.Sample(0, 5, 3), 3 * 64 + 5);
        EXPECT_EQ(image.Sample(0, 63, 47), 47 * 64 + 63);
    }
    ::unsetenv("HDF5_PLUGIN_PATH");
}

TEST(GdalRefusal, VrtFilesAreNotReadForTheFilesTheyName) {
    TTempDir dir;
    // The source image really exists and can be read, so the refusal below comes from the VRT
    // format itself and not from a missing source.
    WriteGdalImage(RandomSampleImage(TSampleType::UInt8, 1, 8, 8, 1), dir.File("real.tif"),
                   TGdalFormat::GeoTIFF);
    const std::string vrt = R"(<VRTDataset rasterXSize="8" rasterYSize="8">
  <VRTRasterBand dataType="Byte" band="1"><SimpleSource>
    <SourceFilename relativeToVRT="1">real.tif</SourceFilename><SourceBand>1</SourceBand>
  </SimpleSource></VRTRasterBand></VRTDataset>)";
    WriteFileBytes(dir.File("view.vrt"), std::vector<std::uint8_t>(vrt.begin(), vrt.end()));
    EXPECT_TRUE(Contains(ReadFailure<EInvalidGraphic>(dir.File("view.vrt")),
                         "VRT files refer to other files and are not read"));
}

// Opening a pipe for reading waits until someone opens it for writing, and here nobody does. A
// reader that opened first and looked at the kind of file afterwards would hang this test instead
// of failing it; the third name hides the pipe in a subdataset name.
TEST(GdalRefusal, FoldersAndPipesAreNeverOpened) {
    TTempDir dir;
    const std::string fifo = dir.File("pipe.tif");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {fifo, dir.Path(), "NETCDF:\"" + fifo + "\":radiance"})
        EXPECT_FALSE(ReadFailure<EFOpenError>(name).empty()) << name;
}

TEST(GdalRefusal, ComplexSamplesAndSixtyFourBitIntegers) {
    TTempDir dir;
    std::vector<GDALDataType> types = {GDT_CInt16, GDT_CInt32, GDT_CFloat32, GDT_CFloat64};
#if GDAL_VERSION_NUM >= GDAL_COMPUTE_VERSION(3, 5, 0)
    // GDAL has these two types from 3.5 on; with older headers the names do not exist and the test
    // would not compile.
    types.insert(types.end(), {GDT_Int64, GDT_UInt64});
#endif
    for (GDALDataType type : types) {
        const std::string path = dir.File(std::string(GDALGetDataTypeName(type)) + ".tif");
        WriteGdalTiff(path, type, 1, 4, 4);
        const std::string message = ReadFailure<EInvalidGraphic>(path);
        EXPECT_TRUE(Contains(message, std::string("Samples of type ") + GDALGetDataTypeName(type)))
            << message;
    }
}

TEST(GdalRefusal, BandCountsAndSizesPastTheCap) {
    TTempDir dir;
    // Each refused size lies just or clearly past 2 GiB (2147483648 bytes): 32768 x 32769 x 2 is
    // 65536 bytes over, 16384 x 16384 x 5 x 2 is 2.5 GiB, and 23171 is the smallest square side of
    // 4-byte samples to pass it. The band limit is tested on both sides, 64 and 65.
    struct Case {
        int width, height, bands;
        GDALDataType type;
        const char* reason;  // none: read
    } cases[] = {
        {2, 2, 64, GDT_Byte, nullptr},
        {2, 2, 65, GDT_Byte, "Images of 65 bands are not taken (1 to 64)"},
        {32768, 32769, 1, GDT_UInt16, "need more than 2 GiB"},
        {16384, 16384, 5, GDT_UInt16, "need more than 2 GiB"},
        {23171, 23171, 1, GDT_Float32, "need more than 2 GiB"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File("image.tif");
        WriteGdalTiff(path, c.type, c.bands, c.width, c.height);
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " x " +
                     std::to_string(c.bands));
        if (c.reason) {
            EXPECT_TRUE(Contains(ReadFailure<EInvalidGraphic>(path), c.reason));
        } else {
            TSampleImage image;
            ReadGdalImage(path, image);
            EXPECT_EQ(image.Bands(), c.bands);
        }
        std::filesystem::remove(path);
    }
}

// A file that lacks most of the data it declares is refused before its image takes
// memory, saying how much is missing; one that holds most of it is read.
TEST(GdalRefusal, FilesMostlyWithoutTheirDataAreRefusedBeforeReading) {
    // All sizes stay under the 2 GiB cap, so that check cannot refuse them first: 46000 x 46000
    // bytes is about 1.97 GiB.
    TTempDir dir;
    WriteFileBytes(dir.File("strip.tif"), TiffOfAbsentStrip(20000, 20000));
    WriteGdalTiff(dir.File("tiles16.tif"), GDT_UInt16, 1, 32000, 32000);
    WriteGdalTiff(dir.File("tiles8.tif"), GDT_Byte, 1, 46000, 46000);
    WriteGdalTiff(dir.File("half.tif"), GDT_Byte, 1, 6000, 6000, 2000);
    WriteGdalTiff(dir.File("most.tif"), GDT_Byte, 1, 6000, 6000, 3200);
    WriteFileBytes(dir.File("header.nc"), ClassicNetCdf({{"y", 20000}, {"x", 20000}}, {}));
    // The counts fit blocks of 256 x 256. A side of 6000 needs 24, so 576 in all; 2000 filled rows
    // touch 8 rows of blocks, 192 blocks, leaving 384 missing. With 3200 rows 13 x 24 = 312 are
    // there, more than half, and the file is read. For header.nc, 20000 x 20000 samples of 2 bytes
    // make 762 MiB, rounded down.
    const struct {
        std::string File;
        const char* Says;  // none: read
    } cases[] = {
        {"strip.tif",
         "The file is mostly empty: 20000 of the 20000 blocks of its 20000 x 20000 "
         "image are missing"},
        {"tiles16.tif", "15625 of the 15625 blocks of its 32000 x 32000 image are missing"},
        {"tiles8.tif", "32400 of the 32400 blocks of its 46000 x 46000 image are missing"},
        {"half.tif", "384 of the 576 blocks of its 6000 x 6000 image are missing"},
        {"most.tif", nullptr},
        {"header.nc", "The file declares a 20000 x 20000 image of 762 MiB but holds only 96 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        if (c.Says) {
            const std::string message = ReadFailure<EInvalidGraphic>(dir.File(c.File));
            EXPECT_TRUE(Contains(message, c.Says)) << message;
        } else {
            TSampleImage image;
            ReadGdalImage(dir.File(c.File), image);
            EXPECT_EQ(image.Sample(0, 0, 0), 1);
        }
    }
}

TEST(GdalRefusal, WhatAFormatCannotHoldIsRefusedBeforeAnyFileIsMade) {
    struct Case {
        TSampleType type;
        int bands;
        TGdalFormat format;
        const char* reason;
    } cases[] = {
        {TSampleType::Int16, 1, TGdalFormat::PNG, "PNG holds unsigned 8- and 16-bit samples only"},
        {TSampleType::Int8, 1, TGdalFormat::PNG, "not int8"},
        {TSampleType::Float32, 3, TGdalFormat::PNG, "not float32"},
        {TSampleType::UInt8, 5, TGdalFormat::PNG, "PNG holds 1 to 4 bands, not 5"},
    };
    for (const Case& c : cases) {
        // A folder of its own for each case, so that is_empty below proves that neither the output
        // nor a temporary file was left by this very write.
        TTempDir dir;
        const TSampleImage image = RandomSampleImage(c.type, c.bands, 8, 8, 1);
        try {
            WriteGdalImage(image, dir.File("out.png"), c.format);
            ADD_FAILURE() << c.reason << ": written";
        } catch (const EInvalidGraphicOperation& e) {
            EXPECT_TRUE(Contains(e.what(), c.reason)) << e.what();
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << c.reason;
    }
    TTempDir dir;
    // A default-constructed image is refused as well, with the same exception type, even for
    // GeoTIFF, which accepts all the sample types the round trip tests use.
    EXPECT_THROW(WriteGdalImage(TSampleImage(), dir.File("empty.tif"), TGdalFormat::GeoTIFF),
                 EInvalidGraphicOperation);
}

}  // namespace
}  // namespace bowmend::test
