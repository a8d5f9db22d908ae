# The system's libraries; scripts/packages/ names the Debian packages that hold them.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

pkg_check_modules(Sodium REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(Flac REQUIRED IMPORTED_TARGET flac)
pkg_check_modules(Curl REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(JuceBase REQUIRED IMPORTED_TARGET zlib libcurl flac vorbis vorbisenc vorbisfile ogg)
pkg_check_modules(Alsa REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(JuceGui REQUIRED IMPORTED_TARGET freetype2 fontconfig libpng libjpeg alsa)

# Static, because FFTW's planner is process-wide and another plug-in may use it without our mutex.
find_library(BT6_FFTW libfftw3f.a REQUIRED)
add_library(Fftw STATIC IMPORTED)
set_target_properties(Fftw PROPERTIES IMPORTED_LOCATION "${BT6_FFTW}")
