# `cpack -G DEB` in the build tree makes vortelle_VERSION-1_ARCH.deb from what cmake/Install.cmake
# installs, under /usr. Its Depends are computed from the programs by dpkg-shlibdeps (Debian's
# dpkg-dev and file), not written by hand.
set(CPACK_PACKAGE_NAME vortelle)
set(CPACK_PACKAGE_VENDOR "Vortelle team")
set(CPACK_PACKAGE_CONTACT "Vortelle team <vortelle>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for late-1980s PC picture shows")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME vortelle)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vortelle team <vortelle>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Recording video runs the ffmpeg program; everything else works without it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
# The long description, after the summary line; CPack indents it as the control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
Vortelle plays picture shows of the kind people made on PCs in the late
1980s: a plain-text script loads 16-colour PCX pictures, reveals them with
transition effects, writes titles in stroke fonts, draws borders and
kaleidoscopes, and waits on time, keys and the mouse.

Shows play on an emulated EGA/VGA PC in 640 x 350 pixels and 16 colours:
in a window in real time, or headless on a virtual clock for tests and
exports: PNG screenshots, and recordings to animated GIF, numbered PNG
frames, Y4M and, through ffmpeg, MP4 and WebM video. The package has a
demo show (vortelle --demo), two tools for authors: vortelle-pcx, which
turns a PNG, JPEG, GIF, BMP or WebP picture into a picture for a show, and
vortelle-gfn, which builds a show's stroke font from a bitmap or TrueType
font, and vortelle-archive, which turns a tree of shows into a static site
with posters, contact sheets, transcripts and a catalogue.]])

include(CPack)
