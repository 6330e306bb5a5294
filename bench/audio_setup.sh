#!/bin/bash
# The audio benchmarks' own set-up: FluidR3_GM (141 MiB), which becomes the
# system's default GM soundfont. Not part of the README's set-up: the program
# itself needs only the small soundfont that scripts/packages.txt names.
#   sudo bench/audio_setup.sh
set -eu
apt-get install -y --no-install-recommends fluid-soundfont-gm
readlink -f /usr/share/sounds/sf2/default-GM.sf2
