# Debian packages the project needs, by use. Sourced by the set-up scripts.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
                libmecab-dev mecab mecab-ipadic-utf8 mecab-utils)
RUN_PACKAGES=(fonts-noto-cjk qt6-translations-l10n xvfb xauth xdotool libmecab2 mecab-ipadic-utf8)
TEST_PACKAGES=(libgtest-dev libgmock-dev clang libclang-rt-14-dev x11-xkb-utils openbox)
BENCH_PACKAGES=(libbenchmark-dev liblua5.4-dev)
