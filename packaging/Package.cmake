# Debian packages of an installation (make package, or cpack -G DEB in the build
# folder), one per install component:
#   benchware       the program, nkhwc, nk4630-sim, the data folders, the menu
#                   entry, file types, icons, manual pages and the device rule
#   libnkdsp1-1     the NKDsp1 run-time library (named after its soname)
#   libnkdsp1-dev   its headers, link and pkg-config file
# Library dependencies come from dpkg-shlibdeps; what the program loads at run
# time (NKDsp1, the Qt platform plugins) is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME benchware)
set(CPACK_PACKAGE_VENDOR "Nardek Instruments")
set(CPACK_PACKAGE_CONTACT "Nardek Instruments <support@example.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "NK-4630 Instrument Suite")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# Install with DESTDIR, so that files which name their prefix (nkdsp1.pc) name /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL benchware libnkdsp1-1 libnkdsp1-dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE benchware)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.nardek.com)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_BENCHWARE_PACKAGE_NAME benchware)
set(CPACK_DEBIAN_BENCHWARE_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_BENCHWARE_PACKAGE_DEPENDS "libnkdsp1-1 (= ${PROJECT_VERSION}), qt6-qpa-plugins")
set(CPACK_DEBIAN_BENCHWARE_PACKAGE_RECOMMENDS "fonts-liberation2, xdg-utils")
set(CPACK_DEBIAN_BENCHWARE_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/benchware/postinst)
set(CPACK_DEBIAN_BENCHWARE_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_BENCHWARE_DESCRIPTION
"oscilloscope and spectrum analyzer for the NK-4630 line monitor
The NK-4630 Instrument Suite turns the NK-4630 telephone line monitor, a USB
measuring unit, into a digital oscilloscope and a spectrum analyzer. It drives
the unit's input filters, saves and loads configurations with the captured
signals, offers a demonstration mode with stored signals, prints and exports
traces and checks for updates.
.
The package also holds nkhwc, which talks to a unit from a script, and
nk4630-sim, a simulated unit, and gives the user at the seat access to
NK-4630 units without root rights.")

set(CPACK_DEBIAN_LIBNKDSP1-1_PACKAGE_NAME libnkdsp1-1)
set(CPACK_DEBIAN_LIBNKDSP1-1_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBNKDSP1-1_PACKAGE_MULTIARCH same)
# The loader's cache is refreshed through dpkg's ldconfig trigger.
set(CPACK_DEBIAN_LIBNKDSP1-1_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/libnkdsp1-1/triggers)
set(CPACK_COMPONENT_LIBNKDSP1-1_DESCRIPTION
"NK-4630 number formats and signal processing - library
NKDsp1 carries the NK-4630's number formats (TI C3x floating point,
big-endian integers, hexadecimal text, 32-bit bit operations) and a family of
signal-processing routines (real FFT, FIR and IIR responses, RMS and level
meters, FSK demodulation, sample-rate conversion) with a plain C interface.")

set(CPACK_DEBIAN_LIBNKDSP1-DEV_PACKAGE_NAME libnkdsp1-dev)
set(CPACK_DEBIAN_LIBNKDSP1-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBNKDSP1-DEV_PACKAGE_DEPENDS "libnkdsp1-1 (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_LIBNKDSP1-DEV_DESCRIPTION
"NK-4630 number formats and signal processing - development files
NKDsp1 carries the NK-4630's number formats and a family of signal-processing
routines with a plain C interface. This package holds the headers, the link
library and the pkg-config file (nkdsp1).")

include(CPack)
