#!/bin/bash
# seed-demo.sh PREFIX_DIR
# Fills an initialised Wine prefix (made by wine-session.sh) with a small, made-up UAD
# installation: the three default plug-in folders hold placeholder VST3 bundles, VST2 libraries
# and AAX bundles, and the Desktop holds a system profile that licenses some of them.
# Idempotent: a second run leaves the same tree (and puts back whatever a clean-up moved away).
# It writes only below the prefix's drive_c and refuses anything that would lead outside it.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 PREFIX_DIR" >&2; exit 2; }
prefix=$(realpath -e "$1" 2>/dev/null) || { echo "seed-demo: no such prefix: $1" >&2; exit 1; }
if [ ! -f "$prefix/system.reg" ] || [ ! -d "$prefix/drive_c" ]; then
  echo "seed-demo: $prefix is not an initialised Wine prefix (run it through tools/wine-session.sh first)" >&2
  exit 1
fi
drive_c="$prefix/drive_c"

# A fresh prefix links the Desktop to $HOME; wine-session.sh replaces the link with a folder.
# Seeding through a link would write into the real home folder, so check where each path lands.
inside_drive_c() {
  local real
  real=$(realpath -m "$1")
  case "$real/" in "$drive_c"/*) return 0 ;; esac
  echo "seed-demo: $1 leads outside the prefix ($real); nothing written" >&2
  exit 1
}
desktop="$drive_c/users/$(id -un)/Desktop"
[ -d "$desktop" ] && [ ! -L "$desktop" ] || { echo "seed-demo: $desktop is not a real folder" >&2; exit 1; }

vst3="$drive_c/Program Files/Common Files/VST3/Universal Audio"
vst2="$drive_c/Program Files/Steinberg/VSTPlugins/Universal Audio"
aax="$drive_c/Program Files/Common Files/Avid/Audio/Plug-Ins/Universal Audio"
for d in "$desktop" "$vst3" "$vst2" "$aax"; do inside_drive_c "$d"; done

placeholder() {  # FILE: a small stand-in for a plug-in binary
  mkdir -p "$(dirname "$1")"
  printf 'Placeholder plug-in binary for the Vantorel demo: %s\n' "$(basename "$1")" >"$1"
}
vst3_bundle() { placeholder "$1/$2.vst3/Contents/x86_64-win/$2.vst3"; }
aax_bundle() { placeholder "$1/$2.aaxplugin/Contents/x64/$2.aaxplugin"; }
vst2_library() { placeholder "$1/$2.dll"; }

# Catalogue keys, each installed in every format, most with a mono twin "(m)".
#  licensed: covered by an "Authorized" line of the profile below
#  demo:     covered by a "Demo" line
#  unlisted: in the catalogue but in neither list
licensed=(
  "UAD 4K Buss Compressor" "UAD Pultec EQP-1A" "UAD Pultec HLF-3C" "UAD Pultec MEQ-5"
  "UAD Teletronix LA-2A Gray" "UAD Teletronix LA-2A Silver" "UAD UA 1176 Rev A" "UAD UA 1176AE"
  "UAD UA 1176LN Rev E" "UAD Oxide Tape" "UAD Ampex ATR-102" "UAD Tube-Tech CL 1B"
)
legacy=(  # older single products: covered by a collection and their own legacy name (licensed or demo)
  "UAD Pultec EQP-1A Legacy" "UAD Pultec-Pro Legacy" "UAD Teletronix LA-2A Legacy"
  "UAD UA 1176LN Legacy" "UAD UA 1176SE Legacy" "UAD Fairchild 670 Legacy" "UAD Neve 1073 Legacy"
  "UAD Moog Multimode Filter"
)
demo=(
  "UAD Neve 1073" "UAD Neve 1073SE Legacy" "UAD EMT 140" "UAD Lexicon 224" "UAD Manley Massive Passive"
  "UAD Manley Massive Passive MST" "UAD Fairchild 660" "UAD Fairchild 670" "UAD bx_digital V3 mix"
  "UAD Studer A800" "UAD Ocean Way Studios"
)
unlisted=("UAD Roland CE-1" "UAD Cooper Time Cube")
without_mono=("UAD bx_digital V3" "UAD Sphere Mic Collection" "UAD Dangerous BAX EQ Master")

for key in "${licensed[@]}" "${legacy[@]}" "${demo[@]}" "${unlisted[@]}"; do
  for k in "$key" "$key(m)"; do
    vst3_bundle "$vst3" "$k"; vst2_library "$vst2" "$k"; aax_bundle "$aax" "$k"
  done
done
for key in "${without_mono[@]}"; do
  vst3_bundle "$vst3" "$key"; vst2_library "$vst2" "$key"; aax_bundle "$aax" "$key"
done

# A newer installer puts some plug-ins into a sub-folder of the vendor folder.
for k in "UAD Neve 1081" "UAD Neve 1081(m)" "UAD SSL G Bus Compressor" "UAD SSL G Bus Compressor(m)"; do
  vst3_bundle "$vst3/Powered Plug-Ins" "$k"; vst2_library "$vst2/Powered Plug-Ins" "$k"
  aax_bundle "$aax/Powered Plug-Ins" "$k"
done

# Starts with "UAD" but is no catalogue key.
vst3_bundle "$vst3" "UAD Meter Bridge"; vst2_library "$vst2" "UAD Meter Bridge"

# A VST3 plug-in stored as one file instead of a bundle.
placeholder "$vst3/UAD Raw.vst3"

# Another maker's plug-ins: inside the vendor folder (names not starting with "UAD") and beside it.
vst3_bundle "$vst3" "Console Link"; vst2_library "$vst2" "Console Link"
for k in "Brightwater Saturator" "Kestrel Delay"; do
  vst3_bundle "$(dirname "$vst3")/Brightwater Audio" "$k"
  vst2_library "$(dirname "$vst2")/Brightwater Audio" "$k"
  aax_bundle "$(dirname "$aax")/Brightwater Audio" "$k"
done

# The system profile as the vendor's control panel would export it (CR LF line ends).
profile_lines=(
  "UAD Detailed System Profile"
  "==========================="
  ""
  "Created: 2024-03-05 14:07:09"
  "Computer: STUDIO-PC"
  "Operating System: Windows 10 Pro 64-bit, version 22H2"
  "Processor: 8 cores, 3.6 GHz"
  "Memory: 32 GB"
  "Software Version: 11.1.0 build 8"
  ""
  "Devices"
  "-------"
  "Device 1: Satellite DSP Accelerator (Thunderbolt)"
  "    Serial Number: 5A-3F-19-C2"
  "    Firmware: 1.4.2"
  "    DSP Cores: 8"
  "    Sample Rate: 48000 Hz"
  ""
  "Plug-In Licences"
  "----------------"
  "UAD 4K Buss Compressor: Authorized for all devices"
  "UAD Ampex ATR-102 Tape Recorder: Authorized for all devices"
  "UAD Bermuda Triangle Distortion: Demo not started"
  "UAD EMT 140 Plate Reverb: Demo, 12 days remaining"
  "UAD Fairchild 670 Legacy Limiter: Demo expired"
  "UAD Fairchild Tube Limiter Collection: Demo not started"
  "UAD Lexicon 224 Digital Reverb: Demo not started"
  "UAD Manley Massive Passive EQ Collection: Demo expired"
  "UAD Moog Multimode Filter Collection: Authorized for all devices"
  "UAD Moog Multimode Legacy Filter: Authorized for all devices"
  "UAD Neve 1073 Legacy EQ: Demo not started"
  "UAD Neve 1073 Preamp and EQ Collection: Demo, 3 days remaining"
  "UAD Neve 1081 EQ: Authorized for all devices"
  "UAD Ocean Way Studios Room Modeler: Demo not started"
  "UAD Oxide Tape Recorder: Authorized for all devices"
  "UAD Pultec EQP-1A Legacy EQ: Authorized for all devices"
  "UAD Pultec Passive EQ Collection: Authorized for all devices"
  "UAD Pultec-Pro Legacy EQ: Authorized for all devices"
  "UAD SSL 4000 G Bus Compressor Collection: Demo not started"
  "UAD Studer A800 Tape Recorder: Demo expired"
  "UAD Teletronix LA-2A Legacy Leveler: Authorized for all devices"
  "UAD Teletronix LA-2A Leveler Collection: Authorized for all devices"
  "UAD Tube-Tech CL 1B Compressor: Authorized for all devices"
  "UAD Tube-Tech EQ Collection: Demo not started"
  "UAD UA 1176 Limiter Collection: Authorized for all devices"
  "UAD UA 1176LN Legacy Limiter: Authorized for all devices"
  "UAD UA 1176SE Legacy Limiter: Authorized for all devices"
  "UAD bx_digital V3 EQ Collection: Demo not started"
  "UAD Sphere Mic Collection: Authorized for all devices"
  "UAD Dangerous BAX EQ Collection: Demo expired"
  ""
  "Bundled Software"
  "----------------"
  "Console: 11.1.0"
  "Meter Bridge: 2.0"
  ""
  "End of profile"
)
printf '%s\r\n' "${profile_lines[@]}" >"$desktop/UADSystemProfile.txt"

echo "seed-demo: seeded $prefix"
