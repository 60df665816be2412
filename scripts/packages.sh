# Debian packages the project needs, by use. Sourced by the set-up scripts.
# (The CMake package of qt6-charts-dev needs that of libqt6opengl6-dev.)
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-charts-dev
                libqt6opengl6-dev libgl-dev libxcb1-dev libmecab-dev mecab mecab-ipadic-utf8
                mecab-utils)
RUN_PACKAGES=(fonts-noto-cjk qt6-translations-l10n xvfb xauth xdotool libmecab2 mecab-ipadic-utf8
              libqt6charts6)
TEST_PACKAGES=(libgtest-dev libgmock-dev clang libclang-rt-14-dev x11-xkb-utils openbox
               x11-utils)
BENCH_PACKAGES=(libbenchmark-dev liblua5.4-dev libluajit-5.1-dev)
# For scripts/fresh-machine-check.sh alone (a new Debian 12 system in a chroot).
FRESH_CHECK_PACKAGES=(debootstrap)
# The titles' music played inside the game: Qt Multimedia, with the GStreamer
# elements that decode the sample songs (Ogg Vorbis) and hand them to the sound
# server; the tests play them into a sound server's null output.
BUILD_PACKAGES+=(qt6-multimedia-dev)
RUN_PACKAGES+=(libqt6multimedia6 gstreamer1.0-plugins-base gstreamer1.0-plugins-good
               gstreamer1.0-pulseaudio)
TEST_PACKAGES+=(pulseaudio pulseaudio-utils)
# The reading service's second dictionary (Open JTalk's NAIST-JDIC): optional when
# the game runs, read beside IPADIC when it is there; the reading tests use it.
RUN_PACKAGES+=(open-jtalk-mecab-naist-jdic)
